#include "app/painting/ground_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "app/painting/paint_passes.h"
#include "model/render/agg_primitives.h"
#include "painting_fixture.h"
#include "platform/gdi_canvas.h"

using namespace painting_test;

namespace {

constexpr TColor Back = 0x102030;
constexpr TColor Lines = 0x464646;
constexpr TColor Dots = 0xAAAAAA;

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.LayerColors[0] = Back;
    ctx.LayerColors[10] = Lines;
    ctx.LayerColors[11] = Dots;
    image = QImage(400, 250, QImage::Format_ARGB32_Premultiplied);
    image.fill(ToQColor(Back));
  }
  void Paint(TIntPoint origin, TIntPoint scroll, QRect clip = QRect(0, 0, 400, 250)) {
    PaintGrid(ctx, grid, image, origin, image.size(), scroll, clip);
  }
  TColor At(int x, int y) const { return PixelColor(image, x, y); }
  int Count(TColor c) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += At(x, y) == c;
    }
    return n;
  }

  TContext ctx;
  TGridOptions grid;
  QImage image;
};

TEST_F(GridTest, DrawnOnlyWhenAStepIsWiderThanSixPixels) {
  struct TCase {
    double Pitch, Zoom;
    bool Drawn;
  };
  const TCase cases[] = {
      {500, 0.001, false},  // 0.05 mm at 0.001: half a pixel a step
      {500, 0.02, true},    // ten pixels a step
      {6000, 0.001, false}, // exactly six pixels: not more than six
      {6001, 0.001, true},
      {3, 2.0, false},      // a unit is never less than one: 3 > 6 x 1 fails
      {7, 2.0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Pitch) + " at " + std::to_string(c.Zoom));
    for (bool dots : {false, true}) {
      image.fill(ToQColor(Back));
      ctx.GridPitch = c.Pitch;
      ctx.ViewZoom = c.Zoom;
      grid.Dots = dots;
      Paint({0, 0}, {0, 0});
      EXPECT_EQ(Count(dots ? Dots : Lines) > 0, c.Drawn);
    }
  }
}

TEST_F(GridTest, LinesPassThroughTheUserOrigin) {
  // Origin (3 mm, -7 mm), 2.54 mm grid, 10 pixels per mm, the view scrolled
  // so that the origin is at pixel (300 - 100, 700 - 500).
  ctx.ViewZoom = 0.01;
  ctx.GridPitch = 25400;
  grid.Marking = 0;
  Paint({30000, -70000}, {100, 500});
  EXPECT_EQ(At(200, 17), Lines);
  EXPECT_EQ(At(201, 17), Back);
  EXPECT_EQ(At(199, 17), Back);
  EXPECT_EQ(At(17, 200), Lines);
  EXPECT_EQ(At(17, 201), Back);
  // 254 pixels apart: the neighbours at -54 and 454 are off the image, and
  // without marking a line is one pixel wide.
  int columns = 0;
  for (int x = 0; x < 400; ++x) columns += At(x, 17) == Lines;
  EXPECT_EQ(columns, 1);
  // Scrolled to -54, the origin's column is at 354 and its left neighbour
  // 254 pixels before it.
  image.fill(ToQColor(Back));
  Paint({30000, -70000}, {-54, 500});
  EXPECT_EQ(At(354, 17), Lines);
  EXPECT_EQ(At(100, 17), Lines);
  EXPECT_EQ(At(227, 17), Back);
}

TEST_F(GridTest, MarkedLinesAreWider) {
  ctx.ViewZoom = 0.01;
  ctx.GridPitch = 2000;  // 20 pixels
  grid.Marking = 4;
  Paint({0, 0}, {0, 0});
  // Columns at 0, 20, 40, ...; 0 and 80 marked: round(2 / 0.01) + 1 = 201
  // units, two pixels.
  auto width = [&](int x0) {
    int n = 0;
    for (int x = x0 - 3; x <= x0 + 3; ++x) n += x >= 0 && At(x, 10) == Lines;
    return n;
  };
  EXPECT_EQ(width(80), 2);
  EXPECT_EQ(width(160), 2);
  EXPECT_EQ(width(100), 1);
  EXPECT_EQ(width(120), 1);
}

