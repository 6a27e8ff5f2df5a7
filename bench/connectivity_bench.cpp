// Nets on a big board: the connection test of one ground pad whose net spans
// half the board, and the whole board split into nets. Both must stay
// near-linear in the number of objects.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "board_generator.h"
#include "model/connectivity.h"
#include "model/context.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt.h"

namespace {

constexpr int Columns = 250;
constexpr int Rows = 100;
constexpr float PitchX = 8000;   // units
constexpr float PitchY = 10000;

// 400 x 100 mm. The left half is one ground net: a row of pads per row,
// joined by tracks (on layer 1 and 3 in turn, through pads carrying them
// across), the rows joined by a spine of tracks. The right half holds a pad
// with its own short track in every cell: 25,000 small nets. 100,000 objects.
struct TNetBoard {
  TNetBoard() {
    ctx.BoardWidth = 4000000;
    ctx.BoardHeight = 1000000;
    ctx.UserOrigin = {0, -ctx.BoardHeight};
    list.reserve(size_t(4 * Columns * Rows));
    for (int r = 0; r < Rows; ++r) {
      const float y = -5000 - r * PitchY;
      const uint8_t layer = r % 2 ? LayerC2 : LayerC1;
      for (int c = 0; c < Columns; ++c) {
        const float x = 5000 + c * PitchX;
        Pad(x, y, true);
        // To the next pad, or down the spine at the row's end.
        if (c + 1 < Columns)
          Track(x, y, x + PitchX, y, layer);
        else
          Track(5000, y, 5000, y - PitchY, layer);
      }
      for (int c = 0; c < Columns; ++c) {
        const float x = 2005000 + c * PitchX;
        Pad(x, y, false);
        Track(x, y, x + 2500, y - 2500, LayerC1);
      }
    }
  }
  void Pad(float x, float y, bool via) {
    auto p = NewObjekt();
    InitPad(*p, MakeFloatPoint(x, y), LayerC1, 2500, 1000, PadRound);
    p->Via = via;
    p->Clearance = 2000;
    list.push_back(std::move(p));
  }
  void Track(float x0, float y0, float x1, float y1, uint8_t layer) {
    auto p = NewObjekt();
    InitTrack(*p, 1500, layer);
    AddPoint(*p, MakeFloatPoint(x0, y0));
    AddPoint(*p, MakeFloatPoint(x1, y1));
    p->Clearance = 2000;
    list.push_back(std::move(p));
  }
  void Deselect() {
    for (auto& p : list) p->Selected = false;
  }
  void DropOutlines() {
    for (auto& p : list) p->Outline.reset();
  }
  TContext ctx;
  TObjektList list;
  TSelectionHost host;  // repaints requested into the void, as with no view
};

// The connection test as the tool runs it: outlines freed before, so they are
// all built during the walk.
void BM_SelectNetHalfBoard(benchmark::State& state) {
  TNetBoard b;
  size_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Deselect();
    b.DropOutlines();
    state.ResumeTiming();
    SelectNet(b.ctx, b.host, b.list, 0);
    state.PauseTiming();
    selected = 0;
    for (auto& p : b.list) selected += p->Selected;
    state.ResumeTiming();
  }
  state.counters["selected"] = double(selected);
}
BENCHMARK(BM_SelectNetHalfBoard)->Unit(benchmark::kMillisecond);

// The same with the outlines cached from the walk before.
void BM_SelectNetHalfBoardCached(benchmark::State& state) {
  TNetBoard b;
  SelectNet(b.ctx, b.host, b.list, 0);
  for (auto _ : state) {
    state.PauseTiming();
    b.Deselect();
    state.ResumeTiming();
    SelectNet(b.ctx, b.host, b.list, 0);
  }
}
BENCHMARK(BM_SelectNetHalfBoardCached)->Unit(benchmark::kMillisecond);

// The ground net joined through an automatic ground plane on layer 1 as well:
// one plane bitmap rendered and flood-filled per walk.
void BM_SelectNetHalfBoardGroundPlane(benchmark::State& state) {
  TNetBoard b;
  b.ctx.AutoGroundPlane[LayerC1] = true;
  for (auto& p : b.list)
    if (p->Kind == PAD && p->Via) p->Thermal = true;
  SelectNet(b.ctx, b.host, b.list, 0);
  for (auto _ : state) {
    state.PauseTiming();
    b.Deselect();
    state.ResumeTiming();
    SelectNet(b.ctx, b.host, b.list, 0);
  }
}
BENCHMARK(BM_SelectNetHalfBoardGroundPlane)->Unit(benchmark::kMillisecond);

void BM_PartitionNets(benchmark::State& state) {
  TNetBoard b;
  size_t nets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.DropOutlines();
    state.ResumeTiming();
    nets = PartitionNets(b.ctx, b.list).Nets.size();
  }
  state.counters["nets"] = double(nets);
}
BENCHMARK(BM_PartitionNets)->Unit(benchmark::kMillisecond);

// A board of the usual mix (components, zones, texts, rubber bands).
void BM_PartitionNetsGeneratedBoard(benchmark::State& state) {
  TContext ctx;
  TObjektList list = GenerateObjekts(20240601, size_t(state.range(0)));
  size_t nets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& p : list) p->Outline.reset();
    state.ResumeTiming();
    nets = PartitionNets(ctx, list).Nets.size();
  }
  state.counters["nets"] = double(nets);
}
BENCHMARK(BM_PartitionNetsGeneratedBoard)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
