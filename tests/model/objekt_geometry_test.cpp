/*
 * Checks the geometry functions for board objects: outlines, moving, turning, mirroring, reference
 * and snap points, edit handles, growing, and predicates. The small builders below make one object
 * each, and every test builds its own, so tests share no objects and can run in any order. Two
 * angle conventions meet here: circles keep start and stop in thousandths of a degree,
 * counter-clockwise, in Spokes and Width, while pad, SMD and text rotations are degrees clockwise.
 * The y axis points up throughout. Expected values are mostly worked out by hand or from plain
 * trigonometry, and the last test feeds in objects with too few points or unknown shapes.
 */
#include "model/objekt_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "model/layers.h"
#include "model/objekt.h"

namespace {

constexpr double Pi = std::numbers::pi;

// Expected values pass through the same narrowing to float as stored coordinates, which is what
// lets many tests compare points exactly. The casts are explicit because a braced list rejects a
// double that would narrow.
TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

// One operand of each difference is widened first, so the subtraction is done in double and adds
// no float rounding of its own.
double Dist(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// Pad turned clockwise by angle about its centre, the way the editor turns it.
TObjektPtr MakePad(uint8_t shape, double angle = 0, TFloatPoint pos = Pt(12000, -7000),
                   double radius = 5000) {
  auto p = NewObjekt();
  InitPad(*p, pos, LayerC1, radius, radius / 2, shape);
  if (angle != 0) {
    // RotateObjekt reads its step from the context, so a fresh one carries just this angle. At
    // angle 0 the call is skipped and the points stay exactly as InitPad made them.
    TContext ctx;
    ctx.RotationAngle = angle;
    RotateObjekt(ctx, *p, pos);
  }
  return p;
}

// Turned the same way as MakePad. The default sides differ, 5000 by 3000, so a mix-up of width and
// height shows in the results.
TObjektPtr MakeSmd(double angle = 0, TFloatPoint pos = Pt(3000, 2000), int32_t w = 5000,
                   int32_t h = 3000) {
  auto p = NewObjekt();
  InitSmdPad(*p, pos, w, h, LayerC1);
  if (angle != 0) {
    TContext ctx;
    ctx.RotationAngle = angle;
    RotateObjekt(ctx, *p, pos);
  }
  return p;
}

// Any kind other than ZONE gives a track. An empty list is allowed and leaves an object without
// points, which the damaged-object test relies on.
TObjektPtr MakePolyline(uint8_t kind, std::vector<TFloatPoint> pts, int32_t width = 2000) {
  auto p = NewObjekt();
  if (kind == ZONE)
    InitZone(*p, width, LayerC1);
  else
    InitTrack(*p, width, LayerC1);
  for (auto q : pts) AppendPoint(*p, q);
  return p;
}

// The angles are given in thousandths of a degree, so 90000 is a quarter turn, and equal angles
// mean a full circle. The default radii give a mean radius of (10000 + 6000) / 2 = 8000, the
// circle on which the arc ends lie in the snap tests.
TObjektPtr MakeCircle(int32_t start, int32_t stop, TFloatPoint c = Pt(0, 0), int32_t outer = 10000,
                      int32_t inner = 6000) {
  auto p = NewObjekt();
  InitCircle(*p, c, outer, inner, LayerC1);
  p->Spokes = start;
  p->Width = stop;
  return p;
}

// The strokes are child tracks 1500 wide. They are stored as passed in and are not turned to match
// rotation, which is just the number kept with the text.
TObjektPtr MakeText(const std::vector<std::vector<TFloatPoint>>& strokes, int32_t rotation = 0) {
  auto p = NewObjekt();
  InitText(*p, Pt(100, 200), "AB", rotation, 20000, 1, 1, LayerS1, false, false);
  for (const auto& s : strokes) p->Strokes.push_back(MakePolyline(TRACK, s, 1500));
  return p;
}

// The tolerance applies to each axis by itself, not to the distance. A tolerance of 0 demands
// equal coordinates.
void ExpectNear(TFloatPoint a, TFloatPoint b, double tol) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
}

// Angular difference in degrees, the shorter way round.
double AngleDiff(double a, double b) {
  // Taking the smaller way round matters near zero: 359.99 and 0.01 differ by 359.98 one way and
  // 0.02 the other, and 0.02 is returned.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// fmod keeps the sign of its first argument, so -90 stays -90 and needs a full turn added to
// become 270.
double Norm360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// --- Pad outline points ---

TEST(PadOutlinePoints, ExtentsFollowTheShapeTable) {
  // Radius r is grown by g, and hx and hy are the farthest reach from the centre on each axis.
  // PadRectH, for instance, must reach 2 * 10000 + 1000 = 21000 sideways and 11000 up. Shapes 0
  // and 10 lie just outside the valid range and must give an empty outline.
  const double r = 10000, g = 1000;
  struct Case { uint8_t shape; std::size_t count; double hx, hy; };
  const Case cases[] = {
      {PadRound, 2, r + g, 0},          {PadOctagon, 8, r + g, r + g},
      {PadSquare, 4, r + g, r + g},     {PadOvalH, 2, r, 0},  // end-circle centres, not grown
      {PadOctagonH, 8, 2 * r + g, r + g}, {PadRectH, 4, 2 * r + g, r + g},
      {PadOvalV, 2, 0, r},              {PadOctagonV, 8, r + g, 2 * r + g},
      {PadRectV, 4, r + g, 2 * r + g},  {0, 0, 0, 0},
      {10, 0, 0, 0}};
  const TFloatPoint pos = Pt(3000, -4000);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.shape));
    const auto pts = PadOutlinePoints(pos, int32_t(g), r, c.shape);
    ASSERT_EQ(pts.size(), c.count);
    double hx = 0, hy = 0;
    for (auto q : pts) {
      hx = std::max(hx, std::fabs(double(q.X) - pos.X));
      hy = std::max(hy, std::fabs(double(q.Y) - pos.Y));
    }
    EXPECT_DOUBLE_EQ(hx, c.hx);
    EXPECT_DOUBLE_EQ(hy, c.hy);
  }
}

TEST(PadOutlinePoints, OctagonIsNearlyRegular) {
  // With no growth and the centre at the origin, the edge lengths depend on the radius and the
  // corner cut alone.
  const auto pts = PadOutlinePoints(Pt(0, 0), 0, 10000, PadOctagon);
  ASSERT_EQ(pts.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Straight and cut edges alternate; all are within 1 % of each other.
    EXPECT_NEAR(Dist(pts[i], pts[(i + 1) % 8]), Dist(pts[0], pts[1]), 0.01 * Dist(pts[0], pts[1]));
  }
}

// --- Move ---

