#include "platform/agg_renderer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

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

QImage Filled(int w, int h, TRgb c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(c.R, c.G, c.B));
  return img;
}

TRgb At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

// Sum of the red channel over the image in pixels: on black with white
// drawn in Normal or Plus it is the covered area.
double CoveredArea(const QImage& img) {
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += qRed(img.pixel(x, y)) / 255.0;
  return sum;
}

TAggPath Rect(double x1, double y1, double x2, double y2) {
  TAggPath p;
  p.AddRect(x1, y1, x2, y2);
  return p;
}

constexpr TAggRgba White{255, 255, 255, 255};

class AggRendererTest : public ::testing::Test {
 protected:
  QImage Img = Filled(20, 10, {0, 0, 0});
  TAggRenderer R;
  void SetUp() override { ASSERT_TRUE(R.Attach(Img)); }
};

TEST_F(AggRendererTest, RowZeroIsTheTopAndMemoryIsBgra) {
  R.AddFill(Rect(0, 0, 4, 2));
  R.Render({255, 0, 0, 255});
  EXPECT_EQ(At(Img, 1, 0), (TRgb{255, 0, 0}));
  EXPECT_EQ(At(Img, 1, 1), (TRgb{255, 0, 0}));
  EXPECT_EQ(At(Img, 1, 2), (TRgb{0, 0, 0}));
  EXPECT_EQ(At(Img, 1, 9), (TRgb{0, 0, 0}));
  const uchar* row = Img.constScanLine(0);
  EXPECT_EQ(row[0], 0);    // B
  EXPECT_EQ(row[1], 0);    // G
  EXPECT_EQ(row[2], 255);  // R
  EXPECT_EQ(row[3], 255);  // A
}

TEST(AggRendererAttach, RefusesOtherFormatsAndNullImages) {
  QImage rgb888(4, 4, QImage::Format_RGB888);
  QImage null;
  QImage argb(4, 4, QImage::Format_ARGB32);
  TAggRenderer r;
  EXPECT_FALSE(r.Attach(rgb888));
  EXPECT_FALSE(r.Attach(null));
  EXPECT_FALSE(r.IsAttached());
  // Nothing to draw on: no crash.
  r.AddFill(Rect(0, 0, 4, 4));
  r.Render(White);
  EXPECT_TRUE(r.Attach(argb));
  EXPECT_EQ(r.Width(), 4);
}

// Per channel: destination, source, blend, expected.
TEST(AggRendererBlend, PlusAndMinusSaturate) {
  struct TCase {
    const char* Name;
    TRgb Background;
    TAggRgba Source;
    TAggBlend Blend;
    bool Dark;
    TRgb Expected;
  };
  const std::array<TCase, 7> cases{{
      {"plus adds", {40, 40, 40}, {200, 100, 10, 255}, TAggBlend::Plus, true, {240, 140, 50}},
      {"plus saturates", {100, 200, 250}, {200, 100, 10, 255}, TAggBlend::Plus, true, {255, 255, 255}},
      {"minus subtracts", {100, 200, 50}, {60, 100, 20, 255}, TAggBlend::Minus, true, {40, 100, 30}},
      {"minus floors at 0", {100, 200, 50}, {150, 250, 60, 255}, TAggBlend::Minus, true, {0, 0, 0}},
      {"inverted red off white", {255, 255, 255}, {0, 255, 255, 255}, TAggBlend::Minus, true,
       {255, 0, 0}},
      {"transparent is plus when dark", {10, 20, 30}, {100, 100, 100, 255}, TAggBlend::Transparent,
       true, {110, 120, 130}},
      {"transparent is minus when light", {200, 210, 220}, {100, 100, 100, 255},
       TAggBlend::Transparent, false, {100, 110, 120}},
  }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage img = Filled(4, 4, c.Background);
    TAggRenderer r;
    ASSERT_TRUE(r.Attach(img));
    r.SetDarkBackground(c.Dark);
    r.SelectBlend(c.Blend);
    r.AddFill(Rect(0, 0, 4, 4));
    r.Render(c.Source);
    EXPECT_EQ(At(img, 2, 2), c.Expected);
  }
}

