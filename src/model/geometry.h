#pragma once
// Small helpers on board points, angles, spoke bytes, colours and lengths.
// Angles are degrees unless stated; "counter-clockwise" is meant with y up.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/color.h"
#include "model/context.h"
#include "model/types.h"

TFloatPoint MakeFloatPoint(double x, double y);
inline TIntPoint RoundPoint(TFloatPoint p) { return {RoundHalfEven(p.X), RoundHalfEven(p.Y)}; }
TFloatPoint ToFloatPoint(TIntPoint p);
TFloatPoint PixelCenter(TFloatPoint p);

// Counter-clockwise by angle degrees about centre.
TFloatPoint RotatePoint(TFloatPoint p, TFloatPoint centre, double angle);
void RotatePoints(std::span<TFloatPoint> list, TFloatPoint centre, double angle);

// Radians in [0, 2pi), clockwise from +x (y up); the axis directions are exact.
double PointAngle(TFloatPoint a, TFloatPoint b);
double PointDistance(TFloatPoint a, TFloatPoint b);
// b - (b - a) * f per axis.
TFloatPoint InterpolatePoint(TFloatPoint a, TFloatPoint b, double fx, double fy);
// The w x h rectangle with the centre and rotation of a four-corner outline.
std::array<TFloatPoint, 4> RotatedRectCorners(const std::array<TFloatPoint, 4>& corners, double w,
                                              double h);
// Determinant method; parallel or degenerate segments give false; ends count.
bool SegmentIntersection(TFloatPoint a1, TFloatPoint a2, TFloatPoint b1, TFloatPoint b2,
                         TFloatPoint& result);

bool SamePoint(TIntPoint a, TIntPoint b);
bool PointsNear(TIntPoint a, TIntPoint b, int32_t tol);
bool SameFloatPoint(TFloatPoint a, TFloatPoint b);
bool FloatPointsNear(TFloatPoint a, TFloatPoint b, double tol);

// Thermal-spoke byte permutations.
uint8_t RotateLayerByte(uint8_t b);
uint8_t MirrorLayerBitsA(uint8_t b);  // bits 0<->4, 1<->3, 5<->7
uint8_t MirrorLayerBitsB(uint8_t b);  // bits 1<->7, 2<->6, 3<->5

// Colours.
TColor LayerColor(const TContext& ctx, int layer);
TColor InvertColor(TColor c);
bool IsDarkBackground(const TContext& ctx);
TColor HighlightColor(const TContext& ctx);

// "1.270 mm" / "50.0 mil"; decimals < 0 means 1 in mil, 3 in mm. The decimal
// separator is the user's locale's, as everywhere the user reads a length.
std::string FormatLength(const TContext& ctx, double value, int decimals = -1);

// Size in bytes, 0 when it cannot be taken; throws std::system_error when the
// file cannot be opened.
int64_t FileSizeOf(const std::string& fileName);
