#include "platform/gdi_canvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <cmath>
#include <numbers>

namespace {

QImage Filled(int w, int h, QColor c, QImage::Format f = QImage::Format_ARGB32_Premultiplied) {
  QImage img(w, h, f);
  img.fill(c);
  return img;
}

bool Ink(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)) < 128; }

// The board mapping of the main view: y up, zoom device pixels per unit,
// world origin at device (dx, dy).
QTransform BoardMapping(double zoom, double dx, double dy) {
  return QTransform(zoom, 0, 0, -zoom, dx, dy);
}

TEST(GdiCanvasRasterOps, GiveTheBitwiseResults) {
  const QRgb d = qRgb(0x5A, 0xC3, 0x3C);
  const QRgb p = qRgb(0xF0, 0x0F, 0x99);
  struct TCase {
    const char* Name;
    TGdiPenMode Mode;
    QRgb Expected;
  };
  const std::array<TCase, 6> cases{{
      {"copy", TGdiPenMode::Copy, p},
      {"merge", TGdiPenMode::Merge, d | p},
      {"mask", TGdiPenMode::Mask, d & p},
      {"xor", TGdiPenMode::Xor, 0xFF000000 | (d ^ p)},
      {"not xor", TGdiPenMode::NotXor, 0xFF000000 | (~(d ^ p) & 0xFFFFFF)},
      {"not", TGdiPenMode::Not, 0xFF000000 | (~d & 0xFFFFFF)},
  }};
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(int(format));
      QImage img = Filled(10, 10, QColor(d), format);
      {
        TGdiCanvas canvas(&img);
        ASSERT_TRUE(canvas.SupportsRasterOps());
        canvas.SetPen(QColor(p), 0, TGdiPenStyle::Null);
        canvas.SetBrush(QColor(p));
        canvas.SetPenMode(c.Mode);
        canvas.Polygon(QPolygonF({{2, 2}, {8, 2}, {8, 8}, {2, 8}}));
        // The pen takes the mode too.
        canvas.SetPen(QColor(p));
        canvas.MoveTo(0, 0);
        canvas.LineTo(10, 0);
      }
      EXPECT_EQ(img.pixel(5, 5), c.Expected);
      EXPECT_EQ(img.pixel(5, 0), c.Expected);
      EXPECT_EQ(img.pixel(5, 9), 0xFF000000 | d);
    }
  }
}

