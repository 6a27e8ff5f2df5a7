// Thin round strokes drawn from pixel distances: what they cover against the
// scanline rasterizer's exact areas, how their parts combine, and that a
// picture cut into pieces gets the pixels of the whole one.

#include "platform/thin_strokes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <numbers>
#include <array>
#include <random>

namespace {

constexpr TAggRgba White{255, 255, 255, 255};

QImage Black(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(0, 0, 0));
  return img;
}

double Ink(const QImage& img) {
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += qRed(img.pixel(x, y)) / 255.0;
  return sum;
}

TAggPath Polyline(std::initializer_list<std::pair<double, double>> pts) {
  TAggPath p;
  for (const auto& [x, y] : pts) p.LineTo(x, y);
  return p;
}

// Through the distance coverage (StrokeNow takes it for thin round strokes).
QImage Thin(const TAggPath& path, double width, int w = 64, int h = 64) {
  QImage img = Black(w, h);
  TAggRenderer r;
  r.Attach(img);
  r.StrokeNow(path, White, width);
  return img;
}

// Through the scanline rasterizer, as every accumulated pass is drawn.
QImage Exact(const TAggPath& path, double width, int w = 64, int h = 64) {
  QImage img = Black(w, h);
  TAggRenderer r;
  r.Attach(img);
  r.AddStroke(path, width);
  r.Render(White);
  return img;
}

TAggPath Rect4(double x1, double y1, double x2, double y2) {
  TAggPath p;
  p.AddRect(x1, y1, x2, y2);
  return p;
}

double MeanAbsDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)));
      if (d || qRed(b.pixel(x, y))) {
        sum += d;
        ++n;
      }
    }
  }
  return n ? sum / n : 0;
}

// A span of a plain lambda (so the stroker hands it the plane's rows one by
// one) that blends them into image.
auto SpanBlendInto(QImage& image, TAggRgba colour) {
  return [&image, colour](int x, int y, int n, const uint8_t* covers) {
    BlendPlainSpan(image.scanLine(y) + x * 4, covers, n, colour, image.width() - x);
  };
}

}  // namespace

// A stroke along an axis covers exactly what the exact rasterizer covers
// along its length; the ends differ only in how the round cap is shaped.
TEST(ThinStrokes, AxisStrokeCoversItsBand) {
  for (const double w : {1.0, 1.5, 2.0, 3.0, 4.0, 6.5, 8.0}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const TAggPath path = Polyline({{10, 20.5}, {50, 20.5}});
    const QImage thin = Thin(path, w), exact = Exact(path, w);
    for (int y = 10; y < 32; ++y) EXPECT_NEAR(qRed(thin.pixel(30, y)), qRed(exact.pixel(30, y)), 1);
    EXPECT_NEAR(Ink(thin), Ink(exact), 0.02 * Ink(exact));
  }
}

// Strokes along an axis take a quicker way; a hair off the axis takes the
// general one: the two agree.
TEST(ThinStrokes, AxisStrokesAgreeWithSlightlyTurnedOnes) {
  for (const double w : {0.7, 1.3, 2.5, 4.0}) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const QImage flat = Thin(Polyline({{10.3, 20.6}, {44.8, 20.6}, {44.8, 50.2}}), w);
    const QImage turned = Thin(Polyline({{10.3, 20.6}, {44.8, 20.6 + 1e-5}, {44.8 + 1e-5, 50.2}}), w);
    for (int y = 0; y < flat.height(); ++y)
      for (int x = 0; x < flat.width(); ++x)
        ASSERT_NEAR(qRed(flat.pixel(x, y)), qRed(turned.pixel(x, y)), 1) << x << ", " << y;
  }
}

