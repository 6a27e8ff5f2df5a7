/*
 * Compares the polygons that ObjektOutline builds with exact shapes computed independently, from
 * distance formulas, closed area formulas and Clipper's offsetting. The fixture holds a context
 * and one object; a test sets these up, builds the outline at scale 1 and probes points or
 * measures area. Curves become chords, so tolerances come from the gap between a chord and its
 * arc. Later tests cover what is built on the outline: thermal spokes, bounds, hit tests with
 * temporary growth, and the cache, whose key must change with each input the outline reads. The
 * last test checks the separate segment polygon of the design-rule markers.
 */
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"
#include "polygon_test_support.h"

namespace {

constexpr double Pi = std::numbers::pi;

bool Inside(const TPolygon32& poly, double x, double y) {
  // Converts at scale 1, so the polygon must have been built at scale 1 as well, as Build does.
  return poly.PtInPolygon(UnitsToFixedPoint(x, y, 1.0));
}

double DistToSegment(double px, double py, TFloatPoint a, TFloatPoint b) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  // Position of the nearest point along the segment, held between its ends. For (0,0) to (10,0)
  // and the point (13,4), t is cut from 1.3 to 1 and the distance is 5. A segment of no length
  // counts as a point, which avoids dividing by zero.
  const double t = len2 == 0 ? 0 : std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / len2, 0.0, 1.0);
  return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

double DistToPolyline(double px, double py, std::span<const TFloatPoint> pts) {
  // Stays this large for fewer than two points, so such a line is far from everywhere. Writing the
  // loop test as i + 1 < size keeps an empty list from wrapping below zero.
  double d = 1e300;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, DistToSegment(px, py, pts[i], pts[i + 1]));
  return d;
}

// Distance to the arc of radius r about (0, 0) running counter-clockwise from
// startDeg over sweepDeg.
double DistToArc(double px, double py, double r, double startDeg, double sweepDeg) {
  double a = std::atan2(py, px) * 180 / Pi - startDeg;
  // Brings the angle past the start into 0 to 360, even when it is negative. With start 300 and a
  // point at 10 degrees, -290 becomes 70, which lies within a sweep of 80, so arcs across zero
  // need no special case.
  a = std::fmod(std::fmod(a, 360) + 360, 360);
  if (a <= sweepDeg) return std::abs(std::hypot(px, py) - r);
  // Outside the sweep the nearest point is one of the two arc ends, which gives the shape its
  // round caps.
  auto end = [&](double deg) {
    return std::hypot(px - r * std::cos(deg * Pi / 180), py - r * std::sin(deg * Pi / 180));
  };
  return std::min(end(startDeg), end(startDeg + sweepDeg));
}

// Samples a grid over [x0, x1] x [y0, y1]: a point nearer than `limit - tol`
// to the exact shape must be inside, one farther than `limit + tol` outside.
void ExpectShapeOnGrid(const TPolygon32& poly, double x0, double y0, double x1, double y1, double step,
                       double limit, double tol, const std::function<double(double, double)>& dist) {
  // Points within tol of the edge are not judged, as the chords may put them on either side. The
  // counts make sure that enough points were judged on both sides; a tolerance that swallowed the
  // shape would otherwise pass unnoticed.
  int in = 0, out = 0;
  for (double y = y0; y <= y1; y += step)
    for (double x = x0; x <= x1; x += step) {
      const double d = dist(x, y);
      if (d < limit - tol) {
        ++in;
        ASSERT_TRUE(Inside(poly, x, y)) << x << "," << y << " at distance " << d;
      } else if (d > limit + tol) {
        ++out;
        ASSERT_FALSE(Inside(poly, x, y)) << x << "," << y << " at distance " << d;
      }
    }
  EXPECT_GT(in, 100);
  EXPECT_GT(out, 100);
}

// Largest gap between a circle of radius r and its inscribed polygon of n steps.
double Sagitta(double r, double stepRad) { return r * (1 - std::cos(stepRad / 2)); }

class Outline : public testing::Test {
 protected:
  TContext ctx;
  TObjektPtr p = NewObjekt();
  // Reads the context and object as they are at the moment of the call, so tests can change either
  // and build again.
  TPolygon32 Build() { return ObjektOutline(ctx, *p, 1.0); }
};

