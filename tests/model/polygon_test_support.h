#pragma once
// Test helpers for outline polygons: building them from rings, and their
// covered area measured by Clipper (independent of our own point test).

#include <polyclipping/clipper.hpp>

#include <vector>

#include "model/polygon32.h"

using TFixedRing = std::vector<TFixedPoint>;

inline TPolygon32 MakePolygon(const std::vector<TFixedRing>& rings) {
  TPolygon32 poly;
  for (const TFixedRing& r : rings) {
    for (const TFixedPoint& p : r) poly.Add(p);
    poly.NewLine();
  }
  return poly;
}

// Millimetre rectangle as a ring in 16.16.
inline TFixedRing FixedBox(double left, double top, double right, double bottom) {
  auto f = [](double mm) { return TFixed(mm * FixedOne); };
  return {{f(left), f(top)}, {f(right), f(top)}, {f(right), f(bottom)}, {f(left), f(bottom)}};
}

inline ClipperLib::Path ToClipperPath(std::span<const TFixedPoint> ring) {
  ClipperLib::Path path;
  for (const TFixedPoint& p : ring) path.push_back({p.X, p.Y});
  return path;
}

// Area covered by the polygon, in square units at scale 1: each sub-polygon by
// itself even-odd, then the union of all of them.
inline double CoveredAreaUnits(const TPolygon32& poly) {
  ClipperLib::Paths all;
  for (std::size_t i = 0; i < poly.Count(); ++i) {
    ClipperLib::Clipper c;
    c.AddPath(ToClipperPath(poly.SubPolygon(i)), ClipperLib::ptSubject, true);
    ClipperLib::Paths region;
    c.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    all.insert(all.end(), region.begin(), region.end());
  }
  ClipperLib::Clipper u;
  u.AddPaths(all, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  u.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const auto& path : out) area += ClipperLib::Area(path);
  const double unitsPerFixed = 10000 / FixedOne;
  return area * unitsPerFixed * unitsPerFixed;
}