TEST(AggRendererBlend, AlphaAndPartialCoverageScaleTheSource) {
  // Normal: half alpha over black gives about half; Plus with half alpha adds half.
  for (TAggBlend blend : {TAggBlend::Normal, TAggBlend::Plus}) {
    SCOPED_TRACE(int(blend));
    QImage img = Filled(4, 4, {0, 0, 0});
    TAggRenderer r;
    ASSERT_TRUE(r.Attach(img));
    r.SelectBlend(blend);
    r.AddFill(Rect(0, 0, 4, 4));
    r.Render({200, 200, 200, 128});
    EXPECT_NEAR(At(img, 1, 1).R, 100, 1);
  }
  // A rectangle ending in the middle of column 2 covers that column half.
  QImage img = Filled(4, 4, {0, 0, 0});
  TAggRenderer r;
  ASSERT_TRUE(r.Attach(img));
  r.SelectBlend(TAggBlend::Plus);
  r.AddFill(Rect(0, 0, 2.5, 4));
  r.Render(White);
  EXPECT_EQ(At(img, 1, 1).R, 255);
  EXPECT_NEAR(At(img, 2, 1).R, 128, 1);
  EXPECT_EQ(At(img, 3, 1).R, 0);
}

TEST_F(AggRendererTest, AccumulatedShapesAreBlendedOnceWhateverTheirOrientation) {
  // Two overlapping rectangles, the second wound the other way, and a stroke
  // across both, rendered as one union at half alpha.
  TAggPath a = Rect(1, 1, 10, 9);
  TAggPath b;
  b.MoveTo(6, 1);
  b.LineTo(6, 9);
  b.LineTo(15, 9);
  b.LineTo(15, 1);
  b.ClosePolygon();
  TAggPath s;
  s.MoveTo(0, 5);
  s.LineTo(19, 5);
  R.AddFill(a);
  R.AddFill(b);
  R.AddStroke(s, 2, TAggLineCap::Butt);
  EXPECT_TRUE(R.HasShapes());
  R.Render({200, 200, 200, 128});
  EXPECT_FALSE(R.HasShapes());
  const int once = At(Img, 3, 2).R;
  EXPECT_NEAR(once, 100, 1);
  EXPECT_EQ(At(Img, 8, 2).R, once);   // a and b overlap
  EXPECT_EQ(At(Img, 8, 4).R, once);   // a, b and the stroke
  EXPECT_EQ(At(Img, 12, 5).R, once);  // b and the stroke
  EXPECT_EQ(At(Img, 17, 4).R, once);  // the stroke alone
  EXPECT_EQ(At(Img, 17, 2).R, 0);
}

TEST_F(AggRendererTest, ClosedStrokeAndFillOfOneShapeDoNotCancel) {
  // A filled square and its own border stroked, wound both ways.
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    Img.fill(Qt::black);
    TAggPath p;
    const std::array<std::array<double, 2>, 4> pts{{{4, 2}, {14, 2}, {14, 8}, {4, 8}}};
    for (int k = 0; k < 4; ++k) {
      const auto& q = pts[std::size_t(reversed ? 3 - k : k)];
      p.LineTo(q[0], q[1]);
    }
    p.ClosePolygon();
    R.AddFill(p);
    R.AddStroke(p, 2);
    R.Render({200, 200, 200, 128});
    EXPECT_NEAR(At(Img, 9, 5).R, 100, 1);  // inside
    EXPECT_EQ(At(Img, 4, 5).R, At(Img, 9, 5).R);  // on the border, inner half
    EXPECT_EQ(At(Img, 3, 5).R, At(Img, 9, 5).R);  // on the border, outer half
  }
}

