// TrueType texts on both paths; needs the application object for fonts.

#include <gtest/gtest.h>

#include <QFontInfo>

#include "draw_test_support.h"
#include "model/layers.h"
#include "model/render/objekt_draw.h"

namespace {

constexpr TColor kInk = 0x00FFFF;  // yellow

struct TInkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};

// Pixels clearly in the ink colour (anti-aliased edges are left out).
TInkBox InkOf(TDrawPicture& pic, int w, int h) {
  TInkBox b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ColorDistance(pic.At(x, y), kInk) < 60) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

TObjektPtr TrueTypeText(const char* text, float x, float y, int32_t height, int32_t angle) {
  TObjektPtr t = NewObjekt();
  t->Kind = TTFTEXT;
  t->Layer = LayerS1;
  t->Pos = {x, y};
  t->Size = {x + 20000, y - height};
  t->Width = height;
  t->Spokes = angle;
  t->Text = text;
  t->Visible = true;
  return t;
}

}  // namespace

TEST(DrawTrueTypeString, ArialIsLiberationSans) {
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  EXPECT_TRUE(QFontInfo(f).family().contains(QStringLiteral("Liberation Sans"))) << QFontInfo(f).family().toStdString();
}

TEST(DrawTrueTypeString, CellHangsFromTheAnchorAndTurnsCounterClockwise) {
  for (const bool aa : {true, false}) {
    SCOPED_TRACE(PathName(aa));
    // 200 x 200 pixels at 100 units per pixel; anchor at pixel (50, 100).
    TDrawPicture pic(aa, 200, 200, 0.01);
    TGdiCanvas& canvas = pic.Canvas();
    canvas.SetPenColor(ToQColor(kInk));
    DrawTrueTypeString(pic.ctx, canvas, 5000, -10000, QStringLiteral("HH"), 4000, 0);
    const TInkBox flat = InkOf(pic, 200, 200);
    ASSERT_GT(flat.count, 50);
    // A 40-pixel cell: capitals start a little below its top and end on the baseline.
    EXPECT_GE(flat.left, 50);
    EXPECT_LE(flat.left, 55);
    EXPECT_GE(flat.top, 100);
    EXPECT_LE(flat.bottom, 140);
    EXPECT_GT(flat.bottom - flat.top, 20);  // cap height of bold Arial, about 0.72 em
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);  // two letters side by side

    TDrawPicture turned(aa, 200, 200, 0.01);
    TGdiCanvas& c2 = turned.Canvas();
    c2.SetPenColor(ToQColor(kInk));
    DrawTrueTypeString(turned.ctx, c2, 5000, -15000, QStringLiteral("HH"), 4000, 90);
    const TInkBox up = InkOf(turned, 200, 200);
    ASSERT_GT(up.count, 50);
    // Turned a quarter counter-clockwise: it runs upwards from the anchor
    // (pixel (50, 150)) and its cell lies to the right of it.
    EXPECT_LE(up.bottom, 150);
    EXPECT_GE(up.left, 50);
    EXPECT_LE(up.right, 90);
    EXPECT_GT(up.bottom - up.top, up.right - up.left);
  }
}

TEST(DrawTrueTypeText, DrawsInTheLayerColourAndClearsItsBoxGrown) {
  for (const bool aa : {true, false}) {
    SCOPED_TRACE(PathName(aa));
    TDrawPicture pic(aa, 300, 200, 0.01);
    pic.ctx.LayerColors[LayerS1] = kInk;
    auto t = TrueTypeText("Korvane", 2000, -5000, 3000, 0);
    DrawObjekt(pic.ctx, *t, pic.Canvas());
    const TInkBox ink = InkOf(pic, 300, 200);
    EXPECT_GT(ink.count, 50);
    EXPECT_GE(ink.top, 50);

    // The box 2000..22000 x -5000..-8000 grown by 1000, in the gap colour
    // of a negative print.
    t->Clearance = 1000;
    TDrawPicture neg(aa, 300, 200, 0.01);
    neg.ctx.PrintNegative = true;
    neg.ctx.PrintLayerColor = kInk;
    DrawObjektClearance(neg.ctx, *t, neg.Canvas());
    EXPECT_EQ(neg.At(15, 45), kInk);
    EXPECT_EQ(neg.At(225, 85), kInk);
    EXPECT_EQ(neg.At(5, 45), 0x000000u);
    EXPECT_EQ(neg.At(100, 95), 0x000000u);
  }
}
