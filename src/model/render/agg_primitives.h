#pragma once
// The anti-aliased drawing primitives every board picture is made with: the
// off-screen bitmap, the frame around one picture, the colour rules (alpha of
// previews, inverted colours on a light background) and a few shapes.
//
// Coordinates are device pixels of AggBitmap (row 0 at the top, y down) unless
// a routine says it takes a board point, which it maps with WorldToScreen.
// Widths and radii are pixels.
//
// State lives in one TAggState, owned by the main window (or a test) and
// reached through TContext::Agg. Every routine that needs it does nothing when
// ctx.Agg is null. The routines take const TContext& because they change only
// the state behind that pointer.

#include <QImage>
#include <QSize>
#include <cstdint>

#include "model/color.h"
#include "model/context.h"
#include "model/types.h"
#include "platform/agg_renderer.h"

// The four pixel formats (blenders) a frame offers.
enum TAggPixelFormat : uint8_t {
  AggPixfmt,             // plain alpha blending
  AggPixfmtTransparent,  // plus on a dark background, minus on a light one
  AggPixfmtMinus,
  AggPixfmtPlus,
};

using TAggColor = TAggRgba;

struct TAggState {
  // 32-bit BGRA, Format_ARGB32_Premultiplied, fully opaque. Inside a frame do
  // not assign another image to AggBitmap (take copies with AggCopyPixels or
  // QImage::copy); drawing on it with QPainter or a TGdiCanvas between
  // primitives is fine.
  QImage AggBitmap;
  QImage AggBackBitmap;  // for the ground-plane pass; sized by its user
  // The frame's pipeline: rendering buffer, the four pixel formats, base and
  // solid renderer, the rasterizer and the scanline.
  TAggRenderer Renderer;
  // The Agg2D-like painter for overlays (text, simple lines, dotted lines):
  // bound to AggBitmap at frame begin, plain alpha blending, its own
  // rasterizer, so using it never disturbs an accumulated pass.
  TAggRenderer AggPainter;
  TAggPixelFormat Blender = AggPixfmt;
  bool AggImmediateRender = true;
  bool AggInvertColours = false;
  bool AggFrameActive = false;
  // Target sizes by ScreenMode, pixels. These are widget facts: the app layer
  // keeps them up to date before it starts a frame.
  QSize MainPaintBoxSize;     // ScreenMainView: the board-sized paint box ...
  QSize MainClientSize;       // ... and the scroll box's client area; the min of both is used
  QSize MacroPreviewSize;     // ScreenMacroPreview
  QSize ExportSize;           // ScreenExportBitmap: the export target bitmap
  QSize DialogPreviewSize;    // ScreenDialogPreview
};

// Opens a frame: sizes AggBitmap by ScreenMode, fills it with LayerColors[0],
// binds the renderer and AggPainter to it, fixes what AggPixfmtTransparent
// means (IsDarkBackground), clip box = the bitmap, AggFrameActive := true.
// Frames do not nest: returns false and changes nothing when a frame is
// already open (or ctx.Agg is null). An empty target size gives an empty
// bitmap on which every primitive draws nothing.
bool AggBeginFrame(const TContext& ctx);
// Releases the frame's bindings; AggFrameActive := false. Also puts the
// blender back to AggPixfmt and AggImmediateRender to true (and so
// AggInvertColours to false), whatever the frame left behind.
void AggEndFrame(const TContext& ctx);
// Binds the renderer to the format; AggInvertColours := format is
// AggPixfmtTransparent, Transparency is on and the background is not dark.
void AggSelectBlender(const TContext& ctx, TAggPixelFormat format);

// (red, green, blue, alpha) of the colour; in a preview (DrawingPreview) alpha
// becomes 230 on a dark and 170 on a light background; while AggInvertColours
// is set the colour is inverted first. Works without a frame or state.
TAggColor MakeAggColor(const TContext& ctx, TColor colour, uint8_t alpha);
// Red, green, blue and the alpha as given: no inversion, no preview alpha.
TAggColor AggRgba(TColor colour, uint8_t alpha);
// Each channel v of MakeAggColor(colour, 255) becomes v - ceil(v * m / 256)
// with m = trunc(k * 256); DarkenColor($FFFFFF, 0.4) = $999999.
TColor DarkenColor(const TContext& ctx, TColor colour, double k);
// LayerColor of the layer, darkened by 0.4 when ctx.DarkGroundPlanes is set.
TColor GroundPlaneColor(const TContext& ctx, int layer);

// Strokes the path (device pixels) width pixels wide, round joins and caps.
// With AggImmediateRender it is rendered at once in MakeAggColor(colour, 255);
// otherwise it is only added to the rasterizer for RenderRasterizer.
void StrokePath(const TContext& ctx, const TAggPath& path, TColor colour, double width);
// FillPath of a full circle round the device point (cx, cy).
void FillCircle(const TContext& ctx, double cx, double cy, double r, TColor colour);
// StrokePath of a full circle round the device point (cx, cy).
void StrokeCircle(const TContext& ctx, double cx, double cy, double r, TColor colour, double width);
// Fills the path the same way (non-zero rule; see TAggRenderer on
// orientation). evenOdd applies only when rendered at once; in an accumulated
// pass the path joins the non-zero union.
void FillPath(const TContext& ctx, const TAggPath& path, TColor colour, bool evenOdd = false);
// FillPath rendered at once in MakeAggColor(colour, 255) with its alpha scaled
// by opacity (0..1): an area shown at the mean coverage of a pattern too fine
// to draw. Returns false, drawing nothing, while a pass is being accumulated
// (its union takes one colour).
bool FillPathFaded(const TContext& ctx, const TAggPath& path, TColor colour, double opacity,
                   bool evenOdd = false);
// Renders what was accumulated in MakeAggColor(colour, 255) and resets.
void RenderRasterizer(const TContext& ctx, TColor colour);

// Edit-handle ring at a device point: blue: circle stroked 1 px in $FF0000;
// else white: stroked 2 px in $FFFFFF; else a white disc with a blue disc of
// radius r - 1.5 (r >= 3) or r - 1.4 inside. Always rendered at once.
void DrawRing(const TContext& ctx, float x, float y, bool blue, bool white, double r);
// Disc around a board point: with rim and r > 1 a disc of r in rimColour, then
// r -= 1.5 (r > 3) or 1; then, when r > 0.3, a disc of r in discColour.
// Rendered at once; an accumulated pass in progress is kept (not reset).
void DrawDisc(const TContext& ctx, TFloatPoint point, bool rim, TColor rimColour, TColor discColour,
              double r);
// Marker of a hole without copper around a board point: DrawDisc with rim (in
// a preview a 2 px SelectionColor circle instead), then a diagonal cross of
// half size h = size / 1.6 - 2, 2 px wide when h > 3, else 1 px.
void DrawSquareMarker(const TContext& ctx, TFloatPoint point, TColor ringColour, TColor discColour,
                      TColor crossColour, double size);
// StrokePath of the segment p1-p2; convert: the points are board points and are
// mapped with WorldToScreen first, else device pixels.
void DrawLineSegment(const TContext& ctx, TFloatPoint p1, TFloatPoint p2, TColor colour,
                     bool convert, double width);

// Copies the pixels of source into target without reallocating target when
// size and format already match (so a bound AggBitmap stays bound); otherwise
// target becomes a new Format_ARGB32_Premultiplied image of source's size.
void AggCopyPixels(const QImage& source, QImage& target);
