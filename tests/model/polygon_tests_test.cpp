/*
 * Checks the polygon queries, first on boxes and a triangle whose answers can be worked out by
 * hand, then on outlines generated from board objects. Boxes pass through FixedBox and MakePolygon
 * to become 16.16 polygons, while query rectangles, segments and expected points stay in
 * floating-point millimetres. The 10 by 10 square at the origin is the usual partner. The four
 * yes-or-no queries are also asked about an empty polygon and must answer false.
 */
#include <gtest/gtest.h>

#include "model/outline.h"
#include "polygon_test_support.h"

namespace {

// Rectangles and points are in millimetres, like the polygons read as v / 65536.
const TPolygon32 kSquare = MakePolygon({FixedBox(0, 0, 10, 10)});

// Scales millimetres to 16.16, so 10 becomes 655360. The conversion to TFixed cuts any remaining
// fraction toward zero.
TFixedRing Ring(std::initializer_list<std::pair<double, double>> mm) {
  TFixedRing r;
  for (const auto& [x, y] : mm) r.push_back({TFixed(x * FixedOne), TFixed(y * FixedOne)});
  return r;
}

TEST(NormalizeFloatRect, OrdersBothAxes) {
  TFloatRect r{5, 7, 1, 2};
  NormalizeFloatRect(r);
  EXPECT_EQ(r, (TFloatRect{1, 2, 5, 7}));
  // A second call on an ordered rectangle must change nothing.
  NormalizeFloatRect(r);
  EXPECT_EQ(r, (TFloatRect{1, 2, 5, 7}));
}

TEST(RectTouchesPolygon, EdgesAndContainedPolygonsTouchAnEnclosingPolygonDoesNot) {
  // The slope is x + y = 10. Corner (8, 8) has the sum 16 and lies beyond it though inside the
  // bounds; the rectangle from (4, 4) to (6, 6) runs from 8 to 12 and crosses it.
  const TPolygon32 triangle = MakePolygon({Ring({{0, 0}, {10, 0}, {0, 10}})});
  // The joint bounds reach from 0 to 200, so the rectangle at 20 to 30 passes a bounds test and
  // must be rejected by looking at the parts.
  const TPolygon32 twoParts = MakePolygon({FixedBox(100, 100, 200, 200), FixedBox(0, 0, 1, 1)});
  struct Case {
    const char* name;
    const TPolygon32* poly;
    TFloatRect r;
    bool touches;
  };
  const Case cases[] = {
      {"inside a large polygon", &kSquare, {2, 2, 3, 3}, false},
      {"across an edge", &kSquare, {9, 4, 11, 5}, true},
      {"across an edge, sides exchanged", &kSquare, {11, 5, 9, 4}, true},
      {"around the polygon", &kSquare, {-1, -1, 11, 11}, true},
      {"far away", &kSquare, {20, 20, 21, 21}, false},
      {"in the bounds but off the triangle", &triangle, {8, 8, 9, 9}, false},
      {"over the triangle's slope", &triangle, {4, 4, 6, 6}, true},
      {"around one part of several", &twoParts, {-1, -1, 2, 2}, true},
      {"between the parts", &twoParts, {20, 20, 30, 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RectTouchesPolygon(c.r, *c.poly), c.touches);
  }
  EXPECT_FALSE(RectTouchesPolygon({-1, -1, 1, 1}, TPolygon32{}));  // zero bounds must not count
}

TEST(PolygonInsidePolygon, EveryVertexInsideAndNothingIsInsideWhenEmpty) {
  const TPolygon32 small = MakePolygon({FixedBox(2, 2, 4, 4)});
  const TPolygon32 straddling = MakePolygon({FixedBox(8, 8, 12, 12)});
  EXPECT_TRUE(PolygonInsidePolygon(small, kSquare));
  EXPECT_FALSE(PolygonInsidePolygon(kSquare, small));
  // One corner, (8, 8), is inside the square and the other three are not, so a single contained
  // vertex must not be enough.
  EXPECT_FALSE(PolygonInsidePolygon(straddling, kSquare));
  EXPECT_TRUE(PolygonInsidePolygon(kSquare, kSquare));  // the boundary counts as inside
  EXPECT_FALSE(PolygonInsidePolygon(TPolygon32{}, kSquare));
  EXPECT_FALSE(PolygonInsidePolygon(small, TPolygon32{}));
}

TEST(PolygonsOverlap, CrossingNestedDisjointAndEmpty) {
  const TPolygon32 bar = MakePolygon({FixedBox(-5, -1, 5, 1)});
  const TPolygon32 post = MakePolygon({FixedBox(-1, -5, 1, 5)});  // a cross: no vertex inside the other
  const TPolygon32 nested = MakePolygon({FixedBox(3, 3, 4, 4)});
  const TPolygon32 away = MakePolygon({FixedBox(30, 30, 40, 40)});
  EXPECT_TRUE(PolygonsOverlap(bar, post));
  EXPECT_TRUE(PolygonsOverlap(post, bar));
  // No edges cross here. The overlap has to be found from containment, whichever of the two is
  // passed first.
  EXPECT_TRUE(PolygonsOverlap(nested, kSquare));
  EXPECT_TRUE(PolygonsOverlap(kSquare, nested));
  EXPECT_FALSE(PolygonsOverlap(kSquare, away));
  // A hidden label has an empty outline: it overlaps nothing.
  EXPECT_FALSE(PolygonsOverlap(TPolygon32{}, kSquare));
  EXPECT_FALSE(PolygonsOverlap(kSquare, TPolygon32{}));
}

TEST(SegmentCrossesPolygon, OnlyEdgesCount) {
  EXPECT_TRUE(SegmentCrossesPolygon({-5, 5}, {15, 5}, kSquare));
  EXPECT_TRUE(SegmentCrossesPolygon({5, 5}, {5, 15}, kSquare));
  EXPECT_FALSE(SegmentCrossesPolygon({2, 2}, {8, 8}, kSquare));  // wholly inside
  EXPECT_FALSE(SegmentCrossesPolygon({20, 0}, {20, 10}, kSquare));
  EXPECT_FALSE(SegmentCrossesPolygon({0, 0}, {1, 1}, TPolygon32{}));
}

TEST(SegmentPolygonIntersections, AppendsEveryCrossingInEdgeOrder) {
  // The entry already in the list shows that results are appended and earlier ones kept.
  std::vector<TFloatPoint> list{{99, 99}};
  SegmentPolygonIntersections({-5, 5}, {15, 5}, kSquare, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (TFloatPoint{99, 99}));
  EXPECT_NEAR(list[1].X, 10, 1e-5);  // the right edge comes before the left one
  EXPECT_NEAR(list[1].Y, 5, 1e-5);
  EXPECT_NEAR(list[2].X, 0, 1e-5);
}

TEST(PolygonIntersectionPoints, CrossingsOfOverlappingOutlinesNoneWhenNested) {
  const TPolygon32 shifted = MakePolygon({FixedBox(5, 5, 15, 15)});
  const std::vector<TFloatPoint> pts = PolygonIntersectionPoints(kSquare, shifted);
  ASSERT_EQ(pts.size(), 2u);
  // Order follows the first polygon's edges: its right edge x = 10 meets the other's top y = 5,
  // then its bottom y = 10 meets the other's left x = 5.
  EXPECT_NEAR(pts[0].X, 10, 1e-5);
  EXPECT_NEAR(pts[0].Y, 5, 1e-5);
  EXPECT_NEAR(pts[1].X, 5, 1e-5);
  EXPECT_NEAR(pts[1].Y, 10, 1e-5);
  EXPECT_TRUE(PolygonIntersectionPoints(kSquare, MakePolygon({FixedBox(2, 2, 4, 4)})).empty());
  EXPECT_TRUE(PolygonIntersectionPoints(MakePolygon({FixedBox(2, 2, 4, 4)}), kSquare).empty());
}

// The tests on real outlines: a track through a pad, a label that is hidden.
TEST(PolygonTests, OnObjectOutlines) {
  TContext ctx;
  TObjektPtr pad = NewObjekt();
  InitPad(*pad, {0, 0}, 1, 8000, 3000, PadRound);
  TObjektPtr track = NewObjekt();
  InitTrack(*track, 2000, 1);
  // Object coordinates run at 10000 to the millimetre, so the track ends at -2 and 2 mm, which
  // places the rectangle from 1.9 to 2.1 below over its end.
  track->Points = {{-20000, 0}, {20000, 0}};
  TObjektPtr label = NewObjekt();
  InitText(*label, {0, 0}, "R1", 0, 20000, 1, 1, 2, false, false);
  // Form 1 with Fill off is what makes this label hidden. Its outline comes out empty, so no
  // overlap is expected although label and pad share the origin.
  label->Form = 1;
  label->Fill = false;
  const TPolygon32 a = ObjektOutline(ctx, *pad, 1.0);
  const TPolygon32 b = ObjektOutline(ctx, *track, 1.0);
  EXPECT_TRUE(PolygonsOverlap(a, b));
  EXPECT_EQ(PolygonIntersectionPoints(a, b).size(), 4u);  // the track's two edges through the circle
  EXPECT_FALSE(PolygonsOverlap(ObjektOutline(ctx, *label, 1.0), a));
  EXPECT_TRUE(RectTouchesPolygon({1.9, -0.05, 2.1, 0.05}, b));  // over the track's end cap
  EXPECT_FALSE(RectTouchesPolygon({-0.01, -0.01, 0.01, 0.01}, a));  // inside the pad
}

}  // namespace
