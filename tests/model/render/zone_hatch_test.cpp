/*
 * Checks the hatch segments of ZoneHatchLines and the mask stripes of ZoneMaskLines against
 * results worked out in other ways. MakeZone builds the zones; segments are tested by their
 * midpoint against a Clipper ring and by their summed length against Clipper's open-path clipping,
 * while spiky stars are compared segment by segment with NaiveHatch. ClipperRing and NaiveHatch
 * both repeat the 2-unit vertex shift of the hatch, so a change to that shift has to be made in
 * both. The other tests fix the smallest pitch, the limit on the number of lines, degenerate zones
 * and the corners of flat ends.
 */
#include "model/render/zone_hatch.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <numbers>
#include <random>

#include "model/contour.h"
#include "model/geometry.h"
#include "model/objekt_geometry.h"

namespace {

// Points are appended in the given order without repeating the first one, so whoever walks the
// ring must join the last point to the first, as NaiveHatch does with its modulo.
TObjektPtr MakeZone(const std::vector<TFloatPoint>& pts, int32_t width = 2000) {
  TObjektPtr z = NewObjekt();
  InitZone(*z, width, 1);
  z->Thermal = true;
  for (const TFloatPoint& p : pts) AppendPoint(*z, p);
  return z;
}

// The zone as the hatch sees it: a vertex coordinate on a multiple of the
// pitch sits 2 units further on (only x for the diagonal stripes).
ClipperLib::Path ClipperRing(const TObjekt& z, int32_t p, bool shiftY) {
  ClipperLib::Path path;
  for (const TFloatPoint& f : z.Points) {
    // Rounding comes first because the test for a multiple needs whole numbers. With kL and a
    // pitch of 7000 only the zeros move, to 2; 60000 leaves a remainder of 4000 and stays.
    int64_t x = RoundHalfEven(f.X), y = RoundHalfEven(f.Y);
    if (x % p == 0) x += 2;
    if (shiftY && y % p == 0) y += 2;
    path.push_back({x, y});
  }
  return path;
}

double Length(const THatchSegment& s) {
  return std::hypot(double(s.B.X) - s.A.X, double(s.B.Y) - s.A.Y);
}

// Total length of the segments cut out of the given lines by the polygon,
// measured by Clipper's open-path clipping.
double ClipperClippedLength(const ClipperLib::Path& ring, const ClipperLib::Paths& lines) {
  // The lines go in as open subject paths and the ring as a closed clip path. Clipper accepts open
  // paths only as subject, and needs the PolyTree form of Execute to return them.
  ClipperLib::Clipper c;
  c.AddPaths(lines, ClipperLib::ptSubject, false);
  c.AddPath(ring, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  double len = 0;
  for (const auto& p : open)
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      len += std::hypot(double(p[i + 1].X - p[i].X), double(p[i + 1].Y - p[i].Y));
  return len;
}

// The algorithm as first written: every line against every edge. The edge
// table must give exactly the same segments.
THatchLines NaiveHatch(const TContext& ctx, const TObjekt& z, int64_t p, bool mask) {
  const TIntRect r = ObjektBoundsRect(ctx, z);
  std::vector<TIntPoint> v;
  for (const TFloatPoint& f : z.Points) {
    TIntPoint q = RoundPoint(f);
    if (q.X % p == 0) q.X += 2;
    if (!mask && q.Y % p == 0) q.Y += 2;
    v.push_back(q);
  }
  THatchLines out;
  // Collects the crossings of one line with the ring, sorts them along the line and joins them in
  // pairs: first to second, third to fourth. This even-odd pairing gives the parts inside the
  // zone.
  auto cut = [&](TIntPoint l1, TIntPoint l2, bool sortY, bool unique) {
    std::vector<TIntPoint> c;
    for (std::size_t i = 0; i < v.size(); ++i) {
      TIntPoint pt;
      if (!IntersectSegments(l1, l2, v[i], v[(i + 1) % v.size()], pt)) continue;
      // Diagonal stripes can still pass through a vertex because only x was shifted. Both edges
      // then report the same point, which is kept once.
      if (unique && std::find(c.begin(), c.end(), pt) != c.end()) continue;
      c.push_back(pt);
    }
    std::sort(c.begin(), c.end(), [&](TIntPoint a, TIntPoint b) { return sortY ? a.Y < b.Y : a.X < b.X; });
    // Writing i + 1 < size keeps an empty list from underflowing and leaves out a last crossing
    // without a partner. Pairs of equal points are dropped too.
    for (std::size_t i = 0; i + 1 < c.size(); i += 2)
      if (!(c[i] == c[i + 1])) out.push_back({c[i], c[i + 1]});
  };
  // Takes the multiple of the pitch nearest to the bound. That is either the first one inside or
  // the one just before it, so none inside is skipped: -101000 at pitch 10000 starts at -100000.
  const auto start = [&](int32_t from) { return RoundHalfEven64(double(from) / p) * p; };
  if (mask) {
    // A stripe starting at (c, Top) keeps x + y = c + Top. To reach the corner (Right, Bottom) c
    // must run up to Right plus the height, which may exceed 32 bits.
    const int64_t h = std::abs(int64_t(r.Bottom) - r.Top);
    for (int64_t c = start(r.Left); c < r.Right + h; c += p)
      cut({int32_t(c), r.Top}, {r.Left, int32_t(r.Top + c - r.Left)}, true, true);
    return out;
  }
  // Vertical lines come before horizontal ones, and the tests compare whole lists, so this order
  // is part of the expected result.
  for (int64_t x = start(r.Left); x < r.Right; x += p) cut({int32_t(x), r.Top}, {int32_t(x), r.Bottom}, true, false);
  for (int64_t y = start(r.Top); y < r.Bottom; y += p) cut({r.Left, int32_t(y)}, {r.Right, int32_t(y)}, false, false);
  return out;
}

// A star with many spikes: every hatch line crosses many edges.
std::vector<TFloatPoint> Star(int spikes, double rIn, double rOut, unsigned seed) {
  // Even indexes are tips and odd ones notches. With radii 150000 and 400000 the jitter puts
  // notches at 120000 to 150000 and tips at 320000 to 400000 from the centre, so the ring does not
  // cross itself.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(0.8, 1.0);
  std::vector<TFloatPoint> pts;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double a = i * std::numbers::pi / spikes;
    const double r = (i % 2 ? rIn : rOut) * jitter(rng);
    pts.push_back(MakeFloatPoint(500000 + r * std::cos(a), -500000 + r * std::sin(a)));
  }
  return pts;
}

const std::vector<TFloatPoint> kSquare = {{0, 0}, {100000, 0}, {100000, -100000}, {0, -100000}};
const std::vector<TFloatPoint> kL = {{0, 0},          {60000, 0},      {60000, -30000},
                                     {30000, -30000}, {30000, -60000}, {0, -60000}};

}  // namespace

