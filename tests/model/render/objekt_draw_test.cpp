// Pixels of the object painters on both drawing paths. Pictures are small
// and the zoom is chosen so that each check pixel lies clearly inside or
// outside a shape (at least a pixel and a half from its edge).

#include "model/render/objekt_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "draw_test_support.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "sample_board.h"

namespace {

// The anti-aliased path comes first, then the plain one. A probe in a loop over both must lie far
// enough from an edge that partial coverage cannot change its colour.
constexpr bool kPaths[] = {true, false};
// Blue 0x30, green 0x80 and red 0xF0 all differ, so exchanged channels would show up in a
// comparison.
constexpr TColor kCopper = 0x3080F0;

// 500 x 500 pixels at 100 units per pixel: board x 0..50000, y 0..-50000.
struct TTestPicture : TDrawPicture {
  // At 0.01 pixels per unit, 25050 maps to 250.5, the middle of pixel 250. That is why many
  // coordinates below end in 50: their shapes lie symmetrically about a pixel.
  explicit TTestPicture(bool aa) : TDrawPicture(aa, 500, 500, 0.01) {
    ctx.LayerColors[LayerC1] = kCopper;
    ctx.BoardWidth = 50000;
    ctx.BoardHeight = 50000;
  }
};

// Angles run counter-clockwise with y pointing up on the board. Since pixel rows are -y * zoom, 90
// degrees is also up in the picture: Polar(c, 1000, 90) is 10 pixels above c in the test picture.
TFloatPoint Polar(TFloatPoint c, double r, double deg) {
  const double a = deg * std::numbers::pi / 180;
  return MakeFloatPoint(c.X + r * std::cos(a), c.Y + r * std::sin(a));
}

}  // namespace

// The width of 2000 units gives 20 pixels, so the band runs from 240.5 to 260.5. Offsets of 8 lie
// inside it and offsets of 12 outside, with room for a softened edge.
TEST(DrawTrack, CoversItsWidthAndRoundEndsAtTheZoom) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
    t->Visible = true;
    DrawObjekt(pic.ctx, *t, pic.Canvas());
    const TColor bg = pic.ctx.LayerColors[0];
    // 20 pixels wide about row 250.
    for (const int dy : {0, -8, 8}) EXPECT_EQ(pic.At(250, 250 + dy), kCopper) << dy;
    for (const int dy : {-12, 12}) EXPECT_EQ(pic.At(250, 250 + dy), bg) << dy;
    // Round ends reach 10 pixels beyond the end points, not into the corner.
    EXPECT_EQ(pic.At(100 - 8, 250), kCopper);
    EXPECT_EQ(pic.At(100 - 12, 250), bg);
    EXPECT_EQ(pic.At(400 + 8, 250), kCopper);
    // Both offsets are 8 pixels, yet the distance from the end point is about 11.3, more than the
    // cap's radius of 10. Even the pixel's nearest corner is about 10.6 away, so anti-aliasing
    // leaves no trace here.
    EXPECT_EQ(pic.At(100 - 8, 250 - 8), bg);
  }
}

// The flat end still reaches half the width past the end point: pixel 408 is covered and 412 is
// not. A track cut off exactly at its end point would fail here.
TEST(DrawTrack, FlatEndFillsTheSquareBeyondTheEnd) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
    t->Visible = true;
    t->Form = 2;  // flat end only
    DrawObjekt(pic.ctx, *t, pic.Canvas());
    const TColor bg = pic.ctx.LayerColors[0];
    EXPECT_EQ(pic.At(400 + 8, 250 - 8), kCopper);  // the corner a round cap leaves out
    EXPECT_EQ(pic.At(400 + 8, 250 + 8), kCopper);
    EXPECT_EQ(pic.At(400 + 12, 250), bg);
    EXPECT_EQ(pic.At(100 - 8, 250 - 8), bg);  // the start stays round
  }
}

// A segment of no length has no direction and could easily come out as nothing. It must show as a
// disc of half the width, 1500 units.
TEST(DrawTrack, TwoIdenticalPointsShowAsADotOfTheWidth) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto t = SampleTrack({{25050, -25050}, {25050, -25050}}, 3000, LayerC1);
    t->Visible = true;
    DrawObjekt(pic.ctx, *t, pic.Canvas());
    EXPECT_EQ(pic.At(250, 250), kCopper);
    for (const double deg : {0.0, 90.0, 200.0, 300.0}) {
      // Probes at 12 and 18 pixels from the centre, 3 pixels to either side of the disc's edge at
      // 15.
      const TFloatPoint in = Polar({25050, -25050}, 1200, deg), out = Polar({25050, -25050}, 1800, deg);
      EXPECT_EQ(pic.AtBoard(in.X, in.Y), kCopper) << deg;
      EXPECT_EQ(pic.AtBoard(out.X, out.Y), pic.ctx.LayerColors[0]) << deg;
    }
  }
}

