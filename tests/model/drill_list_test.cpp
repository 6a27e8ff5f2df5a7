/*
 * Checks how drill holes are gathered from a board's objects: which pads count, which overlapping
 * holes are dropped, how the rest are grouped by diameter and in what order each tool visits them.
 * Small hand-worked boards pin down each rule, then random crowded boards are compared with
 * LiteralCollect, a plain quadratic version of the same steps. The board fixture owns the objects
 * and the tools hold bare pointers to them, so results are compared by pointer and must be used
 * while the fixture lives. Lengths are in units of 1/10000 mm, with y running negative down the
 * board.
 */
#include "model/drill_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/geometry.h"
#include "model/layers.h"

namespace {

// The drill radius ends up in Size.Y, which the tests and LiteralCollect read back. The pad itself
// is 4000 units larger in radius, and plating is carried by the Via flag.
TObjektPtr Hole(float x, float y, double drillRadius, bool plated = true, uint8_t layer = LayerC2) {
  auto p = NewObjekt();
  InitPad(*p, MakeFloatPoint(x, y), layer, drillRadius + 4000, drillRadius, PadRound);
  p->Via = plated;
  return p;
}

struct TBoardHoles {
  TContext ctx;
  TObjektList list;
  // The returned pointer refers to the object and not to the list slot, so it stays valid when
  // later calls make the list grow.
  TObjekt* Add(TObjektPtr p) {
    list.push_back(std::move(p));
    return list.back().get();
  }
  // Takes unplated and plated holes alike and ignores the selection, so a test varies just the
  // rounding and the split into tools.
  TDrillTools Collect(int rounding = DrillRoundNone, bool oneTool = false) {
    return CollectDrillHoles(ctx, list, true, true, oneTool, false, rounding);
  }
};

std::vector<TObjekt*> AllHoles(const TDrillTools& tools) {
  std::vector<TObjekt*> r;
  for (const TDrillTool& t : tools) r.insert(r.end(), t.Pads.begin(), t.Pads.end());
  return r;
}

TEST(DrillList, RoundedDiameter) {
  struct Case {
    double radius;
    int rounding;
    int32_t diameter;
  };
  // The diameter is twice the radius, rounded to the step with halves going to the even multiple:
  // 5500 gives 11000, which is 5.5 steps of 2000, so 6 steps or 12000. A small drill can round
  // away to 0, as 400 does at a step of 1000, and then no longer counts as a hole.
  for (const Case c : {Case{4000, DrillRoundNone, 8000}, Case{3950.4, DrillRoundNone, 7901},
                       Case{3950, DrillRound01mm, 8000}, Case{4050, DrillRound01mm, 8000},
                       Case{4250, DrillRound01mm, 8000},   // 8.5 steps: to the even 8
                       Case{4750, DrillRound01mm, 10000},  // 9.5 steps: to the even 10
                       Case{4500, DrillRound02mm, 8000},   // 4.5 steps of 0.2 mm
                       Case{5500, DrillRound02mm, 12000}, Case{200, DrillRound01mm, 0},
                       Case{0, DrillRoundNone, 0}}) {
    SCOPED_TRACE(testing::Message() << c.radius << " rounding " << c.rounding);
    auto p = Hole(0, 0, c.radius);
    EXPECT_EQ(RoundedDrillDiameter(*p, c.rounding), c.diameter);
  }
}

TEST(DrillList, NestedAndNearlyNestedHolesAreDrilledOnce) {
  struct Case {
    const char* name;
    double r1, x2, r2;  // hole 1 at the origin, hole 2 at (x2, 0)
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"two 0.8 mm at one place: the later stays", 4000, 0, 4000, {1}},
      {"0.6 mm 0.02 mm from 1.0 mm", 5000, 200, 3000, {0}},
      {"1.0 mm 0.02 mm from a 0.6 mm listed first", 3000, 200, 5000, {1}},
      {"overlap, edge 0.03 mm inside: dropped", 5000, 2300, 3000, {0}},
      {"overlap, edge 0.06 mm inside: kept", 5000, 2600, 3000, {0, 1}},
      {"equal radii 0.03 mm apart: the earlier goes", 4000, 300, 4000, {1}},
      {"equal radii 0.06 mm apart: both", 4000, 600, 4000, {0, 1}},
      {"touching squares", 4000, 8000, 4000, {0, 1}},
      {"apart", 4000, 20000, 4000, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBoardHoles b;
    // Braced initialisers run left to right, so h[0] is also first in the list; the cases on which
    // hole survives depend on that.
    TObjekt* h[] = {b.Add(Hole(0, -100000, c.r1)), b.Add(Hole(float(c.x2), -100000, c.r2))};
    std::vector<TObjekt*> expected;
    for (int k : c.kept) expected.push_back(h[k]);
    std::vector<TObjekt*> got = AllHoles(b.Collect(DrillRoundNone, true));
    // Sorting by address takes the visiting order out of the comparison, leaving just the question
    // of which holes survived.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

TEST(DrillList, PairsAreTakenInListOrder) {
  // 1 lies within 2, 2 within 3: 1 goes at (1,2), 2 at (2,3). Listed the
  // other way round the outer hole drops each inner one as it meets it.
  for (const bool outerFirst : {false, true}) {
    SCOPED_TRACE(outerFirst ? "outer first" : "inner first");
    TBoardHoles b;
    const double radii[] = {2000, 4000, 6000};
    std::vector<TObjekt*> h;
    for (int k = 0; k < 3; ++k) h.push_back(b.Add(Hole(0, -100000, radii[outerFirst ? 2 - k : k])));
    const auto got = AllHoles(b.Collect());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Size.Y, 6000);
  }
}

TEST(DrillList, ToolsByRoundedDiameterAscending) {
  TBoardHoles b;
  TObjekt* a = b.Add(Hole(100000, -100000, 5000));
  TObjekt* lo = b.Add(Hole(200000, -100000, 3950));  // 0.79 mm
  TObjekt* hi = b.Add(Hole(300000, -100000, 4050));  // 0.81 mm
  {
    const TDrillTools tools = b.Collect(DrillRound01mm);
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].Diameter, 8000);
    // Diameters 7900 and 8100 both round to 8000 and share a tool, while exact diameters below
    // keep them apart.
    EXPECT_EQ(tools[0].Pads, (std::vector<TObjekt*>{lo, hi}));
    EXPECT_EQ(tools[1].Diameter, 10000);
    EXPECT_EQ(tools[1].Pads, (std::vector<TObjekt*>{a}));
  }
  const TDrillTools exact = b.Collect(DrillRoundNone);
  ASSERT_EQ(exact.size(), 3u);
  EXPECT_EQ(exact[0].Diameter, 7900);
  EXPECT_EQ(exact[1].Diameter, 8100);
  EXPECT_EQ(exact[2].Diameter, 10000);
  TDrillTools one = b.Collect(DrillRound01mm, true);
  ASSERT_EQ(one.size(), 1u);
  // A single tool for all sizes has no diameter of its own and reports 0.
  EXPECT_EQ(one[0].Diameter, 0);
  EXPECT_EQ(one[0].Pads.size(), 3u);
  FreeDrillHoles(one);
  EXPECT_TRUE(one.empty());
  // Freeing the tools empties the result but leaves the pads with the board list.
  EXPECT_EQ(b.list.size(), 3u);
}

