#pragma once
// Drawing of board objects, one at a time, for every picture of a board: the
// views, previews, printouts, exported images and connectivity bitmaps.
//
// Two paths behind one set of routines. With ctx.Antialiasing the shapes are
// built in device pixels (WorldToScreen) and go through the anti-aliased
// primitives into ctx.Agg's bitmap; the canvas then only carries the colour
// (its pen colour) and the pen mode. Without it they are drawn on the canvas,
// whose world transform maps board units (SetWorldMapping), so widths and
// radii are units and one pixel is canvas.PixelSize() units.
//
// The colour of an object reaches the painters as the canvas's pen colour:
// DrawObjekt sets it from the object, DrawObjektKeepPen keeps what is there,
// DrawObjektInColor and DrawObjektClearance set their own.
//
// Drawing leaves every object as it found it: the flags a painter changes for
// the call (PrintMode, Selected, a stroke's flags, a zone drawn as a cut-out)
// are put back on every exit path.

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "model/color.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/render/objekt_colors.h"
#include "model/render/zone_hatch.h"
#include "platform/gdi_canvas.h"

// Draws a visible object in its own colour (SetObjektPen); the canvas's pen
// mode is put back afterwards.
void DrawObjekt(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
// The same in the canvas's current pen colour (previews).
void DrawObjektKeepPen(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
// A visible object grown by its clearance, in the gap colour: the gap it
// leaves in an automatic ground plane.
void DrawObjektClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
// One colour for print and export: drawn unselected and in print mode.
void DrawObjektInColor(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas, TColor colour);

// Thermal spokes over the ground plane of a layer.
void DrawPadThermals(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, uint8_t layer);
void DrawSmdThermals(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas);

// Edit handles of a selected track, zone or circle.
void DrawObjektHandles(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas);
// Angle marks of the two segments at the vertex being dragged (anti-aliased
// only).
void DrawVertexDragMarks(const TContext& ctx, const TObjekt& p);

// Pen mode, pen colour and solid brush of an object.
void SetObjektPen(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas);

// Bold "Arial" (Liberation Sans here) of the cell height, top left of the cell
// at (x, y) in board units, turned counter-clockwise by angle degrees.
void DrawTrueTypeString(const TContext& ctx, TGdiCanvas& canvas, double x, double y,
                        const QString& text, double height, double angle);

// The text of a record (Windows-1252 bytes) as Qt text.
QString ObjektTextToQString(const std::string& text);