// Any angle, bent or short: about the ink of the exact areas and every pixel
// close to them. A dot (a track of one point) has the area of its disc, which
// the exact rasterizer's few facets at that size fall short of.
TEST(ThinStrokes, InkAndPixelsFollowTheExactStroke) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(12, 52), step(-9, 9), width(0.5, 8);
  for (int i = 0; i < 40; ++i) {
    const double w = width(rng);
    double x = at(rng), y = at(rng);
    TAggPath path;
    path.MoveTo(x, y);
    const int n = i % 5;
    if (n == 0) path.LineTo(x, y + 0.0001);
    for (int k = 0; k < n; ++k) path.LineTo(x += step(rng), y += step(rng));
    SCOPED_TRACE(testing::Message() << "case " << i << ", width " << w << ", " << n << " segments");
    const QImage thin = Thin(path, w), exact = Exact(path, w);
    if (n == 0) {
      const double disc = std::numbers::pi * w * w / 4;
      EXPECT_NEAR(Ink(thin), disc, 0.1 * disc);
      continue;
    }
    EXPECT_NEAR(Ink(thin), Ink(exact), 0.15 * Ink(exact));
    EXPECT_LT(MeanAbsDifference(thin, exact), 32);  // an eighth of full scale
  }
}

// One sub-path is covered once where it doubles back; separate sub-paths add
// up, so that two lines sharing the pixel between them fill it.
TEST(ThinStrokes, PartsOfAPathCombineAsTheirUnion) {
  const QImage once = Thin(Polyline({{10, 20.5}, {40, 20.5}}), 1.6);
  const QImage back = Thin(Polyline({{10, 20.5}, {40, 20.5}, {10, 20.5}, {40, 20.5}}), 1.6);
  EXPECT_EQ(once, back);

  TAggPath lines;
  lines.MoveTo(10, 20);
  lines.LineTo(40, 20);
  lines.MoveTo(10, 21);
  lines.LineTo(40, 21);
  const QImage thin = Thin(lines, 1), exact = Exact(lines, 1);
  for (int y = 18; y <= 22; ++y) EXPECT_NEAR(qRed(thin.pixel(25, y)), qRed(exact.pixel(25, y)), 1) << y;
  EXPECT_EQ(qRed(thin.pixel(25, 20)), 255);
}

// A picture painted in pieces (view tiles, dirty rectangles) gets, in each
// piece, exactly the pixels of the whole picture.
TEST(ThinStrokes, PiecesOfAPictureMatchTheWhole) {
  const TAggPath path = Polyline({{3.3, 5.1}, {60.7, 40.2}, {20.4, 61.9}, {2.2, 30.6}});
  const QImage whole = Thin(path, 2.7);
  for (const QPoint origin : {QPoint(0, 0), QPoint(17, 0), QPoint(0, 23), QPoint(31, 29)}) {
    TAggPath moved;
    for (const TAggVertex& v : path.Vertices()) moved.LineTo(v.X - origin.x(), v.Y - origin.y());
    const QImage piece = Thin(moved, 2.7, 24, 24);
    EXPECT_EQ(piece, whole.copy(QRect(origin, QSize(24, 24)))) << origin.x() << ", " << origin.y();
  }
}

// What the distance coverage does not take goes to the scanline rasterizer;
// what it cannot draw it leaves alone.
TEST(ThinStrokes, RefusesWideOrLongStrokesAndSkipsWhatCannotBeDrawn) {
  TThinStroker s;
  auto none = [](int, int, int, const uint8_t*) {};
  const TAggPath line = Polyline({{10, 10}, {50, 50}});
  EXPECT_FALSE(s.Render(line.Vertices(), TThinStroker::MaxWidth + 0.1, 64, 64, none));
  EXPECT_FALSE(s.Render(line.Vertices(), 0, 64, 64, none));
  EXPECT_FALSE(s.Render(Polyline({{0, 0}, {1000, 1000}}).Vertices(), 1, 1000, 1000, none));
  EXPECT_TRUE(s.Render(line.Vertices(), 1, 64, 64, none));

  // Far off the picture, non-finite or without length: nothing, no hang.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  int spans = 0;
  auto count = [&](int, int, int, const uint8_t*) { ++spans; };
  EXPECT_TRUE(s.Render(Polyline({{-1e12, -1e12}, {-1e12 + 5, -1e12}}).Vertices(), 1, 64, 64, count));
  EXPECT_TRUE(s.Render(Polyline({{nan, 3}, {inf, 4}, {20, 20}}).Vertices(), 1, 64, 64, count));
  EXPECT_TRUE(s.Render(Polyline({{20, 20}, {20, 20}}).Vertices(), 1, 64, 64, count));
  EXPECT_EQ(spans, 0);

  // A dropped start point does not join its sub-path to the one before.
  TAggPath broken;
  broken.MoveTo(10, 10);
  broken.LineTo(20, 10);
  broken.MoveTo(nan, nan);
  broken.LineTo(40, 40.5);
  broken.LineTo(50, 40.5);
  const QImage img = Thin(broken, 1);
  EXPECT_EQ(qRed(img.pixel(30, 25)), 0);
  EXPECT_GT(qRed(img.pixel(45, 40)), 200);
}

