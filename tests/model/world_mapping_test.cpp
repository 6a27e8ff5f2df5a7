/*
 * Checks two routes from board units to screen pixels: the QTransform from SetWorldMapping, which
 * adds the paint box position, and WorldToScreen, which subtracts an offset chosen by ScreenMode.
 * Both scale by ViewZoom and flip y. DeviceToWorld is tested as the way back, and the last test
 * requires both routes to give identical pixels.
 */
#include "model/world_mapping.h"

#include <gtest/gtest.h>

#include <QPointF>

namespace {

TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

TEST(SetWorldMapping, ScalesExactlyAndPutsTheOriginAtThePaintBox) {
  TContext ctx;
  ctx.ViewZoom = 0.5;
  ctx.MainPaintBoxPos = {10, 20};
  const QTransform t = SetWorldMapping(ctx);
  EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(10, 20));
  EXPECT_EQ(t.map(QPointF(100, 40)), QPointF(60, 0));
  EXPECT_EQ(t.map(QPointF(100, -40)), QPointF(60, 40));  // y up on the board, down on screen

  // No quantising of the zoom to an extent ratio.
  ctx.ViewZoom = 0.0012345;
  const QTransform fine = SetWorldMapping(ctx);
  // The matrix entries are compared exactly, so the zoom has to arrive unrounded.
  EXPECT_EQ(fine.m11(), 0.0012345);
  EXPECT_EQ(fine.m22(), -0.0012345);
  EXPECT_EQ(fine.m12(), 0.0);
  EXPECT_EQ(fine.m21(), 0.0);
  // Tiny zooms stay usable (an extent of round(zoom * 100000) would be 0 here).
  ctx.ViewZoom = 2e-6;
  EXPECT_EQ(SetWorldMapping(ctx).m11(), 2e-6);
}

TEST(SetWorldMapping, MirrorsOnlyForTheBottomPhotoViewWithoutAntialiasing) {
  struct Case {
    bool photo, bottom, antialiasing, mirrored;
  };
  const Case cases[] = {
      {true, true, false, true},   {true, true, true, false},   {true, false, false, false},
      {false, true, false, false}, {false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.photo << c.bottom << c.antialiasing);
    TContext ctx;
    ctx.ViewZoom = 0.001;
    ctx.BoardWidth = 1600000;
    ctx.MainPaintBoxPos = {-30, 5};
    ctx.PhotoViewActive = c.photo;
    ctx.PhotoViewBottom = c.bottom;
    ctx.Antialiasing = c.antialiasing;
    const QTransform t = SetWorldMapping(ctx);
    // Unmirrored, x = 1600000 gives 1600 - 30 = 1570. Mirroring flips within the board width, so x
    // = 0 lands there instead and the far edge at -30. y is 1 + 5 = 6 either way.
    const QPointF left = t.map(QPointF(0, -1000));
    const QPointF right = t.map(QPointF(1600000, -1000));
    EXPECT_DOUBLE_EQ(left.y(), 6);
    EXPECT_DOUBLE_EQ(right.y(), 6);
    if (c.mirrored) {
      EXPECT_DOUBLE_EQ(left.x(), 1570);  // the board's left edge shows on the right
      EXPECT_DOUBLE_EQ(right.x(), -30);
    } else {
      EXPECT_DOUBLE_EQ(left.x(), -30);
      EXPECT_DOUBLE_EQ(right.x(), 1570);
    }
  }
}

TEST(WorldToScreen, SubtractsTheOffsetOfTheScreenMode) {
  struct Case {
    uint8_t mode;
    float dx, dy;
  };
  // The main view uses the scroll position, both previews use ScreenOffset, and export has no
  // offset. Zoom 0.25 first gives (1000, 2000), so a y offset of -9 ends at 2009.
  const Case cases[] = {
      {ScreenMainView, 100, 200},
      {ScreenMacroPreview, 7, -9},
      {ScreenExportBitmap, 0, 0},
      {ScreenDialogPreview, 7, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TContext ctx;
    ctx.ViewZoom = 0.25;
    ctx.MainScrollPos = {100, 200};
    ctx.ScreenOffset = {7, -9};
    ctx.ScreenMode = c.mode;
    const TFloatPoint s = WorldToScreen(ctx, Pt(4000, -8000));
    EXPECT_EQ(s, Pt(1000 - c.dx, 2000 - c.dy));
    EXPECT_EQ(WorldToScreenX(ctx, 4000), 1000 - c.dx);
    EXPECT_EQ(WorldToScreenY(ctx, -8000), 2000 - c.dy);
  }
}

TEST(DeviceToWorld, InvertsTheExportMapping) {
  TContext ctx;
  ctx.ViewZoom = 0.5;
  ctx.MainScrollPos = {999, 999};  // the caller's business
  EXPECT_EQ(DeviceToWorld(ctx, {100, 50}), Pt(200, -100));
  // The round trip works in this mode because its offset is zero; DeviceToWorld leaves scrolling
  // out.
  ctx.ScreenMode = ScreenExportBitmap;
  for (TIntPoint d : {TIntPoint{0, 0}, TIntPoint{17, 33}, TIntPoint{-5, 1200}}) {
    const TFloatPoint w = DeviceToWorld(ctx, d);
    EXPECT_EQ(WorldToScreen(ctx, w), Pt(d.X, d.Y));
  }
}

TEST(WorldMapping, BothPathsLandOnTheSamePixels) {
  for (double zoom : {0.001, 0.0012345, 0.037, 1.0 / 3.0, 2e-6}) {
    SCOPED_TRACE(zoom);
    TContext ctx;
    ctx.ViewZoom = zoom;
    ctx.ScreenMode = ScreenMainView;
    ctx.MainScrollPos = {1234, 567};
    // Must be the negative of MainScrollPos for the routes to agree: x = 1600000 at zoom 0.001
    // gives 1600 - 1234 = 366 both ways.
    ctx.MainPaintBoxPos = {-1234, -567};
    const QTransform t = SetWorldMapping(ctx);
    for (TFloatPoint p : {Pt(0, 0), Pt(1600000, -1000000), Pt(123456.7, -98765.4), Pt(-50, 50)}) {
      const QPointF viaTransform = t.map(QPointF(p.X, p.Y));
      const TFloatPoint direct = WorldToScreen(ctx, p);
      EXPECT_EQ(float(viaTransform.x()), direct.X);
      EXPECT_EQ(float(viaTransform.y()), direct.Y);
      // Nothing is narrowed to float here, unlike the two checks above, so both routes must round
      // alike in double.
      EXPECT_EQ(viaTransform.x(), WorldToScreenX(ctx, p.X));
      EXPECT_EQ(viaTransform.y(), WorldToScreenY(ctx, p.Y));
    }
  }
}

}  // namespace
