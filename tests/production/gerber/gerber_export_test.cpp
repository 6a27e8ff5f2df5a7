/*
 * Checks the Gerber export both as text and as a picture. The tests place pads, tracks, zones and
 * text on a fixture board 20 mm square, set options, and then write one layer or run the whole
 * export. The output is compared line by line, linted for region and aperture rules, or rendered
 * by gerbv and probed at points in millimetres close to an edge. Several tests also compare
 * geometry snapshots, because the export shifts the board to the manufacturing origin while it
 * writes and has to put it back exactly.
 */
#include "production/gerber/gerber_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "gerber_test_board.h"
#include "gerbv_render.h"

namespace {

using GerberExport = GerberBoard;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on.
#define REQUIRE_GERBV() \
  if (!HaveGerbv()) GTEST_SKIP() << "gerbv is not installed"

// A file that can't be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the caller.
std::string ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// Index of the first line equal to s at or after from, or npos.
std::size_t Find(const std::vector<std::string>& l, const std::string& s, std::size_t from = 0) {
  for (std::size_t i = from; i < l.size(); ++i)
    if (l[i] == s) return i;
  return std::string::npos;
}

// ---- Geometry, judged by gerbv ----

TEST_F(GerberExport, CopperOfEveryKindRendersWhereItIs) {
  REQUIRE_GERBV();
  // Pad sizes are measured from the centre: size 1 covers x = 3.9 but not 4.15, and 0.4 is the
  // hole radius. SMD sizes further down are full width and height, so 1 by 2 reaches only 0.5 and
  // 1 from the centre.
  Pad(3, 3, 1, 0.4);
  Pad(8, 3, 1, 0.4, PadSquare);
  Pad(13, 3, 1, 0.4, PadOctagon);
  Pad(3, 8, 1, 0.4, PadOvalH);
  Pad(8.5, 8, 1, 0.4, PadRectV);
  // Turned by 45 degrees, the square reaches 1.41 along the axes, so the probe at 1.3 is copper.
  // Its old corner at (0.9, 0.9) now lies outside.
  Rotate(Pad(13, 8, 1, 0.4, PadSquare), 45);
  Smd(17, 3, 1, 2);
  // Two mirrored probes catch a wrong sense of rotation. Both lie 0.89 from the centre, one along
  // the long axis, where the pad reaches 1, and one across it, where it ends at 0.5.
  Rotate(Smd(17, 8.5, 1, 2), 45);
  Track({{2, 13}, {8, 13}}, 0.5);
  // Form 3 gives square ends. Both tracks end at x = 8 with a half width of 0.25, so a point 0.2
  // out and 0.2 up is copper here, while a round cap has no copper at (0.22, 0.22), 0.31 from its
  // centre.
  Track({{2, 16}, {8, 16}}, 0.5).Form = 3;
  Box(10, 12, 13, 15);
  TObjekt& hatch = Box(14, 12, 19, 17, 0.2);
  hatch.Thermal = true;
  hatch.HatchAuto = true;
  Circle(4, 18.2, 1.2, 0.8);
  // Angles are in thousandths of a degree, so this is the upper half. Fill closes it along the
  // chord and ignores the inner radius: the probe 0.7 above the centre is copper although the ring
  // would start at 1.3.
  Circle(12, 17.8, 1.5, 1.3, 0, 180000).Fill = true;
  Pad(18, 19, 0.5, 0.2, PadRound, LayerC2);  // other layer
  const TGerbvImage img(WriteLayer(GerberK1, "copper.gbr"));
  ASSERT_TRUE(img.Valid());
  ExpectProbes(img, {
      {3, 3, true, "round pad centre (the hole is the drill file's)"},
      {3.9, 3, true, "round pad rim"},
      {4.15, 3, false, "outside round pad"},
      {8.9, 3.9, true, "square pad corner"},
      {9.1, 3, false, "outside square pad"},
      {13.9, 3, true, "octagon side"},
      {13.95, 3.95, false, "octagon cut corner"},
      {4.9, 8, true, "oval end"},
      {5.15, 8, false, "beyond oval end"},
      {3, 8.9, true, "oval side"},
      {3, 9.15, false, "beyond oval side"},
      {9.4, 9.9, true, "tall rectangle corner"},
      {8.5, 10.15, false, "above tall rectangle"},
      {9.65, 8, false, "beside tall rectangle"},
      {14.3, 8, true, "diamond tip"},
      {13.9, 8.9, false, "square corner turned away"},
      {17.45, 3.95, true, "SMD corner"},
      {17.55, 3, false, "beside SMD"},
      {17, 4.05, false, "above SMD"},
      {17.63, 9.13, true, "turned SMD along its long axis"},
      {17.63, 7.87, false, "turned SMD across"},
      {5, 13.2, true, "track"},
      {5, 13.3, false, "beside track"},
      {8.2, 13, true, "round cap"},
      {8.2, 16.2, true, "square cap corner"},
      {8.22, 13.22, false, "no corner on a round cap"},
      {8.3, 16, false, "beyond square cap"},
      {11.5, 13.5, true, "zone"},
      {13.2, 13.5, false, "outside zone"},
      {15, 14.25, true, "hatch line"},
      {15.25, 14.25, false, "hatch hole"},
      {5, 18.2, true, "ring"},
      {4.6, 18.2, false, "inside ring"},
      {5.3, 18.2, false, "outside ring"},
      {12, 18.5, true, "filled half disc"},
      {12, 17.8, true, "chord"},
      {12, 17.3, false, "below the chord"},
      {18, 19, false, "bottom-layer pad"},
  });
  EXPECT_GT(img.LitShare(), 0.05);
}

TEST_F(GerberExport, GroundPlaneClearancesThermalsAndCutouts) {
  REQUIRE_GERBV();
  ctx.AutoGroundPlane[LayerC1] = true;
  TObjekt& thermal = Pad(5, 5, 1, 0.4);
  // The gap runs from radius 1 to 1.5. The probe at (5.88, 5.88) is 1.24 from the centre and on
  // the diagonal, so it meets the gap and misses the spokes, which run up and sideways.
  thermal.Clearance = U(0.5);
  thermal.Thermal = true;
  Pad(10, 5, 1, 0.4);  // clearance 0: no gap
  Box(12, 12, 16, 16).Cutout = true;
  // Half the width is 0.2, so the gap spans 15.2 to 15.5. The probes at 15.35 and 15.65 lie on
  // either side of its outer edge.
  Track({{2, 15}, {8, 15}}, 0.4).Clearance = U(0.3);
  // The clearance around an SMD pad is square too: the probe 1.2 out in both directions is 1.7
  // from the centre, yet still in the gap, which reaches 1.5 on each axis.
  TObjekt& smd = Smd(15, 5, 2, 2);
  smd.Clearance = U(0.5);
  smd.Thermal = true;
  const TGerbvImage img(WriteLayer(GerberK1, "plane.gbr"));
  ASSERT_TRUE(img.Valid());
  ExpectProbes(img, {
      {1, 10, true, "plane"},
      {5, 5, true, "pad"},
      {5.88, 5.88, false, "clearance gap of the pad"},
      {5, 6.25, true, "spoke up"},
      {6.25, 5, true, "spoke right"},
      {11.2, 5, true, "no gap without clearance"},
      {14, 14, false, "cut-out"},
      {16.3, 14, true, "plane beside cut-out"},
      {5, 15, true, "track"},
      {5, 15.35, false, "track clearance"},
      {5, 15.65, true, "plane beyond track clearance"},
      {16.2, 6.2, false, "SMD clearance corner"},
      {15, 6.3, true, "SMD spoke"},
      {15.8, 5.8, true, "SMD pad"},
  });
}

TEST_F(GerberExport, PunchedHolesAndCentreMarks) {
  REQUIRE_GERBV();
  Pad(5, 5, 1, 0.4);
  Pad(10, 5, 1, 0);  // no drill: no punch
  // Punching clears the drill radius of 0.4 out of the copper, so 5.3 is bare and 5.5 is still
  // pad.
  o.BohrungenFreistanzen = true;
  const TGerbvImage holes(WriteLayer(GerberK1, "punch.gbr"));
  ExpectProbes(holes, {{5, 5, false, "hole"}, {5.3, 5, false, "hole rim"}, {5.5, 5, true, "pad ring"},
                       {10, 5, true, "undrilled pad"}});
  // Punching stays switched on, and the mark takes the place of the full hole: a 0.3 mm dot
  // reaches only 0.15, which leaves copper at 5.22.
  o.BohrungenKoernen = true;
  const std::string text = Layer(GerberK1);
  EXPECT_TRUE(Contains(text, "%ADD12C,0.300*%")) << text;
  const TGerbvImage marks(WriteLayer(GerberK1, "marks.gbr"));
  ExpectProbes(marks, {{5, 5, false, "centre mark"}, {5.22, 5, true, "beyond the mark"},
                       {10, 5, true, "undrilled pad"}});
}

TEST_F(GerberExport, SolderMaskOpeningsGrowByKind) {
  REQUIRE_GERBV();
  // The amounts are added on each side. This pad opens to 0.8 + 0.3 = 1.1, the SMD to 0.5 + 0.1 =
  // 0.6 and the track to 0.2 + 0.1 = 0.3, and the probes sit 0.05 to either side of those edges.
  Pad(5, 5, 0.8, 0.4);  // + 0.30 mm
  Smd(12, 5, 1, 2);     // + 0.10 mm
  Track({{2, 12}, {8, 12}}, 0.4).SolderMask = true;  // + 0.10 mm
  Track({{2, 15}, {8, 15}}, 0.4);                    // no mask flag
  TObjekt& maskOnly = Box(12, 12, 15, 15);
  maskOnly.MaskOnly = true;
  maskOnly.SolderMask = true;
  const std::vector<TProbe> positive = {
      {5 + 1.05, 5, true, "pad opening"},      {5 + 1.15, 5, false, "beyond pad opening"},
      {12.55, 5, true, "SMD opening"},         {12.65, 5, false, "beyond SMD opening"},
      {5, 12.25, true, "track opening"},       {5, 12.35, false, "beyond track opening"},
      {5, 15, false, "track without mask"},    {13.5, 13.5, true, "mask-only zone"},
      {15.1, 13.5, false, "beside mask-only zone"}, {1, 19, false, "board"}};
  {
    const TGerbvImage img(WriteLayer(GerberLS1, "mask.gbr"));
    // A plain loop instead of ExpectProbes, because the inverted mask below reuses the same table
    // with every expectation negated.
    for (const TProbe& p : positive) {
      SCOPED_TRACE(p.What);
      EXPECT_EQ(img.Dark(p.X, p.Y), p.Dark);
    }
  }
  o.LS_Invertiert = true;
  {
    const TGerbvImage img(WriteLayer(GerberLS1, "mask_inv.gbr"));
    for (const TProbe& p : positive) {
      SCOPED_TRACE(p.What);
      EXPECT_EQ(img.Dark(p.X, p.Y), !p.Dark) << "a negative";
    }
  }
  // Unchecked kinds get no opening.
  o.LS_Invertiert = false;
  // With through pads and other objects switched off, the SMD opening remains. The mask-only zone
  // does not depend on these switches.
  o.LS_LA = false;
  o.LS_Sonstige = false;
  const TGerbvImage img(WriteLayer(GerberLS1, "mask_smd_only.gbr"));
  ExpectProbes(img, {{5, 5, false, "pad"}, {5, 12, false, "track"}, {12, 5, true, "SMD"},
                     {13.5, 13.5, true, "mask-only zones always"}});
}

TEST_F(GerberExport, SmdMaskReductionStopsAtHalfATenth) {
  struct Case { double se, w, h; int32_t amount; };
  // The first number is the expansion in millimetres, while the sides and the result are in
  // 1/10000 mm. A reduction may not take the shorter side below 500: for -0.04 and a side of 1000
  // the limit is (1000 - 500) / 2 = 250, so -400 becomes -250. With an expansion of 0 the limit
  // does not apply, and 300 by 300 stays as it is.
  const Case cases[] = {{-0.04, 1000, 2000, -250},  // 500 x 1500
                        {-0.01, 1000, 2000, -100},  // 800 x 1800
                        {-0.04, 400, 3000, 50},     // a side below 500 grows to 500
                        {-0.1, 3000, 1200, -350},   // the height limits
                        {0.05, 100, 100, 500},      // growing is never limited
                        {0, 300, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(SmdMaskAmount(c.se, c.w, c.h), c.amount);
  }
  // The first table case again, now through the file writer: 0.1 by 0.2 mm shrinks to the 0.050 by
  // 0.150 aperture.
  Smd(5, 5, 0.1, 0.2);
  Smd(10, 5, 0.1, 0.2, LayerC2);
  Pad(3, 3, 1, 0.4);
  o.SE_SMD = -0.04;
  const std::string top = Layer(GerberSMD1);
  // The expected block runs from the aperture list straight to M02 with a single flash. That shows
  // that neither the through pad nor the SMD on the other side gets into this file.
  EXPECT_TRUE(Contains(top, "%LNSMDMASK_TOP*%\r\nG71*\r\nG01*\r\n%ADD10R,0.050X0.150*%\r\n%LPD*%\r\n"
                            "X50000Y50000D02*\r\nG54D10*\r\nD03*\r\nM02*"))
      << top;
  EXPECT_TRUE(Contains(Layer(GerberSMD2), "X100000Y50000D02*"));
  o.SMD_Invertiert = true;
  const std::vector<std::string> l = Lines(Layer(GerberSMD1));
  // An inverted file starts with a filled board area: G36, one move, four draws back to the start,
  // and G37 six lines on. The switch to clear polarity must follow it, so that the openings are
  // cut out of that area.
  const std::size_t region = Find(l, "G36*");
  ASSERT_NE(region, std::string::npos);
  EXPECT_EQ(l[region + 6], "G37*");
  EXPECT_EQ(l[region + 7], "%LPC*%");
}

// ---- Layout of a file ----

TEST_F(GerberExport, GroundPlaneFileSectionsInOrder) {
  ctx.AutoGroundPlane[LayerC1] = true;
  o.Rahmen = true;
  o.BohrungenFreistanzen = true;
  TObjekt& pad = Pad(5, 5, 1, 0.4);
  pad.Thermal = true;
  pad.Clearance = 4000;
  const std::vector<std::string> l = Lines(Layer(GerberK1));
  // The frame starts at the top left and ends on its first point. The region further down repeats
  // these five points without the aperture line, because a region has no pen.
  const std::vector<std::string> frame = {"G54D10*", "X0Y200000D02*", "X200000Y200000D01*",
                                          "X200000Y0D01*", "X0Y0D01*", "X0Y200000D01*"};
  const std::size_t lpd = Find(l, "%LPD*%");
  ASSERT_NE(lpd, std::string::npos);
  EXPECT_EQ(std::vector<std::string>(l.begin() + lpd + 1, l.begin() + lpd + 7), frame);
  EXPECT_EQ(l[lpd + 7], "G36*");
  EXPECT_EQ(std::vector<std::string>(l.begin() + lpd + 8, l.begin() + lpd + 13),
            std::vector<std::string>(frame.begin() + 1, frame.end()));
  EXPECT_EQ(l[lpd + 13], "G37*");
  EXPECT_EQ(l[lpd + 14], "%LPC*%");
  // The pad grown by its clearance: a 1.4 mm flash.
  EXPECT_EQ(l[lpd + 15], "X50000Y50000D02*");
  // One line is left unchecked after this one, the flash itself. The polarity must then turn dark
  // again before the spokes, or they would erase instead of bridging the gap.
  EXPECT_EQ(l[lpd + 16], "G54D11*");
  EXPECT_EQ(l[lpd + 18], "%LPD*%");
  EXPECT_EQ(l[lpd + 19], "G54D12*") << "spoke pen";
  // Four spokes of seven lines each follow the pen selection, and the last of those 28 lines is a
  // G37.
  const std::size_t spokesEnd = lpd + 19 + 4 * 7;
  EXPECT_EQ(l[spokesEnd], "G37*");
  EXPECT_EQ(l[spokesEnd + 1], "X50000Y50000D02*") << "the pad itself";
  EXPECT_EQ(l[spokesEnd + 2], "G54D13*");
  EXPECT_EQ(l[spokesEnd + 4], "%LNAUGENFREISTANZEN*%");
  EXPECT_EQ(l[spokesEnd + 5], "%LPC*%");
  // The hole is cleared last, after plane, spokes and pad, since a later dark object would fill it
  // again.
  EXPECT_EQ(l[spokesEnd + 6], "X50000Y50000D02*");
  EXPECT_EQ(l[spokesEnd + 7], "G54D14*");
  EXPECT_EQ(l[spokesEnd + 8], "D03*");
  EXPECT_EQ(l[spokesEnd + 9], "M02*");
  const std::string text = Layer(GerberK1);
  // The apertures follow from the pad: 2 x (1 + 0.4) = 2.8 for the clearance, 2.0 / 3 = 0.667 for
  // the spoke pen, 2.0 for the pad and 2 x 0.4 = 0.8 for the hole. The 0.002 pen draws the frame.
  EXPECT_TRUE(Contains(text, "%ADD10C,0.002*%\r\n%ADD11C,2.800*%\r\n%ADD12C,0.667*%\r\n%ADD13C,2.000*%\r\n"
                             "%ADD14C,0.800*%\r\n"))
      << text;
}

TEST_F(GerberExport, KindsWriteTheirLayers) {
  ctx.InnerLayers = true;
  TObjekt& via = Pad(5, 5, 1, 0.4);
  via.Via = true;  // a through pad is on every copper layer
  Track({{1, 1}, {2, 2}}, 0.2, LayerS2);
  Track({{1, 1}, {2, 2}}, 0.2, LayerOutline);
  Text(3, 3, "T", LayerS1);
  const std::array<bool, GerberKindCount + 1> a = GerberKindsAvailable(ctx, list);
  // Kinds count from 1, so entry 0 is only a filler. The last two are not available because the
  // board has no SMD pad.
  const bool expected[] = {false, true, true, true, true, true, true, true, true, true, false, false};
  for (int k = 1; k <= GerberKindCount; ++k) EXPECT_EQ(a[k], expected[k]) << k;
  // Kinds reported as unavailable are written as well, and they still have to carry their layer
  // name.
  for (int k = 1; k <= GerberKindCount; ++k) {
    SCOPED_TRACE(k);
    const std::string text = Layer(k);
    EXPECT_TRUE(Contains(text, std::string("%LN") + GerberKindInfo(k).LayerName + "*%"));
    const bool hasFlash = Contains(text, "X50000Y50000D02*");
    EXPECT_EQ(hasFlash, k == 1 || k == 2 || k == 5 || k == 6 || k == 8 || k == 9);
  }
  EXPECT_TRUE(Contains(Layer(GerberB2), "X10000Y10000D02*\r\nX20000Y20000D01*"));
  // The same board without inner layers: the through pad must vanish from the inner file although
  // the object itself is unchanged.
  ctx.InnerLayers = false;
  EXPECT_FALSE(Contains(Layer(GerberI1), "X50000Y50000D02*"));
}

TEST_F(GerberExport, CamOriginWithMirrorNegatesXAndFramesTheSameArea) {
  ctx.CamOrigin = true;
  // Seen from this origin the board spans -5 to 15 mm on both axes. Mirroring negates X only, so
  // the frame runs from 5 to -15 across and the pad at (10, 10) lands on (-5, 5).
  ctx.UserOrigin = {50000, -150000};  // 5 mm right, 5 mm up from the lower-left corner
  o.Spiegeln = true;
  o.Rahmen = true;
  Pad(10, 10, 1, 0.4);
  Track({{0.5, 0.5}, {19.5, 19.5}}, 0.2);
  const std::vector<float> before = Geometry();
  const std::string text = Layer(GerberK1);
  // The comparison is exact, so the shift has to be undone without leaving even a rounding error.
  EXPECT_EQ(Geometry(), before);
  EXPECT_TRUE(Contains(text, "G54D10*\r\nX50000Y150000D02*\r\nX-150000Y150000D01*\r\nX-150000Y-50000D01*\r\n"
                             "X50000Y-50000D01*\r\nX50000Y150000D01*\r\n"))
      << text;
  EXPECT_TRUE(Contains(text, "X-50000Y50000D02*\r\nG54D11*\r\nD03*")) << "pad 5 mm from the origin";
  EXPECT_TRUE(Contains(text, "X45000Y-45000D02*\r\nX-145000Y145000D01*")) << text;
  // A plain return instead of the skip macro, because the text checks above have already run and
  // should still count as a result.
  if (!HaveGerbv()) return;
  TGerbvWindow w;
  // The window starts at the lower-left corner of the mirrored board, which lies at negative
  // coordinates.
  w.X0 = -15;
  w.Y0 = -5;
  const TGerbvImage img(WriteLayer(GerberK1, "mirrored.gbr"), w);
  ExpectProbes(img, {{-5, 5, true, "pad"}, {-6.2, 5, false, "beside pad"}, {4.5, -4.5, true, "track start"},
                     {0, 0, true, "track through the origin"}, {4.5, 4.5, false, "not mirrored back"}});
}

// ---- Every kind with every option: lint and render ----

// The rules a strict reader applies that gerbv does not: no blanks, every
// word ended, apertures defined before use, and every region contour closed
// before the next one starts or the region ends.
void LintGerber(const std::string& text) {
  std::set<int> defined;
  bool inRegion = false;
  bool haveStart = false;
  long startX = 0, startY = 0, curX = 0, curY = 0;
  // Compares the current point with the start of the contour, so it must run before a new move
  // overwrites either. Outside a region it does nothing, since strokes need not close.
  const auto closeContour = [&](std::size_t line) {
    if (inRegion && haveStart) {
      EXPECT_TRUE(curX == startX && curY == startY) << "open contour before line " << line;
    }
  };
  const std::vector<std::string> l = Lines(text);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "M02*");
  EXPECT_TRUE(text.ends_with("M02*\r\n"));
  for (std::size_t i = 0; i < l.size(); ++i) {
    const std::string& s = l[i];
    SCOPED_TRACE(s);
    EXPECT_EQ(s.find(' '), std::string::npos);
    EXPECT_TRUE(s.ends_with("*") || s.ends_with("*%"));
    int d = 0;
    // Leaving the loop body here also keeps rectangle apertures out of the coordinate code below:
    // the X in "R,0.050X0.150" would otherwise be taken for a position.
    if (std::sscanf(s.c_str(), "%%ADD%d", &d) == 1) {
      EXPECT_TRUE(defined.insert(d).second) << "defined twice";
      continue;
    }
    if (std::sscanf(s.c_str(), "G54D%d*", &d) == 1) {
      EXPECT_TRUE(defined.count(d)) << "undefined aperture";
      continue;
    }
    if (s == "G36*") {
      EXPECT_FALSE(inRegion);
      inRegion = true;
      // Forgets moves made before the region, so that a pen position from an earlier stroke is not
      // judged as an open contour.
      haveStart = false;
      continue;
    }
    if (s == "G37*") {
      EXPECT_TRUE(inRegion);
      closeContour(i);
      inRegion = false;
      continue;
    }
    if (s == "D03*") {
      EXPECT_FALSE(inRegion) << "no flash inside a region";
      continue;
    }
    const std::size_t x = s.find('X');
    if (x == std::string::npos) continue;
    long px = 0, py = 0;
    ASSERT_EQ(std::sscanf(s.c_str() + x, "X%ldY%ld", &px, &py), 2);
    // Code 3 stands for whatever ends in neither D02 nor D01, so a flash with its own coordinates
    // is caught inside a region as well.
    const int code = s.ends_with("D02*") ? 2 : s.ends_with("D01*") ? 1 : 3;
    // A move inside a region ends one contour and starts the next, so the old one is checked
    // before its start point is replaced.
    if (code == 2) {
      closeContour(i);
      startX = px;
      startY = py;
      haveStart = true;
    }
    curX = px;
    curY = py;
    if (inRegion) {
      EXPECT_NE(code, 3) << "no flash inside a region";
    }
  }
  EXPECT_FALSE(inRegion);
}

TEST_F(GerberExport, EveryKindWithEveryOptionIsCleanGerber) {
  ctx.InnerLayers = true;
  ctx.CamOrigin = true;
  ctx.UserOrigin = {20000, -180000};
  for (uint8_t l : {LayerC1, LayerC2, LayerI1, LayerI2}) ctx.AutoGroundPlane[l] = true;
  // From here on the board mixes rotated pads, gaps, hatching, arcs, text and an outline, so that
  // each kind has something to draw and the lint meets strokes, flashes and regions.
  TObjekt& via = Pad(3, 3, 1, 0.4);
  via.Via = true;
  via.Thermal = true;
  via.Clearance = 3000;
  Rotate(Pad(7, 3, 1, 0.4, PadOctagonH), 30);
  Pad(11, 3, 1, 0.4, PadOvalV).Clearance = 2000;
  TObjekt& smd = Smd(15, 3, 1, 2);
  smd.Thermal = true;
  smd.Clearance = 2000;
  Rotate(Smd(18, 3, 1, 1.5, LayerC2), 45);
  Track({{2, 8}, {6, 9}, {9, 8}}, 0.3).Form = 3;
  Track({{2, 8}, {6, 9}}, 0.3, LayerI1);
  TObjekt& hatch = Box(10, 6, 14, 10, 0.2, LayerC2);
  hatch.Thermal = true;
  hatch.Clearance = 2000;
  Box(15, 6, 18, 9).Cutout = true;
  TObjekt& maskOnly = Box(2, 11, 5, 13, 0, LayerC1);
  maskOnly.MaskOnly = true;
  Circle(8, 12, 1.2, 0.9, 30000, 250000).Fill = true;
  Circle(12, 12, 1.2, 0.9, 0, 0, LayerI2).Clearance = 1000;
  Text(2, 15, "Korvane 1", LayerS1);
  Text(2, 18, "b", LayerS2);
  Track({{0.5, 0.5}, {19.5, 0.5}, {19.5, 19.5}, {0.5, 19.5}, {0.5, 0.5}}, 0.1, LayerOutline);
  for (int k = 1; k <= GerberKindCount; ++k) o.Kinds[k] = true;
  o.Spiegeln = o.Rahmen = o.BohrungenFreistanzen = o.LS_Invertiert = o.SMD_Invertiert = true;
  o.SE_SMD = -0.05;
  const std::vector<float> before = Geometry();
  QStringList log;
  // No overwrite callback is passed, since none of the files exists yet in this run.
  const TGerberExportResult r = GerberExportAll(ctx, list, o, nullptr, log);
  ASSERT_EQ(r.FileCount, GerberKindCount) << r.Error.toStdString();
  EXPECT_EQ(Geometry(), before);
  TGerbvWindow w;
  // The user origin is 2 mm in from the corner, so X runs from -2 to 18 before mirroring and from
  // -18 to 2 after it.
  w.X0 = -18;  // mirrored about 0 and measured from the user origin
  w.Y0 = -2;
  for (const QString& f : r.Files) {
    SCOPED_TRACE(f.toStdString());
    LintGerber(ReadFile(f));
    if (!HaveGerbv()) continue;
    const TGerbvImage img(f, w);
    // Loose bounds on purpose: they reject a blank picture and a completely filled one, whichever
    // kind is drawn.
    EXPECT_GT(img.LitShare(), 0.0005);
    EXPECT_LT(img.LitShare(), 0.9999);
  }
}

// ---- The run: files, questions, log, failures ----

TEST_F(GerberExport, ExportAllWritesNamedFilesAndLogs) {
  Pad(5, 5, 1, 0.4);
  Track({{1, 1}, {2, 2}}, 0.2, LayerS1);
  o.Kinds[GerberK1] = o.Kinds[GerberB1] = o.Kinds[GerberLS1] = true;
  SetGerberFileNames(o, "board", DefaultGerberSuffixes());
  // The log already holds a line, and the run must append to it. The eight entries are that line,
  // a blank, the time, a rule of 48 dashes, three files and the total.
  QStringList log{"Created files:"};
  // A fixed time makes the log repeatable. The check looks only for the hour and the seconds, so
  // it does not depend on the date format.
  const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
  const TGerberExportResult r = GerberExportAll(ctx, list, o, nullptr, log, now);
  ASSERT_FALSE(r.Failed || r.FolderMissing) << r.Error.toStdString();
  EXPECT_EQ(r.FileCount, 3);
  const QString folder = dir.path() + "/";
  const QStringList files{folder + "board_copper_top.gbr", folder + "board_silk_top.gbr",
                          folder + "board_soldermask_top.gbr"};
  EXPECT_EQ(r.Files, files);
  ASSERT_EQ(log.size(), 8);
  EXPECT_EQ(log[1], "");
  EXPECT_TRUE(log[2].contains("5") && log[2].contains("07")) << log[2].toStdString();
  EXPECT_EQ(log[3], QString(48, '-'));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(log[4 + i], "-> " + files[i]);
  EXPECT_EQ(log[7], "3 files created.");
  for (const QString& f : files) EXPECT_TRUE(ReadFile(f).ends_with("M02*\r\n")) << f.toStdString();
  EXPECT_TRUE(Contains(ReadFile(files[1]), "%LNSILK_TOP*%"));
  // Every suffix keeps the form a user expects.
  for (const QString& s : DefaultGerberSuffixes()) {
    if (s.isEmpty()) continue;
    EXPECT_TRUE(s.startsWith("_") && s.endsWith(".gbr")) << s.toStdString();
  }
  o.Language = 2;
  QStringList fr;
  // The files from the first run exist by now, so this run needs a callback that agrees to
  // overwrite them.
  GerberExportAll(ctx, list, o, [](const QString&, const QString&) { return true; }, fr, now);
  EXPECT_EQ(fr.last(), "3 fichiers créés.");
}

TEST_F(GerberExport, OverwriteQuestionBeforeTheBoardMoves) {
  ctx.CamOrigin = true;
  ctx.UserOrigin = {30000, -170000};
  Pad(5, 5, 1, 0.4);
  Pad(5, 5, 1, 0.4, PadRound, LayerC2);
  o.Kinds[GerberK1] = o.Kinds[GerberK2] = true;
  const QString k1 = dir.filePath(o.FileNames[GerberK1]);
  const QString k2 = dir.filePath(o.FileNames[GerberK2]);
  for (const QString& f : {k1, k2}) {
    QFile file(f);
    // The old content is the evidence: a refused file must still read "old" afterwards, while an
    // accepted one holds a layer.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  const std::vector<float> before = Geometry();
  QStringList asked;
  const auto confirm = [&](const QString& path, const QString& question) {
    EXPECT_EQ(Geometry(), before) << "asked while the board is shifted";
    EXPECT_EQ(question, "The file \"" + path + "\" already exists.\r\rOverwrite?");
    asked << path;
    // Refusing one file skips only that file. The run goes on to the second, and both the count
    // and the log mention just the one that was written.
    return path == k2;  // Cancel for the first, OK for the second
  };
  QStringList log;
  const TGerberExportResult r = GerberExportAll(ctx, list, o, confirm, log);
  EXPECT_EQ(asked, QStringList({k1, k2}));
  EXPECT_EQ(r.FileCount, 1);
  EXPECT_EQ(ReadFile(k1), "old");
  EXPECT_TRUE(Contains(ReadFile(k2), "%LNCOPPER_BOTTOM*%"));
  EXPECT_EQ(log.filter("->"), QStringList({"-> " + k2}));
  EXPECT_EQ(log.last(), "1 files created.");
  EXPECT_EQ(Geometry(), before);
  EXPECT_EQ(GerberOverwriteQuestion("/a b", 2), "Le fichier \"/a b\" existe déja.\r\rDoit on écrire par dessus ?");
}

TEST_F(GerberExport, MissingFolderWritesNothing) {
  o.Kinds[GerberK1] = true;
  // The folder is checked before anything else happens: the log stays empty, without even the time
  // or the total.
  o.Folder = dir.filePath("nowhere");
  QStringList log;
  const TGerberExportResult r = GerberExportAll(ctx, list, o, nullptr, log);
  EXPECT_TRUE(r.FolderMissing);
  EXPECT_EQ(r.Error, "The directory: \"" + o.Folder +
                         "\" does not exist.\r\rPlease select a new output folder.");
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(GerberExport, FailedWriteEndsTheRunWithTheBoardInPlace) {
  ctx.CamOrigin = true;
  // Uneven offsets and a turned pad give coordinates that need not survive adding and subtracting
  // in float, which makes the exact comparison at the end a real test of the restore.
  ctx.UserOrigin = {12345, -98765};
  Pad(5, 5, 1, 0.4);
  Rotate(Smd(7, 7, 1, 2), 21);
  Track({{1, 1}, {3.3, 4.4}}, 0.2, LayerS1);
  o.Kinds[GerberK1] = o.Kinds[GerberB1] = o.Kinds[GerberLS1] = true;
  // The folder itself exists, so the run gets past the folder check and fails only when this
  // second file is saved. The first file stays on disk, the third is never started, and the log
  // still closes with the total.
  o.FileNames[GerberB1] = "missing/silk.gbr";
  const std::vector<float> before = Geometry();
  QStringList log;
  const TGerberExportResult r = GerberExportAll(ctx, list, o, nullptr, log);
  EXPECT_TRUE(r.Failed);
  EXPECT_TRUE(r.Error.contains("missing/silk.gbr")) << r.Error.toStdString();
  EXPECT_EQ(r.FileCount, 1);
  EXPECT_TRUE(QFile::exists(dir.filePath(o.FileNames[GerberK1])));
  EXPECT_FALSE(QFile::exists(dir.filePath(o.FileNames[GerberLS1]))) << "the run stops at the failure";
  EXPECT_EQ(log.last(), "1 files created.");
  EXPECT_EQ(Geometry(), before);
}

TEST_F(GerberExport, ExceptionWhileShiftedPutsTheBoardBack) {
  ctx.CamOrigin = true;
  ctx.UserOrigin = {12345, -98765};
  Pad(5, 5, 1, 0.4);
  TObjekt& smd = Smd(7, 7, 1, 2);
  smd.Clearance = 3000;
  ctx.AutoGroundPlane[LayerC1] = true;
  o.Kinds[GerberK1] = o.Kinds[GerberK2] = true;
  const std::vector<float> before = Geometry();
  QStringList log;
  int saves = 0;
  // The save step is passed in, which lets the test look at the board in the middle of a write and
  // throw at a chosen point. The first call really saves, so the count is 1 when the second one
  // throws.
  const auto save = [&](const TGerberFile& g, QString& error) {
    EXPECT_NE(Geometry(), before) << "the board is at the manufacturing origin while writing";
    if (++saves == 2) throw std::runtime_error("disk gone");
    return g.SaveFile(error);
  };
  EXPECT_THROW(GerberExportAll(ctx, list, o, nullptr, log, QDateTime::currentDateTime(), save),
               std::runtime_error);
  EXPECT_EQ(saves, 2);
  // The exception reaches the caller, but the board is back in place and the total has been logged
  // first, so both have to happen while the stack unwinds or before a rethrow.
  EXPECT_EQ(Geometry(), before);
  EXPECT_EQ(log.last(), "1 files created.");
}

}  // namespace
