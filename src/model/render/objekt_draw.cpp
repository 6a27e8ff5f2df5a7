/*
 * Each entry point skips invisible objects, settles the pen and the temporary flags, and then
 * hands the object to a painter chosen by its kind. The painters learn the colour from the canvas,
 * so the pen has to be set before DrawKind or DrawKindClearance runs. The second half holds the
 * shared helpers, which turn points and segments either into device-pixel paths for the
 * anti-aliased primitives or into canvas calls in board units.
 */
#include "model/render/objekt_draw.h"

#include <QStringDecoder>
#include <utility>

#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

using namespace objekt_draw;

namespace {

// Only the pad painter takes the via flag. It is a parameter and not read from p here, so that
// DrawObjektInColor can switch it off. Kinds without a case draw nothing.
void DrawKind(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas, bool via) {
  switch (p.Kind) {
    case PAD: DrawPad(ctx, p, canvas, via); break;
    case TTFTEXT: DrawTrueTypeText(ctx, p, canvas); break;
    case ZONE: DrawZone(ctx, p, canvas); break;
    case CIRCLE: DrawCircle(ctx, p, canvas); break;
    case TRACK: DrawTrack(ctx, p, canvas); break;
    case TEXT: DrawTextStrokes(ctx, p, canvas); break;
    case SMDPAD: DrawSmdPad(ctx, p, canvas); break;
    default: break;
  }
}

void DrawKindClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  switch (p.Kind) {
    case PAD: DrawPadClearance(ctx, p, canvas); break;
    case TTFTEXT: DrawTrueTypeTextClearance(ctx, p, canvas); break;
    case ZONE: DrawZoneClearance(ctx, p, canvas); break;
    case CIRCLE: DrawCircleClearance(ctx, p, canvas); break;
    case TRACK: DrawTrackClearance(ctx, p, canvas); break;
    case TEXT: DrawTextStrokesClearance(ctx, p, canvas); break;
    case SMDPAD: DrawSmdPadClearance(ctx, p, canvas); break;
    default: break;
  }
}

}  // namespace

void SetObjektPen(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  switch (ObjektPenMode(ctx)) {
    case TObjektPenMode::Merge: canvas.SetPenMode(TGdiPenMode::Merge); break;
    case TObjektPenMode::Mask: canvas.SetPenMode(TGdiPenMode::Mask); break;
    case TObjektPenMode::Unchanged: break;
  }
  SetPenAndBrush(canvas, ObjektPenColor(ctx, p));
}

void DrawObjekt(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (!p.Visible) return;
  // The guard has to be created before SetObjektPen, which may change the pen mode; created later,
  // it would save and restore the changed mode.
  TPenModeGuard mode(canvas);
  TScopedValue printMode(p.PrintMode, false);
  SetObjektPen(ctx, p, canvas);
  DrawKind(ctx, p, canvas, p.Via);
}

void DrawObjektKeepPen(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (!p.Visible) return;
  TScopedValue printMode(p.PrintMode, false);
  DrawKind(ctx, p, canvas, p.Via);
}

void DrawObjektClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (!p.Visible) return;
  // PrintMode is not overridden here, unlike in the other entry points, because ClearanceGapColor
  // reads the object's own flag to choose the gap colour.
  SetPenAndBrush(canvas, ClearanceGapColor(ctx, p));
  DrawKindClearance(ctx, p, canvas);
}

void DrawObjektInColor(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas, TColor colour) {
  if (!p.Visible) return;
  TScopedValue selected(p.Selected, false);
  TScopedValue printMode(p.PrintMode, true);
  SetPenAndBrush(canvas, colour);
  DrawKind(ctx, p, canvas, false);
}