TEST(DrawTrack, AutorouteMarkShowsTheCentreLineFromThreePixels) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    // Uses TDrawPicture directly, because TTestPicture fixes the zoom and the rule under test
    // depends on it.
    for (const double zoom : {0.001, 0.0006}) {
      SCOPED_TRACE(zoom);
      TDrawPicture pic(aa, 60, 60, zoom);
      pic.ctx.LayerColors[LayerC1] = kCopper;
      pic.ctx.ToolMode = ToolAutoroute;
      // 0.3 mm: 3 pixels at 0.001, 1.8 at 0.0006; on a pixel row's centre line.
      const float y = float(-25.5 / zoom);
      auto t = SampleTrack({{float(5 / zoom), y}, {float(50 / zoom), y}}, 3000, LayerC1);
      t->Visible = true;
      t->Autorouted = true;
      DrawObjekt(pic.ctx, *t, pic.Canvas());
      const TColor centre = pic.At(30, 25);
      const TColor band = pic.ctx.LayerColors[8];
      // Comparing doubles for equality works here because the value comes unchanged from the same
      // literal. The anti-aliased line may blend with the copper beside it, so there it needs only
      // to be nearer to the band colour; the plain line must match exactly.
      if (zoom == 0.001) {
        EXPECT_LT(ColorDistance(centre, band), ColorDistance(centre, kCopper));
        if (!aa) {
          EXPECT_EQ(centre, band);
        }
      } else {
        EXPECT_EQ(centre, kCopper);
      }
    }
  }
}

TEST(DrawObjekt, LayerColoursAreBgrAndReachTheImageAsRgb) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    pic.ctx.LayerColors[LayerC1] = 0x0000FF;  // red
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
    t->Visible = true;
    DrawObjekt(pic.ctx, *t, pic.Canvas());
    // Reads the QColor itself. The other tests convert colours on the way in and back out, so an
    // exchange of red and blue in both conversions would cancel out and pass there.
    const QColor c = pic.Finish().pixelColor(250, 250);
    EXPECT_EQ(c.red(), 255);
    EXPECT_EQ(c.green(), 0);
    EXPECT_EQ(c.blue(), 0);
  }
}

// The ring lies between the radii 8000 and 10000, so probes at 9000 run along its middle. The
// angles are stored in thousandths of a degree: 90000 is a quarter turn.
TEST(DrawArcShape, FirstQuadrantArcLiesTopRight) {
  const TFloatPoint centre{25050, -25050};
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto c = SampleCircle(centre.X, centre.Y, 10000, 8000, 0, 90000);
    c->Visible = true;
    DrawObjekt(pic.ctx, *c, pic.Canvas());
    const TColor colour = pic.ctx.LayerColors[c->Layer];
    // Screen quadrants: top right is +x and up on the board.
    for (const double deg : {20.0, 45.0, 70.0}) {
      const TFloatPoint q = Polar(centre, 9000, deg);
      EXPECT_EQ(pic.AtBoard(q.X, q.Y), colour) << deg;
    }
    for (const double deg : {135.0, 225.0, 315.0}) {
      const TFloatPoint q = Polar(centre, 9000, deg);
      EXPECT_EQ(pic.AtBoard(q.X, q.Y), pic.ctx.LayerColors[0]) << deg;
    }
  }
}

TEST(DrawArcShape, BottomPhotoViewShowsTheMirrorImage) {
  // On screen the centre is at pixel (250, 250) both ways; the arc of the
  // first quadrant must show top left.
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    pic.ctx.PhotoViewActive = true;
    pic.ctx.PhotoViewBottom = true;
    auto c = SampleCircle(25050, -25050, 10000, 8000, 0, 90000);
    c->Visible = true;
    // What the photo view does before painting: the anti-aliased painter
    // mirrors the objects, the plain one mirrors the mapping; both exchange
    // the arc's angles.
    if (aa) MirrorObjektHorz(*c, {25050, -25050});
    // A mirror reverses the direction of travel. The arc from 0 to 90 degrees covers 90 to 180
    // after mirroring, and the end that came first now comes last; without the exchange the other
    // three quadrants would be drawn.
    std::swap(c->Spokes, c->Width);
    DrawObjekt(pic.ctx, *c, pic.Canvas());
    const TColor colour = pic.ctx.LayerColors[c->Layer];
    // 90 * 0.7071 is 63.6, rounded to 64, so the first probe is pixel (186, 186).
    const int d = int(std::lround(90 * std::sqrt(0.5)));  // 45 degrees at 90 px
    EXPECT_EQ(pic.At(250 - d, 250 - d), colour);
    // Close to the arc's left end, three rows above the centre row so that the probe stays inside
    // the ring and off the end itself.
    EXPECT_EQ(pic.At(250 - 90, 250 - 3), colour);
    EXPECT_EQ(pic.At(250 + d, 250 - d), pic.ctx.LayerColors[0]);
    EXPECT_EQ(pic.At(250 - d, 250 + d), pic.ctx.LayerColors[0]);
  }
}

