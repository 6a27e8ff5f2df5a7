/*
 * Turns single board objects into Gerber text and checks the lines, coordinates and apertures that
 * come out. An object made on the GerberBoard fixture usually goes through AddObjekt into a fresh
 * TGerberFile, so D-codes start at 10 again for each such body. These bodies skip the CAM origin
 * shift and show stored coordinates, where the board lies at y = 0 and below; the golden test
 * builds a whole layer and shows file coordinates instead. Other tests compare the board's
 * geometry before and after writing, because growing an object must leave its record as it was.
 */
#include "production/gerber/gerber_objekte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "gerber_test_board.h"
#include "model/outline.h"

namespace {

// Body of a writer fed with one object at offset 0, without the "%LPD*%" the
// header puts first.
std::string BodyOf(const TContext& ctx, TObjekt& p, int32_t amount = 0, bool clearance = false,
                   int32_t yOffset = 0) {
  TGerberFile g;
  g.YOffset = yOffset;
  AddObjekt(ctx, g, p, amount, clearance);
  return g.Body();
}

// Coordinates of the X…Y…D0n lines of a text.
std::vector<TIntPoint> Coordinates(const std::string& text) {
  std::vector<TIntPoint> pts;
  for (const std::string& l : Lines(text)) {
    long x = 0, y = 0;
    // Arc lines begin with G01X or G03X and do not match, so the result holds just the straight
    // moves and draws.
    if (std::sscanf(l.c_str(), "X%ldY%ldD0", &x, &y) == 2) pts.push_back({int32_t(x), int32_t(y)});
  }
  return pts;
}

using GerberObjekte = GerberBoard;

// D-codes follow first use in list order: pad 10, SMD 11, track 12, circle 13; the filled box has
// no border and takes none. Flashes move first and then select, strokes select first and then
// move. The circle's 1.0 and 0.6 are radii: the pen is 10000 - 6000 = 4000 and the path radius
// 8000, so the arc starts at 150000 + 8000 = 158000.
TEST_F(GerberObjekte, GoldenCopperTop) {
  Pad(5, 5, 0.8, 0.4);
  Smd(10, 10, 1.0, 2.0);
  Track({{2, 18}, {6, 18}}, 0.3);
  Box(12, 18, 16, 14);
  Circle(15, 5, 1.0, 0.6);
  TObjekt& label = Text(1, 1, "R1", LayerC1);
  label.Form = 2;  // a hidden value label
  label.Fill = false;
  Box(1, 1, 2, 2).Cutout = true;       // only in the clearance pass
  // A pad on LayerS1 adds neither a line nor an aperture to the GerberK1 file.
  Pad(3, 3, 1, 0.5, PadRound, LayerS1);
  EXPECT_EQ(Layer(GerberK1),
            Crlf({"%FSLAX34Y34*%", "%MOMM*%", "%LNCOPPER_TOP*%", "G71*", "G01*", "%ADD10C,1.600*%",
                  "%ADD11R,1.000X2.000*%", "%ADD12C,0.300*%", "%ADD13C,0.400*%", "%LPD*%",
                  "X50000Y50000D02*", "G54D10*", "D03*",
                  "X100000Y100000D02*", "G54D11*", "D03*",
                  "G54D12*", "X20000Y180000D02*", "X60000Y180000D01*",
                  "G36*", "X120000Y180000D02*", "X160000Y180000D01*", "X160000Y140000D01*",
                  "X120000Y140000D01*", "X120000Y180000D01*", "G37*",
                  "G54D13*", "G75*", "G01X158000Y50000D02*", "G03X158000Y50000I-8000J0D01*", "G01*",
                  "M02*"}));
}

// Angles are in thousandths of a degree. A span of 50, or one that is 50 short of a full turn,
// becomes a full circle, while 100 and 359900 stay arcs. 270000..90000 runs through 0, so the stop
// may be the smaller number.
TEST_F(GerberObjekte, CircleSpanDecidesFullCircleOrArc) {
  struct Case { int32_t start, stop; bool full; };
  const Case cases[] = {{0, 0, true},         {0, 50, true},          {10000, 10050, true},
                        {0, 100, false},      {0, 90000, false},      {0, 359900, false},
                        {0, 359950, true},    {270000, 90000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop));
    TObjekt& p = Circle(10, 10, 1.2, 0.8, c.start, c.stop);
    const std::vector<std::string> l = Lines(BodyOf(ctx, p));
    // Pen, G75, move, arc, G01. The ASSERT ends the test before l[2] and l[3] are read from a
    // shorter body.
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "G54D10*") << "ring width is the pen";
    int sx = 0, sy = 0, ex = 0, ey = 0, i = 0, j = 0;
    ASSERT_EQ(std::sscanf(l[2].c_str(), "G01X%dY%dD02*", &sx, &sy), 2);
    ASSERT_EQ(std::sscanf(l[3].c_str(), "G03X%dY%dI%dJ%dD01*", &ex, &ey, &i, &j), 4);
    // Mean radius 1.0 mm about (10, 10) mm, here at y offset 0.
    const double cx = 100000, cy = 100000 - Size;
    EXPECT_EQ(sx + i, cx);
    EXPECT_EQ(sy + j, cy);
    EXPECT_NEAR(std::hypot(i, j), 10000, 1);
    // A full circle starts at 0 degrees whatever the stored start: 10000..10050 begins at x =
    // 110000, not at 10 degrees.
    const double startDeg = c.full ? 0 : c.start / 1000.0;
    EXPECT_NEAR(sx, cx + 10000 * std::cos(startDeg * M_PI / 180), 1);
    EXPECT_NEAR(sy, cy + 10000 * std::sin(startDeg * M_PI / 180), 1);
    // In G75 mode equal ends mean a full turn, so a real arc must keep them apart. The gap of 0.1
    // degree in 0..359900 is still about 17 units at radius 10000.
    EXPECT_EQ(c.full, sx == ex && sy == ey);
    if (!c.full) {
      EXPECT_NEAR(ex, cx + 10000 * std::cos(c.stop / 1000.0 * M_PI / 180), 1);
      EXPECT_NEAR(ey, cy + 10000 * std::sin(c.stop / 1000.0 * M_PI / 180), 1);
    }
    list.clear();
  }
}