TEST(MoveObjekt, MovesWhatEachKindOwns) {
  const double dx = 1234.5, dy = -200;
  auto pad = MakePad(PadSquare);
  // A copy is needed because MoveObjekt changes the points in place.
  const auto padPts = pad->Points;
  MoveObjekt(*pad, dx, dy);
  ExpectNear(pad->Pos, Pt(12000 + dx, -7000 + dy), 1e-3);
  for (std::size_t i = 0; i < padPts.size(); ++i)
    ExpectNear(pad->Points[i], Pt(padPts[i].X + dx, padPts[i].Y + dy), 1e-3);

  // The SMD pad's centre lives in its corners; Pos is only where it was made.
  auto smd = MakeSmd();
  const auto before = ObjektCenter(TContext{}, *smd);
  MoveObjekt(*smd, dx, dy);
  ExpectNear(smd->Pos, Pt(3000, 2000), 0);
  ExpectNear(ObjektCenter(TContext{}, *smd), Pt(before.X + dx, before.Y + dy), 1e-3);

  auto tt = NewObjekt();
  tt->Kind = TTFTEXT;
  tt->Pos = Pt(0, 0);
  // For TrueType text Size holds the opposite corner of the box rather than an extent, so a move
  // has to shift it together with Pos. Here (100, 50) becomes (1334.5, -150).
  tt->Size = Pt(100, 50);
  MoveObjekt(*tt, dx, dy);
  ExpectNear(tt->Pos, Pt(dx, dy), 1e-3);
  ExpectNear(tt->Size, Pt(100 + dx, 50 + dy), 1e-3);

  auto circle = MakeCircle(0, 0, Pt(10, 10));
  MoveObjekt(*circle, dx, dy);
  ExpectNear(circle->Pos, Pt(10 + dx, 10 + dy), 1e-3);

  // Moving a text must carry its strokes along with its own position, otherwise the drawn letters
  // would stay behind.
  auto text = MakeText({{Pt(0, 0), Pt(1000, 0)}});
  MoveObjekt(*text, dx, dy);
  ExpectNear(text->Pos, Pt(100 + dx, 200 + dy), 1e-3);
  ExpectNear(text->Strokes[0]->Points[1], Pt(1000 + dx, dy), 1e-3);
}

// --- Rotate ---

TEST(RotateObjekt, CircleAnglesTurnClockwiseAndStayInRange) {
  // A clockwise turn lowers these counter-clockwise angles by the step times 1000, then wraps. For
  // start 0, stop 90000 and a step of 90, the start goes to -90000 and wraps to 270000, while the
  // stop becomes 0.
  struct Case { int32_t start, stop; double step; int32_t expStart, expStop; };
  const Case cases[] = {
      {10000, 10000, 45, 325000, 325000},  // 10 degrees turned 45 clockwise
      {0, 90000, 90, 270000, 0},
      {100000, 200000, 22.5, 77500, 177500},
      {0, 0, 360, 0, 0},
      // A negative step (Shift held) turns counter-clockwise and must still
      // land in 0..359999.
      {350000, 10000, -45, 35000, 55000},
      {0, 0, -360, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.stop << " by " << c.step);
    TContext ctx;
    ctx.RotationAngle = c.step;
    // The circle sits away from the pivot, so one call shows both effects: the angles turn, and
    // the centre travels around the origin.
    auto p = MakeCircle(c.start, c.stop, Pt(10000, 0));
    RotateObjekt(ctx, *p, Pt(0, 0));
    EXPECT_EQ(p->Spokes, c.expStart);
    EXPECT_EQ(p->Width, c.expStop);
    const double a = -c.step * Pi / 180;  // clockwise
    ExpectNear(p->Pos, Pt(10000 * std::cos(a), 10000 * std::sin(a)), 0.01);
  }
}

// With y pointing up, a clockwise quarter turn maps (x, y) to (y, -x), so (1000, 500) lands on
// (500, -1000).
TEST(RotateObjekt, PointsTurnClockwiseAboutTheCentre) {
  TContext ctx;
  ctx.RotationAngle = 90;
  auto track = MakePolyline(TRACK, {Pt(1000, 0), Pt(1000, 500)});
  RotateObjekt(ctx, *track, Pt(0, 0));
  ExpectNear(track->Points[0], Pt(0, -1000), 1e-3);
  ExpectNear(track->Points[1], Pt(500, -1000), 1e-3);

  auto pad = MakePad(PadRectH, 0, Pt(2000, 0));
  RotateObjekt(ctx, *pad, Pt(0, 0));
  ExpectNear(pad->Pos, Pt(0, -2000), 1e-3);
  EXPECT_EQ(pad->Form, PadRectH);  // the shape stays, its angle follows the points
  EXPECT_DOUBLE_EQ(PadRotation(*pad), 90);
}

// The stored rotation rounds halves to even, so 22.5 becomes 22 and 23.5 becomes 24, and it wraps,
// so 350 + 45 gives 35. The strokes must still use the unrounded step: half a degree at radius
// 10000 is about 87 units, far beyond the tolerance of 0.01.
TEST(RotateObjekt, TextStoresWholeDegreesWhileStrokesTurnExactly) {
  struct Case { int32_t rotation; double step; int32_t expected; };
  const Case cases[] = {{0, 22.5, 22}, {0, 23.5, 24}, {350, 45, 35}, {315, 45, 0}, {10, -45, 325}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " by " << c.step);
    TContext ctx;
    ctx.RotationAngle = c.step;
    auto text = MakeText({{Pt(10000, 0), Pt(20000, 0)}}, c.rotation);
    RotateObjekt(ctx, *text, Pt(0, 0));
    EXPECT_EQ(text->SpokeWidth, c.expected);
    const double a = -c.step * Pi / 180;
    ExpectNear(text->Strokes[0]->Points[0], Pt(10000 * std::cos(a), 10000 * std::sin(a)), 0.01);
  }
}

// The context asks for 45 degrees, yet the box and the angle must move by 90. Unlike on a circle,
// Spokes here counts whole degrees, and 270 + 90 wraps to 0.
TEST(RotateObjekt, TrueTypeTextAlwaysTurnsAQuarter) {
  TContext ctx;
  ctx.RotationAngle = 45;
  auto tt = NewObjekt();
  tt->Kind = TTFTEXT;
  tt->Pos = Pt(0, 0);
  tt->Size = Pt(100, 50);
  tt->Spokes = 180;
  RotateObjekt(ctx, *tt, Pt(0, 0));
  ExpectNear(tt->Pos, Pt(0, 0), 1e-3);
  ExpectNear(tt->Size, Pt(50, -100), 1e-3);
  EXPECT_EQ(tt->Spokes, 270);
  RotateObjekt(ctx, *tt, Pt(0, 0));
  EXPECT_EQ(tt->Spokes, 0);
}

// --- Mirror ---