// The chord of a half circle is its horizontal diameter. Both fill probes are at radius 5000, well
// inside the ring's inner radius of 8000, so they hit the fill or nothing.
TEST(DrawCircle, FilledArcIsClosedByItsChordAndSelectedShowsItsCentre) {
  const TFloatPoint centre{25050, -25050};
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto c = SampleCircle(centre.X, centre.Y, 10000, 8000, 0, 180000);
    c->Visible = true;
    c->Fill = true;
    DrawObjekt(pic.ctx, *c, pic.Canvas());
    const TColor colour = pic.ctx.LayerColors[c->Layer];
    const TFloatPoint upper = Polar(centre, 5000, 90), lower = Polar(centre, 5000, 270);
    EXPECT_EQ(pic.AtBoard(upper.X, upper.Y), colour);
    EXPECT_EQ(pic.AtBoard(lower.X, lower.Y), pic.ctx.LayerColors[0]);

    c->Selected = true;
    // Without the fill the inside is empty, and the centre mark is seen against the background.
    c->Fill = false;
    TTestPicture marked(aa);
    marked.ctx.ContrastColor = 0x00FFFF;
    DrawObjekt(marked.ctx, *c, marked.Canvas());
    // The cross (a fifth of the inner radius) and the radius to the start.
    const TFloatPoint arm = Polar(centre, 1000, 270), radius = Polar(centre, 4000, 0);
    // The cross has arms of 8000 / 5 = 1600, so the probe at 1000 lies on one. The probe at 4000
    // is past the cross and can be coloured only by the line towards the start angle.
    EXPECT_EQ(marked.AtBoard(arm.X, arm.Y), 0x00FFFFu);
    EXPECT_EQ(marked.AtBoard(radius.X, radius.Y), 0x00FFFFu);
    // In a group the mark is left out.
    c->Groups.push_back(7);
    TTestPicture grouped(aa);
    grouped.ctx.ContrastColor = 0x00FFFF;
    DrawObjekt(grouped.ctx, *c, grouped.Canvas());
    EXPECT_EQ(grouped.AtBoard(arm.X, arm.Y), grouped.ctx.LayerColors[0]);
  }
}

// The selection colour has to win over the plated one, or a selected via could not be told from
// its neighbours. The probes at 4000 and 6000 lie on either side of the radius of 5000.
TEST(DrawPad, ViaShowsThePlatedColourUnlessSelected) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(selected);
      TTestPicture pic(aa);
      auto p = SamplePad(25050, -25050, PadRound, 5000, 2000);
      p->Visible = true;
      p->Via = true;
      p->Selected = selected;
      DrawObjekt(pic.ctx, *p, pic.Canvas());
      const TColor expected = selected ? pic.ctx.SelectionColor : pic.ctx.LayerColors[9];
      EXPECT_EQ(pic.AtBoard(25050 + 4000, -25050), expected);
      EXPECT_EQ(pic.AtBoard(25050 + 6000, -25050), pic.ctx.LayerColors[0]);
      // Outside previews the drill hole is left to the view painter.
      EXPECT_EQ(pic.AtBoard(25050, -25050), expected);
    }
  }
}

TEST(DrawPad, GrownPolygonPadKeepsTheTurnOfItsOutline) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    pic.ctx.DrawingSolderMask = true;
    pic.ctx.PrintMaskOffsetPad = 2000;
    auto p = SamplePad(25050, -25050, PadSquare, 3000, 1000);
    p->Visible = true;
    // A context of its own carries the angle, so the picture's context stays untouched by the
    // rotation.
    TContext turn;
    turn.RotationAngle = 45;
    RotateObjekt(turn, *p, p->Pos);
    DrawObjekt(pic.ctx, *p, pic.Canvas());
    // Half side 5000 turned 45 degrees: a diamond reaching 7071 along the axes.
    EXPECT_EQ(pic.AtBoard(25050 + 6300, -25050), kCopper);
    EXPECT_EQ(pic.AtBoard(25050, -25050 - 6300), kCopper);
    // The half side is 3000 + 2000 = 5000. A grown square that lost its turn would cover this
    // point at (4500, 4500) and miss the ones at 6300 on the axes; the diamond does the opposite,
    // as 4500 + 4500 exceeds 7071.
    EXPECT_EQ(pic.AtBoard(25050 + 4500, -25050 + 4500), pic.ctx.LayerColors[0]);
  }
}