TEST_F(GerberObjekte, YOffsetAfterRoundingForVerticesBeforeForCentres) {
  // y = 0.5: a vertex rounds to 0 (even) and then moves to 1; a centre moves
  // to 1.5 and rounds to 2. x = 2.5 rounds to 2.
  auto t = NewObjekt();
  InitTrack(*t, 100, LayerC1);
  AppendPoint(*t, MakeFloatPoint(2.5f, 0.5f));
  // Ties go to the even neighbour, so 3.5 becomes 4 while 2.5 becomes 2. Adding the offset before
  // rounding would give Y2 for these vertices.
  AppendPoint(*t, MakeFloatPoint(3.5f, 0.5f));
  EXPECT_EQ(BodyOf(ctx, *t, 0, false, 1), Crlf({"G54D10*", "X2Y1D02*", "X4Y1D01*"}));
  auto p = NewObjekt();
  InitPad(*p, MakeFloatPoint(2.5f, 0.5f), LayerC1, 1000, 200, PadRound);
  EXPECT_EQ(BodyOf(ctx, *p, 0, false, 1), Crlf({"X2Y2D02*", "G54D10*", "D03*"}));
}

// The last vertex (0.4, -0.3) rounds to the first one, so no closing line follows. Comparing
// unrounded points would draw to X0Y0 twice.
TEST_F(GerberObjekte, ZoneClosesOnlyWhenRoundedEndsDiffer) {
  auto z = NewObjekt();
  InitZone(*z, 0, LayerC1);
  for (TFloatPoint q : {MakeFloatPoint(0, 0), MakeFloatPoint(1000, 0), MakeFloatPoint(1000, 1000),
                        MakeFloatPoint(0.4f, -0.3f)})
    AppendPoint(*z, q);
  EXPECT_EQ(BodyOf(ctx, *z),
            Crlf({"G36*", "X0Y0D02*", "X1000Y0D01*", "X1000Y1000D01*", "X0Y0D01*", "G37*"}));
  z->Points.back() = MakeFloatPoint(0, 1000);
  z->Width = 200;  // border along the same path, closed the same way
  EXPECT_EQ(BodyOf(ctx, *z), Crlf({"G36*", "X0Y0D02*", "X1000Y0D01*", "X1000Y1000D01*", "X0Y1000D01*",
                                   "X0Y0D01*", "G37*", "G54D10*", "X0Y0D02*", "X1000Y0D01*",
                                   "X1000Y1000D01*", "X0Y1000D01*", "X0Y0D01*"}));
  TGerberFile g;
  // Width is still 200 here, so the missing stroke shows that AddRegion itself ignores the border.
  AddRegion(g, *z);  // no border, no enlargement
  EXPECT_EQ(g.Body(), Crlf({"G36*", "X0Y0D02*", "X1000Y0D01*", "X1000Y1000D01*", "X0Y1000D01*",
                            "X0Y0D01*", "G37*"}));
}

