#pragma once
// A set of closed sub-polygons with 16.16 fixed-point points. Each sub-polygon
// is tested by itself (even-odd) and a point is inside the set when it is inside
// any one of them, so overlapping parts never cancel out. A point exactly on an
// edge counts as inside. An empty set contains nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using TFixed = int32_t;  // 16.16

struct TFixedPoint {
  TFixed X = 0;
  TFixed Y = 0;
  friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};

struct TFixedRect {
  TFixed Left = 0;
  TFixed Top = 0;
  TFixed Right = 0;
  TFixed Bottom = 0;
  friend bool operator==(const TFixedRect&, const TFixedRect&) = default;
};

inline constexpr double FixedOne = 65536.0;

class TPolygon32 {
 public:
  // Appends to the current sub-polygon (starting the first one if needed).
  void Add(TFixedPoint p);
  // Closes the current sub-polygon; the next Add starts a new one. Calling it
  // on an empty current sub-polygon does nothing.
  void NewLine();
  void Clear();

  std::size_t Count() const;  // number of non-empty sub-polygons
  std::span<const TFixedPoint> SubPolygon(std::size_t i) const;
  TFixedRect SubBounds(std::size_t i) const;  // Left <= Right, Top <= Bottom
  bool Empty() const { return Count() == 0; }
  std::size_t PointCount() const { return points_.size(); }

  // Bounds of all points (all zero when empty).
  TFixedRect GetBoundsRect() const;
  bool PtInPolygon(TFixedPoint p) const;

 private:
  std::vector<TFixedPoint> points_;
  std::vector<uint32_t> starts_;       // first point index of each sub-polygon
  std::vector<TFixedRect> bounds_;     // per sub-polygon
  bool open_ = false;                  // the last sub-polygon takes further points
};
