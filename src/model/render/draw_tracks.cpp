// Tracks.

#include <algorithm>
#include <optional>
#include <span>

#include "model/geometry.h"
#include "model/objekt_geometry.h"
#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

namespace objekt_draw {

namespace {

// Draws a track as one thick polyline, with filled corners added at ends marked flat and a thin
// centre line on autorouted ones. The copper and clearance entry points take the colour from the
// canvas pen and differ in how much they widen the track. Both pass through one shape routine,
// which turns away tracks with fewer than two points; the helpers rely on that when they read the
// first, second and last two points.
bool AllPointsEqual(std::span<const TFloatPoint> pts) {
  return std::all_of(pts.begin(), pts.end(), [&](const TFloatPoint& q) { return q == pts.front(); });
}

std::array<TFloatPoint, 4> FlatStart(const TObjekt& p, double w) {
  // Both ends measure the angle from the inner point to the end point, so the corners face
  // outwards.
  return FlatEndCorners(p.Points[0], w, PointAngle(p.Points[1], p.Points[0]));
}

std::array<TFloatPoint, 4> FlatEnd(const TObjekt& p, double w) {
  const std::size_t n = p.Points.size();
  return FlatEndCorners(p.Points[n - 1], w, PointAngle(p.Points[n - 2], p.Points[n - 1]));
}

void DrawTrackAa(const TContext& ctx, const TObjekt& p, TColor colour, double w) {
  const bool flatStart = IsFlatEnd(p, true), flatEnd = IsFlatEnd(p, false);
  // The stroke and the squares go into one union, so that their overlap is
  // not blended twice; when the caller accumulates already, they join its.
  std::optional<TScopedValue<bool>> collect;
  // Render here just when the caller has not begun collecting; otherwise the shapes wait for the
  // caller's own render.
  const bool renderHere = (flatStart || flatEnd) && ctx.Agg && ctx.Agg->AggImmediateRender;
  if (renderHere) collect.emplace(ctx.Agg->AggImmediateRender, false);
  TAggPath& path = ScratchPath();
  DevicePathInto(ctx, p.Points, false, path);
  if (AllPointsEqual(p.Points)) {
    // A round-capped stroke needs some length to show as a dot.
    const TFloatPoint& q = p.Points.front();
    path.LineTo(WorldToScreenX(ctx, q.X), WorldToScreenY(ctx, q.Y) + 0.0001);
  }
  StrokePath(ctx, path, colour, DeviceWidth(ctx, w, 1));
  if (flatStart) AaFill(ctx, FlatStart(p, w), colour);
  if (flatEnd) AaFill(ctx, FlatEnd(p, w), colour);
  // With immediate rendering off, the calls above merely collect, so this has to come after the
  // last of them.
  if (renderHere) RenderRasterizer(ctx, colour);
}

void DrawTrackGdi(const TObjekt& p, TGdiCanvas& canvas, TColor colour, double w) {
  canvas.SetPen(ToQColor(colour), RoundHalfEven(w), TGdiPenStyle::InsideFrame);
  canvas.Polyline(WorldPolygon(p.Points));
  if (AllPointsEqual(p.Points) && !p.PrintMode) {
    const TFloatPoint& q = p.Points.front();
    canvas.MoveTo(q.X, q.Y);
    canvas.LineTo(q.X + canvas.PixelSize(), q.Y);
  }
  if (IsFlatEnd(p, true)) GdiFill(canvas, FlatStart(p, w), colour, false);
  if (IsFlatEnd(p, false)) GdiFill(canvas, FlatEnd(p, w), colour, false);
}

// The centre line of a routed track, so that the autorouter's work stands out.
void DrawAutorouteMark(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  // Too thin on screen to hold a mark: width 100 at a zoom of 0.015 is 1.5 and gets none.
  if (ctx.ToolMode != ToolAutoroute || p.Points.size() < 2 || p.Width * ctx.ViewZoom <= 2) return;
  const TColor colour = ctx.LayerColors[8];
  if (ctx.Antialiasing) {
    StrokePath(ctx, DevicePath(ctx, p.Points, false), colour, DevicePixels(ctx, p.Width / 4.0));
    return;
  }
  canvas.SetPen(ToQColor(colour), std::max(1, RoundHalfEven(p.Width / 3.0)), TGdiPenStyle::Solid);
  canvas.Polyline(WorldPolygon(p.Points));
}

}  // namespace

void DrawTrackShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                    bool autorouteMark, int32_t g) {
  if (p.Points.size() < 2) return;
  // Growth counts on both sides: width 300 with g 200 gives 700.
  const double w = 2.0 * g + p.Width;
  if (ctx.Antialiasing) DrawTrackAa(ctx, p, colour, w);
  else DrawTrackGdi(p, canvas, colour, w);
  if (autorouteMark) DrawAutorouteMark(ctx, p, canvas);
}

void DrawTrack(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (CutoutHidden(ctx, p)) return;
  // StrokeGrow in draw_texts.cpp repeats this growth for tiny text, so the two have to change
  // together.
  const int32_t g = ctx.DrawingSolderMask ? ctx.PrintMaskOffsetOther : 0;
  const bool mark = p.Autorouted && !p.PrintMode && !ctx.PhotoViewActive && !ctx.BlackWhiteRender &&
                    !ctx.DrawingPreview;
  DrawTrackShape(ctx, p, canvas, PenColorOf(canvas), mark, g);
}

void DrawTrackClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (p.Cutout && p.Selected) return;
  // A cut-out keeps its own width here; StrokeClearanceGrow in draw_texts.cpp follows the same
  // rule and the selected cut-out's exit above.
  DrawTrackShape(ctx, p, canvas, PenColorOf(canvas), false, p.Cutout ? 0 : p.Clearance);
}

}  // namespace objekt_draw