// Inner and outer size are equal, so there is no copper to draw. The plane must be painted first:
// on an empty picture neither the missing hole nor the gap in the background colour could be seen.
TEST(DrawPad, HoleWithoutCopperOnlyShowsAsGapOrInAPreview) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    TGdiCanvas& canvas = pic.Canvas();
    // A copper area standing in for the ground plane.
    auto plane = SampleZone(Box(5000, -5000, 45000, -45000), 1000, LayerC1);
    plane->Visible = true;
    DrawObjekt(pic.ctx, *plane, canvas);
    auto hole = SamplePad(15050, -25050, PadRound, 3000, 3000);
    hole->Visible = true;
    DrawObjekt(pic.ctx, *hole, canvas);
    auto gap = SamplePad(35050, -25050, PadRound, 3000, 3000);
    gap->Visible = true;
    DrawObjektClearance(pic.ctx, *gap, canvas);
    EXPECT_EQ(pic.AtBoard(15050, -25050), kCopper);  // nothing drawn
    EXPECT_EQ(pic.AtBoard(35050 + 5500, -25050), pic.ctx.LayerColors[0]);  // r + clearance = 7000
    EXPECT_EQ(pic.AtBoard(35050 + 8500, -25050), kCopper);

    TTestPicture preview(aa);
    preview.ctx.DrawingPreview = true;
    // DrawObjektKeepPen paints with the pen it finds, so the colour has to be chosen beforehand.
    preview.Canvas().SetPenColor(ToQColor(0x00FF00));
    DrawObjektKeepPen(preview.ctx, *hole, preview.Canvas());
    // Something marks the hole's place.
    int marked = 0;
    // The hole covers about pixels 120 to 180 of this row. Each differing pixel adds one; the
    // shape of the mark is left open.
    for (int x = 120; x <= 180; ++x) marked += preview.At(x, 250) != preview.ctx.LayerColors[0];
    EXPECT_GT(marked, 0);
  }
}

// In this pen mode a second pass combines with the first instead of covering it, so a hole cannot
// be painted over a full disc. It has to be spared from the start, which leaves the background
// within 2500 units.
TEST(DrawPad, ExclusiveOrPreviewLeavesTheHoleOpen) {
  TTestPicture pic(false);
  pic.ctx.DrawingPreview = true;
  TGdiCanvas& canvas = pic.Canvas();
  canvas.SetPenMode(TGdiPenMode::NotXor);
  canvas.SetPenColor(ToQColor(0x00FF00));
  auto p = SamplePad(25050, -25050, PadRound, 6000, 2500);
  p->Visible = true;
  DrawObjektKeepPen(pic.ctx, *p, canvas);
  const TColor bg = pic.ctx.LayerColors[0];
  EXPECT_EQ(pic.AtBoard(25050, -25050), bg);
  EXPECT_EQ(pic.AtBoard(25050 + 1500, -25050), bg);
  // Not compared with the pen colour, because the mode mixes it with what lies below: over black,
  // 0x00FF00 comes out as 0xFF00FF.
  EXPECT_NE(pic.AtBoard(25050 + 4500, -25050), bg);
}

TEST(DrawPadThermals, SpokesPointWhereTheLayerByteSaysInTheGroundPlaneColour) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    pic.ctx.CurrentLayerColor = 0x40C040;
    auto p = SamplePad(25050, -25050, PadSquare, 3000, 1000);
    p->Visible = true;
    p->Thermal = true;
    p->Clearance = 2000;
    // One byte per layer, the lowest for C1, and one bit per eighth of a turn clockwise from up.
    // The C1 byte 0x55 has bits 0, 2, 4 and 6 set, the four main directions; the C2 byte 0x02 has
    // bit 1, the diagonal.
    p->Spokes = 0x00000255;  // C1: up, right, down, left; C2: up and right
    DrawPadThermals(pic.ctx, *p, pic.Canvas(), LayerC1);
    // Spokes are 2000 wide and reach clearance + half size + 500 = 5500.
    for (const double deg : {0.0, 90.0, 180.0, 270.0}) {
      const TFloatPoint q = Polar(p->Pos, 4500, deg);
      EXPECT_EQ(pic.AtBoard(q.X, q.Y), 0x40C040u) << deg;
    }
    // At 45 degrees a distance of 4500 is about 3182 along both axes. That is beyond the spokes'
    // half width of 1000 and the pad's half side of 3000.
    for (const double deg : {45.0, 135.0}) {
      const TFloatPoint q = Polar(p->Pos, 4500, deg);
      EXPECT_EQ(pic.AtBoard(q.X, q.Y), pic.ctx.LayerColors[0]) << deg;
    }
    // A second picture, since the spokes already drawn for C1 would hide what C2 adds.
    TTestPicture other(aa);
    other.ctx.CurrentLayerColor = 0x40C040;
    DrawPadThermals(other.ctx, *p, other.Canvas(), LayerC2);
    // Direction 2 points up and right (clockwise from up).
    const TFloatPoint diag = Polar(p->Pos, 4500, 45), up = Polar(p->Pos, 4500, 90);
    EXPECT_NE(other.AtBoard(diag.X, diag.Y), other.ctx.LayerColors[0]);
    EXPECT_EQ(other.AtBoard(up.X, up.Y), other.ctx.LayerColors[0]);
  }
}

