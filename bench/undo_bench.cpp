// Undo snapshots of a large board: every edit deep-copies the whole object
// list, so this is the price of each click on a big design.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "model/board_list.h"
#include "model/layers.h"
#include "model/undo.h"

namespace {

// A board shaped like a dense real one: pads in rubber-band pairs with an
// autorouted track between them, plain tracks, SMD pads, zones, circles and a
// few texts with strokes. Deterministic.
void FillBoard(TObjektList& list, int count) {
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const auto point = [&] { return TFloatPoint{next() * 1600000.0f, -next() * 1000000.0f}; };
  list.reserve(static_cast<std::size_t>(count));
  while (static_cast<int>(list.size()) < count) {
    const int kind = static_cast<int>(list.size() / 4) % 8;
    if (kind < 3 && static_cast<int>(list.size()) + 3 <= count) {
      TObjektPtr a = NewObjekt();
      InitPad(*a, point(), LayerC2, 8000, 4000, PadRound);
      TObjektPtr b = NewObjekt();
      InitSmdPad(*b, point(), 12000, 6000, LayerC1);
      TObjektPtr t = NewObjekt();
      InitTrack(*t, 4000, LayerC2);
      AppendPoint(*t, a->Pos);
      AppendPoint(*t, point());
      AppendPoint(*t, b->Points[0]);
      t->Autorouted = true;
      t->RouteStart = a.get();
      t->RouteEnd = b.get();
      a->Links.push_back(b.get());
      b->Links.push_back(a.get());
      list.push_back(std::move(a));
      list.push_back(std::move(b));
      list.push_back(std::move(t));
      continue;
    }
    TObjektPtr o = NewObjekt();
    switch (kind) {
      case 3:
      case 4: {
        InitTrack(*o, 3000, LayerC1);
        for (int i = 0; i < 4; ++i) AppendPoint(*o, point());
        break;
      }
      case 5: {
        InitZone(*o, 2000, LayerC1);
        for (int i = 0; i < 8; ++i) AppendPoint(*o, point());
        break;
      }
      case 6: InitCircle(*o, point(), 20000, 18000, LayerS1); break;
      default: {
        InitText(*o, point(), "R12", 0, 15000, 1, 1, LayerS1, false, false);
        for (int i = 0; i < 6; ++i) {
          TObjektPtr s = NewObjekt();
          InitTrack(*s, 1500, LayerS1);
          AppendPoint(*s, point());
          AppendPoint(*s, point());
          o->Strokes.push_back(std::move(s));
        }
        break;
      }
    }
    AddGroupId(*o, static_cast<int32_t>(list.size() % 97));
    list.push_back(std::move(o));
  }
}

struct TBenchBoard {
  explicit TBenchBoard(int count) {
    NewBoard(ctx, projekt, "Board 1", 1600000, 1000000);
    FillBoard(*CurrentObjektList(projekt), count);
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

// The copy alone, the old snapshot freed outside the timing.
void BM_PushUndoSnapshotCopyOnly(benchmark::State& state) {
  TBenchBoard b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PushUndoSnapshot(b.ctx, b.projekt));
    state.PauseTiming();
    DropUndoSnapshot(b.projekt);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PushUndoSnapshotCopyOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

// One undo and one redo: each copies the board once and swaps in a snapshot.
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