TEST(ZoneHatchLines, SquareGetsVerticalThenHorizontalLinesEdgeToEdge) {
  TContext ctx;
  auto z = MakeZone(kSquare);
  const THatchLines h = ZoneHatchLines(ctx, *z, 10000);
  // The vertices on multiples of the pitch move by +2: lines 10000..100000.
  ASSERT_EQ(h.size(), 20u);
  // Line x = 0 is absent because the left edge now lies at 2, and x = 100000 is present because
  // the right edge lies at 100002. In y, -100000 drops out and 0 comes in for the same reason.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const THatchSegment& v = h[i];
    EXPECT_EQ(v.A.X, 10000 * (i + 1));
    EXPECT_EQ(v.B.X, v.A.X);
    EXPECT_EQ(v.A.Y, -99998);  // sorted by y: the lower end first
    EXPECT_EQ(v.B.Y, 2);
    const THatchSegment& w = h[10 + i];
    EXPECT_EQ(w.A.Y, -90000 + 10000 * i);
    EXPECT_EQ(w.A.X, 2);
    EXPECT_EQ(w.B.X, 100002);
  }
}

TEST(ZoneHatchLines, LShapeSegmentsLieInsideAndCoverWhatClipperCuts) {
  TContext ctx;
  auto z = MakeZone(kL);
  const int32_t p = 7000;
  const THatchLines h = ZoneHatchLines(ctx, *z, p);
  ASSERT_FALSE(h.empty());
  const ClipperLib::Path ring = ClipperRing(*z, p, true);
  double len = 0;
  for (const THatchSegment& s : h) {
    // The sum is taken in 64 bits. PointInPolygon returns 1 only for a point strictly inside, 0
    // outside and -1 on the border, so a segment running along an edge fails.
    const ClipperLib::IntPoint mid{(int64_t(s.A.X) + s.B.X) / 2, (int64_t(s.A.Y) + s.B.Y) / 2};
    EXPECT_EQ(ClipperLib::PointInPolygon(mid, ring), 1) << s.A.X << "," << s.A.Y;
    EXPECT_TRUE(s.A.X == s.B.X || s.A.Y == s.B.Y);
    len += Length(s);
  }
  const TIntRect r = ObjektBoundsRect(ctx, *z);
  ClipperLib::Paths lines;
  for (int64_t x = RoundHalfEven64(double(r.Left) / p) * p; x < r.Right; x += p)
    lines.push_back({{x, r.Top}, {x, r.Bottom}});
  for (int64_t y = RoundHalfEven64(double(r.Top) / p) * p; y < r.Bottom; y += p)
    lines.push_back({{r.Left, y}, {r.Right, y}});
  // Segment ends are rounded to whole units while Clipper does its own rounding, hence a tolerance
  // of one unit per segment.
  EXPECT_NEAR(len, ClipperClippedLength(ring, lines), 1.0 * h.size());
}