TEST(UnitsToFixed, MillimetresInSixteenDotSixteenWithHalvesToEven) {
  struct Case {
    double v, scale;
    TFixed expected;
  };
  // One unit is 1/10000 mm, so the factor is 6.5536: 1 unit gives 7. The two long fractions land
  // on 2.5 and 3.5 and go to the even neighbours 2 and 4. Too large a value stops at INT32_MAX,
  // and NaN becomes 0.
  const Case cases[] = {
      {10000, 1, 65536},         {-10000, 1, -65536},       {1, 1, 7},
      {10000, 0.5, 32768},       {0.3814697265625, 1, 2},   {0.5340576171875, 1, 4},
      {-0.3814697265625, 1, -2}, {1e12, 1, INT32_MAX},      {std::nan(""), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " at " << c.scale);
    EXPECT_EQ(UnitsToFixed(c.v, c.scale), c.expected);
  }
  EXPECT_EQ(UnitsToFixedPoint(10000, -5000, 2), (TFixedPoint{131072, -65536}));
}

TEST_F(Outline, TrackFollowsTheExactDistanceToItsCentreline) {
  InitTrack(*p, 3000, 1);
  p->Points = {{0, 0}, {20000, 5000}, {20000, 20000}, {5000, 12000}};
  // Steps in each half-circle cap, with integer division: 1 + 3 = 4 steps of 45 degrees. The chord
  // gap at radius 1500 is then about 114 units, and 2 more allow for rounding.
  const int k = 3000 / 3000 + 3;
  const double tol = Sagitta(1500, Pi / k) + 2;
  ExpectShapeOnGrid(Build(), -3000, -3000, 23000, 23000, 173, 1500, tol,
                    [&](double x, double y) { return DistToPolyline(x, y, p->Points); });
}

TEST_F(Outline, ArcBandWithRoundEndsFollowsTheDistanceToItsMeanArc) {
  InitCircle(*p, {0, 0}, 60000, 50000, 1);
  // For a circle, Spokes and Width are the start and stop angles in thousandths of a degree: 30
  // and 120 here, a sweep of 90.
  p->Spokes = 30000;
  p->Width = 120000;
  // Taken at the outer radius, where the gap is largest: about 228 units for steps of 10 degrees.
  // The band itself is 5000 either side of the mean radius 55000.
  const double tol = Sagitta(60000, Pi / 18) + 2;  // 9 steps over 90 degrees
  ExpectShapeOnGrid(Build(), -70000, -10000, 70000, 70000, 613, 5000, tol,
                    [](double x, double y) { return DistToArc(x, y, 55000, 30, 90); });
}

TEST_F(Outline, ArcAcrossZeroDegrees) {
  InitCircle(*p, {0, 0}, 30000, 26000, 1);
  p->Spokes = 300000;  // 300 to 20 degrees
  // The stop angle is smaller than the start, so the arc runs on through zero: 60 degrees up to
  // 360 and 20 beyond, a sweep of 80.
  p->Width = 20000;
  // Steps for a full circle of this outer radius: 6 + 24 = 30, or 12 degrees each.
  const double n = std::round(30000 / 5000.0) + 24;
  const double tol = Sagitta(30000, 2 * Pi / n) + 2;
  ExpectShapeOnGrid(Build(), -35000, -35000, 35000, 35000, 311, 2000, tol,
                    [](double x, double y) { return DistToArc(x, y, 28000, 300, 80); });
}

TEST_F(Outline, PadShapesAgainstTheirExactShapes) {
  InitPad(*p, {10000, -20000}, 1, 8000, 3000, PadRound);
  ExpectShapeOnGrid(Build(), 0, -30000, 20000, -10000, 97, 8000, Sagitta(8000, 2 * Pi / 15) + 2,
                    [](double x, double y) { return std::hypot(x - 10000, y + 20000); });
  p = NewObjekt();
  // The upright oval is a circle of radius 5000 swept from 5000 below the centre to 5000 above it,
  // hence 10000 wide and 20000 high.
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadOvalV);
  ExpectShapeOnGrid(Build(), -8000, -13000, 8000, 13000, 97, 5000, Sagitta(5000, Pi / 6) + 2,
                    [](double x, double y) { return DistToSegment(x, y, {0, 5000}, {0, -5000}); });
  p = NewObjekt();
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadRectH);  // 20000 x 10000
  // Negative inside the rectangle, zero on its edge and positive outside, so the limit is 0.
  // Straight edges have no chord gap, which leaves just the rounding tolerance of 2.
  ExpectShapeOnGrid(Build(), -12000, -7000, 12000, 7000, 97, 0, 2,
                    [](double x, double y) { return std::max(std::abs(x) - 10000, std::abs(y) - 5000); });
}

