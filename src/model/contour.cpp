/*
 * Each object kind has its own builder, which turns float outline data into closed integer
 * polygons and appends them to the caller's list. An object may yield several overlapping parts
 * that only together cover its area, so nothing here merges or clips them. Straight pieces go
 * through SegmentContour and curves through ArcContourPoints, which extends a part its caller may
 * already have begun. Directions come from ContourAngle, with y pointing up. IntersectSegments
 * stands apart from the builders and works on finished integer points.
 */
#include "model/contour.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "model/geometry.h"
#include "model/objekt_geometry.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
// Sizes come from files and may be absurd; no arc gets more points than this.
constexpr int64_t MaxArcPoints = 4096;

// A negative count becomes 0, which ArcContourPoints takes as nothing to append.
int ClampCount(int64_t n) { return int(std::clamp<int64_t>(n, 0, MaxArcPoints)); }
// `add` is the base number of points that small shapes still get; the rounded value adds more as
// the size grows.
int64_t RoundedCount(double v, int64_t add) { return int64_t(RoundHalfEven(v)) + add; }

// Sums are formed in 64 bits and stop at the int32 limits, so a coordinate at the edge of the
// range sticks there instead of wrapping to the other side.
int32_t ClampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// p + d with the offset rounded by itself, as the contours have always been
// built (rounding the sum instead would move odd coordinates on ties).
TIntPoint Offset(TIntPoint p, double dx, double dy) {
  // With p.X = 1 and dx = 0.5 the offset rounds to 0 and the result is 1; rounding the sum 1.5
  // would give 2.
  return {ClampToInt32(int64_t(p.X) + RoundHalfEven(dx)), ClampToInt32(int64_t(p.Y) + RoundHalfEven(dy))};
}

TIntPoint Plus(TIntPoint p, int64_t dx, int64_t dy) {
  return {ClampToInt32(p.X + dx), ClampToInt32(p.Y + dy)};
}

TIntPoint RoundedPoint(TFloatPoint p) { return {RoundHalfEven(p.X), RoundHalfEven(p.Y)}; }

void Append(TContourPart& part, TIntPoint p) { part.push_back(NewContourPoint(p)); }

// Keeps empty parts out of the list, for instance from a polygon pad without points.
void AppendPart(TContourParts& parts, TContourPart&& part) {
  if (!part.empty()) parts.push_back(std::move(part));
}

// Eight points: each corner of a four-corner outline cut back by `cut` along
// both of its edges.
TContourPart ChamferedCorners(std::span<const TFloatPoint> c, double cut) {
  // Reads exactly four corners, so callers check the point count first. Each edge yields two
  // points, one moved in from either end: an edge from (0, 0) to (1000, 0) with a cut of 100 gives
  // (100, 0) and (900, 0). The chamfer itself is the line joining the last point of one edge to
  // the first of the next.
  TContourPart part;
  part.reserve(8);
  for (std::size_t i = 0; i < 4; ++i) {
    const TFloatPoint a = c[i];
    const TFloatPoint b = c[(i + 1) % 4];
    const double angle = PointAngle(a, b);  // clockwise, so the direction is (cos, -sin)
    const double ux = std::cos(angle) * cut;
    const double uy = -std::sin(angle) * cut;
    Append(part, {RoundHalfEven(a.X + ux), RoundHalfEven(a.Y + uy)});
    Append(part, {RoundHalfEven(b.X - ux), RoundHalfEven(b.Y - uy)});
  }
  return part;
}

TContourPart PointsPart(std::span<const TFloatPoint> points) {
  TContourPart part;
  part.reserve(points.size());
  for (const TFloatPoint& v : points) Append(part, RoundedPoint(v));
  return part;
}