TEST(MirrorObjekt, CircleAngleTable) {
  // Mirroring reverses the sense of an arc, so start and stop trade places. Horizontally the new
  // start is 180000 - stop and the new stop 180000 - start; vertically they are -stop and -start,
  // all wrapped. For 350000..10000 mirrored horizontally, the start is 170000 and the stop
  // -170000, which wraps to 190000.
  struct Case { bool horz; int32_t start, stop, expStart, expStop; };
  const Case cases[] = {
      {true, 0, 0, 180000, 180000},
      // 360000 - 0 would leave the 0..359999 range; a full circle stays 0..0.
      {false, 0, 0, 0, 0},
      {true, 0, 90000, 90000, 180000},
      {false, 0, 90000, 270000, 0},
      {true, 350000, 10000, 170000, 190000},
      {false, 350000, 10000, 350000, 10000},
      {true, 200000, 300000, 240000, 340000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.horz ? "H " : "V ") << c.start << ".." << c.stop);
    auto p = MakeCircle(c.start, c.stop);
    if (c.horz)
      MirrorObjektHorz(*p, Pt(0, 0));
    else
      MirrorObjektVert(*p, Pt(0, 0));
    EXPECT_EQ(p->Spokes, c.expStart);
    EXPECT_EQ(p->Width, c.expStop);
  }
}

// Complements the fixed table with a geometric check. 21 points spread along the original arc are
// reflected by formula, and each must fall inside the arc that the function produced.
TEST(MirrorObjekt, MirroredArcCoversTheMirrorImageOfEveryArcPoint) {
  const int32_t arcs[][2] = {{0, 90000},      {350000, 10000}, {45000, 300000},
                             {123456, 7890},  {270000, 90000}, {1000, 359000}};
  for (const auto& arc : arcs) {
    for (bool horz : {true, false}) {
      SCOPED_TRACE(testing::Message() << (horz ? "H " : "V ") << arc[0] << ".." << arc[1]);
      auto p = MakeCircle(arc[0], arc[1]);
      // Normalising handles arcs that pass through zero: 350000..10000 gives -340, which becomes a
      // sweep of 20 degrees.
      const double sweep = Norm360((arc[1] - arc[0]) / 1000.0);
      if (horz)
        MirrorObjektHorz(*p, Pt(0, 0));
      else
        MirrorObjektVert(*p, Pt(0, 0));
      // A mirror image is as long as its original. Without this check an arc that came out too
      // long could still cover every sampled point.
      EXPECT_NEAR(Norm360((p->Width - p->Spokes) / 1000.0), sweep, 1e-9);
      for (int k = 0; k <= 20; ++k) {
        const double a = arc[0] / 1000.0 + sweep * k / 20;
        const double image = horz ? 180 - a : -a;  // reflected about the y or x axis
        const double offset = Norm360(image - p->Spokes / 1000.0);
        // Rounding can push the image of an end point just below the new start, where the wrapped
        // offset reads almost 360 instead of 0. The second condition accepts that case.
        EXPECT_TRUE(offset <= sweep + 1e-6 || offset >= 360 - 1e-6) << "k=" << k << " offset " << offset;
      }
    }
  }
}

// The centre moves by twice its distance to the axis, rounded to a whole number. For the x axis
// value 0.25 that is 2 * (0.25 - 10) = -19.5; the vertical step gives 2 * (1 - 7) = -12, so y goes
// from 7 to -5.
TEST(MirrorObjekt, CircleCentreMovesByARoundedOffset) {
  auto p = MakeCircle(0, 0, Pt(10, 7));
  MirrorObjektHorz(*p, Pt(0.25f, 0));
  EXPECT_FLOAT_EQ(p->Pos.X, -10);  // 10 + round(-19.5), halves to even
  EXPECT_FLOAT_EQ(p->Pos.Y, 7);
  MirrorObjektVert(*p, Pt(0, 1));
  EXPECT_FLOAT_EQ(p->Pos.Y, -5);
}