TEST(GdiCanvasRasterOps, NotXorDrawsTwiceAway) {
  QImage img = Filled(20, 20, Qt::white);
  TGdiCanvas canvas(&img);
  canvas.SetPen(Qt::black);
  canvas.SetPenMode(TGdiPenMode::NotXor);
  // Separate LineTo calls meet at (10, 5) without inverting it twice.
  canvas.MoveTo(2, 5);
  canvas.LineTo(10, 5);
  canvas.LineTo(10, 15);
  EXPECT_TRUE(Ink(img, 2, 5));
  EXPECT_TRUE(Ink(img, 9, 5));
  EXPECT_TRUE(Ink(img, 10, 5));
  EXPECT_TRUE(Ink(img, 10, 14));
  EXPECT_FALSE(Ink(img, 10, 15));  // GDI leaves out the last pixel
  // Drawing the same again restores the picture (the drag preview erases itself).
  canvas.MoveTo(2, 5);
  canvas.LineTo(10, 5);
  canvas.LineTo(10, 15);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(GdiCanvasMapping, ArcsRunCounterClockwiseOnTheDevice) {
  // Board units, y up, 1 pixel per unit, board origin at device (20, 20).
  QImage img = Filled(40, 40, Qt::white);
  {
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(BoardMapping(1, 20, 20));
    canvas.SetPen(Qt::black, 2);
    // 0 to 90 degrees around the origin, radius 12.
    canvas.Arc(-12, -12, 12, 12, 12, 0, 0, 12);
  }
  const double r = 12 / std::numbers::sqrt2;  // the 45 degree point, device (28.5, 11.5)
  EXPECT_TRUE(Ink(img, int(20 + r), int(20 - r)));   // top right
  EXPECT_FALSE(Ink(img, int(20 + r), int(20 + r)));  // bottom right
  EXPECT_FALSE(Ink(img, int(20 - r), int(20 - r)));  // top left
  EXPECT_FALSE(Ink(img, int(20 - r), int(20 + r)));

  // Pie and chord of the same quarter; equal rays give the whole ellipse.
  struct TCase {
    const char* Name;
    int Kind;
    bool CentreFilled;
  };
  for (const TCase& c : {TCase{"pie", 0, true}, TCase{"chord", 1, false}}) {
    SCOPED_TRACE(c.Name);
    img.fill(Qt::white);
    {
      TGdiCanvas canvas(&img);
      canvas.SetWorldTransform(BoardMapping(1, 20, 20));
      canvas.SetPen(Qt::black, 0, TGdiPenStyle::Null);
      canvas.SetBrush(Qt::black);
      if (c.Kind == 0)
        canvas.Pie(-12, -12, 12, 12, 12, 0, 0, 12);
      else
        canvas.Chord(-12, -12, 12, 12, 12, 0, 0, 12);
    }
    EXPECT_TRUE(Ink(img, 27, 12));
    EXPECT_EQ(Ink(img, 22, 17), c.CentreFilled);  // near the centre, inside the pie only
    EXPECT_FALSE(Ink(img, 27, 27));
    EXPECT_FALSE(Ink(img, 12, 12));
  }
  img.fill(Qt::white);
  {
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(BoardMapping(1, 20, 20));
    canvas.SetPen(Qt::black, 2);
    canvas.Arc(-12, -12, 12, 12, 12, 0, 12, 0);
  }
  for (auto [x, y] : std::array<std::array<int, 2>, 4>{{{31, 19}, {8, 19}, {19, 8}, {19, 31}}})
    EXPECT_TRUE(Ink(img, x, y)) << x << "," << y;
}

TEST(GdiCanvasMapping, AMirroredMappingKeepsTheDeviceSense) {
  // x mirrored as well (bottom view): world 0..90 degrees starts on the
  // device's left and ends at its top; counter-clockwise on the device that
  // is the long way round through the bottom and the right.
  QImage img = Filled(40, 40, Qt::white);
  {
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(QTransform(-1, 0, 0, -1, 20, 20));
    canvas.SetPen(Qt::black, 2);
    canvas.Arc(-12, -12, 12, 12, 12, 0, 0, 12);
  }
  EXPECT_FALSE(Ink(img, 11, 11));  // top left, between the ends
  EXPECT_TRUE(Ink(img, 28, 11));
  EXPECT_TRUE(Ink(img, 28, 28));
  EXPECT_TRUE(Ink(img, 11, 28));
}

TEST(GdiCanvasMapping, PenWidthIsInWorldUnits) {
  // 0.01 pixel per unit: a 500 unit pen is 5 pixels, a 50 unit pen still one.
  struct TCase {
    double Width;
    int Rows;
  };
  for (const TCase& c : {TCase{500, 5}, TCase{50, 1}, TCase{0, 1}}) {
    SCOPED_TRACE(c.Width);
    QImage img = Filled(40, 40, Qt::white);
    {
      TGdiCanvas canvas(&img);
      canvas.SetWorldTransform(BoardMapping(0.01, 0, 0));
      EXPECT_DOUBLE_EQ(canvas.PixelSize(), 100);
      canvas.SetPen(Qt::black, c.Width);
      canvas.MoveTo(500, -2000);  // device (5, 20)
      canvas.LineTo(3500, -2000);
    }
    int rows = 0;
    for (int y = 0; y < 40; ++y) rows += Ink(img, 20, y) ? 1 : 0;
    EXPECT_EQ(rows, c.Rows);
    EXPECT_FALSE(Ink(img, 20, 14));
    EXPECT_FALSE(Ink(img, 20, 26));
  }
}

TEST(GdiCanvasShapes, PolygonFillModes) {
  QPolygonF star;
  for (int k = 0; k < 5; ++k) {
    const double a = std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star << QPointF(20 + 18 * std::cos(a), 20 - 18 * std::sin(a));
  }
  for (TGdiPolyFill fill : {TGdiPolyFill::Alternate, TGdiPolyFill::Winding}) {
    SCOPED_TRACE(int(fill));
    QImage img = Filled(40, 40, Qt::white);
    {
      TGdiCanvas canvas(&img);
      canvas.SetPen(Qt::black, 0, TGdiPenStyle::Null);
      canvas.SetBrush(Qt::black);
      canvas.Polygon(star, fill);
    }
    EXPECT_EQ(Ink(img, 20, 20), fill == TGdiPolyFill::Winding);
    EXPECT_TRUE(Ink(img, 20, 8));
  }
}

TEST(GdiCanvasShapes, InsideFramePenStaysInTheBox) {
  for (TGdiPenStyle style : {TGdiPenStyle::Solid, TGdiPenStyle::InsideFrame}) {
    SCOPED_TRACE(int(style));
    QImage img = Filled(40, 40, Qt::white);
    {
      TGdiCanvas canvas(&img);
      canvas.SetPen(Qt::black, 6, style);
      canvas.SetNoBrush();
      canvas.Ellipse(10, 10, 30, 30);
    }
    // The leftmost ink on the middle row.
    int left = 0;
    while (left < 40 && !Ink(img, left, 20)) ++left;
    if (style == TGdiPenStyle::InsideFrame)
      EXPECT_EQ(left, 10);
    else
      EXPECT_EQ(left, 7);
    EXPECT_FALSE(Ink(img, 20, 20));  // hollow
  }
}

TEST(GdiCanvasShapes, FillRectIgnoresThePenModeAndRectangleUsesIt) {
  QImage img = Filled(20, 20, QColor(0x0F, 0x0F, 0x0F));
  {
    TGdiCanvas canvas(&img);
    canvas.SetPenMode(TGdiPenMode::Merge);
    canvas.FillRect(0, 0, 10, 20, QColor(0xF0, 0, 0));
    canvas.SetPen(QColor(0xF0, 0, 0), 0, TGdiPenStyle::Null);
    canvas.SetBrush(QColor(0xF0, 0, 0));
    canvas.Rectangle(10, 0, 20, 20);
  }
  EXPECT_EQ(img.pixel(5, 5), qRgb(0xF0, 0, 0));
  EXPECT_EQ(img.pixel(15, 5), qRgb(0xFF, 0x0F, 0x0F));
}

TEST(GdiCanvasText, AnchoredTopLeftAndTurnedCounterClockwise) {
  TGdiFont font;
  font.Height = 20;
  font.Bold = true;
  for (double angle : {0.0, 90.0}) {
    SCOPED_TRACE(angle);
    font.AngleDeg = angle;
    QImage img = Filled(100, 100, Qt::white);
    double w = 0;
    {
      TGdiCanvas canvas(&img);
      canvas.SetPen(Qt::black);
      w = canvas.TextWidth(QStringLiteral("HHH"), font);
      canvas.TextOut(30, 70, QStringLiteral("HHH"), font);
    }
    EXPECT_GT(w, 20);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (!Ink(img, x, y)) continue;
        // Unturned: right of and below the anchor; turned by 90: right of
        // and above it.
        const bool in = angle == 0 ? (x >= 30 && x <= 30 + w && y >= 70 && y <= 90)
                                   : (x >= 30 && x <= 50 && y <= 70 && y >= 70 - w);
        ++(in ? inside : outside);
      }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);
  }
}