TEST_F(Outline, RotatedSmdPadIsItsFourCorners) {
  InitSmdPad(*p, {0, 0}, 12000, 4000, 1);
  // RotateObjekt takes its angle from the context, in degrees, and turns clockwise for a positive
  // value.
  ctx.RotationAngle = 30;
  RotateObjekt(ctx, *p, {0, 0});
  const double c = std::cos(Pi / 6), s = std::sin(Pi / 6);
  ExpectShapeOnGrid(Build(), -8000, -8000, 8000, 8000, 89, 0, 2, [&](double x, double y) {
    const double u = x * c - y * s, v = x * s + y * c;  // back into the pad's frame (clockwise turn undone)
    return std::max(std::abs(u) - 6000, std::abs(v) - 2000);
  });
}

TEST_F(Outline, AreasAgainstClipper) {
  // A bent track against Clipper's own round offset of its centreline.
  InitTrack(*p, 4000, 1);
  p->Points = {{0, 0}, {30000, 0}, {30000, 30000}, {60000, 10000}};
  ClipperLib::Path centre;
  for (const auto& v : p->Points) centre.push_back({ClipperLib::cInt(v.X), ClipperLib::cInt(v.Y)});
  // The second argument lets Clipper's arcs deviate by a quarter unit at most, so its result can
  // stand for the true round shape.
  ClipperLib::ClipperOffset off(2.0, 0.25);
  off.AddPath(centre, ClipperLib::jtRound, ClipperLib::etOpenRound);
  ClipperLib::Paths ref;
  off.Execute(ref, 2000);
  double refArea = 0;
  // Clipper gives holes a negative area, so the plain sum already subtracts them.
  for (const auto& r : ref) refArea += ClipperLib::Area(r);
  const int k = 4000 / 3000 + 3;
  // Area a cap loses by being a polygon: half a disc less k triangles of angle Pi / k. With k = 4
  // and radius 2000 that is about 626,000 square units.
  const double capDeficit = 2000.0 * 2000 * (Pi / 2 - k / 2.0 * std::sin(Pi / k));
  const double slack = 2 * 4 * 100000.0;  // a unit of rounding along the whole boundary, twice over
  const double area = CoveredAreaUnits(Build());
  EXPECT_LE(area, refArea + slack);
  // Three segments with two caps each could lose six such pieces. At the bends a neighbour covers
  // part of the loss, so this is a lower bound and not an estimate.
  EXPECT_GE(area, refArea - 6 * capDeficit - slack);

  // A full ring: between the inscribed outer polygon minus the hole and the
  // disc minus the inscribed hole polygon.
  p = NewObjekt();
  InitCircle(*p, {5000, 5000}, 60000, 50000, 1);
  // Steps of the full ring by the same rule as for the arc across zero: 60000 / 5000 + 24. A
  // polygon of n steps inscribed in radius r has the area n / 2 * r * r * sin(2 * Pi / n), used in
  // both bounds.
  const double n = 36;
  const double ringLow = n / 2 * 60000.0 * 60000 * std::sin(2 * Pi / n) - Pi * 50000.0 * 50000;
  const double ringHigh = Pi * 60000.0 * 60000 - n / 2 * 50000.0 * 50000 * std::sin(2 * Pi / n);
  const double ring = CoveredAreaUnits(Build());
  EXPECT_GE(ring, ringLow - 1e6);
  EXPECT_LE(ring, ringHigh + 1e6);

  // A filled disc.
  p = NewObjekt();
  InitCircle(*p, {0, 0}, 30000, 0, 1);
  p->Fill = true;
  const double disc = CoveredAreaUnits(Build());
  // The lower bound is the inscribed polygon of 33 steps and the upper bound the true disc, each
  // widened a little for rounding.
  EXPECT_GE(disc, 33 / 2.0 * 30000.0 * 30000 * std::sin(2 * Pi / 33) - 5e5);
  EXPECT_LE(disc, Pi * 30000.0 * 30000 + 5e5);

  // A filled square zone with its border: the square grown by half the width
  // with round corners.
  p = NewObjekt();
  InitZone(*p, 1000, 1);
  p->Points = {{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}};
  // Growing by 500 on each side makes a square of 21000. Each rounded corner lacks a 500 square
  // less a quarter disc, which adds up to (4 - Pi) * 500 * 500.
  const double zoneRef = 21000.0 * 21000 - (4 - Pi) * 500.0 * 500;
  const double zone = CoveredAreaUnits(Build());
  // A border 1000 wide has caps of 3 steps, by the integer rule used for tracks. The first term is
  // the loss of four such caps, about 272,000, and the rest is for rounding.
  EXPECT_NEAR(zone, zoneRef, 4 * 500.0 * 500 * (Pi / 2 - 1.5 * std::sin(Pi / 3)) + 2e5);
}

