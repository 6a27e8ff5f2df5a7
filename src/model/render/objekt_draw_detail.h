#pragma once
// The per-kind painters behind DrawObjekt and the helpers they share. Not for
// callers outside object drawing; tests may reach the painters through here.

#include <QPolygonF>
#include <cstdint>
#include <span>
#include <vector>

#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"

namespace objekt_draw {

// Kind painters: the object in the canvas's pen colour, and its clearance gap
// in the canvas's pen colour (set to the gap colour by the caller).
void DrawPad(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas, bool via);
void DrawPadClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawSmdPad(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawSmdPadClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawCircle(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawCircleClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTrack(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTrackClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawZone(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawZoneClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTextStrokes(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTextStrokesClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTrueTypeText(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);
void DrawTrueTypeTextClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas);

// Shape painters with a grow amount g (units), shared by the object, its
// clearance and the solder-mask print.
void DrawPadShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                  bool clearanceCall, int32_t g, TColor holeColour, bool via);
void DrawArcShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                  bool centreMark, int32_t g);
void DrawTrackShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                    bool autorouteMark, int32_t g);
void DrawZoneShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                   bool noHatch, int32_t g);

// ---- helpers

TColor PenColorOf(const TGdiCanvas& canvas);
// Pen colour and a solid brush of the same colour.
void SetPenAndBrush(TGdiCanvas& canvas, TColor colour);
// Board units to device pixels of the anti-aliased bitmap.
double DevicePixels(const TContext& ctx, double units);
// At least minPx device pixels.
double DeviceWidth(const TContext& ctx, double units, double minPx);
TAggPath DevicePath(const TContext& ctx, std::span<const TFloatPoint> points, bool close);
// The same into path, reusing its room.
void DevicePathInto(const TContext& ctx, std::span<const TFloatPoint> points, bool close, TAggPath& path);
// A path to build into for one draw call, so that the painters of tens of
// thousands of small objects do not allocate one each; whoever takes it
// must be done with it before calling anything that may take it too.
TAggPath& ScratchPath();
QPolygonF WorldPolygon(std::span<const TFloatPoint> points);
// Stroked or filled at once when immediate, else joins the accumulated union.
void AaFill(const TContext& ctx, std::span<const TFloatPoint> points, TColor colour,
            bool evenOdd = false);
void GdiFill(TGdiCanvas& canvas, std::span<const TFloatPoint> points, TColor colour,
             bool outline, TGdiPolyFill rule = TGdiPolyFill::Alternate);
// Segments stroked in one pass (AA) or one pen (GDI); width in units.
void DrawSegments(const TContext& ctx, TGdiCanvas& canvas, const THatchLines& lines, TColor colour,
                  double width, double minPx);

// Puts the canvas's pen mode back when leaving a scope.
class TPenModeGuard {
 public:
  explicit TPenModeGuard(TGdiCanvas& canvas) : canvas_(canvas), mode_(canvas.PenMode()) {}
  ~TPenModeGuard() { canvas_.SetPenMode(mode_); }
  TPenModeGuard(const TPenModeGuard&) = delete;
  TPenModeGuard& operator=(const TPenModeGuard&) = delete;

 private:
  TGdiCanvas& canvas_;
  TGdiPenMode mode_;
};

// Cut-outs show only while selected or dragged.
bool CutoutHidden(const TContext& ctx, const TObjekt& p);

}  // namespace objekt_draw
