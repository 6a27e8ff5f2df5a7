/*
 * Checks the rules that decide on which layers an object lies, whether it is shown, and whether
 * two objects share a layer. Visibility builds up in steps: the board record answers for a layer,
 * a through pad then asks for the copper layers together, and a cut-out also depends on the active
 * layer and its ground plane. Membership of a layer is separate from this and follows the
 * context's inner layer switch instead of the visibility bytes.
 */
#include "model/layer_tests.h"

#include <gtest/gtest.h>

#include "model/board_list.h"
#include "model/geometry.h"
#include "model/layers.h"

namespace {

TObjektPtr Track(uint8_t layer) {
  auto p = NewObjekt();
  InitTrack(*p, 2000, layer);
  AddPoint(*p, MakeFloatPoint(0, 0));
  AddPoint(*p, MakeFloatPoint(1000, 0));
  return p;
}

// With via set, the layer passed in is only where the pad is stored; the tests expect it to count
// on the other copper layers too.
TObjektPtr Pad(uint8_t layer, bool via) {
  auto p = NewObjekt();
  InitPad(*p, MakeFloatPoint(0, 0), layer, 8000, 4000, PadRound);
  p->Via = via;
  return p;
}

class LayerTests : public ::testing::Test {
 protected:
  TContext ctx;
  TPlatine board;  // layers 5 and 6 hidden, as on a new board
};

TEST_F(LayerTests, LayerVisibilityFollowsTheBoardRecordExceptLayerZeroAndPhotoView) {
  // The record has no entry for layer 0, so layer n is found at index n - 1. The first byte is C1
  // and the fifth is I1.
  board.LayerVisible = {1, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(IsLayerVisible(ctx, board, 0));
  EXPECT_TRUE(IsLayerVisible(ctx, board, LayerC1));
  EXPECT_FALSE(IsLayerVisible(ctx, board, LayerS1));
  EXPECT_FALSE(IsLayerVisible(ctx, board, LayerI1));
  EXPECT_FALSE(IsLayerVisible(ctx, board, 8));  // no such layer: no byte read past the record
  // Photo view overrides the record: S1 and I2 have a 0 byte and are shown all the same.
  ctx.PhotoViewActive = true;
  EXPECT_TRUE(IsLayerVisible(ctx, board, LayerS1));
  EXPECT_TRUE(IsLayerVisible(ctx, board, LayerI2));
}

TEST_F(LayerTests, ProjectOverloadReadsTheCurrentBoard) {
  TProjekt projekt;
  // Layer 0 is visible even in a project without a board, while the other layers need a record to
  // look in.
  EXPECT_TRUE(IsLayerVisible(ctx, projekt, 0));
  EXPECT_FALSE(IsLayerVisible(ctx, projekt, LayerC1));  // no board yet
  NewBoard(ctx, projekt, "A", 100000, 100000);
  CurrentBoard(projekt)->Platine.LayerVisible[LayerC2 - 1] = 0;
  EXPECT_TRUE(IsLayerVisible(ctx, projekt, LayerC1));
  EXPECT_FALSE(IsLayerVisible(ctx, projekt, LayerC2));
}

TEST_F(LayerTests, ThroughPadIsShownWhileAnyCopperLayerIs) {
  board.LayerVisible = {0, 1, 0, 1, 1, 0, 1};  // of the copper only I1 shown
  EXPECT_TRUE(IsObjektLayerVisible(ctx, board, *Pad(LayerC2, true)));
  EXPECT_FALSE(IsObjektLayerVisible(ctx, board, *Pad(LayerC2, false)));
  // The copper bytes, at indexes 0, 2, 4 and 5, are now all 0. The bytes left at 1 belong to other
  // layers and can't keep the via visible.
  board.LayerVisible = {0, 1, 0, 1, 0, 0, 1};
  EXPECT_FALSE(IsObjektLayerVisible(ctx, board, *Pad(LayerC2, true)));
  EXPECT_TRUE(IsObjektLayerVisible(ctx, board, *Track(LayerS1)));
}

TEST_F(LayerTests, CutoutIsShownOnlyOnTheActiveLayerWithItsPlaneOn) {
  auto cut = Track(LayerC1);
  cut->Cutout = true;
  struct Case {
    uint8_t active;
    bool plane;
    bool shown;
  };
  // The third case has the planes of both layers on and still hides the cut-out, because the
  // active layer is C2 and the cut-out lies on C1.
  for (const Case c : {Case{LayerC1, true, true}, Case{LayerC1, false, false}, Case{LayerC2, true, false}}) {
    SCOPED_TRACE(testing::Message() << "active " << int(c.active) << " plane " << c.plane);
    ctx.ActiveLayer = c.active;
    ctx.AutoGroundPlane = {};
    ctx.AutoGroundPlane[LayerC1] = c.plane;
    ctx.AutoGroundPlane[LayerC2] = true;
    EXPECT_EQ(IsObjektVisible(ctx, board, *cut), c.shown);
  }
  ctx.ActiveLayer = LayerC2;
  // An ordinary track does not depend on the active layer; that condition is for cut-outs.
  EXPECT_TRUE(IsObjektVisible(ctx, board, *Track(LayerC1)));
  board.LayerVisible[LayerC1 - 1] = 0;
  ctx.ActiveLayer = LayerC1;
  ctx.AutoGroundPlane[LayerC1] = true;
  EXPECT_FALSE(IsObjektVisible(ctx, board, *cut));  // hidden layer hides the cut-out too
}

TEST_F(LayerTests, ObjektOnVisibleLayer) {
  // C1 and S1 are shown and C2 is hidden, so the via's own layer is off while another copper layer
  // is on.
  board.LayerVisible = {1, 1, 0, 1, 0, 0, 1};
  auto track = Track(LayerC1);
  auto via = Pad(LayerC2, true);
  // Two conditions must hold together: the object lies on the layer asked for, and that layer is
  // visible.
  EXPECT_TRUE(IsObjektOnVisibleLayer(ctx, board, *track, LayerC1));
  EXPECT_FALSE(IsObjektOnVisibleLayer(ctx, board, *track, LayerS1));
  EXPECT_TRUE(IsObjektOnVisibleLayer(ctx, board, *via, LayerC1));   // its own layer hidden
  EXPECT_FALSE(IsObjektOnVisibleLayer(ctx, board, *via, LayerC2));  // hidden
  EXPECT_FALSE(IsObjektOnVisibleLayer(ctx, board, *via, LayerS1));  // no copper
}

TEST_F(LayerTests, ThroughPadsBelongToTheCopperLayersThatExist) {
  auto via = Pad(LayerC1, true);
  auto plain = Pad(LayerC1, false);
  for (const bool inner : {false, true}) {
    SCOPED_TRACE(inner ? "inner layers" : "two layers");
    ctx.InnerLayers = inner;
    EXPECT_TRUE(ObjektOnLayer(ctx, *via, LayerC1));
    EXPECT_TRUE(ObjektOnLayer(ctx, *via, LayerC2));
    // The inner layers count for a through pad only while the context has them switched on; C1 and
    // C2 count in both passes.
    EXPECT_EQ(ObjektOnLayer(ctx, *via, LayerI1), inner);
    EXPECT_EQ(ObjektOnLayer(ctx, *via, LayerI2), inner);
    EXPECT_FALSE(ObjektOnLayer(ctx, *via, LayerS1));
    EXPECT_TRUE(ObjektOnLayer(ctx, *plain, LayerC1));
    EXPECT_FALSE(ObjektOnLayer(ctx, *plain, LayerC2));
  }
  // A pad flagged Via on silkscreen is no through pad.
  EXPECT_FALSE(ObjektOnLayer(ctx, *Pad(LayerS1, true), LayerC1));
}

// No context is passed here, so a via shares I2 whether or not inner layers are in use. Two
// objects on the same silkscreen also count as sharing, despite the name.
TEST_F(LayerTests, ShareCopperLayer) {
  struct Case {
    const char* name;
    TObjektPtr a, b;
    bool share;
  };
  Case cases[] = {
      {"equal layers", Track(LayerC1), Track(LayerC1), true},
      {"different layers", Track(LayerC1), Track(LayerC2), false},
      {"equal silkscreen", Track(LayerS1), Track(LayerS1), true},
      {"via and copper", Pad(LayerC2, true), Track(LayerC1), true},
      {"via and inner copper", Pad(LayerC2, true), Track(LayerI2), true},
      {"copper and via", Track(LayerC1), Pad(LayerC2, true), true},
      {"via and silkscreen", Pad(LayerC2, true), Track(LayerS2), false},
      {"two vias", Pad(LayerC1, true), Pad(LayerC2, true), true},
  };
  // The cases own their objects, so the loop goes through them by reference.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShareCopperLayer(*c.a, *c.b), c.share);
  }
}

}  // namespace