// ---- Thermal spokes ----

class Spokes : public Outline {
 protected:
  // Runs before each test below. A direction n is bit n - 1 of a layer's byte, counted clockwise
  // from up in steps of 45 degrees: 0x05 has bits 0 and 2 set, so up and right. The ground plane
  // and Thermal are both switched on because the spokes need the two together.
  void SetUp() override {
    InitPad(*p, {0, 0}, LayerC1, 10000, 3000, PadRound);
    p->Clearance = 4000;
    p->Thermal = true;
    p->Spokes = 0x10203005;  // C1: up and right; C2: directions 5 and 6; I1: direction 6; I2: 5
    ctx.ActiveLayer = LayerC1;
    ctx.AutoGroundPlane[LayerC1] = true;
  }
};

TEST_F(Spokes, OnlyTheDirectionsSetForTheActiveLayer) {
  const TPolygon32 poly = Build();
  EXPECT_EQ(poly.Count(), 3u);  // two spokes and the pad
  // Spoke length: clearance + radius + 500; half width 10000 / 1.5 / 2.
  EXPECT_TRUE(Inside(poly, 0, 14400));
  EXPECT_FALSE(Inside(poly, 0, 14600));
  // The probes at 12000 lie beyond the pad radius of 10000, so only a spoke can cover them. The
  // half width is about 3333, between the 3300 and 3400 tested.
  EXPECT_TRUE(Inside(poly, 3300, 12000));
  EXPECT_FALSE(Inside(poly, 3400, 12000));
  EXPECT_TRUE(Inside(poly, 14400, 0));
  EXPECT_FALSE(Inside(poly, 0, -12000));
  EXPECT_FALSE(Inside(poly, -12000, 0));
}