// A thin circle is covered as a ring: the ink of its area and the pixels of
// the exact stroke of its polygon, down to a ring whose hole has closed, and
// the same pixels in every piece of a picture.
TEST(ThinStrokes, CirclesAreCoveredAsRings) {
  struct TCase {
    double cx, cy, r, w;
  };
  for (const TCase c : {TCase{32, 32, 20, 1}, TCase{31.3, 30.8, 12.6, 2.4}, TCase{20.5, 40.2, 3, 4},
                        TCase{40, 20, 1.2, 3}, TCase{30.7, 33.1, 0.2, 1}}) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << ", width " << c.w);
    QImage thin = Black(64, 64);
    TAggRenderer r;
    r.Attach(thin);
    r.StrokeCircleNow(c.cx, c.cy, c.r, White, c.w);
    TAggPath circle;
    circle.AddCircle(c.cx, c.cy, c.r);
    const QImage exact = Exact(circle, c.w);
    const double outer = c.r + c.w / 2, inner = std::max(0.0, c.r - c.w / 2);
    const double area = std::numbers::pi * (outer * outer - inner * inner);
    EXPECT_NEAR(Ink(thin), area, 0.05 * area + 0.35);
    if (inner > 0) {
      EXPECT_LT(MeanAbsDifference(thin, exact), 20);
    }
    for (const QPoint origin : {QPoint(9, 13), QPoint(30, 27)}) {
      QImage piece = Black(24, 24);
      TAggRenderer pr;
      pr.Attach(piece);
      pr.StrokeCircleNow(c.cx - origin.x(), c.cy - origin.y(), c.r, White, c.w);
      EXPECT_EQ(piece, thin.copy(QRect(origin, QSize(24, 24))));
    }
  }
  // A ring mostly off the picture, its hole ending on either side of the
  // left edge, its centre on the first row or further down.
  for (const double cx : {-15.2, -22.0, -25.0, 40.7}) {
    for (const double cy : {0.4, 10.4}) {
      QImage whole = Black(96, 64), piece = Black(24, 24);
      TAggRenderer a, b;
      a.Attach(whole);
      b.Attach(piece);
      a.StrokeCircleNow(cx + 40, cy + 20, 22, White, 1.5);
      b.StrokeCircleNow(cx, cy, 22, White, 1.5);
      EXPECT_EQ(piece, whole.copy(40, 20, 24, 24)) << cx << ", " << cy;
    }
  }
  // Wide rings are stroked as before.
  QImage wide = Black(64, 64), polygon = Black(64, 64);
  TAggRenderer a, b;
  a.Attach(wide);
  b.Attach(polygon);
  a.StrokeCircleNow(32, 32, 20, White, TThinStroker::MaxWidth + 2);
  TAggPath circle;
  circle.AddCircle(32, 32, 20);
  b.StrokeNow(circle, White, TThinStroker::MaxWidth + 2);
  EXPECT_EQ(wide, polygon);
}

