// Board view painting on large generated boards.
//
// The objects: 100,000 (60,000 tracks, 30,000 pads and SMD pads, 1,000 zones,
// 5,000 texts with their strokes, 4,000 circles and arcs), taken in drawing
// order from the shared generator, with the automatic ground plane of C2 on;
// C1 active, grid shown, anti-aliased unless the name says GDI. The view is
// 1600 x 1000 pixels. Everything runs on this one thread.
//
// Two boards hold them:
//  - Dense: the generator's 160 x 100 mm. Its track segments are up to
//    12.7 mm long whatever the board size, so here the tracks alone cover the
//    board about thirty times over; a worst case rather than a real board.
//  - Large: 640 x 400 mm, the same objects spread over 16 times the area
//    (still a dense board: 40 objects per square centimetre).
// "Fit" is the zoom that shows the whole board (0.001 and 0.00025 pixel per
// unit); "Work" is 0.01 pixel per unit (10 pixels per mm), the view on the
// middle of the board, as while editing.
//
// What is measured per iteration:
//  - FullRepaint: TBoardView::Paint, the whole view: the bounds cache rebuilt,
//    background, ground plane (fill, clearances, merge), grid, every layer
//    pass, holes and the copy into the view's frame.
//  - DirtyRepaint: TBoardView::PaintRect of a 48 x 48 pixel rectangle round
//    one pad (what a blink or hover repaints), on the cached bounds.
//  - MovedObject: one track moved by 0.5 mm and back on alternate
//    iterations: its cached bounds updated and the union of its old and new
//    screen rectangles repainted.
//  - ScrollStrip: TBoardView::ScrollTo by 4 pixels (along x, or along y),
//    back and forth on alternate iterations: the frame's pixels shifted and
//    the uncovered 4-pixel strip painted (all layers, plane, grid), as one
//    step of the scroll bar or the wheel.
//  - IndexBuild: the bounds cache alone (ObjektBoundsRect and the facts the
//    passes sort by, for every object; its grid is made on the first query,
//    which a full repaint does not make).
//
// The machine shared with other work runs the same binary in two speeds
// about a third apart; compare runs of one moment, pinned to one core.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/painting/board_view.h"
#include "app/painting/objekt_index.h"
#include "board_generator.h"
#include "model/board.h"
#include "model/context.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "model/objekt_geometry.h"
#include "model/render/agg_primitives.h"

namespace {

constexpr int ViewW = 1600;
constexpr int ViewH = 1000;

// Takes the first objects of each kind, in the generator's drawing order.
TObjektList PickMix(TObjektList all) {
  struct TQuota {
    uint8_t KindA, KindB;
    size_t Left;
  };
  TQuota quotas[] = {{TRACK, TRACK, 60000}, {PAD, SMDPAD, 30000}, {ZONE, ZONE, 1000},
                     {TEXT, TEXT, 5000},    {CIRCLE, CIRCLE, 4000}};
  TObjektList picked;
  picked.reserve(100000);
  for (auto& p : all) {
    for (TQuota& q : quotas) {
      if ((p->Kind == q.KindA || p->Kind == q.KindB) && q.Left > 0) {
        --q.Left;
        picked.push_back(std::move(p));
        break;
      }
    }
  }
  return picked;
}

struct TBench {
  TContext ctx;
  TAggState agg;
  TPlatine board;
  TViewOptions options;
  TBoardView view;
  std::vector<TObjekt*> pads;
  std::vector<TObjekt*> tracks;

  explicit TBench(int scale) {
    TBoardGeneratorOptions gen;
    gen.BoardWidth *= scale;
    gen.BoardHeight *= scale;
    gen.Links = false;  // the kind quotas would cut links in half
    board.ObjektList = PickMix(GenerateObjekts(20240601, 260000, gen));
    board.Width = ctx.BoardWidth = gen.BoardWidth;
    board.Height = ctx.BoardHeight = gen.BoardHeight;
    board.LayerVisible = {1, 1, 1, 1, 0, 0, 1};
    ctx.Agg = &agg;
    ctx.ActiveLayer = LayerC1;
    ctx.AutoGroundPlane[LayerC2] = true;
    ctx.UserOrigin = {0, -gen.BoardHeight};
    options.Grid.Visible = true;
    view.SetViewSize({ViewW, ViewH});
    for (auto& p : board.ObjektList) {
      if (p->Kind == PAD) pads.push_back(p.get());
      if (p->Kind == TRACK && p->Points.size() == 2) tracks.push_back(p.get());
    }
  }

  // The whole board, or 10 pixels per mm on its middle.
  void Zoom(bool fit) {
    ctx.ViewZoom = fit ? 0.001 / (ctx.BoardWidth / 1600000.0) : 0.01;
    ctx.MainScrollPos = {0, 0};
    if (!fit) {
      ctx.MainScrollPos = {RoundHalfEven(ctx.BoardWidth * ctx.ViewZoom / 2 - ViewW / 2),
                           RoundHalfEven(ctx.BoardHeight * ctx.ViewZoom / 2 - ViewH / 2)};
    }
    view.ObjektsChanged();
  }

