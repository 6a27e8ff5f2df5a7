/*
 * Checks how the ground plane of a layer is rendered into a one-bit picture, and how the
 * connection between two pads is read from that picture. The tests build objects in board units,
 * render them and look at single pixels, where white is copper and black is gap. The connection
 * tests keep the pictures in a bitmap cache: they call Ensure for the layer first, and a query
 * then floods an island black, so earlier queries influence later ones. Further tests run the
 * flood fill alone on hand-made images and compare two renderers pixel by pixel.
 */
#include "model/ground_plane.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

// A 1,000,000 x 500,000 board: 5000 x 2500 pixels, 200 units per pixel.
constexpr int32_t BoardW = 1000000;
constexpr int32_t BoardH = 500000;
constexpr double UnitsPerPixel = 200;

// A round pad of radius 8000 with a 4000 drill, so 40 and 20 pixels at this scale. The tests below
// derive their probe points from these sizes.
TObjektPtr Pad(float x, float y, uint8_t layer, int32_t clearance, bool thermal) {
  auto p = NewObjekt();
  InitPad(*p, MakeFloatPoint(x, y), layer, 8000, 4000, PadRound);
  p->Clearance = clearance;
  p->Thermal = thermal;
  return p;
}

// A straight track 4000 wide, or 20 pixels. With the default clearance of 0 it asks for no gap
// around itself.
TObjektPtr Track(float x0, float y0, float x1, float y1, uint8_t layer, int32_t clearance = 0) {
  auto p = NewObjekt();
  InitTrack(*p, 4000, layer);
  AddPoint(*p, MakeFloatPoint(x0, y0));
  AddPoint(*p, MakeFloatPoint(x1, y1));
  p->Clearance = clearance;
  return p;
}

// The points replace the whole list of the new zone, in the order given, so the caller passes the
// corners in sequence around the area.
TObjektPtr Zone(std::vector<TFloatPoint> pts, uint8_t layer) {
  auto p = NewObjekt();
  InitZone(*p, 1000, layer);
  p->Points.assign(pts.begin(), pts.end());
  return p;
}

// A cut-out strip across the whole board height between x0 and x1.
TObjektPtr CutoutStrip(float x0, float x1, uint8_t layer) {
  // The strip sticks out 10000 units past the top and bottom edge. If it ended short of an edge, a
  // sliver of white could remain there and join the two halves.
  auto p = Zone({MakeFloatPoint(x0, 10000), MakeFloatPoint(x1, 10000), MakeFloatPoint(x1, -BoardH - 10000),
                 MakeFloatPoint(x0, -BoardH - 10000)},
                layer);
  p->Cutout = true;
  return p;
}

// A fresh board and an empty object list for each test. Only C1 has its automatic plane switched
// on; tests that render other layers do so by naming the layer.
class GroundPlane : public ::testing::Test {
 protected:
  GroundPlane() {
    ctx.BoardWidth = BoardW;
    ctx.BoardHeight = BoardH;
    ctx.AutoGroundPlane[LayerC1] = true;
  }
  // Hands the object to the list and returns a reference to it. The reference is to the object,
  // not to the list entry, so it survives further calls of Add, but not the removal of the object.
  TObjekt& Add(TObjektPtr p) {
    list.push_back(std::move(p));
    return *list.back();
  }
  // Colour of the pixel under a board point, by hand: 200 units a pixel, y down.
  bool WhiteAt(const QImage& img, double x, double y) {
    // Board y runs from 0 down to -BoardH, hence the minus sign. The point (510000, -250000)
    // becomes pixel (2550, 1250). The casts cut towards zero, so this suits only points on the
    // board.
    return IsPlanePixelWhite(img, int(x / UnitsPerPixel), int(-y / UnitsPerPixel));
  }
  TContext ctx;
  TObjektList list;
};

