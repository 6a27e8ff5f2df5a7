/*
 * Checks the quick bounding rectangle of each kind of object against values worked out by hand,
 * against dense sampling, and against the exact outline. Small builders make the objects, with
 * fields that change meaning by kind. Circles are compared with an extent sampled from their
 * geometry, which bounds the error both ways: the rectangle must not cut anything off and may be
 * only a limited amount too large. The last test runs over a mixed list and asks only that the
 * rectangle holds the outline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "model/layers.h"
#include "model/objekt.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr double Pi = std::numbers::pi;

TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

// Starts inside out, with the minimum above the maximum, so the first point added sets all four
// sides.
struct TExtent {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  void Add(double x, double y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// A circle keeps its start angle in Spokes and its stop angle in Width, both in thousandths of a
// degree. Equal angles mean the full circle, not an empty arc.
TObjektPtr MakeCircle(TFloatPoint c, int32_t outer, int32_t inner, int32_t start, int32_t stop,
                      int32_t clearance) {
  auto p = NewObjekt();
  InitCircle(*p, c, outer, inner, LayerC1);
  p->Spokes = start;
  p->Width = stop;
  p->Clearance = clearance;
  return p;
}

TObjektPtr MakePad(uint8_t shape, int32_t clearance, TFloatPoint pos = Pt(1000, 2000)) {
  auto p = NewObjekt();
  InitPad(*p, pos, LayerC1, 5000, 2000, shape);
  p->Clearance = clearance;
  return p;
}

// Kinds other than ZONE become a track. An empty point list is allowed and leaves the object
// without points.
TObjektPtr MakePolyline(uint8_t kind, std::vector<TFloatPoint> pts, int32_t width, int32_t clearance) {
  auto p = NewObjekt();
  if (kind == ZONE)
    InitZone(*p, width, LayerC1);
  else
    InitTrack(*p, width, LayerC1);
  for (auto q : pts) AppendPoint(*p, q);
  p->Clearance = clearance;
  return p;
}

// The area an arc band covers, found by sampling it densely: the band between
// the radii, the two round ends on the mean radius, and the centre mark.
TExtent SampledCircle(const TObjekt& p) {
  TExtent e;
  const double cx = p.Pos.X, cy = p.Pos.Y, outer = p.Size.X, inner = p.Size.Y;
  const double start = p.Spokes / 1000.0;
  double sweep = (p.Width - p.Spokes) / 1000.0;
  const bool full = p.Spokes == p.Width;
  if (full) sweep = 360;
  // An arc may run across 0 degrees. From 350000 to 10000 the difference is -340, and adding 360
  // gives the real sweep of 20 degrees.
  if (sweep < 0) sweep += 360;
  // At most 0.05 degrees a step. On a radius of 200000 the samples miss an extreme by about 0.02
  // units, far less than the tolerance of the check.
  const int n = 7200;
  for (int k = 0; k <= n; ++k) {
    const double a = (start + sweep * k / n) * Pi / 180;
    e.Add(cx + outer * std::cos(a), cy + outer * std::sin(a));
    e.Add(cx + inner * std::cos(a), cy + inner * std::sin(a));
  }
  if (!full) {
    // An end is a circle as wide as the band, centred on the mean radius. For radii 50000 and
    // 30000 it has radius 10000 and sits at 40000.
    const double h = (outer - inner) / 2, mean = (outer + inner) / 2;
    for (double end : {start, start + sweep}) {
      const double a = end * Pi / 180;
      // Samples the whole end circle in half-degree steps. The half that lies within the band adds
      // nothing new, so the direction of the end need not be worked out.
      for (int k = 0; k < 720; ++k) {
        const double b = k * Pi / 360;
        e.Add(cx + mean * std::cos(a) + h * std::cos(b), cy + mean * std::sin(a) + h * std::sin(b));
      }
    }
  }
  // The clearance is added before the centre mark, because the mark counts with its bare size, a
  // fifth of the inner radius to each side.
  const double c = p.Clearance;
  e = {e.minX - c, e.minY - c, e.maxX + c, e.maxY + c};
  e.Add(cx - inner / 5, cy - inner / 5);
  e.Add(cx + inner / 5, cy + inner / 5);
  return e;
}

// Covers the sampled area, and is never looser than the ring width.
void CheckCircleBounds(const TObjekt& p) {
  const TIntRect r = ObjektBoundsRect(TContext{}, p);
  const TExtent e = SampledCircle(p);
  // A full circle has to fit within 1 unit. An arc may be too large by the ring width and 2 units
  // for rounding, so by 20002 for radii 50000 and 30000.
  const double slack = p.Spokes == p.Width ? 1 : std::round(p.Size.X - p.Size.Y) + 2;
  EXPECT_LE(r.Left, e.minX + 1);
  EXPECT_LE(r.Top, e.minY + 1);
  EXPECT_GE(r.Right, e.maxX - 1);
  EXPECT_GE(r.Bottom, e.maxY - 1);
  EXPECT_GE(r.Left, e.minX - slack);
  EXPECT_GE(r.Top, e.minY - slack);
  EXPECT_LE(r.Right, e.maxX + slack);
  EXPECT_LE(r.Bottom, e.maxY + slack);
}

// The tolerance forgives an inner rectangle that sticks out by a few units; there is no limit on
// how much larger the outer one is.
void ExpectCovers(const TIntRect& outer, const TIntRect& inner, int tol) {
  EXPECT_LE(outer.Left, inner.Left + tol);
  EXPECT_LE(outer.Top, inner.Top + tol);
  EXPECT_GE(outer.Right, inner.Right - tol);
  EXPECT_GE(outer.Bottom, inner.Bottom - tol);
}

TEST(PointsBounds, RoundedPointsAndDegenerateLists) {
  auto p = MakePolyline(TRACK, {Pt(0.5, 1.5), Pt(2.5, -0.5)}, 0, 0);
  // 0.5 becomes 0, 1.5 and 2.5 both become 2, and -0.5 becomes 0. Rounding halves upwards would
  // give 3 on the right.
  EXPECT_EQ(PointsBounds(*p), (TIntRect{0, 0, 2, 2}));  // halves to even
  p->Points.clear();
  EXPECT_EQ(PointsBounds(*p), (TIntRect{}));
  // A one-point track (a dot) keeps its place rather than jumping to the origin.
  AppendPoint(*p, Pt(7.6, -3.2));
  EXPECT_EQ(PointsBounds(*p), (TIntRect{8, -3, 8, -3}));
  // A damaged point with no value counts as the origin, wherever it lies in
  // the list; one beyond every coordinate saturates.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a plain minimum or maximum could depend on where the
  // damaged point stands. Each position is tried for that reason.
  for (std::size_t at = 0; at < 3; ++at) {
    TPointList pts{Pt(7.6, -3.2), Pt(12.4, -9.5)};
    pts.insert(pts.begin() + std::ptrdiff_t(at), TFloatPoint{nan, 5.0f});
    p->Points = pts;
    // Only the coordinate without a value becomes 0, which sets the left side. The 5 of the same
    // point still counts and sets the bottom.
    EXPECT_EQ(PointsBounds(*p), (TIntRect{0, -10, 12, 5})) << at;
  }
  p->Points = {Pt(1, 1), TFloatPoint{std::numeric_limits<float>::infinity(), -3e38f}};
  // The infinite x ends at the largest 32-bit value and -3e38 at the smallest, where a plain
  // conversion to an integer would be undefined.
  EXPECT_EQ(PointsBounds(*p), (TIntRect{1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1}));
}

TEST(NormalizeBoundsRect, OrdersBothAxes) {
  TIntRect r{10, 20, -5, 3};
  NormalizeBoundsRect(r);
  EXPECT_EQ(r, (TIntRect{-5, 3, 10, 20}));
  // A rectangle already in order must come through a second call unchanged.
  NormalizeBoundsRect(r);
  EXPECT_EQ(r, (TIntRect{-5, 3, 10, 20}));
}

TEST(ObjektBoundsRect, FullCircleIsTheOuterSquareWithClearance) {
  auto p = MakeCircle(Pt(1000, -2000), 10000, 6000, 0, 0, 500);
  // The reach is 10000 + 500 = 10500 around (1000, -2000), which gives -9500 and 11500 across,
  // -12500 and 8500 down. The inner radius plays no part.
  EXPECT_EQ(ObjektBoundsRect(TContext{}, *p), (TIntRect{-9500, -12500, 11500, 8500}));
}

TEST(ObjektBoundsRect, ArcsAgainstSampledExtremes) {
  // Holds arcs within a quadrant, arcs across 0 degrees, arcs under one degree, and nearly full
  // ones: 1 to 0 sweeps 359.999 degrees and must not be taken for the full circle or for nothing.
  const int32_t arcs[][2] = {{0, 90000},       {350000, 10000}, {90000, 0},      {45000, 135000},
                             {300000, 60000},  {10000, 20000},  {180000, 179000}, {359500, 200},
                             {200000, 340000}, {0, 0},          {270000, 90000},  {1, 0}};
  for (const auto& a : arcs) {
    SCOPED_TRACE(testing::Message() << a[0] << ".." << a[1]);
    CheckCircleBounds(*MakeCircle(Pt(12345, -6789), 50000, 30000, a[0], a[1], 2000));
    CheckCircleBounds(*MakeCircle(Pt(0, 0), 200000, 1000, a[0], a[1], 0));  // far from its centre mark
  }
  // The fixed seed makes a failing case come back on the next run.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int32_t> angle(0, 359999), centre(-1000000, 1000000),
      outer(1000, 200000), clearance(0, 5000);
  for (int i = 0; i < 300; ++i) {
    const int32_t r = outer(rng);
    // Keeps the ring at least 100 wide, so the inner radius stays below the outer one.
    const int32_t inner = std::uniform_int_distribution<int32_t>(0, r - 100)(rng);
    auto p = MakeCircle(Pt(centre(rng), centre(rng)), r, inner, angle(rng), angle(rng), clearance(rng));
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << p->Spokes << ".." << p->Width << " r "
                                    << r << "/" << inner);
    CheckCircleBounds(*p);
  }
}

TEST(ObjektBoundsRect, Pads) {
  TContext ctx;
  // Round: the square of the radius with the clearance.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePad(PadRound, 4000)), (TIntRect{-8000, -7000, 10000, 11000}));
  // Ovals keep the end-circle centres as points, so the radius is added.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePad(PadOvalH, 4000, Pt(0, 0))),
            (TIntRect{-16000, -11000, 16000, 11000}));
  // The same figures as for the oval with the axes exchanged: 11000 across and 16000 along.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePad(PadRectV, 4000, Pt(0, 0))),
            (TIntRect{-11000, -16000, 11000, 16000}));
  // Without a clearance there is still a small margin.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePad(PadSquare, 0, Pt(0, 0))), (TIntRect{-5020, -5020, 5020, 5020}));

  // The pad's own outline grow counts only while the check enlarges outlines.
  auto grown = MakePad(PadRound, 4000);
  RebuildPadOutline(*grown, -1, 300);
  // The outline was rebuilt with a grow of 300, yet the rectangle is that of the plain pad as long
  // as the context switch is off.
  EXPECT_EQ(ObjektBoundsRect(ctx, *grown), (TIntRect{-8000, -7000, 10000, 11000}));
  ctx.DrcEnlargeOutlines = true;
  // With the switch on, each side moves out by the 300 stored in the pad.
  EXPECT_EQ(ObjektBoundsRect(ctx, *grown), (TIntRect{-8300, -7300, 10300, 11300}));
  ctx.DrcEnlargeOutlines = false;

  // Thermal spokes into a ground plane reach further.
  auto thermal = MakePad(PadSquare, 4000, Pt(0, 0));
  thermal->Thermal = true;
  // The extra reach needs the pad's layer to be the active one and its plane to be on; the SMD
  // test below changes the active layer and loses it.
  ctx.ActiveLayer = LayerC1;
  ctx.AutoGroundPlane[LayerC1] = true;
  EXPECT_EQ(ObjektBoundsRect(ctx, *thermal), (TIntRect{-14333, -14333, 14333, 14333}));
}

TEST(ObjektBoundsRect, SmdPads) {
  TContext ctx;
  auto p = NewObjekt();
  InitSmdPad(*p, Pt(0, 0), 6000, 2000, LayerC1);
  p->Clearance = 1000;
  ctx.RotationAngle = 30;
  RotateObjekt(ctx, *p, Pt(0, 0));
  // Corners of the turned rectangle, worked out here: half extents 3000 and
  // 1000 turned by 30 degrees reach 3000 cos + 1000 sin and 3000 sin + 1000 cos.
  const double hx = 3000 * std::cos(Pi / 6) + 1000 * std::sin(Pi / 6);
  const double hy = 3000 * std::sin(Pi / 6) + 1000 * std::cos(Pi / 6);
  // The turned half extents are about 3098 and 2366. With the margin of 1500 that belongs to a
  // clearance of 1000 they give 4598 and 3866.
  const int32_t x = int32_t(std::nearbyint(hx)) + 1500, y = int32_t(std::nearbyint(hy)) + 1500;
  EXPECT_EQ(ObjektBoundsRect(ctx, *p), (TIntRect{-x, -y, x, y}));

  p->Thermal = true;
  ctx.ActiveLayer = LayerC1;
  ctx.AutoGroundPlane[LayerC1] = true;
  EXPECT_EQ(ObjektBoundsRect(ctx, *p), (TIntRect{-x - 667, -y - 667, x + 667, y + 667}));
  // The plane of C1 is still switched on here; the change of the active layer alone takes the
  // thermal reach away.
  ctx.ActiveLayer = LayerC2;  // another layer's ground plane does not touch it
  EXPECT_EQ(ObjektBoundsRect(ctx, *p), (TIntRect{-x, -y, x, y}));
}

TEST(ObjektBoundsRect, TracksZonesAndTexts) {
  TContext ctx;
  const std::vector<TFloatPoint> pts{Pt(0, 0), Pt(10000, 5000)};
  // Half of 3001 counts as 1500, and the clearance of 1000 makes it 2500 on each side of the
  // points.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePolyline(TRACK, pts, 3001, 1000)),
            (TIntRect{-2500, -2500, 12500, 7500}));
  // Half the width and the clearance would give 1000 here, but the rectangle keeps a margin of
  // 1200 around a hairline.
  EXPECT_EQ(ObjektBoundsRect(ctx, *MakePolyline(TRACK, pts, 1, 1000)),
            (TIntRect{-1200, -1200, 11200, 6200}));
  auto flat = MakePolyline(TRACK, pts, 3000, 1000);
  flat->Form = 2;
  // Flat ends have corners that reach further than round ones, so the margin is 3500 instead of
  // the 2500 of a round-ended track this wide.
  EXPECT_EQ(ObjektBoundsRect(ctx, *flat), (TIntRect{-3500, -3500, 13500, 8500}));
  auto zone = MakePolyline(ZONE, pts, 3000, 1000);
  zone->Form = 2;  // zones have no flat ends
  EXPECT_EQ(ObjektBoundsRect(ctx, *zone), (TIntRect{-2500, -2500, 12500, 7500}));

  auto text = NewObjekt();
  InitText(*text, Pt(0, 0), "T", 0, 10000, 1, 1, LayerS1, false, false);
  // A text is measured by its strokes, so without any it has an empty rectangle.
  EXPECT_EQ(ObjektBoundsRect(ctx, *text), (TIntRect{}));
  text->Strokes.push_back(MakePolyline(TRACK, {Pt(0, 0), Pt(1000, 0)}, 1500, 0));
  text->Strokes.push_back(MakePolyline(TRACK, {Pt(5000, 5000), Pt(6000, 5000)}, 500, 0));
  // Each stroke is widened by its own half width before they are joined: 750 around the first
  // gives -750, and 250 around the second gives 6250 and 5250.
  EXPECT_EQ(ObjektBoundsRect(ctx, *text), (TIntRect{-750, -750, 6250, 5250}));

  auto tt = NewObjekt();
  tt->Kind = TTFTEXT;
  tt->Pos = Pt(100, 50);
  tt->Size = Pt(-20, 300);
  tt->Clearance = 10;
  // Size holds the opposite corner here, not a width and height. The corners may come in either
  // order: x runs from 100 to -20, is sorted, and then gets the clearance of 10 on both sides.
  EXPECT_EQ(ObjektBoundsRect(ctx, *tt), (TIntRect{-30, 40, 110, 310}));
}

TEST(ObjektBoundsRect, DiagonalFlatEndWithoutClearanceIsCovered) {
  // A square end of a 45-degree track reaches half the width times sqrt 2
  // beyond the end point along each axis.
  auto p = MakePolyline(TRACK, {Pt(0, 0), Pt(100000, 100000)}, 20000, 0);
  p->Form = 3;
  const TIntRect r = ObjektBoundsRect(TContext{}, *p);
  // About 14142. A round end would reach only 10000, so bounds made from half the width alone
  // would cut off the corners.
  const double reach = 10000 * std::sqrt(2.0);
  EXPECT_GE(r.Bottom, 100000 + reach);
  EXPECT_GE(r.Right, 100000 + reach);
  EXPECT_LE(r.Left, -reach);
  EXPECT_LE(r.Top, -reach);
}

// The cheap rectangle must hold the exact outline of every kind.
TEST(ObjektBoundsRect, CoversTheOutline) {
  TContext ctx;
  ctx.RotationAngle = 33;
  ctx.ActiveLayer = LayerC1;
  ctx.AutoGroundPlane[LayerC1] = true;
  std::vector<TObjektPtr> objs;
  // Steps through the pad shapes by number, so it relies on their constants being consecutive from
  // PadRound to PadRectV.
  for (uint8_t shape = PadRound; shape <= PadRectV; ++shape) {
    auto p = MakePad(shape, 0);
    RotateObjekt(ctx, *p, p->Pos);
    objs.push_back(std::move(p));
    auto t = MakePad(shape, 3000);
    t->Thermal = true;
    // Sets all 32 bits of the spoke mask, so the outline gets as many spokes as the mask can ask
    // for and the rectangle has to hold them.
    t->Spokes = int32_t(0xFFFFFFFF);
    RotateObjekt(ctx, *t, t->Pos);
    objs.push_back(std::move(t));
  }
  auto smd = NewObjekt();
  InitSmdPad(*smd, Pt(500, 500), 6000, 2000, LayerC1);
  // Turned about the origin instead of its own centre, so the pad is moved as well as rotated.
  RotateObjekt(ctx, *smd, Pt(0, 0));
  objs.push_back(std::move(smd));
  for (uint8_t form : {0, 1, 2, 3}) {
    auto t = MakePolyline(TRACK, {Pt(0, 0), Pt(30000, 30000), Pt(50000, 20000)}, 8000, 0);
    t->Form = form;
    objs.push_back(std::move(t));
  }
  // A single point of zero width is the smallest track there is; its rectangle must still lie
  // around the point.
  objs.push_back(MakePolyline(TRACK, {Pt(5, 5)}, 0, 0));
  objs.push_back(MakePolyline(ZONE, {Pt(0, 0), Pt(30000, 0), Pt(0, 20000)}, 2500, 0));
  for (const auto& a : {std::array<int32_t, 2>{0, 0}, {350000, 10000}, {100000, 260000}})
    objs.push_back(MakeCircle(Pt(7000, 8000), 40000, 20000, a[0], a[1], 0));
  for (const auto& p : objs) {
    SCOPED_TRACE(testing::Message() << "kind " << int(p->Kind) << " form " << int(p->Form));
    // The 2 units of tolerance absorb the rounding of the two calculations.
    ExpectCovers(ObjektBoundsRect(ctx, *p), ObjektBounds(ctx, *p), 2);
  }
}

}  // namespace