TEST(GdiCanvasText, HeightIsInWorldUnits) {
  TGdiFont font;
  font.Height = 2000;  // 20 pixels at 0.01 pixel per unit
  QImage img = Filled(10, 10, Qt::white);
  TGdiCanvas canvas(&img);
  const double plain = canvas.TextWidth(QStringLiteral("HHH"), font);
  canvas.SetWorldTransform(BoardMapping(0.01, 0, 0));
  font.Height = 2000;
  const double world = canvas.TextWidth(QStringLiteral("HHH"), font);
  font.Height = 20;
  canvas.ResetWorldTransform();
  EXPECT_NEAR(world, canvas.TextWidth(QStringLiteral("HHH"), font) * 100, 1e-6);
  EXPECT_GT(plain, world / 100);  // 2000 pixels high against 20
  font.CellHeight = true;
  EXPECT_LT(canvas.TextWidth(QStringLiteral("HHH"), font),
            canvas.TextWidth(QStringLiteral("HHH"), TGdiFont{.Height = 20}));
}

TEST(GdiCanvasClip, InWorldUnits) {
  QImage img = Filled(40, 40, Qt::white);
  TGdiCanvas canvas(&img);
  canvas.SetWorldTransform(BoardMapping(0.01, 0, 0));
  const QRectF all = canvas.ClipRect();
  EXPECT_DOUBLE_EQ(all.left(), 0);
  EXPECT_DOUBLE_EQ(all.right(), 4000);
  EXPECT_DOUBLE_EQ(all.top(), -4000);  // normalised: top is the smaller y
  EXPECT_DOUBLE_EQ(all.bottom(), 0);
  canvas.SetClipRect(QRectF(QPointF(0, 0), QPointF(1000, -1000)));  // device 0..10
  EXPECT_DOUBLE_EQ(canvas.ClipRect().right(), 1000);
  EXPECT_DOUBLE_EQ(canvas.ClipRect().top(), -1000);
  canvas.FillRect(0, 0, 4000, -4000, Qt::black);
  EXPECT_TRUE(Ink(img, 5, 5));
  EXPECT_FALSE(Ink(img, 15, 5));
  canvas.ResetClip();
  canvas.FillRect(0, 0, 4000, -4000, Qt::black);
  EXPECT_TRUE(Ink(img, 15, 5));
}

