// Small polygons filled with the scanline rasterizer's own cell arithmetic:
// the rasterizer's pixels to the bit under every blend, the same pixels in
// every piece of a picture, and what the filler does not take left to the
// rasterizer.

#include "platform/polygon_cover.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

namespace {

using TContour = std::vector<std::pair<double, double>>;
using TPolygon = std::vector<TContour>;

TAggPath PathOf(const TPolygon& polygon, double dx = 0, double dy = 0) {
  TAggPath p;
  for (const TContour& c : polygon) {
    for (std::size_t k = 0; k < c.size(); ++k) {
      if (k == 0) p.MoveTo(c[k].first + dx, c[k].second + dy);
      else p.LineTo(c[k].first + dx, c[k].second + dy);
    }
    p.ClosePolygon();
  }
  return p;
}

TContour Regular(double cx, double cy, double r, int n, double turn = 0) {
  TContour c;
  for (int k = 0; k < n; ++k) {
    const double a = turn + 2 * std::numbers::pi * k / n;
    c.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return c;
}

struct TStyle {
  const char* Name;
  TAggBlend Blend;
  TAggRgba Colour;
  QRgb Background;
};

// Plain white and a translucent colour on black; plus and minus on a
// background they have room to move.
const TStyle Styles[] = {
    {"white", TAggBlend::Normal, {255, 255, 255, 255}, qRgb(0, 0, 0)},
    {"translucent", TAggBlend::Normal, {230, 120, 40, 128}, qRgb(0, 0, 0)},
    {"plus", TAggBlend::Plus, {90, 200, 30, 200}, qRgb(60, 40, 100)},
    {"minus", TAggBlend::Minus, {90, 200, 30, 200}, qRgb(200, 180, 120)},
};

QImage Picture(int w, int h, QRgb background) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(background);
  return img;
}

// Through FillNow, which takes the filler for any polygon but a lone
// rectangle, with the renderer given (its buffers carry over from one
// polygon to the next); or through the scanline rasterizer, as every
// accumulated pass is drawn.
QImage FillNow(TAggRenderer& r, const TAggPath& path, const TStyle& style, int w = 64, int h = 64,
               const QRect& part = {}, TAggFillRule rule = TAggFillRule::NonZero) {
  QImage img = Picture(w, h, style.Background);
  r.Attach(img);
  if (!part.isNull()) r.SetOutputClip(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
  r.SelectBlend(style.Blend);
  r.FillNow(path, style.Colour, rule);
  r.Detach();
  return img;
}

QImage Rasterized(const TAggPath& path, const TStyle& style, int w = 64, int h = 64,
                  TAggFillRule rule = TAggFillRule::NonZero) {
  QImage img = Picture(w, h, style.Background);
  TAggRenderer r;
  r.Attach(img);
  r.SelectBlend(style.Blend);
  r.AddFill(path);
  r.SetFillRule(rule);
  r.Render(style.Colour);
  return img;
}

// Empty when equal, else the first pixel that differs.
std::string Difference(const QImage& got, const QImage& want) {
  if (got.size() != want.size()) return "sizes differ";
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      if (got.pixel(x, y) != want.pixel(x, y)) {
        std::ostringstream s;
        s << "at " << x << ", " << y << ": " << std::hex << got.pixel(x, y) << " != " << want.pixel(x, y);
        return s.str();
      }
    }
  }
  return {};
}

struct TCase {
  const char* Name;
  TPolygon Polygon;
};

