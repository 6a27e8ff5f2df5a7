/*
 * Checks which objects form one electrical net, found by walking from a start object over touching
 * copper, through pads, along rubber bands and across ground planes. The Connectivity fixture
 * holds hand-placed boards; its Net clears the selection, runs SelectNet and returns the selected
 * indices. Selected is both the result and the mark for objects already visited, so it has to be
 * reset before each independent walk. The random tests build equal boards from one seed and
 * compare SelectNet and PartitionNets with TLiteralWalk, a slow walk that tests pair by pair.
 */
#include "model/connectivity.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "model/geometry.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

// ------------------------------------------------------------ fixtures

TObjektPtr Track(float x0, float y0, float x1, float y1, uint8_t layer, int32_t clearance = 0) {
  auto p = NewObjekt();
  // A width of 4000 gives copper 2000 to each side of the line and, with the round ends, 2000
  // beyond each end point. Tests that need a gap have to leave more than that.
  InitTrack(*p, 4000, layer);
  AddPoint(*p, MakeFloatPoint(x0, y0));
  AddPoint(*p, MakeFloatPoint(x1, y1));
  p->Clearance = clearance;
  return p;
}

TObjektPtr Pad(float x, float y, uint8_t layer, bool via = false, int32_t clearance = 0,
               bool thermal = false) {
  auto p = NewObjekt();
  // The outer radius is 8000 and the hole 4000. Were both equal, no copper would be left and the
  // walk would treat the pad as a bare hole.
  InitPad(*p, MakeFloatPoint(x, y), layer, 8000, 4000, PadRound);
  p->Via = via;
  p->Clearance = clearance;
  p->Thermal = thermal;
  return p;
}

TObjektPtr Zone(std::vector<TFloatPoint> pts, uint8_t layer) {
  auto p = NewObjekt();
  InitZone(*p, 1000, layer);
  // The edge from the last point back to the first is implied, so callers pass each corner once.
  p->Points.assign(pts.begin(), pts.end());
  return p;
}

TObjektPtr Box(float x0, float y0, float x1, float y1, uint8_t layer) {
  return Zone({MakeFloatPoint(x0, y0), MakeFloatPoint(x1, y0), MakeFloatPoint(x1, y1), MakeFloatPoint(x0, y1)},
              layer);
}

void Link(TObjekt& a, TObjekt& b) {
  // A rubber band is recorded at both ends, so that a walk can follow it from either pad.
  a.Links.push_back(&b);
  b.Links.push_back(&a);
}

std::vector<int> SelectedPositions(const TObjektList& list) {
  std::vector<int> r;
  // Indices come out in ascending order, which is why the expected lists in the tests are written
  // in that order and not in the order of the walk.
  for (int i = 0; i < int(list.size()); ++i)
    if (list[i]->Selected) r.push_back(i);
  return r;
}

using TRects = std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>;

class Connectivity : public ::testing::Test {
 protected:
  Connectivity() {
    ctx.BoardWidth = 1000000;
    ctx.BoardHeight = 500000;
    ctx.ViewZoom = 0.1;
    host.Invalidate = [this](TIntRect r, int) { repaints.emplace_back(r.Left, r.Top, r.Right, r.Bottom); };
  }
  int Add(TObjektPtr p) {
    // The list takes ownership. The returned index stays valid because the tests append objects
    // and do not remove or reorder them.
    list.push_back(std::move(p));
    return int(list.size()) - 1;
  }
  std::vector<int> Net(int index) {
    // Objects left selected by an earlier call would stop the new walk, and old repaints would be
    // counted again.
    for (auto& p : list) p->Selected = false;
    repaints.clear();
    SelectNet(ctx, host, list, index);
    return SelectedPositions(list);
  }
  TContext ctx;
  TSelectionHost host;
  TRects repaints;
  TObjektList list;
};

// ------------------------------------------------------------ the cases that matter

