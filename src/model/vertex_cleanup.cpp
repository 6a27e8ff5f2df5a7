/*
 * Thins the point list of a track or zone in place. OptimizeVertices merges close neighbours
 * first, so the direction test that may follow meets fewer tiny segments, then gathers the pad
 * centres once and drops middle points of straight runs. PadNearVertex and IsRedundantVertex put
 * the same questions for a single vertex by scanning the board, so a change to either rule must be
 * made in both forms.
 */
#include "model/vertex_cleanup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/geometry.h"
#include "model/layer_tests.h"
#include "model/objekt_geometry.h"

namespace {

constexpr double PadKeepDistance = 5000;

bool NearVertex(TFloatPoint centre, TFloatPoint b) {
  return std::fabs(double(centre.X) - b.X) <= PadKeepDistance &&
         std::fabs(double(centre.Y) - b.Y) <= PadKeepDistance;
}

bool IsPadOnLayerOf(const TContext& ctx, const TObjekt& pad, const TObjekt& o) {
  return IsPadKind(pad) && ObjektOnLayer(ctx, pad, o.Layer);
}

bool SameDirection(TFloatPoint a, TFloatPoint b, TFloatPoint c) {
  return RoundHalfEven(PointAngle(a, b) * 10000) == RoundHalfEven(PointAngle(b, c) * 10000);
}

// The pad centres on o's layer, sorted by x: one pass over the board per
// clean-up instead of one per vertex.
class TPadCentres {
 public:
  TPadCentres(const TContext& ctx, const TObjektList& board, const TObjekt& o) {
    for (const TObjektPtr& p : board)
      if (IsPadOnLayerOf(ctx, *p, o)) centres_.push_back(ObjektCenter(ctx, *p, p->Pos));
    std::sort(centres_.begin(), centres_.end(),
              [](TFloatPoint a, TFloatPoint b) { return a.X < b.X; });
  }
  bool Near(TFloatPoint b) const {
    // Relies on the sort by x: for b.X = 12000 the scan starts at the first centre with x >= 7000
    // and ends past 17000.
    auto it = std::lower_bound(centres_.begin(), centres_.end(), double(b.X) - PadKeepDistance,
                               [](TFloatPoint c, double x) { return double(c.X) < x; });
    for (; it != centres_.end() && double(it->X) <= double(b.X) + PadKeepDistance; ++it)
      if (NearVertex(*it, b)) return true;
    return false;
  }

 private:
  std::vector<TFloatPoint> centres_;
};

bool Redundant(const TPadCentres& pads, TFloatPoint a, TFloatPoint b, TFloatPoint c) {
  return SameDirection(a, b, c) && PointDistance(a, c) > PointDistance(a, b) && !pads.Near(b);
}

void DropNearDuplicates(TObjekt& o) {
  TPointList& pts = o.Points;
  const double tol = o.Width / 500.0;
  const std::size_t keep = o.Kind == TRACK ? 2 : 3;
  std::size_t i = 0;
  while (i + 1 < pts.size()) {
    // Erasing the earlier point keeps i in place, so the survivor is compared with its next
    // neighbour; the last point is never removed.
    if (pts.size() > keep && FloatPointsNear(pts[i], pts[i + 1], tol))
      pts.erase(pts.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}

void DropStraightVertices(const TPadCentres& pads, TObjekt& o) {
  TPointList& pts = o.Points;
  const bool zone = o.Kind == ZONE;
  std::size_t i = 1;
  // Starting at 1 and stopping before the last point keeps a track's two ends.
  while (i + 1 < pts.size() && (!zone || pts.size() > 3)) {
    if (Redundant(pads, pts[i - 1], pts[i], pts[i + 1]))
      pts.erase(pts.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
  if (!zone) return;
  // A zone is closed: its first and last vertices have neighbours too.
  if (pts.size() > 3 && Redundant(pads, pts.back(), pts[0], pts[1])) pts.erase(pts.begin());
  // The size is tested again because the first vertex may just have gone: a zone of 4 that lost it
  // stays at 3.
  if (pts.size() >= 4 && Redundant(pads, pts[pts.size() - 2], pts.back(), pts[0])) pts.pop_back();
}

}  // namespace

bool PadNearVertex(const TContext& ctx, const TObjektList& board, TFloatPoint b, const TObjekt& o) {
  for (const TObjektPtr& p : board)
    if (IsPadOnLayerOf(ctx, *p, o) && NearVertex(ObjektCenter(ctx, *p, p->Pos), b)) return true;
  return false;
}

bool IsRedundantVertex(const TContext& ctx, const TObjektList& board, TFloatPoint a, TFloatPoint b,
                       TFloatPoint c, const TObjekt& o) {
  return SameDirection(a, b, c) && PointDistance(a, c) > PointDistance(a, b) &&
         !PadNearVertex(ctx, board, b, o);
}

void OptimizeVertices(const TContext& ctx, const TObjektList& board, TObjekt& o) {
  if (o.Kind != TRACK && o.Kind != ZONE) return;
  DropNearDuplicates(o);
  if (!ctx.OptimizeTracks) return;
  const TPadCentres pads(ctx, board, o);
  DropStraightVertices(pads, o);
}