TEST(AggRendererFillRule, NonZeroFillsTheCentreOfAStarEvenOddDoesNot) {
  QImage img = Filled(40, 40, {0, 0, 0});
  TAggRenderer r;
  ASSERT_TRUE(r.Attach(img));
  TAggPath star;
  for (int k = 0; k < 5; ++k) {
    const double a = std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star.LineTo(20 + 18 * std::cos(a), 20 - 18 * std::sin(a));
  }
  star.ClosePolygon();
  r.AddFill(star);
  r.Render(White);
  EXPECT_EQ(At(img, 20, 20).R, 255);
  img.fill(Qt::black);
  r.SetFillRule(TAggFillRule::EvenOdd);
  r.AddFill(star);
  r.Render(White);
  EXPECT_EQ(At(img, 20, 20).R, 0);
  EXPECT_EQ(At(img, 20, 8).R, 255);  // in the top arm
  // The rule lasted one render only.
  img.fill(Qt::black);
  r.AddFill(star);
  r.Render(White);
  EXPECT_EQ(At(img, 20, 20).R, 255);
}

TEST_F(AggRendererTest, StrokeCoversItsWidthAndCaps) {
  TAggPath s;
  s.MoveTo(4, 5);
  s.LineTo(16, 5);
  // Round caps are half discs made of facets within 1/8 pixel of the circle.
  struct TCase {
    TAggLineCap Cap;
    double MinArea;
    double MaxArea;
  };
  const double w = 4;
  const double capMin = std::numbers::pi * (2 - 0.125) * (2 - 0.125);
  for (const TCase& c : {TCase{TAggLineCap::Butt, 12 * w, 12 * w},
                         TCase{TAggLineCap::Square, 16 * w, 16 * w},
                         TCase{TAggLineCap::Round, 12 * w + capMin, 12 * w + std::numbers::pi * 4}}) {
    SCOPED_TRACE(int(c.Cap));
    Img.fill(Qt::black);
    R.AddStroke(s, w, c.Cap);
    R.Render(White);
    EXPECT_GE(CoveredArea(Img), c.MinArea - 0.05);
    EXPECT_LE(CoveredArea(Img), c.MaxArea + 0.05);
    // Rows 3..6 lie fully inside the band y 3..7, rows 2 and 7 outside.
    EXPECT_EQ(At(Img, 10, 3).R, 255);
    EXPECT_EQ(At(Img, 10, 6).R, 255);
    EXPECT_EQ(At(Img, 10, 2).R, 0);
    EXPECT_EQ(At(Img, 10, 7).R, 0);
  }
  // Butt ends exactly at x = 4 and 16.
  Img.fill(Qt::black);
  R.AddStroke(s, w, TAggLineCap::Butt);
  R.Render(White);
  EXPECT_EQ(At(Img, 4, 5).R, 255);
  EXPECT_EQ(At(Img, 3, 5).R, 0);
  EXPECT_EQ(At(Img, 15, 5).R, 255);
  EXPECT_EQ(At(Img, 16, 5).R, 0);
}

TEST(AggPathTest, CircleAreaAndArcSense) {
  QImage img = Filled(40, 40, {0, 0, 0});
  TAggRenderer r;
  ASSERT_TRUE(r.Attach(img));
  TAggPath c;
  c.AddCircle(20.3, 19.6, 10);
  r.AddFill(c);
  r.Render(White);
  // AGG's automatic steps keep every facet within 1/8 pixel of the circle.
  EXPECT_LE(CoveredArea(img), std::numbers::pi * 100);
  EXPECT_GE(CoveredArea(img), std::numbers::pi * 9.875 * 9.875);

  // 0..90 degrees is the top-right quarter on screen, -90 the bottom-right.
  for (double sweep : {90.0, -90.0}) {
    SCOPED_TRACE(sweep);
    TAggPath arc;
    arc.AddArc(20, 20, 10, 0, sweep);
    ASSERT_GE(arc.Vertices().size(), 3u);
    EXPECT_NEAR(arc.Vertices().front().X, 30, 1e-9);
    EXPECT_NEAR(arc.Vertices().front().Y, 20, 1e-9);
    EXPECT_NEAR(arc.Vertices().back().X, 20, 1e-9);
    EXPECT_NEAR(arc.Vertices().back().Y, sweep > 0 ? 10 : 30, 1e-9);
    for (const TAggVertex& v : arc.Vertices())
      EXPECT_NEAR(std::hypot(v.X - 20, v.Y - 20), 10, 1e-9);
    img.fill(Qt::black);
    r.AddStroke(arc, 2);
    r.Render(White);
    // Pixels on the circle at 45 degrees (centre (26.5, 12.5)) and its mirrors.
    const int up = sweep > 0 ? 12 : 27;
    const int down = sweep > 0 ? 27 : 12;
    EXPECT_GT(img.pixelColor(26, up).red(), 240);
    EXPECT_EQ(img.pixelColor(26, down).red(), 0);
    EXPECT_EQ(img.pixelColor(13, up).red(), 0);
  }
}

