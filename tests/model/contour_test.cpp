/*
 * Checks the integer polygons that stand for the copper outline of each kind of object. The lower
 * tests cover the angle function, ArcContourPoints and SegmentContour, the parts from which
 * ObjektContourParts puts an object together; the ContourParts fixture then tests whole objects,
 * and a last table covers the intersection of two segments. Most checks measure the distance of
 * each point from an ideal circle or segment, with a small tolerance for rounding to whole units.
 * Malformed and huge input has to give no parts or a bounded number of points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "model/contour.h"
#include "model/objekt.h"

namespace {

constexpr double Pi = std::numbers::pi;

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

double DistToSegment(double px, double py, TIntPoint a, TIntPoint b) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  // t is the position of the foot of the perpendicular, 0 at a and 1 at b. Clamping it makes
  // points past an end measure to that end, which gives the round caps; a segment of no length
  // measures to a.
  double t = len2 == 0 ? 0 : ((px - a.X) * dx + (py - a.Y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return Dist(px, py, a.X + t * dx, a.Y + t * dy);
}

// Shoelace; positive for a counter-clockwise ring (y up).
double SignedArea(const TContourPart& part) {
  double a = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const TContourPoint& p = part[i];
    const TContourPoint& q = part[(i + 1) % part.size()];
    // The products are taken in double because coordinates of 200000 already give 4e10, too much
    // for 32 bits. The modulo above adds the edge from the last point to the first.
    a += double(p.X) * q.Y - double(q.X) * p.Y;
  }
  return a / 2;
}

// Degrees in (-180, 180] of a point seen from c.
double DegreesFrom(TIntPoint c, const TContourPoint& p) {
  // The range is centred on zero so that an arc across the +x axis reads as one run: 359.5 degrees
  // comes out as -0.5.
  return std::atan2(double(p.Y) - c.Y, double(p.X) - c.X) * 180 / Pi;
}

std::size_t TotalPoints(const TContourParts& parts) {
  std::size_t n = 0;
  for (const auto& part : parts) n += part.size();
  return n;
}

TEST(ContourAngle, AxesAreExactAndTheSenseIsCounterClockwise) {
  const TIntPoint o{10, -20};
  struct Case {
    TIntPoint to;
    double expected;
  };
  const Case cases[] = {
      {{15, -20}, 0},          {{10, -15}, Pi / 2},     {{5, -20}, Pi},         {{10, -25}, 3 * Pi / 2},
      {{10, -20}, 0},          {{15, -15}, Pi / 4},     {{5, -15}, 3 * Pi / 4}, {{5, -25}, 5 * Pi / 4},
      {{15, -25}, 7 * Pi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.X << "," << c.to.Y);
    const double a = ContourAngle(o, c.to);
    // On the axes the result has to match exactly, since equal directions are compared there;
    // elsewhere the last bits may differ. The case where both points are equal also lands here and
    // expects 0.
    if (c.to.X == o.X || c.to.Y == o.Y) EXPECT_EQ(a, c.expected);
    else EXPECT_NEAR(a, c.expected, 1e-12);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 2 * Pi);
  }
  // A tiny step below +x stays just under 2 pi, never 2 pi itself.
  const double nearFull = ContourAngle({0, 0}, {2000000000, -1});
  // The true angle is 5e-10 below a full turn, which a double can still tell apart from 2 pi.
  EXPECT_LT(nearFull, 2 * Pi);
  EXPECT_GT(nearFull, 6.28);
}

TEST(ArcContourPoints, FullTurnWhenFromAndToAreOneDirection) {
  TContourPart part;
  const TIntPoint c{1000, 2000};
  // The arguments after the centre are the start point, the backward flag, the number of steps,
  // twice the radius and the end point. Equal start and end mean a whole circle and not an empty
  // arc.
  ArcContourPoints(part, c, {1500, 2000}, false, 12, 1000, {1500, 2000});
  ASSERT_EQ(part.size(), 12u);
  // Rounding moves each coordinate by up to 0.5, so a point can be off by sqrt(0.5), about 0.71.
  for (const auto& p : part) EXPECT_NEAR(Dist(p.X, p.Y, c.X, c.Y), 500, 0.75);
  EXPECT_EQ(part.back().X, 1500);  // back where it started, From itself not repeated first
  EXPECT_EQ(part.back().Y, 2000);
  EXPECT_NEAR(DegreesFrom(c, part[2]), 90, 1);  // counter-clockwise: a quarter after three steps
}

TEST(ArcContourPoints, ForwardAndBackwardQuarters) {
  const TIntPoint c{0, 0};
  TContourPart fwd, back;
  // Four steps over 90 degrees are 22.5 each. Backward the same end points span 270 degrees, so
  // each step is 67.5 and the first point lies at -67.5.
  ArcContourPoints(fwd, c, {10000, 0}, false, 4, 20000, {0, 10000});
  ArcContourPoints(back, c, {10000, 0}, true, 4, 20000, {0, 10000});
  ASSERT_EQ(fwd.size(), 4u);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_NEAR(DegreesFrom(c, fwd[0]), 22.5, 0.01);
  EXPECT_NEAR(DegreesFrom(c, back[0]), -67.5, 0.01);  // the long way round
  for (const auto* part : {&fwd, &back}) {
    EXPECT_EQ(part->back().X, 0);
    // The last point has to be the given end point itself and not a computed neighbour, so that
    // the next piece of a contour joins without a gap.
    EXPECT_EQ(part->back().Y, 10000);
  }
}

TEST(ArcContourPoints, TinyArcAcrossZeroStaysTiny) {
  const TIntPoint c{0, 0};
  const double r = 100000;
  auto at = [&](double deg) {
    return TIntPoint{int32_t(std::lround(r * std::cos(deg * Pi / 180))),
                     int32_t(std::lround(r * std::sin(deg * Pi / 180)))};
  };
  for (bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    TContourPart part;
    // Forward from 359.5 to 0.2 degrees, backward the other way: 0.7 degrees either way.
    ArcContourPoints(part, c, backward ? at(0.2) : at(359.5), backward, 7, 2 * r,
                     backward ? at(359.5) : at(0.2));
    ASSERT_EQ(part.size(), 7u);
    for (const auto& p : part) {
      // Seven steps of 0.1 degree stay between -0.5 and 0.2. If the turn through zero were missed,
      // the arc would span 359.3 degrees and leave this range at once.
      const double d = DegreesFrom(c, p);
      EXPECT_GE(d, -0.51);
      EXPECT_LE(d, 0.21);
    }
  }
}

TEST(ArcContourPoints, CountIsBoundedAndZeroAddsNothing) {
  TContourPart part;
  ArcContourPoints(part, {0, 0}, {10, 0}, false, 0, 20, {0, 10});
  ArcContourPoints(part, {0, 0}, {10, 0}, false, -5, 20, {0, 10});
  EXPECT_TRUE(part.empty());
  // The number of steps can follow from a damaged size, so it is capped; without the cap this call
  // would ask for two thousand million points.
  ArcContourPoints(part, {0, 0}, {10, 0}, false, std::numeric_limits<int>::max(), 20, {10, 0});
  EXPECT_GT(part.size(), 0u);
  EXPECT_LE(part.size(), 4096u);
}

TEST(SegmentContour, RoundCapsHugTheSegmentAndRunCounterClockwise) {
  // The fixed seed makes a failing round repeat on the next run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-200000, 200000);
  std::uniform_int_distribution<int> width(100, 40000);
  for (int round = 0; round < 200; ++round) {
    const TIntPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    const int w = width(rng);
    SCOPED_TRACE(testing::Message() << "round " << round << " w " << w);
    const TContourPart part = SegmentContour(a, b, w, false, false);
    // Each half circle gets one step more for every 3000 units of width, with at least three. k
    // steps need k + 1 points, so two caps make 2k + 2: width 100 gives 8 points, width 39000
    // gives 34.
    const int k = w / 3000 + 3;
    ASSERT_EQ(part.size(), std::size_t(2 * k + 2));
    const double h = w / 2.0;
    for (const auto& p : part) ASSERT_NEAR(DistToSegment(p.X, p.Y, a, b), h, 1.5);
    // Between the inscribed polygon of the two half circles and the true capsule.
    const double len = Dist(a.X, a.Y, b.X, b.Y);
    // Moving an outline by one unit changes the area by about its perimeter, 2 * len + 2 * pi * h.
    // The factor 2 in front leaves some room.
    const double slack = 2 * (2 * len + 2 * Pi * h);  // one unit of rounding along the perimeter
    const double area = SignedArea(part);
    EXPECT_LE(area, w * len + Pi * h * h + slack);
    // The two caps together form a regular polygon of 2k sides within the circle, whose area is k
    // * h * h * sin(pi / k). This is the least the contour may cover; the full circle above is the
    // most.
    EXPECT_GE(area, w * len + k * h * h * std::sin(Pi / k) - slack);
  }
}

TEST(SegmentContour, FlatEndsAreSquareAndReachHalfAWidthBeyond) {
  // The contour begins at the second point of the segment, at its right-hand corner, and runs
  // counter-clockwise. The first flag therefore belongs to the end of the segment and the second
  // to its start.
  const TContourPart both = SegmentContour({0, 0}, {10000, 0}, 2000, true, true);
  const std::vector<TIntPoint> expected{{11000, -1000}, {11000, 1000}, {-1000, 1000}, {-1000, -1000}};
  ASSERT_EQ(both.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(both[i].X, expected[i].X);
    EXPECT_EQ(both[i].Y, expected[i].Y);
  }
  // Going up instead of right: the flat end is still square to the segment.
  const TContourPart up = SegmentContour({0, 0}, {0, 10000}, 2000, true, false);
  EXPECT_EQ(up[0].X, 1000);
  EXPECT_EQ(up[0].Y, 11000);
  EXPECT_EQ(up[1].X, -1000);
  EXPECT_EQ(up[1].Y, 11000);
  EXPECT_GT(SignedArea(up), 0);
}

// ---- Contour parts per kind ----

class ContourParts : public testing::Test {
 protected:
  TContext ctx;
  // Tests that need several objects put a new one here between calls, so that no field of the last
  // one is carried over.
  TObjektPtr p = NewObjekt();
  TContourParts Parts() {
    TContourParts parts;
    ObjektContourParts(ctx, *p, parts);
    return parts;
  }
};

TEST_F(ContourParts, RoundPadOfRadius8000HasFifteenPointsOnItsCircle) {
  InitPad(*p, {50000, -30000}, 1, 8000, 4000, PadRound);
  const TContourParts parts = Parts();
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].size(), 15u);  // round(8000 / 2500) + 12
  for (const auto& q : parts[0]) EXPECT_NEAR(Dist(q.X, q.Y, 50000, -30000), 8000, 0.75);
}

TEST_F(ContourParts, QuarterArcOfRadius60000HasNineStepsPerSide) {
  InitCircle(*p, {0, 0}, 60000, 50000, 1);
  // Spokes holds the start angle of a circle here, and angles are in thousandths of a degree: 0
  // and 90000 make a quarter.
  p->Spokes = 0;
  p->Width = 90000;
  const TContourParts parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].size(), 1u + 9 + 1 + 9);  // N = 36, M = round(36 * 90 / 360)
  EXPECT_EQ(parts[1].size(), 13u);             // h = 5000: round(5) + 8
  EXPECT_EQ(parts[2].size(), 13u);
  for (const auto& q : parts[0]) {
    // The ring part runs along one radius and back along the other, so each point lies on 60000 or
    // on 50000 and none in between.
    const double r = Dist(q.X, q.Y, 0, 0);
    EXPECT_TRUE(std::abs(r - 60000) < 1 || std::abs(r - 50000) < 1) << r;
    EXPECT_GE(DegreesFrom({0, 0}, q), -0.01);
    EXPECT_LE(DegreesFrom({0, 0}, q), 90.01);
  }
  // The round ends sit on the mean radius at both ends.
  for (const auto& q : parts[1]) EXPECT_NEAR(Dist(q.X, q.Y, 0, 55000), 5000, 1);
  for (const auto& q : parts[2]) EXPECT_NEAR(Dist(q.X, q.Y, 55000, 0), 5000, 1);
}

TEST_F(ContourParts, DegenerateTracksAndZonesBecomeShortCapsules) {
  // Once rounded to whole units, the points of each case are all the same, so there is no segment
  // to draw. A short one is made up instead: 100 units each way for a track, 1 for a zone.
  struct Case {
    uint8_t kind;
    std::vector<TFloatPoint> pts;
    int32_t width;
    TIntPoint to;  // end of the capsule started at (1000, 2000)
  };
  const Case cases[] = {
      {TRACK, {{1000, 2000}}, 50, {1100, 2100}},
      {TRACK, {{1000, 2000}, {1000.2f, 2000}, {1000, 1999.8f}}, 300, {1100, 2100}},
      {ZONE, {{1000, 2000}}, 20, {1001, 2001}},
      {ZONE, {{1000, 2000}, {1000, 2000}}, 500, {1001, 2001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " with " << c.pts.size() << " points");
    p = NewObjekt();
    if (c.kind == TRACK) InitTrack(*p, c.width, 1);
    else InitZone(*p, c.width, 1);
    p->Points.assign(c.pts.begin(), c.pts.end());
    const TContourParts parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    // Width 50 is drawn as 100, so the points lie 50 from the segment; width 300 stays and gives
    // 150.
    const double h = std::max(c.width, 100) / 2.0;  // widths below 100 are raised
    for (const auto& q : parts[0]) EXPECT_NEAR(DistToSegment(q.X, q.Y, {1000, 2000}, c.to), h, 1.5);
  }
}

TEST_F(ContourParts, SegmentsPerKind) {
  struct Case {
    uint8_t kind;
    std::vector<TFloatPoint> pts;
    std::size_t parts;
  };
  const Case cases[] = {
      {TRACK, {}, 0},
      {TRACK, {{0, 0}, {0, 0}, {5000, 0}, {5000, 5000}}, 2},  // equal ends skipped
      {ZONE, {}, 0},
      {ZONE, {{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}}, 4},  // with the closing edge
      {ZONE, {{0, 0}, {5000, 0}, {5000, 5000}, {0, 0}}, 3},     // closing edge of no length
  };
  // Four track points make three segments, of which the one between equal points is dropped. A
  // zone adds the edge back to its first point: three plus one for the square, but only three
  // where the last point repeats the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " with " << c.pts.size() << " points");
    p = NewObjekt();
    if (c.kind == TRACK) InitTrack(*p, 1000, 1);
    else InitZone(*p, 1000, 1);
    p->Points.assign(c.pts.begin(), c.pts.end());
    EXPECT_EQ(Parts().size(), c.parts);
  }
}

TEST_F(ContourParts, FlatTrackEndsOnlyAtTheTrackEnds) {
  InitTrack(*p, 3000, 1);
  p->Points = {{0, 0}, {10000, 0}, {10000, 10000}};
  // Form holds the two flat ends as bits. They apply to the outer ends alone; the corner at
  // (10000, 0) stays round in both parts, so that no notch appears in the bend.
  p->Form = 3;  // flat start and flat end
  const TContourParts parts = Parts();
  ASSERT_EQ(parts.size(), 2u);
  const std::size_t k = 3000 / 3000 + 3;
  EXPECT_EQ(parts[0].size(), 2 + 1 + k);  // round at the joint, flat at the start
  EXPECT_EQ(parts[1].size(), 1 + k + 2);  // flat at the end, round at the joint
  // A part begins at the far end of its segment, so the start of the track is in its last two
  // points. They lie half the width, 1500, before x = 0.
  EXPECT_EQ(parts[0][parts[0].size() - 2].X, -1500);
  EXPECT_EQ(parts[1][0].Y, 11500);
}

TEST_F(ContourParts, TextStrokesKeepTheirOwnWidthAndEveryEdge) {
  InitText(*p, {0, 0}, "T", 0, 20000, 1, 1, 2, false, false);
  for (const auto& pts : {std::vector<TFloatPoint>{{0, 0}, {0, 0}, {0, 5000}},
                          std::vector<TFloatPoint>{{-2000, 5000}, {2000, 5000}}}) {
    TObjektPtr s = NewObjekt();
    // Width 40 is below the least width for tracks, but a stroke keeps it: the points of the last
    // part lie 20 from the line, not 50.
    InitTrack(*s, 40, 2);
    s->Points.assign(pts.begin(), pts.end());
    p->Strokes.push_back(std::move(s));
  }
  const TContourParts parts = Parts();
  // The first stroke gives two parts, because its edge between equal points is not skipped as it
  // would be in a track; the second stroke gives one.
  ASSERT_EQ(parts.size(), 3u);  // the stroke's zero-length edge too
  for (const auto& q : parts[2]) EXPECT_NEAR(DistToSegment(q.X, q.Y, {-2000, 5000}, {2000, 5000}), 20, 1.5);
}

TEST_F(ContourParts, OvalPadWidthTakesThePadsOwnGrowUnlessTestingConnections) {
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadOvalH);
  p->DrcEnlargement = 1000;
  for (bool connTest : {false, true}) {
    SCOPED_TRACE(connTest);
    ctx.ConnTestActive = connTest;
    const TContourParts parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    // The growth of 1000 is added to the half width of 5000 and does not move the end points. A
    // connection test has to see the real copper and so ignores it.
    const double h = connTest ? 5000 : 6000;
    for (const auto& q : parts[0]) EXPECT_NEAR(DistToSegment(q.X, q.Y, {-5000, 0}, {5000, 0}), h, 1.5);
  }
}

TEST_F(ContourParts, CornerCutOfRectangularPadsAndSmdPadsInTheDrcMode) {
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadSquare);
  TObjektPtr smd = NewObjekt();
  // The pad is given by its half side of 5000 and the SMD pad by full sides of 10000, so both are
  // the same square and share one expected contour.
  InitSmdPad(*smd, {0, 0}, 10000, 10000, 1);
  ctx.DrcOutlineMode = true;
  ctx.DrcCornerCut = 1000;
  // Each corner is replaced by two points 1000 away from it along its sides: (5000, 5000) becomes
  // (4000, 5000) and (5000, 4000).
  const std::vector<TIntPoint> expected{{-4000, 5000}, {4000, 5000},   {5000, 4000},   {5000, -4000},
                                        {4000, -5000}, {-4000, -5000}, {-5000, -4000}, {-5000, 4000}};
  for (const TObjekt* o : {p.get(), smd.get()}) {
    SCOPED_TRACE(int(o->Kind));
    TContourParts parts;
    ObjektContourParts(ctx, *o, parts);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(parts[0][i].X, expected[i].X) << i;
      EXPECT_EQ(parts[0][i].Y, expected[i].Y) << i;
    }
  }
  p->Form = PadOctagon;  // only the rectangles are cut
  p->Points = {{-5000, 2075}, {-2075, 5000}, {2075, 5000}, {5000, 2075},
               {5000, -2075}, {2075, -5000}, {-2075, -5000}, {-5000, -2075}};
  // Eight points beginning with the octagon's own first corner show that its outline was taken
  // over as it is, although the cut is still switched on.
  EXPECT_EQ(Parts()[0].size(), 8u);
  EXPECT_EQ(Parts()[0][0].X, -5000);
}

TEST_F(ContourParts, MalformedObjectsGiveNoParts) {
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadRound);
  // These values lie just below, just above and far beyond the known pad forms 1 to 9.
  for (uint8_t form : {0, 10, 255}) {
    p->Form = form;
    EXPECT_TRUE(Parts().empty()) << int(form);
  }
  p->Form = PadRound;
  // Even with a valid form, the number of stored points has to fit the kind. Reading on regardless
  // would go past the end of Points.
  p->Points.resize(1);
  EXPECT_TRUE(Parts().empty());
  p = NewObjekt();
  InitSmdPad(*p, {0, 0}, 1000, 2000, 1);
  p->Points.resize(3);
  EXPECT_TRUE(Parts().empty());
}

TEST_F(ContourParts, GrownRingKeepsItsHoleClosedInsteadOfMirrored) {
  InitCircle(*p, {0, 0}, 10000, -4000, 1);  // inner radius pushed below 0 by growing
  const TContourParts parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  for (const auto& q : parts[0]) {
    const double r = Dist(q.X, q.Y, 0, 0);
    // A negative radius used as it is would put points 4000 from the centre on the opposite side.
    // Held at 0, the inner edge shrinks to the centre itself.
    EXPECT_TRUE(r < 1 || std::abs(r - 10000) < 1) << r;
  }
  for (const auto& q : parts[1]) EXPECT_NEAR(Dist(q.X, q.Y, 5000, 0), 5000, 1);  // h = (10000 - 0) / 2
}

TEST_F(ContourParts, RingIsAtLeastOneHundredUnitsWide) {
  InitCircle(*p, {0, 0}, 10000, 9990, 1);
  const TContourParts parts = Parts();
  ASSERT_EQ(parts.size(), 3u);
  double minR = 1e9;
  for (const auto& q : parts[0]) minR = std::min(minR, Dist(q.X, q.Y, 0, 0));
  // The outer edge stays at 10000 and the inner one moves in from 9990 to 9900, so the object does
  // not grow outwards.
  EXPECT_NEAR(minR, 9900, 1);
}

TEST_F(ContourParts, TinyArcAcrossZeroStaysTinyFilledOrNot) {
  InitCircle(*p, {0, 0}, 100000, 90000, 1);
  // This start is half a degree before the +x axis, so a plain comparison of start and end angle
  // would take nearly the whole circle.
  p->Spokes = 359500;
  p->Width = 200;
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill);
    p->Fill = fill;
    const TContourParts parts = Parts();
    ASSERT_FALSE(parts.empty());
    for (const auto& q : parts[0]) {
      // Filled and open arcs are built from different points, so both have to pass the turn
      // through zero correctly.
      EXPECT_GE(DegreesFrom({0, 0}, q), -0.51);
      EXPECT_LE(DegreesFrom({0, 0}, q), 0.21);
    }
  }
}

TEST_F(ContourParts, AbsurdSizesStayBounded) {
  const float huge = 3e38f, nan = std::numeric_limits<float>::quiet_NaN();
  InitPad(*p, {0, 0}, 1, 1e30, 0, PadRound);
  // These points are far outside the range of 32-bit integers, so the size has to be limited
  // before it is converted.
  p->Points = {{-1e30f, 0}, {1e30f, 0}};
  EXPECT_LE(TotalPoints(Parts()), 4096u);
  p = NewObjekt();
  InitCircle(*p, {0, 0}, 0, 0, 1);
  for (float r : {huge, -huge, nan}) {
    p->Size = {r, r / 2};
    // Fill changes with each radius, so the three values run through the filled and the open form
    // in turn.
    p->Fill = !p->Fill;
    EXPECT_LE(TotalPoints(Parts()), 5 * 4096u) << r;
  }
  p = NewObjekt();
  InitTrack(*p, std::numeric_limits<int32_t>::max(), 1);
  // A NaN fails every ordered comparison, so a plain test against an upper limit does not catch
  // it.
  p->Points = {{0, 0}, {nan, huge}};
  EXPECT_LE(TotalPoints(Parts()), 2 * 4096u + 4);
  p = NewObjekt();
  InitPad(*p, {0, 0}, 1, 1e30, 0, PadOvalV);
  p->Points = {{0, huge}, {0, -huge}};
  p->DrcEnlargement = std::numeric_limits<int32_t>::max();
  // Each cap has at most 4096 steps and one point more than steps, hence twice 4096 plus 2 for one
  // capsule. The shape does not matter here, only that the work stays bounded.
  EXPECT_LE(TotalPoints(Parts()), 2 * 4096u + 2);
  for (double w : {1e300, -1e300, double(huge) * 10, std::nan("")}) {
    const TContourPart part = SegmentContour({-2000000000, 0}, {2000000000, 5}, w, false, false);
    EXPECT_LE(part.size(), 2 * 4096u + 2) << w;
  }
}

// ---- Integer segment intersection ----

TEST(IntersectSegments, Table) {
  struct Case {
    const char* name;
    TIntPoint a1, a2, b1, b2;
    bool hit;
    TIntPoint at;
  };
  // Two segments hit where they share a single point, also at an end, provided their boxes
  // overlap. Parallel and collinear ones have no single point and count as a miss. The rounded
  // case meets at (5, 1.5), given as (5, 2). In the last case the second line stays above the
  // first, 1 over 0 at the left and 4 over 2 at the right, while the x difference of 4000000000
  // does not fit in 32 bits.
  const Case cases[] = {
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {"crossing, rounded", {0, 0}, {10, 3}, {0, 3}, {10, 0}, true, {5, 2}},
      {"T-junction", {0, 0}, {20, 0}, {10, 0}, {10, 10}, true, {10, 0}},
      {"axis-parallel cross", {0, 5}, {10, 5}, {5, 0}, {5, 10}, true, {5, 5}},
      {"ends touching, boxes overlapping", {0, 0}, {10, 10}, {10, 10}, {0, 5}, true, {10, 10}},
      // Boxes that meet only at the shared end point: left to the junction
      // linking of equal points.
      {"ends touching, boxes only meeting", {0, 0}, {10, 10}, {10, 10}, {20, 0}, false, {0, 0}},
      {"parallel", {0, 0}, {10, 10}, {1, 0}, {11, 10}, false, {0, 0}},
      {"identical", {0, 0}, {10, 10}, {0, 0}, {10, 10}, false, {0, 0}},
      {"collinear overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, {0, 0}},
      {"lines cross outside", {0, 0}, {10, 10}, {6, 0}, {10, 3}, false, {0, 0}},
      {"far apart", {0, 0}, {10, 10}, {100, 0}, {110, 10}, false, {0, 0}},
      {"crossing beyond 32 bits", {-2000000000, 0}, {2000000000, 2}, {-2000000000, 1}, {2000000000, 4},
       false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start value shows that a miss also writes the result: it has to come back as (0, 0) and
    // not as (77, 77).
    TIntPoint r{77, 77};
    EXPECT_EQ(IntersectSegments(c.a1, c.a2, c.b1, c.b2, r), c.hit);
    EXPECT_EQ(r, c.at);
  }
}

}  // namespace
