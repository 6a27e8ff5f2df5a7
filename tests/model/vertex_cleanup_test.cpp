/*
 * Checks which vertices OptimizeVertices drops from a track or zone and which it must keep. The
 * tests build an object with Poly, put pads on the fixture's board where needed, run the cleanup
 * in place and compare the remaining Points. Two rules are at work: near-duplicates go even with
 * OptimizeTracks off, while straight-on vertices go unless, on a track, a pad is near.
 */
#include "model/vertex_cleanup.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/geometry.h"
#include "model/layers.h"

namespace {

// Any kind other than TRACK yields a zone. The width matters to the tests, since the
// near-duplicate tolerance grows with it.
TObjektPtr Poly(uint8_t kind, std::vector<TFloatPoint> pts, uint8_t layer = LayerC1, int32_t width = 2000) {
  auto p = NewObjekt();
  if (kind == TRACK)
    InitTrack(*p, width, layer);
  else
    InitZone(*p, width, layer);
  p->Points.assign(pts.begin(), pts.end());
  return p;
}

TFloatPoint P(double x, double y) { return MakeFloatPoint(x, y); }

class VertexCleanup : public ::testing::Test {
 protected:
  TObjekt& AddPad(float x, float y, uint8_t layer, bool via = false) {
    auto p = NewObjekt();
    InitPad(*p, MakeFloatPoint(x, y), layer, 6000, 3000, PadRound);
    p->Via = via;
    board.push_back(std::move(p));
    return *board.back();
  }
  TContext ctx;
  TObjektList board;
};

TEST_F(VertexCleanup, CollinearMiddleVertexGoesUnlessAPadIsNear) {
  struct Case {
    const char* name;
    bool optimize;
    float padX, padY;  // pad centre; far away when 0
    uint8_t padLayer;
    bool via;
    std::size_t points;
  };
  // The middle vertex is at (50000, -100000). Nearness is judged per axis, not by distance: the
  // pad at (54000, -105000) is about 6403 away yet protects the vertex, as 4000 and 5000 are both
  // within the limit. Exactly 5000 still counts as near.
  const Case cases[] = {
      {"no pad", true, 0, 0, LayerC1, false, 2},
      {"setting off", false, 0, 0, LayerC1, false, 3},
      {"pad centre within 5000", true, 54000, -105000, LayerC1, false, 3},
      {"pad centre exactly 5000 off", true, 55000, -95000, LayerC1, false, 3},
      {"pad centre 5001 off in y", true, 50000, -94999, LayerC1, false, 2},
      {"pad on another layer", true, 50000, -100000, LayerC2, false, 2},
      {"through pad of another copper layer", true, 50000, -100000, LayerC2, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.clear();
    ctx.OptimizeTracks = c.optimize;
    // A padX of 0 stands for no pad, so a case cannot place one on x = 0.
    if (c.padX != 0) AddPad(c.padX, c.padY, c.padLayer, c.via);
    // Far out of reach on the track's own layer: the board is never empty, and this pad must be
    // rejected by position.
    AddPad(500000, -500000, LayerC1);
    auto t = Poly(TRACK, {P(0, -100000), P(50000, -100000), P(120000, -100000)});
    OptimizeVertices(ctx, board, *t);
    EXPECT_EQ(t->Points.size(), c.points);
    EXPECT_EQ(t->Points.front(), P(0, -100000));
    EXPECT_EQ(t->Points.back(), P(120000, -100000));
  }
}

TEST_F(VertexCleanup, SmdPadCentreKeepsAVertex) {
  auto smd = NewObjekt();
  InitSmdPad(*smd, MakeFloatPoint(50000, -100000), 10000, 4000, LayerC1);
  board.push_back(std::move(smd));
  auto t = Poly(TRACK, {P(0, -100000), P(50000, -100000), P(120000, -100000)});
  OptimizeVertices(ctx, board, *t);
  EXPECT_EQ(t->Points.size(), 3u);
  EXPECT_TRUE(PadNearVertex(ctx, board, P(52000, -96000), *t));
  EXPECT_FALSE(PadNearVertex(ctx, board, P(56000, -100000), *t));
}

TEST_F(VertexCleanup, RedundantVertex) {
  // The board stays empty, so no pad can protect b and the directions a-b and b-c decide.
  auto t = Poly(TRACK, {});
  struct Case {
    const char* name;
    TFloatPoint a, b, c;
    bool redundant;
  };
  const Case cases[] = {
      {"straight on", P(0, 0), P(1000, 0), P(3000, 0), true},
      {"straight diagonal", P(0, 0), P(1000, 1000), P(2500, 2500), true},
      {"turning back", P(0, 0), P(1000, 0), P(500, 0), false},
      {"b on c", P(0, 0), P(1000, 0), P(1000, 0), false},
      {"bend of 1e-4 radian", P(0, 0), P(100000, 0), P(200000, -10), false},
      {"bend below 5e-5 radian", P(0, 0), P(100000, 0), P(200000, -4), true},
      // Directions are compared as angles in [0, 2 pi): a hair above +x is
      // nearly 2 pi, a turn for the comparison.
      {"hair above the x axis", P(0, 0), P(100000, 0), P(200000, 4), false},
      {"right angle", P(0, 0), P(1000, 0), P(1000, 1000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsRedundantVertex(ctx, board, c.a, c.b, c.c, *t), c.redundant);
  }
}

TEST_F(VertexCleanup, NearDuplicatesWithinAFifthHundredthOfTheWidth) {
  // With the setting off, just the duplicate rule acts. (0, 0) and (2, -2) differ by 2 on both
  // axes and the later point survives; 1000 and 1003 differ by 3, so both stay.
  ctx.OptimizeTracks = false;
  // Width 1000: coordinates may differ by 2 units.
  auto t = Poly(TRACK, {P(0, 0), P(2, -2), P(1000, 500), P(1003, 500), P(2000, 0)}, LayerC1, 1000);
  OptimizeVertices(ctx, board, *t);
  EXPECT_EQ(t->Points, (TPointList{P(2, -2), P(1000, 500), P(1003, 500), P(2000, 0)}));
  // A track keeps two points, however near.
  auto dot = Poly(TRACK, {P(0, 0), P(1, 0), P(1, 1)}, LayerC1, 1000);
  OptimizeVertices(ctx, board, *dot);
  EXPECT_EQ(dot->Points.size(), 2u);
}

TEST_F(VertexCleanup, ZoneLosesStraightVerticesIncludingItsEnds) {
  // A square with an extra vertex in the middle of every side; the first and
  // the last vertex sit in the middle of a side too.
  auto z = Poly(ZONE, {P(50000, 0), P(100000, 0), P(100000, -50000), P(100000, -100000), P(50000, -100000),
                       P(0, -100000), P(0, -50000), P(0, 0)});
  // The outline is treated as a ring: the first vertex (50000, 0) is judged between the last, (0,
  // 0), and the second, (100000, 0), and goes.
  OptimizeVertices(ctx, board, *z);
  EXPECT_EQ(z->Points,
            (TPointList{P(100000, 0), P(100000, -100000), P(0, -100000), P(0, 0)}));
}

TEST_F(VertexCleanup, ZoneKeepsThreePoints) {
  // Everything on one line, and everything on one spot.
  auto line = Poly(ZONE, {P(0, 0), P(1000, 0), P(2000, 0), P(3000, 0), P(4000, 0)});
  OptimizeVertices(ctx, board, *line);
  EXPECT_EQ(line->Points.size(), 3u);
  // At width 2000 the tolerance is 4 units, so all five points are near-duplicates and the minimum
  // of three stops the removal.
  auto spot = Poly(ZONE, {P(0, 0), P(1, 0), P(0, 1), P(1, 1), P(2, 2)});
  OptimizeVertices(ctx, board, *spot);
  EXPECT_EQ(spot->Points.size(), 3u);
}

TEST_F(VertexCleanup, OnlyTracksAndZones) {
  auto pad = NewObjekt();
  InitPad(*pad, MakeFloatPoint(0, 0), LayerC1, 6000, 3000, PadRound);
  const auto before = pad->Points;
  OptimizeVertices(ctx, board, *pad);
  EXPECT_EQ(pad->Points, before);
}

}  // namespace