// The hatch pen is half the spacing: 5000 gives 0.250 mm, and the 8000 set further down gives
// 0.400 mm. The hatch is written before the border and so gets D10.
TEST_F(GerberObjekte, HatchedZoneSpacingAndPens) {
  TObjekt& z = Box(2, 2, 4, 4, 0.1);
  z.Thermal = true;
  z.HatchAuto = true;  // spacing 2 x 1000 = 2000, raised to 5000
  TGerberFile g;
  AddObjekt(ctx, g, z, 0, false);
  const std::string t = g.Text();
  EXPECT_TRUE(Contains(t, "%ADD10C,0.250*%\r\n%ADD11C,0.100*%")) << t;
  const std::vector<std::string> l = Lines(g.Body());
  ASSERT_GT(l.size(), 4u);
  EXPECT_EQ(l[0], "G54D10*");
  // Vertical lines first, on multiples of the spacing inside the zone.
  std::size_t i = 1;
  // Hatch lines are pairs of move and draw, so i advances by two until the border pen is selected.
  // The bound on i + 1 keeps the second read inside the vector.
  for (; i + 1 < l.size() && l[i] != "G54D11*"; i += 2) {
    int x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(l[i].c_str(), "X%dY%dD02*", &x0, &y0), 2) << l[i];
    ASSERT_EQ(std::sscanf(l[i + 1].c_str(), "X%dY%dD01*", &x1, &y1), 2) << l[i + 1];
    EXPECT_TRUE(x0 == x1 || y0 == y1);
    EXPECT_TRUE(x0 % 5000 == 0 || y0 % 5000 == 0);
    EXPECT_GE(std::min(x0, x1), 20000);
    EXPECT_LE(std::max(x0, x1), 40002);  // vertices on a line move by 2 units
  }
  // Between 20000 and 40000 lie 25000, 30000 and 35000, three lines each way. Six lines of two
  // rows, after the pen row, put i at 13 or more.
  EXPECT_GE(i, 1u + 2 * 6) << "at least three lines each way inside 2 mm";
  EXPECT_EQ(l[i], "G54D11*") << "border after the hatch";

  // With HatchAuto off, the spacing comes from SpokeWidth.
  z.HatchAuto = false;
  z.SpokeWidth = 8000;
  EXPECT_TRUE(Contains(BodyOf(ctx, z), "G54D10*")) ;
  TGerberFile g2;
  AddObjekt(ctx, g2, z, 0, false);
  EXPECT_TRUE(Contains(g2.Text(), "%ADD10C,0.400*%"));
  // Clearance pass and cut-outs: always a region.
  for (bool cutout : {false, true}) {
    z.Cutout = cutout;
    // Passing !cutout tests the two causes separately: first the clearance pass without a cut-out,
    // then a cut-out outside the clearance pass.
    const std::string b = BodyOf(ctx, z, 0, !cutout);
    EXPECT_EQ(b.substr(0, 6), "G36*\r\n") << cutout;
  }
}

// Near 0, 90, 180 and 270 degrees the pad is flashed as a rectangle, with width and height
// exchanged at 90 and 270. At other angles the rotated outline is filled as a region, which needs
// no aperture.
TEST_F(GerberObjekte, SmdFlashOrRegionByAngle) {
  struct Case { double angle; const char* flash; };
  const Case cases[] = {{0, "R,1.000X2.000"},     {0.05, "R,1.000X2.000"},  {90.05, "R,2.000X1.000"},
                        {180, "R,1.000X2.000"},   {270, "R,2.000X1.000"},   {45, nullptr},
                        {359.95, nullptr}};  // only k = 0..3 is tried, so just below 360 is a region
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    TObjekt& s = Smd(10, 10, 1, 2);
    Rotate(s, c.angle);
    TGerberFile g;
    AddObjekt(ctx, g, s, 0, false);
    const std::string body = g.Body();
    if (c.flash) {
      EXPECT_EQ(body, Crlf({"X100000Y-100000D02*", "G54D10*", "D03*"}));
      EXPECT_TRUE(Contains(g.Text(), std::string("%ADD10") + c.flash + "*%")) << g.Text();
    } else {
      const std::vector<TIntPoint> pts = Coordinates(body);
      ASSERT_EQ(pts.size(), 5u);
      EXPECT_EQ(pts[0], pts[4]);
      EXPECT_TRUE(g.Apertures().empty());
      // The corners are the rotated 1 x 2 mm rectangle about its centre.
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(std::hypot(pts[k].X - 100000.0, pts[k].Y + 100000.0), std::hypot(5000, 10000), 1.5);
      // The first side is the 1 mm one. Rounding moves both ends by up to 0.5 in x and y, which
      // can change the length by about 1.41, hence the tolerance of 1.5.
      EXPECT_NEAR(std::hypot(double(pts[1].X) - pts[0].X, double(pts[1].Y) - pts[0].Y), 10000, 1.5);
    }
    list.clear();
  }
}

