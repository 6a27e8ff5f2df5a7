// Bounding rectangles of objects with their clearance: a cheap cover used to
// skip objects before the exact outline is looked at.

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/geometry.h"
#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"

namespace {

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Sides are kept in 64 bits until the end so that huge sizes saturate rather
// than wrap.
TIntRect Inflated(const TIntRect& r, int64_t g) {
  return {Clamp32(int64_t(r.Left) - g), Clamp32(int64_t(r.Top) - g), Clamp32(int64_t(r.Right) + g),
          Clamp32(int64_t(r.Bottom) + g)};
}

TIntRect Union(const TIntRect& a, const TIntRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TIntRect SquareAbout(TFloatPoint c, double half) {
  return {RoundHalfEven(c.X - half), RoundHalfEven(c.Y - half), RoundHalfEven(c.X + half),
          RoundHalfEven(c.Y + half)};
}

double NormalizedDegrees(int32_t milli) {
  int64_t a = int64_t(milli) % 360000;
  if (a < 0) a += 360000;
  return a / 1000.0;
}

TIntRect CircleBounds(const TObjekt& p) {
  const double cx = p.Pos.X;
  const double cy = p.Pos.Y;
  const double outer = p.Size.X;
  double minX = cx - outer, maxX = cx + outer, minY = cy - outer, maxY = cy + outer;
  const double start = NormalizedDegrees(p.Spokes);
  const double stop = NormalizedDegrees(p.Width);
  if (start != stop) {
    double sweep = stop - start;
    if (sweep <= 0) sweep += 360.0;
    const TFloatPoint a = ArcPoint(p, start, outer);
    const TFloatPoint b = ArcPoint(p, stop, outer);
    // The ring width covers the round ends that stick out past the end points.
    const double ring = RoundHalfEven(outer - p.Size.Y);
    auto passes = [&](double direction) {
      double offset = direction - start;
      if (offset < 0) offset += 360.0;
      return offset <= sweep;
    };
    if (!passes(90)) maxY = std::max(a.Y, b.Y) + ring;
    if (!passes(180)) minX = std::min(a.X, b.X) - ring;
    if (!passes(270)) minY = std::min(a.Y, b.Y) - ring;
    if (!passes(360)) maxX = std::max(a.X, b.X) + ring;
  }
  const double c = p.Clearance;
  minX -= c;
  minY -= c;
  maxX += c;
  maxY += c;
  // The centre mark is drawn a fifth of the inner radius wide.
  const double mark = std::fabs(p.Size.Y / 5.0);
  minX = std::min(minX, cx - mark);
  minY = std::min(minY, cy - mark);
  maxX = std::max(maxX, cx + mark);
  maxY = std::max(maxY, cy + mark);
  return {RoundHalfEven(minX), RoundHalfEven(minY), RoundHalfEven(maxX), RoundHalfEven(maxY)};
}

int64_t NonZeroGrowth(int64_t g) { return g == 0 ? 20 : g; }

TIntRect PadBounds(const TContext& ctx, const TObjekt& p) {
  TIntRect r;
  if (p.Form == PadRound) {
    double half = double(p.Size.X) + p.Clearance;
    if (ctx.DrcEnlargeOutlines) half += p.DrcEnlargement;
    r = SquareAbout(p.Pos, half);
  } else {
    // Oval points are the end-circle centres, so the radius is added here.
    const bool oval = p.Form == PadOvalH || p.Form == PadOvalV;
    const double g = oval ? 1.5 * p.Clearance + p.Size.X : 1.5 * p.Clearance;
    r = Inflated(PointsBounds(p), NonZeroGrowth(RoundHalfEven64(g)));
  }
  if (HasGroundPlaneThermal(ctx, p)) r = Inflated(r, RoundHalfEven64(p.Size.X / 1.5));
  return r;
}

TIntRect SmdBounds(const TContext& ctx, const TObjekt& p) {
  TIntRect r = Inflated(PointsBounds(p), NonZeroGrowth(RoundHalfEven64(1.5 * p.Clearance)));
  if (HasGroundPlaneThermal(ctx, p))
    r = Inflated(r, RoundHalfEven64(std::min(p.Size.X, p.Size.Y) / 3.0));
  return r;
}

TIntRect PolylineBounds(const TObjekt& p) {
  int64_t half = p.Width / 2;
  if (half == 0) half = 200;
  int64_t g = int64_t(p.Clearance) + half;
  if (p.Kind == TRACK && (IsFlatEnd(p, true) || IsFlatEnd(p, false))) {
    // A square end reaches half the width times sqrt 2 along an axis when the
    // track runs diagonally; 1.4 times the sum alone falls short of that when
    // the clearance is small.
    g = std::max(RoundHalfEven64(g * 1.4), int64_t(p.Clearance) + RoundHalfEven64(half * 1.4143) + 2);
  }
  return Inflated(PointsBounds(p), g);
}

TIntRect TextBounds(const TContext& ctx, const TObjekt& p) {
  if (p.Strokes.empty()) return {};
  // Each stroke is a record of its own with its own points.
  PrefetchStrokeRecords(p);
  TIntRect r{};
  for (std::size_t i = 0; i < p.Strokes.size(); ++i) {
    PrefetchStrokePointsAt(p, i + 2);
    const TIntRect b = ObjektBoundsRect(ctx, *p.Strokes[i]);
    r = i == 0 ? b : Union(r, b);
  }
  return r;
}

}  // namespace

TIntRect PointsBounds(const TObjekt& p) {
  // A single vertex (a track dot) still has a place on the board.
  if (p.Points.empty()) return {};
  // Rounding keeps the order of values, so the extremes are rounded alone;
  // a NaN, which rounds to 0 and has no order, takes the way point by point.
  float x0 = p.Points[0].X, x1 = x0, y0 = p.Points[0].Y, y1 = y0;
  bool nan = false;
  for (const auto& q : p.Points) {
    nan = nan || q.X != q.X || q.Y != q.Y;
    x0 = std::min(x0, q.X);
    x1 = std::max(x1, q.X);
    y0 = std::min(y0, q.Y);
    y1 = std::max(y1, q.Y);
  }
  if (!nan) return {RoundHalfEven(x0), RoundHalfEven(y0), RoundHalfEven(x1), RoundHalfEven(y1)};
  TIntRect r;
  r.Left = r.Top = std::numeric_limits<int32_t>::max();
  r.Right = r.Bottom = std::numeric_limits<int32_t>::min();
  for (const auto& q : p.Points) {
    const TIntPoint v = RoundPoint(q);
    r.Left = std::min(r.Left, v.X);
    r.Right = std::max(r.Right, v.X);
    r.Top = std::min(r.Top, v.Y);
    r.Bottom = std::max(r.Bottom, v.Y);
  }
  return r;
}

void NormalizeBoundsRect(TIntRect& r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
}

TIntRect ObjektBoundsRect(const TContext& ctx, const TObjekt& p) {
  TIntRect r;
  switch (p.Kind) {
    case CIRCLE: r = CircleBounds(p); break;
    case PAD: r = PadBounds(ctx, p); break;
    case SMDPAD: r = SmdBounds(ctx, p); break;
    case TTFTEXT: {
      const TIntPoint a = RoundPoint(p.Pos);
      const TIntPoint b = RoundPoint(p.Size);
      r = {a.X, a.Y, b.X, b.Y};
      NormalizeBoundsRect(r);
      r = Inflated(r, p.Clearance);
      break;
    }
    case ZONE:
    case TRACK: r = PolylineBounds(p); break;
    case TEXT: r = TextBounds(ctx, p); break;
    default: break;
  }
  NormalizeBoundsRect(r);
  return r;
}