// Whole covers of an opaque colour set the pixels, opaque or not, as the
// scanline blend does; of a translucent one they blend.
TEST(ThinStrokes, PlainBlendOfWholeCovers) {
  std::vector<uint8_t> covers(9, 255), pixels(9 * 4);
  for (const uint8_t alpha : {uint8_t(255), uint8_t(170)}) {
    for (int k = 0; k < 9; ++k) {
      pixels[std::size_t(k) * 4 + 0] = 10;
      pixels[std::size_t(k) * 4 + 1] = 200;
      pixels[std::size_t(k) * 4 + 2] = 90;
      pixels[std::size_t(k) * 4 + 3] = k == 2 ? 128 : 255;
    }
    BlendPlainSpan(pixels.data(), covers.data(), 9, {250, 20, 40, alpha}, 9);
    for (int k = 0; k < 9; ++k) {
      const uint8_t* px = &pixels[std::size_t(k) * 4];
      if (alpha == 255) {
        EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}), (std::array<int, 4>{40, 20, 250, 255})) << k;
      } else {
        EXPECT_EQ(px[2], 90 + (((250 - 90) * 170 + 128 + (((250 - 90) * 170 + 128) >> 8)) >> 8)) << k;
      }
    }
  }
}

// The plain blend of thin strokes gives, to the last bit, what the scanline
// renderer's plain alpha blend gives: every destination level, colour level
// and cover, opaque and translucent colours (previews), pairs and odd ends,
// and a destination that is not opaque.
TEST(ThinStrokes, PlainBlendIsTheScanlineBlend) {
  auto multiply = [](int a, int b) {
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
  };
  auto lerp = [](int p, int q, int a) {
    const int t = (q - p) * a + 128 - (p > q ? 1 : 0);
    return p + (((t >> 8) + t) >> 8);
  };
  std::vector<uint8_t> covers(256), pixels(256 * 4);
  for (int k = 0; k < 256; ++k) covers[std::size_t(k)] = uint8_t(k);
  for (const int alpha : {255, 230, 170}) {
    for (int p = 0; p < 256; ++p) {
      for (int q = 0; q < 256; q += (alpha == 255 ? 1 : 5)) {
        const TAggRgba colour{uint8_t(q), uint8_t(255 - q), uint8_t(q / 2), uint8_t(alpha)};
        for (int k = 0; k < 256; ++k) {
          uint8_t* px = &pixels[std::size_t(k) * 4];
          px[0] = uint8_t(p);
          px[1] = uint8_t(255 - p);
          px[2] = uint8_t(p ^ 0x55);
          px[3] = k == 77 ? 200 : 255;
        }
        // An odd length: the last pixel alone, or in a group reaching past
        // the span, whose pixel there must stay as it is.
        const bool room = (p + q) % 2 == 0;
        const std::array<uint8_t, 4> last{pixels[1020], pixels[1021], pixels[1022], pixels[1023]};
        BlendPlainSpan(pixels.data(), covers.data(), 255, colour, room ? 256 : 255);
        ASSERT_EQ(last, (std::array<uint8_t, 4>{pixels[1020], pixels[1021], pixels[1022], pixels[1023]}));
        for (int k = 0; k < 255; ++k) {
          const uint8_t* px = &pixels[std::size_t(k) * 4];
          const int a = multiply(alpha, k);
          const int da = k == 77 ? 200 : 255;
          int want[4] = {lerp(p, colour.B, a), lerp(255 - p, colour.G, a), lerp(p ^ 0x55, colour.R, a),
                         da + a - multiply(da, a)};
          if (alpha == 255 && k == 255) want[3] = 255;
          for (int ch = 0; ch < 4; ++ch) {
            if (px[ch] != want[ch]) {
              FAIL() << "p " << p << " q " << q << " alpha " << alpha << " cover " << k << " channel " << ch
                     << ": " << int(px[ch]) << " != " << want[ch];
            }
          }
        }
      }
    }
  }
}

