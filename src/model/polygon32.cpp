#include "model/polygon32.h"

#include <algorithm>

namespace {

using Wide = __int128;  // products of two 33-bit differences need 66 bits

// Sign of (b - a) x (p - a): > 0 when p lies left of a->b (y up).
Wide Orientation(TFixedPoint a, TFixedPoint b, TFixedPoint p) {
  const Wide ex = int64_t(b.X) - a.X;
  const Wide ey = int64_t(b.Y) - a.Y;
  const Wide px = int64_t(p.X) - a.X;
  const Wide py = int64_t(p.Y) - a.Y;
  return ex * py - ey * px;
}

bool InBox(TFixedRect r, TFixedPoint p) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

// Even-odd with half-open vertical spans, so a vertex on the ray counts once;
// a point on an edge is inside whatever the count says.
bool PtInRing(std::span<const TFixedPoint> ring, TFixedPoint p) {
  bool inside = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const TFixedPoint a = ring[j];
    const TFixedPoint b = ring[i];
    const Wide o = Orientation(a, b, p);
    if (o == 0 && p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X) &&
        p.Y >= std::min(a.Y, b.Y) && p.Y <= std::max(a.Y, b.Y))
      return true;
    if (a.Y <= p.Y && p.Y < b.Y) {
      if (o > 0) inside = !inside;  // upward edge with p on its left
    } else if (b.Y <= p.Y && p.Y < a.Y) {
      if (o < 0) inside = !inside;  // downward edge with p on its right
    }
  }
  return inside;
}

}  // namespace

void TPolygon32::Add(TFixedPoint p) {
  if (!open_) {
    starts_.push_back(uint32_t(points_.size()));
    bounds_.push_back({p.X, p.Y, p.X, p.Y});
    open_ = true;
  }
  points_.push_back(p);
  TFixedRect& b = bounds_.back();
  b.Left = std::min(b.Left, p.X);
  b.Right = std::max(b.Right, p.X);
  b.Top = std::min(b.Top, p.Y);
  b.Bottom = std::max(b.Bottom, p.Y);
}

void TPolygon32::NewLine() { open_ = false; }

void TPolygon32::Clear() {
  points_.clear();
  starts_.clear();
  bounds_.clear();
  open_ = false;
}

std::size_t TPolygon32::Count() const { return starts_.size(); }

std::span<const TFixedPoint> TPolygon32::SubPolygon(std::size_t i) const {
  const std::size_t first = starts_[i];
  const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : points_.size();
  return std::span<const TFixedPoint>(points_.data() + first, end - first);
}

TFixedRect TPolygon32::SubBounds(std::size_t i) const { return bounds_[i]; }

TFixedRect TPolygon32::GetBoundsRect() const {
  if (bounds_.empty()) return {};
  TFixedRect r = bounds_.front();
  for (const TFixedRect& b : bounds_) {
    r.Left = std::min(r.Left, b.Left);
    r.Top = std::min(r.Top, b.Top);
    r.Right = std::max(r.Right, b.Right);
    r.Bottom = std::max(r.Bottom, b.Bottom);
  }
  return r;
}

bool TPolygon32::PtInPolygon(TFixedPoint p) const {
  for (std::size_t i = 0; i < starts_.size(); ++i)
    if (InBox(bounds_[i], p) && PtInRing(SubPolygon(i), p)) return true;
  return false;
}
