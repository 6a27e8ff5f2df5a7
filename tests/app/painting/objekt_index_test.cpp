#include "app/painting/objekt_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "model/layers.h"
#include "model/objekt_geometry.h"

namespace {

// Every object whose bounds meet r, found the slow way.
std::vector<uint32_t> BruteForce(const TContext& ctx, const TObjektList& list, const TIntRect& r) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (RectsMeet(ObjektBoundsRect(ctx, *list[i]), r)) out.push_back(uint32_t(i));
  }
  return out;
}

class ObjektIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rnd(3);
    auto u = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    for (int i = 0; i < 2000; ++i) {
      TObjektPtr t = NewObjekt();
      InitTrack(*t, u(100, 5000), LayerC1);
      const int x = u(-50000, 1000000), y = -u(-50000, 600000);
      // Mostly short tracks, some across the whole board.
      const int len = i % 97 == 0 ? 900000 : u(0, 20000);
      t->Points = {{float(x), float(y)}, {float(x + len), float(y - u(0, 20000))}};
      t->Clearance = u(0, 3000);
      list.push_back(std::move(t));
    }
    index.Build(ctx, list);
  }

  void ExpectQueriesMatch(std::mt19937& rnd) {
    auto u = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    std::vector<uint32_t> got;
    for (int k = 0; k < 200; ++k) {
      const int x = u(-100000, 1100000), y = -u(-100000, 700000);
      const TIntRect r{x, y - u(0, 80000), x + u(0, 80000), y};
      index.Query(r, got);
      ASSERT_EQ(got, BruteForce(ctx, list, r)) << k;
    }
  }

  TContext ctx;
  TObjektList list;
  TObjektIndex index;
};

TEST_F(ObjektIndexTest, QueryFindsExactlyTheObjectsThatMeetTheRectangle) {
  std::mt19937 rnd(11);
  ExpectQueriesMatch(rnd);
  // Points, edges and a rectangle round everything.
  std::vector<uint32_t> got;
  const TIntRect all{-2000000, -2000000, 2000000, 2000000};
  index.Query(all, got);
  EXPECT_EQ(got.size(), list.size());
  const TIntRect b = index.Bounds(5);
  for (TIntRect r : {TIntRect{b.Left, b.Top, b.Left, b.Top}, TIntRect{b.Right, b.Bottom, b.Right, b.Bottom},
                     TIntRect{b.Right + 1, b.Top, b.Right + 5, b.Bottom}}) {
    index.Query(r, got);
    EXPECT_EQ(got, BruteForce(ctx, list, r));
  }
}

// Moved before the first query (the grid is made from the bounds then) and
// after it (the grid's entries are out of date).
TEST_F(ObjektIndexTest, UpdatedObjectsAreFoundWhereTheyAreNow) {
  std::mt19937 rnd(12);
  for (int i = 0; i < 50; ++i) {
    TObjekt& p = *list[size_t(i * 37)];
    MoveObjekt(p, 300000.0 - i * 9000, -200000.0 + i * 5000);
    ASSERT_TRUE(index.Update(ctx, &p));
  }
  ExpectQueriesMatch(rnd);
  for (int i = 0; i < 50; ++i) {
    TObjekt& p = *list[size_t(i * 37 + 5)];
    MoveObjekt(p, -250000.0 + i * 7000, 150000.0 - i * 6000);
    ASSERT_TRUE(index.Update(ctx, &p));
  }
  ExpectQueriesMatch(rnd);
  TObjektPtr stranger = NewObjekt();
  EXPECT_FALSE(index.Update(ctx, stranger.get()));
}

TEST_F(ObjektIndexTest, KnowsItsListAndTheSelection) {
  EXPECT_TRUE(index.Matches(list));
  EXPECT_EQ(index.SelectedCount(), 0);
  list[7]->Selected = true;
  index.Update(ctx, list[7].get());
  EXPECT_EQ(index.SelectedCount(), 1);
  list[7]->Selected = false;
  index.Update(ctx, list[7].get());
  EXPECT_EQ(index.SelectedCount(), 0);
  std::swap(list[3], list[4]);
  EXPECT_FALSE(index.Matches(list));
  list.pop_back();
  EXPECT_FALSE(index.Matches(list));
  TObjektList empty;
  index.Build(ctx, empty);
  std::vector<uint32_t> got{1, 2};
  index.Query({0, 0, 10, 10}, got);
  EXPECT_TRUE(got.empty());
}

}  // namespace

