// Undo snapshots of a large board: every edit deep-copies the whole object
// list, so this is the price of each click on a big design.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "board_generator.h"
#include "model/board_list.h"
#include "model/undo.h"

namespace {

struct TBenchBoard {
  explicit TBenchBoard(int count) : projekt(GenerateProjekt(20240601, static_cast<size_t>(count))) {
    RestoreBoardState(ctx, projekt);  // the working state of a project just opened
  }
  TContext ctx;
  TProjekt projekt;
};

// Steady state of an editing session: the history is full, so each push also
// frees the snapshot that falls out of it. A short history keeps the memory of
// the run small; the oldest snapshot still lies below the newest in the heap,
// as it does with the default depth.
void BM_PushUndoSnapshot(benchmark::State& state) {
  TBenchBoard b(static_cast<int>(state.range(0)));
  b.ctx.UndoDepth = 2;
  for (int i = 0; i <= b.ctx.UndoDepth; ++i) PushUndoSnapshot(b.ctx, b.projekt);
  for (auto _ : state) benchmark::DoNotOptimize(PushUndoSnapshot(b.ctx, b.projekt));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PushUndoSnapshot)->Arg(100000)->Unit(benchmark::kMillisecond);

// While the history is still filling: every record of the snapshot is new
// memory (the dropped snapshot is freed outside the timing).
void BM_PushUndoSnapshotHistoryFilling(benchmark::State& state) {
  TBenchBoard b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PushUndoSnapshot(b.ctx, b.projekt));
    state.PauseTiming();
    DropUndoSnapshot(b.projekt);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PushUndoSnapshotHistoryFilling)->Arg(100000)->Unit(benchmark::kMillisecond);

// One undo and one redo: each copies the board once into new records and
// swaps in a snapshot.
void BM_UndoRedo(benchmark::State& state) {
  TBenchBoard b(static_cast<int>(state.range(0)));
  PushUndoSnapshot(b.ctx, b.projekt);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Undo(b.ctx, b.projekt, false));
    benchmark::DoNotOptimize(Redo(b.ctx, b.projekt, false));
  }
}
BENCHMARK(BM_UndoRedo)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
