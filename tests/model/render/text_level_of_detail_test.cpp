// Level of detail of vector texts: a text too small on the target for its
// letters to be told apart is drawn as boxes of the colour its strokes
// average to; from four device pixels on it keeps its strokes, pixel for pixel.

#include <gtest/gtest.h>

#include "draw_test_support.h"
#include "model/font.h"
#include "model/layers.h"
#include "model/render/objekt_draw_detail.h"

namespace {

constexpr TColor kInk = 0x30C0F0;
constexpr double kZoom = 0.00025;  // the large board fitted into 1600 x 1000

TObjektPtr MakeText(const std::string& s, TFloatPoint at, double heightPx, int32_t rotation = 0) {
  TContext ctx;
  TObjektPtr t = NewObjekt();
  InitText(*t, at, s, rotation, RoundHalfEven(heightPx / kZoom), 1, 1, LayerS1, false, false);
  TextToStrokes(ctx, *t, false);
  t->Visible = true;
  t->Clearance = 8000;
  return t;
}

struct TTextCase {
  TDrawPicture Pic;
  TObjektPtr Text;
  TTextCase(bool aa, const std::string& s, double heightPx, int32_t rotation = 0)
      : Pic(aa, 160, 160, kZoom), Text(MakeText(s, {float(20 / kZoom), float(-80 / kZoom)}, heightPx, rotation)) {}
  TGdiCanvas& Canvas(TColor colour = kInk) {
    TGdiCanvas& c = Pic.Canvas();
    SetPenAndBrushFor(c, colour);
    return c;
  }
  static void SetPenAndBrushFor(TGdiCanvas& c, TColor colour) {
    c.SetPenColor(ToQColor(colour));
    c.SetBrush(ToQColor(colour));
  }
};

// The strokes one by one, as the text painter draws them at working zoom.
void DrawExactStrokes(TTextCase& c, bool clearance = false, TColor colour = kInk) {
  TGdiCanvas& canvas = c.Canvas(colour);
  for (TObjektPtr& s : c.Text->Strokes) {
    if (!clearance) {
      objekt_draw::DrawTrack(c.Pic.ctx, *s, canvas);
      continue;
    }
    TScopedValue gap(s->Clearance, c.Text->Clearance);
    objekt_draw::DrawTrackClearance(c.Pic.ctx, *s, canvas);
  }
}

// Sum of the green channel above the background over the whole picture: the
// text's ink, wherever it was put.
double Ink(const QImage& img) {
  double sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += qGreen(img.pixel(x, y));
  return sum;
}

// Mean green over the box of the inked pixels of the reference picture.
double MeanOverBox(const QImage& img, const QImage& ref) {
  int l = ref.width(), r = -1, t = ref.height(), b = -1;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x)
      if (qGreen(ref.pixel(x, y)) > 0) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  double sum = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) sum += qGreen(img.pixel(x, y));
  return r < l ? 0 : sum / ((r - l + 1) * (b - t + 1));
}

}  // namespace

// Under four pixels the text's mean colour over its box is that of its
// strokes within 5 % of the full scale, lying flat or turned, and for its
// clearance gap too.
TEST(TextLevelOfDetail, SmallTextHasTheInkOfItsStrokes) {
  struct TCase {
    const char* text;
    double px;
    int32_t rotation;
    bool clearance;
  };
  for (const TCase c : {TCase{"KORVANE 1.5", 2, 0, false}, TCase{"R12", 3, 0, false},
                        TCase{"100n C47", 3.9, 0, false}, TCase{"U3", 2, 0, false},
                        TCase{"U17 10k", 3.5, 90, false}, TCase{"IC 8", 3, 270, false},
                        TCase{"MB", 2.5, 180, false}, TCase{"R12", 3, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.px << " px, turned " << c.rotation
                                    << (c.clearance ? ", gap" : ""));
    TTextCase lod(true, c.text, c.px, c.rotation), exact(true, c.text, c.px, c.rotation);
    TGdiCanvas& canvas = lod.Canvas();
    if (c.clearance) objekt_draw::DrawTextStrokesClearance(lod.Pic.ctx, *lod.Text, canvas);
    else DrawObjektKeepPen(lod.Pic.ctx, *lod.Text, canvas);
    DrawExactStrokes(exact, c.clearance);
    const QImage& a = lod.Pic.Finish();
    const QImage& b = exact.Pic.Finish();
    ASSERT_GT(Ink(b), 0);
    EXPECT_NEAR(MeanOverBox(a, b), MeanOverBox(b, b), 0.05 * 255);
    EXPECT_FALSE(a == b);  // the cheap drawing was taken
  }
}

// From four pixels on, and for a text at an angle the boxes cannot follow,
// the strokes are drawn exactly as without the level of detail.
TEST(TextLevelOfDetail, LargerOrSlantedTextKeepsItsStrokes) {
  struct TCase {
    double px;
    int32_t rotation;
  };
  for (const TCase c : {TCase{4, 0}, TCase{4.5, 90}, TCase{12, 0}, TCase{3, 45}}) {
    SCOPED_TRACE(testing::Message() << c.px << " px, turned " << c.rotation);
    for (const bool clearance : {false, true}) {
      TTextCase drawn(true, "KORVANE 1.5", c.px, c.rotation), exact(true, "KORVANE 1.5", c.px, c.rotation);
      TGdiCanvas& canvas = drawn.Canvas();
      if (clearance) objekt_draw::DrawTextStrokesClearance(drawn.Pic.ctx, *drawn.Text, canvas);
      else DrawObjektKeepPen(drawn.Pic.ctx, *drawn.Text, canvas);
      DrawExactStrokes(exact, clearance);
      EXPECT_TRUE(drawn.Pic.Finish() == exact.Pic.Finish()) << (clearance ? "gap" : "text");
    }
  }
}

// The plain path keeps its strokes at any size.
TEST(TextLevelOfDetail, PlainTextKeepsItsStrokes) {
  TTextCase drawn(false, "KORVANE 1.5", 3), exact(false, "KORVANE 1.5", 3);
  DrawObjektKeepPen(drawn.Pic.ctx, *drawn.Text, drawn.Canvas());
  DrawExactStrokes(exact);
  EXPECT_TRUE(drawn.Pic.Finish() == exact.Pic.Finish());
}

// The words stay apart: a space between them shows the background.
TEST(TextLevelOfDetail, WordsAreSeparateBoxes) {
  TTextCase c(true, "IC    IC", 3);
  DrawObjektKeepPen(c.Pic.ctx, *c.Text, c.Canvas());
  const QImage& img = c.Pic.Finish();
  const int row = int(std::floor(80 - 1.5));  // mid-height of the text
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < img.width(); ++x) {
    const bool ink = qGreen(img.pixel(x, row)) > 0;
    if (ink && !inside) ++runs;
    inside = ink;
  }
  EXPECT_EQ(runs, 2);
}