// Works from the outline already stored in Points; a pad with too few points, or of a form not
// listed, adds nothing.
void PadParts(const TContext& ctx, const TObjekt& p, TContourParts& parts) {
  const auto& pts = p.Points;
  switch (p.Form) {
    case PadRound: {
      if (pts.size() < 2) return;
      TContourPart part;
      const TIntPoint from = RoundedPoint(pts[0]);
      // A Size.X of 50000 gives 20 + 12 = 32 points.
      const int count = ClampCount(RoundedCount(double(p.Size.X) / 2500, 12));
      // The same point as start and end asks for a full turn. The diameter is the distance between
      // the first two outline points, so these must lie opposite each other on the rim; Size only
      // sets the point count.
      ArcContourPoints(part, RoundedPoint(p.Pos), from, false, count,
                       RoundHalfEven(PointDistance(pts[0], pts[1])), from);
      AppendPart(parts, std::move(part));
      return;
    }
    case PadOvalH:
    case PadOvalV: {
      if (pts.size() < 2) return;
      // The end-circle centres are never grown: the grow goes into the width.
      double w = RoundHalfEven(PointDistance(pts[0], pts[1]));
      // The enlargement applies to each side and so counts twice: a width of 20000 with 1500
      // becomes 23000. A connection test uses the width without it.
      if (!ctx.ConnTestActive) w += 2.0 * p.DrcEnlargement;
      AppendPart(parts, SegmentContour(RoundedPoint(pts[0]), RoundedPoint(pts[1]), w, false, false));
      return;
    }
    case PadSquare:
    case PadRectH:
    case PadRectV:
      // Any other number of points falls through and is taken over unchanged, even in outline
      // mode.
      if (ctx.DrcOutlineMode && pts.size() == 4) {
        AppendPart(parts, ChamferedCorners(pts, ctx.DrcCornerCut));
        return;
      }
      [[fallthrough]];
    case PadOctagon:
    case PadOctagonH:
    case PadOctagonV: AppendPart(parts, PointsPart(pts)); return;
    default: return;
  }
}

void SmdParts(const TContext& ctx, const TObjekt& p, TContourParts& parts) {
  // Both branches use only the first four points; further ones are ignored.
  if (p.Points.size() < 4) return;
  if (ctx.DrcOutlineMode) {
    AppendPart(parts, ChamferedCorners(p.Points, ctx.DrcCornerCut));
    return;
  }
  AppendPart(parts, PointsPart(std::span<const TFloatPoint>(p.Points).first(4)));
}

// Every edge becomes a capsule of its own, and the round ends overlapping at a shared vertex fill
// the joint.
void TrackParts(const TObjekt& p, TContourParts& parts) {
  const auto& pts = p.Points;
  if (pts.empty()) return;
  const double width = std::max(p.Width, 100);
  // The empty check above must come first, since size() - 1 would wrap around for an empty list.
  const std::size_t last = pts.size() - 1;
  bool produced = false;
  for (std::size_t i = 0; i < last; ++i) {
    const TIntPoint a = RoundedPoint(pts[i]);
    const TIntPoint b = RoundedPoint(pts[i + 1]);
    // Compared after rounding: vertices less than a unit apart can fall together and leave no
    // direction to build along.
    if (a == b) continue;
    // Only the two outer ends of the track may be flat; inner vertices stay round so that bends
    // have no notches.
    const bool flatAtB = i + 1 == last && IsFlatEnd(p, false);
    const bool flatAtA = i == 0 && IsFlatEnd(p, true);
    parts.push_back(SegmentContour(a, b, width, flatAtB, flatAtA));
    produced = true;
  }
  // A single point, or vertices that all round to one place, still gets a short stub so that the
  // track keeps an area.
  if (!produced) {
    const TIntPoint a = RoundedPoint(pts[0]);
    parts.push_back(SegmentContour(a, Plus(a, 100, 100), width, false, false));
  }
}