// The offset counts for each side: 10000 x 6000 becomes 12000 x 8000, with edges at 6000 and 4000
// from the centre.
TEST(DrawSmdPad, MaskPrintGrowsEachSideAndNeverTurnsInsideOut) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TObjektPtr smd = NewObjekt();
    InitSmdPad(*smd, {25050, -25050}, 10000, 6000, LayerC1);
    smd->Visible = true;
    TTestPicture pic(aa);
    pic.ctx.DrawingSolderMask = true;
    pic.ctx.PrintMaskOffsetSmd = 1000;
    DrawObjekt(pic.ctx, *smd, pic.Canvas());
    EXPECT_EQ(pic.AtBoard(25050 + 5800, -25050), kCopper);
    EXPECT_EQ(pic.AtBoard(25050 + 6300, -25050), pic.ctx.LayerColors[0]);
    EXPECT_EQ(pic.AtBoard(25050, -25050 + 3800), kCopper);

    TTestPicture shrunk(aa);
    shrunk.ctx.DrawingSolderMask = true;
    shrunk.ctx.PrintMaskOffsetSmd = -4000;  // height 6000 - 8000 < 0: nothing
    DrawObjekt(shrunk.ctx, *smd, shrunk.Canvas());
    // The width would still be 10000 - 8000 = 2000, so a rectangle with exchanged top and bottom
    // would cover pixels around 250 in this row.
    for (int x = 100; x < 400; x += 10) EXPECT_EQ(shrunk.At(x, 250), shrunk.ctx.LayerColors[0]) << x;
  }
}

// The three steps build on one picture. The plane must survive the hidden cutout before the
// clearance carves it away, and the selected cutout lies elsewhere on the plane so that the steps
// do not disturb each other.
TEST(DrawZone, CutoutIsHiddenUnlessSelectedButItsClearanceIsDrawn) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    TGdiCanvas& canvas = pic.Canvas();
    auto plane = SampleZone(Box(2000, -2000, 48000, -48000), 1000, LayerC1);
    plane->Visible = true;
    DrawObjekt(pic.ctx, *plane, canvas);
    auto cut = SampleZone(Box(10000, -10000, 20000, -20000), 1000, LayerC1);
    cut->Visible = true;
    cut->Cutout = true;
    DrawObjekt(pic.ctx, *cut, canvas);
    EXPECT_EQ(pic.AtBoard(15000, -15000), kCopper);
    DrawObjektClearance(pic.ctx, *cut, canvas);
    EXPECT_EQ(pic.AtBoard(15000, -15000), pic.ctx.LayerColors[0]);

    // Selected, it shows as its outline only.
    auto sel = SampleZone(Box(30000, -30000, 40000, -40000), 1000, LayerC1);
    sel->Visible = true;
    sel->Cutout = true;
    sel->Selected = true;
    DrawObjekt(pic.ctx, *sel, canvas);
    EXPECT_EQ(pic.AtBoard(35000, -35000), kCopper);
    // The border is 1000 wide about x = 30000, so it covers 29500 to 30500 and this pixel is well
    // within it.
    EXPECT_EQ(pic.AtBoard(30000, -35000), pic.ctx.SelectionColor);
  }
}

TEST(DrawZone, HatchedZoneClearsItsWholeAreaButDrawsOnlyLines) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    auto z = SampleZone(Box(10050, -10050, 40050, -40050), 1000, LayerC1);
    z->Visible = true;
    z->Thermal = true;
    z->HatchAuto = false;
    z->SpokeWidth = 6000;  // lines 3000 wide every 6000 units
    TTestPicture drawn(aa);
    DrawObjekt(drawn.ctx, *z, drawn.Canvas());
    // On a vertical line (x = 30000) and between two lines and rows.
    EXPECT_EQ(drawn.AtBoard(30000, -21000), kCopper);
    // The lines next to 27000 are centred on 24000 and 30000. At 3000 wide they end at 25500 and
    // begin again at 28500, and the same holds for the rows, so this is the middle of an open
    // square.
    EXPECT_EQ(drawn.AtBoard(27000, -27000), drawn.ctx.LayerColors[0]);

    TTestPicture cleared(aa);
    TGdiCanvas& canvas = cleared.Canvas();
    auto plane = SampleZone(Box(2000, -2000, 48000, -48000), 1000, LayerC1);
    plane->Visible = true;
    DrawObjekt(cleared.ctx, *plane, canvas);
    // Other copper must keep away from the whole zone, not just from its lines. If the clearance
    // followed the hatch, the plane would show through at (27000, -27000).
    DrawObjektClearance(cleared.ctx, *z, canvas);
    EXPECT_EQ(cleared.AtBoard(30000, -21000), cleared.ctx.LayerColors[0]);
    EXPECT_EQ(cleared.AtBoard(27000, -27000), cleared.ctx.LayerColors[0]);
    EXPECT_EQ(cleared.AtBoard(41500, -25000), cleared.ctx.LayerColors[0]);  // the clearance beyond
    EXPECT_EQ(cleared.AtBoard(46000, -25000), kCopper);
    // Clearing must leave the zone an ordinary one. A cutout flag left set would hide it the next
    // time it is drawn.
    EXPECT_FALSE(z->Cutout);
  }
}