TEST(AggPathTest, ConnectedArcAndLinesAfterClose) {
  TAggPath pie;
  pie.MoveTo(20, 20);
  pie.AddArc(20, 20, 10, 0, 90, true);
  pie.ClosePolygon();
  ASSERT_GE(pie.Vertices().size(), 4u);
  EXPECT_EQ(pie.Vertices()[0].Cmd, TAggCmd::MoveTo);
  EXPECT_EQ(pie.Vertices()[1].Cmd, TAggCmd::LineTo);
  EXPECT_EQ(pie.Vertices().back().Cmd, TAggCmd::Close);
  // After a close a LineTo starts from the first point of the closed sub-path.
  pie.LineTo(0, 0);
  const auto& v = pie.Vertices();
  EXPECT_EQ(v[v.size() - 2].Cmd, TAggCmd::MoveTo);
  EXPECT_EQ(v[v.size() - 2].X, 20);
  EXPECT_EQ(v.back().Cmd, TAggCmd::LineTo);

  QImage img = Filled(40, 40, {0, 0, 0});
  TAggRenderer r;
  ASSERT_TRUE(r.Attach(img));
  TAggPath slice;
  slice.MoveTo(20, 20);
  slice.AddArc(20, 20, 10, 0, 90, true);
  slice.ClosePolygon();
  r.AddFill(slice);
  r.Render(White);
  // The quarter disc: area pi r^2 / 4, the arc within 1/8 pixel.
  EXPECT_LE(CoveredArea(img), std::numbers::pi * 25);
  EXPECT_GE(CoveredArea(img), std::numbers::pi * 9.875 * 9.875 / 4);
}

TEST_F(AggRendererTest, ImmediateDrawingLeavesTheAccumulatedShapes) {
  R.AddFill(Rect(0, 0, 5, 5));
  R.FillNow(Rect(10, 0, 15, 5), {0, 255, 0, 255});
  EXPECT_EQ(At(Img, 12, 2), (TRgb{0, 255, 0}));
  EXPECT_EQ(At(Img, 2, 2), (TRgb{0, 0, 0}));  // not rendered yet
  TAggPath line;
  line.MoveTo(0, 8);
  line.LineTo(20, 8);
  R.StrokeNow(line, {0, 0, 255, 255}, 2, TAggLineCap::Butt);
  EXPECT_EQ(At(Img, 12, 8), (TRgb{0, 0, 255}));
  R.Render({255, 0, 0, 255});
  EXPECT_EQ(At(Img, 2, 2), (TRgb{255, 0, 0}));
  EXPECT_EQ(At(Img, 12, 2), (TRgb{0, 255, 0}));
}

TEST_F(AggRendererTest, FollowsDetachAndResizeOfTheImage) {
  const QImage snapshot = Img;  // shares the pixels
  R.AddFill(Rect(0, 0, 20, 10));
  R.Render(White);
  EXPECT_EQ(At(Img, 5, 5).R, 255);
  EXPECT_EQ(At(snapshot, 5, 5).R, 0);  // the copy kept its pixels
  // And a copy taken between two drawings.
  const QImage second = Img;
  R.AddFill(Rect(0, 0, 20, 10));
  R.Render({0, 0, 255, 255});
  EXPECT_EQ(At(Img, 5, 5).B, 255);
  EXPECT_EQ(At(second, 5, 5), (TRgb{255, 255, 255}));

  Img = Filled(30, 30, {0, 0, 0});
  R.AddFill(Rect(0, 0, 30, 30));
  R.Render(White);
  EXPECT_EQ(R.Width(), 30);
  EXPECT_EQ(At(Img, 25, 25).R, 255);  // clip box follows the new size
}

