#pragma once
// The outline polygon of an object: the one shape used for hit tests,
// connectivity, the design-rule check, the router and bounds.

#include <array>
#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/polygon32.h"
#include "model/types.h"

// Units to 16.16 millimetres times scale.
TFixed UnitsToFixed(double v, double scale);
TFixedPoint UnitsToFixedPoint(double x, double y, double scale);

TPolygon32 ObjektOutline(const TContext& ctx, const TObjekt& p, double scale);
// The outline at scale 1.0, kept on the object and rebuilt when the object or
// a context value that shapes it has changed.
const TPolygon32& CachedObjektOutline(const TContext& ctx, const TObjekt& p);
// Fingerprint of everything ObjektOutline reads; equal keys, equal outlines.
uint64_t OutlineInputsKey(const TContext& ctx, const TObjekt& p, double scale);

TIntRect ObjektBounds(const TContext& ctx, const TObjekt& p);
// onScreen: grown by three device pixels and tested at the view's zoom, as a
// click on the board view.
bool ObjektContainsPoint(const TContext& ctx, TObjekt& p, TIntPoint pt, bool onScreen);
bool MaskZoneContainsPoint(const TContext& ctx, TObjekt& p, TIntPoint pt, bool onScreen);

std::array<TIntPoint, 18> TrackSegmentPolygon(const TObjekt& p, TFloatPoint a, TFloatPoint b,
                                              double scale);

// Thermal spokes.
std::array<TFloatPoint, 4> PadThermalSpoke(const TObjekt& p, int direction, double padAngle);
// The same with the outer radius given (the outline raises it by the pad's DRC
// enlargement) and print-mode lengths in ctx.PrintUnitScale.
std::array<TFloatPoint, 4> PadThermalSpoke(const TContext& ctx, const TObjekt& p, int direction,
                                           double padAngle, double radius);
std::array<TFloatPoint, 4> SmdThermalSpoke(const TContext& ctx, const TObjekt& p, int direction,
                                           double smdAngle);
uint8_t GetThermalMask(const TObjekt& p, uint8_t layer);
void SetThermalMask(TObjekt& p, uint8_t layer, uint8_t mask);
bool HasThermalSpoke(const TObjekt& p, int direction, uint8_t layer);

// Polygon tests; polygons are read as floats v / 65536, rectangles and points
// are in the same scale.
void NormalizeFloatRect(TFloatRect& r);
bool RectTouchesPolygon(TFloatRect r, const TPolygon32& poly);
bool PolygonInsidePolygon(const TPolygon32& a, const TPolygon32& b);
bool PolygonsOverlap(const TPolygon32& a, const TPolygon32& b);
bool SegmentCrossesPolygon(TFloatPoint s1, TFloatPoint s2, const TPolygon32& poly);
void SegmentPolygonIntersections(TFloatPoint s1, TFloatPoint s2, const TPolygon32& poly,
                                 std::vector<TFloatPoint>& list);
std::vector<TFloatPoint> PolygonIntersectionPoints(const TPolygon32& a, const TPolygon32& b);
