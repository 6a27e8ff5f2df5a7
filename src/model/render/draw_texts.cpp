// Vector-font texts (drawn as their stroke tracks) and TrueType texts.

#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <numbers>
#include <optional>

#include "model/objekt_geometry.h"
#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

namespace {

// Bold Arial whose cell (ascent + descent) is the given number of pixels;
// fontconfig gives Liberation Sans for it.
std::optional<QFont> TrueTypeFont(double cellPx) {
  if (!std::isfinite(cellPx) || cellPx < 0.5) return std::nullopt;
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  QFont ref = font;
  ref.setPixelSize(100);
  const QFontMetricsF fm(ref);
  const double cell = fm.ascent() + fm.descent();
  const double em = cell > 0 ? cellPx * 100 / cell : cellPx;
  if (em < 0.5) return std::nullopt;
  font.setPixelSize(int(RoundHalfEven(std::min(em, 100000.0))));
  return font;
}

}  // namespace

void DrawTrueTypeString(const TContext& ctx, TGdiCanvas& canvas, double x, double y,
                        const QString& text, double height, double angle) {
  if (text.isEmpty()) return;
  if (!ctx.Antialiasing) {
    TGdiFont font;
    font.Family = QStringLiteral("Arial");
    font.Height = height;
    font.CellHeight = true;
    font.Bold = true;
    font.AngleDeg = angle;
    canvas.TextOut(x, y, text, font);
    return;
  }
  if (!ctx.Agg || !ctx.Agg->Renderer.IsAttached()) return;
  const std::optional<QFont> font = TrueTypeFont(objekt_draw::DevicePixels(ctx, height));
  if (!font) return;
  // The renderer wants the left end of the baseline: one ascent down the
  // turned text from the top-left of its cell.
  const double ascent = QFontMetricsF(*font).ascent();
  const double a = angle * std::numbers::pi / 180;
  const double bx = WorldToScreenX(ctx, x) + ascent * std::sin(a);
  const double by = WorldToScreenY(ctx, y) + ascent * std::cos(a);
  const TColor colour = objekt_draw::PenColorOf(canvas);
  ctx.Agg->Renderer.Text(bx, by, text, *font, MakeAggColor(ctx, colour, 255), angle);
}

namespace objekt_draw {

void DrawTextStrokes(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (IsHiddenLabel(p) || CutoutHidden(ctx, p)) return;
  for (TObjektPtr& s : p.Strokes) {
    if (!s) continue;
    TScopedValue cutout(s->Cutout, p.Cutout);
    TScopedValue selected(s->Selected, p.Selected);
    TScopedValue printMode(s->PrintMode, p.PrintMode);
    DrawTrack(ctx, *s, canvas);
  }
}

void DrawTextStrokesClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (IsHiddenLabel(p)) return;
  for (TObjektPtr& s : p.Strokes) {
    if (!s) continue;
    TScopedValue clearance(s->Clearance, p.Cutout ? 0 : p.Clearance);
    DrawTrackClearance(ctx, *s, canvas);
  }
}

void DrawTrueTypeText(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  DrawTrueTypeString(ctx, canvas, p.Pos.X, p.Pos.Y, ObjektTextToQString(p.Text), p.Width, p.Spokes);
}

void DrawTrueTypeTextClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (p.Clearance == 0) return;
  const double c = p.Clearance;
  const double l = std::min(p.Pos.X, p.Size.X) - c, r = std::max(p.Pos.X, p.Size.X) + c;
  const double b = std::min(p.Pos.Y, p.Size.Y) - c, t = std::max(p.Pos.Y, p.Size.Y) + c;
  const TFloatPoint box[4] = {{float(l), float(t)}, {float(r), float(t)}, {float(r), float(b)}, {float(l), float(b)}};
  const TColor colour = PenColorOf(canvas);
  if (ctx.Antialiasing) AaFill(ctx, box, colour);
  else GdiFill(canvas, box, colour, false);
}

}  // namespace objekt_draw