TEST_F(Spokes, LeftOutWhenOmittedOrOffTheGroundPlane) {
  struct Case {
    const char* name;
    std::function<void(TContext&, TObjekt&)> change;
    std::size_t count;
  };
  // The count is one ring for the pad plus one for each spoke: 1 means no spokes, 3 the two set
  // for the layer, and 9 all eight directions.
  const Case cases[] = {
      {"omitted", [](TContext& c, TObjekt&) { c.OmitThermalSpokes = true; }, 1},
      {"plane off", [](TContext& c, TObjekt&) { c.AutoGroundPlane[LayerC1] = false; }, 1},
      {"no thermal", [](TContext&, TObjekt& o) { o.Thermal = false; }, 1},
      {"other layer", [](TContext& c, TObjekt&) {
         // The ground plane of C2 is switched on too, so that the missing spokes are due to the
         // pad lying on another layer and not to a missing plane.
         c.ActiveLayer = LayerC2;
         c.AutoGroundPlane[LayerC2] = true;
       }, 1},
      {"through pad, other layer", [](TContext& c, TObjekt& o) {
         o.Via = true;
         c.ActiveLayer = LayerC2;
         c.AutoGroundPlane[LayerC2] = true;
       }, 3},
      {"all eight", [](TContext&, TObjekt& o) { SetThermalMask(o, LayerC1, 0xFF); }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy of the context and a newly built pad, so no change carries
    // over to the next row.
    TContext local = ctx;
    TObjektPtr o = NewObjekt();
    InitPad(*o, {0, 0}, LayerC1, 10000, 3000, PadRound);
    o->Clearance = p->Clearance;
    o->Thermal = true;
    o->Spokes = p->Spokes;
    c.change(local, *o);
    EXPECT_EQ(ObjektOutline(local, *o, 1.0).Count(), c.count);
  }
  // The through pad on C2 uses C2's byte: directions 5 (down) and 6.
  TContext c2 = ctx;
  c2.ActiveLayer = LayerC2;
  c2.AutoGroundPlane[LayerC2] = true;
  p->Via = true;
  const TPolygon32 poly = ObjektOutline(c2, *p, 1.0);
  EXPECT_TRUE(Inside(poly, 0, -14400));
  EXPECT_FALSE(Inside(poly, 0, 14400));
}

TEST_F(Spokes, DrcEnlargementLengthensAndWidensThemOnlyWhileEnlarging) {
  p->DrcEnlargement = 1500;
  // The stored enlargement has no effect by itself: the spoke still ends at 14500. Once the
  // context flag is set, 1500 is added to the pad radius from which both length and width are
  // worked out.
  EXPECT_FALSE(Inside(Build(), 0, 15500));
  ctx.DrcEnlargeOutlines = true;
  const TPolygon32 grown = Build();
  EXPECT_TRUE(Inside(grown, 0, 15900));  // 4000 + 11500 + 500
  EXPECT_FALSE(Inside(grown, 0, 16100));
  EXPECT_TRUE(Inside(grown, 3800, 12000));  // 11500 / 1.5 / 2 = 3833
}

TEST_F(Spokes, SmdPadSpokeFromItsCentre) {
  p = NewObjekt();
  InitSmdPad(*p, {20000, 0}, 10000, 4000, LayerC1);
  p->Clearance = 2000;
  p->Thermal = true;
  p->Spokes = 0x04;  // right only
  const TPolygon32 poly = Build();
  EXPECT_EQ(poly.Count(), 2u);
  // Half the pad width takes the place of the radius: 5000 + 2000 + 500 = 7500 from the centre at
  // 20000, so the spoke ends at 27500.
  EXPECT_TRUE(Inside(poly, 27400, 0));  // 5000 + 2000 + 500
  EXPECT_FALSE(Inside(poly, 27600, 0));
  // At x = 26000 the pad, which ends at 25000, no longer covers the point. The spoke reaches about
  // 666 to each side, so 600 is in and 700 is out.
  EXPECT_TRUE(Inside(poly, 26000, 600));  // width round(4000 / 3) = 1333
  EXPECT_FALSE(Inside(poly, 26000, 700));
}

// ---- Zones, labels, bounds ----

TEST_F(Outline, MaskOnlyZoneOnCopperIsItsFilledAreaAlone) {
  InitZone(*p, 1000, LayerC1);
  p->Points = {{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}};
  p->MaskOnly = true;
  const TPolygon32 maskOnly = Build();
  EXPECT_EQ(maskOnly.Count(), 1u);
  // 300 outside the edge is within the half border width of 500, so this point tells whether the
  // border was drawn.
  EXPECT_FALSE(Inside(maskOnly, 10000, -300));
  p->Layer = LayerS1;  // not a mask-only zone off copper: the border is there
  const TPolygon32 silk = Build();
  // One ring for the filled area and one for each of the four border segments.
  EXPECT_EQ(silk.Count(), 5u);
  EXPECT_TRUE(Inside(silk, 10000, -300));
  EXPECT_TRUE(Inside(silk, 10000, 10000));
}

TEST_F(Outline, HiddenLabelHasNoOutlineAndNoBounds) {
  InitText(*p, {0, 0}, "R1", 0, 20000, 1, 1, LayerS1, false, false);
  TObjektPtr s = NewObjekt();
  InitTrack(*s, 9000, LayerS1);  // caps of 30-degree steps reach the full half width on the axes
  s->Points = {{0, 0}, {5000, 0}};
  p->Strokes.push_back(std::move(s));
  p->Form = 1;  // name label
  // For a label, Fill decides whether it is shown: the same stroke gives an outline again once the
  // flag is set below.
  p->Fill = false;
  EXPECT_TRUE(Build().Empty());
  EXPECT_EQ(ObjektBounds(ctx, *p), TIntRect{});
  p->Fill = true;
  EXPECT_FALSE(Build().Empty());
  const TIntRect b = ObjektBounds(ctx, *p);
  // The stroke from 0 to 5000 grown by its half width of 4500 on each side.
  EXPECT_EQ(b, (TIntRect{-4500, -4500, 9500, 4500}));
}

TEST_F(Outline, BoundsComeBackFromTheFixedPolygon) {
  InitPad(*p, {10000, 20000}, 1, 5000, 1000, PadSquare);
  EXPECT_EQ(ObjektBounds(ctx, *p), (TIntRect{5000, 15000, 15000, 25000}));
  p = NewObjekt();
  InitTrack(*p, 9000, 1);
  p->Points = {{0, -40000}, {30000, -40000}};
  // Not every edge is exact in fixed point: 4500 units are 29491.2 and are stored as 29491, which
  // is 4499.97 units. The bounds must round this back to 4500 rather than cut it to 4499.
  EXPECT_EQ(ObjektBounds(ctx, *p), (TIntRect{-4500, -44500, 34500, -35500}));
}

TEST_F(Outline, MalformedObjectsGiveEmptyOutlines) {
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.ActiveLayer = LayerC1;
  InitPad(*p, {0, 0}, LayerC1, 5000, 1000, PadRound);
  p->Thermal = true;
  // Without its points the pad has no shape, and no spokes may be left over although Thermal and
  // the ground plane are on.
  p->Points.clear();
  EXPECT_TRUE(Build().Empty());
  p->Form = 12;
  EXPECT_TRUE(Build().Empty());
  p = NewObjekt();
  InitSmdPad(*p, {0, 0}, 1000, 1000, LayerC1);
  p->Thermal = true;
  // The outline needs all four corners of an SMD pad; with three it must be empty instead of
  // reading past the list.
  p->Points.resize(3);
  EXPECT_TRUE(Build().Empty());
  p = NewObjekt();
  InitTrack(*p, 1000, 1);
  EXPECT_TRUE(Build().Empty());
  EXPECT_EQ(ObjektBounds(ctx, *p), TIntRect{});
}

// ---- Hit tests ----

TEST_F(Outline, ScreenHitTestAllowsThreePixelsOfGrowth) {
  InitTrack(*p, 10000, 1);
  p->Points = {{0, 0}, {100000, 0}};
  ctx.ViewZoom = 0.01;  // three pixels are 300 units: the edge moves out by 150
  // The edge is at 5000 and moves to 5150 with growth, so 5100 is hit only with the last argument
  // set and 5300 not even then.
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {50000, 5100}, false));
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {50000, 5100}, true));
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {50000, 5300}, true));
  EXPECT_EQ(p->Width, 10000);  // shrunk back

  p = NewObjekt();
  InitPad(*p, {0, 0}, 1, 5000, 1000, PadOvalH);
  // Growing a pad for the test touches its points and DrcEnlargement, not just a width. Both must
  // be back afterwards, or repeated picking would inflate the pad.
  const auto points = p->Points;
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {0, 5100}, false));
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {0, 5100}, true));
  EXPECT_EQ(p->Points, points);
  EXPECT_EQ(p->DrcEnlargement, 0);
}