QString ObjektTextToQString(const std::string& text) {
  QStringDecoder decode("windows-1252");
  // Without a Windows-1252 decoder the text is read as Latin-1. Letters such as é survive, but
  // bytes 0x80 to 0x9F become control characters: 0x80 is then no longer the euro sign.
  if (!decode.isValid()) return QString::fromLatin1(text.data(), qsizetype(text.size()));
  return decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

namespace objekt_draw {

TColor PenColorOf(const TGdiCanvas& canvas) { return FromQColor(canvas.PenColor()); }

void SetPenAndBrush(TGdiCanvas& canvas, TColor colour) {
  const QColor c = ToQColor(colour);
  canvas.SetPenColor(c);
  canvas.SetBrush(c);
}

double DevicePixels(const TContext& ctx, double units) { return units * ctx.ViewZoom; }

// For example, 20000 units at a ViewZoom of 0.0001 are 2 pixels; with a minPx of 1 the result is
// 2, and at a tenth of that zoom the 0.2 pixels are raised to 1.
double DeviceWidth(const TContext& ctx, double units, double minPx) {
  return std::max(minPx, DevicePixels(ctx, units));
}

TAggPath DevicePath(const TContext& ctx, std::span<const TFloatPoint> points, bool close) {
  TAggPath path;
  DevicePathInto(ctx, points, close, path);
  return path;
}

void DevicePathInto(const TContext& ctx, std::span<const TFloatPoint> points, bool close, TAggPath& path) {
  path.Clear();
  // One more for the close, and one for the dot of a zero-length track.
  path.Reserve(points.size() + 2);
  // The mapping is built once and used for all points of the path.
  const TScreenMapping m(ctx);
  path.LinesTo(points.size(), [&](std::size_t i) { return std::pair{m.X(points[i].X), m.Y(points[i].Y)}; });
  if (close && !points.empty()) path.ClosePolygon();
}

// The path may still hold the points of its last use; DevicePathInto clears it first, and other
// users have to do the same.
TAggPath& ScratchPath() {
  // Painting happens on one thread; one buffer per thread all the same.
  static thread_local TAggPath path;
  return path;
}

QPolygonF WorldPolygon(std::span<const TFloatPoint> points) {
  QPolygonF poly;
  poly.reserve(qsizetype(points.size()));
  for (const TFloatPoint& pt : points) poly << QPointF(pt.X, pt.Y);
  return poly;
}

void AaFill(const TContext& ctx, std::span<const TFloatPoint> points, TColor colour, bool evenOdd) {
  // Fewer than three points enclose no area.
  if (points.size() < 3) return;
  FillPath(ctx, DevicePath(ctx, points, true), colour, evenOdd);
}

void GdiFill(TGdiCanvas& canvas, std::span<const TFloatPoint> points, TColor colour, bool outline,
             TGdiPolyFill rule) {
  if (points.size() < 3) return;
  // The pen and brush set here stay on the canvas after the call.
  canvas.SetPen(ToQColor(colour), 0, outline ? TGdiPenStyle::Solid : TGdiPenStyle::Null);
  canvas.SetBrush(ToQColor(colour));
  canvas.Polygon(WorldPolygon(points), rule);
}

void DrawSegments(const TContext& ctx, TGdiCanvas& canvas, const THatchLines& lines, TColor colour,
                  double width, double minPx) {
  if (lines.empty()) return;
  if (ctx.Antialiasing) {
    TAggPath path;
    // Each segment adds two points, a move and a line.
    path.Reserve(2 * lines.size());
    for (const THatchSegment& s : lines) {
      path.MoveTo(WorldToScreenX(ctx, s.A.X), WorldToScreenY(ctx, s.A.Y));
      path.LineTo(WorldToScreenX(ctx, s.B.X), WorldToScreenY(ctx, s.B.Y));
    }
    StrokePath(ctx, path, colour, DeviceWidth(ctx, width, minPx));
    return;
  }
  // The width stays in board units, as the canvas scales it; minPx applies to the anti-aliased
  // path only.
  canvas.SetPen(ToQColor(colour), width, TGdiPenStyle::Solid);
  for (const THatchSegment& s : lines) {
    canvas.MoveTo(s.A.X, s.A.Y);
    canvas.LineTo(s.B.X, s.B.Y);
  }
}

bool CutoutHidden(const TContext& ctx, const TObjekt& p) {
  return p.Cutout && !p.Selected && !ctx.DrawingPreview;
}

}  // namespace objekt_draw
