/*
 * Turns design-rule results into hatched shapes on the view. Corners and outline points pass
 * through ScreenPoint, which rounds them to whole device pixels, and a result without outline
 * segments falls back to its box. The painter state is saved before the first change and restored
 * at the end.
 */
#include "app/painting/drc_marks.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>

#include "app/painting/paint_passes.h"
#include "model/color.h"
#include "model/world_mapping.h"

namespace {

QPoint ScreenPoint(const TContext& ctx, double x, double y) {
  return QPoint(RoundHalfEven(WorldToScreenX(ctx, x)), RoundHalfEven(WorldToScreenY(ctx, y)));
}

}  // namespace

void DrawErrorMarks(const TContext& ctx, QPainter& painter, std::span<const TDrcError* const> marks) {
  if (marks.empty()) return;
  painter.save();
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setClipping(false);
  const QColor colour = ToQColor(ctx.LayerColors[7]);
  painter.setPen(QPen(colour, 0));
  painter.setBrush(QBrush(colour, Qt::BDiagPattern));
  painter.setBackgroundMode(Qt::TransparentMode);
  // Anchored at the board's paint box, whose left and top are minus the
  // scroll positions; the remainder keeps the dividend's sign.
  const TIntPoint offset = ::ScreenModeOffset(ctx);
  // The hatch repeats every 8 pixels, so the remainder is enough: offsets of 13 and 21 both give
  // -5.
  painter.setBrushOrigin(QPoint((-offset.X) % 8, (-offset.Y) % 8));
  for (const TDrcError* e : marks) {
    if (!e) continue;
    if (e->Segments.empty()) {
      const QPoint a = ScreenPoint(ctx, e->Left, e->Top);
      const QPoint b = ScreenPoint(ctx, e->Right, e->Bottom);
      const int l = std::min(a.x(), b.x());
      const int r = std::max(a.x(), b.x());
      const int t = std::min(a.y(), b.y());
      const int bt = std::max(a.y(), b.y());
      // GDI's rectangle leaves out its right and bottom edge.
      if (r - l < 1 || bt - t < 1) continue;
      // The zero-width pen outlines one pixel more than the given width, so another 1 comes off: l
      // = 10 and r = 20 give width 9, covering pixels 10 to 19.
      painter.drawRect(QRect(l, t, r - l - 1, bt - t - 1));
      continue;
    }
    for (const TSegment& seg : e->Segments) {
      QPolygon poly;
      poly.reserve(int(seg.size()));
      for (const TIntPoint& q : seg) poly << ScreenPoint(ctx, q.X, q.Y);
      if (poly.size() >= 2) painter.drawPolygon(poly, Qt::OddEvenFill);
    }
  }
  painter.restore();
}