TEST_F(Outline, MaskZoneIsPickedByItsBorderOnly) {
  InitZone(*p, 500, LayerC1);
  p->Points = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
  EXPECT_FALSE(MaskZoneContainsPoint(ctx, *p, {50000, 1500}, false));  // not mask-only yet
  p->MaskOnly = true;
  // The reach of 2000 is a pick margin of its own, much wider than the half line width of 250.
  EXPECT_TRUE(MaskZoneContainsPoint(ctx, *p, {50000, 1500}, false));   // within 2000 of the edge
  EXPECT_FALSE(MaskZoneContainsPoint(ctx, *p, {50000, 50000}, false)); // the filled middle
  EXPECT_FALSE(MaskZoneContainsPoint(ctx, *p, {50000, -2100}, false));
  ctx.ViewZoom = 0.01;
  // 2100 was just out of reach before; the growth of three pixels, 300 units in width at this
  // zoom, brings it in.
  EXPECT_TRUE(MaskZoneContainsPoint(ctx, *p, {50000, -2100}, true));
  EXPECT_EQ(p->Width, 500);
}

// ---- Cache ----

TEST_F(Outline, CachedOutlineIsKeptUntilAnInputChanges) {
  InitTrack(*p, 2000, 1);
  p->Points = {{0, 0}, {10000, 0}};
  // The address serves as evidence of reuse: an unchanged key must return the same stored polygon.
  const TPolygon32* first = &CachedObjektOutline(ctx, *p);
  const uint64_t key = p->OutlineKey;
  p->Selected = true;  // nothing the outline reads
  p->Name = "x";
  EXPECT_EQ(&CachedObjektOutline(ctx, *p), first);
  EXPECT_EQ(p->OutlineKey, key);
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {5000, 0}, false));

  // Nobody tells the cache about the move. The changed points alter the key, and the next hit test
  // rebuilds the outline.
  MoveObjekt(*p, 0, 50000);
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {5000, 0}, false));
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {5000, 50000}, false));
  p->Width = 4000;
  // 1500 from the centreline is inside only with the new half width of 2000; the old outline
  // reached just 1000.
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {5000, 51500}, false));
  EXPECT_NE(p->OutlineKey, key);
}