// The pen is round, so a flat end is made by filling a rectangle over the half circle: half the
// width, 1000, outwards and 1000 to both sides.
TEST_F(GerberObjekte, FlatTrackEndsGetSquareCaps) {
  auto t = NewObjekt();
  InitTrack(*t, 2000, LayerC1);
  AppendPoint(*t, MakeFloatPoint(0, 0));
  AppendPoint(*t, MakeFloatPoint(10000, 0));
  t->Form = 1;  // flat start only
  EXPECT_EQ(BodyOf(ctx, *t), Crlf({"G54D10*", "X0Y0D02*", "X10000Y0D01*", "G36*", "X0Y-1000D02*",
                                   "X-1000Y-1000D01*", "X-1000Y1000D01*", "X0Y1000D01*",
                                   "X0Y-1000D01*", "G37*"}));
  t->Form = 2;  // flat end: the cap reaches 1000 beyond the last vertex
  const std::vector<TIntPoint> pts = Coordinates(BodyOf(ctx, *t));
  // Two points belong to the stroke and five to the closed cap, which therefore starts at index 2.
  ASSERT_EQ(pts.size(), 7u);
  for (std::size_t k = 2; k < 7; ++k) {
    EXPECT_GE(pts[k].X, 10000);
    EXPECT_LE(pts[k].X, 11000);
    EXPECT_EQ(std::abs(pts[k].Y), 1000);
  }
  // A grown track widens the pen and the cap with it, and is put back exactly.
  Push(std::move(t));
  // Geometry reads the objects in the list, so the track was moved there first; t is empty now and
  // list.back() stands for it.
  const std::vector<float> withTrack = Geometry();
  const std::string grown = BodyOf(ctx, *list.back(), 500);
  // The amount counts per side: the half width becomes 1000 + 500 = 1500, which puts the cap's
  // outer corner at 10000 + 1500.
  EXPECT_TRUE(Contains(grown, "X11500Y1500D01*")) << grown;
  EXPECT_EQ(Geometry(), withTrack);
}

// Adding an amount to a float and subtracting it again need not give the old value, so the
// comparison is exact and the objects include rotated ones with fractional coordinates. The
// negative amount covers shrinking.
TEST_F(GerberObjekte, GrowingLeavesEveryRecordExactlyAsItWas) {
  Smd(5, 5, 1, 2);
  Rotate(*list.back(), 33.3);
  Circle(10, 10, 1.1, 0.7, 12345, 98765);
  Box(1, 1, 3.3, 2.7, 0.15);
  Track({{1, 15}, {4.4, 16.1}, {7, 15}}, 0.25);
  Text(10, 15, "Ag", LayerC1);
  Pad(15, 5, 1, 0.4, PadSquare);
  Rotate(*list.back(), 17);
  const std::vector<float> before = Geometry();
  for (TObjektPtr& p : list) {
    for (int32_t a : {3000, 1234, -700}) {
      TGerberFile g;
      AddObjekt(ctx, g, *p, a, true);
      EXPECT_FALSE(g.Body().empty());
    }
  }
  EXPECT_EQ(Geometry(), before);
}

TEST_F(GerberObjekte, GrownPadOutlineTurnsWithThePad) {
  for (uint8_t shape : {PadSquare, PadRectH, PadRectV}) {
    SCOPED_TRACE(int(shape));
    TObjekt& p = Pad(10, 10, 1, 0.4, shape);
    Rotate(p, 30);
    // A copy taken before writing, used both as the reference for the grown corners and to see
    // that p.Points stays unchanged.
    const TPointList own = p.Points;
    const std::vector<TIntPoint> grown = Coordinates(BodyOf(ctx, p, 3000));
    ASSERT_EQ(grown.size(), own.size() + 1);
    EXPECT_EQ(grown.front(), grown.back());
    // Each corner moves out by the amount along both of the pad's own axes.
    for (std::size_t k = 0; k < own.size(); ++k)
      EXPECT_NEAR(std::hypot(grown[k].X - own[k].X, grown[k].Y - own[k].Y), 3000 * std::sqrt(2.0), 1.5);
    EXPECT_EQ(p.Points, own) << "the record is not touched";
    // Without an amount the pad's own points.
    const std::vector<TIntPoint> plain = Coordinates(BodyOf(ctx, p, 0));
    for (std::size_t k = 0; k < own.size(); ++k) EXPECT_EQ(plain[k], RoundPoint(own[k]));
    list.clear();
  }
}