TEST(DrillList, CandidatesByPlatingSelectionLayerAndSize) {
  TBoardHoles b;
  TObjekt* plated = b.Add(Hole(100000, -100000, 4000, true));
  TObjekt* bare = b.Add(Hole(200000, -100000, 4000, false));
  TObjekt* outline = b.Add(Hole(300000, -100000, 4000, false, LayerOutline));
  TObjekt* inner = b.Add(Hole(400000, -100000, 4000, false, LayerI2));
  b.Add(Hole(500000, -100000, 4000, false, LayerS1));  // silkscreen: no hole
  b.Add(Hole(600000, -100000, 0, false));              // no drill
  auto smd = NewObjekt();
  InitSmdPad(*smd, MakeFloatPoint(700000, -100000), 10000, 10000, LayerC1);
  b.Add(std::move(smd));
  auto sorted = [](std::vector<TObjekt*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // The flags are, in order: unplated holes, plated holes, selected holes only.
  const auto collect = [&](bool u, bool p, bool s) {
    return sorted(AllHoles(CollectDrillHoles(b.ctx, b.list, u, p, false, s, DrillRoundNone)));
  };
  EXPECT_EQ(collect(true, true, false), sorted({plated, bare, outline, inner}));
  EXPECT_EQ(collect(false, true, false), sorted({plated}));
  EXPECT_EQ(collect(true, false, false), sorted({bare, outline, inner}));
  EXPECT_TRUE(collect(false, false, false).empty());
  bare->Selected = true;
  plated->Selected = true;
  EXPECT_EQ(collect(true, true, true), sorted({plated, bare}));
}

TEST(DrillList, NearestNeighbourFromTheLowerLeftCorner) {
  TBoardHoles b;
  // The board height puts the starting corner at (0, -1000000), 14142 units from the hole called
  // first and 31623 from either tie.
  b.ctx.BoardHeight = 1000000;
  TObjekt* far = b.Add(Hole(500000, -100000, 4000));
  TObjekt* first = b.Add(Hole(10000, -990000, 4000));
  TObjekt* tieA = b.Add(Hole(30000, -990000, 4000));   // 20000 from first, listed earlier
  TObjekt* tieB = b.Add(Hole(10000, -970000, 4000));   // 20000 from first too
  TObjekt* next = b.Add(Hole(30000, -960000, 4000));
  const auto tools = b.Collect();
  ASSERT_EQ(tools.size(), 1u);
  // first; then tieA (earlier of the two at 20000); from tieA: tieB at 28284
  // and next at 30000; from tieB next at 22361; far last.
  EXPECT_EQ(tools[0].Pads, (std::vector<TObjekt*>{first, tieA, tieB, next, far}));
}

TEST(DrillList, HoleOutOfReachStaysWhereItIs) {
  TBoardHoles b;
  b.ctx.BoardHeight = 1000000;
  TObjekt* away = b.Add(Hole(30000000, -1000000, 4000));  // 3 m off: never "nearest"
  TObjekt* near = b.Add(Hole(1000, -999000, 4000));
  TObjekt* away2 = b.Add(Hole(30001000, -1000000, 4000));
  // The search accepts distances below 9999999. From the corner just near qualifies, so it moves
  // to the front; from there nothing does, so away keeps its place. The search then goes on from
  // away and finds away2 1000 units off.
  EXPECT_EQ(b.Collect()[0].Pads, (std::vector<TObjekt*>{near, away, away2}));
}

// ---------------------------------------------------------------- the plain quadratic steps

// Pairs over all holes, nearest neighbour over all holes left, each hole
// moved to its place with the others keeping their order.
TDrillTools LiteralCollect(const TContext& ctx, const TObjektList& list, int rounding) {
  std::vector<TObjekt*> c;
  for (const auto& p : list)
    if (p->Kind == PAD && RoundedDrillDiameter(*p, rounding) > 0) c.push_back(p.get());
  auto square = [](const TObjekt* p) {
    const double r = p->Size.Y;
    return std::array<int32_t, 4>{RoundHalfEven(p->Pos.X - r), RoundHalfEven(p->Pos.Y - r),
                                  RoundHalfEven(p->Pos.X + r), RoundHalfEven(p->Pos.Y + r)};
  };
  auto within = [](const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b) {
    return a[0] >= b[0] && a[2] <= b[2] && a[1] >= b[1] && a[3] <= b[3];
  };
  auto meet = [](const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
  };
  auto dist = [](TFloatPoint a, TFloatPoint b) {
    const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // Dropped holes are flagged instead of erased, so indexes keep meaning list order throughout.
  std::vector<bool> gone(c.size(), false);
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = i + 1; j < c.size() && !gone[i]; ++j) {
      if (gone[j]) continue;
      const auto si = square(c[i]), sj = square(c[j]);
      // Bounds are inclusive, so two identical squares lie within each other; testing the earlier
      // hole first is what makes the later one stay.
      if (within(si, sj)) {
        gone[i] = true;
      } else if (within(sj, si)) {
        gone[j] = true;
      } else if (meet(si, sj)) {
        // On equal radii the comparison picks j as the larger, so the earlier hole goes. The sum
        // is how far the smaller hole reaches beyond the larger: 2300 + 3000 - 5000 = 300 is under
        // 500 and drops it, 2600 gives 600 and keeps both.
        const std::size_t l = c[i]->Size.Y > c[j]->Size.Y ? i : j, k = l == i ? j : i;
        if (dist(c[i]->Pos, c[j]->Pos) + c[k]->Size.Y - c[l]->Size.Y < 500) gone[k] = true;
      }
    }
  std::vector<int32_t> diameters;
  for (std::size_t i = 0; i < c.size(); ++i)
    if (!gone[i]) diameters.push_back(RoundedDrillDiameter(*c[i], rounding));
  std::sort(diameters.begin(), diameters.end());
  diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());
  TDrillTools tools;
  for (int32_t d : diameters) {
    TDrillTool t{d, {}};
    for (std::size_t i = 0; i < c.size(); ++i)
      if (!gone[i] && RoundedDrillDiameter(*c[i], rounding) == d) t.Pads.push_back(c[i]);
    TFloatPoint cur{0, float(-ctx.BoardHeight)};
    for (std::size_t k = 0; k < t.Pads.size(); ++k) {
      std::size_t best = k;
      double bestD = 9999999;
      bool found = false;
      for (std::size_t m = k; m < t.Pads.size(); ++m) {
        const double dd = dist(cur, t.Pads[m]->Pos);
        // Strictly less, so of two holes at the same distance the one earlier in the remaining
        // order wins.
        if (dd < bestD) {
          bestD = dd;
          best = m;
          found = true;
        }
      }
      // A rotation moves the chosen hole to place k and shifts the skipped ones up by one. A swap
      // would disturb their order and so change how later ties fall.
      if (found) std::rotate(t.Pads.begin() + k, t.Pads.begin() + best, t.Pads.begin() + best + 1);
      cur = t.Pads[k]->Pos;
    }
    tools.push_back(std::move(t));
  }
  return tools;
}