TEST_F(GridTest, EveryFourthDotFromTheOriginIsACross) {
  ctx.ViewZoom = 0.01;
  ctx.GridPitch = 2000;  // 20 pixels
  grid.Dots = true;
  grid.Marking = 4;
  // Origin at board (6000, -4000): pixel (60, 40).
  Paint({6000, -4000}, {0, 0});
  auto isCross = [&](int x, int y) {
    for (int d = -2; d <= 2; ++d) {
      if (At(x + d, y) != Dots || At(x, y + d) != Dots) return false;
    }
    return At(x + 3, y) == Back && At(x - 3, y) == Back && At(x + 1, y + 1) == Back;
  };
  auto isDot = [&](int x, int y) {
    return At(x, y) == Dots && At(x + 1, y) == Back && At(x - 1, y) == Back && At(x, y + 1) == Back;
  };
  EXPECT_TRUE(isCross(60, 40));
  EXPECT_TRUE(isCross(60 + 80, 40));
  EXPECT_TRUE(isCross(60, 40 + 80));
  EXPECT_TRUE(isCross(60 + 160, 40 + 160));
  EXPECT_TRUE(isDot(80, 40));
  EXPECT_TRUE(isDot(60, 60));
  EXPECT_TRUE(isDot(100, 100));
  EXPECT_TRUE(isDot(20, 20));
  EXPECT_EQ(At(70, 50), Back);
}

