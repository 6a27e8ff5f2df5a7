/*
 * Moves all objects of a list by one offset that depends on the user origin and board height; the
 * guard class saves their geometry first and restores it on destruction.
 */
#include "model/cam_origin.h"

#include "model/objekt_geometry.h"

namespace {

// The move that takes the user origin onto the lower-left corner (0, -height).
void Shift(const TContext& ctx, TObjektList& list, double sign) {
  if (!ctx.CamOrigin) return;
  const TIntPoint o = GetCamOrigin(ctx);
  const double dx = -double(o.X) * sign;
  // With height 1000 and origin (200, -700), sign 1 gives dx -200 and dy -300, landing on (0,
  // -1000).
  const double dy = -(double(o.Y) + ctx.BoardHeight) * sign;
  for (TObjektPtr& p : list) MoveObjekt(*p, dx, dy);
}

}  // namespace

TIntPoint GetCamOrigin(const TContext& ctx) {
  if (ctx.CamOrigin) return ctx.UserOrigin;
  return {0, -ctx.BoardHeight};
}

void ShiftToCamOrigin(const TContext& ctx, TObjektList& list) { Shift(ctx, list, 1.0); }

void ShiftFromCamOrigin(const TContext& ctx, TObjektList& list) { Shift(ctx, list, -1.0); }

TCamOriginShift::TCamOriginShift(const TContext& ctx, TObjektList& list) : marked_(ctx) {
  if (!ctx.CamOrigin) return;
  // Saving must precede the shift, or the destructor would restore moved positions.
  for (TObjektPtr& p : list) saved_.Save(*p);
  ShiftToCamOrigin(ctx, list);
}

TCamOriginShift::~TCamOriginShift() { saved_.Restore(); }
