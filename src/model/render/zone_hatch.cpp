#include "model/render/zone_hatch.h"

#include <algorithm>
#include <cmath>

#include "model/contour.h"
#include "model/geometry.h"
#include "model/objekt_geometry.h"

namespace {

// The lines of one direction sit at first + k * pitch, k = 0 .. count - 1.
struct TLineSet {
  int64_t first = 0;
  int64_t pitch = 1;
  int64_t count = 0;
};

// round(from / p) * p while < limit, with the pitch raised where the span
// would give more lines than we are willing to draw.
TLineSet MakeLineSet(int64_t from, int64_t limit, int64_t pitch) {
  TLineSet s;
  const int64_t span = limit - from + 2 * pitch;
  if (span / pitch > MaxHatchLinesPerDirection) pitch = span / MaxHatchLinesPerDirection + 1;
  s.pitch = pitch;
  s.first = RoundHalfEven64(double(from) / double(pitch)) * pitch;
  s.count = s.first < limit ? (limit - s.first + pitch - 1) / pitch : 0;
  return s;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Indexes of the lines whose key may lie in [lo, hi]; the slack covers the
// one-unit box widening and the rounding of the crossing test.
std::pair<int64_t, int64_t> LineRange(const TLineSet& s, int64_t lo, int64_t hi, int64_t slack) {
  const int64_t k0 = std::max<int64_t>(0, CeilDiv(lo - slack - s.first, s.pitch));
  const int64_t k1 = std::min<int64_t>(s.count - 1, FloorDiv(hi + slack - s.first, s.pitch));
  return {k0, k1};
}

// Vertices rounded; a coordinate on a multiple of the pitch moves by +2 so
// that no vertex sits on a line and splits a crossing in two.
std::vector<TIntPoint> ShiftedVertices(const TObjekt& zone, int64_t px, int64_t py) {
  std::vector<TIntPoint> v;
  v.reserve(zone.Points.size());
  for (const TFloatPoint& f : zone.Points) {
    TIntPoint q = RoundPoint(f);
    if (px > 0 && q.X % px == 0) q.X += 2;
    if (py > 0 && q.Y % py == 0) q.Y += 2;
    v.push_back(q);
  }
  return v;
}

// Pairs 0-1, 2-3, ... of crossings already in order along the line.
void PairCrossings(const std::vector<TIntPoint>& c, THatchLines& out) {
  for (std::size_t i = 0; i + 1 < c.size(); i += 2)
    if (!(c[i] == c[i + 1])) out.push_back({c[i], c[i + 1]});
}

// One direction of hatch lines. Each edge is tested only against the lines
// its extent reaches (a scanline edge table), so the cost is edges plus
// crossings, not edges times lines.
template <typename LineEnds, typename EdgeKey, typename Less>
void CutLines(const std::vector<TIntPoint>& v, const TLineSet& lines, LineEnds ends, EdgeKey key,
              Less less, bool unique, int64_t slack, THatchLines& out) {
  if (lines.count <= 0 || v.size() < 2) return;
  std::vector<std::vector<TIntPoint>> cross(std::size_t(lines.count));
  for (std::size_t i = 0; i < v.size(); ++i) {
    const TIntPoint a = v[i], b = v[(i + 1) % v.size()];
    const int64_t ka = key(a), kb = key(b);
    const auto [k0, k1] = LineRange(lines, std::min(ka, kb), std::max(ka, kb), slack);
    for (int64_t k = k0; k <= k1; ++k) {
      const auto [l1, l2] = ends(lines.first + k * lines.pitch);
      TIntPoint pt;
      if (IntersectSegments(l1, l2, a, b, pt)) cross[std::size_t(k)].push_back(pt);
    }
  }
  for (auto& c : cross) {
    std::sort(c.begin(), c.end(), less);
    // Crossings of equal order key on one line are the same point.
    if (unique) c.erase(std::unique(c.begin(), c.end()), c.end());
    PairCrossings(c, out);
  }
}

int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t HatchPitchFloor(const TContext& ctx, const TObjekt& zone) {
  if (!zone.PrintMode) return MinHatchPitch;
  return std::max<int64_t>(1, RoundHalfEven(MinHatchPitch * ctx.PrintUnitScale));
}

}  // namespace

THatchLines ZoneHatchLines(const TContext& ctx, const TObjekt& zone, int32_t pitch) {
  THatchLines out;
  if (zone.Points.size() < 2) return out;
  // A pitch of zero or a few units from a damaged file would never finish.
  const int64_t p = std::max<int64_t>(pitch, HatchPitchFloor(ctx, zone));
  const TIntRect r = ObjektBoundsRect(ctx, zone);
  const TLineSet xs = MakeLineSet(r.Left, r.Right, p);
  const TLineSet ys = MakeLineSet(r.Top, r.Bottom, p);
  const std::vector<TIntPoint> v = ShiftedVertices(zone, xs.pitch, ys.pitch);
  const auto byY = [](TIntPoint a, TIntPoint b) { return a.Y < b.Y; };
  const auto byX = [](TIntPoint a, TIntPoint b) { return a.X < b.X; };
  CutLines(
      v, xs,
      [&](int64_t x) {
        return std::pair{TIntPoint{Clamp32(x), r.Top}, TIntPoint{Clamp32(x), r.Bottom}};
      },
      [](TIntPoint q) { return int64_t(q.X); }, byY, false, 4, out);
  CutLines(
      v, ys,
      [&](int64_t y) {
        return std::pair{TIntPoint{r.Left, Clamp32(y)}, TIntPoint{r.Right, Clamp32(y)}};
      },
      [](TIntPoint q) { return int64_t(q.Y); }, byX, false, 4, out);
  return out;
}

THatchLines ZoneMaskLines(const TContext& ctx, const TObjekt& zone, int32_t pitch) {
  THatchLines out;
  if (zone.Points.size() < 2) return out;
  const int64_t p = std::max<int64_t>(pitch, MinMaskStripePitch);
  const TIntRect r = ObjektBoundsRect(ctx, zone);
  const int64_t height = std::abs(int64_t(r.Bottom) - r.Top);
  const TLineSet cs = MakeLineSet(r.Left, int64_t(r.Right) + height, p);
  const std::vector<TIntPoint> v = ShiftedVertices(zone, cs.pitch, 0);
  // The stripe from (c, top) to (left, top + c - left) is the line x + y = c + top.
  CutLines(
      v, cs,
      [&](int64_t c) {
        return std::pair{TIntPoint{Clamp32(c), r.Top}, TIntPoint{r.Left, Clamp32(r.Top + c - r.Left)}};
      },
      [&](TIntPoint q) { return int64_t(q.X) + q.Y - r.Top; },
      [](TIntPoint a, TIntPoint b) { return a.Y < b.Y; }, true, 8, out);
  return out;
}

std::array<TFloatPoint, 4> FlatEndCorners(TFloatPoint end, double width, double angle) {
  // PointAngle runs clockwise with y up: the direction is (cos, -sin).
  const double h = width / 2;
  const double dx = std::cos(angle) * h, dy = -std::sin(angle) * h;
  const double nx = -dy, ny = dx;  // across the direction
  const auto at = [&](double ax, double ay) { return MakeFloatPoint(end.X + ax, end.Y + ay); };
  return {at(nx, ny), at(nx + dx, ny + dy), at(-nx + dx, -ny + dy), at(-nx, -ny)};
}
