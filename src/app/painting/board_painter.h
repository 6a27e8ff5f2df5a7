#pragma once
// The board view's paint pipeline: which surfaces are painted, in which order,
// which objects each pass draws, how the active layer orders the layers and
// how the photo view changes that order. Two painters behind one entry: the
// anti-aliased one (ctx.Antialiasing, into ctx.Agg's off-screen bitmap) and the
// plain one (a TGdiCanvas in board units), for every render target
// (ctx.ScreenMode, set by the caller around the call).
//
// Painting never changes the board: the bottom photo view draws mirrored
// copies, and the clip cache lives in the paint, not in the objects. It does
// set the shared paint state of the context (SingleSelection,
// CurrentLayerColor, PhotoBoardColor) as the object painters expect.
//
// When ctx.Agg is null the anti-aliased painter uses a state of its own for
// the call.

#include <QImage>
#include <array>
#include <cstdint>

#include "app/painting/paint_scene.h"
#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"

class TGdiCanvas;

// Seven layer numbers, the active side last (on top).
std::array<uint8_t, 7> GetLayerDrawOrder(const TContext& ctx);

// The whole picture of a list on an image (PaintView): the export bitmap
// (ScreenExportBitmap) and any other target that shows the board with its
// background. The image keeps its size; it must be 32-bit.
void PaintView(TContext& ctx, const TViewOptions& options, const TPlatine* board,
               TObjektList& list, QImage& target);

// The objects of a list on an image (PaintObjects): dialog previews
// (ScreenDialogPreview), the macro preview (ScreenMacroPreview). The
// anti-aliased painter fills the image's background first, as its frame does;
// the plain one draws over what is there.
void PaintObjects(TContext& ctx, const TViewOptions& options, const TPlatine* board,
                  TObjektList& list, QImage& target);

// The plain painter's object passes on any canvas (printing, metafiles,
// connectivity bitmaps); the canvas has the board mapping already. Runs with
// Antialiasing off whatever the context says.
void PaintObjects(TContext& ctx, const TViewOptions& options, const TPlatine* board,
                  TObjektList& list, TGdiCanvas& canvas);