TEST(DrillList, SameToolsAndOrderAsThePlainSteps) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // The generator's sequence is fixed by the standard and is reduced with plain remainders, so a
    // failing seed gives the same board on any platform.
    std::mt19937 rnd(seed);
    TBoardHoles b;
    b.ctx.BoardHeight = 200000;
    // Crowded on a coarse grid: many coinciding, nested and ties of distance.
    const int n = 50 + int(rnd() % 400);
    for (int i = 0; i < n; ++i) {
      const float x = float(rnd() % 40) * 2500, y = -float(rnd() % 40) * 2500;
      b.Add(Hole(x, y, 1000 + 500 * double(rnd() % 8)));
    }
    if (seed % 5 == 0) b.Add(Hole(40000000, -100000, 3000));  // out of reach
    // Radii of 1000 to 4500 give diameters from 2000 to 9000. At 0.2 mm these merge into tools of
    // 2000, 4000, 6000 and 8000, for example 3000 and 5000 both becoming 4000, so one tool mixes
    // real sizes.
    for (const int rounding : {DrillRoundNone, DrillRound02mm}) {
      SCOPED_TRACE(rounding);
      const TDrillTools want = LiteralCollect(b.ctx, b.list, rounding);
      const TDrillTools got = b.Collect(rounding);
      // Must stop here on a mismatch, since the loop indexes both results by the same t.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(got[t].Diameter, want[t].Diameter);
        EXPECT_EQ(got[t].Pads, want[t].Pads);
      }
    }
  }
}

}  // namespace