TEST(PlaneMapping, LongerSideIs5000PixelsAndBothAxesShareOneScale) {
  struct Case {
    int32_t w, h;
    int pw, ph;
  };
  // The shorter side is rounded: 1000000 of 3000000 gives 1666.67 and so 1667 pixels. The last
  // case would give 0.1 pixel and is held at 1, so a board with area has no empty bitmap.
  for (const Case c : {Case{1000000, 1000000, 5000, 5000}, Case{3000000, 1000000, 5000, 1667},
                       Case{1000000, 3000000, 1667, 5000}, Case{1600000, 1000000, 5000, 3125},
                       Case{50000, 1, 5000, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    TContext ctx;
    ctx.BoardWidth = c.w;
    ctx.BoardHeight = c.h;
    const TPlaneMapping m = PlaneBitmapMapping(ctx);
    EXPECT_EQ(m.Width, c.pw);
    EXPECT_EQ(m.Height, c.ph);
    // Rounding makes the two ratios differ slightly, and the smaller one must win so the board
    // fits in both directions. For 50000 x 1 they are 0.1 and 1, and the scale is 0.1.
    EXPECT_DOUBLE_EQ(m.PixelsPerUnit, std::min(double(c.pw) / c.w, double(c.ph) / c.h));
  }
}

TEST(PlaneMapping, BoardWithoutAreaGivesNoBitmapAndNoConnection) {
  TContext ctx;
  ctx.BoardHeight = 0;
  TObjektList list;
  list.push_back(Pad(0, 0, LayerC1, 0, false));
  EXPECT_TRUE(RenderLayerBitmap(ctx, list, LayerC1).isNull());
  TGroundPlaneBitmaps planes;
  EXPECT_EQ(planes.Ensure(ctx, list, LayerC1), nullptr);
  // The layer counts as built although there is no bitmap, so Built alone does not promise a
  // usable picture; the pointer from Ensure must be checked as well.
  EXPECT_TRUE(planes.Built(LayerC1));
  // Without a bitmap even a pad and itself are reported as not connected.
  EXPECT_FALSE(IsLayerConnected(ctx, planes, LayerC1, *list[0], *list[0]));
}

TEST(PlaneMapping, PointsOffTheBitmapHaveNoPixel) {
  TContext ctx;
  ctx.BoardWidth = BoardW;
  ctx.BoardHeight = BoardH;
  const TPlaneMapping m = PlaneBitmapMapping(ctx);
  int x = -1, y = -1;
  ASSERT_TRUE(PlanePixel(m, {500000, -250000}, x, y));
  EXPECT_EQ(x, 2500);
  EXPECT_EQ(y, 1250);
  ASSERT_TRUE(PlanePixel(m, {199, -1}, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // At -1 the pixel coordinate is -0.005. Cutting towards zero would make it pixel 0 and accept
  // the point, so the test pins down that it is refused.
  EXPECT_FALSE(PlanePixel(m, {-1, -100}, x, y));
  EXPECT_FALSE(PlanePixel(m, {100, 1}, x, y));
  // The far edges are exclusive: x = 1000000 would be pixel 5000, while the last one is 4999. In
  // the same way y = -500000 would be row 2500 of 0 to 2499.
  EXPECT_FALSE(PlanePixel(m, {BoardW, -100}, x, y));
  EXPECT_FALSE(PlanePixel(m, {100, -BoardH}, x, y));
}

TEST_F(GroundPlane, PadClearanceCutsARingThatThermalSpokesBridge) {
  const float cx = 500000, cy = -250000;
  // Radius 8000 (40 px), clearance 4000 (20 px): the gap runs from 40 to 60 px.
  TObjekt& pad = Add(Pad(cx, cy, LayerC1, 4000, false));
  for (const bool thermal : {false, true}) {
    SCOPED_TRACE(thermal ? "thermal" : "no thermal");
    // The same pad is switched in place and rendered anew, so only the flag differs between the
    // two pictures.
    pad.Thermal = thermal;
    const QImage img = RenderLayerBitmap(ctx, list, LayerC1);
    ASSERT_EQ(img.format(), QImage::Format_Mono);
    EXPECT_TRUE(WhiteAt(img, cx, cy));                  // copper
    EXPECT_TRUE(WhiteAt(img, cx + 6000, cy));            // copper, 30 px out
    EXPECT_TRUE(WhiteAt(img, cx + 14000, cy + 14000));   // plane beyond the gap
    // 50 px out on the diagonal there is never a spoke (four spokes by default).
    EXPECT_FALSE(WhiteAt(img, cx + 7071, cy + 7071));
    // Straight up (+y on the board, up in the picture too) a spoke runs.
    EXPECT_EQ(WhiteAt(img, cx, cy + 10000), thermal);
    EXPECT_EQ(WhiteAt(img, cx - 10000, cy), thermal);
  }
  // Spokes of another layer's byte do not count.
  SetThermalMask(pad, LayerC1, 0);
  // Thermal is still set from the last pass of the loop, so it is the cleared mask of this layer
  // that takes the spoke away.
  EXPECT_FALSE(WhiteAt(RenderLayerBitmap(ctx, list, LayerC1), cx, cy + 10000));
}

TEST_F(GroundPlane, RenderingLeavesObjectsAndContextAsTheyWere) {
  TObjekt& pad = Add(Pad(300000, -200000, LayerC1, 5000, true));
  pad.Form = PadRectH;
  ctx.RotationAngle = 33.3;
  RotateObjekt(ctx, pad, pad.Pos);
  auto smd = NewObjekt();
  InitSmdPad(*smd, MakeFloatPoint(600000, -300000), 12000, 7000, LayerC1);
  smd->Clearance = 3333;
  RotateObjekt(ctx, *smd, smd->Pos);
  TObjekt& s = Add(std::move(smd));
  TObjekt& t = Add(Track(100000, -100000, 200000, -130000, LayerC1, 2500));
  const auto padPoints = pad.Points;
  const auto smdPoints = s.Points;
  const auto smdSize = s.Size;
  // Keeps the address rather than a copy, so replacing the outline by another polygon with the
  // same points counts as a change too.
  const TPolygon32* cached = pad.Outline.get();
  // Rendering turns antialiasing off while it draws. Starting from true makes the later check show
  // that the old value is put back.
  ctx.Antialiasing = true;
  RenderLayerBitmap(ctx, list, LayerC1);
  EXPECT_EQ(pad.Points, padPoints);
  EXPECT_EQ(pad.DrcEnlargement, 0);
  EXPECT_EQ(s.Points, smdPoints);
  EXPECT_EQ(s.Size, smdSize);
  EXPECT_EQ(t.Width, 4000);
  EXPECT_EQ(pad.Outline.get(), cached);
  EXPECT_TRUE(ctx.Antialiasing);
  EXPECT_FALSE(ctx.BlackWhiteRender);
  EXPECT_FALSE(ctx.OmitThermalSpokes);
}

TEST_F(GroundPlane, PadsInIslandsCutApartAreNotConnected) {
  TObjekt& left = Add(Pad(200000, -250000, LayerC1, 0, false));
  TObjekt& left2 = Add(Pad(300000, -50000, LayerC1, 0, false));
  TObjekt& right = Add(Pad(800000, -250000, LayerC1, 0, false));
  Add(CutoutStrip(480000, 520000, LayerC1));
  {
    // These planes live only in this block. Their bitmap contains the cut-out and the fills of
    // both queries, so it can't serve the check after the cut-out is removed.
    TGroundPlaneBitmaps planes;
    planes.Ensure(ctx, list, LayerC1);
    // This must be asked before anything fills the right island. The fill starts at the left pad
    // and stops at the strip, which leaves the right pad white and so not reached.
    EXPECT_FALSE(IsLayerConnected(ctx, planes, LayerC1, left, right));
    EXPECT_TRUE(IsLayerConnected(ctx, planes, LayerC1, left, left2));
  }
  // Without the cut-out the plane joins them.
  list.pop_back();
  TGroundPlaneBitmaps planes;
  planes.Ensure(ctx, list, LayerC1);
  EXPECT_TRUE(IsLayerConnected(ctx, planes, LayerC1, left, right));
}

TEST_F(GroundPlane, FillStaysInTheBitmapForLaterTests) {
  TObjekt& left = Add(Pad(200000, -250000, LayerC1, 0, false));
  TObjekt& right = Add(Pad(800000, -250000, LayerC1, 0, false));
  TObjekt& right2 = Add(Pad(900000, -100000, LayerC1, 0, false));
  Add(CutoutStrip(480000, 520000, LayerC1));
  TGroundPlaneBitmaps planes;
  planes.Ensure(ctx, list, LayerC1);
  // Floods the right island black. A pad whose pixel is no longer white counts as reached, which
  // is what the next query runs into.
  EXPECT_TRUE(IsLayerConnected(ctx, planes, LayerC1, right, right2));
  // The left island is filled now; the right one was filled before, so its
  // pixel reads as joined although the islands are apart.
  EXPECT_TRUE(IsLayerConnected(ctx, planes, LayerC1, left, right));
}

TEST_F(GroundPlane, OnlyObjectsOfTheLayerShapeItsPlane) {
  TObjekt& left = Add(Pad(200000, -250000, LayerC1, 0, false));
  TObjekt& right = Add(Pad(800000, -250000, LayerC1, 0, false));
  // Would part the two pads if it lay on C1, but it belongs to C2 and must leave this plane whole.
  Add(CutoutStrip(480000, 520000, LayerC2));
  auto mask = Zone({MakeFloatPoint(450000, 10000), MakeFloatPoint(550000, 10000),
                    MakeFloatPoint(550000, -510000), MakeFloatPoint(450000, -510000)},
                   LayerC1);
  mask->MaskOnly = true;
  // The clearance gives the mask-only zone a gap of its own, so the test would notice if either
  // its area or its gap were cut into the plane.
  mask->Clearance = 4000;
  Add(std::move(mask));
  TGroundPlaneBitmaps planes;
  planes.Ensure(ctx, list, LayerC1);
  EXPECT_TRUE(IsLayerConnected(ctx, planes, LayerC1, left, right));
  EXPECT_FALSE(planes.Built(LayerC2));
}

TEST_F(GroundPlane, ThroughPadCutsThePlaneOfEveryCopperLayer) {
  auto via = Pad(500000, -250000, LayerC2, 4000, false);
  via->Via = true;
  Add(std::move(via));
  for (const uint8_t layer : {LayerC1, LayerC2}) {
    SCOPED_TRACE(int(layer));
    const QImage img = RenderLayerBitmap(ctx, list, layer);
    // The point is 10000 from the centre, in the gap between 8000 and 12000. It must be black on
    // C1 as well, though the via is stored on C2.
    EXPECT_FALSE(WhiteAt(img, 510000, -250000));
    EXPECT_TRUE(WhiteAt(img, 500000, -250000));
  }
  EXPECT_TRUE(WhiteAt(RenderLayerBitmap(ctx, list, LayerS1), 510000, -250000));
}

TEST_F(GroundPlane, HoleWithoutCopperIsABlackDiscWithItsClearance) {
  TObjekt& hole = Add(Pad(500000, -250000, LayerC1, 2000, false));
  hole.Size.Y = hole.Size.X;  // drill as large as the pad: no copper
  const QImage img = RenderLayerBitmap(ctx, list, LayerC1);
  EXPECT_FALSE(WhiteAt(img, 500000, -250000));
  // Radius 8000 plus clearance 2000 gives a disc of 10000, so 9000 out is still black and 11000
  // out is plane again.
  EXPECT_FALSE(WhiteAt(img, 509000, -250000));
  EXPECT_TRUE(WhiteAt(img, 511000, -250000));
}

// The gaps come first, in list order, and ordinary copper is drawn afterwards, so a neighbour's
// gap can't erase it. The cut-out is drawn among the gaps and not again with the copper. The
// spokes follow the gap of their pad, which would otherwise wipe them out.
TEST_F(GroundPlane, RendererCallsComeInThePlanesOrder) {
  Add(Track(100000, -100000, 200000, -100000, LayerC1, 1000));
  TObjekt& cut = Add(CutoutStrip(480000, 520000, LayerC1));
  TObjekt& pad = Add(Pad(800000, -250000, LayerC1, 4000, true));
  Add(Track(100000, -200000, 200000, -200000, LayerC2, 1000));  // other layer: never drawn
  std::vector<std::string> calls;
  // Tells objects apart by address, which works because the renderer is handed the listed objects
  // themselves. A copy would show up as "track".
  auto name = [&](const TObjekt& p) { return &p == &cut ? std::string("cut") : &p == &pad ? "pad" : "track"; };
  TPlaneRenderer r;
  r.DrawObjekt = [&](TContext& c, QPainter&, TObjekt& p) {
    EXPECT_TRUE(c.BlackWhiteRender);
    EXPECT_FALSE(c.Antialiasing);
    calls.push_back("draw " + name(p));
  };
  r.DrawObjektClearance = [&](TContext&, QPainter&, TObjekt& p) { calls.push_back("gap " + name(p)); };
  r.DrawThermals = [&](TContext&, QPainter&, TObjekt& p, uint8_t layer) {
    EXPECT_EQ(layer, LayerC1);
    calls.push_back("spokes " + name(p));
  };
  RenderLayerBitmap(ctx, list, LayerC1, r);
  const std::vector<std::string> expected{"gap track", "draw cut",     "gap cut",   "gap pad",
                                          "spokes pad", "draw track", "draw pad"};
  EXPECT_EQ(calls, expected);
}

TEST(FloodFill, FourConnectedRunsWithoutRecursion) {
  // A diagonal touch does not join two white areas.
  QImage img(4, 4, QImage::Format_Mono);
  // In a one-bit image setPixel and fill take a colour index, so 0 is black and 1 is white from
  // here on.
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(0);
  img.setPixel(1, 1, 1);
  img.setPixel(2, 2, 1);
  FloodFillWhite(img, 1, 1);
  EXPECT_FALSE(IsPlanePixelWhite(img, 1, 1));
  EXPECT_TRUE(IsPlanePixelWhite(img, 2, 2));
  // Starting on black or off the bitmap does nothing.
  FloodFillWhite(img, 0, 0);
  FloodFillWhite(img, -1, 7);
  EXPECT_TRUE(IsPlanePixelWhite(img, 2, 2));
}

TEST(FloodFill, ServesTheWholeBitmapAndReportsEverySpan) {
  // A serpentine one pixel wide through the full bitmap: the deepest case
  // for a recursive fill.
  const int w = 5000, h = 1200;
  QImage img(w, h, QImage::Format_Mono);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(1);
  // Odd rows become black walls with one opening, at the right end in row 1, at the left in row 3,
  // and so on. The white path therefore runs the full width of each even row before it can go
  // down.
  for (int y = 1; y < h; y += 2)
    for (int x = 0; x < w; ++x)
      if (!((y / 2) % 2 == 0 ? x == w - 1 : x == 0)) img.setPixel(x, y, 0);
  // Counted before the fill, which turns the pixels black. Here it is 600 rows of 5000 plus 600
  // openings, 3000600 in all.
  int64_t white = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) white += IsPlanePixelWhite(img, x, y);
  int64_t filled = 0;
  // Both ends of a span are inclusive, hence the + 1. A pixel reported twice would push the sum
  // above the white count.
  FloodFillWhite(img, 0, 0, [&](int, int x0, int x1) { filled += x1 - x0 + 1; });
  EXPECT_EQ(filled, white);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_FALSE(IsPlanePixelWhite(img, x, y)) << x << "," << y;
}

}  // namespace

namespace {

// The painters and the outline polygons are two independent drawings of the
// same copper; they may differ only along edges.
TEST_F(GroundPlane, PaintersAndOutlinesDrawTheSamePlane) {
  Add(Pad(200000, -250000, LayerC1, 4000, true));
  Add(Pad(300000, -250000, LayerC1, 6000, false));
  Add(Track(100000, -100000, 600000, -300000, LayerC1, 3000));
  auto smd = NewObjekt();
  InitSmdPad(*smd, MakeFloatPoint(700000, -200000), 20000, 12000, LayerC1);
  smd->Clearance = 5000;
  smd->Thermal = true;
  Add(std::move(smd));
  Add(Zone({MakeFloatPoint(750000, -300000), MakeFloatPoint(900000, -300000),
            MakeFloatPoint(900000, -450000), MakeFloatPoint(750000, -450000)},
           LayerC1))
      .Clearance = 4000;
  // The strip crosses the slanting track, so both renderers also have to put copper back on top of
  // a cut-out.
  Add(CutoutStrip(420000, 440000, LayerC1));
  const QImage painted = RenderLayerBitmap(ctx, list, LayerC1, ObjektPainterPlaneRenderer());
  const QImage outlined = RenderLayerBitmap(ctx, list, LayerC1, OutlinePlaneRenderer());
  ASSERT_EQ(painted.size(), outlined.size());
  long black = 0, differing = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) {
      const bool p = IsPlanePixelWhite(painted, x, y);
      black += !p;
      differing += p != IsPlanePixelWhite(outlined, x, y);
    }
  // The limit below is a share of the black pixels, so a plane without gaps would leave nothing to
  // measure.
  ASSERT_GT(black, 0);
  // Allows fewer than one differing pixel for every 20 black ones of the painted picture, room
  // enough for edges but not for a missing gap or spoke pattern of any size.
  EXPECT_LT(differing, black / 20) << differing << " of " << black << " gap pixels differ";
}

}  // namespace