TEST(ZoneHatchLines, EdgeTableGivesTheSameSegmentsAsEveryLineAgainstEveryEdge) {
  TContext ctx;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    auto z = MakeZone(Star(300, 150000, 400000, seed), 3000);
    EXPECT_EQ(ZoneHatchLines(ctx, *z, 9000), NaiveHatch(ctx, *z, 9000, false));
    EXPECT_EQ(ZoneMaskLines(ctx, *z, 4000), NaiveHatch(ctx, *z, 4000, true));
  }
}

TEST(ZoneHatchLines, PitchBelowTheMinimumIsRaisedInsteadOfLoopingForever) {
  TContext ctx;
  auto z = MakeZone(kSquare);
  const THatchLines atMin = ZoneHatchLines(ctx, *z, MinHatchPitch);
  // A pitch of 0 would leave the line position where it is and -7 would move it backwards; 1 and
  // 4999 are merely too fine. They all have to give the lines of the smallest pitch.
  for (int32_t p : {0, -7, 1, 4999}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(ZoneHatchLines(ctx, *z, p), atMin);
  }
  // Printed, pitches are in print units: 5000 x 0.1.
  z->PrintMode = true;
  EXPECT_EQ(ZoneHatchLines(ctx, *z, 0), ZoneHatchLines(ctx, *z, 500));
  EXPECT_GT(ZoneHatchLines(ctx, *z, 0).size(), atMin.size());
  EXPECT_EQ(ZoneMaskLines(ctx, *z, 0), ZoneMaskLines(ctx, *z, MinMaskStripePitch));
}

TEST(ZoneHatchLines, HugeZoneGetsABoundedNumberOfLines) {
  TContext ctx;
  // The zone is 2e9 units wide, so at a pitch of 5000 it would take 400000 lines per direction.
  // The lower limit below keeps an empty result from passing.
  auto z = MakeZone({{-1e9f, 1e9f}, {1e9f, 1e9f}, {1e9f, -1e9f}, {-1e9f, -1e9f}});
  const THatchLines h = ZoneHatchLines(ctx, *z, MinHatchPitch);
  EXPECT_LE(h.size(), std::size_t(2 * MaxHatchLinesPerDirection));
  EXPECT_GT(h.size(), 1000u);
  EXPECT_LE(ZoneMaskLines(ctx, *z, MinMaskStripePitch).size(), std::size_t(MaxHatchLinesPerDirection));
}