// Describes only the border, as one capsule per edge; the interior adds no part. Two points give
// two capsules over the same stretch, there and back.
void ZoneParts(const TObjekt& p, TContourParts& parts) {
  const auto& pts = p.Points;
  if (pts.empty()) return;
  const double width = std::max(p.Width, 100);
  const std::size_t n = pts.size();
  bool produced = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 == n && n < 2) break;
    const TIntPoint a = RoundedPoint(pts[i]);
    const TIntPoint b = RoundedPoint(pts[(i + 1) % n]);  // the last edge closes the zone
    if (a == b) continue;
    parts.push_back(SegmentContour(a, b, width, false, false));
    produced = true;
  }
  if (!produced) {
    const TIntPoint a = RoundedPoint(pts[0]);
    parts.push_back(SegmentContour(a, Plus(a, 1, 1), width, false, false));
  }
}

TIntPoint OnCircle(TFloatPoint c, double radius, double degrees) {
  const double rad = degrees * Pi / 180;
  return {RoundHalfEven(c.X + radius * std::cos(rad)), RoundHalfEven(c.Y + radius * std::sin(rad))};
}

// Size.X and Size.Y serve as outer and inner radius, Spokes and Width as start and stop angle in
// thousandths of a degree.
void CircleParts(const TObjekt& p, TContourParts& parts) {
  const double outer = p.Size.X;
  // At least 100 units of ring; a ring grown past its centre has no hole.
  const double inner = std::max(0.0, std::min<double>(p.Size.Y, outer - 100));
  const double start = p.Spokes / 1000.0;
  const double stop = p.Width / 1000.0;
  double sweep = stop - start;
  // Equal angles mean a full circle, not an empty arc. Otherwise a negative difference crosses 0
  // degrees: start 350 and stop 10 give -340, hence a sweep of 20.
  if (p.Width == p.Spokes) sweep = 360;
  else if (sweep < 0) sweep += 360;
  const double mean = (outer + inner) / 2;
  const TIntPoint centre = RoundedPoint(p.Pos);
  const TIntPoint outerStart = OnCircle(p.Pos, outer, start), outerStop = OnCircle(p.Pos, outer, stop);
  const TIntPoint innerStart = OnCircle(p.Pos, inner, start), innerStop = OnCircle(p.Pos, inner, stop);
  const TIntPoint meanStart = OnCircle(p.Pos, mean, start), meanStop = OnCircle(p.Pos, mean, stop);

  // The polygon's closing edge is the chord between the arc's ends, so a partial circle fills a
  // disc segment, not a pie slice. The capsule then gives that chord the thickness of the ring.
  if (p.Fill) {
    TContourPart a;
    Append(a, outerStart);
    ArcContourPoints(a, centre, outerStart, false, ClampCount(RoundedCount(outer / 1000, 3)), 2 * outer,
                     outerStop);
    parts.push_back(std::move(a));
    parts.push_back(SegmentContour(meanStop, meanStart, RoundHalfEven(outer - inner), false, false));
    return;
  }
  // n is the count for a full turn and m the share for this sweep: an outer radius of 100000 gives
  // 20 + 24 = 44, and a sweep of 90 degrees leaves 11.
  const int64_t n = RoundedCount(outer / 5000, 24);
  const int m = std::max(1, ClampCount(RoundedCount(double(n) * sweep / 360, 0)));
  TContourPart band;
  // One polygon runs forward along the outer arc, steps to the inner radius at the stop angle and
  // returns backward, so both arcs must use opposite senses.
  Append(band, outerStart);
  ArcContourPoints(band, centre, outerStart, false, m, 2 * outer, outerStop);
  Append(band, innerStop);
  ArcContourPoints(band, centre, innerStop, true, m, 2 * inner, innerStart);
  parts.push_back(std::move(band));

  // The caps are whole circles as wide as the ring, centred on its middle line; the half lying
  // inside the band merely overlaps it.
  const double h = (outer - inner) / 2;
  const int capCount = ClampCount(RoundedCount(h / 1000, 8));
  const double capDiameter = RoundHalfEven(2 * h);
  TContourPart endCap, startCap;
  ArcContourPoints(endCap, meanStop, outerStop, false, capCount, capDiameter, outerStop);
  ArcContourPoints(startCap, meanStart, outerStart, false, capCount, capDiameter, outerStart);
  AppendPart(parts, std::move(endCap));
  AppendPart(parts, std::move(startCap));
}