// Small discs and rectangles (pads, holes, spokes) are covered from pixel
// distances too: a rectangle along the axes to the exact pixel areas, one at
// an angle and a disc with the ink of their areas; any other polygon, and a
// disc too small to keep its area that way, is scan converted as before.
TEST(ThinStrokes, DiscsAndRectanglesAreFilledFromDistances) {
  auto fill = [](const TAggPath& path, bool scanline) {
    QImage img = Black(64, 64);
    TAggRenderer r;
    r.Attach(img);
    if (scanline) {
      r.AddFill(path);
      r.Render(White);
    } else {
      r.FillNow(path, White);
    }
    return img;
  };
  auto quad = [](std::initializer_list<std::pair<double, double>> pts) {
    TAggPath p = Polyline(pts);
    p.ClosePolygon();
    return p;
  };
  const TAggPath axis = quad({{10.3, 12.6}, {40.8, 12.6}, {40.8, 30.1}, {10.3, 30.1}});
  const QImage a = fill(axis, false), b = fill(axis, true);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_NEAR(qRed(a.pixel(x, y)), qRed(b.pixel(x, y)), 1) << x << ", " << y;

  const double c = std::cos(0.4), s = std::sin(0.4);
  auto turned = [&](double u, double v) { return std::pair{32 + u * c - v * s, 32 + u * s + v * c}; };
  const TAggPath rotated = quad({turned(-12, -3.5), turned(12, -3.5), turned(12, 3.5), turned(-12, 3.5)});
  EXPECT_NEAR(Ink(fill(rotated, false)), 24 * 7, 0.02 * 24 * 7);

  const TAggPath kite = quad({{10, 10}, {30, 12}, {40, 40}, {12, 30}});
  EXPECT_EQ(fill(kite, false), fill(kite, true));

  for (const double r : {0.7, 1.3, 2.6, 6.2}) {
    QImage img = Black(64, 64);
    TAggRenderer ren;
    ren.Attach(img);
    ren.FillCircleNow(30.3, 29.8, r, White);
    EXPECT_NEAR(Ink(img), std::numbers::pi * r * r, 0.5) << r;
    QImage piece = Black(24, 24);
    TAggRenderer pr;
    pr.Attach(piece);
    pr.FillCircleNow(30.3 - 20, 29.8 - 18, r, White);
    EXPECT_EQ(piece, img.copy(20, 18, 24, 24)) << r;
  }
  QImage tiny = Black(16, 16);
  TAggRenderer t;
  t.Attach(tiny);
  t.FillCircleNow(8, 8, 0.4, White);
  TAggPath dot;
  dot.AddCircle(8, 8, 0.4);
  QImage exact = Black(16, 16);
  TAggRenderer e;
  e.Attach(exact);
  e.AddFill(dot);
  e.Render(White);
  EXPECT_EQ(tiny, exact);
}

// A repaint of part of a picture (an output clip) reckons only that part and
// gets exactly the whole picture's pixels there, for every kind of shape and
// for a stroke too long to be taken, which the part must not take either.
TEST(ThinStrokes, OutputClipGivesThePixelsOfTheWholePicture) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> at(-10, 74), width(0.6, 7.5), radius(0.7, 30);
  auto drawAll = [&](TAggRenderer& r, uint32_t seed) {
    std::mt19937 g(seed);
    for (int i = 0; i < 30; ++i) {
      TAggPath path;
      path.MoveTo(at(g), at(g));
      path.LineTo(at(g), at(g));
      path.LineTo(at(g), at(g));
      r.StrokeNow(path, {uint8_t(40 * i), 200, 90, 255}, width(g));
      r.StrokeCircleNow(at(g), at(g), radius(g), {250, uint8_t(7 * i), 30, 255}, width(g));
      r.FillCircleNow(at(g), at(g), radius(g) / 4, {90, 90, uint8_t(8 * i), 255});
      const double x = at(g), y = at(g);
      r.FillNow(Rect4(x, y, x + radius(g) / 2, y + radius(g) / 3), {20, 250, uint8_t(5 * i), 255});
    }
    TAggPath longLine;  // beyond the box the distances take
    longLine.MoveTo(-3000, -2990);
    longLine.LineTo(3000, 3010);
    r.StrokeNow(longLine, {255, 255, 0, 255}, 2.5);
  };
  for (const QRect clip : {QRect(0, 0, 64, 64), QRect(5, 7, 9, 13), QRect(40, 0, 24, 64), QRect(20, 50, 30, 3)}) {
    QImage whole = Black(64, 64), part = Black(64, 64);
    TAggRenderer a, b;
    a.Attach(whole);
    b.Attach(part);
    b.SetOutputClip(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    const uint32_t seed = uint32_t(rng());
    drawAll(a, seed);
    drawAll(b, seed);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb want = clip.contains(x, y) ? whole.pixel(x, y) : qRgb(0, 0, 0);
        ASSERT_EQ(part.pixel(x, y), want) << x << ", " << y << " in " << clip.x() << ", " << clip.y();
      }
    }
  }
}