TEST_F(Connectivity, CrossingTracksJoinOnlyOnOneLayerOrThroughAPad) {
  // Track a runs along y = -100000 and is crossed by b at x = 200000 and by c at x = 250000. Track
  // b shares its layer and joins; c lies on the other layer and stays apart although the lines
  // cross.
  const int a = Add(Track(100000, -100000, 300000, -100000, LayerC1));
  const int b = Add(Track(200000, -50000, 200000, -150000, LayerC1));
  const int c = Add(Track(250000, -50000, 250000, -150000, LayerC2));
  const int d = Add(Track(400000, -100000, 500000, -100000, LayerC2));  // apart
  EXPECT_EQ(Net(a), (std::vector<int>{a, b}));
  EXPECT_EQ(Net(c), (std::vector<int>{c}));
  // The through pad sits exactly where a and c cross, so it touches both and merges their nets; b
  // comes along through a.
  const int via = Add(Pad(250000, -100000, LayerC1, true));
  EXPECT_EQ(Net(a), (std::vector<int>{a, b, c, via}));
  EXPECT_EQ(Net(c), (std::vector<int>{a, b, c, via}));
  EXPECT_EQ(Net(d), (std::vector<int>{d}));
  // A plain pad on layer 1 joins nothing on layer 3.
  list[via]->Via = false;
  EXPECT_EQ(Net(c), (std::vector<int>{c}));
}

TEST_F(Connectivity, PadWithClearanceJoinsThePlaneOnlyThroughThermalSpokes) {
  // With a plane on the layer, objects without clearance belong to it directly. The pad and the
  // SMD pad each have a gap of 4000 around them, so they need spokes to reach it.
  ctx.AutoGroundPlane[LayerC1] = true;
  const int track = Add(Track(100000, -100000, 150000, -100000, LayerC1));
  const int pad = Add(Pad(600000, -300000, LayerC1, false, 4000, false));
  const int smd = [&] {
    auto s = NewObjekt();
    InitSmdPad(*s, MakeFloatPoint(800000, -300000), 12000, 8000, LayerC1);
    s->Clearance = 4000;
    return Add(std::move(s));
  }();
  EXPECT_EQ(Net(track), (std::vector<int>{track}));
  EXPECT_EQ(Net(pad), (std::vector<int>{pad}));
  list[pad]->Thermal = true;
  list[smd]->Thermal = true;
  EXPECT_EQ(Net(track), (std::vector<int>{track, pad, smd}));
  EXPECT_EQ(Net(smd), (std::vector<int>{track, pad, smd}));
  // The plane of another layer does nothing for layer 1.
  ctx.AutoGroundPlane[LayerC1] = false;
  ctx.AutoGroundPlane[LayerC2] = true;
  EXPECT_EQ(Net(track), (std::vector<int>{track}));
}

TEST_F(Connectivity, IslandsCutApartByACutoutAreSeparateNets) {
  ctx.AutoGroundPlane[LayerC1] = true;
  const int left = Add(Pad(200000, -250000, LayerC1));
  const int left2 = Add(Track(300000, -50000, 350000, -50000, LayerC1));
  const int right = Add(Pad(800000, -250000, LayerC1));
  // The box runs from 10000 above the top edge to 10000 below the bottom edge of the 500000 high
  // board. If it ended inside the board, the plane would flow around it and stay one piece.
  auto cut = Box(480000, 10000, 520000, -510000, LayerC1);
  cut->Cutout = true;
  const int c = Add(std::move(cut));
  EXPECT_EQ(Net(left), (std::vector<int>{left, left2}));
  EXPECT_EQ(Net(right), (std::vector<int>{right}));
  // A walk may start at the cut-out; it never enters one.
  EXPECT_EQ(Net(c), (std::vector<int>{c}));
}

TEST_F(Connectivity, RubberBandsAreFollowedOnlyInATestThatAsksForThem) {
  const int a = Add(Pad(100000, -100000, LayerC1));
  const int b = Add(Pad(500000, -100000, LayerC1));
  const int t = Add(Track(500000, -100000, 600000, -100000, LayerC1));
  // The pads are 400000 apart and there is no plane, so the link is the one way from a to b. Track
  // t starts on b and shows that the walk goes on from the far end of the band.
  Link(*list[a], *list[b]);
  struct Case {
    bool testRubberBands, connTest;
    std::vector<int> net;
  };
  for (const Case& c : {Case{false, false, {a}}, Case{true, false, {a}}, Case{false, true, {a}},
                        Case{true, true, {a, b, t}}}) {
    SCOPED_TRACE(testing::Message() << c.testRubberBands << c.connTest);
    ctx.TestRubberBands = c.testRubberBands;
    ctx.ConnTestActive = c.connTest;
    EXPECT_EQ(Net(a), c.net);
  }
}