// A repaint of part of the picture (the output clip of a dirty rectangle)
// gives there exactly the pixels of the whole picture.
TEST(TextLevelOfDetail, PartialRepaintEqualsFullPaint) {
  TTextCase full(true, "KORVANE 1.5", 3), part(true, "KORVANE 1.5", 3);
  DrawObjektKeepPen(full.Pic.ctx, *full.Text, full.Canvas());
  TGdiCanvas& canvas = part.Canvas();
  part.Pic.ctx.Agg->Renderer.SetOutputClip(31, 70, 47, 90);
  DrawObjektKeepPen(part.Pic.ctx, *part.Text, canvas);
  const QImage& a = full.Pic.Finish();
  const QImage& b = part.Pic.Finish();
  int differing = 0, inked = 0;
  for (int y = 70; y < 90; ++y) {
    for (int x = 31; x < 47; ++x) {
      differing += a.pixel(x, y) != b.pixel(x, y);
      inked += qGreen(a.pixel(x, y)) > 0;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 0);
}

// The adding blenders sum the strokes' coverage (a colour dim enough that
// two of them do not saturate); the boxes add about the same.
TEST(TextLevelOfDetail, AddingBlenderAddsTheStrokesCoverage) {
  constexpr TColor kDim = 0x206020;
  TTextCase lod(true, "R12 C7", 3), exact(true, "R12 C7", 3);
  TGdiCanvas& canvas = lod.Canvas(kDim);
  AggSelectBlender(lod.Pic.ctx, AggPixfmtPlus);
  DrawObjektKeepPen(lod.Pic.ctx, *lod.Text, canvas);
  exact.Canvas(kDim);
  AggSelectBlender(exact.Pic.ctx, AggPixfmtPlus);
  DrawExactStrokes(exact, false, kDim);
  const QImage& a = lod.Pic.Finish();
  const QImage& b = exact.Pic.Finish();
  EXPECT_NEAR(MeanOverBox(a, b), MeanOverBox(b, b), 0.05 * 255);
}

// An accumulated pass takes one colour for its whole union: the strokes join
// it as they are.
TEST(TextLevelOfDetail, AccumulatedPassKeepsTheStrokes) {
  TTextCase drawn(true, "R12", 3), exact(true, "R12", 3);
  TGdiCanvas& canvas = drawn.Canvas();
  drawn.Pic.ctx.Agg->AggImmediateRender = false;
  DrawObjektKeepPen(drawn.Pic.ctx, *drawn.Text, canvas);
  RenderRasterizer(drawn.Pic.ctx, kInk);
  drawn.Pic.ctx.Agg->AggImmediateRender = true;
  exact.Canvas();
  exact.Pic.ctx.Agg->AggImmediateRender = false;
  DrawExactStrokes(exact);
  RenderRasterizer(exact.Pic.ctx, kInk);
  exact.Pic.ctx.Agg->AggImmediateRender = true;
  EXPECT_TRUE(drawn.Pic.Finish() == exact.Pic.Finish());
}
