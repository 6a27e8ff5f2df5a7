/*
 * Checks the thermal spokes of pads in two steps: the bit mask that says which directions are set
 * on a layer, and the four corners of the spoke drawn for one direction. Directions run from 1 to
 * 8, clockwise from straight up in steps of 45 degrees. The geometry tests reduce the corners to
 * the middle of the near end, the middle of the far end and half the width, and compare these with
 * a direction and length worked out from the pad's size and clearance. In the pad fixture the
 * object has to be made first, because the check measures from its position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr double Pi = std::numbers::pi;

TEST(ThermalMask, OneBytePerCopperLayerOfAPad) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, {0, 0}, LayerC1, 5000, 1000, PadRound);
  // Four different bytes, so that a mix-up of layers shows.
  p->Spokes = int32_t(0x89ABCDEFu);
  struct Case {
    uint8_t layer;
    uint8_t mask;
  };
  // The lowest byte belongs to LayerC1, then come LayerC2, LayerI1 and LayerI2: EF, CD, AB, 89.
  // The remaining layers, including 0 and 8 outside the range, give 0.
  const Case cases[] = {{0, 0},       {LayerC1, 0xEF}, {LayerS1, 0},    {LayerC2, 0xCD},
                        {LayerS2, 0}, {LayerI1, 0xAB}, {LayerI2, 0x89}, {LayerOutline, 0}, {8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.layer));
    EXPECT_EQ(GetThermalMask(*p, c.layer), c.mask);
    SetThermalMask(*p, c.layer, 0x5A);  // ignored off copper
    // None of the copper bytes is zero, so a nonzero mask marks the layers where the write must
    // take effect.
    EXPECT_EQ(GetThermalMask(*p, c.layer), c.mask ? 0x5A : 0);
    // Puts the byte back for the next case; the check after the loop then proves that no write
    // spilled into a neighbouring byte.
    SetThermalMask(*p, c.layer, c.mask);
  }
  EXPECT_EQ(uint32_t(p->Spokes), 0x89ABCDEFu);
}

TEST(ThermalMask, SmdPadsKeepOneByteAndOtherKindsNone) {
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {0, 0}, 1000, 1000, LayerC2);
  EXPECT_EQ(GetThermalMask(*smd, LayerC2), 0x55);
  SetThermalMask(*smd, LayerC2, 0x81);
  // 0x81 has bits 0 and 7 set, which are directions 1 and 8. The whole field equals the byte, so a
  // write for LayerC2 is not shifted as it would be on a pad.
  EXPECT_EQ(smd->Spokes, 0x81);
  EXPECT_TRUE(HasThermalSpoke(*smd, 1, LayerC2));
  EXPECT_TRUE(HasThermalSpoke(*smd, 8, LayerC2));
  EXPECT_FALSE(HasThermalSpoke(*smd, 2, LayerC2));

  TObjektPtr track = NewObjekt();
  InitTrack(*track, 1000, LayerC1);
  // A track may hold anything in this field: reading it as a mask gives 0, and writing a mask
  // leaves it alone.
  track->Spokes = 0xFF;
  EXPECT_EQ(GetThermalMask(*track, LayerC1), 0);
  SetThermalMask(*track, LayerC1, 0x12);
  EXPECT_EQ(track->Spokes, 0xFF);
}

TEST(ThermalMask, DirectionsAreBitsOfTheLayersByte) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, {0, 0}, LayerC1, 5000, 1000, PadRound);  // 0x55 on every layer: directions 1, 3, 5, 7
  // 0 and 9 lie just outside the valid directions and must give false instead of testing a wrong
  // bit.
  for (int d = 0; d <= 9; ++d) {
    SCOPED_TRACE(d);
    const bool set = d == 1 || d == 3 || d == 5 || d == 7;
    EXPECT_EQ(HasThermalSpoke(*p, d, LayerC2), set);
    EXPECT_FALSE(HasThermalSpoke(*p, d, LayerS2));
  }
}

// ---- Spoke geometry ----

TFloatPoint FarMid(const std::array<TFloatPoint, 4>& c) {
  // Corners 1 and 2 are the outer end of the spoke, 0 and 3 the end at the pad's centre.
  return {(c[1].X + c[2].X) / 2, (c[1].Y + c[2].Y) / 2};
}
TFloatPoint NearMid(const std::array<TFloatPoint, 4>& c) {
  return {(c[0].X + c[3].X) / 2, (c[0].Y + c[3].Y) / 2};
}
double HalfWidth(const std::array<TFloatPoint, 4>& c) {
  // The near edge runs across the spoke, so half its length is the distance from the axis to a
  // side.
  return std::hypot(c[0].X - c[3].X, c[0].Y - c[3].Y) / 2;
}

class PadSpoke : public testing::Test {
 protected:
  TObjektPtr p = NewObjekt();
  void Make(uint8_t shape, double r, int32_t clearance) {
    p = NewObjekt();
    // The centre lies off the origin, with x and y different, so a forgotten offset or exchanged
    // axes would show.
    InitPad(*p, {1000, 2000}, LayerC1, r, 1000, shape);
    p->Clearance = clearance;
  }
  // The spoke runs from the centre in direction (ux, uy) for `length`.
  void ExpectSpoke(const std::array<TFloatPoint, 4>& c, double ux, double uy, double length, double half) {
    // Callers may pass a direction of any length but zero, such as the vector to a corner.
    const double n = std::hypot(ux, uy);
    ux /= n, uy /= n;
    const TFloatPoint nearMid = NearMid(c), farMid = FarMid(c);
    EXPECT_NEAR(nearMid.X, p->Pos.X, 0.05);
    EXPECT_NEAR(nearMid.Y, p->Pos.Y, 0.05);
    EXPECT_NEAR(farMid.X, p->Pos.X + length * ux, 0.05);
    EXPECT_NEAR(farMid.Y, p->Pos.Y + length * uy, 0.05);
    EXPECT_NEAR(HalfWidth(c), half, 0.05);
  }
};

TEST_F(PadSpoke, AxisDirectionsTurnClockwiseFromUp) {
  Make(PadRound, 9000, 3000);
  // Clearance, radius and an extension of 500 make 12500. Half the width is a third of the radius,
  // 9000 / 3 = 3000.
  const double l = 3000 + 9000 + 500, s = 3000;
  const std::array<TFloatPoint, 4> up = PadThermalSpoke(*p, 1, 0);
  EXPECT_NEAR(up[0].X, 1000 - s, 0.05);  // (x - s, y) first, then up the left side
  EXPECT_NEAR(up[1].Y, 2000 + l, 0.05);
  ExpectSpoke(up, 0, 1, l, s);
  ExpectSpoke(PadThermalSpoke(*p, 3, 0), 1, 0, l, s);
  ExpectSpoke(PadThermalSpoke(*p, 5, 0), 0, -1, l, s);
  ExpectSpoke(PadThermalSpoke(*p, 7, 0), -1, 0, l, s);
  // A pad turned 30 degrees clockwise turns its spokes with it.
  ExpectSpoke(PadThermalSpoke(*p, 1, 30), std::sin(Pi / 6), std::cos(Pi / 6), l, s);
  // SpokeWidth acts as a percentage here: 50 halves the width and leaves the length as it was.
  p->SpokeWidth = 50;
  ExpectSpoke(PadThermalSpoke(*p, 3, 0), 1, 0, l, s / 2);
}

TEST_F(PadSpoke, RectangleDiagonalsAimAtTheCornersOfTheClearance) {
  for (uint8_t shape : {PadSquare, PadRectH, PadRectV}) {
    SCOPED_TRACE(int(shape));
    Make(shape, 4000, 2500);
    // Half the pad plus the clearance on each axis. For PadRectH that is 10500 by 6500, so the
    // diagonal is about 12349 long, plus 500, and does not run at 45 degrees.
    const double x = (shape == PadRectH ? 8000 : 4000) + 2500.0;
    const double y = (shape == PadRectV ? 8000 : 4000) + 2500.0;
    const double l = std::hypot(x, y) + 500, s = 4000 / 1.5 / 2;
    ExpectSpoke(PadThermalSpoke(*p, 2, 0), x, y, l, s);
    ExpectSpoke(PadThermalSpoke(*p, 4, 0), x, -y, l, s);
    ExpectSpoke(PadThermalSpoke(*p, 6, 0), -x, -y, l, s);
    ExpectSpoke(PadThermalSpoke(*p, 8, 0), -x, y, l, s);
  }
}

TEST_F(PadSpoke, RoundAndOctagonDiagonalsReachRadiusAndClearance) {
  for (uint8_t shape : {PadRound, PadOctagon}) {
    SCOPED_TRACE(int(shape));
    Make(shape, 6000, 1000);
    // 6000 + 1000 + 500 = 7500, with a half width of 6000 / 3 = 2000.
    ExpectSpoke(PadThermalSpoke(*p, 2, 0), 1, 1, 7500, 2000);
    ExpectSpoke(PadThermalSpoke(*p, 8, 90), 1, 1, 7500, 2000);  // 315 + 90 degrees clockwise
  }
}

TEST_F(PadSpoke, ElongatedDiagonalsCrossTheGapButStopShortOfTheCorner) {
  for (uint8_t shape : {PadOvalH, PadOctagonH, PadOvalV, PadOctagonV}) {
    SCOPED_TRACE(int(shape));
    Make(shape, 5000, 4000);
    const bool h = shape == PadOvalH || shape == PadOctagonH;
    const double x = (h ? 10000 : 5000) + 4000.0, y = (h ? 5000 : 10000) + 4000.0;
    const auto c = PadThermalSpoke(*p, 2, 0);
    const TFloatPoint far = FarMid(c);
    const double dx = far.X - p->Pos.X, dy = far.Y - p->Pos.Y;
    EXPECT_NEAR(std::atan2(dy, dx), std::atan2(y, x), 1e-4);  // towards the corner
    // Takes off the fixed extension, so that the bounds apply to the reach itself. For a
    // horizontal pad the corner of the clearance is about 16643 away and the corner of the copper
    // box 11180, of which 80 percent is 8944.
    const double reach = std::hypot(dx, dy) - 500;
    EXPECT_LT(reach, std::hypot(x, y));
    EXPECT_GT(reach, std::hypot(x - 4000, y - 4000) * 0.8);  // beyond the copper
  }
}

TEST_F(PadSpoke, PadWithoutSizeOrClearanceGivesFiniteSpokes) {
  for (uint8_t shape = 0; shape <= 10; ++shape)
    for (int d = 0; d <= 9; ++d) {
      SCOPED_TRACE(testing::Message() << int(shape) << " direction " << d);
      Make(PadRound, 0, 0);
      // Set after Make so that shapes 0 and 10, outside the known range, are covered too. With no
      // size and no clearance a diagonal has length zero, and dividing by it would give values
      // that are not finite.
      p->Form = shape;
      for (const TFloatPoint& q : PadThermalSpoke(*p, d, 0)) {
        EXPECT_TRUE(std::isfinite(q.X));
        EXPECT_TRUE(std::isfinite(q.Y));
      }
    }
}

TEST_F(PadSpoke, PrintModeExtensionIsInPrintUnits) {
  Make(PadRound, 9000, 3000);
  p->PrintMode = true;
  // The extension is 50 instead of 500 here: 3000 + 9000 + 50. With the context's scale of 0.2
  // below it is 100.
  ExpectSpoke(PadThermalSpoke(*p, 1, 0), 0, 1, 12050, 3000);
  TContext ctx;
  ctx.PrintUnitScale = 0.2;
  ExpectSpoke(PadThermalSpoke(ctx, *p, 1, 0, 9000), 0, 1, 12100, 3000);
  // The radius passed in replaces the pad's own for length and width: 3000 + 10500 + 100 = 13600,
  // and 10500 / 3 = 3500.
  ExpectSpoke(PadThermalSpoke(ctx, *p, 1, 0, 10500), 0, 1, 13600, 3500);  // a raised radius
}

TEST(SmdSpoke, FromTheCentreTowardsTheSidesAndCornersOfTheClearance) {
  TContext ctx;
  TObjektPtr p = NewObjekt();
  InitSmdPad(*p, {3000, -4000}, 10000, 4000, LayerC1);
  p->Clearance = 2000;
  ctx.RotationAngle = 20;
  RotateObjekt(ctx, *p, {0, 0});  // the centre moves, Pos does not
  const double a = SmdRotation(*p);
  EXPECT_NEAR(a, 20, 1e-3);
  // The middle of two opposite corners, which holds at any angle.
  const TFloatPoint centre{(p->Points[0].X + p->Points[2].X) / 2, (p->Points[0].Y + p->Points[2].Y) / 2};
  // Pad-frame direction (u, v) turned clockwise by the pad's angle.
  auto turn = [&](double u, double v) {
    const double t = a * Pi / 180;
    return std::pair{u * std::cos(t) + v * std::sin(t), -u * std::sin(t) + v * std::cos(t)};
  };
  struct Case {
    int d;
    double u, v;
  };
  // Half sizes 5000 and 2000 plus the clearance of 2000 give 7000 and 4000, the reach to a side or
  // corner before the extension.
  const Case cases[] = {{1, 0, 4000}, {2, 7000, 4000}, {3, 7000, 0}, {6, -7000, -4000}, {8, -7000, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const auto corners = SmdThermalSpoke(ctx, *p, c.d, a);
    const double l = std::hypot(c.u, c.v) + 500;
    // l - 500 is the length of (u, v), so the division gives a unit vector before it is turned.
    const auto [ux, uy] = turn(c.u / (l - 500), c.v / (l - 500));
    EXPECT_NEAR(NearMid(corners).X, centre.X, 0.1);
    EXPECT_NEAR(NearMid(corners).Y, centre.Y, 0.1);
    EXPECT_NEAR(FarMid(corners).X, centre.X + l * ux, 0.1);
    EXPECT_NEAR(FarMid(corners).Y, centre.Y + l * uy, 0.1);
    EXPECT_NEAR(HalfWidth(corners), 1333 / 2.0, 0.1);  // round(4000 / 3) across
  }
  // With no size and no clearance the distance to each side and corner is zero, which must not
  // lead to a division by zero. The sum in the check is finite only when both coordinates are.
  p->Size = {0, 0};
  p->Clearance = 0;
  for (int d = 1; d <= 8; ++d)
    for (const TFloatPoint& q : SmdThermalSpoke(ctx, *p, d, a)) EXPECT_TRUE(std::isfinite(q.X + q.Y)) << d;
}

}  // namespace
