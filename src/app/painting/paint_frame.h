#pragma once
// One paint of a list, for the view and for the public entries: which objects
// can show (the clip cache, with the mirrored copies of the bottom photo view)
// and the run of either painter on its target. Internal to the painting code.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

#include "app/painting/objekt_index.h"
#include "app/painting/paint_scene.h"
#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

namespace painting {

// What a paint is asked to do.
struct TPaintJob {
  const TPlatine* Board = nullptr;
  TObjektList* List = nullptr;
  // Bounds of List's objects, when the caller keeps them (else computed).
  const TObjektIndex* Index = nullptr;
  // Pixels of the target to get right (empty: all of it). Objects whose
  // bounds miss Near are left out: they cannot reach those pixels.
  QRect DeviceClip;
  bool UseNear = false;
  TIntRect Near{};
  // With UseNear: unselected objects must meet this smaller rectangle too
  // (they draw nothing beyond their bounds but edge pixels; selected ones
  // have handles).
  bool UseNearUnselected = false;
  TIntRect NearUnselected{};
  // With UseNear and Index: the objects (ascending indexes into List) whose
  // bounds may meet Near, found by the caller for many jobs at once; without
  // it the index is asked. More than those that meet is fine.
  const std::vector<uint32_t>* Candidates = nullptr;
  // The clip of the whole picture, board units (ignored in ScreenMode 1..3,
  // where every object counts as inside).
  TIntRect Clip{};
  // Plain painter on the main paint box (the background margin).
  bool MainPaintBox = false;
  // Anti-aliased painter: where the picture's pixel (0, 0) goes on the target.
  QPoint TargetOffset;
};

// Fills s.Objekts (and copies with the display copies it points into).
void CollectObjekts(TPaintScene& s, const TPaintJob& job, TObjektList& copies);

// The anti-aliased picture: one frame of ctx.Agg (or of a state of its own
// when there is none), sized by the ScreenMode, whose pixels inside
// job.DeviceClip are copied to target, moved by job.TargetOffset.
void RunAaPaint(TContext& ctx, const TViewOptions& options, const TPaintJob& job, QImage& target);

// The plain picture on an image through a canvas with the board mapping:
// PaintView (background, plane, grid, objects, overlays) or PaintObjects.
void RunGdiPaint(TContext& ctx, const TViewOptions& options, const TPaintJob& job, QImage& target,
                 bool wholeView);

// The passes of the plain painter on a canvas (PaintObjects).
void PaintObjectsGdi(TPaintScene& s);

}  // namespace painting
