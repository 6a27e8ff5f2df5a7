#include "model/render/agg_primitives.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

// Found by argument-dependent lookup from the test macros.
static std::ostream& operator<<(std::ostream& os, const TAggColor& c) {
  return os << "(" << int(c.R) << ", " << int(c.G) << ", " << int(c.B) << ", " << int(c.A) << ")";
}

namespace {

struct TRgb {
  int R = 0;
  int G = 0;
  int B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

std::ostream& operator<<(std::ostream& os, const TRgb& c) {
  return os << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// Area in pixels covered by one channel of a colour drawn on black.
double ChannelArea(const QImage& img, int channel) {
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      sum += (channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p)) / 255.0;
    }
  return sum;
}

// A disc has the ink of its area within half a pixel: a large one is drawn
// with facets within 1/8 pixel of its circle, a small one from pixel
// distances with its radius kept for its area.
void ExpectDiscArea(double area, double r) {
  EXPECT_NEAR(area, std::numbers::pi * r * r, 0.5 + 0.005 * std::numbers::pi * r * r);
}

// A frame of 40 x 40 pixels on the export target; 1 pixel is 1000 units, so
// the board point (20000, -20000) is the device point (20, 20).
class AggPrimitivesTest : public ::testing::Test {
 protected:
  TContext Ctx;
  TAggState Agg;