// The stored rotation turns the other way round, 360 minus the angle, with 0 staying 0 rather than
// becoming 360. For text, Thermal and HatchAuto serve as the mirror flags: a horizontal mirror
// sets the first, a vertical one the second, and the other stays clear.
TEST(MirrorObjekt, TextRotationFlagsAndStrokes) {
  struct Case { int32_t rotation, expected; };
  const Case cases[] = {{0, 0}, {90, 270}, {270, 90}, {359, 1}, {180, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    auto h = MakeText({{Pt(1000, 0), Pt(2000, 500)}}, c.rotation);
    MirrorObjektHorz(*h, Pt(0, 0));
    EXPECT_EQ(h->SpokeWidth, c.expected);
    EXPECT_TRUE(h->Thermal);
    EXPECT_FALSE(h->HatchAuto);
    ExpectNear(h->Pos, Pt(-100, 200), 0);
    ExpectNear(h->Strokes[0]->Points[1], Pt(-2000, 500), 0);

    auto v = MakeText({{Pt(1000, 0), Pt(2000, 500)}}, c.rotation);
    MirrorObjektVert(*v, Pt(0, 0));
    EXPECT_EQ(v->SpokeWidth, c.expected);
    EXPECT_FALSE(v->Thermal);
    EXPECT_TRUE(v->HatchAuto);
    ExpectNear(v->Strokes[0]->Points[1], Pt(2000, -500), 0);
  }
}

// Reflection reverses the order of the edges, so the corners must trade coordinates to keep Pos
// the smaller one. The x range 10..110 becomes -110..-10, not -10..-110.
TEST(MirrorObjekt, TrueTypeBoxStaysOrdered) {
  auto tt = NewObjekt();
  tt->Kind = TTFTEXT;
  tt->Pos = Pt(10, 20);
  tt->Size = Pt(110, 70);
  MirrorObjektHorz(*tt, Pt(0, 0));
  ExpectNear(tt->Pos, Pt(-110, 20), 0);
  ExpectNear(tt->Size, Pt(-10, 70), 0);
  MirrorObjektVert(*tt, Pt(0, 0));
  ExpectNear(tt->Pos, Pt(-110, -70), 0);
  ExpectNear(tt->Size, Pt(-10, -20), 0);
}

// World direction of every set spoke bit, in degrees clockwise from +y:
// direction 1 along the pad frame's +y, each further one 45 degrees clockwise,
// the frame turned clockwise by the pad's angle.
std::vector<double> SpokeDirections(uint8_t bits, double padAngle) {
  // Bit k stands for k * 45 degrees before the pad's own turn is added, so bits 0x05 on a pad at
  // 30 degrees give 30 and 120.
  std::vector<double> dirs;
  for (int k = 0; k < 8; ++k)
    if (bits & (1 << k)) dirs.push_back(Norm360(k * 45 + padAngle));
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

// Equal counts plus a search in one direction are enough, because the directions in a list are at
// least 45 degrees apart and two of them cannot match the same partner. The limit of 0.02 leaves
// room for pad angles rounded to 0.01 before and after the mirror.
void ExpectSameDirections(std::vector<double> a, std::vector<double> b) {
  ASSERT_EQ(a.size(), b.size());
  for (double d : a) {
    const bool found = std::any_of(b.begin(), b.end(), [&](double e) { return AngleDiff(d, e) < 0.02; });
    EXPECT_TRUE(found) << "direction " << d << " missing after the mirror";
  }
}

// Directions are measured clockwise from +y, so a left-right mirror negates them and an up-down
// mirror gives 180 - d. Right, 90, becomes 270 horizontally and stays 90 vertically.
double MirroredDirection(double d, bool horz) { return Norm360(horz ? -d : 180 - d); }

TEST(MirrorObjekt, PadSpokesLandOnTheirMirrorImage) {
  const double angles[] = {0, 30, 45, 90, 135, 200, 315};
  const int32_t spokes = int32_t(0x8421C3A5);  // a different pattern per layer byte
  for (uint8_t shape = PadRound; shape <= PadRectV; ++shape) {
    for (double angle : angles) {
      for (bool horz : {true, false}) {
        SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " angle " << angle
                                        << (horz ? " H" : " V"));
        auto p = MakePad(shape, angle);
        // Stops the test if the pad did not reach the intended angle, since everything after this
        // would compare against a wrong starting point.
        ASSERT_NEAR(PadRotation(*p), Norm360(angle), 0.011);
        p->Spokes = spokes;
        // A mirror may change the pad's angle as well as its bits. The old bits are therefore read
        // with the old angle and the new bits with the new one, and the comparison is made in
        // board directions.
        const double before = PadRotation(*p);
        if (horz)
          MirrorObjektHorz(*p, Pt(1000, 2000));
        else
          MirrorObjektVert(*p, Pt(1000, 2000));
        const double after = PadRotation(*p);
        for (int layerByte = 0; layerByte < 4; ++layerByte) {
          SCOPED_TRACE(layerByte);
          std::vector<double> expected;
          for (double d : SpokeDirections(uint8_t(uint32_t(spokes) >> (8 * layerByte)), before))
            expected.push_back(MirroredDirection(d, horz));
          ExpectSameDirections(expected,
                               SpokeDirections(uint8_t(uint32_t(p->Spokes) >> (8 * layerByte)), after));
        }
      }
    }
  }
}

TEST(MirrorObjekt, SmdSpokesLandOnTheirMirrorImageAndKeepOnlyTheLowByte) {
  for (double angle : {0.0, 30.0, 90.0, 222.0}) {
    for (bool horz : {true, false}) {
      SCOPED_TRACE(testing::Message() << angle << (horz ? " H" : " V"));
      auto p = MakeSmd(angle);
      // The low byte 0x2B has bits 0, 1, 3 and 5 set. The higher bits are there to show that
      // mirroring an SMD pad drops them.
      p->Spokes = 0x7700 | 0x2B;
      // Must be taken before the mirror, which changes the corners that the rotation is read from.
      const auto expectedDirs = SpokeDirections(0x2B, SmdRotation(*p));
      if (horz)
        MirrorObjektHorz(*p, Pt(-500, 0));
      else
        MirrorObjektVert(*p, Pt(0, 900));
      EXPECT_EQ(p->Spokes & ~0xFF, 0);
      std::vector<double> expected;
      for (double d : expectedDirs) expected.push_back(MirroredDirection(d, horz));
      ExpectSameDirections(expected, SpokeDirections(uint8_t(p->Spokes), SmdRotation(*p)));
    }
  }
}

TEST(MirrorObjekt, SquarePadSpokesUpAndRightBecomeUpAndLeft) {
  auto p = MakePad(PadSquare);
  p->Spokes = 0x05;  // directions 1 (up) and 3 (right) on layer 1
  // The axis runs through the pad's own centre, so the position stays put and just the spokes have
  // to change.
  MirrorObjektHorz(*p, p->Pos);
  ExpectSameDirections({0, 270}, SpokeDirections(uint8_t(p->Spokes), PadRotation(*p)));
}

// --- Pad angle and shape ---

TEST(PadRotation, ReportsTheTurnForEveryShape) {
  // The corners are floats, too coarse to give 12.34 back to within 1e-9, so this precision
  // depends on the result being rounded to 0.01 degree. A new angle with a third decimal may not
  // pass.
  for (uint8_t shape = PadRound; shape <= PadRectV; ++shape)
    for (double angle : {0.0, 12.34, 90.0, 179.99, 270.0, 333.3}) {
      SCOPED_TRACE(testing::Message() << int(shape) << " at " << angle);
      EXPECT_NEAR(PadRotation(*MakePad(shape, angle)), angle, 1e-9);
    }
  // An object that is not a pad reports 0, even though its points do define a direction.
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(0, -100)});
  EXPECT_EQ(PadRotation(*track), 0);
}

TEST(PadRotation, VerticalOvalTurnedAQuarterKeepsTheShapeTheUserPicks) {
  auto p = MakePad(PadOvalV);
  EXPECT_EQ(PadRotation(*p), 0);
  TContext ctx;
  ctx.RotationAngle = 90;
  RotateObjekt(ctx, *p, p->Pos);
  EXPECT_EQ(PadRotation(*p), 90);
  // On the board it now lies horizontally; asking for a horizontal oval keeps
  // that look, which in the pad's own frame is the vertical one.
  RebuildPadOutline(*p, PadOvalH, 0);
  // The requested shape is meant as seen on the board. At 90 degrees the horizontal and vertical
  // variants are exchanged, so the request for PadOvalH is stored as PadOvalV and the angle is
  // kept.
  EXPECT_EQ(p->Form, PadOvalV);
  EXPECT_EQ(PadRotation(*p), 90);
  EXPECT_NEAR(std::fabs(p->Points[0].Y - p->Points[1].Y), 0, 1e-3);
}

TEST(PadShapeForAngle, ExchangesVariantsAroundTheQuarterTurns) {
  // The variants swap when the angle, rounded to whole degrees with halves to even, lies in
  // 45..135 or 225..315. So 44.5 rounds to 44 and keeps the shape, 44.6 rounds to 45 and swaps it,
  // and 135.5 rounds to 136 and keeps it again. Shapes without a horizontal and vertical variant
  // never change.
  struct Case { uint8_t shape; double angle; uint8_t expected; };
  const Case cases[] = {
      {PadOvalH, 0, PadOvalH},       {PadOvalH, 44.4, PadOvalH},    {PadOvalH, 44.5, PadOvalH},
      {PadOvalH, 44.6, PadOvalV},    {PadOvalH, 45, PadOvalV},      {PadOctagonH, 90, PadOctagonV},
      {PadRectH, 135, PadRectV},     {PadRectH, 135.5, PadRectH},   {PadRectV, 180, PadRectV},
      {PadOctagonV, 225, PadOctagonH}, {PadOvalV, 315, PadOvalH},  {PadOvalV, 315.6, PadOvalV},
      {PadRound, 90, PadRound},      {PadOctagon, 90, PadOctagon},  {PadSquare, 270, PadSquare},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.shape) << " at " << c.angle);
    EXPECT_EQ(PadShapeForAngle(c.shape, c.angle), c.expected);
  }
}

TEST(RebuildPadOutline, GrowsAboutTheCentreAtTheSameAngle) {
  auto p = MakePad(PadSquare, 30);
  // A shape of -1 keeps the present one. The half side grows from 5000 to 5500, so each corner
  // must end up 5500 * sqrt(2), about 7778, from the centre.
  RebuildPadOutline(*p, -1, 500);
  EXPECT_EQ(p->DrcEnlargement, 500);
  EXPECT_EQ(p->Form, PadSquare);
  EXPECT_NEAR(PadRotation(*p), 30, 1e-9);
  ASSERT_EQ(p->Points.size(), 4u);
  for (auto q : p->Points) EXPECT_NEAR(Dist(q, p->Pos), 5500 * std::sqrt(2.0), 0.02);

  auto oval = MakePad(PadOvalH, 30);
  RebuildPadOutline(*oval, -1, 500);
  EXPECT_EQ(oval->DrcEnlargement, 500);
  // An oval's two points are the centres of its end circles, so they stay 5000 from the middle and
  // the growth shows in DrcEnlargement alone.
  for (auto q : oval->Points) EXPECT_NEAR(Dist(q, oval->Pos), 5000, 0.02);
}

