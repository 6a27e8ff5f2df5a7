// Object drawing: the hatch of a large zone (the edge table keeps it near
// edges plus crossings), and painting a board of many objects on both paths.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <numbers>
#include <random>

#include "board_generator.h"
#include "model/layers.h"
#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"
#include "model/render/zone_hatch.h"
#include "model/world_mapping.h"

namespace {

// A ragged ring of n vertices, 100 mm across.
TObjektPtr RaggedZone(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> r(0.85, 1.0);
  TObjektPtr z = NewObjekt();
  InitZone(*z, 2000, LayerC1);
  z->Thermal = true;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, rad = 500000 * r(rng);
    AppendPoint(*z, {float(800000 + rad * std::cos(a)), float(-500000 + rad * std::sin(a))});
  }
  return z;
}

void BM_ZoneHatchLines(benchmark::State& state) {
  TContext ctx;
  const TObjektPtr z = RaggedZone(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ZoneHatchLines(ctx, *z, 5000));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ZoneHatchLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DrawTracks(benchmark::State& state) {
  const bool aa = state.range(0) != 0;
  TContext ctx;
  TAggState agg;
  ctx.Antialiasing = aa;
  ctx.ScreenMode = ScreenExportBitmap;
  ctx.Agg = &agg;
  agg.ExportSize = QSize(1600, 1000);
  TObjektList list;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> x(0, 1600000), y(-1000000, 0);
  for (int i = 0; i < 10000; ++i) {
    TObjektPtr t = NewObjekt();
    InitTrack(*t, 3000, LayerC1);
    t->Visible = true;
    AppendPoint(*t, {x(rng), y(rng)});
    AppendPoint(*t, {t->Points[0].X + 20000, t->Points[0].Y - 10000});
    list.push_back(std::move(t));
  }
  QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied), carrier(1, 1, image.format());
  for (auto _ : state) {
    AggBeginFrame(ctx);
    TGdiCanvas canvas(aa ? &carrier : &image);
    if (!aa) canvas.SetWorldTransform(SetWorldMapping(ctx));
    for (auto& t : list) DrawObjekt(ctx, *t, canvas);
    AggEndFrame(ctx);
  }
}
BENCHMARK(BM_DrawTracks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The objects of the board view's large benchmark board (640 x 400 mm, 100,000
// objects) by kind, drawn into a 1600 x 1000 frame at the zoom that fits the
// board: where the time of a full repaint goes, kind by kind, apart from the
// passes around them. Clearance: the gaps a ground plane gets.
struct TKindBoard {
  TObjektList all;
  std::vector<TObjekt*> byKind[8];

  TKindBoard() {
    TBoardGeneratorOptions gen;
    gen.BoardWidth *= 4;
    gen.BoardHeight *= 4;
    gen.Links = false;
    all = GenerateObjekts(20240601, 100000, gen);
    for (auto& p : all) {
      p->Visible = true;
      byKind[KindSlot(p->Kind)].push_back(p.get());
    }
  }
  static int KindSlot(uint8_t kind) {
    switch (kind) {
      case TRACK: return 0;
      case PAD: return 1;
      case SMDPAD: return 2;
      case ZONE: return 3;
      case TEXT: return 4;
      case CIRCLE: return 5;
      default: return 6;
    }
  }
};

void BM_DrawKindAtFit(benchmark::State& state) {
  static TKindBoard board;
  const int slot = int(state.range(0));
  const bool aa = state.range(1) != 0;
  const bool clearance = state.range(2) != 0;
  TContext ctx;
  TAggState agg;
  ctx.Antialiasing = aa;
  ctx.ScreenMode = ScreenExportBitmap;
  ctx.ViewZoom = 0.00025;
  ctx.Agg = &agg;
  agg.ExportSize = QSize(1600, 1000);
  const std::vector<TObjekt*>& list = board.byKind[slot];
  QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied), carrier(1, 1, image.format());
  for (auto _ : state) {
    AggBeginFrame(ctx);
    {
      TGdiCanvas canvas(aa ? &carrier : &image);
      if (!aa) canvas.SetWorldTransform(SetWorldMapping(ctx));
      for (TObjekt* p : list) {
        if (clearance) DrawObjektClearance(ctx, *p, canvas);
        else DrawObjekt(ctx, *p, canvas);
      }
    }
    AggEndFrame(ctx);
  }
  state.counters["objects"] = double(list.size());
}
// Kinds: 0 tracks, 1 pads, 2 SMD pads, 3 zones, 4 texts, 5 circles.
BENCHMARK(BM_DrawKindAtFit)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 0}, {0, 1}})
    ->ArgNames({"kind", "aa", "gap"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