// Covers an empty vertex list and a single point, whose only edge leads back to itself.
TEST(ZoneHatchLines, DegenerateZonesGiveNoSegments) {
  TContext ctx;
  EXPECT_TRUE(ZoneHatchLines(ctx, *MakeZone({}), 10000).empty());
  EXPECT_TRUE(ZoneHatchLines(ctx, *MakeZone({{5, 5}}), 10000).empty());
  EXPECT_TRUE(ZoneMaskLines(ctx, *MakeZone({{5, 5}}), 10000).empty());
  // Two points: the edges there and back cancel, no inside.
  EXPECT_TRUE(ZoneHatchLines(ctx, *MakeZone({{0, 0}, {50000, -50000}}), 10000).empty());
}

TEST(ZoneMaskLines, StripesAreDiagonalAndInsideTheZone) {
  TContext ctx;
  auto z = MakeZone(kL);
  const int32_t p = 5000;
  const THatchLines m = ZoneMaskLines(ctx, *z, p);
  ASSERT_FALSE(m.empty());
  const ClipperLib::Path ring = ClipperRing(*z, p, false);
  double len = 0;
  for (const THatchSegment& s : m) {
    // B lies above A by as much as it lies to the left of it.
    EXPECT_EQ(s.B.X - s.A.X, -(s.B.Y - s.A.Y));  // x + y is constant
    EXPECT_LT(s.A.Y, s.B.Y);
    const ClipperLib::IntPoint mid{(int64_t(s.A.X) + s.B.X) / 2, (int64_t(s.A.Y) + s.B.Y) / 2};
    EXPECT_EQ(ClipperLib::PointInPolygon(mid, ring), 1);
    len += Length(s);
  }
  const TIntRect r = ObjektBoundsRect(ctx, *z);
  ClipperLib::Paths lines;
  const int64_t h = std::abs(int64_t(r.Bottom) - r.Top);
  for (int64_t c = RoundHalfEven64(double(r.Left) / p) * p; c < r.Right + h; c += p)
    lines.push_back({{c, r.Top}, {r.Left, r.Top + c - r.Left}});
  // Both coordinates of a diagonal end are rounded, so the tolerance per segment is twice that of
  // the straight lines.
  EXPECT_NEAR(len, ClipperClippedLength(ring, lines), 2.0 * m.size());
}

TEST(FlatEndCorners, SquareReachesHalfTheWidthBeyondTheEnd) {
  struct Case {
    double angle;
    TFloatPoint far1, far2;  // the two corners beyond the end point
  };
  // PointAngle: 0 right, pi/2 down, pi left, 3pi/2 up (y up).
  const Case cases[] = {{0, {500, 500}, {500, -500}},
                        {std::numbers::pi / 2, {500, -500}, {-500, -500}},
                        {std::numbers::pi, {-500, -500}, {-500, 500}},
                        {3 * std::numbers::pi / 2, {-500, 500}, {500, 500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // The corners run around the square: 0 and 3 lie beside the end point, 1 and 2 beyond it. For
    // pi / 2 and width 1000 the far pair is (500, -500) and (-500, -500).
    const auto q = FlatEndCorners({0, 0}, 1000, c.angle);
    EXPECT_NEAR(q[1].X, c.far1.X, 1e-3);
    EXPECT_NEAR(q[1].Y, c.far1.Y, 1e-3);
    EXPECT_NEAR(q[2].X, c.far2.X, 1e-3);
    EXPECT_NEAR(q[2].Y, c.far2.Y, 1e-3);
    // The near corners sit on the end point, across the direction.
    EXPECT_NEAR(std::hypot(q[0].X, q[0].Y), 500, 1e-3);
    EXPECT_NEAR(std::hypot(q[3].X, q[3].Y), 500, 1e-3);
  }
}