// ------------------------------------------------------------ walk rules

TEST_F(Connectivity, BarriersAreNeverEntered) {
  const int start = Add(Track(100000, -100000, 300000, -100000, LayerC1));
  // Each of the next four objects lies across the start track on its own layer, so geometry alone
  // would join it. What keeps it out is its kind.
  auto cut = Track(150000, -50000, 150000, -150000, LayerC1);
  cut->Cutout = true;
  Add(std::move(cut));
  auto mask = Box(190000, -90000, 210000, -110000, LayerC1);
  mask->MaskOnly = true;
  Add(std::move(mask));
  auto hole = Pad(250000, -100000, LayerC1);
  // Setting the hole radius equal to the outer radius leaves a pad without copper.
  hole->Size.Y = hole->Size.X;
  Add(std::move(hole));
  auto label = NewObjekt();
  InitText(*label, MakeFloatPoint(280000, -100000), "R1", 0, 10000, 1, 1, LayerC1, false, false);
  label->Strokes.push_back(Track(280000, -110000, 280000, -90000, LayerC1));
  label->Form = 1;
  label->Fill = false;  // hidden name label
  Add(std::move(label));
  const int shown = Add(Track(120000, -100000, 120000, -140000, LayerC1));
  EXPECT_EQ(Net(start), (std::vector<int>{start, shown}));
  // Indices 1 to 4 are the cut-out, the mask zone, the hole and the label, in the order added.
  // This makes sure they were left out as barriers and not because of a slip in their placement.
  ASSERT_TRUE(IsNetBarrier(*list[1]) && IsNetBarrier(*list[2]) && IsNetBarrier(*list[3]) &&
              IsNetBarrier(*list[4]));
}

TEST_F(Connectivity, SelectedObjectsStopTheWalkAndTextStrokesFollowTheirText) {
  const int a = Add(Track(100000, -100000, 200000, -100000, LayerC1));
  const int b = Add(Track(200000, -100000, 300000, -100000, LayerC1));
  const int c = Add(Track(300000, -100000, 400000, -100000, LayerC1));
  auto text = NewObjekt();
  InitText(*text, MakeFloatPoint(400000, -100000), "X", 0, 10000, 1, 1, LayerC1, false, false);
  text->Strokes.push_back(Track(400000, -100000, 400000, -120000, LayerC1));
  const int t = Add(std::move(text));
  list[b]->Selected = true;
  TGroundPlaneBitmaps planes;
  // SelectConnected is called directly because Net would first clear the selection of b, which is
  // the very thing that has to stop the walk.
  SelectConnected(ctx, host, list, a, planes);
  EXPECT_EQ(SelectedPositions(list), (std::vector<int>{a, b}));
  EXPECT_EQ(repaints.size(), 1u);  // only a was walked
  EXPECT_EQ(Net(c), (std::vector<int>{a, b, c, t}));
  EXPECT_TRUE(list[t]->Strokes[0]->Selected);
}

TEST_F(Connectivity, DesignRuleNetsAreNotWalkedAgain) {
  const int a = Add(Track(100000, -100000, 200000, -100000, LayerC1));
  const int b = Add(Track(200000, -100000, 300000, -100000, LayerC1));
  Add(Track(300000, -100000, 400000, -100000, LayerC1));
  // Any entry marks b as already assigned to a design-rule net. It matters only while DrcRunning
  // is set: then b blocks the chain and the third track is out of reach too.
  list[b]->DrcNet.push_back(list[b].get());
  EXPECT_EQ(Net(a), (std::vector<int>{0, 1, 2}));
  ctx.DrcRunning = true;
  EXPECT_EQ(Net(a), (std::vector<int>{a}));
}