// --- SMD pads ---

TEST(SmdPad, CornersRotationAndSize) {
  // Fixes the corner order: top left, top right, bottom right, bottom left. The rotation and size
  // checks rely on it, since edge 0-1 is the width and edge 1-2 the height.
  const auto c = SmdCorners(Pt(10, 20), 6, 4);
  ExpectNear(c[0], Pt(7, 22), 0);
  ExpectNear(c[1], Pt(13, 22), 0);
  ExpectNear(c[2], Pt(13, 18), 0);
  ExpectNear(c[3], Pt(7, 18), 0);

  auto p = MakeSmd(30);
  EXPECT_NEAR(SmdRotation(*p), 30, 1e-3);
  const TFloatPoint centre = ObjektCenter(TContext{}, *p);
  SetSmdSize(*p, -1, 1000);  // keep the width
  EXPECT_NEAR(Dist(p->Points[0], p->Points[1]), 5000, 0.01);
  EXPECT_NEAR(Dist(p->Points[1], p->Points[2]), 1000, 0.01);
  EXPECT_NEAR(p->Size.X, 5000, 0.01);
  EXPECT_FLOAT_EQ(p->Size.Y, 1000);
  EXPECT_NEAR(SmdRotation(*p), 30, 1e-3);
  ExpectNear(ObjektCenter(TContext{}, *p), centre, 1e-3);
  EXPECT_EQ(SmdRotation(*MakeCircle(0, 0)), 0);
}

// --- Reference points ---

TEST(ObjektCenter, PerKind) {
  TContext ctx;
  EXPECT_EQ(ObjektCenter(ctx, *MakePad(PadRectH, 30)), Pt(12000, -7000));
  EXPECT_EQ(ObjektCenter(ctx, *MakeCircle(0, 90000, Pt(5, 6))), Pt(5, 6));
  auto zone = MakePolyline(ZONE, {Pt(0, 0), Pt(20000, 0), Pt(20000, -10000), Pt(0, -10000)});
  ExpectNear(ObjektCenter(ctx, *zone), Pt(10000, -5000), 1);
  // The strokes span x 0..4000 and y -3000..3000, so the centre is (2000, 0), the middle of the
  // drawn letters and not the text's own position (100, 200).
  auto text = MakeText({{Pt(0, 0), Pt(4000, 0)}, {Pt(2000, -3000), Pt(2000, 3000)}});
  ExpectNear(ObjektCenter(ctx, *text), Pt(2000, 0), 1);
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(10, 10)});
  // A track has no centre of its own; the function hands back the point passed as the last
  // argument.
  EXPECT_EQ(ObjektCenter(ctx, *track, Pt(-3, 4)), Pt(-3, 4));  // left as the caller set it
}

TEST(ObjektAnchor, PerKind) {
  TContext ctx;
  // The anchor has whole coordinates, and halves here do not go away from zero: 10.5 gives 10 and
  // -2.5 gives -2.
  EXPECT_EQ(ObjektAnchor(ctx, *MakePad(PadRound, 0, Pt(10.5f, -2.5f))), (TIntPoint{10, -2}));
  EXPECT_EQ(ObjektAnchor(ctx, *MakePolyline(TRACK, {Pt(7, 8), Pt(70, 80)})), (TIntPoint{7, 8}));
  // The start point of the arc on the mean radius (8000).
  EXPECT_EQ(ObjektAnchor(ctx, *MakeCircle(90000, 180000)), (TIntPoint{0, 8000}));
  EXPECT_EQ(ObjektAnchor(ctx, *MakeText({{Pt(30, 40), Pt(50, 60)}})), (TIntPoint{30, 40}));
  auto smd = MakeSmd();
  // Pos stays at 3000 when an SMD pad moves, so an anchor of 3100 proves that it is taken from the
  // corners.
  MoveObjekt(*smd, 100, 0);
  EXPECT_EQ(ObjektAnchor(ctx, *smd), (TIntPoint{3100, 2000}));
}

TEST(ObjektSnapPoint, FullCircleSnapsToAngleZeroWithinSixtyDegrees) {
  TContext ctx;
  auto p = MakeCircle(0, 0);  // mean radius 8000
  struct Case { double angle; bool start; };
  // 301 lies 59 degrees from zero the other way round, so the reach has to be measured across the
  // wrap. The probe points are at radius 20000, well off the ring, as direction alone decides;
  // outside the reach the centre is returned.
  const Case cases[] = {{0, true}, {59, true}, {61, false}, {301, true}, {299, false}, {180, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const double a = c.angle * Pi / 180;
    const TFloatPoint got = ObjektSnapPoint(ctx, *p, Pt(20000 * std::cos(a), 20000 * std::sin(a)));
    ExpectNear(got, c.start ? Pt(8000, 0) : Pt(0, 0), 1e-3);
  }
}

TEST(ObjektSnapPoint, ArcEndsAndTheCloserEnd) {
  TContext ctx;
  // The reach in these tests matches a sixth of the sweep: 60 degrees for a full circle, 15 for
  // this quarter arc and 50 for the 300 degree arc. At 45 degrees neither end is near enough, so
  // the centre wins.
  auto p = MakeCircle(0, 90000);  // sweep 90, ends within 15 degrees
  auto at = [&](double deg) {
    return ObjektSnapPoint(ctx, *p, Pt(9000 * std::cos(deg * Pi / 180), 9000 * std::sin(deg * Pi / 180)));
  };
  ExpectNear(at(5), Pt(8000, 0), 1e-3);
  ExpectNear(at(80), Pt(0, 8000), 1e-3);
  ExpectNear(at(45), Pt(0, 0), 1e-3);
  ExpectNear(at(350), Pt(8000, 0), 1e-3);

  // Both ends within reach: the nearer end wins, the start on a tie.
  auto shortArc = MakeCircle(0, 10000);
  auto atShort = [&](double deg) {
    return ObjektSnapPoint(ctx, *shortArc, Pt(9000 * std::cos(deg * Pi / 180), 9000 * std::sin(deg * Pi / 180)));
  };
  ExpectNear(atShort(9), Pt(8000 * std::cos(Pi / 18), 8000 * std::sin(Pi / 18)), 1e-2);
  ExpectNear(atShort(1), Pt(8000, 0), 1e-3);

  // Across the gap of a long arc both ends are within reach at once.
  auto longArc = MakeCircle(0, 300000);  // ends within 50 degrees
  auto atLong = [&](double deg) {
    return ObjektSnapPoint(ctx, *longArc, Pt(9000 * std::cos(deg * Pi / 180), 9000 * std::sin(deg * Pi / 180)));
  };
  ExpectNear(atLong(330), Pt(8000, 0), 1e-3);  // equally near: the start
  // 325 is 25 degrees from the stop at 300 and 35 from the start at 360, both within 50, so the
  // stop is the nearer end.
  ExpectNear(atLong(325), Pt(8000 * std::cos(Pi * 5 / 3), 8000 * std::sin(Pi * 5 / 3)), 1e-2);
}

TEST(ObjektSnapPoint, VerticesAndOtherKinds) {
  TContext ctx;
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(100, 0), Pt(50, 50), Pt(0, 100)});
  EXPECT_EQ(ObjektSnapPoint(ctx, *track, Pt(90, 10)), Pt(100, 0));
  // The point is 50 away from vertices 0, 1 and 2 alike, so the result shows that a later vertex
  // must be strictly closer to win.
  EXPECT_EQ(ObjektSnapPoint(ctx, *track, Pt(50, 0)), Pt(0, 0));  // tie: the first one
  auto text = MakeText({{Pt(0, 0), Pt(1000, 0)}, {Pt(5000, 5000), Pt(6000, 5000)}});
  // The search runs over the points of all strokes; the hit is the second point of the second
  // stroke.
  EXPECT_EQ(ObjektSnapPoint(ctx, *text, Pt(5800, 4900)), Pt(6000, 5000));
  EXPECT_EQ(ObjektSnapPoint(ctx, *MakePad(PadRound), Pt(0, 0)), Pt(12000, -7000));
  auto smd = MakeSmd();
  MoveObjekt(*smd, 0, 10);
  EXPECT_EQ(ObjektSnapPoint(ctx, *smd, Pt(0, 0)), Pt(3000, 2010));
  auto tt = NewObjekt();
  tt->Kind = TTFTEXT;
  // A kind without a snap point yields (-1, -1), which callers must not take for a real position.
  EXPECT_EQ(ObjektSnapPoint(ctx, *tt, Pt(0, 0)), Pt(-1, -1));
}

