// Edit handles of the selected object and the angle marks while a vertex is
// dragged.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "model/objekt_geometry.h"
#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

using namespace objekt_draw;

namespace {

// Paints round grab marks on the points of an object that can be dragged, and guides that show
// whether a segment next to the dragged vertex lies at a multiple of 45 degrees. The two entry
// points at the end share one visibility test and just read the object and the context's drag
// state. The handle painters pick a style per point and leave the anti-aliased or plain choice to
// one common routine; the guides are stroked as Agg paths without a canvas.
enum class THandleStyle { Ring, Disc, Dragged };

bool HandlesShown(const TContext& ctx, const TObjekt& p) {
  return p.Visible && !ctx.BlackWhiteRender && ctx.ToolMode != ToolTest && !ctx.SolderMaskView;
}

// radius in units; minPx the least radius in device pixels.
void DrawHandle(const TContext& ctx, TGdiCanvas& canvas, TFloatPoint at, double radius, double minPx,
                THandleStyle style) {
  if (ctx.Antialiasing) {
    if (!ctx.Agg) return;
    const double x = WorldToScreenX(ctx, at.X), y = WorldToScreenY(ctx, at.Y);
    const double r = DeviceWidth(ctx, radius, minPx);
    const QImage& bitmap = ctx.Agg->AggBitmap;
    if (x + r < 0 || y + r < 0 || x - r >= bitmap.width() || y - r >= bitmap.height()) return;
    DrawRing(ctx, float(x), float(y), style == THandleStyle::Ring, style == THandleStyle::Dragged, r);
    return;
  }
  const double px = canvas.PixelSize();
  // The canvas draws in units, so the pixel minimum is converted first: minPx 3 at 50 units a
  // pixel gives a radius of at least 150.
  const double r = std::max(radius, minPx * px);
  switch (style) {
    case THandleStyle::Ring:
      canvas.SetPen(ToQColor(HandleBlue), 0, TGdiPenStyle::Solid);
      canvas.SetNoBrush();
      break;
    case THandleStyle::Disc:
      canvas.SetPen(ToQColor(ColorWhite), 0, TGdiPenStyle::Solid);
      canvas.SetBrush(ToQColor(HandleBlue));
      break;
    case THandleStyle::Dragged:
      canvas.SetPen(ToQColor(ColorWhite), 2 * px, TGdiPenStyle::Solid);
      canvas.SetNoBrush();
      break;
  }
  canvas.Circle(at.X, at.Y, r);
}

void DrawVertexHandles(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  const int n = int(p.Points.size());
  if (n == 0) return;
  // A track is open and has one segment fewer than points, while a zone's last segment runs back
  // to its first vertex: 4 points give 3 or 4 rings.
  const int segments = p.Kind == TRACK ? n - 1 : n;
  const double ring = RoundHalfEven(p.Width / 2.1 * 0.7), disc = p.Width / 2.1;
  for (int i = 0; i < segments; ++i)
    DrawHandle(ctx, canvas, SegmentMidpoint(p, i), ring, 1, THandleStyle::Ring);
  for (int i = 0; i < n; ++i) {
    const bool dragged = ctx.DrawingPreview &&
                         (ctx.MovingSelection || (ctx.DraggingNode && i == ctx.DragNodeIndex));
    DrawHandle(ctx, canvas, p.Points[std::size_t(i)], disc, 3,
               dragged ? THandleStyle::Dragged : THandleStyle::Disc);
  }
}

void DrawArcHandles(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  // With Size.X 1000 and Size.Y 800 the handles sit at radius 900 and have a radius of 100
  // themselves, so they span from one size to the other.
  const double mean = p.Size.X - (p.Size.X - p.Size.Y) / 2, radius = (p.Size.X - p.Size.Y) / 2;
  for (const bool start : {true, false}) {
    // For this kind Spokes and Width hold the start and end angles in thousandths: 90000 becomes
    // 90.
    const TFloatPoint at = ArcPoint(p, (start ? p.Spokes : p.Width) / 1000.0, mean);
    // Index 0 stands for the start; any other index counts as the end.
    const bool thisEnd = (ctx.DragNodeIndex == 0) == start;
    const bool dragged = ctx.DrawingPreview && (ctx.MovingSelection || (ctx.DraggingNode && thisEnd));
    DrawHandle(ctx, canvas, at, radius, 3, dragged ? THandleStyle::Dragged : THandleStyle::Disc);
  }
}

// A multiple of 45 degrees to within 0.1 degree.
bool IsAlignedSegment(TFloatPoint a, TFloatPoint b) {
  const double deg = PointAngle(a, b) * 180 / std::numbers::pi;
  // Five steps a degree make 45 degrees 225 steps, and the rounding gives the tolerance: 45.08
  // becomes 225 and passes, 45.2 becomes 226 and fails.
  return RoundHalfEven(deg * 5) % 225 == 0;
}

void StrokeBoardLine(const TContext& ctx, double x1, double y1, double x2, double y2, TColor colour) {
  TAggPath path;
  path.MoveTo(WorldToScreenX(ctx, x1), WorldToScreenY(ctx, y1));
  path.LineTo(WorldToScreenX(ctx, x2), WorldToScreenY(ctx, y2));
  StrokePath(ctx, path, colour, 2);
}

void StrokeBoardCircle(const TContext& ctx, TFloatPoint c, double r, TColor colour) {
  TAggPath path;
  path.AddCircle(WorldToScreenX(ctx, c.X), WorldToScreenY(ctx, c.Y), DevicePixels(ctx, r));
  StrokePath(ctx, path, colour, 2);
}

// Two lines along the segment from the dragged vertex, one each side, and a
// circle at the neighbour.
void MarkSegment(const TContext& ctx, TFloatPoint at, TFloatPoint other, double d, TColor colour) {
  const double dx = double(other.X) - at.X, dy = double(other.Y) - at.Y;
  const double len = std::hypot(dx, dy);
  // Coinciding points have no direction and would divide by zero; they get the circle alone.
  if (len > 0) {
    // The segment's normal scaled to length d: dx 300, dy 400 and d 50 give (-40, 30).
    const double nx = -dy / len * d, ny = dx / len * d;
    for (const double s : {1.0, -1.0})
      StrokeBoardLine(ctx, at.X + s * nx, at.Y + s * ny, other.X + s * nx, other.Y + s * ny, colour);
  }
  StrokeBoardCircle(ctx, other, d, colour);
}

}  // namespace

