#pragma once
// Geometry on one object: transforms, pad and SMD outlines, reference points,
// bounds, edit handles, grow and shrink, and the object predicates.

#include <array>
#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

// Transforms.
void MoveObjekt(TObjekt& p, double dx, double dy);
// Clockwise by ctx.RotationAngle about centre.
void RotateObjekt(const TContext& ctx, TObjekt& p, TFloatPoint centre);
void MirrorObjektHorz(TObjekt& p, TFloatPoint c);  // about x = c.X
void MirrorObjektVert(TObjekt& p, TFloatPoint c);  // about y = c.Y

// Pads and SMD pads.
TPointList PadOutlinePoints(TFloatPoint pos, int32_t grow, double radius, uint8_t shape);
double PadRotation(const TObjekt& p);  // degrees [0, 360), clockwise
uint8_t PadShapeForAngle(uint8_t shape, double angle);
void RebuildPadOutline(TObjekt& p, int shape, int32_t grow);
double SmdRotation(const TObjekt& p);  // degrees, clockwise
std::array<TFloatPoint, 4> SmdCorners(TFloatPoint pos, double w, double h);
void SetSmdSize(TObjekt& p, double w, double h);

// Reference points.
TFloatPoint ObjektCenter(const TContext& ctx, const TObjekt& p, TFloatPoint fallback = {});
TIntPoint ObjektAnchor(const TContext& ctx, const TObjekt& p);
TFloatPoint ObjektSnapPoint(const TContext& ctx, const TObjekt& p, TFloatPoint pt);
TFloatPoint ArcPoint(const TObjekt& p, double angle, double radius);
TFloatPoint ArcMidPoint(const TObjekt& p, double angle);
int ArcAngleOfPoint(const TObjekt& p, TFloatPoint pt);
TFloatPoint SegmentMidpoint(const TObjekt& p, int i);

// Bounds.
TIntRect PointsBounds(const TObjekt& p);
void NormalizeBoundsRect(TIntRect& r);
TIntRect ObjektBoundsRect(const TContext& ctx, const TObjekt& p);

// Edit handles: a vertex index, HandleSegmentBase + segment index for a segment
// midpoint, 0/1 for an arc's start/stop, or -1.
inline constexpr int HandleSegmentBase = 10000;
int HandleAtPoint(const TObjekt& p, TIntPoint pt, double zoom);
// Handle codes as returned by HandleAtPoint, decoded without the ambiguity of
// vertex indexes at or above HandleSegmentBase.
struct THandle {
  enum Kind { None, Vertex, Segment, ArcStart, ArcStop } kind = None;
  int index = -1;
};
THandle FindHandle(const TObjekt& p, TIntPoint pt, double zoom);

// Grow and shrink in place by a (units, the full enlargement of the width).
void GrowObjekt(TObjekt& p, int32_t a);
void ShrinkObjekt(TObjekt& p, int32_t a);

// Grows an object for a scope and always shrinks it back.
class TGrowGuard {
 public:
  TGrowGuard(TObjekt& p, int32_t a) : p_(p), a_(a) { GrowObjekt(p_, a_); }
  ~TGrowGuard() { ShrinkObjekt(p_, a_); }
  TGrowGuard(const TGrowGuard&) = delete;
  TGrowGuard& operator=(const TGrowGuard&) = delete;

 private:
  TObjekt& p_;
  int32_t a_;
};

// Predicates.
bool IsCopperCutout(const TObjekt& p);
bool IsThroughPad(const TObjekt& p);
bool HasMaskOpening(const TObjekt& p);
bool IsMaskOnlyZone(const TObjekt& p);
bool IsHoleOnly(const TObjekt& p);
bool IsBauteilName(const TObjekt& p);
bool IsBauteilValue(const TObjekt& p);
bool IsHiddenLabel(const TObjekt& p);
bool IsFlatEnd(const TObjekt& p, bool atStart);
bool HasGroundPlaneThermal(const TContext& ctx, const TObjekt& p);