  // Objects near the middle of the view, for the small repaints.
  std::vector<TObjekt*> InView(const std::vector<TObjekt*>& from) const {
    std::vector<TObjekt*> in;
    for (TObjekt* p : from) {
      const double x = p->Pos.X * ctx.ViewZoom - ctx.MainScrollPos.X;
      const double y = -p->Pos.Y * ctx.ViewZoom - ctx.MainScrollPos.Y;
      if (p->Kind == TRACK) continue;
      if (x > 100 && y > 100 && x < ViewW - 100 && y < ViewH - 100) in.push_back(p);
    }
    return in;
  }
};

TBench& Bench(int scale) {
  static TBench dense(1);
  static TBench large(4);
  return scale == 1 ? dense : large;
}

void Prepare(TBench& b, bool aa, bool fit) {
  b.ctx.Antialiasing = aa;
  b.Zoom(fit);
  b.view.Paint(b.ctx, b.options, &b.board);
}

void BM_FullRepaint(benchmark::State& state, int scale, bool aa) {
  TBench& b = Bench(scale);
  Prepare(b, aa, true);
  for (auto _ : state) {
    b.view.Paint(b.ctx, b.options, &b.board);
    benchmark::DoNotOptimize(b.view.Frame().constBits());
  }
  state.counters["objects"] = double(b.board.ObjektList.size());
}

void BM_DirtyRepaint(benchmark::State& state, int scale, bool aa, bool fit) {
  TBench& b = Bench(scale);
  Prepare(b, aa, fit);
  const std::vector<TObjekt*> pads = b.InView(b.pads);
  if (pads.empty()) {
    state.SkipWithError("no pad in view");
    return;
  }
  size_t k = 0;
  for (auto _ : state) {
    const TObjekt* pad = pads[(k++ * 7919) % pads.size()];
    const QPoint c(int(pad->Pos.X * b.ctx.ViewZoom) - b.ctx.MainScrollPos.X,
                   int(-pad->Pos.Y * b.ctx.ViewZoom) - b.ctx.MainScrollPos.Y);
    b.view.PaintRect(b.ctx, b.options, &b.board, QRect(c - QPoint(24, 24), QSize(48, 48)));
    benchmark::DoNotOptimize(b.view.Frame().constBits());
  }
}

void BM_MovedObject(benchmark::State& state, int scale, bool fit) {
  TBench& b = Bench(scale);
  Prepare(b, true, fit);
  std::vector<TObjekt*> near;
  for (TObjekt* t : b.tracks) {
    const double x = t->Points[0].X * b.ctx.ViewZoom - b.ctx.MainScrollPos.X;
    const double y = -t->Points[0].Y * b.ctx.ViewZoom - b.ctx.MainScrollPos.Y;
    if (x > 200 && y > 200 && x < ViewW - 200 && y < ViewH - 200) near.push_back(t);
  }
  if (near.empty()) {
    state.SkipWithError("no track in view");
    return;
  }
  TObjekt* track = near[near.size() / 2];
  double dx = 5000;
  for (auto _ : state) {
    const QRect before = b.view.ObjektScreenRect(b.ctx, track);
    MoveObjekt(*track, dx, 0);
    dx = -dx;
    b.view.ObjektChanged(b.ctx, track);
    const QRect after = b.view.ObjektScreenRect(b.ctx, track);
    b.view.PaintRect(b.ctx, b.options, &b.board, before | after);
    benchmark::DoNotOptimize(b.view.Frame().constBits());
  }
  if (dx < 0) MoveObjekt(*track, dx, 0);
  b.view.ObjektsChanged();
}

void BM_ScrollStrip(benchmark::State& state, int scale, bool fit, bool alongX) {
  TBench& b = Bench(scale);
  Prepare(b, true, fit);
  int step = 4;
  for (auto _ : state) {
    const TIntPoint old = b.ctx.MainScrollPos;
    b.ctx.MainScrollPos = alongX ? TIntPoint{old.X + step, old.Y} : TIntPoint{old.X, old.Y + step};
    b.view.ScrollTo(b.ctx, b.options, &b.board, old);
    step = -step;
    benchmark::DoNotOptimize(b.view.Frame().constBits());
  }
}

void BM_IndexBuild(benchmark::State& state) {
  TBench& b = Bench(4);
  TObjektIndex index;
  for (auto _ : state) {
    index.Build(b.ctx, b.board.ObjektList);
    benchmark::DoNotOptimize(index.Size());
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_FullRepaint, Large/AA, 4, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullRepaint, Large/GDI, 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullRepaint, Dense/AA, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirtyRepaint, Large/Work/AA, 4, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirtyRepaint, Large/Fit/AA, 4, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirtyRepaint, Large/Work/GDI, 4, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DirtyRepaint, Dense/Fit/AA, 1, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MovedObject, Large/Work, 4, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MovedObject, Large/Fit, 4, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollStrip, Large/Work/X, 4, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollStrip, Large/Work/Y, 4, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollStrip, Large/Fit/X, 4, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollStrip, Large/Fit/Y, 4, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Text and the plain painter's fonts want a GUI application; no window.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