TEST_F(Outline, CachedSpokesFollowTheActiveLayerAndTheGroundPlanes) {
  InitPad(*p, {0, 0}, LayerC1, 10000, 3000, PadRound);
  p->Via = true;
  p->Thermal = true;
  p->Clearance = 4000;
  p->Spokes = 0x00000100;  // direction 1 on C2 only
  ctx.AutoGroundPlane[LayerC1] = ctx.AutoGroundPlane[LayerC2] = true;
  ctx.ActiveLayer = LayerC1;
  // 13000 is beyond the pad radius of 10000 but within the spoke's 14500. C1 is active and has no
  // direction set, so nothing covers it.
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {0, 13000}, false));
  ctx.ActiveLayer = LayerC2;
  EXPECT_TRUE(ObjektContainsPoint(ctx, *p, {0, 13000}, false));
  // Only the context changes here, not the pad, so the key has to include the ground planes as
  // well.
  ctx.AutoGroundPlane[LayerC2] = false;
  EXPECT_FALSE(ObjektContainsPoint(ctx, *p, {0, 13000}, false));
}

TEST_F(Outline, EveryInputChangesTheKey) {
  // Builds an equal object on each call, so that a row changes one input and nothing else.
  auto fresh = [] {
    TObjektPtr o = NewObjekt();
    InitPad(*o, {1000, 2000}, LayerC1, 5000, 1000, PadRound);
    TObjektPtr s = NewObjekt();
    InitTrack(*s, 300, LayerC1);
    s->Points = {{0, 0}, {1, 1}};
    o->Strokes.push_back(std::move(s));  // only for the key: a stroke list to change
    return o;
  };
  using Change = std::function<void(TContext&, TObjekt&)>;
  // An input missing from the key would let CachedObjektOutline return an outdated polygon. An
  // input newly read by the outline therefore needs a row here. Context rows work only if the
  // value they set differs from the default.
  const std::pair<const char*, Change> changes[] = {
      {"Kind", [](TContext&, TObjekt& o) { o.Kind = SMDPAD; }},
      {"Pos", [](TContext&, TObjekt& o) { o.Pos.Y += 1; }},
      {"Size", [](TContext&, TObjekt& o) { o.Size.X += 1; }},
      {"Width", [](TContext&, TObjekt& o) { o.Width += 1; }},
      {"Layer", [](TContext&, TObjekt& o) { o.Layer = LayerC2; }},
      {"Form", [](TContext&, TObjekt& o) { o.Form = PadSquare; }},
      {"Spokes", [](TContext&, TObjekt& o) { o.Spokes ^= 0x100; }},
      {"Clearance", [](TContext&, TObjekt& o) { o.Clearance += 1; }},
      {"Fill", [](TContext&, TObjekt& o) { o.Fill = !o.Fill; }},
      {"Thermal", [](TContext&, TObjekt& o) { o.Thermal = !o.Thermal; }},
      {"SpokeWidth", [](TContext&, TObjekt& o) { o.SpokeWidth += 1; }},
      {"Via", [](TContext&, TObjekt& o) { o.Via = !o.Via; }},
      {"MaskOnly", [](TContext&, TObjekt& o) { o.MaskOnly = !o.MaskOnly; }},
      {"PrintMode", [](TContext&, TObjekt& o) { o.PrintMode = !o.PrintMode; }},
      {"DrcEnlargement", [](TContext&, TObjekt& o) { o.DrcEnlargement += 1; }},
      {"a point", [](TContext&, TObjekt& o) { o.Points[1].X += 0.5f; }},
      {"point count", [](TContext&, TObjekt& o) { o.Points.push_back(o.Points.back()); }},
      {"stroke width", [](TContext&, TObjekt& o) { o.Strokes[0]->Width += 1; }},
      {"stroke point", [](TContext&, TObjekt& o) { o.Strokes[0]->Points[1].Y += 1; }},
      {"OmitThermalSpokes", [](TContext& c, TObjekt&) { c.OmitThermalSpokes = true; }},
      {"ActiveLayer", [](TContext& c, TObjekt&) { c.ActiveLayer = LayerC1; }},
      {"a ground plane", [](TContext& c, TObjekt&) { c.AutoGroundPlane[LayerI2] = true; }},
      {"InnerLayers", [](TContext& c, TObjekt&) { c.InnerLayers = true; }},
      {"DrcEnlargeOutlines", [](TContext& c, TObjekt&) { c.DrcEnlargeOutlines = true; }},
      {"DrcOutlineMode", [](TContext& c, TObjekt&) { c.DrcOutlineMode = true; }},
      {"DrcCornerCut", [](TContext& c, TObjekt&) { c.DrcCornerCut = 1; }},
      {"ConnTestActive", [](TContext& c, TObjekt&) { c.ConnTestActive = true; }},
      {"PrintUnitScale", [](TContext& c, TObjekt&) { c.PrintUnitScale = 0.2; }},
  };
  const TContext base;
  const TObjektPtr ref = fresh();
  const uint64_t baseKey = OutlineInputsKey(base, *ref, 1.0);
  EXPECT_NE(OutlineInputsKey(base, *ref, 2.0), baseKey);
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TContext c = base;
    TObjektPtr o = fresh();
    // Equal contents in separate objects must give the same key, so it cannot depend on addresses.
    // This also shows that the difference below comes from the change alone.
    EXPECT_EQ(OutlineInputsKey(c, *o, 1.0), baseKey);
    change(c, *o);
    EXPECT_NE(OutlineInputsKey(c, *o, 1.0), baseKey);
  }
}