// The angle is rounded to a whole degree and then wrapped. An offset of (1000, 8) is 0.46 degrees
// and gives 0, while (1000, 9) is 0.52 and gives 1. The centre itself has no direction and gives
// 0, as does an object that is not a circle.
TEST(ArcAngleOfPoint, WholeDegreesCounterClockwise) {
  auto p = MakeCircle(0, 0, Pt(100, 100));
  struct Case { double dx, dy; int expected; };
  const Case cases[] = {{0, 5, 90},   {0, -5, 270}, {5, 0, 0},     {-5, 0, 180},   {1, 1, 45},
                        {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {1000, -1, 0},  // 359.94 rounds to 0
                        {1000, 8, 0}, {1000, 9, 1},  {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(ArcAngleOfPoint(*p, Pt(100 + c.dx, 100 + c.dy)), c.expected);
  }
  EXPECT_EQ(ArcAngleOfPoint(*MakePad(PadRound), Pt(0, 50000)), 0);
}

TEST(ArcPoint, OnTheGivenAndTheMeanRadius) {
  auto p = MakeCircle(0, 0, Pt(10, 20), 10000, 6000);
  ExpectNear(ArcPoint(*p, 90, 500), Pt(10, 520), 1e-3);
  // The mean radius is 8000, so the point at 180 degrees is at x = 10 - 8000 = -7990.
  ExpectNear(ArcMidPoint(*p, 180), Pt(-7990, 20), 1e-3);
}

// Segment i runs from vertex i to the next one. Segment 2 starts at the last vertex (100, 50) and
// closes to (0, 0), hence the midpoint (50, 25).
TEST(SegmentMidpoint, WrapsToTheFirstVertex) {
  auto zone = MakePolyline(ZONE, {Pt(0, 0), Pt(100, 0), Pt(100, 50)});
  EXPECT_EQ(SegmentMidpoint(*zone, 0), Pt(50, 0));
  EXPECT_EQ(SegmentMidpoint(*zone, 2), Pt(50, 25));
}

// --- Edit handles ---

class HandleTest : public testing::Test {
 protected:
  static constexpr double Zoom = 0.01;  // three pixels are 300 units
};

// The lower edge of a box belongs to it and the upper one does not: vertex 0 covers -1000..999 and
// vertex 1 covers 0..1999. Where boxes overlap the higher index is returned.
TEST_F(HandleTest, VertexBoxesAreHalfOpenAndTheLastVertexWins) {
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(1000, 0), Pt(10000, 0)}, 2100);  // half size 1000
  EXPECT_EQ(HandleAtPoint(*track, {-1000, -1000}, Zoom), 0);
  EXPECT_EQ(HandleAtPoint(*track, {200, 0}, Zoom), 1);  // in the boxes of both 0 and 1
  EXPECT_EQ(HandleAtPoint(*track, {1999, 999}, Zoom), 1);
  EXPECT_EQ(HandleAtPoint(*track, {2000, 0}, Zoom), -1);
  EXPECT_EQ(HandleAtPoint(*track, {1000, 1000}, Zoom), -1);
}

TEST_F(HandleTest, VertexBeatsSegmentMidpoint) {
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(3000, 0)}, 2100);
  // The midpoint is at 1500 and its box covers 500..2499, so 700 lies in it and also in the box of
  // vertex 0. If segments were tested first, a short segment would make its vertices hard to grab.
  EXPECT_EQ(HandleAtPoint(*track, {700, 0}, Zoom), 0);  // also inside the midpoint's box
  EXPECT_EQ(HandleAtPoint(*track, {1500, 0}, Zoom), HandleSegmentBase + 0);
  const THandle h = FindHandle(*track, {1500, 0}, Zoom);
  EXPECT_EQ(h.kind, THandle::Segment);
  EXPECT_EQ(h.index, 0);
}

TEST_F(HandleTest, OnlyZonesHaveAClosingSegment) {
  // The point (5000, 5000) is the middle of the edge from the last vertex back to the first. A
  // track is open and has no such edge; in a zone it is segment 2.
  const std::vector<TFloatPoint> tri{Pt(0, 0), Pt(10000, 0), Pt(10000, 10000)};
  EXPECT_EQ(HandleAtPoint(*MakePolyline(TRACK, tri, 2100), {5000, 5000}, Zoom), -1);
  EXPECT_EQ(HandleAtPoint(*MakePolyline(ZONE, tri, 2100), {5000, 5000}, Zoom), HandleSegmentBase + 2);
}

TEST_F(HandleTest, ThinLinesGetThreePixels) {
  // With no line width to go by, the box size comes from the zoom: 3 / 0.01 = 300 units to each
  // side, covering -300..299.
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(10000, 0)}, 0);
  EXPECT_EQ(HandleAtPoint(*track, {299, -300}, Zoom), 0);
  EXPECT_EQ(HandleAtPoint(*track, {300, 0}, Zoom), -1);
  EXPECT_EQ(HandleAtPoint(*track, {300, 0}, 0.001), 0);  // 3000 units at a lower zoom
}

