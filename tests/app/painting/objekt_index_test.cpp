#include "app/painting/objekt_index.h"

#include <gtest/gtest.h>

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

TEST_F(ObjektIndexTest, UpdatedObjectsAreFoundWhereTheyAreNow) {
  std::mt19937 rnd(12);
  for (int i = 0; i < 50; ++i) {
    TObjekt& p = *list[size_t(i * 37)];
    MoveObjekt(p, 300000.0 - i * 9000, -200000.0 + i * 5000);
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
