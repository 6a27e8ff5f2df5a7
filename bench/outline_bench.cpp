// Outline polygons of a large mixed board: building them cold, reusing the
// cached ones, and testing points against them.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr int ObjectCount = 100000;
constexpr int PointsPerObject = 10;

// Objects and probes run in parallel: object i has probes 10 * i to 10 * i + 9, so neither list
// may be reordered alone. ctx also carries the rotation angle while the objects are made.
struct TBoard {
  TContext ctx;
  TObjektList objects;
  std::vector<TIntPoint> probes;  // PointsPerObject per object, in or near its bounds
};

class TGenerator {
 public:
  explicit TGenerator(uint32_t seed) : rng_(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // p is a fraction, so 0.3 means about three in ten.
  bool Chance(double p) { return Uniform(0, 1) < p; }
  TFloatPoint OnBoard() { return {float(Uniform(0, 1600000)), float(Uniform(-1000000, 0))}; }
  TFloatPoint Near(TFloatPoint c, double d) {
    return {float(c.X + Uniform(-d, d)), float(c.Y + Uniform(-d, d))};
  }

 private:
  std::mt19937 rng_;
};

// A random walk: only the first point is sure to lie on the board, and each further one is within
// step of the point before it on both axes.
void Polyline(TGenerator& g, TObjekt& p, int n, double step) {
  TFloatPoint v = g.OnBoard();
  for (int i = 0; i < n; ++i) {
    p.Points.push_back(v);
    v = g.Near(v, step);
  }
}

// Ten equally likely numbers weight the kinds: three for tracks, two each for pads and SMD pads,
// one each for zones, circles and texts. All objects share g, so a draw added for one kind changes
// the objects after it.
TObjektPtr MakeObject(TGenerator& g, TContext& ctx) {
  TObjektPtr p = NewObjekt();
  const uint8_t layer = g.Chance(0.5) ? LayerC1 : LayerC2;
  switch (g.Int(0, 9)) {
    case 0:
    case 1:
    case 2:
      InitTrack(*p, g.Int(2000, 20000), layer);
      Polyline(g, *p, g.Int(2, 5), 50000);
      p->Form = uint8_t(g.Int(0, 3));
      break;
    case 3:
    case 4:
      InitPad(*p, g.OnBoard(), layer, g.Int(5000, 20000), 4000, uint8_t(g.Int(1, 9)));
      p->Via = g.Chance(0.5);
      p->Thermal = g.Chance(0.3);
      p->Clearance = 4000;
      if (g.Chance(0.3)) {
        // RotateObjekt has no angle argument; the angle goes through ctx and must be set before
        // the call.
        ctx.RotationAngle = g.Uniform(0, 360);
        RotateObjekt(ctx, *p, p->Pos);
      }
      break;
    case 5:
    case 6:
      InitSmdPad(*p, g.OnBoard(), g.Int(5000, 30000), g.Int(5000, 30000), layer);
      p->Thermal = g.Chance(0.3);
      p->Clearance = 4000;
      if (g.Chance(0.3)) {
        ctx.RotationAngle = g.Uniform(0, 360);
        RotateObjekt(ctx, *p, p->Pos);
      }
      break;
    case 7:
      InitZone(*p, g.Int(1000, 10000), layer);
      Polyline(g, *p, g.Int(4, 8), 40000);
      break;
    case 8:
      InitCircle(*p, g.OnBoard(), g.Int(10000, 100000), 0, layer);
      // Reads Size.X, so it has to follow InitCircle. Y becomes 50 to 95 percent of X, which makes
      // the shape an oval.
      p->Size.Y = float(p->Size.X * g.Uniform(0.5, 0.95));
      p->Fill = g.Chance(0.2);
      if (g.Chance(0.5)) {
        p->Spokes = g.Int(0, 359999);
        p->Width = g.Int(0, 359999);
      }
      break;
    default: {
      InitText(*p, g.OnBoard(), "R1", 0, 15000, 1, 1, LayerS1, false, false);
      // The strokes are made by hand, two to four of two or three points each, instead of from a
      // font.
      for (int s = g.Int(2, 4); s > 0; --s) {
        TObjektPtr stroke = NewObjekt();
        InitTrack(*stroke, 1500, LayerS1);
        TFloatPoint v = g.Near(p->Pos, 10000);
        for (int i = g.Int(2, 3); i > 0; --i, v = g.Near(v, 5000)) stroke->Points.push_back(v);
        p->Strokes.push_back(std::move(stroke));
      }
      break;
    }
  }
  return p;
}

TBoard& Board() {
  // Built on the first call and shared by the benchmarks here. They call Board() before their
  // timed loops, so building it is not measured.
  static TBoard board = [] {
    TBoard b;
    b.ctx.ActiveLayer = LayerC1;
    b.ctx.AutoGroundPlane[LayerC1] = true;
    TGenerator g(20240607);
    for (int i = 0; i < ObjectCount; ++i) b.objects.push_back(MakeObject(g, b.ctx));
    for (const TObjektPtr& p : b.objects) {
      // Probes reach up to 1000 units beyond these bounds on each side, so some can miss the
      // object.
      const TIntRect r = ObjektBounds(b.ctx, *p);
      for (int k = 0; k < PointsPerObject; ++k)
        b.probes.push_back({g.Int(r.Left - 1000, r.Right + 1000), g.Int(r.Top - 1000, r.Bottom + 1000)});
    }
    return b;
  }();
  return board;
}

void BM_OutlineCold(benchmark::State& state) {
  const TBoard& b = Board();
  for (auto _ : state)
    for (const TObjektPtr& p : b.objects) {
      // The polygon is both built and destroyed inside the timed loop.
      TPolygon32 poly = ObjektOutline(b.ctx, *p, 1.0);
      benchmark::DoNotOptimize(poly.PointCount());
    }
  state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_OutlineCold)->Unit(benchmark::kMillisecond);

void BM_OutlineWarm(benchmark::State& state) {
  const TBoard& b = Board();
  // Fills the cache before timing starts, so the first iteration does not pay for building the
  // outlines.
  for (const TObjektPtr& p : b.objects) CachedObjektOutline(b.ctx, *p);
  for (auto _ : state)
    for (const TObjektPtr& p : b.objects)
      benchmark::DoNotOptimize(CachedObjektOutline(b.ctx, *p).PointCount());
  state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_OutlineWarm)->Unit(benchmark::kMillisecond);

// Points against the cached outline of the object they were placed at.
void BM_ContainsPoint(benchmark::State& state) {
  const TBoard& b = Board();
  for (const TObjektPtr& p : b.objects) CachedObjektOutline(b.ctx, *p);
  for (auto _ : state) {
    int hits = 0;
    // The division finds the object of a probe: probe 57 belongs to object 5.
    for (std::size_t i = 0; i < b.probes.size(); ++i)
      hits += ObjektContainsPoint(b.ctx, *b.objects[i / PointsPerObject], b.probes[i], false);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(b.probes.size()));
}
BENCHMARK(BM_ContainsPoint)->Unit(benchmark::kMillisecond);

// A click on the board view: grown by three pixels and built at the zoom.
void BM_ContainsPointOnScreen(benchmark::State& state) {
  TBoard& b = Board();
  // A copy, since the zoom set below would otherwise stay in the context shared with the other
  // benchmarks.
  TContext ctx = b.ctx;
  ctx.ViewZoom = 0.002;
  for (auto _ : state) {
    int hits = 0;
    // Only the first of each object's ten probes is tested, which is why the items counted are
    // objects and not probes.
    for (std::size_t i = 0; i < b.objects.size(); ++i)
      hits += ObjektContainsPoint(ctx, *b.objects[i], b.probes[i * PointsPerObject], true);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_ContainsPointOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