// Handle 0 is the start of the arc and handle 1 its stop. The start is at (9000, 0) and the stop,
// at 10 degrees, near (8863, 1563), so their boxes overlap around (8950, 700).
TEST_F(HandleTest, ArcPrefersTheStopHandle) {
  auto arc = MakeCircle(0, 10000, Pt(0, 0), 10000, 8000);  // mean radius 9000, half size 1000
  EXPECT_EQ(HandleAtPoint(*arc, {8950, 700}, Zoom), 1);  // inside both boxes
  EXPECT_EQ(HandleAtPoint(*arc, {9000, -500}, Zoom), 0);
  EXPECT_EQ(HandleAtPoint(*arc, {0, 0}, Zoom), -1);
  EXPECT_EQ(HandleAtPoint(*MakeCircle(0, 0), {8000, 0}, Zoom), 1);  // a full circle: both ends coincide
  EXPECT_EQ(HandleAtPoint(*MakePad(PadRound), {12000, -7000}, Zoom), -1);
}

// A plain handle number cannot tell vertex HandleSegmentBase from segment 0, as both have the same
// value. FindHandle returns the kind separately, so the zone is given just enough vertices to
// reach that number.
TEST_F(HandleTest, FindHandleTellsLargeVertexIndexesFromSegments) {
  std::vector<TFloatPoint> pts;
  for (int i = 0; i <= HandleSegmentBase; ++i) pts.push_back(Pt(i * 10000.0, 0));
  auto zone = MakePolyline(ZONE, pts, 2100);
  const THandle v = FindHandle(*zone, {HandleSegmentBase * 10000, 0}, Zoom);
  EXPECT_EQ(v.kind, THandle::Vertex);
  EXPECT_EQ(v.index, HandleSegmentBase);
  const THandle s = FindHandle(*zone, {5000, 0}, Zoom);
  EXPECT_EQ(s.kind, THandle::Segment);
  EXPECT_EQ(s.index, 0);
}

// --- Grow and shrink ---

TEST(GrowObjekt, TracksAndCirclesComeBackExactly) {
  // Odd amounts are included because a circle splits the amount over two radii, and the halves
  // must cancel exactly when shrinking.
  for (int32_t a : {1, 3001, 8000, 9001}) {
    SCOPED_TRACE(a);
    auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(1, 1)}, 2500);
    GrowObjekt(*track, a);
    EXPECT_EQ(track->Width, 2500 + a);
    ShrinkObjekt(*track, a);
    EXPECT_EQ(track->Width, 2500);

    // Growing by 9001 pushes the inner radius below zero; it is kept as is.
    auto circle = MakeCircle(0, 90000, Pt(0, 0), 10000, 4000);
    GrowObjekt(*circle, a);
    // Each edge of the ring moves by half the amount, so the ring gets wider by the full amount.
    // With 9001 the inner radius becomes 4000 - 4500.5 = -500.5; clamping it to 0 would make the
    // shrink end at 4500.5 instead of 4000.
    EXPECT_DOUBLE_EQ(circle->Size.X, 10000 + a / 2.0);
    EXPECT_DOUBLE_EQ(circle->Size.Y, 4000 - a / 2.0);
    ShrinkObjekt(*circle, a);
    EXPECT_EQ(circle->Size, Pt(10000, 4000));

    auto text = MakeText({{Pt(0, 0), Pt(1, 1)}, {Pt(2, 2), Pt(3, 3)}});
    GrowObjekt(*text, a);
    EXPECT_EQ(text->Strokes[1]->Width, 1500 + a);
    ShrinkObjekt(*text, a);
    EXPECT_EQ(text->Strokes[0]->Width, 1500);
    EXPECT_EQ(text->Strokes[1]->Width, 1500);
  }
}

TEST(GrowObjekt, PadsRebuildTheirOutline) {
  for (uint8_t shape = PadRound; shape <= PadRectV; ++shape) {
    SCOPED_TRACE(int(shape));
    auto p = MakePad(shape, 30);
    // Rebuilt once before the snapshot, so that the reference outline comes from the same
    // calculation as the one left by the shrink. That is what allows the exact comparison of
    // points below.
    RebuildPadOutline(*p, -1, 0);
    const auto original = p->Points;
    GrowObjekt(*p, 1001);  // half of it, rounded to even: 500
    EXPECT_EQ(p->DrcEnlargement, 500);
    if (shape == PadSquare) {
      for (auto q : p->Points) EXPECT_NEAR(Dist(q, p->Pos), 5500 * std::sqrt(2.0), 0.02);
    }
    ShrinkObjekt(*p, 1001);
    EXPECT_EQ(p->DrcEnlargement, 0);
    EXPECT_EQ(p->Points, original);
    EXPECT_EQ(p->Form, shape);
  }
  // A pad turned by the editor is rebuilt at its angle rounded to 0.01 degree.
  auto turned = MakePad(PadRectV, 45);
  const auto before = turned->Points;
  GrowObjekt(*turned, 800);
  ShrinkObjekt(*turned, 800);
  for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(turned->Points[i], before[i], 0.01);
}

TEST(GrowObjekt, SmdPadsKeepCentreAndRotation) {
  auto p = MakeSmd(30);
  const auto before = p->Points;
  // The whole amount is added to each side, 1000 at either edge: 5000 becomes 7000 and 3000
  // becomes 5000.
  GrowObjekt(*p, 2000);
  EXPECT_NEAR(Dist(p->Points[0], p->Points[1]), 7000, 0.01);
  EXPECT_NEAR(Dist(p->Points[1], p->Points[2]), 5000, 0.01);
  ShrinkObjekt(*p, 2000);
  EXPECT_EQ(p->Size, Pt(5000, 3000));
  for (std::size_t i = 0; i < 4; ++i) ExpectNear(p->Points[i], before[i], 2e-3);
}

// A pad turned by RotateObjekt would come back from a rebuild with slightly different points, so
// exact equality shows that an amount of 0 skips the rebuild.
TEST(GrowObjekt, ZeroDoesNothing) {
  auto p = MakePad(PadOctagonH, 45);
  const auto before = p->Points;
  GrowObjekt(*p, 0);
  ShrinkObjekt(*p, 0);
  EXPECT_EQ(p->Points, before);
}

