// Level of detail of the object painters: a zone hatch too fine to be seen as
// lines is drawn as an area of the colour the lines average to, and only
// then; the exact lines stay wherever they are a few pixels apart.

#include <gtest/gtest.h>

#include "draw_test_support.h"
#include "model/layers.h"
#include "model/render/objekt_draw_detail.h"
#include "sample_board.h"

namespace {

constexpr TColor kCopper = 0x3080F0;

// A 36 x 36 mm hatched zone whose lines are pitch units apart, and a picture
// of it at the zoom that puts them pitchPx pixels apart.
struct THatchCase {
  TObjektPtr Zone;
  TDrawPicture Pic;
  THatchCase(bool aa, int32_t pitch, double pitchPx)
      : Zone(SampleZone(Box(5000, -5000, 365000, -365000), 1000, LayerC1)),
        Pic(aa, int(380000 * pitchPx / pitch), int(380000 * pitchPx / pitch), pitchPx / pitch) {
    Zone->Visible = true;
    Zone->Thermal = true;
    Zone->HatchAuto = false;
    Zone->SpokeWidth = pitch;
    Pic.ctx.LayerColors[LayerC1] = kCopper;
  }
  double Zoom() const { return Pic.ctx.ViewZoom; }
};

// Mean of one channel over the zone's inside, away from its border.
double MeanRed(TDrawPicture& pic, double zoom) {
  const int lo = int(60000 * zoom), hi = int(330000 * zoom);
  double sum = 0;
  int n = 0;
  for (int y = lo; y < hi; ++y) {
    for (int x = lo; x < hi; ++x) {
      sum += ColorRed(pic.At(x, y));
      ++n;
    }
  }
  return sum / n;
}

// The lines themselves, as the painter draws them when they are not too fine.
void DrawExactHatch(THatchCase& c) {
  TGdiCanvas& canvas = c.Pic.Canvas();
  const TObjekt& z = *c.Zone;
  const double pitch = z.SpokeWidth;
  objekt_draw::DrawSegments(c.Pic.ctx, canvas, ZoneHatchLines(c.Pic.ctx, z, z.SpokeWidth), kCopper,
                            pitch / 2, 1);
}

bool AnyBackgroundInside(TDrawPicture& pic, double zoom) {
  const int lo = int(60000 * zoom), hi = int(330000 * zoom);
  for (int y = lo; y < hi; ++y)
    for (int x = lo; x < hi; ++x)
      if (pic.At(x, y) == pic.ctx.LayerColors[0]) return true;
  return false;
}

}  // namespace

// Below two pixels the anti-aliased hatch becomes an even area whose colour is
// the lines' mean within 3 %; the border is still drawn on top.
TEST(HatchLevelOfDetail, FineHatchIsAnAreaOfTheLinesMeanColour) {
  for (const double pitchPx : {1.0, 1.27, 1.6, 1.95}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitchPx << " px");
    THatchCase lod(true, 6000, pitchPx), exact(true, 6000, pitchPx);
    TGdiCanvas& canvas = lod.Pic.Canvas();
    canvas.SetPenColor(ToQColor(kCopper));
    DrawObjektKeepPen(lod.Pic.ctx, *lod.Zone, canvas);
    DrawExactHatch(exact);
    const double a = MeanRed(lod.Pic, lod.Zoom()), b = MeanRed(exact.Pic, exact.Zoom());
    EXPECT_NEAR(a, b, 0.03 * 255);
    // Even: every inside pixel alike.
    const int lo = int(60000 * lod.Zoom()), hi = int(330000 * lod.Zoom());
    EXPECT_EQ(lod.Pic.At(lo, lo), lod.Pic.At(hi - 1, (lo + hi) / 2));
    EXPECT_FALSE(AnyBackgroundInside(lod.Pic, lod.Zoom()));
  }
}

// From two pixels on (and so at any working zoom) the lines are drawn, pixel
// for pixel as without the level of detail.
TEST(HatchLevelOfDetail, HatchOfTwoPixelsAndMoreKeepsItsLines) {
  for (const double pitchPx : {2.0, 3.0, 8.0}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitchPx << " px");
    THatchCase drawn(true, 6000, pitchPx), exact(true, 6000, pitchPx);
    TGdiCanvas& canvas = drawn.Pic.Canvas();
    canvas.SetPenColor(ToQColor(kCopper));
    // The border, then the lines.
    objekt_draw::DrawZoneShape(drawn.Pic.ctx, *drawn.Zone, canvas, kCopper, false, 0);
    exact.Pic.Canvas();
    TAggPath border = objekt_draw::DevicePath(exact.Pic.ctx, exact.Zone->Points, true);
    StrokePath(exact.Pic.ctx, border, kCopper, objekt_draw::DeviceWidth(exact.Pic.ctx, 1000, 1));
    DrawExactHatch(exact);
    const QImage& a = drawn.Pic.Finish();
    const QImage& b = exact.Pic.Finish();
    EXPECT_TRUE(a == b);
  }
}

// Plain pictures fill a hatch solid only below a pixel and a half, where the
// one-pixel lines leave next to nothing between them; above, background shows.
TEST(HatchLevelOfDetail, PlainHatchIsFilledOnlyWhenItsLinesTouch) {
  struct TCase {
    double pitchPx;
    bool solid;
  };
  for (const TCase c : {TCase{1.2, true}, TCase{1.45, true}, TCase{1.6, false}, TCase{3, false}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitchPx << " px");
    THatchCase h(false, 6000, c.pitchPx);
    TGdiCanvas& canvas = h.Pic.Canvas();
    canvas.SetPenColor(ToQColor(kCopper));
    DrawObjektKeepPen(h.Pic.ctx, *h.Zone, canvas);
    EXPECT_EQ(AnyBackgroundInside(h.Pic, h.Zoom()), !c.solid);
  }
}

// The area stands for the lines only when the picture is rendered at once: an
// accumulated pass (one colour for its whole union) keeps the lines.
TEST(HatchLevelOfDetail, AccumulatedPassKeepsTheLines) {
  THatchCase h(true, 6000, 1.27);
  TGdiCanvas& canvas = h.Pic.Canvas();
  canvas.SetPenColor(ToQColor(kCopper));
  h.Pic.ctx.Agg->AggImmediateRender = false;
  DrawObjektKeepPen(h.Pic.ctx, *h.Zone, canvas);
  RenderRasterizer(h.Pic.ctx, kCopper);
  h.Pic.ctx.Agg->AggImmediateRender = true;
  THatchCase exact(true, 6000, 1.27);
  DrawExactHatch(exact);
  EXPECT_NEAR(MeanRed(h.Pic, h.Zoom()), MeanRed(exact.Pic, exact.Zoom()), 0.03 * 255);
}