// A ray from the centre crosses both loops: two crossings, even, so outside. A winding rule would
// count two turns in the same direction and fill the hole. The way back from the last point to the
// first retraces the joining diagonal and encloses nothing.
TEST(DrawZone, FillIsEvenOddSoAnInnerLoopIsAHole) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    // Outer and inner square walked the same way round, joined at a corner.
    auto z = SampleZone({{10000, -10000}, {40000, -10000}, {40000, -40000}, {10000, -40000}, {10000, -10000},
                         {20000, -20000}, {30000, -20000}, {30000, -30000}, {20000, -30000}, {20000, -20000}},
                        500, LayerC1);
    z->Visible = true;
    DrawObjekt(pic.ctx, *z, pic.Canvas());
    EXPECT_EQ(pic.AtBoard(25000, -25000), pic.ctx.LayerColors[0]);
    EXPECT_EQ(pic.AtBoard(15000, -25000), kCopper);
  }
}

TEST(DrawZone, MaskOnlyZoneShowsGreyStripesAndIsFilledOnlyForTheMaskPrint) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    auto z = SampleZone(Box(10050, -10050, 40050, -40050), 1000, LayerC1);
    z->Visible = true;
    z->MaskOnly = true;
    TTestPicture pic(aa);
    DrawObjekt(pic.ctx, *z, pic.Canvas());
    int grey = 0, empty = 0;
    // Counts along a row rather than probing fixed places, so the test does not depend on where
    // the stripes fall. Black also has three equal channels and is excluded from the grey count;
    // softened stripe edges over black still count as grey.
    for (int x = 120; x < 380; ++x) {
      const TColor c = pic.At(x, 250);
      grey += c != 0 && ColorRed(c) == ColorGreen(c) && ColorGreen(c) == ColorBlue(c);
      empty += c == pic.ctx.LayerColors[0];
    }
    EXPECT_GT(grey, 10);
    EXPECT_GT(empty, 100);
    EXPECT_EQ(pic.At(100, 250), kCopper);  // the border in the zone's colour

    if (aa) continue;
    TTestPicture mask(aa);
    mask.ctx.DrawingSolderMask = true;
    // Must be set before Canvas() is called, because the plain picture is filled with this colour
    // when its canvas is created. On white the black fill can be told from an empty picture.
    mask.ctx.LayerColors[0] = 0xFFFFFF;  // paper
    DrawObjektInColor(mask.ctx, *z, mask.Canvas(), 0x000000);
    EXPECT_EQ(mask.At(250, 250), 0x000000u);
  }
}

// An open zone loses both its closing edge and its fill, since it no longer bounds an area. The
// remaining three edges are drawn like a track.
TEST(DrawZone, OpenZoneIsDrawnAsItsPolyline) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto z = SampleZone(Box(10050, -10050, 40050, -40050), 2000, LayerC1);
    z->Visible = true;
    z->Closed = false;
    DrawObjekt(pic.ctx, *z, pic.Canvas());
    EXPECT_EQ(pic.AtBoard(40050, -25050), kCopper);  // second edge
    EXPECT_EQ(pic.AtBoard(10050, -25050), pic.ctx.LayerColors[0]);  // no closing edge
    EXPECT_EQ(pic.AtBoard(25050, -25050), pic.ctx.LayerColors[0]);  // no fill
  }
}

// The object is drawn as if unselected, but the flags belong to the caller. A lost selection or a
// print mode left on would change the colours of later drawing.
TEST(DrawObjektInColor, DrawsUnselectedInTheColourAndRestoresTheFlags) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
    t->Visible = true;
    t->Selected = true;
    DrawObjektInColor(pic.ctx, *t, pic.Canvas(), 0x00FF00);
    EXPECT_EQ(pic.At(250, 250), 0x00FF00u);
    EXPECT_TRUE(t->Selected);
    EXPECT_FALSE(t->PrintMode);
  }
}

// The pen is set to green first, so that the entry which keeps the pen would leave a visible trace
// if it ignored the flag.
TEST(DrawObjekt, InvisibleObjectsAreSkippedByAllFourEntries) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    TGdiCanvas& canvas = pic.Canvas();
    canvas.SetPenColor(ToQColor(0x00FF00));
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
    t->Visible = false;
    DrawObjekt(pic.ctx, *t, canvas);
    DrawObjektKeepPen(pic.ctx, *t, canvas);
    DrawObjektClearance(pic.ctx, *t, canvas);
    DrawObjektInColor(pic.ctx, *t, canvas, 0x00FF00);
    EXPECT_EQ(pic.At(250, 250), pic.ctx.LayerColors[0]);
  }
}

TEST(SetObjektPen, TranslucentPenModeIsPutBackAfterDrawing) {
  TTestPicture pic(false);
  pic.ctx.Transparency = true;
  TGdiCanvas& canvas = pic.Canvas();
  auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2000, LayerC1);
  t->Visible = true;
  SetObjektPen(pic.ctx, *t, canvas);
  EXPECT_EQ(canvas.PenMode(), TGdiPenMode::Merge);  // black background is dark
  EXPECT_EQ(FromQColor(canvas.BrushColor()), kCopper);
  // SetObjektPen leaves the translucent mode on the canvas. Going back to Copy gives DrawObjekt a
  // different mode to find and to put back.
  canvas.SetPenMode(TGdiPenMode::Copy);
  DrawObjekt(pic.ctx, *t, canvas);
  EXPECT_EQ(canvas.PenMode(), TGdiPenMode::Copy);
  // Merged onto black, the layer colour itself.
  EXPECT_EQ(pic.At(250, 250), kCopper);
}