// The guard grows the object when it is made and shrinks it when its scope is left. Throwing
// inside the block destroys the guard before the handler runs, so the width is 6500 inside and
// 2500 again afterwards.
TEST(GrowObjekt, GuardShrinksOnEveryExit) {
  auto track = MakePolyline(TRACK, {Pt(0, 0), Pt(1, 1)}, 2500);
  try {
    TGrowGuard grow(*track, 4000);
    EXPECT_EQ(track->Width, 6500);
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(track->Width, 2500);
}

// --- Predicates ---

TEST(Predicates, Table) {
  TContext ctx;
  ctx.ActiveLayer = LayerC2;
  ctx.AutoGroundPlane[LayerC2] = true;

  auto pad = MakePad(PadRound);  // layer 1, not a via
  pad->Thermal = true;
  // The pad has its thermal flag and the active layer has a ground plane, but the pad is on
  // another layer and does not go through. All the conditions must hold together, and the next
  // lines switch them one at a time.
  EXPECT_FALSE(HasGroundPlaneThermal(ctx, *pad));
  pad->Via = true;
  EXPECT_TRUE(IsThroughPad(*pad));
  EXPECT_TRUE(HasGroundPlaneThermal(ctx, *pad));  // a through pad is on every copper layer
  ctx.AutoGroundPlane[LayerC2] = false;
  EXPECT_FALSE(HasGroundPlaneThermal(ctx, *pad));
  ctx.AutoGroundPlane[LayerC2] = true;
  pad->Thermal = false;
  EXPECT_FALSE(HasGroundPlaneThermal(ctx, *pad));

  auto smd = MakeSmd();
  smd->Layer = LayerC2;
  smd->Thermal = true;
  EXPECT_TRUE(HasGroundPlaneThermal(ctx, *smd));
  ctx.ActiveLayer = 9;  // out of range: never a ground plane
  // The active layer is an index into AutoGroundPlane, so it has to be checked against the range
  // before it is used.
  EXPECT_FALSE(HasGroundPlaneThermal(ctx, *smd));

  // Mask openings: outer copper, or a through pad; never a bare hole.
  auto inner = MakePad(PadRound);
  inner->Layer = LayerI1;
  EXPECT_FALSE(HasMaskOpening(*inner));
  inner->Via = true;
  EXPECT_TRUE(HasMaskOpening(*inner));
  auto hole = MakePad(PadRound);
  hole->Size = Pt(5000.4f, 4999.6f);  // both round to 5000
  EXPECT_TRUE(IsHoleOnly(*hole));
  EXPECT_FALSE(HasMaskOpening(*hole));
  EXPECT_FALSE(IsHoleOnly(*MakePad(PadRound)));

  auto zone = MakePolyline(ZONE, {Pt(0, 0)});
  zone->MaskOnly = true;
  EXPECT_TRUE(IsMaskOnlyZone(*zone));
  zone->Layer = LayerS1;
  // The flag alone does not decide; the layer must suit it too. The cutout check that follows
  // works the same way: the flag is refused on LayerS1 and accepted on LayerI2.
  EXPECT_FALSE(IsMaskOnlyZone(*zone));
  zone->Cutout = true;
  EXPECT_FALSE(IsCopperCutout(*zone));
  zone->Layer = LayerI2;
  EXPECT_TRUE(IsCopperCutout(*zone));

  auto label = MakeText({});
  label->Form = 2;
  EXPECT_FALSE(IsBauteilName(*label));
  EXPECT_TRUE(IsBauteilValue(*label));
  // A label counts as hidden when Fill is off and Form is not 0. With Fill off, an ordinary text
  // of Form 0 is still not a hidden label.
  EXPECT_FALSE(IsHiddenLabel(*label));
  label->Fill = false;
  EXPECT_TRUE(IsHiddenLabel(*label));
  label->Form = 0;
  EXPECT_FALSE(IsHiddenLabel(*label));

  auto track = MakePolyline(TRACK, {Pt(0, 0)});
  track->Form = 2;
  // Form 2 makes one end flat and leaves the other alone; the second argument selects which end is
  // asked about.
  EXPECT_FALSE(IsFlatEnd(*track, true));
  EXPECT_TRUE(IsFlatEnd(*track, false));
}

// --- Damaged objects (point counts and shapes come from files) ---

TEST(MalformedObjekt, NothingReadsPastThePoints) {
  TContext ctx;
  ctx.RotationAngle = 30;
  std::vector<TObjektPtr> objs;
  // Combines valid shapes with unknown ones (0, 10 and 255) and with point counts that may be too
  // small for them. The fields are overwritten after the pad is built, because the normal
  // constructors would not produce such a state.
  for (uint8_t form : {0, 1, 2, 7, 10, 255})
    for (std::size_t n : {0, 1, 2}) {
      auto p = MakePad(PadRound);
      p->Form = form;
      p->Points.resize(n);
      objs.push_back(std::move(p));
    }
  for (std::size_t n : {0, 1, 2, 3}) {
    auto p = MakeSmd();
    p->Points.resize(n);
    objs.push_back(std::move(p));
  }
  objs.push_back(MakePolyline(ZONE, {}));
  objs.push_back(MakePolyline(TRACK, {}));
  objs.push_back(MakeText({}));
  // A text with a single stroke that has no points, unlike the line above, which has no strokes at
  // all.
  objs.push_back(MakeText({{}}));
  for (auto& p : objs) {
    SCOPED_TRACE(testing::Message() << "kind " << int(p->Kind) << " form " << int(p->Form) << " points "
                                    << p->Points.size());
    // An angle needs two points, and an octagon needs three. Below that, or with an unknown shape,
    // the rotation must be 0.
    const bool octagon = p->Form == PadOctagon || p->Form == PadOctagonH || p->Form == PadOctagonV;
    if (p->Kind == PAD && (p->Form < 1 || p->Form > 9 || p->Points.size() < (octagon ? 3u : 2u))) {
      EXPECT_EQ(PadRotation(*p), 0);
    }
    if (p->Kind == SMDPAD && p->Points.size() < 2) {
      EXPECT_EQ(SmdRotation(*p), 0);
    }
    // The results of these calls are ignored; what counts is that they return. A read past the
    // points would show as a crash or in a memory checker.
    ObjektCenter(ctx, *p);
    ObjektAnchor(ctx, *p);
    ObjektSnapPoint(ctx, *p, Pt(1, 1));
    SegmentMidpoint(*p, 0);
    SegmentMidpoint(*p, -1);
    EXPECT_EQ(HandleAtPoint(*p, {0, 0}, 0.01), -1);
    ObjektBoundsRect(ctx, *p);
    // The calls that change the object come after the reading ones, so that those still meet the
    // damaged state.
    GrowObjekt(*p, 1000);
    ShrinkObjekt(*p, 1000);
    RotateObjekt(ctx, *p, Pt(0, 0));
    MirrorObjektHorz(*p, Pt(0, 0));
    MirrorObjektVert(*p, Pt(0, 0));
  }
  auto smd = MakeSmd();
  smd->Points.resize(3);
  const auto pts = smd->Points;
  // With a corner missing the pad cannot be resized, so both the points and the stored size must
  // stay as they were. Its centre then falls back to Pos.
  SetSmdSize(*smd, 100, 100);
  EXPECT_EQ(smd->Points, pts);
  EXPECT_EQ(smd->Size, Pt(5000, 3000));
  EXPECT_EQ(ObjektCenter(ctx, *smd), smd->Pos);
  EXPECT_EQ(SegmentMidpoint(*MakePolyline(ZONE, {Pt(1, 2)}), 5), Pt(0, 0));
  // A zoom of 0 gives no usable pixel size, so no handle is reported even though the point lies
  // exactly on the vertex.
  EXPECT_EQ(HandleAtPoint(*MakePolyline(TRACK, {Pt(0, 0)}), {0, 0}, 0), -1);
}

}  // namespace