// At a deep zoom a track runs far beyond the picture: the part in it is
// covered as a short stroke on the same line would be, along an axis and
// slanting; a ring too large to reckon in floats is stroked as a polygon.
TEST(ThinStrokes, LongStrokesKeepTheirPrecision) {
  for (const double far : {2e4, 3e5, 4e6}) {
    SCOPED_TRACE(testing::Message() << "reaching " << far << " px");
    EXPECT_EQ(Thin(Polyline({{-far, 20.3}, {far, 20.3}}), 2.2), Thin(Polyline({{-30, 20.3}, {94, 20.3}}), 2.2));
    // y = 0.37 x + 5.1 across the picture.
    const QImage slant = Thin(Polyline({{-far, 5.1 - 0.37 * far}, {far, 5.1 + 0.37 * far}}), 1.7);
    const QImage near = Thin(Polyline({{-40, 5.1 - 0.37 * 40}, {104, 5.1 + 0.37 * 104}}), 1.7);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_NEAR(qRed(slant.pixel(x, y)), qRed(near.pixel(x, y)), 1) << x << ", " << y;
  }
  QImage ring = Black(64, 64), polygon = Black(64, 64);
  TAggRenderer a, b;
  a.Attach(ring);
  b.Attach(polygon);
  const double r = TThinStroker::MaxRingRadius * 2;
  a.StrokeCircleNow(32 - r, 32, r, White, 2);
  TAggPath circle;
  circle.AddCircle(32 - r, 32, r);
  b.StrokeNow(circle, White, 2);
  EXPECT_EQ(ring, polygon);
}