TEST(DrawTextStrokes, HiddenLabelIsNotDrawnAndStrokesTakeTheTextsState) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    TObjektPtr text = NewObjekt();
    InitText(*text, {5000, -30000}, "I", 0, 15000, 1, 1, LayerC1, false, false);
    // A text is painted through its strokes, so they have to be built before drawing. The check
    // below also guards the call of front(), which needs at least one stroke.
    TextToStrokes(pic.ctx, *text, false);
    ASSERT_FALSE(text->Strokes.empty());
    text->Visible = true;
    text->Selected = true;
    DrawObjekt(pic.ctx, *text, pic.Canvas());
    const TObjekt& s = *text->Strokes.front();
    ASSERT_GE(s.Points.size(), 2u);
    const TFloatPoint mid = InterpolatePoint(s.Points[0], s.Points[1], 0.5, 0.5);
    EXPECT_EQ(pic.AtBoard(mid.X, mid.Y), pic.ctx.SelectionColor);
    // The selection colour comes from the text while drawing; the stroke's own flag must stay as
    // it was.
    EXPECT_FALSE(s.Selected);

    TTestPicture hidden(aa);
    text->Form = 1;    // a component's name label ...
    text->Fill = false;  // ... not shown
    // The text is still visible and selected, so the label state alone keeps it from showing.
    DrawObjekt(hidden.ctx, *text, hidden.Canvas());
    EXPECT_EQ(hidden.AtBoard(mid.X, mid.Y), hidden.ctx.LayerColors[0]);
  }
}

// DrawObjektHandles draws the marks without the track itself. That is why pixels on the track's
// centre line can be background between the handles.
TEST(DrawObjektHandles, VerticesGetBlueDiscsAndSegmentsBlueRings) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    auto t = SampleTrack({{10050, -25050}, {40050, -25050}}, 2100, LayerC1);  // disc radius 1000
    t->Visible = true;
    t->Selected = true;
    DrawObjektHandles(pic.ctx, *t, pic.Canvas());
    EXPECT_EQ(pic.At(100, 250), HandleBlue);
    EXPECT_EQ(pic.At(400, 250), HandleBlue);
    EXPECT_EQ(pic.At(100 + 13, 250), pic.ctx.LayerColors[0]);
    // The ring at the midpoint has radius round(1000 * 0.7) = 700: 7 pixels.
    EXPECT_EQ(pic.At(250, 250), pic.ctx.LayerColors[0]);
    // The ring is a thin line that may cover its pixels partly, so the colour has to be near
    // enough rather than equal.
    EXPECT_LT(ColorDistance(pic.At(250 + 7, 250), HandleBlue), 128);

    // While the vertex is dragged it shows as a white circle.
    TTestPicture drag(aa);
    drag.ctx.DrawingPreview = true;
    drag.ctx.DraggingNode = true;
    drag.ctx.DragNodeIndex = 1;
    DrawObjektHandles(drag.ctx, *t, drag.Canvas());
    EXPECT_EQ(drag.At(400, 250), drag.ctx.LayerColors[0]);
    EXPECT_LT(ColorDistance(drag.At(400 + 10, 250), ColorWhite), 100);
    EXPECT_EQ(drag.At(100, 250), HandleBlue);
  }
}

// The handles sit on the middle of the ring, (10000 + 8000) / 2 = 9000 from the centre, at the
// start angle of 0 and the end angle of 90 degrees.
TEST(DrawObjektHandles, ArcEndsGetDiscsAndNothingInTheTestTool) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    auto c = SampleCircle(25050, -25050, 10000, 8000, 0, 90000);
    c->Visible = true;
    c->Selected = true;
    TTestPicture pic(aa);
    DrawObjektHandles(pic.ctx, *c, pic.Canvas());
    EXPECT_EQ(pic.AtBoard(25050 + 9000, -25050), HandleBlue);
    EXPECT_EQ(pic.AtBoard(25050, -25050 + 9000), HandleBlue);
    TTestPicture test(aa);
    test.ctx.ToolMode = ToolTest;
    DrawObjektHandles(test.ctx, *c, test.Canvas());
    EXPECT_EQ(test.AtBoard(25050 + 9000, -25050), test.ctx.LayerColors[0]);
  }
}