  void SetUp() override {
    Ctx.Agg = &Agg;
    Ctx.ScreenMode = ScreenExportBitmap;
    Ctx.ViewZoom = 0.001;
    Agg.ExportSize = QSize(40, 40);
  }
  void TearDown() override {
    if (Agg.AggFrameActive) AggEndFrame(Ctx);
  }
  void Begin(TColor background = 0x000000) {
    Ctx.LayerColors[0] = background;
    ASSERT_TRUE(AggBeginFrame(Ctx));
    AggSelectBlender(Ctx, AggPixfmt);
  }
  TRgb At(int x, int y) const {
    const QRgb p = Agg.AggBitmap.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
  }
  static TAggPath Square(double x1, double y1, double x2, double y2) {
    TAggPath p;
    p.AddRect(x1, y1, x2, y2);
    return p;
  }
};

TEST_F(AggPrimitivesTest, ColourRules) {
  EXPECT_EQ(DarkenColor(Ctx, 0xFFFFFF, 0.4), 0x999999u);
  EXPECT_EQ(DarkenColor(Ctx, MakeColor(100, 255, 0), 0.4), MakeColor(60, 153, 0));
  EXPECT_EQ(DarkenColor(Ctx, 0x123456, 0), 0x123456u);
  EXPECT_EQ(MakeAggColor(Ctx, 0x0000FF, 77), (TAggColor{255, 0, 0, 77}));

  // Preview alpha by background.
  Ctx.DrawingPreview = true;
  Ctx.LayerColors[0] = 0x000000;
  EXPECT_EQ(MakeAggColor(Ctx, 0x0000FF, 255).A, 230);
  Ctx.LayerColors[0] = 0xFFFFFF;
  EXPECT_EQ(MakeAggColor(Ctx, 0x0000FF, 255).A, 170);
  EXPECT_EQ(AggRgba(0x0000FF, 255), (TAggColor{255, 0, 0, 255}));  // no preview alpha
  Ctx.DrawingPreview = false;

  // Ground planes: darkened only with the option.
  Ctx.LayerColors[1] = 0xFFFFFF;
  Ctx.DarkGroundPlanes = true;
  EXPECT_EQ(GroundPlaneColor(Ctx, 1), 0x999999u);
  Ctx.DarkGroundPlanes = false;
  EXPECT_EQ(GroundPlaneColor(Ctx, 1), 0xFFFFFFu);

  // Without any state the colour rules still work.
  TContext bare;
  EXPECT_EQ(MakeAggColor(bare, 0x00FF00, 255), (TAggColor{0, 255, 0, 255}));
}

TEST_F(AggPrimitivesTest, TransparentBlenderInvertsOnlyOnALightBackground) {
  struct TCase {
    const char* Name;
    TColor Background;
    bool Transparency;
    TAggPixelFormat Format;
    bool Inverted;
  };
  const std::array<TCase, 5> cases{{
      {"light, transparent", 0xFFFFFF, true, AggPixfmtTransparent, true},
      {"dark, transparent", 0x000000, true, AggPixfmtTransparent, false},
      {"light, transparency off", 0xFFFFFF, false, AggPixfmtTransparent, false},
      {"light, minus", 0xFFFFFF, true, AggPixfmtMinus, false},
      {"light, plain", 0xFFFFFF, true, AggPixfmt, false},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Ctx.Transparency = c.Transparency;
    Begin(c.Background);
    AggSelectBlender(Ctx, c.Format);
    EXPECT_EQ(Agg.AggInvertColours, c.Inverted);
    const TAggColor expected = c.Inverted ? TAggColor{0, 255, 255, 255} : TAggColor{255, 0, 0, 255};
    EXPECT_EQ(MakeAggColor(Ctx, 0x0000FF, 255), expected);
    EXPECT_EQ(AggRgba(0x0000FF, 255), (TAggColor{255, 0, 0, 255}));
    AggEndFrame(Ctx);
    EXPECT_FALSE(Agg.AggInvertColours);
  }
}

TEST_F(AggPrimitivesTest, TranslucentLayersOnLightAndDarkBackgrounds) {
  // Light: the inverted layer colour is subtracted from white, leaving the
  // layer colour; two layers overlapping give a darker mixture.
  Ctx.Transparency = true;
  Begin(0xFFFFFF);
  AggSelectBlender(Ctx, AggPixfmtTransparent);
  FillPath(Ctx, Square(0, 0, 20, 40), 0x0000FF);  // red
  FillPath(Ctx, Square(10, 0, 30, 40), 0x00FF00);  // green
  EXPECT_EQ(At(5, 5), (TRgb{255, 0, 0}));
  EXPECT_EQ(At(25, 5), (TRgb{0, 255, 0}));
  EXPECT_EQ(At(15, 5), (TRgb{0, 0, 0}));
  EXPECT_EQ(At(35, 5), (TRgb{255, 255, 255}));
  AggEndFrame(Ctx);
  // Dark: the colours add up.
  Begin(0x000000);
  AggSelectBlender(Ctx, AggPixfmtTransparent);
  FillPath(Ctx, Square(0, 0, 20, 40), 0x000080);
  FillPath(Ctx, Square(10, 0, 30, 40), 0x00A000);
  EXPECT_EQ(At(5, 5), (TRgb{128, 0, 0}));
  EXPECT_EQ(At(15, 5), (TRgb{128, 160, 0}));
}

TEST_F(AggPrimitivesTest, FrameSizeFollowsTheScreenMode) {
  Agg.MainPaintBoxSize = QSize(300, 50);
  Agg.MainClientSize = QSize(120, 80);
  Agg.MacroPreviewSize = QSize(11, 12);
  Agg.DialogPreviewSize = QSize(13, 14);
  struct TCase {
    uint8_t Mode;
    QSize Size;
  };
  for (const TCase& c : {TCase{ScreenMainView, {120, 50}}, TCase{ScreenMacroPreview, {11, 12}},
                         TCase{ScreenExportBitmap, {40, 40}}, TCase{ScreenDialogPreview, {13, 14}}}) {
    SCOPED_TRACE(int(c.Mode));
    Ctx.ScreenMode = c.Mode;
    Begin(0x336699);
    EXPECT_EQ(Agg.AggBitmap.size(), c.Size);
    EXPECT_EQ(Agg.AggBitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(At(c.Size.width() - 1, c.Size.height() - 1), (TRgb{0x99, 0x66, 0x33}));
    EXPECT_TRUE(Agg.AggFrameActive);
    AggEndFrame(Ctx);
    EXPECT_FALSE(Agg.AggFrameActive);
  }
}

TEST_F(AggPrimitivesTest, FramesDoNotNestAndEndRestoresTheDefaults) {
  Begin();
  EXPECT_FALSE(AggBeginFrame(Ctx));
  AggSelectBlender(Ctx, AggPixfmtPlus);
  Agg.AggImmediateRender = false;
  AggEndFrame(Ctx);
  EXPECT_FALSE(Agg.AggFrameActive);
  EXPECT_TRUE(Agg.AggImmediateRender);
  EXPECT_EQ(Agg.Blender, AggPixfmt);
  // The next frame blends plainly again.
  Begin(0x404040);
  FillPath(Ctx, Square(0, 0, 40, 40), 0x202020);
  EXPECT_EQ(At(3, 3), (TRgb{0x20, 0x20, 0x20}));

  TContext none;
  EXPECT_FALSE(AggBeginFrame(none));
  StrokePath(none, Square(0, 0, 4, 4), 0xFFFFFF, 1);  // no state: nothing, no crash
}

TEST_F(AggPrimitivesTest, EmptyTargetDrawsNothing) {
  Agg.ExportSize = QSize(0, 0);
  Begin();
  EXPECT_TRUE(Agg.AggBitmap.isNull());
  FillPath(Ctx, Square(0, 0, 4, 4), 0xFFFFFF);
  DrawDisc(Ctx, {2000, -2000}, true, 0xFFFFFF, 0xFFFFFF, 5);
  DrawRing(Ctx, 2, 2, false, false, 5);
}

TEST_F(AggPrimitivesTest, AccumulatedStrokeWaitsForRenderRasterizerAndBlendsOnce) {
  Begin(0x404040);
  AggSelectBlender(Ctx, AggPixfmtPlus);
  const QImage before = Agg.AggBitmap.copy();
  Agg.AggImmediateRender = false;
  TAggPath line;
  line.MoveTo(0, 10);
  line.LineTo(40, 10);
  StrokePath(Ctx, line, 0x808080, 6);
  FillPath(Ctx, Square(10, 0, 20, 40), 0x808080);
  EXPECT_EQ(Agg.AggBitmap, before);
  RenderRasterizer(Ctx, 0x202020);
  Agg.AggImmediateRender = true;
  // The union in the colour of RenderRasterizer, the overlap added once.
  EXPECT_EQ(At(30, 10), (TRgb{0x60, 0x60, 0x60}));
  EXPECT_EQ(At(15, 10), (TRgb{0x60, 0x60, 0x60}));
  EXPECT_EQ(At(15, 30), (TRgb{0x60, 0x60, 0x60}));
  // Rendered at once, the overlap is added twice.
  StrokePath(Ctx, line, 0x202020, 6);
  FillPath(Ctx, Square(10, 0, 20, 40), 0x202020);
  EXPECT_EQ(At(15, 10), (TRgb{0xA0, 0xA0, 0xA0}));
  EXPECT_EQ(At(30, 10), (TRgb{0x80, 0x80, 0x80}));
}

TEST_F(AggPrimitivesTest, DiscRadii) {
  struct TCase {
    const char* Name;
    bool Rim;
    double R;
    double RimArea;   // outer radius of the rim disc, 0 = none
    double DiscArea;  // radius of the inner disc, 0 = none
  };
  const std::array<TCase, 6> cases{{
      {"plain", false, 5, 0, 5},
      {"too small", false, 0.3, 0, 0},
      {"rim needs more than 1", true, 1, 0, 1},
      {"r = 3: inner r - 1", true, 3, 3, 2},
      {"r = 3.5: inner r - 1.5", true, 3.5, 3.5, 2},
      {"r = 1.2: inner 0.2 is too small", true, 1.2, 1.2, 0},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin();
    DrawDisc(Ctx, {20000, -20000}, c.Rim, 0x0000FF, 0x00FF00, c.R);
    const double green = ChannelArea(Agg.AggBitmap, 1);
    const double red = ChannelArea(Agg.AggBitmap, 0);
    if (c.DiscArea > 0) {
      ExpectDiscArea(green, c.DiscArea);
      if (c.DiscArea >= 2) {
        EXPECT_EQ(At(20, 20), (TRgb{0, 255, 0}));
      }
    } else {
      EXPECT_EQ(green, 0);
    }
    // Red shows only in the ring, the disc is drawn over it.
    if (c.RimArea > 0)
      ExpectDiscArea(red + green, c.RimArea);
    else
      EXPECT_EQ(red, 0);
    AggEndFrame(Ctx);
  }
}

TEST_F(AggPrimitivesTest, DiscDuringAnAccumulatedPassKeepsTheUnion) {
  Begin();
  Agg.AggImmediateRender = false;
  FillPath(Ctx, Square(0, 0, 10, 10), 0x0000FF);
  DrawDisc(Ctx, {30000, -30000}, false, 0, 0x00FF00, 5);
  EXPECT_EQ(At(30, 30), (TRgb{0, 255, 0}));  // the disc at once
  EXPECT_EQ(At(5, 5), (TRgb{0, 0, 0}));
  RenderRasterizer(Ctx, 0xFF0000);
  EXPECT_EQ(At(5, 5), (TRgb{0, 0, 255}));  // the square was not lost
}

TEST_F(AggPrimitivesTest, RingStyles) {
  // Blue: a 1-pixel circle in $FF0000 (blue).
  Begin();
  DrawRing(Ctx, 20, 20, true, false, 10);
  EXPECT_GT(At(30, 20).B, 100);
  EXPECT_EQ(At(30, 20).R, 0);
  EXPECT_EQ(At(20, 20), (TRgb{0, 0, 0}));
  AggEndFrame(Ctx);
  // White: 2 pixels wide.
  Begin();
  DrawRing(Ctx, 20, 20, false, true, 10);
  EXPECT_EQ(At(29, 19), (TRgb{255, 255, 255}));  // pixel (29.5, 19.5): 9.5 from the centre
  EXPECT_EQ(At(19, 29), (TRgb{255, 255, 255}));
  EXPECT_EQ(At(27, 19), (TRgb{0, 0, 0}));  // 7.5 from the centre
  EXPECT_EQ(At(20, 20), (TRgb{0, 0, 0}));
  AggEndFrame(Ctx);
  // Default: a white disc with a blue disc 1.5 pixels smaller inside.
  Begin();
  DrawRing(Ctx, 20, 20, false, false, 10);
  ExpectDiscArea(ChannelArea(Agg.AggBitmap, 2), 10);
  ExpectDiscArea(ChannelArea(Agg.AggBitmap, 2) - ChannelArea(Agg.AggBitmap, 0), 8.5);
  EXPECT_EQ(At(20, 20), (TRgb{0, 0, 255}));
  AggEndFrame(Ctx);
  // Under 3 pixels the inner disc is 1.4 smaller.
  Begin();
  DrawRing(Ctx, 20, 20, false, false, 2.9);
  ExpectDiscArea(ChannelArea(Agg.AggBitmap, 2) - ChannelArea(Agg.AggBitmap, 0), 1.5);
}

TEST_F(AggPrimitivesTest, SquareMarker) {
  // size 16: h = 16 / 1.6 - 2 = 8, so the diagonals are 2 pixels wide.
  Begin();
  DrawSquareMarker(Ctx, {20000, -20000}, 0x0000FF, 0x00FF00, 0xFF0000, 16);
  EXPECT_EQ(At(25, 14), (TRgb{0, 0, 255}));  // on the diagonal to (28, 12)
  EXPECT_EQ(At(14, 25), (TRgb{0, 0, 255}));
  EXPECT_EQ(At(27, 20), (TRgb{0, 255, 0}));  // the disc between the arms
  EXPECT_EQ(At(29, 10), (TRgb{0, 255, 0}));  // on the diagonal beyond h: disc
  const TRgb ring = At(20, 35);  // 15..16 from the centre: the rim (14.5..16)
  EXPECT_GT(ring.R, 200);
  EXPECT_EQ(ring.G, 0);
  EXPECT_EQ(ring.B, 0);
  AggEndFrame(Ctx);
  // Previewed: a 2-pixel circle in the selection colour instead of the disc.
  Ctx.DrawingPreview = true;
  Ctx.SelectionColor = 0x00FFFF;  // yellow
  Begin();
  DrawSquareMarker(Ctx, {20000, -20000}, 0x0000FF, 0x00FF00, 0xFF0000, 16);
  EXPECT_EQ(At(27, 20), (TRgb{0, 0, 0}));
  const TRgb rim = At(20, 35);  // 15.5 from the centre, on the circle of 16
  EXPECT_EQ(rim.B, 0);
  EXPECT_NEAR(rim.R, 230, 2);  // preview alpha on black
  EXPECT_EQ(rim.R, rim.G);
}

TEST_F(AggPrimitivesTest, LineSegmentConvertsBoardPointsOnRequest) {
  Begin();
  DrawLineSegment(Ctx, {5000, -10000}, {35000, -10000}, 0xFFFFFF, true, 2);
  DrawLineSegment(Ctx, {5, 30}, {35, 30}, 0x00FF00, false, 2);
  EXPECT_EQ(At(20, 9), (TRgb{255, 255, 255}));
  EXPECT_EQ(At(20, 10), (TRgb{255, 255, 255}));
  EXPECT_EQ(At(20, 11), (TRgb{0, 0, 0}));
  EXPECT_EQ(At(20, 29), (TRgb{0, 255, 0}));
  EXPECT_EQ(At(3, 29), (TRgb{0, 0, 0}));  // round cap ends at x 4
}

TEST_F(AggPrimitivesTest, CopyPixelsKeepsTheBoundBitmap) {
  Begin();
  QImage ground(40, 40, QImage::Format_ARGB32_Premultiplied);
  ground.fill(QColor(0, 0, 255));
  AggCopyPixels(Agg.AggBitmap, Agg.AggBackBitmap);  // sized by the copy
  EXPECT_EQ(Agg.AggBackBitmap.size(), QSize(40, 40));
  AggCopyPixels(ground, Agg.AggBitmap);
  FillPath(Ctx, Square(0, 0, 10, 10), 0x00FF00);
  EXPECT_EQ(At(5, 5), (TRgb{0, 255, 0}));
  EXPECT_EQ(At(20, 20), (TRgb{0, 0, 255}));
  EXPECT_EQ(qBlue(Agg.AggBackBitmap.pixel(20, 20)), 0);
  EXPECT_EQ(qBlue(ground.pixel(5, 5)), 255);  // the source is untouched
}

}  // namespace
