/*
 * Turns board objects into fixed-point polygons and answers bounds and hit questions from them.
 * ObjektOutline gathers filled area, thermal spokes and contour parts as separate sub-polygons, in
 * 16.16 millimetres times a scale. CachedObjektOutline keeps the scale 1.0 result on the object
 * under a key from OutlineInputsKey and serves bounds and off-screen hits. On-screen hits build a
 * fresh polygon at the view's zoom while the object is temporarily grown, so they bypass the
 * cache.
 */
#include "model/outline.h"

#include <bit>
#include <cmath>
#include <span>

#include "model/contour.h"
#include "model/objekt_geometry.h"

namespace {

// FNV-style word hash: each step is a bijection of the running value, so a
// change of any single input word always changes the key.
class TKeyHasher {
 public:
  void Add(uint64_t w) { h_ = (h_ ^ w) * 0x100000001B3ull; }
  void Add(float v) { Add(uint64_t(std::bit_cast<uint32_t>(v))); }
  void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
  // Packs both coordinates into one word, X in the high half, so (1, 2) and (2, 1) differ. Bit
  // patterns count: 0.0 and -0.0 merely cause a needless rebuild.
  void Add(TFloatPoint p) {
    Add(uint64_t(std::bit_cast<uint32_t>(p.X)) << 32 | std::bit_cast<uint32_t>(p.Y));
  }
  void AddInt(int64_t v) { Add(uint64_t(v)); }
  void Add(std::span<const TFloatPoint> pts) {
    Add(uint64_t(pts.size()));
    for (const TFloatPoint& p : pts) Add(p);
  }
  uint64_t Finish() const {  // final avalanche so that near keys spread
    uint64_t k = h_;
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return k;
  }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

bool ValidZoom(double zoom) { return std::isfinite(zoom) && zoom > 0; }

void AddParts(TPolygon32& poly, const TContourParts& parts, double scale) {
  for (const TContourPart& part : parts) {
    for (const TContourPoint& pt : part) poly.Add(UnitsToFixedPoint(pt.X, pt.Y, scale));
    poly.NewLine();
  }
}

void AddCorners(TPolygon32& poly, const std::array<TFloatPoint, 4>& corners, double scale) {
  for (const TFloatPoint& c : corners) poly.Add(UnitsToFixedPoint(c.X, c.Y, scale));
  poly.NewLine();
}

// Bit d - 1 of the mask stands for direction d, so a mask of 5 (binary 101) adds spokes 1 and 3.
// The point counts are tested before the rotation is derived.
void AddThermalSpokes(const TContext& ctx, const TObjekt& p, double scale, TPolygon32& poly) {
  if (ctx.OmitThermalSpokes || !HasGroundPlaneThermal(ctx, p)) return;
  if (p.Kind == PAD && p.Points.size() >= 2) {
    const double angle = PadRotation(p);
    const double radius = p.Size.X + (ctx.DrcEnlargeOutlines ? p.DrcEnlargement : 0);
    const uint8_t mask = GetThermalMask(p, ctx.ActiveLayer);
    for (int d = 1; d <= 8; ++d)
      if (mask >> (d - 1) & 1) AddCorners(poly, PadThermalSpoke(ctx, p, d, angle, radius), scale);
  } else if (p.Kind == SMDPAD && p.Points.size() >= 4) {
    const double angle = SmdRotation(p);
    const uint8_t mask = GetThermalMask(p, ctx.ActiveLayer);
    for (int d = 1; d <= 8; ++d)
      if (mask >> (d - 1) & 1) AddCorners(poly, SmdThermalSpoke(ctx, p, d, angle), scale);
  }
}

bool OutlineContains(const TPolygon32& poly, TIntPoint pt, double scale) {
  return poly.PtInPolygon(UnitsToFixedPoint(pt.X, pt.Y, scale));
}

}  // namespace

// 10000 units make one millimetre: 25400 units at scale 1 are 2.54 mm, or 166461.44, rounded to
// 166461. The scaled result must stay within 32768 mm to fit a TFixed.
TFixed UnitsToFixed(double v, double scale) { return RoundHalfEven(scale * v / 10000 * 65536); }

TFixedPoint UnitsToFixedPoint(double x, double y, double scale) {
  return {UnitsToFixed(x, scale), UnitsToFixed(y, scale)};
}

TPolygon32 ObjektOutline(const TContext& ctx, const TObjekt& p, double scale) {
  TPolygon32 poly;
  if (IsHiddenLabel(p)) return poly;
  if (p.Kind == ZONE) {  // the filled area
    for (const TFloatPoint& v : p.Points) poly.Add(UnitsToFixedPoint(v.X, v.Y, scale));
    poly.NewLine();
  }
  TContourParts parts;
  // A mask-only zone keeps just its filled area here; MaskZoneContainsPoint tests its border
  // separately.
  if (!IsMaskOnlyZone(p)) ObjektContourParts(ctx, p, parts);
  AddThermalSpokes(ctx, p, scale, poly);
  AddParts(poly, parts, scale);
  return poly;
}

// Whatever ObjektOutline newly comes to read must be added here as well, or CachedObjektOutline
// returns a stale polygon.
uint64_t OutlineInputsKey(const TContext& ctx, const TObjekt& p, double scale) {
  TKeyHasher h;
  h.Add(scale);
  h.AddInt(p.Kind);
  h.Add(p.Pos);
  h.Add(p.Size);
  h.AddInt(p.Width);
  h.AddInt(p.Layer);
  h.AddInt(p.Form);
  h.AddInt(p.Spokes);
  h.AddInt(p.Clearance);
  h.AddInt(int64_t(p.Fill) | int64_t(p.Thermal) << 1 | int64_t(p.Via) << 2 | int64_t(p.MaskOnly) << 3 |
           int64_t(p.PrintMode) << 4);
  h.AddInt(p.SpokeWidth);
  h.AddInt(p.DrcEnlargement);
  h.Add(p.Points);
  h.Add(uint64_t(p.Strokes.size()));
  for (const TObjektPtr& s : p.Strokes) {
    if (!s) continue;
    h.AddInt(s->Width);
    h.Add(s->Points);
  }
  h.AddInt(int64_t(ctx.OmitThermalSpokes) | int64_t(ctx.DrcEnlargeOutlines) << 1 |
           int64_t(ctx.DrcOutlineMode) << 2 | int64_t(ctx.ConnTestActive) << 3 |
           int64_t(ctx.InnerLayers) << 4);
  uint64_t planes = 0;
  for (std::size_t i = 0; i < ctx.AutoGroundPlane.size(); ++i)
    planes |= uint64_t(ctx.AutoGroundPlane[i]) << i;
  h.AddInt(int64_t(planes) | int64_t(ctx.ActiveLayer) << 16);
  h.Add(ctx.DrcCornerCut);
  h.Add(ctx.PrintUnitScale);
  return h.Finish();
}

// The key is recomputed on each call and stored only after a successful rebuild, so polygon and
// key stay a pair. A later rebuild overwrites the polygon in place, changing what earlier
// references show.
const TPolygon32& CachedObjektOutline(const TContext& ctx, const TObjekt& p) {
  const uint64_t key = OutlineInputsKey(ctx, p, 1.0);
  if (!p.Outline) {
    p.Outline = std::make_unique<TPolygon32>(ObjektOutline(ctx, p, 1.0));
  } else if (p.OutlineKey != key) {
    *p.Outline = ObjektOutline(ctx, p, 1.0);
  } else {
    return *p.Outline;
  }
  p.OutlineKey = key;
  return *p.Outline;
}

// An empty outline gives an all-zero rectangle. The fixed value 166461 is 2.539993 mm and rounds
// back to 25400 units.
TIntRect ObjektBounds(const TContext& ctx, const TObjekt& p) {
  const TPolygon32& poly = CachedObjektOutline(ctx, p);
  if (poly.Empty()) return {};
  const TFixedRect r = poly.GetBoundsRect();
  // Back through single precision, as the bounds have always been reported.
  auto units = [](TFixed v) { return RoundHalfEven(double(float(v / FixedOne)) * 10000); };
  return {units(r.Left), units(r.Top), units(r.Right), units(r.Bottom)};
}

bool ObjektContainsPoint(const TContext& ctx, TObjekt& p, TIntPoint pt, bool onScreen) {
  if (!onScreen || !ValidZoom(ctx.ViewZoom)) return OutlineContains(CachedObjektOutline(ctx, p), pt, 1.0);
  // Three device pixels of slack around the object, tested at the view's zoom.
  TGrowGuard grow(p, RoundHalfEven(3 / ctx.ViewZoom));
  return OutlineContains(ObjektOutline(ctx, p, ctx.ViewZoom), pt, ctx.ViewZoom);
}

bool MaskZoneContainsPoint(const TContext& ctx, TObjekt& p, TIntPoint pt, bool onScreen) {
  if (!IsMaskOnlyZone(p)) return false;
  const bool screen = onScreen && ValidZoom(ctx.ViewZoom);
  const double scale = screen ? ctx.ViewZoom : 1.0;
  // The border of a mask opening is picked as a 0.4 mm line, whatever its width.
  TScopedValue<int32_t> width(p.Width, 4000);
  // Must follow the width override, so that the growth applies to the 0.4 mm line; the guards
  // unwind in reverse order.
  TGrowGuard grow(p, screen ? RoundHalfEven(3 / ctx.ViewZoom) : 0);
  TContourParts parts;
  ObjektContourParts(ctx, p, parts);
  TPolygon32 poly;
  AddParts(poly, parts, scale);
  return OutlineContains(poly, pt, scale);
}

// Points 0 to 8 form the half circle around a, 9 to 17 the one around b. For a = (0, 0), b =
// (10000, 0) and half width 1000, point 0 is (0, 1000), point 4 (-1000, 0), point 8 (0, -1000) and
// point 13 (11000, 0).
std::array<TIntPoint, 18> TrackSegmentPolygon(const TObjekt& p, TFloatPoint a, TFloatPoint b, double scale) {
  constexpr double DegToRad = 3.14159265358979323846 / 180;
  double w = p.Width / 2;
  if (w == 0) w = 1.0;
  // Keeps the half width at one device pixel or more, so thin tracks don't vanish; a scale of zero
  // or less skips this.
  if (scale > 0) w = std::max(w, 1 / scale);
  double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  double len = std::hypot(dx, dy);
  // Coinciding ends get an arbitrary direction, which avoids dividing by zero and yields a round
  // dot.
  if (len == 0) dx = 0, dy = 1, len = 1;
  // Angle of the direction from b back to a, in degrees.
  double t = dy >= 0 ? 270 : 90;
  if (dx != 0) {
    // atan covers only -90 to 90 degrees, so the signs pick the half: dx = dy = 1 gives 45 + 180 =
    // 225, dx = -1 with dy = 1 gives -45 + 360 = 315.
    t = std::atan(dy / dx) / DegToRad;
    if (dx > 0) t += 180;
    if (t < 0) t += 360;
  }
  const double nx = w * dy / len, ny = w * dx / len;
  auto at = [](TFloatPoint base, double ox, double oy) {
    return TIntPoint{RoundHalfEven(base.X + ox), RoundHalfEven(base.Y + oy)};
  };
  std::array<TIntPoint, 18> r;
  r[0] = at(a, -nx, ny);
  r[8] = at(a, nx, -ny);
  r[9] = at(b, nx, -ny);
  r[17] = at(b, -nx, ny);
  for (int i = 1; i <= 7; ++i) {
    const double phi = (t + i * 22.5) * DegToRad;
    const double ox = RoundHalfEven(w * std::sin(phi)), oy = RoundHalfEven(w * std::cos(phi));
    r[i] = at(a, ox, -oy);
    r[9 + i] = at(b, -ox, oy);
  }
  return r;
}