TEST_F(AggRendererTest, ClipBoxAndClear) {
  R.SetClipBox(2, 2, 6, 5);
  R.AddFill(Rect(0, 0, 20, 10));
  R.Render(White);
  EXPECT_EQ(At(Img, 2, 2).R, 255);
  EXPECT_EQ(At(Img, 5, 4).R, 255);
  EXPECT_EQ(At(Img, 6, 4).R, 0);
  EXPECT_EQ(At(Img, 5, 5).R, 0);
  EXPECT_EQ(At(Img, 1, 3).R, 0);
  R.ResetClipBox();
  R.Clear({1, 2, 3, 255});
  EXPECT_EQ(At(Img, 19, 9), (TRgb{1, 2, 3}));
  EXPECT_EQ(At(Img, 0, 0), (TRgb{1, 2, 3}));
}

TEST_F(AggRendererTest, DashedStrokeAlternates) {
  TAggPath line;
  line.MoveTo(0, 5);
  line.LineTo(20, 5);
  R.AddDashedStroke(line, 2, 2, 2);
  R.Render(White);
  for (int x = 0; x < 20; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(At(Img, x, 5).R, (x / 2) % 2 == 0 ? 255 : 0);
  }
}

TEST_F(AggRendererTest, OddInputDrawsSafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TAggPath p;
  p.MoveTo(nan, 2);
  p.LineTo(1, nan);
  p.MoveTo(0, 5);
  p.LineTo(20, 5);
  R.AddStroke(p, 2, TAggLineCap::Butt);
  R.AddStroke(p, nan);
  R.AddStroke(p, -3);
  R.Render(White);
  EXPECT_EQ(At(Img, 10, 4).R, 255);
  EXPECT_EQ(At(Img, 10, 2).R, 0);

  // Far off-screen ends of a deep zoom are clipped before fixed point.
  Img.fill(Qt::black);
  TAggPath far;
  far.MoveTo(-1e9, 5);
  far.LineTo(1e9, 5);
  R.AddStroke(far, 2, TAggLineCap::Butt);
  R.Render(White);
  EXPECT_EQ(At(Img, 0, 4).R, 255);
  EXPECT_EQ(At(Img, 19, 5).R, 255);
  EXPECT_EQ(At(Img, 19, 6).R, 0);

  // An absurd radius keeps a bounded number of facets.
  TAggPath huge;
  huge.AddCircle(0, 0, 1e15);
  EXPECT_LE(huge.Vertices().size(), 70000u);
}

TEST_F(AggRendererTest, LineAndText) {
  R.Line(2, 5, 10, 5, White, 2);  // square caps: x 1..11
  EXPECT_EQ(At(Img, 1, 5).R, 255);
  EXPECT_EQ(At(Img, 10, 4).R, 255);
  EXPECT_EQ(At(Img, 11, 5).R, 0);

  QImage img = Filled(120, 40, {0, 0, 0});
  TAggRenderer r;
  ASSERT_TRUE(r.Attach(img));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(20);
  const QString text = QStringLiteral("HHHH");
  const double w = TAggRenderer::TextWidth(text, font);
  EXPECT_GT(w, 20);
  r.Text(10, 30, text, font, White);
  // Ink only above the baseline (y 30) and right of x 10, within the width.
  int inkAbove = 0;
  int inkOutside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (qRed(img.pixel(x, y)) < 128) continue;
      if (y < 30 && x >= 10 && x <= 10 + w) ++inkAbove;
      else ++inkOutside;
    }
  EXPECT_GT(inkAbove, 50);
  EXPECT_EQ(inkOutside, 0);
}

}  // namespace