// Null strokes are skipped and a stroke of one point adds nothing. An edge of zero length is kept
// and becomes a round dot.
void TextParts(const TObjekt& p, TContourParts& parts) {
  for (const TObjektPtr& s : p.Strokes) {
    if (!s) continue;
    for (std::size_t i = 0; i + 1 < s->Points.size(); ++i)
      parts.push_back(
          SegmentContour(RoundedPoint(s->Points[i]), RoundedPoint(s->Points[i + 1]), s->Width, false, false));
  }
}

}  // namespace

TContourPoint NewContourPoint(TIntPoint p) {
  TContourPoint c;
  c.X = p.X;
  c.Y = p.Y;
  return c;
}

// Entries already in `parts` stay, so several objects can share one list. A kind not listed adds
// nothing.
void ObjektContourParts(const TContext& ctx, const TObjekt& p, TContourParts& parts) {
  switch (p.Kind) {
    case PAD: PadParts(ctx, p, parts); break;
    case SMDPAD: SmdParts(ctx, p, parts); break;
    case TRACK: TrackParts(p, parts); break;
    case ZONE: ZoneParts(p, parts); break;
    case CIRCLE: CircleParts(p, parts); break;
    case TEXT: TextParts(p, parts); break;
    default: break;
  }
}

double ContourAngle(TIntPoint a, TIntPoint b) {
  const double dx = double(int64_t(b.X) - a.X);
  const double dy = double(int64_t(b.Y) - a.Y);
  // Axis directions return fixed values, so equal directions compare equal in ArcContourPoints,
  // whose full-turn test relies on that.
  if (dx == 0) return dy > 0 ? Pi / 2 : dy < 0 ? 3 * Pi / 2 : 0.0;
  if (dy == 0) return dx < 0 ? Pi : 0.0;
  double r = std::atan2(dy, dx);
  if (r < 0) r += TwoPi;
  // Adding a full turn to a very small negative angle can round to 2 pi itself; folding it to 0
  // keeps the range half-open.
  return r >= TwoPi ? 0.0 : r;
}

void ArcContourPoints(TContourPart& part, TIntPoint centre, TIntPoint from, bool backward, int count,
                      double diameter, TIntPoint to) {
  count = ClampCount(count);
  if (count == 0) return;
  const double b = ContourAngle(centre, from);
  const double c = ContourAngle(centre, to);
  // Only the very same direction is a full turn: a tiny arc across 0 degrees
  // must stay tiny.
  double e = TwoPi;
  // The plain difference is the sweep only if no crossing of 0 degrees lies on the way. Forward
  // from 350 to 10 degrees the difference is 340, so e becomes 20; backward it stays 340.
  if (b != c) {
    e = std::abs(b - c);
    if ((backward && b < c) || (!backward && b > c)) e = TwoPi - e;
  }
  const double half = diameter / 2;
  const double sense = backward ? -1.0 : 1.0;
  part.reserve(part.size() + std::size_t(count));
  for (int i = 1; i <= count; ++i) {
    // Dividing by count puts the last point in the direction of `to`: a sweep of 20 degrees from
    // 350 with count 4 gives 355, 0, 5 and 10. The distance comes from the diameter alone,
    // whatever the distance of `from` and `to`.
    const double phi = b + sense * e * i / count;
    Append(part, Offset(centre, std::cos(phi) * half, std::sin(phi) * half));
  }
}