std::vector<TCase> Table() {
  const double s = 1.0 / 256;
  return {
      {"convex", {{{12.3, 8.1}, {40.7, 5.6}, {55.2, 20.9}, {50.1, 48.3}, {20.6, 55.5}, {6.4, 30.2}}}},
      {"small octagon", {Regular(20.37, 30.81, 3.1, 8, 0.39)}},
      {"octagon on pixel centres", {Regular(40.5, 12.5, 4.5, 8, std::numbers::pi / 8)}},
      {"disc", {Regular(31.7, 33.2, 25, 64)}},
      {"star", {{{32, 4}, {38.3, 23.1}, {58.6, 23.2}, {42.2, 35.1}, {48.4, 54.4}, {32, 42.6},
                 {15.6, 54.4}, {21.8, 35.1}, {5.4, 23.2}, {25.7, 23.1}}}},
      {"pentagram", {{{32, 4}, {48.4, 54.4}, {5.4, 23.2}, {58.6, 23.2}, {15.6, 54.4}}}},
      {"bow tie", {{{5.5, 5.5}, {58.2, 50.3}, {58.2, 5.5}, {5.5, 50.3}}}},
      {"overlapping contours",
       {{{8.2, 8.7}, {40.1, 9.3}, {38.6, 41.2}, {7.9, 39.8}}, {{50.3, 55.1}, {20.4, 53.8}, {22.6, 24.2}, {51.7, 25.5}}}},
      {"thinner than a pixel", {{{3.2, 4.1}, {60.9, 41.7}, {3.5, 4.4}}}},
      {"flat sliver", {{{10, 20.1}, {50, 20.3}, {50, 20.35}}}},
      {"pixel corners", {{{8, 8}, {40, 8}, {56, 40}, {8, 56}}}},
      {"rectangle of five corners", {{{8, 8}, {30, 8}, {56, 8}, {56, 30}, {8, 30}}}},
      {"subpixel corners", {{{10 + 3 * s, 12 + 255 * s}, {50 + 128 * s, 12 + s}, {30 + s, 50 + 129 * s}}}},
      {"halfway between subpixels", {{{20 + 0.5 * s, 9.5 * s + 6}, {44 + 127.5 * s, 14 + 0.5 * s}, {33.5 * s, 40}}}},
      {"steps along the axes", {{{5, 5}, {30.5, 5}, {30.5, 20.25}, {20, 20.25}, {20, 50.75}, {5, 50.75}}}},
      {"long edges within one row", {{{2.1, 30.2}, {61.8, 30.9}, {61.8, 31.6}, {2.1, 30.4}}}},
      {"long edges across one row", {{{1, 10.5}, {63, 10.6}, {32, 12}}}},
      {"on the picture's edges", {{{0, 0}, {64, 0}, {64, 64}}, {{0, 64}, {0, 10}, {30, 64}}}},
      {"degenerate", {{{10, 10}, {40, 30}}, {{50, 50}}, {{5, 60}, {25, 50}, {45, 40}}}},
  };
}

// A random polygon of one or two contours of 3 to 12 corners within the
// box [lo, hi]^2, some corners on whole pixels or subpixels, some polygons
// pad-sized.
TPolygon RandomPolygon(std::mt19937& g, double lo, double hi) {
  std::uniform_real_distribution<double> unit(0, 1);
  TPolygon polygon(unit(g) < 0.8 ? 1 : 2);
  for (TContour& c : polygon) {
    const int n = 3 + int(unit(g) * 10);
    const bool small = unit(g) < 0.3;
    const double cx = lo + unit(g) * (hi - lo), cy = lo + unit(g) * (hi - lo), r = 0.5 + unit(g) * 6;
    const double grid = unit(g) < 0.3 ? 1 : unit(g) < 0.5 ? 256 : 0;
    for (int k = 0; k < n; ++k) {
      double x = small ? cx + (unit(g) - 0.5) * 2 * r : lo + unit(g) * (hi - lo);
      double y = small ? cy + (unit(g) - 0.5) * 2 * r : lo + unit(g) * (hi - lo);
      if (grid > 0) {
        x = std::round(x * grid) / grid;
        y = std::round(y * grid) / grid;
      }
      c.emplace_back(std::clamp(x, lo, hi), std::clamp(y, lo, hi));
    }
  }
  return polygon;
}

}  // namespace