TEST(DrawVertexDragMarks, AlignedSegmentsAreGreenOthersRed) {
  TTestPicture pic(true);
  pic.ctx.DragNodeIndex = 1;
  // From vertex 1: to vertex 0 straight left (aligned), to vertex 2 at about 27 degrees.
  auto t = SampleTrack({{5000, -25000}, {25000, -25000}, {45000, -35000}}, 2000, LayerC1);
  t->Visible = true;
  // Called for its effect: it starts the anti-aliased frame. DrawVertexDragMarks takes no canvas
  // and draws into that frame, so it has to exist first.
  TGdiCanvas& canvas = pic.Canvas();
  (void)canvas;
  DrawVertexDragMarks(pic.ctx, *t);
  // Lines 1200 units (12 px) beside each segment, circles of 12 px at the vertices.
  EXPECT_EQ(pic.AtBoard(15000, -25000 + 1200), DragMarkAligned);
  EXPECT_EQ(pic.AtBoard(15000, -25000 - 1200), DragMarkAligned);
  const double len = std::hypot(20000.0, 10000.0);
  // A vector at right angles to the segment (20000, -10000), scaled to 1200 units. With a length
  // of about 22361 it is roughly (537, 1073), added for one side line and subtracted for the
  // other.
  const double nx = 10000 / len * 1200, ny = 20000 / len * 1200;
  // Slanted lines cover their pixels only partly.
  EXPECT_LT(ColorDistance(pic.AtBoard(35000 + nx, -30000 + ny), DragMarkSkewed), 100);
  EXPECT_LT(ColorDistance(pic.AtBoard(35000 - nx, -30000 - ny), DragMarkSkewed), 100);
  EXPECT_LT(ColorDistance(pic.AtBoard(45000 - 1200, -35000), DragMarkSkewed), 100);  // circle at vertex 2
  // The dragged vertex's circle is green: one of its segments is aligned.
  const TFloatPoint onCircle = Polar({25000, -25000}, 1200, 200);
  EXPECT_LT(ColorDistance(pic.AtBoard(onCircle.X, onCircle.Y), DragMarkAligned), 100);

  // A segment handle index is no vertex.
  TTestPicture none(true);
  none.ctx.DragNodeIndex = HandleSegmentBase + 1;
  none.Canvas();
  DrawVertexDragMarks(none.ctx, *t);
  none.ctx.DragNodeIndex = 7;  // past the last vertex
  // The track has vertices 0 to 2. Both calls must be ignored; the pixel checked afterwards is one
  // that the valid index coloured green above.
  DrawVertexDragMarks(none.ctx, *t);
  EXPECT_EQ(none.AtBoard(15000, -25000 + 1200), none.ctx.LayerColors[0]);
}

// Unlike the object's flags, the pen and brush are not put back. They are left in the hole's
// colour, so a caller that goes on to paint the hole finds it ready.
TEST(DrawPad, PrintedPadLeavesPenAndBrushInItsHoleColour) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    TGdiCanvas& canvas = pic.Canvas();
    auto p = SamplePad(25050, -25050, PadRound, 5000, 2000);
    p->Visible = true;
    p->Via = true;
    DrawObjektInColor(pic.ctx, *p, canvas, 0x000000);
    // A through pad on C1 shows the other side (C2) through its hole.
    EXPECT_EQ(FromQColor(canvas.BrushColor()), pic.ctx.LayerColors[LayerC2]);
    EXPECT_EQ(FromQColor(canvas.PenColor()), pic.ctx.LayerColors[LayerC2]);
    // Printed in one colour: no plated-hole colour.
    EXPECT_EQ(pic.AtBoard(25050 + 4000, -25050), 0x000000u);
    EXPECT_FALSE(p->PrintMode);
  }
}

// An SMD pad uses the lowest byte of Spokes and measures the directions from its own axes, so they
// turn with it.
TEST(DrawSmdThermals, SpokesOfTheLowByteTurnWithThePad) {
  for (const bool aa : kPaths) {
    SCOPED_TRACE(PathName(aa));
    TTestPicture pic(aa);
    pic.ctx.CurrentLayerColor = 0x40C040;
    TObjektPtr smd = NewObjekt();
    InitSmdPad(*smd, {25050, -25050}, 10000, 6000, LayerC1);
    smd->Visible = true;
    smd->Thermal = true;
    smd->Clearance = 2000;
    smd->Spokes = 0x01;  // up only
    DrawSmdThermals(pic.ctx, *smd, pic.Canvas());
    // Up: height / 2 + clearance + 500 = 5500 long, 2000 wide.
    EXPECT_EQ(pic.AtBoard(25050, -25050 + 5000), 0x40C040u);
    EXPECT_EQ(pic.AtBoard(25050, -25050 - 4500), pic.ctx.LayerColors[0]);
    // This point is inside the pad's half width of 5000. It stays background because the thermals
    // are drawn without the pad.
    EXPECT_EQ(pic.AtBoard(25050 + 4500, -25050), pic.ctx.LayerColors[0]);

    // Turned a quarter clockwise, "up" of the pad points right on the board.
    TTestPicture turned(aa);
    turned.ctx.CurrentLayerColor = 0x40C040;
    TContext turn;
    turn.RotationAngle = 90;
    // Turns the same pad about its own centre, so the place stays and just the direction changes.
    // The spoke keeps its length of 5500 and now covers the point 5000 to the right.
    RotateObjekt(turn, *smd, {25050, -25050});
    DrawSmdThermals(turned.ctx, *smd, turned.Canvas());
    EXPECT_EQ(turned.AtBoard(25050 + 5000, -25050), 0x40C040u);
    EXPECT_EQ(turned.AtBoard(25050, -25050 + 5000), turned.ctx.LayerColors[0]);
  }
}