// Goes round b first, then back round a. From (0, 0) to (10000, 0) with width 2000 it starts at
// (10000, -1000), turns to (10000, 1000), continues at (0, 1000) and turns to (0, -1000). Equal
// ends give angle 0, and the two half turns form a circle.
TContourPart SegmentContour(TIntPoint a, TIntPoint b, double width, bool flatAtB, bool flatAtA) {
  width = std::isfinite(width) ? std::clamp(width, -1e15, 1e15) : 0;  // widths from files may be absurd
  const double angle = ContourAngle(a, b);
  const double h = width / 2;
  const double s = std::sin(angle), c = std::cos(angle);
  // Rounded once and negated for the left side, so both sides lie equally far from the axis.
  const int64_t rx = RoundHalfEven64(s * h), ry = -RoundHalfEven64(c * h);  // right-hand side
  const int k = ClampCount(int64_t(width) / 3000 + 3);
  // About h times the square root of 2, the distance to a corner at 45 degrees. A flat end
  // therefore reaches half the width beyond its point: for the bar above, b's corners are (11000,
  // -1000) and (11000, 1000).
  const double q = h * 1.414;
  const double plus45 = angle + Pi / 4, minus45 = angle - Pi / 4;
  TContourPart part;
  part.reserve(std::size_t(2 * k + 4));
  if (flatAtB) {
    Append(part, Offset(b, q * std::sin(plus45), -q * std::cos(plus45)));
    Append(part, Offset(b, -q * std::sin(minus45), q * std::cos(minus45)));
  } else {
    Append(part, Plus(b, rx, ry));
    ArcContourPoints(part, b, Plus(b, rx, ry), false, k, width, Plus(b, -rx, -ry));
  }
  if (flatAtA) {
    Append(part, Offset(a, -q * std::sin(plus45), q * std::cos(plus45)));  // halves-to-even is symmetric
    Append(part, Offset(a, q * std::sin(minus45), -q * std::cos(minus45)));
  } else {
    Append(part, Plus(a, -rx, -ry));
    ArcContourPoints(part, a, Plus(a, -rx, -ry), false, k, width, Plus(a, rx, ry));
  }
  return part;
}

// On failure the result is (0, 0), which is also a valid crossing, so callers must go by the
// return value.
bool IntersectSegments(TIntPoint a1, TIntPoint a2, TIntPoint b1, TIntPoint b2, TIntPoint& result) {
  result = {0, 0};
  struct Box {
    int64_t l, t, r, b;
  };
  // A segment without extent on an axis gets a box one unit wider on each side
  // there, so that it can still meet another box.
  auto boxOf = [](TIntPoint p, TIntPoint q) {
    Box x{std::min<int64_t>(p.X, q.X), std::min<int64_t>(p.Y, q.Y), std::max<int64_t>(p.X, q.X),
          std::max<int64_t>(p.Y, q.Y)};
    if (x.l == x.r) --x.l, ++x.r;
    if (x.t == x.b) --x.t, ++x.b;
    return x;
  };
  const Box ba = boxOf(a1, a2), bb = boxOf(b1, b2);
  const Box both{std::max(ba.l, bb.l), std::max(ba.t, bb.t), std::min(ba.r, bb.r), std::min(ba.b, bb.b)};
  if (both.l >= both.r || both.t >= both.b) return false;  // boxes that only touch do not meet

  const double dax = double(a2.X) - a1.X, day = double(a2.Y) - a1.Y;
  const double dbx = double(b2.X) - b1.X, dby = double(b2.Y) - b1.Y;
  const double den = dby * dax - day * dbx;
  // Parallel segments have no single crossing, so even overlapping ones on the same line report
  // none.
  if (den == 0) return false;
  // The position along a, from 0 to 1. For (0, 0)-(10, 10) and (0, 10)-(10, 0), den is -200 and t
  // is 0.5, giving (5, 5). A t outside the segment is not refused here but by the box test below.
  const double t = (dby * (double(b1.X) - a1.X) + dbx * (double(a1.Y) - b1.Y)) / den;
  const auto ox = TryRoundHalfEven(dax * t);
  const auto oy = TryRoundHalfEven(day * t);
  if (!ox || !oy) return false;
  const int64_t x = int64_t(a1.X) + *ox, y = int64_t(a1.Y) + *oy;
  // Needed besides the box test, since a widened box can reach one unit past the int32 range.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  // For whole numbers this accepts both.l - 1 up to both.r, and likewise for y.
  if (x < both.l - 1 || x >= both.r + 1 || y < both.t - 1 || y >= both.b + 1) return false;
  result = {int32_t(x), int32_t(y)};
  return true;
}