TEST(GdiCanvasDevice, PixelsImagesAndNonRasterDevices) {
  QImage img = Filled(10, 10, Qt::white);
  {
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(BoardMapping(0.5, 3, 3));
    canvas.SetPixel(2, 3, Qt::red);
    EXPECT_EQ(canvas.Pixel(2, 3), QColor(Qt::red));
    EXPECT_FALSE(canvas.Pixel(20, 3).isValid());
    canvas.DrawImage(5, 5, Filled(2, 2, Qt::blue));
  }
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(6, 6), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(7, 7), qRgb(255, 255, 255));

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&out);
  TGdiCanvas canvas(&pdf);
  ASSERT_TRUE(canvas.IsActive());
  EXPECT_FALSE(canvas.SupportsRasterOps());
  canvas.SetPenMode(TGdiPenMode::NotXor);  // falls back to copy
  canvas.SetPen(Qt::black, 2);
  canvas.Arc(0, 0, 100, 100, 100, 50, 50, 0);
  EXPECT_FALSE(canvas.Pixel(0, 0).isValid());
}

TEST(GdiCanvasDevice, BorrowedPainterGetsItsStateBack) {
  QImage img = Filled(10, 10, Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::green);
  {
    TGdiCanvas canvas(p);
    canvas.SetPen(Qt::black, 0);
    canvas.SetPenMode(TGdiPenMode::Xor);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  }
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(p.pen().color(), QColor(Qt::green));
  EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_SourceOver);
}

}  // namespace

namespace {

// Board units reach Qt's pen-width limit at 3.3 mm; such strokes must still draw.
TEST(GdiCanvasWidePen, StrokeWiderThanQtsPenLimitDraws) {
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(QTransform(0.001, 0, 0, -0.001, 0, 0));  // 1000 units a pixel
    canvas.SetPen(Qt::white, 40000);                                  // 40 px wide
    canvas.MoveTo(10000, -50000);
    canvas.LineTo(90000, -50000);
  }
  EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(50, 35), qRgb(255, 255, 255));  // 15 px off the centre line
  EXPECT_EQ(img.pixel(50, 25), qRgb(0, 0, 0));        // 25 px off: outside
}

}  // namespace