// Inside the picture every pixel is the scanline rasterizer's, under the
// plain blend opaque and translucent and under plus and minus, by either
// fill rule, for shapes of every kind and random ones, one renderer filling
// them all in turn.
TEST(PolygonCover, PixelsAreTheScanlineRasterizers) {
  std::vector<TCase> cases = Table();
  std::mt19937 g(17);
  for (int k = 0; k < 300; ++k) cases.push_back({"random", RandomPolygon(g, 0, 64)});
  TAggRenderer r;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TAggPath path = PathOf(cases[i].Polygon);
    for (const TStyle& style : Styles) {
      for (const TAggFillRule rule : {TAggFillRule::NonZero, TAggFillRule::EvenOdd}) {
        const std::string diff =
            Difference(FillNow(r, path, style, 64, 64, {}, rule), Rasterized(path, style, 64, 64, rule));
        ASSERT_EQ(diff, "") << cases[i].Name << " (" << i << "), " << style.Name
                            << (rule == TAggFillRule::EvenOdd ? ", even-odd" : ", non-zero");
      }
    }
  }
}

// A picture painted in pieces gets in each the pixels of a picture holding
// the polygon whole, whether the piece is a picture of its own (a tile) or a
// part of one (an output clip), and outside a part nothing is written.
TEST(PolygonCover, PiecesOfAPictureMatchTheWhole) {
  std::mt19937 g(29);
  TAggRenderer r;
  for (int round = 0; round < 80; ++round) {
    const TPolygon polygon = RandomPolygon(g, -10, 74);
    const TStyle& style = Styles[round % 4];
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << style.Name);
    // Tiles of 24 pixels of a 64 x 64 view, the view drawn 16 pixels in
    // from the edges of a picture that holds the polygon whole.
    const QImage whole = FillNow(r, PathOf(polygon, 16, 16), style, 96, 96);
    for (const QPoint origin : {QPoint(0, 0), QPoint(24, 0), QPoint(40, 40), QPoint(13, 31)}) {
      const QImage tile = FillNow(r, PathOf(polygon, -origin.x(), -origin.y()), style, 24, 24);
      ASSERT_EQ(Difference(tile, whole.copy(QRect(origin + QPoint(16, 16), QSize(24, 24)))), "")
          << "tile at " << origin.x() << ", " << origin.y();
    }
    const TAggPath path = PathOf(polygon);
    const QImage view = FillNow(r, path, style);
    for (const QRect part : {QRect(0, 0, 64, 64), QRect(5, 7, 9, 13), QRect(40, 0, 24, 64), QRect(20, 50, 30, 1),
                             QRect(63, 0, 1, 64)}) {
      const QImage got = FillNow(r, path, style, 64, 64, part);
      QImage want = Picture(64, 64, style.Background);
      for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) want.setPixel(x, y, view.pixel(x, y));
      ASSERT_EQ(Difference(got, want), "") << "part " << part.x() << ", " << part.y() << ", " << part.width()
                                           << " x " << part.height();
    }
  }
}