TEST_F(GridTest, DamagedPitchOrZoomDrawsNothing) {
  for (double pitch : {0.0, -25400.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    for (double zoom : {0.001, 0.0}) {
      ctx.GridPitch = pitch;
      ctx.ViewZoom = zoom;
      for (bool dots : {false, true}) {
        grid.Dots = dots;
        Paint({30000, -70000}, {0, 0});
      }
    }
  }
  EXPECT_EQ(Count(Back), 400 * 250);
}

TEST_F(GridTest, WriteClipCutsWithoutMovingAnything) {
  ctx.ViewZoom = 0.0137;
  ctx.GridPitch = 12700;
  for (bool dots : {false, true}) {
    SCOPED_TRACE(dots);
    grid.Dots = dots;
    image.fill(ToQColor(Back));
    Paint({31000, -77000}, {113, 61});
    const QImage full = image.copy();
    const QRect clip(57, 33, 91, 120);
    image.fill(ToQColor(0x0000FF));
    Paint({31000, -77000}, {113, 61}, clip);
    for (int y = 0; y < 250; ++y) {
      for (int x = 0; x < 400; ++x) {
        const TColor want = clip.contains(x, y) ? PixelColor(full, x, y) : 0x0000FFu;
        if (At(x, y) == 0x0000FFu && clip.contains(x, y)) {
          ASSERT_EQ(PixelColor(full, x, y), Back) << x << "," << y;
          continue;
        }
        ASSERT_EQ(At(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(ComposeOverBackground, TakesBelowExactlyWhereTheBackgroundIs) {
  QImage top(3, 1, QImage::Format_ARGB32_Premultiplied);
  QImage below(3, 1, QImage::Format_ARGB32_Premultiplied);
  top.setPixel(0, 0, qRgb(0x30, 0x20, 0x10));  // the background, $102030
  top.setPixel(1, 0, qRgb(0x30, 0x20, 0x11));  // one off
  top.setPixel(2, 0, qRgb(0x30, 0x20, 0x10));
  below.fill(qRgb(1, 2, 3));
  ComposeOverBackground(top, below, 0x102030, QRect(0, 0, 2, 1));
  EXPECT_EQ(top.pixel(0, 0), qRgb(1, 2, 3));
  EXPECT_EQ(top.pixel(1, 0), qRgb(0x30, 0x20, 0x11));
  EXPECT_EQ(top.pixel(2, 0), qRgb(0x30, 0x20, 0x10));  // outside the area
}

TEST(PaintOutsideBoard, FillsEverySideOfThePaintBox) {
  QImage frame(10, 8, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::black);
  PaintOutsideBoard(frame, QRect(-3, -2, 9, 7), 0xFFFFFF, frame.rect());
  EXPECT_EQ(PixelColor(frame, 5, 4), 0x000000u);
  EXPECT_EQ(PixelColor(frame, 6, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelColor(frame, 0, 5), 0xFFFFFFu);
  EXPECT_EQ(PixelColor(frame, 9, 7), 0xFFFFFFu);
  // A box that starts inside the frame: left of and above it too, and only
  // inside the write clip.
  frame.fill(Qt::black);
  PaintOutsideBoard(frame, QRect(2, 3, 5, 3), 0xFFFFFF, QRect(0, 0, 9, 8));
  int outside = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inBox = x >= 2 && x < 7 && y >= 3 && y < 6;
      const TColor want = inBox || x == 9 ? 0x000000u : 0xFFFFFFu;
      EXPECT_EQ(PixelColor(frame, x, y), want) << x << "," << y;
      outside += want == 0xFFFFFFu;
    }
  }
  EXPECT_EQ(outside, 9 * 8 - 15);
}

class GroundPlaneTest : public TPaintFixture {
 protected:
  // The plain painter's board background on a fresh image.
  TColor PlainBackground() {
    QImage img(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(painting::BoardMapping(ctx));
    TPaintScene s(ctx, options);
    s.Board = &board;
    s.Canvas = &canvas;
    PaintBoardBackground(s);
    return PixelColor(img, 200, 120);
  }
};

TEST_F(GroundPlaneTest, BoardBackgroundColour) {
  EXPECT_EQ(PlainBackground(), ctx.LayerColors[0]);
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.CurrentLayerColor = 0;
  EXPECT_EQ(PlainBackground(), GroundPlaneColor(ctx, LayerC1));
  EXPECT_EQ(ctx.CurrentLayerColor, GroundPlaneColor(ctx, LayerC1));
  ctx.BlackWhiteRender = true;
  EXPECT_EQ(PlainBackground(), 0xFFFFFFu);
  ctx.BlackWhiteRender = false;
  ctx.ActiveLayer = LayerC2;  // no plane there
  EXPECT_EQ(PlainBackground(), ctx.LayerColors[0]);
  // Photo view: the viewed side's copper plane decides.
  ctx.PhotoViewActive = true;
  ctx.PhotoBoardColor = 0x167516;
  EXPECT_EQ(PlainBackground(), ctx.PhotoCopperColor);
  ctx.PhotoViewBottom = true;
  EXPECT_EQ(PlainBackground(), 0x167516u);
}

TEST_F(GroundPlaneTest, GapAreaIsTheClearanceRing) {
  // Independent check of the gap's size: the area nearer the background than
  // the plane or the copper, against the ring of width g round a 2r wide
  // stadium of length L: 2 (r + g) L + pi (r + g)^2 - (2 r L + pi r^2).
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.ViewZoom = 0.004;  // 40 pixels per mm
  const double r = 0.2, g = 0.3, len = 6;
  AddTrack(LayerC1, 2 * r, {{1, -3}, {1 + len, -3}}, g);
  const TColor plane = GroundPlaneColor(ctx, LayerC1);
  const TColor copper = ctx.LayerColors[LayerC1];
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa);
    ctx.Antialiasing = aa;
    const QImage& img = PaintMain();
    auto dist = [](QColor a, TColor b) {
      return std::abs(a.red() - ColorRed(b)) + std::abs(a.green() - ColorGreen(b)) +
             std::abs(a.blue() - ColorBlue(b));
    };
    int gap = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QColor c(img.pixel(x, y));
        const int db = dist(c, ctx.LayerColors[0]);
        gap += db < dist(c, plane) && db < dist(c, copper);
      }
    }
    const double px = 40;  // pixels per mm
    const double want = (2 * (r + g) * len + std::numbers::pi * (r + g) * (r + g) -
                         (2 * r * len + std::numbers::pi * r * r)) * px * px;
    EXPECT_NEAR(gap, want, want * 0.04);
  }
}

TEST_F(GroundPlaneTest, ThermalSpokesBridgeTheGap) {
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.ViewZoom = 0.004;
  TObjekt& pad = AddPad(LayerC1, 5, -3, 0.6, 0.3, true);
  pad.Clearance = 4000;  // 0.4 mm gap
  pad.Thermal = true;
  const TColor plane = GroundPlaneColor(ctx, LayerC1);
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa);
    ctx.Antialiasing = aa;
    const QImage& img = PaintMain();
    // Half way across the gap: spokes up, right, down and left, none on the
    // diagonals.
    const double d = 0.6 + 0.2;
    EXPECT_EQ(At(img, 5 + d, -3), plane);
    EXPECT_EQ(At(img, 5, -3 + d), plane);
    EXPECT_EQ(At(img, 5 - d, -3), plane);
    EXPECT_EQ(At(img, 5, -3 - d), plane);
    EXPECT_EQ(At(img, 5 + d * 0.7071, -3 + d * 0.7071), ctx.LayerColors[0]);
  }
}

TEST_F(GroundPlaneTest, HiddenOrAbsentPlaneDrawsNothing) {
  AddTrack(LayerC1, 1.0, {{5, -12}, {35, -12}}, 0.5);
  ctx.Antialiasing = true;
  // No plane on C1.
  EXPECT_EQ(At(PaintMain(), 2, -2), ctx.LayerColors[0]);
  // A plane on a hidden layer (not the active one).
  ctx.AutoGroundPlane[LayerC2] = true;
  board.LayerVisible[LayerC2 - 1] = 0;
  EXPECT_EQ(At(PaintMain(), 2, -2), ctx.LayerColors[0]);
  board.LayerVisible[LayerC2 - 1] = 1;
  EXPECT_EQ(At(PaintMain(), 2, -2), GroundPlaneColor(ctx, LayerC2));
}

}  // namespace