TEST_F(GerberObjekte, PadShapes) {
  TObjekt& oval = Pad(0, 20, 1, 0.4, PadOvalH);
  // The oval is a stroke between x = -10000 and 10000, and the amount goes into the pen: 2 x
  // (10000 + 300) = 20600, or 2.060 mm.
  EXPECT_EQ(BodyOf(ctx, oval, 300), Crlf({"G54D10*", "X-10000Y0D02*", "X10000Y0D01*"}));
  TGerberFile g;
  AddObjekt(ctx, g, oval, 300, false);
  EXPECT_TRUE(Contains(g.Text(), "%ADD10C,2.060*%"));
  // Hole-only pads: nothing outside the clearance pass.
  TObjekt& hole = Pad(0, 20, 0.4, 0.4);
  EXPECT_EQ(BodyOf(ctx, hole), "");
  EXPECT_EQ(BodyOf(ctx, hole, 0, true), Crlf({"X0Y0D02*", "G54D10*", "D03*"}));
  // Two flashes of one aperture each select it.
  TObjekt& a = Pad(0, 20, 1, 0.4);
  TGerberFile g2;
  AddObjekt(ctx, g2, a, 0, false);
  AddObjekt(ctx, g2, a, 0, false);
  EXPECT_EQ(g2.Body(), Crlf({"X0Y0D02*", "G54D10*", "D03*", "X0Y0D02*", "G54D10*", "D03*"}));
  // A pad with Form 0 writes nothing.
  a.Form = 0;
  EXPECT_EQ(BodyOf(ctx, a), "");
}

// For labels, Form 1 or 2, Fill decides whether they are written; the plain text written first is
// the reference for a shown label.
TEST_F(GerberObjekte, LabelsAndTexts) {
  TObjekt& t = Text(2, 2, "Ab", LayerS1);
  const std::string shown = BodyOf(ctx, t);
  EXPECT_FALSE(shown.empty());
  t.Form = 2;  // value label
  t.Fill = false;
  EXPECT_EQ(BodyOf(ctx, t), "");
  t.Form = 1;  // name label
  EXPECT_EQ(BodyOf(ctx, t), "");
  t.Fill = true;
  EXPECT_EQ(BodyOf(ctx, t), shown);
  t.Cutout = true;
  // Called for its effect on the record: the text's Cutout flag must have reached its strokes
  // afterwards.
  BodyOf(ctx, t);
  for (const TObjektPtr& s : t.Strokes) EXPECT_TRUE(s->Cutout);
  auto ttf = NewObjekt();
  ttf->Kind = TTFTEXT;
  EXPECT_EQ(BodyOf(ctx, *ttf), "");
}

TEST_F(GerberObjekte, ThermalSpokesOnTheirLayer) {
  TObjekt& p = Pad(10, 10, 1, 0.4);
  p.Thermal = true;
  p.Clearance = 5000;
  TGerberFile g;
  AddPadThermal(g, p, LayerC1);
  EXPECT_TRUE(Contains(g.Text(), "%ADD10C,0.667*%")) << g.Text();
  EXPECT_EQ(Coordinates(g.Body()).size(), 4u * 5);  // four spokes, closed regions
  // Clears the spokes on LayerC2 alone. The pen is selected before the spokes are written, so its
  // line remains even when none follow.
  SetThermalMask(p, LayerC2, 0);
  TGerberFile none;
  AddPadThermal(none, p, LayerC2);
  EXPECT_EQ(none.Body(), Crlf({"G54D10*"}));
  TObjekt& s = Smd(5, 5, 1.5, 3);
  s.SpokeWidth = 60;
  // Two bits set give two closed regions of five points.
  s.Spokes = 0x81;  // up and up-left
  TGerberFile gs;
  AddSmdThermal(ctx, gs, s);
  EXPECT_TRUE(Contains(gs.Text(), "%ADD10C,0.300*%")) << gs.Text();
  EXPECT_EQ(Coordinates(gs.Body()).size(), 2u * 5);
}

}  // namespace
