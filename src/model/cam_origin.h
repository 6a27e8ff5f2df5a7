#pragma once
// Manufacturing outputs are measured from the user origin (setting
// "CAM_Nullpunkt"): while they write, every object is moved so that the user
// origin lies on the lower-left board corner.

#include "model/context.h"
#include "model/geometry_snapshot.h"
#include "model/objekt.h"
#include "model/types.h"

// The user origin with CamOrigin, otherwise the lower-left board corner.
TIntPoint GetCamOrigin(const TContext& ctx);

// Nothing without CamOrigin.
void ShiftToCamOrigin(const TContext& ctx, TObjektList& list);
void ShiftFromCamOrigin(const TContext& ctx, TObjektList& list);

// Shifts for the life of an output and always puts every object back where
// it was, also when the output throws. The positions are restored as saved:
// moving there and back in single precision would drift.
class TCamOriginShift {
 public:
  TCamOriginShift(const TContext& ctx, TObjektList& list);
  ~TCamOriginShift();
  TCamOriginShift(const TCamOriginShift&) = delete;
  TCamOriginShift& operator=(const TCamOriginShift&) = delete;

 private:
  TTemporaryChange marked_;  // first: the objects stay marked until restored
  TGeometrySnapshot saved_;
};