// ---- Segment polygon of the design-rule markers ----

TEST(TrackSegmentPolygon, EighteenPointsRoundTheSegment) {
  TObjektPtr t = NewObjekt();
  InitTrack(*t, 2000, 1);
  struct Case {
    TFloatPoint a, b;
  };
  // The four axis directions, two slanted ones and a segment of no length, whose direction cannot
  // be computed from its ends.
  const Case cases[] = {
      {{0, 0}, {10000, 0}},    {{0, 0}, {-10000, 0}},     {{0, 0}, {0, 10000}},  {{0, 0}, {0, -10000}},
      {{500, 700}, {-3000, 9000}}, {{500, 700}, {8000, -2500}}, {{1000, 1000}, {1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.X << "," << c.b.Y);
    const auto r = TrackSegmentPolygon(*t, c.a, c.b, 1.0);
    double area = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      // The corners are whole units, so rounding can move one by up to about 0.7; 1.2 leaves a
      // small margin.
      EXPECT_NEAR(DistToSegment(r[i].X, r[i].Y, c.a, c.b), 1000, 1.2) << i;
      const TIntPoint& q = r[(i + 1) % r.size()];
      area += double(r[i].X) * q.Y - double(q.X) * r[i].Y;
    }
    EXPECT_GT(area, 0);  // counter-clockwise
    double dx = c.b.X - c.a.X, dy = c.b.Y - c.a.Y;
    const double len = std::hypot(dx, dy);
    // A segment of no length is treated as pointing up: for (1000, 1000) point 4 is expected at
    // (1000, 0) and point 13 at (1000, 2000).
    if (len == 0) dx = 0, dy = 1;
    else dx /= len, dy /= len;
    // The 18 points are two caps of 9, and index 4 is the middle of the first. Index 13 is the
    // middle of the second, at the far end.
    EXPECT_NEAR(r[4].X, c.a.X - 1000 * dx, 1.2);  // behind a
    EXPECT_NEAR(r[4].Y, c.a.Y - 1000 * dy, 1.2);
    EXPECT_NEAR(r[13].X, c.b.X + 1000 * dx, 1.2);  // beyond b
    EXPECT_NEAR(r[13].Y, c.b.Y + 1000 * dy, 1.2);
  }
  t->Width = 0;  // half width at least 1, and at least one unit of the scale
  EXPECT_EQ(TrackSegmentPolygon(*t, {0, 0}, {100, 0}, 1.0)[4], (TIntPoint{-1, 0}));
  // At scale 0.1 a half width of 1 would shrink below one scaled unit, so it is raised to 1 / 0.1
  // = 10.
  EXPECT_EQ(TrackSegmentPolygon(*t, {0, 0}, {100, 0}, 0.1)[4], (TIntPoint{-10, 0}));
}

}  // namespace
