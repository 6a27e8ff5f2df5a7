#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "model/polygon32.h"
#include "polygon_test_support.h"

namespace {

using Ring = TFixedRing;

const Ring kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(Polygon32, EmptyPolygonContainsNothingAndHasZeroBounds) {
  TPolygon32 poly;
  EXPECT_TRUE(poly.Empty());
  EXPECT_EQ(poly.Count(), 0u);
  EXPECT_FALSE(poly.PtInPolygon({0, 0}));
  EXPECT_EQ(poly.GetBoundsRect(), (TFixedRect{0, 0, 0, 0}));
  poly.NewLine();  // closing nothing starts nothing
  poly.NewLine();
  EXPECT_EQ(poly.Count(), 0u);
  EXPECT_FALSE(poly.PtInPolygon({0, 0}));
}

TEST(Polygon32, KeepsSubPolygonsWithTheirOwnBounds) {
  TPolygon32 poly = MakePolygon({kSquare, {{-50, 20}, {-10, 30}, {-30, -70}}});
  poly.NewLine();  // a second NewLine must not add an empty sub-polygon
  ASSERT_EQ(poly.Count(), 2u);
  EXPECT_EQ(poly.PointCount(), 7u);
  EXPECT_EQ(poly.SubPolygon(0).size(), 4u);
  ASSERT_EQ(poly.SubPolygon(1).size(), 3u);
  EXPECT_EQ(poly.SubPolygon(1)[2], (TFixedPoint{-30, -70}));
  EXPECT_EQ(poly.SubBounds(0), (TFixedRect{0, 0, 100, 100}));
  EXPECT_EQ(poly.SubBounds(1), (TFixedRect{-50, -70, -10, 30}));
  EXPECT_EQ(poly.GetBoundsRect(), (TFixedRect{-50, -70, 100, 100}));
  poly.Clear();
  EXPECT_TRUE(poly.Empty());
  poly.Add({5, 5});
  EXPECT_EQ(poly.Count(), 1u);
  EXPECT_EQ(poly.GetBoundsRect(), (TFixedRect{5, 5, 5, 5}));
}

TEST(Polygon32, PointsOnEdgesAndVerticesAreInside) {
  const TPolygon32 poly = MakePolygon({kSquare});
  struct Case {
    TFixedPoint p;
    bool inside;
  };
  const Case cases[] = {
      {{50, 50}, true},   {{0, 50}, true},    {{100, 50}, true},  {{50, 0}, true},
      {{50, 100}, true},  {{0, 0}, true},     {{100, 100}, true}, {{100, 0}, true},
      {{-1, 50}, false},  {{101, 50}, false}, {{50, -1}, false},  {{50, 101}, false},
      {{101, 101}, false}, {{-1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
    EXPECT_EQ(poly.PtInPolygon(c.p), c.inside);
  }
}

TEST(Polygon32, OverlappingSubPolygonsDoNotCancelButOneRingCanHaveAHole) {
  // Two squares overlapping in [50,100]^2: tested one by one, the overlap stays inside.
  const TPolygon32 two = MakePolygon({kSquare, {{50, 50}, {150, 50}, {150, 150}, {50, 150}}});
  EXPECT_TRUE(two.PtInPolygon({75, 75}));
  EXPECT_TRUE(two.PtInPolygon({125, 125}));
  // One ring running round the outside and back round an inner square, as the
  // band of a full ring is built: even-odd leaves the inner square out.
  const TPolygon32 ring = MakePolygon({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0},
                                        {30, 30}, {30, 70}, {70, 70}, {70, 30}, {30, 30}}});
  EXPECT_FALSE(ring.PtInPolygon({50, 50}));
  EXPECT_TRUE(ring.PtInPolygon({10, 50}));
  EXPECT_TRUE(ring.PtInPolygon({30, 50}));  // on the inner edge
}

TEST(Polygon32, DegenerateSubPolygonsHoldOnlyTheirOwnPoints) {
  const TPolygon32 dot = MakePolygon({{{7, 9}}});
  EXPECT_TRUE(dot.PtInPolygon({7, 9}));
  EXPECT_FALSE(dot.PtInPolygon({7, 10}));
  const TPolygon32 line = MakePolygon({{{0, 0}, {10, 10}}});
  EXPECT_TRUE(line.PtInPolygon({5, 5}));
  EXPECT_FALSE(line.PtInPolygon({5, 6}));
}

TEST(Polygon32, ExactAtTheLimitsOfTheFixedRange) {
  // Edge products here need more than 64 bits.
  const TFixed m = INT32_MAX;
  const TPolygon32 poly = MakePolygon({{{-m, -m}, {m, m}, {m, -m}}});
  EXPECT_TRUE(poly.PtInPolygon({0, 0}));    // on the long diagonal
  EXPECT_TRUE(poly.PtInPolygon({1, 0}));    // just below it
  EXPECT_FALSE(poly.PtInPolygon({0, 1}));   // just above it
  EXPECT_TRUE(poly.PtInPolygon({m - 1, m - 1}));
  EXPECT_FALSE(poly.PtInPolygon({m - 2, m - 1}));
  EXPECT_TRUE(poly.PtInPolygon({m, -m}));
}

// Random rings (often self-intersecting) and points on a coarse grid, so that
// many points fall on vertices and edges, against Clipper's point test.
TEST(Polygon32, AgreesWithClipperOnRandomRings) {
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<int> coord(-20, 20);
  std::uniform_int_distribution<int> size(3, 9);
  int onBoundary = 0;
  for (int round = 0; round < 300; ++round) {
    Ring ring;
    ClipperLib::Path path;
    const int n = size(rng);
    for (int i = 0; i < n; ++i) {
      const int x = coord(rng) * 5, y = coord(rng) * 5;
      ring.push_back({x, y});
      path.push_back({x, y});
    }
    const TPolygon32 poly = MakePolygon({ring});
    for (int y = -105; y <= 105; y += 5)
      for (int x = -105; x <= 105; x += 5) {
        const int expected = ClipperLib::PointInPolygon({x, y}, path);
        onBoundary += expected == -1;
        ASSERT_EQ(poly.PtInPolygon({x, y}), expected != 0) << "round " << round << " at " << x << "," << y;
      }
  }
  EXPECT_GT(onBoundary, 1000);  // the boundary rule was really exercised
}

}  // namespace
