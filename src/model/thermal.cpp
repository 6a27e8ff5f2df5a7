// Thermal spokes of pads and SMD pads, and the spoke bytes that switch them.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr double DegPerRad = 180 / std::numbers::pi;
constexpr double RadPerDeg = std::numbers::pi / 180;
// Print units per board unit when no context is at hand; it never changes.
constexpr double DefaultPrintUnitScale = 0.1;

bool IsDiagonal(int d) { return d == 2 || d == 4 || d == 6 || d == 8; }

// Degrees of the corner direction of a box with half extents (x, y); a box of
// no size has its corner at 45 degrees rather than at NaN.
double CornerAngle(double y, double x) {
  if (x == 0 && y == 0) return 45;
  return std::atan(y / x) * DegPerRad;
}

// Diagonal spokes aim at the corner of the shape grown by the clearance.
double AngleCorrection(int d, double u) {
  if (d == 2 || d == 6) return 45 - u;
  if (d == 4 || d == 8) return u - 45;
  return 0;
}

double SpokeExtra(const TObjekt& p, double printUnitScale) {
  return p.PrintMode ? 500 * printUnitScale : 500;
}

// The bar of half width s and length l from the centre along +y, turned
// clockwise into direction d.
std::array<TFloatPoint, 4> SpokeCorners(TFloatPoint centre, double s, double l, int d, double angle) {
  const double x = centre.X, y = centre.Y;
  std::array<TFloatPoint, 4> c{MakeFloatPoint(x - s, y), MakeFloatPoint(x - s, y + l),
                               MakeFloatPoint(x + s, y + l), MakeFloatPoint(x + s, y)};
  const double turn = (d - 1) * 45.0 + angle;
  for (TFloatPoint& pt : c) pt = RotatePoint(pt, centre, -turn);
  return c;
}

// Byte index of a copper layer in a pad's spoke word, or -1.
int PadSpokeByte(uint8_t layer) {
  switch (layer) {
    case LayerC1: return 0;
    case LayerC2: return 1;
    case LayerI1: return 2;
    case LayerI2: return 3;
    default: return -1;
  }
}

std::array<TFloatPoint, 4> PadSpoke(const TObjekt& p, int d, double padAngle, double radius,
                                    double printUnitScale) {
  if (d < 1 || d > 8) return {p.Pos, p.Pos, p.Pos, p.Pos};
  const double r = radius;
  const double x = (p.Form >= 4 && p.Form <= 6) ? 2 * r : r;
  const double y = (p.Form >= 7 && p.Form <= 9) ? 2 * r : r;
  const double s = (r / 1.5 / 100 * p.SpokeWidth) / 2;
  const double c = p.Clearance;
  double l = 0, q = 0;
  if (d == 1 || d == 5) {
    l = c + y;
  } else if (d == 3 || d == 7) {
    l = c + x;
  } else {
    const double u = CornerAngle(c + y, c + x);
    q = AngleCorrection(d, u);
    if (p.Form == PadRound || p.Form == PadOctagon) {
      l = x + c;
    } else if (p.Form == PadSquare || p.Form == PadRectH || p.Form == PadRectV) {
      l = std::sqrt((y + c) * (y + c) + (x + c) * (x + c));
    } else {
      // Octagons and ovals: to the cut corner, corrected for the spoke's width.
      l = (x + c) / std::cos(u * RadPerDeg) -
          (c + std::min(x, y)) * 0.585 / std::sin((180 - u - 45) * RadPerDeg) * 0.707 +
          s / std::tan((180 - std::abs(q) - 90) * RadPerDeg);
    }
  }
  if (!std::isfinite(l)) l = 0;
  l += SpokeExtra(p, printUnitScale);
  return SpokeCorners(p.Pos, s, l, d, padAngle + q);
}

}  // namespace

std::array<TFloatPoint, 4> PadThermalSpoke(const TContext& ctx, const TObjekt& p, int direction,
                                           double padAngle, double radius) {
  return PadSpoke(p, direction, padAngle, radius, ctx.PrintUnitScale);
}

std::array<TFloatPoint, 4> PadThermalSpoke(const TObjekt& p, int direction, double padAngle) {
  return PadSpoke(p, direction, padAngle, p.Size.X, DefaultPrintUnitScale);
}

std::array<TFloatPoint, 4> SmdThermalSpoke(const TContext& ctx, const TObjekt& p, int d, double smdAngle) {
  const TFloatPoint centre = p.Points.size() >= 3 ? ObjektCenter(ctx, p, p.Pos) : p.Pos;
  if (d < 1 || d > 8) return {centre, centre, centre, centre};
  const double w = RoundHalfEven(std::min(p.Size.X, p.Size.Y) / 3.0 / 100 * p.SpokeWidth);
  const double c = p.Clearance;
  const double hx = p.Size.X / 2.0 + c;
  const double hy = p.Size.Y / 2.0 + c;
  double l = 0, q = 0;
  if (d == 1 || d == 5) {
    l = hy;
  } else if (d == 3 || d == 7) {
    l = hx;
  } else if (IsDiagonal(d)) {
    l = std::sqrt(hy * hy + hx * hx);
    q = AngleCorrection(d, CornerAngle(hy, hx));
  }
  if (!std::isfinite(l)) l = 0;
  l += SpokeExtra(p, ctx.PrintUnitScale);
  return SpokeCorners(centre, w / 2, l, d, smdAngle + q);
}

uint8_t GetThermalMask(const TObjekt& p, uint8_t layer) {
  const uint32_t spokes = uint32_t(p.Spokes);
  if (p.Kind == SMDPAD) return uint8_t(spokes & 0xFF);
  if (p.Kind != PAD) return 0;
  const int i = PadSpokeByte(layer);
  return i < 0 ? 0 : uint8_t(spokes >> (8 * i));
}

void SetThermalMask(TObjekt& p, uint8_t layer, uint8_t mask) {
  uint32_t spokes = uint32_t(p.Spokes);
  int i = -1;
  if (p.Kind == SMDPAD) i = 0;
  else if (p.Kind == PAD) i = PadSpokeByte(layer);
  if (i < 0) return;
  spokes = (spokes & ~(0xFFu << (8 * i))) | (uint32_t(mask) << (8 * i));
  p.Spokes = int32_t(spokes);
}

bool HasThermalSpoke(const TObjekt& p, int direction, uint8_t layer) {
  if (direction < 1 || direction > 8) return false;
  return (GetThermalMask(p, layer) >> (direction - 1)) & 1;
}