namespace {

TEST(RingMissesRect, OnlyRectanglesClearOfTheGrownRing) {
  TContext ctx;
  TObjektPtr ring = NewObjekt();
  InitCircle(*ring, {0, 0}, 10000, 8000, LayerS1);
  ring->Clearance = 500;
  struct TCase {
    TIntRect R;
    bool Misses;
  };
  // Ring 8000..10000, grown by the clearance and 100 units of slack:
  // 7400..10600.
  const TCase cases[] = {
      {{-100, -100, 100, 100}, true},        // round the centre
      {{5000, -1000, 7000, 1000}, true},     // farthest corner at 7071
      {{5000, -1000, 7390, 1000}, false},    // farthest corner reaches 7457
      {{10700, -50, 10800, 50}, true},       // beyond the outer edge
      {{10500, -50, 10800, 50}, false},      // within the grown outer edge
      {{7600, 7600, 7700, 7700}, true},      // diagonal: nearest point 10748 away
      {{7400, 7400, 7700, 7700}, false},     // nearest point 10465 away
      {{-20000, -20000, 20000, 20000}, false},  // all of it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.R.Left) + "," + std::to_string(c.R.Top));
    EXPECT_EQ(RingMissesRect(ctx, *ring, c.R, 100), c.Misses);
  }
  // A filled circle, a selected one (centre mark) and other kinds never miss.
  ring->Fill = true;
  EXPECT_FALSE(RingMissesRect(ctx, *ring, {-100, -100, 100, 100}, 100));
  ring->Fill = false;
  ring->Selected = true;
  EXPECT_FALSE(RingMissesRect(ctx, *ring, {-100, -100, 100, 100}, 100));
  TObjektPtr track = NewObjekt();
  InitTrack(*track, 1000, LayerC1);
  track->Points = {{0, 0}, {1000, 0}};
  EXPECT_FALSE(RingMissesRect(ctx, *track, {50000, 50000, 50100, 50100}, 100));
}

}  // namespace

namespace {

TEST(TrackMissesRect, OnlyRectanglesClearOfEverySegment) {
  TContext ctx;
  TObjektPtr t = NewObjekt();
  InitTrack(*t, 1000, LayerC1);  // half width 500, 707 along a diagonal
  t->Clearance = 300;
  t->Points = {{0, 0}, {10000, 10000}, {20000, 10000}};
  struct TCase {
    TIntRect R;
    bool Misses;
  };
  // Grown by 707 + 300 + 100 = 1107 (rounded down).
  const TCase cases[] = {
      {{8000, 0, 9000, 1000}, true},        // under the diagonal, in its bounds
      {{4000, 5100, 4500, 6000}, false},    // 600 beside the diagonal's line
      {{15000, 11000, 16000, 12000}, false},  // 1000 above the flat part
      {{15000, 11110, 16000, 12000}, true},   // 1110 above it
      {{19000, 12000, 30000, 13000}, true},
      {{-500, -500, -400, -400}, false},    // at the start
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.R.Left) + "," + std::to_string(c.R.Top));
    EXPECT_EQ(TrackMissesRect(ctx, *t, c.R, 100), c.Misses);
  }
  t->Selected = true;
  EXPECT_FALSE(TrackMissesRect(ctx, *t, {8000, 0, 9000, 1000}, 100));
}

}  // namespace

namespace {

TEST(ZoneMissesRect, OnlyRectanglesOutsideTheGrownOutline) {
  TContext ctx;
  TObjektPtr z = NewObjekt();
  InitZone(*z, 200, LayerC1);  // outline grown by 400
  z->Clearance = 300;
  // An L: the notch at (5000..10000, 5000..10000) is outside.
  z->Points = {{0, 0}, {10000, 0}, {10000, 5000}, {5000, 5000}, {5000, 10000}, {0, 10000}};
  struct TCase {
    TIntRect R;
    bool Misses;
  };
  // Grown by 400 + 300 + 100 = 800.
  const TCase cases[] = {
      {{6000, 6000, 9000, 9000}, true},    // in the notch, 1000 from the edges
      {{5700, 5700, 9000, 9000}, false},   // 700 from the notch's edges
      {{1000, 1000, 2000, 2000}, false},   // inside: the fill
      {{11000, 1000, 12000, 2000}, true},  // beside it
      {{-5000, -5000, 20000, 20000}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.R.Left) + "," + std::to_string(c.R.Top));
    EXPECT_EQ(ZoneMissesRect(ctx, *z, c.R, 100), c.Misses);
  }
  // Either turn of the outline.
  std::reverse(z->Points.begin(), z->Points.end());
  EXPECT_FALSE(ZoneMissesRect(ctx, *z, {1000, 1000, 2000, 2000}, 100));
  EXPECT_TRUE(ZoneMissesRect(ctx, *z, {6000, 6000, 9000, 9000}, 100));
}

}  // namespace