// Random shapes of every kind, some reaching far off the picture or holding
// non-finite points, over random parts of it: never a write outside the part
// (sanitizers watch the rest) and always the whole picture's pixels inside.
TEST(ThinStrokes, RandomShapesAndPartsAgreeWithTheWholePicture) {
  std::uniform_real_distribution<double> unit(0, 1);
  auto coord = [&](std::mt19937& g) {
    const double u = unit(g);
    if (u < 0.05) return std::numeric_limits<double>::quiet_NaN();
    if (u < 0.15) return (unit(g) - 0.5) * 2e6;
    return unit(g) * 90 - 13;
  };
  // The same shapes from the same seed.
  auto draw = [&](TAggRenderer& r, uint32_t seed) {
    std::mt19937 g(seed);
    for (int i = 0; i < 12; ++i) {
      TAggPath path;
      const int n = 1 + int(unit(g) * 6);
      for (int k = 0; k < n; ++k) {
        if (unit(g) < 0.2) path.MoveTo(coord(g), coord(g));
        else path.LineTo(coord(g), coord(g));
        if (unit(g) < 0.1) path.ClosePolygon();
      }
      const TAggRgba colour{uint8_t(g()), uint8_t(g()), uint8_t(g()), unit(g) < 0.3 ? uint8_t(170) : uint8_t(255)};
      const double w = unit(g) * 9;
      switch (i % 4) {
        case 0: r.StrokeNow(path, colour, w); break;
        case 1: r.StrokeCircleNow(coord(g), coord(g), unit(g) * 40, colour, w); break;
        case 2: r.FillCircleNow(coord(g), coord(g), unit(g) * 12, colour); break;
        default: {
          const double x = coord(g), y = coord(g);
          r.FillNow(Rect4(x, y, x + unit(g) * 30, y + unit(g) * 20), colour);
        }
      }
    }
  };
  std::mt19937 rng(41);
  for (int round = 0; round < 60; ++round) {
    const uint32_t seed = uint32_t(rng());
    QImage whole = Black(64, 48), part = Black(64, 48);
    TAggRenderer a, b;
    a.Attach(whole);
    b.Attach(part);
    const int x = int(unit(rng) * 60), y = int(unit(rng) * 44);
    const QRect clip(x, y, 1 + int(unit(rng) * (64 - x - 1)), 1 + int(unit(rng) * (48 - y - 1)));
    b.SetOutputClip(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    draw(a, seed);
    draw(b, seed);
    for (int py = 0; py < 48; ++py)
      for (int px = 0; px < 64; ++px)
        ASSERT_EQ(part.pixel(px, py), clip.contains(px, py) ? whole.pixel(px, py) : qRgb(0, 0, 0))
            << "round " << round << " at " << px << ", " << py;
  }
}

// A lone stroke or rectangle along an axis is blended from its two rows of
// overlaps without the cover plane; it must give the plane's pixels, near
// the picture's edges too.
TEST(ThinStrokes, LoneAxisShapesGiveThePixelsOfThePlane) {
  std::mt19937 g(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 400; ++round) {
    const double x = unit(g) * 80 - 10, y = unit(g) * 60 - 10, len = unit(g) * 40;
    const bool down = round % 2 == 1, rect = round % 5 == 0;
    const double w = 0.2 + unit(g) * 7.8;
    const TAggRgba colour{uint8_t(g()), uint8_t(g()), uint8_t(g()), round % 3 ? uint8_t(255) : uint8_t(120)};
    QImage direct = Black(64, 48), plane = Black(64, 48);
    TAggRenderer r;
    r.Attach(direct);
    TThinStroker s;
    const auto blend = SpanBlendInto(plane, colour);
    if (rect) {
      const TAggPath box = Rect4(x, y, down ? x + w : x + len, down ? y + len : y + w);
      r.FillNow(box, colour);
      ASSERT_TRUE(s.RenderRect(box.Vertices().data(), 64, 48, blend));
    } else {
      const TAggPath line = Polyline({{x, y}, {down ? x : x + len, down ? y + len : y}});
      r.StrokeNow(line, colour, w);
      ASSERT_TRUE(s.Render(line.Vertices(), w, 64, 48, blend));
    }
    ASSERT_EQ(direct, plane) << "round " << round;
  }
}

// A ring's rows are blended round its hole; the pixels must be those of the
// whole rows.
TEST(ThinStrokes, RingsBlendedRoundTheirHoleGiveTheWholeRows) {
  std::mt19937 g(9);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    const double cx = unit(g) * 80 - 8, cy = unit(g) * 60 - 6, radius = unit(g) * 30, w = 0.2 + unit(g) * 7.8;
    const TAggRgba colour{uint8_t(g()), uint8_t(g()), uint8_t(g()), round % 3 ? uint8_t(255) : uint8_t(120)};
    QImage direct = Black(64, 48), rows = Black(64, 48);
    TAggRenderer r;
    r.Attach(direct);
    r.StrokeCircleNow(cx, cy, radius, colour, w);
    TThinStroker s;
    const auto blend = SpanBlendInto(rows, colour);
    ASSERT_TRUE(s.RenderRing(cx, cy, radius, w, 64, 48, blend));
    ASSERT_EQ(direct, rows) << "round " << round;
  }
}
