#pragma once
// What lies under the objects of a board: the board area in its background
// colour, the automatic ground planes (the layer's copper over the whole
// board, cut back around every object by its clearance and tied to thermal
// pads by spokes) and the grid anchored at the user origin.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

#include "app/painting/paint_scene.h"
#include "model/color.h"
#include "model/context.h"
#include "model/types.h"

// Plain painter: fills the board rectangle in the background or ground-plane
// colour (and sets CurrentLayerColor for the spokes).
void PaintBoardBackground(TPaintScene& s);
// Plain painter: the clearance gaps and spokes of the one ground plane shown
// (the active layer's, or the viewed side's in the photo view).
void PaintGroundPlane(TPaintScene& s);
// Anti-aliased ground plane of one layer into ctx.Agg->AggBitmap. With
// compose the plane covers what was painted before, and its gaps show it.
void PaintGroundPlaneLayer(TPaintScene& s, uint8_t layer, bool compose);

// Where a pixel of the picture equals the background colour exactly, the
// pixel of below is taken instead (the colour-keyed copy), inside area.
void ComposeOverBackground(QImage& picture, const QImage& below, TColor background,
                           const QRect& area);

// The grid, on a 32-bit image whose pixel (0, 0) shows the board at scrollPos
// (device pixels): lines or dots of ctx.GridPitch through origin (board
// units), in the visible band of clientSize. Only pixels inside writeClip are
// touched; what lands there does not depend on writeClip.
void PaintGrid(const TContext& ctx, const TGridOptions& grid, QImage& target, TIntPoint origin,
               QSize clientSize, TIntPoint scrollPos, const QRect& writeClip);

// The strips of the view outside the board's paint box (paintBox in the
// frame's pixels) in the contrast colour, on every side.
void PaintOutsideBoard(QImage& frame, const QRect& paintBox, TColor colour,
                       const QRect& writeClip);