void DrawObjektHandles(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  if (!HandlesShown(ctx, p)) return;
  if (p.Kind == TRACK || p.Kind == ZONE) DrawVertexHandles(ctx, p, canvas);
  else if (p.Kind == CIRCLE) DrawArcHandles(ctx, p, canvas);
}

void DrawVertexDragMarks(const TContext& ctx, const TObjekt& p) {
  if (!HandlesShown(ctx, p) || (p.Kind != TRACK && p.Kind != ZONE)) return;
  const int n = int(p.Points.size()), i = ctx.DragNodeIndex;
  // Segment handles (and anything left over from another object) are no vertex.
  if (i < 0 || i >= HandleSegmentBase || i >= n) return;
  // A tenth of the width beyond the edge: width 100 gives 60 against a half width of 50.
  const double d = 0.6 * p.Width;
  const TFloatPoint at = p.Points[std::size_t(i)];
  bool anyAligned = false;
  for (const int step : {-1, 1}) {
    int j = i + step;
    // Neighbours wrap round in a zone, so vertex 0 of 5 also gets vertex 4; the end of a track has
    // one neighbour.
    if (p.Kind == ZONE) j = (j + n) % n;
    if (j < 0 || j >= n || j == i) continue;
    const TFloatPoint other = p.Points[std::size_t(j)];
    const bool aligned = IsAlignedSegment(at, other);
    anyAligned = anyAligned || aligned;
    MarkSegment(ctx, at, other, d, aligned ? DragMarkAligned : DragMarkSkewed);
  }
  StrokeBoardCircle(ctx, at, d, anyAligned ? DragMarkAligned : DragMarkSkewed);
}