namespace {

int InkRowsAt(const QImage& img, int x) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y) n += Ink(img, x, y) ? 1 : 0;
  return n;
}

// GDI draws pens a whole number of pixels wide: under one and a half a pen is
// one pixel (Qt's one-pixel line), from there on it is stroked at its width.
TEST(GdiCanvasThinPen, PensUnderOneAndAHalfPixelsAreOnePixelWide) {
  struct TCase {
    double width;  // device pixels (world units at 10 per pixel)
    int rows;
  };
  for (const TCase c : {TCase{0, 1}, TCase{1.0, 1}, TCase{1.4, 1}, TCase{1.6, 2}, TCase{3, 3}}) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    QImage img = Filled(40, 40, Qt::white);
    {
      TGdiCanvas canvas(&img);
      canvas.SetWorldTransform(QTransform::fromScale(0.1, 0.1));
      canvas.SetPen(Qt::black, c.width * 10);
      // Between two pixel rows: a stroke of 1.4 pixels would ink both.
      canvas.MoveTo(50, 200);
      canvas.LineTo(350, 200);
    }
    EXPECT_EQ(InkRowsAt(img, 20), c.rows);
  }
}

// State handed to the painter only when it changed still reaches it after a
// mapping or the escape hatch changed it behind the canvas's back.
TEST(GdiCanvasThinPen, PenFollowsTheMappingAndThePainterEscapeHatch) {
  QImage img = Filled(40, 40, Qt::white);
  TGdiCanvas canvas(&img);
  canvas.SetPen(Qt::black, 4);  // 4 pixels under the identity
  canvas.MoveTo(5, 10);
  canvas.LineTo(35, 10);
  EXPECT_EQ(InkRowsAt(img, 20), 4);
  canvas.SetWorldTransform(QTransform::fromScale(0.25, 0.25));  // now one pixel
  canvas.MoveTo(20, 120);
  canvas.LineTo(140, 120);
  EXPECT_EQ(InkRowsAt(img, 20), 5);
  canvas.Painter().setPen(QPen(Qt::red, 9));
  canvas.MoveTo(20, 140);
  canvas.LineTo(140, 140);
  EXPECT_EQ(InkRowsAt(img, 20), 6);
  EXPECT_EQ(QColor(img.pixel(20, 35)), QColor(Qt::black));
}

}  // namespace

namespace {

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// Pens under three pixels are drawn as square-ended segments: a
// track with bends covers the pixels the round-ended stroke covers, give or
// take a corner pixel.
TEST(GdiCanvasThinPen, NarrowPolylineCoversTheRoundEndedStrokesPixels) {
  const QPolygonF track{{5.3, 10.5}, {30.5, 10.5}, {30.5, 33.2}, {12.2, 33.2}};
  for (const double w : {1.6, 2.0, 2.4, 2.9}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    QImage round = Filled(40, 40, Qt::white), drawn = Filled(40, 40, Qt::white);
    {
      QPainter p(&round);
      QPen pen(Qt::black);
      pen.setWidthF(w);
      pen.setCosmetic(true);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.setPen(pen);
      p.drawPolyline(track);
    }
    {
      TGdiCanvas canvas(&drawn);
      canvas.SetPen(Qt::black, w);
      canvas.Polyline(track);
    }
    EXPECT_LE(DifferentPixels(round, drawn), 4);
  }
}

// In the exclusive-or modes a pixel drawn twice would vanish: there the
// polyline stays one stroke and its joints are drawn.
TEST(GdiCanvasThinPen, ExclusiveOrPolylineKeepsItsJoints) {
  QImage img = Filled(40, 40, Qt::white);
  TGdiCanvas canvas(&img);
  canvas.SetPenMode(TGdiPenMode::NotXor);
  canvas.SetPen(Qt::black, 2);
  canvas.Polyline(QPolygonF{{5, 10}, {30, 10}, {30, 33}});
  EXPECT_TRUE(Ink(img, 30, 10));
  EXPECT_TRUE(Ink(img, 29, 10));
  EXPECT_TRUE(Ink(img, 30, 11));
}

}  // namespace