TEST_F(Connectivity, RepaintsEveryWalkedObjectOnceExceptInTheAutorouter) {
  const int a = Add(Track(100000, -100000, 200000, -100000, LayerC1));
  Add(Track(200000, -100000, 300000, -100000, LayerC1));
  Add(Pad(300000, -100000, LayerC2, true));
  Add(Track(300000, -100000, 300000, -200000, LayerC2));
  Net(a);
  TRects expected;
  // The expected rectangles come from InvalidateObjekt itself, called once per object with a
  // separate host. All four objects are in one net, so a repaint left out or doubled by the walk
  // shows up as a difference.
  for (auto& p : list) {
    TSelectionHost one;
    one.Invalidate = [&](TIntRect r, int target) {
      EXPECT_EQ(target, RepaintMainView);
      expected.emplace_back(r.Left, r.Top, r.Right, r.Bottom);
    };
    InvalidateObjekt(ctx, one, *p);
  }
  // The order of the walk is not part of the contract, so both sides are sorted before they are
  // compared.
  std::sort(repaints.begin(), repaints.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(repaints, expected);
  ctx.ToolMode = ToolAutoroute;
  EXPECT_EQ(Net(a).size(), 4u);
  EXPECT_TRUE(repaints.empty());
}

TEST_F(Connectivity, ThroughPadsReachInnerLayersOnlyWhenTheyExist) {
  const int via = Add(Pad(100000, -100000, LayerC1, true));
  const int inner = Add(Track(100000, -100000, 200000, -100000, LayerI1));
  // Both objects share a point, so the flag alone decides whether the through pad has copper on
  // the inner layer.
  ctx.InnerLayers = false;
  EXPECT_EQ(Net(via), (std::vector<int>{via}));
  ctx.InnerLayers = true;
  EXPECT_EQ(Net(via), (std::vector<int>{via, inner}));
}

TEST_F(Connectivity, StartOutsideTheListDoesNothing) {
  Add(Track(100000, -100000, 200000, -100000, LayerC1));
  // The list has one object, so -1 and 1 are the nearest indices on either side of the valid
  // range.
  EXPECT_TRUE(Net(-1).empty());
  EXPECT_TRUE(Net(1).empty());
  EXPECT_TRUE(repaints.empty());
}

TEST_F(Connectivity, PlaneBitmapIsBuiltOncePerLayerAndOnlyWhenNeeded) {
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.AutoGroundPlane[LayerC2] = true;
  // Many plane members on layer 1, all in one plane; nothing waits on layer 3.
  for (int i = 0; i < 20; ++i) Add(Track(50000 + i * 40000, -100000, 60000 + i * 40000, -100000, LayerC1));
  const int lone = Add(Track(50000, -400000, 60000, -400000, LayerC2));
  // The tracks are 10000 long and start 40000 apart. With their round ends 26000 remains between
  // neighbours, so the plane is their one connection and each track found makes the walk consult
  // the bitmap.
  int renders1 = 0, renders3 = 0;
  TPlaneRenderer counting = OutlinePlaneRenderer();
  // The original function is copied before the member is replaced; calling it through the member
  // would make the counting lambda call itself.
  const auto base = counting.DrawObjektClearance;
  counting.DrawObjektClearance = [&](TContext& c, QPainter& painter, TObjekt& p) {
    if (&p == list[0].get()) ++renders1;
    if (&p == list[lone].get()) ++renders3;
    base(c, painter, p);
  };
  {
    TGroundPlaneBitmaps planes(counting);
    SelectConnected(ctx, host, list, 0, planes);
    EXPECT_TRUE(planes.Built(LayerC1));
    EXPECT_FALSE(planes.Built(LayerC2));  // the only member there is not reached
  }
  // Track 0 is drawn once per build of the bitmap, so one call means that all 20 members shared a
  // single build.
  EXPECT_EQ(renders1, 1);
  EXPECT_EQ(renders3, 0);
  EXPECT_EQ(SelectedPositions(list).size(), 20u);
}

TEST_F(Connectivity, TouchTestUsesTheLayersSpokes) {
  ctx.AutoGroundPlane[LayerC1] = true;
  auto via = Pad(500000, -250000, LayerC2, true, 4000, true);
  // Ends within the top spoke (which reaches 12,500 up), clear of the pad.
  auto t1 = Track(500000, -250000 + 11000, 500000, -250000 + 30000, LayerC1);
  auto t3 = Track(500000, -250000 + 11000, 500000, -250000 + 30000, LayerC2);
  // At width 1000 the tracks reach down to 11000 - 500 = 10500 above the centre: beyond the pad's
  // radius of 8000, but below the spoke's end at 12500.
  t1->Width = t3->Width = 1000;
  EXPECT_TRUE(ObjektsTouchOnLayer(ctx, *via, *t1, LayerC1));
  EXPECT_FALSE(ObjektsTouchOnLayer(ctx, *via, *t3, LayerC2));  // no plane, no spokes there
  EXPECT_EQ(ctx.ActiveLayer, 3);
  // Far apart: decided by the bounds without building outlines.
  auto far = Track(100000, -50000, 110000, -50000, LayerC1);
  EXPECT_FALSE(ObjektsTouchOnLayer(ctx, *t1, *far, LayerC1));
  // Outline is still null, which shows that the bounds settled the question before any outline was
  // made.
  EXPECT_EQ(far->Outline, nullptr);
}

// ------------------------------------------------------------ against the plain walk

// The walk in its plainest form: recursive, every object tested
// against every other, one plane test per pair.
struct TLiteralWalk {
  TContext& ctx;
  const TSelectionHost& host;
  TObjektList& list;
  TGroundPlaneBitmaps& planes;

  int IndexOf(const TObjekt* p) const {
    // A linear search is good enough for the small test boards. Linked pads must be in the list,
    // since the caller uses the result as an index without looking for -1.
    for (int i = 0; i < int(list.size()); ++i)
      if (list[i].get() == p) return i;
    return -1;
  }
  static void Select(TObjekt& p) {
    p.Selected = true;
    // Strokes are not in the list themselves, so they have to take over the state of their text
    // here.
    for (auto& s : p.Strokes) s->Selected = true;
  }
  void SelectConnected(int index) {
    TObjekt& p = *list[index];
    // Marking comes before any recursion. Callers pass on just unselected objects, so each object
    // is walked at most once and the recursion ends even where tracks form a ring.
    Select(p);
    if (ctx.TestRubberBands && ctx.ConnTestActive && IsPadKind(p))
      for (TObjekt* l : p.Links)
        if (!l->Selected) {
          // No barrier test is made on this way, so a band can lead into a bare hole that touching
          // copper would not enter.
          Select(*l);
          SelectConnected(IndexOf(l));
        }
    if (ctx.ToolMode != ToolAutoroute) InvalidateObjekt(ctx, host, p);
    for (int k = 0; k < int(list.size()); ++k) {
      TObjekt& r = *list[k];
      // Objects already in the net and barriers are dropped before the costly outline test. While
      // a design-rule check runs, objects that already have a net count as barriers too.
      if (r.Selected || !ShareCopperLayer(p, r) || r.Cutout || IsMaskOnlyZone(r) || IsHoleOnly(r) ||
          IsHiddenLabel(r) || (ctx.DrcRunning && !r.DrcNet.empty()))
        continue;
      for (uint8_t layer : CopperLayers)
        if (ObjektOnLayer(ctx, p, layer) && ObjektOnLayer(ctx, r, layer) &&
            ObjektsTouchOnLayer(ctx, p, r, layer)) {
          // One common layer is enough. The recursion has walked k completely, so further layers
          // could add nothing.
          SelectConnected(k);
          break;
        }
    }
    // An object with clearance is cut out of the plane around it. Only a pad with thermal spokes
    // bridges that gap, so for all others the walk ends here.
    if (p.Clearance != 0 && !(IsPadKind(p) && p.Thermal)) return;
    if (p.Cutout || IsMaskOnlyZone(p) || IsHoleOnly(p)) return;
    for (uint8_t layer : CopperLayers)
      if (ObjektOnLayer(ctx, p, layer) && ctx.AutoGroundPlane[layer]) SelectGroundPlaneNet(p, layer);
  }
  void SelectGroundPlaneNet(TObjekt& p, uint8_t layer) {
    for (int k = 0; k < int(list.size()); ++k) {
      TObjekt& q = *list[k];
      // These conditions differ from those for touching objects: hidden labels and objects with a
      // design-rule net are not dropped here, so a plane can still bring them into a net.
      if (q.Selected || q.Cutout || IsMaskOnlyZone(q) || IsHoleOnly(q) || !ObjektOnLayer(ctx, q, layer))
        continue;
      if (q.Clearance != 0 && !(IsPadKind(q) && q.Thermal)) continue;
      // The bitmap is asked for only once a candidate has passed the cheap tests, and it has to
      // exist before IsLayerConnected reads it.
      planes.Ensure(ctx, list, layer);
      if (IsLayerConnected(ctx, planes, layer, p, q)) SelectConnected(k);
    }
  }
};

// Random boards of every kind of object; the same seed gives the same board.
class TRandomBoard {
 public:
  // All draws come from this one generator, so adding, removing or reordering a draw changes
  // everything that follows on the board.
  explicit TRandomBoard(uint32_t seed) : rnd_(seed) {}

  void Fill(TContext& ctx, TObjektList& list, int n) {
    ctx.BoardWidth = 400000;
    ctx.BoardHeight = 300000;
    ctx.ViewZoom = 0.1;
    ctx.InnerLayers = Chance(50);
    for (uint8_t layer : CopperLayers) ctx.AutoGroundPlane[layer] = Chance(50);
    ctx.TestRubberBands = Chance(50);
    ctx.ConnTestActive = Chance(50);
    ctx.DrcRunning = Chance(20);
    ctx.ActiveLayer = Chance(50) ? LayerC1 : LayerC2;
    ctx.ToolMode = Chance(10) ? uint8_t(ToolAutoroute) : uint8_t(ToolTest);
    for (int i = 0; i < n; ++i) list.push_back(Objekt());
    std::vector<TObjekt*> pads;
    for (auto& p : list)
      if (IsPadKind(*p)) pads.push_back(p.get());
    // Up to a third as many links as pads are made, and none with fewer than two pads. Both ends
    // are drawn freely, so a pad may be linked to itself or twice to another; the walks have to
    // cope with both.
    for (std::size_t i = 0; pads.size() > 1 && i < pads.size() / 3; ++i)
      Link(*pads[Below(int(pads.size()))], *pads[Below(int(pads.size()))]);
    for (auto& p : list) {
      // About 3 in 100 objects start out selected and so stand in the way of a walk; the chosen
      // start object can be one of them.
      p->Selected = Chance(3);
      if (Chance(5)) p->DrcNet.push_back(p.get());
    }
  }

 private:
  // n must be above zero, since it is the divisor.
  int Below(int n) { return int(rnd_() % uint32_t(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  float X() { return float(Below(400000)); }
  float Y() { return -float(Below(300000)); }
  uint8_t Layer() {
    static const uint8_t layers[] = {LayerC1, LayerC1, LayerC2, LayerC2, LayerI1, LayerI2, LayerS1};
    // The two entries for LayerC1 and LayerC2 give each of them 2 chances in 7, against 1 in 7 for
    // the others, so that enough objects meet on one layer.
    return layers[Below(7)];
  }
  // Zero, in 40 of 100 cases, makes an object a direct member of the plane. The others get 1000 to
  // 5000 in steps of 1000.
  int32_t Clearance() { return Chance(40) ? 0 : 1000 * (1 + Below(5)); }

  TObjektPtr Objekt() {
    auto p = NewObjekt();
    // The limits below give 40% tracks, 22% pads, 15% SMD pads, 10% zones, 8% circles and 5%
    // texts.
    const int kind = Below(100);
    if (kind < 40) {
      InitTrack(*p, 1000 + 500 * Below(6), Layer());
      const float x = X(), y = Y();
      AddPoint(*p, MakeFloatPoint(x, y));
      // Counting down from 0, 1 or 2 adds one to three points, each within 30000 of the first
      // point and not of the one before.
      for (int k = Below(3); k >= 0; --k)
        AddPoint(*p, MakeFloatPoint(x + float(Below(60000)) - 30000, y + float(Below(60000)) - 30000));
    } else if (kind < 62) {
      InitPad(*p, MakeFloatPoint(X(), Y()), Layer(), 3000 + Below(6000), 1500, uint8_t(1 + Below(9)));
      p->Via = Chance(50);
      p->Thermal = Chance(50);
      if (Chance(10)) p->Size.Y = p->Size.X;  // hole only
      if (Chance(30)) {
        // A context of its own carries the angle, so the settings of the board under test stay as
        // drawn.
        TContext turn;
        turn.RotationAngle = Below(360);
        RotateObjekt(turn, *p, p->Pos);
      }
    } else if (kind < 77) {
      InitSmdPad(*p, MakeFloatPoint(X(), Y()), 4000 + Below(10000), 4000 + Below(10000), Layer());
      p->Thermal = Chance(50);
      p->Spokes = int32_t(rnd_() & 0xFF);
    } else if (kind < 87) {
      InitZone(*p, 1000, Layer());
      const float x = X(), y = Y();
      // The limit is drawn again at every pass. The first three points are certain, a fourth
      // follows in 2 of 3 cases and a fifth after that in 1 of 3, so a zone has 3 to 5 points.
      for (int k = 0; k < 3 + Below(3); ++k)
        AddPoint(*p, MakeFloatPoint(x + float(Below(50000)), y - float(Below(50000))));
      p->Cutout = Chance(25);
      p->MaskOnly = Chance(15);
    } else if (kind < 95) {
      InitCircle(*p, MakeFloatPoint(X(), Y()), 5000 + Below(15000), Below(4000), Layer());
      p->Fill = Chance(30);
      if (Chance(50)) p->Width = 1000 * Below(360);
    } else {
      const float x = X(), y = Y();
      InitText(*p, MakeFloatPoint(x, y), "T", 0, 10000, 1, 1, Layer(), false, false);
      // The stroke uses the layer the text was given; a fresh draw would often put them on
      // different layers.
      p->Strokes.push_back(Track(x, y, x + 5000, y + 8000, p->Layer));
      p->Strokes.back()->Width = 1500;
      // Form 1 together with Fill off makes a hidden name label, which is a barrier. That happens
      // for about 15% of the texts.
      if (Chance(30)) p->Form = 1;
      p->Fill = Chance(50);
    }
    p->Clearance = Clearance();
    return p;
  }

  std::mt19937 rnd_;
};

TEST(ConnectivityRandom, SameSelectionAndRepaintsAsThePlainWalk) {
  int nontrivial = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TContext ctxA, ctxB;
    TObjektList a, b;
    TRandomBoard(seed).Fill(ctxA, a, 150);
    TRandomBoard(seed).Fill(ctxB, b, 150);
    TRects ra, rb;
    TSelectionHost hostA, hostB;
    hostA.Invalidate = [&](TIntRect r, int) { ra.emplace_back(r.Left, r.Top, r.Right, r.Bottom); };
    hostB.Invalidate = [&](TIntRect r, int) { rb.emplace_back(r.Left, r.Top, r.Right, r.Bottom); };
    // The start moves by 7 with each seed and wraps at 150: seed 1 starts at object 7, seed 22 at
    // 154 % 150 = 4.
    const int start = int(seed * 7 % a.size());
    {
      TGroundPlaneBitmaps planes;
      // The plain walk runs on board a and SelectNet on board b. They need separate boards because
      // both write to Selected.
      TLiteralWalk{ctxA, hostA, a, planes}.SelectConnected(start);
    }
    SelectNet(ctxB, hostB, b, start);
    const auto selA = SelectedPositions(a), selB = SelectedPositions(b);
    EXPECT_EQ(selA, selB);
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t s = 0; s < a[i]->Strokes.size(); ++s)
        EXPECT_EQ(a[i]->Strokes[s]->Selected, b[i]->Strokes[s]->Selected);
    std::sort(ra.begin(), ra.end());
    std::sort(rb.begin(), rb.end());
    EXPECT_EQ(ra, rb);
    // Boards in autoroute mode repaint nothing and so do not count here, even if their net is
    // large.
    nontrivial += rb.size() > 2;
  }
  EXPECT_GT(nontrivial, 10);  // the boards are dense enough to test anything
}

bool OnCopper(const TContext& ctx, const TObjekt& p) {
  return std::any_of(std::begin(CopperLayers), std::end(CopperLayers),
                     [&](uint8_t l) { return ObjektOnLayer(ctx, p, l); });
}

// The partition is the walk repeated from every copper object not yet in a
// net, the nets found before standing in the way as selected objects do.
TEST(ConnectivityRandom, PartitionRepeatsTheWalkFromEveryObjectLeft) {
  for (uint32_t seed = 100; seed <= 130; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TContext ctx;
    TObjektList list;
    TRandomBoard(seed).Fill(ctx, list, 150);
    const std::vector<int> selectedBefore = SelectedPositions(list);
    const TNetPartition nets = PartitionNets(ctx, list);
    // PartitionNets may use the selection while it works, but has to hand it back as it was.
    EXPECT_EQ(SelectedPositions(list), selectedBefore);
    ASSERT_EQ(nets.NetOf.size(), list.size());

    for (auto& p : list) p->Selected = false;
    const TSelectionHost host;
    std::vector<std::vector<int>> expected;
    for (int i = 0; i < int(list.size()); ++i) {
      const TObjekt& p = *list[i];
      // An object already selected belongs to a net found earlier. The other conditions leave out
      // objects that cannot begin a net: barriers, those held by a design-rule net while a check
      // runs, and those without copper.
      if (p.Selected || IsNetBarrier(p) || (ctx.DrcRunning && !p.DrcNet.empty()) || !OnCopper(ctx, p)) continue;
      // The selection keeps growing from walk to walk, so the new net is what is selected now but
      // was not in this snapshot.
      const std::vector<bool> before = [&] {
        std::vector<bool> b;
        for (auto& q : list) b.push_back(q->Selected);
        return b;
      }();
      TGroundPlaneBitmaps planes;
      TLiteralWalk{ctx, host, list, planes}.SelectConnected(i);
      std::vector<int> net;
      for (int k = 0; k < int(list.size()); ++k)
        if (list[k]->Selected && !before[k]) net.push_back(k);
      expected.push_back(net);
    }
    // The order counts as well: nets are listed by the object they were started from, and the
    // members of each ascend.
    EXPECT_EQ(nets.Nets, expected);
    for (int i = 0; i < int(list.size()); ++i) {
      if (OnCopper(ctx, *list[i]) && !IsNetBarrier(*list[i]) && !(ctx.DrcRunning && !list[i]->DrcNet.empty())) {
        EXPECT_GE(nets.NetOf[i], 0) << i;
      }
      // Barriers may have a net too, for instance a hole reached along a rubber band. Where an
      // index is given, the net has to list the object; binary_search relies on the ascending
      // order.
      if (nets.NetOf[i] >= 0) {
        const auto& net = nets.Nets[nets.NetOf[i]];
        EXPECT_TRUE(std::binary_search(net.begin(), net.end(), i)) << i;
      }
    }
  }
}

// Without rubber bands (which may lead into a hole that no copper enters) a
// net is the same from each of its members.
TEST(ConnectivityRandom, PartitionNetIsTheNetOfEachMember) {
  for (uint32_t seed = 200; seed <= 215; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TContext ctx;
    TObjektList list;
    TRandomBoard(seed).Fill(ctx, list, 150);
    // Both settings would make the walk one-sided. A band can enter a hole that touching copper
    // does not enter, and a design-rule net blocks touching but not the way across a plane.
    ctx.TestRubberBands = false;
    ctx.DrcRunning = false;
    const TNetPartition nets = PartitionNets(ctx, list);
    const TSelectionHost host;
    for (std::size_t n = 0; n < nets.Nets.size(); ++n) {
      const std::vector<int>& net = nets.Nets[n];
      if (net.size() < 2) continue;
      // The first, middle and last member stand for the whole net, which keeps the number of walks
      // small. In a net of two, the middle one is also the last.
      for (int member : {net.front(), net[net.size() / 2], net.back()}) {
        // A barrier can be a member without being entered by touch, so a walk begun at one need
        // not give the same net.
        if (IsNetBarrier(*list[member])) continue;
        for (auto& p : list) p->Selected = false;
        SelectNet(ctx, host, list, member);
        EXPECT_EQ(SelectedPositions(list), net) << "net " << n << " from " << member;
      }
    }
  }
}

}  // namespace