// What the filler does not take (too wide or tall for its fixed point, or
// over too many pixels of the picture) the scanline rasterizer draws; what
// has nothing to draw is taken and draws nothing.
TEST(PolygonCover, RefusesWhatItCannotTakeAndTheRasterizerDrawsIt) {
  TPolygonCover cover;
  int spans = 0;
  auto count = [&](int, int, int, const uint8_t*) { ++spans; };
  auto render = [&](const TPolygon& polygon, int w, int h) {
    const TAggPath path = PathOf(polygon);
    return cover.Render(path.Vertices(), w, h, count);
  };
  const double beyond = TPolygonCover::MaxExtent + 10;
  const TPolygon wide{{{-beyond + 40, 30}, {40, 31}, {40, 33.5}}};
  const TPolygon tall{{{20, 40}, {22.5, 40}, {21, 40 - beyond}}};
  const TPolygon large{{{10, 10}, {390, 20}, {380, 390}, {15, 370}}};  // 381 x 381 pixels
  EXPECT_FALSE(render(wide, 64, 64));
  EXPECT_FALSE(render(tall, 64, 64));
  EXPECT_FALSE(render(large, 400, 400));
  EXPECT_EQ(spans, 0);
  // Only the part within the picture counts: reaching far beyond a small
  // picture, or cut to the corner of one, it is taken.
  EXPECT_TRUE(render(large, 64, 64));
  EXPECT_TRUE(render({{{-3000, -3000}, {10, -2990}, {10.5, 10.5}, {-2990, 10}}}, 64, 64));
  EXPECT_GT(spans, 0);

  spans = 0;
  EXPECT_TRUE(render({}, 64, 64));
  EXPECT_TRUE(render({{{1e12, 1e12}, {1e12 + 5, 1e12}, {1e12, 1e12 + 5}}}, 64, 64));
  EXPECT_TRUE(render({{{-20, 5}, {-10, 5}, {-15, 20}}}, 64, 64));
  EXPECT_TRUE(render({{{70, 5}, {80, 5}, {75, 20}}}, 64, 64));
  EXPECT_EQ(spans, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(render({{{10, 10}, {nan, 20}, {30, 40}}}, 64, 64));

  TAggRenderer r;
  for (const TStyle& style : Styles) {
    SCOPED_TRACE(style.Name);
    EXPECT_EQ(Difference(FillNow(r, PathOf(wide), style), Rasterized(PathOf(wide), style)), "");
    EXPECT_EQ(Difference(FillNow(r, PathOf(tall), style), Rasterized(PathOf(tall), style)), "");
    EXPECT_EQ(Difference(FillNow(r, PathOf(large), style, 400, 400), Rasterized(PathOf(large), style, 400, 400)),
              "");
  }
}

// The filler's clip keeps only what is asked for, each pixel as in the
// whole picture, and a span that takes rows one by one gets the same covers
// as the whole box would. Contours left open are closed, as the rasterizer
// closes them.
TEST(PolygonCover, ClipKeepsTheCoversOfTheWhole) {
  std::mt19937 g(3);
  TPolygonCover cover;
  for (int round = 0; round < 60; ++round) {
    const TAggPath path = PathOf(RandomPolygon(g, -6, 70));
    std::vector<int> whole(64 * 64, -1), part(64 * 64, -1);
    auto into = [](std::vector<int>& plane) {
      return [&plane](int x, int y, int n, const uint8_t* covers) {
        for (int k = 0; k < n; ++k) plane[std::size_t(y * 64 + x + k)] = covers[k];
      };
    };
    cover.SetClip(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    ASSERT_TRUE(cover.Render(path.Vertices(), 64, 64, into(whole)));
    std::vector<TAggVertex> open;
    std::vector<int> fromOpen(64 * 64, -1);
    for (const TAggVertex& v : path.Vertices())
      if (v.Cmd != TAggCmd::Close) open.push_back(v);
    ASSERT_TRUE(cover.Render(open, 64, 64, into(fromOpen)));
    ASSERT_EQ(fromOpen, whole) << round;
    const QRect clip(int(g() % 60), int(g() % 60), 1 + int(g() % 30), 1 + int(g() % 30));
    cover.SetClip(clip.left(), clip.top(), clip.right(), clip.bottom());
    ASSERT_TRUE(cover.Render(path.Vertices(), 64, 64, into(part)));
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const int got = part[std::size_t(y * 64 + x)], inWhole = whole[std::size_t(y * 64 + x)];
        // Written inside the clip where the whole wrote a cover above zero.
        if (!clip.contains(x, y)) ASSERT_EQ(got, -1) << round << ": " << x << ", " << y;
        else if (inWhole > 0) ASSERT_EQ(got, inWhole) << round << ": " << x << ", " << y;
        else ASSERT_LE(got, 0) << round << ": " << x << ", " << y;
      }
    }
  }
}
