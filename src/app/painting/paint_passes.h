#pragma once
// The passes of one paint and the small rules they share. Internal to the
// painting code; tests reach single passes through here.

#include <QRect>
#include <QTransform>
#include <cstdint>

#include "app/painting/paint_scene.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

namespace painting {

// Layer visibility as the passes see it: the macro preview and a paint
// without a board show every layer.
bool LayerShown(const TPaintScene& s, uint8_t layer);
bool ObjektShown(const TPaintScene& s, const TObjekt& p);
bool OnShownLayer(const TPaintScene& s, const TObjekt& p, uint8_t layer);

// SetWorldMapping for a canvas whose pixel (0, 0) is the target's: board units
// to the same pixels WorldToScreen gives.
QTransform BoardMapping(const TContext& ctx);
// Pixels of the target to the board rectangle they show, normalised, one unit
// larger on every side so that rounding never loses an edge.
TIntRect DeviceToBoardRect(const TContext& ctx, const QRect& device);

// Fills s.Buckets from s.Objekts.
void SortIntoPasses(TPaintScene& s);

// Layer pass: the unselected objects of the layer that are no through pads and
// no mask-only zones (in the solder-mask view: no mask opening either).
// Returns whether it drew anything.
bool LayerPass(TPaintScene& s, uint8_t layer);
void ThroughPadPass(TPaintScene& s);
void MaskOnlyPass(TPaintScene& s);
// Objects with a mask opening and mask-only zones; layer 0: all visible ones,
// else those on the visible layer.
void MaskOpeningPass(TPaintScene& s, uint8_t layer);
void SelectionPass(TPaintScene& s);
void DrillHolePass(TPaintScene& s);
// Sets ctx.SingleSelection (except in the autoroute tool and the macro
// preview) and draws the handles of a single selected track, zone or circle.
void HandlePass(TPaintScene& s);

// Photo view: the anti-aliased layer order, and the plain photo painter.
void PaintPhotoLayersAa(TPaintScene& s);
void PaintPhotoGdi(TPaintScene& s);

// Mirrors a display copy for the bottom photo view (about the board's
// vertical centre line; arcs keep their extent).
void MirrorForPhotoView(const TContext& ctx, TObjekt& copy);

}  // namespace painting
