// Polygon tests of the design-rule check, the router and the selection frame.
// Polygons are read in millimetres (v / 65536), as single-precision points.

#include <utility>

#include "model/geometry.h"
#include "model/outline.h"

namespace {

TFloatPoint ToMm(TFixedPoint p) { return {float(p.X / FixedOne), float(p.Y / FixedOne)}; }

// Through single precision like the points, so that bounds hold their points.
TFloatRect ToMm(TFixedRect r) {
  auto mm = [](TFixed v) { return double(float(v / FixedOne)); };
  return {mm(r.Left), mm(r.Top), mm(r.Right), mm(r.Bottom)};
}

bool RectsMeet(const TFloatRect& a, const TFloatRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool RectInside(const TFloatRect& inner, const TFloatRect& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

TFloatRect SegmentBox(TFloatPoint s1, TFloatPoint s2) {
  TFloatRect r{s1.X, s1.Y, s2.X, s2.Y};
  NormalizeFloatRect(r);
  return r;
}

// Calls f(a, b) for every edge of sub-polygon i, the closing edge included;
// stops and returns true as soon as f does.
template <typename F>
bool AnyEdge(const TPolygon32& poly, std::size_t i, F&& f) {
  const auto ring = poly.SubPolygon(i);
  // The modulo pairs the last point with the first; a ring of one point yields one edge of zero
  // length.
  for (std::size_t k = 0; k < ring.size(); ++k)
    if (f(ToMm(ring[k]), ToMm(ring[(k + 1) % ring.size()]))) return true;
  return false;
}

bool Crosses(TFloatPoint a1, TFloatPoint a2, TFloatPoint b1, TFloatPoint b2) {
  TFloatPoint ignored;
  return SegmentIntersection(a1, a2, b1, b2, ignored);
}

// Goes from cheap to costly: separate boxes fail, a box inside the rectangle succeeds, and only
// then are edges compared with the four sides. A rectangle lying wholly inside the sub-polygon
// meets no edge and does not count as touching.
bool SubPolygonTouchesRect(const TPolygon32& poly, std::size_t i, const TFloatRect& r) {
  const TFloatRect sb = ToMm(poly.SubBounds(i));
  if (!RectsMeet(sb, r)) return false;
  if (RectInside(sb, r)) return true;
  const TFloatPoint c[4] = {MakeFloatPoint(r.Left, r.Top), MakeFloatPoint(r.Right, r.Top),
                            MakeFloatPoint(r.Right, r.Bottom), MakeFloatPoint(r.Left, r.Bottom)};
  return AnyEdge(poly, i, [&](TFloatPoint a, TFloatPoint b) {
    for (int k = 0; k < 4; ++k)
      if (Crosses(a, b, c[k], c[(k + 1) % 4])) return true;
    return false;
  });
}

}  // namespace

// RectsMeet and RectInside rely on ordered sides, so a frame given from bottom right to top left
// has to pass through here first.
void NormalizeFloatRect(TFloatRect& r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
}

bool RectTouchesPolygon(TFloatRect r, const TPolygon32& poly) {
  if (poly.Empty()) return false;
  NormalizeFloatRect(r);
  const TFloatRect bounds = ToMm(poly.GetBoundsRect());
  if (!RectsMeet(bounds, r)) return false;
  if (RectInside(bounds, r)) return true;
  for (std::size_t i = 0; i < poly.Count(); ++i)
    if (SubPolygonTouchesRect(poly, i, r)) return true;
  return false;
}

// Only the vertices of a are tested, and different vertices may lie in different sub-polygons of
// b. An empty b contains no point, so the result is then false too.
bool PolygonInsidePolygon(const TPolygon32& a, const TPolygon32& b) {
  // Nothing lies inside anything: an empty outline (a hidden label) must not
  // count as overlapping every other object.
  if (a.Empty()) return false;
  for (std::size_t i = 0; i < a.Count(); ++i)
    for (const TFixedPoint& v : a.SubPolygon(i)) {
      const TFloatPoint mm = ToMm(v);
      // The vertex takes the same single-precision trip as the edge tests. A float holds 24 bits,
      // so from 256 mm on low bits can drop: 16777217 comes back as 16777216.
      const TFixedPoint back{RoundHalfEven(mm.X * FixedOne), RoundHalfEven(mm.Y * FixedOne)};
      if (!b.PtInPolygon(back)) return false;
    }
  return true;
}

bool SegmentCrossesPolygon(TFloatPoint s1, TFloatPoint s2, const TPolygon32& poly) {
  const TFloatRect box = SegmentBox(s1, s2);
  for (std::size_t i = 0; i < poly.Count(); ++i) {
    if (!RectsMeet(ToMm(poly.SubBounds(i)), box)) continue;
    if (AnyEdge(poly, i, [&](TFloatPoint a, TFloatPoint b) { return Crosses(a, b, s1, s2); })) return true;
  }
  return false;
}

// Containment is asked first because a polygon lying wholly inside another need not cross any of
// its edges; the edge search then finds partial overlaps.
bool PolygonsOverlap(const TPolygon32& a, const TPolygon32& b) {
  if (PolygonInsidePolygon(a, b) || PolygonInsidePolygon(b, a)) return true;
  const TFloatRect bb = ToMm(b.GetBoundsRect());
  for (std::size_t i = 0; i < a.Count(); ++i) {
    // An empty b reports all-zero bounds, which could meet a sub-polygon at the origin, hence the
    // explicit test.
    if (b.Empty() || !RectsMeet(ToMm(a.SubBounds(i)), bb)) continue;
    if (AnyEdge(a, i, [&](TFloatPoint p, TFloatPoint q) { return SegmentCrossesPolygon(p, q, b); }))
      return true;
  }
  return false;
}

// The callback returns false even on a hit, so AnyEdge visits all edges. Hits are appended to what
// the list already holds, without removing duplicates.
void SegmentPolygonIntersections(TFloatPoint s1, TFloatPoint s2, const TPolygon32& poly,
                                 std::vector<TFloatPoint>& list) {
  const TFloatRect box = SegmentBox(s1, s2);
  for (std::size_t i = 0; i < poly.Count(); ++i) {
    if (!RectsMeet(ToMm(poly.SubBounds(i)), box)) continue;
    AnyEdge(poly, i, [&](TFloatPoint a, TFloatPoint b) {
      TFloatPoint x;
      if (SegmentIntersection(s1, s2, a, b, x)) list.push_back(x);
      return false;
    });
  }
}

// Containment returns an empty list, just as separate polygons do, so an empty result does not
// mean that the two are apart.
std::vector<TFloatPoint> PolygonIntersectionPoints(const TPolygon32& a, const TPolygon32& b) {
  std::vector<TFloatPoint> list;
  if (PolygonInsidePolygon(a, b) || PolygonInsidePolygon(b, a)) return list;
  for (std::size_t i = 0; i < a.Count(); ++i)
    AnyEdge(a, i, [&](TFloatPoint p, TFloatPoint q) {
      SegmentPolygonIntersections(p, q, b, list);
      return false;
    });
  return list;
}
