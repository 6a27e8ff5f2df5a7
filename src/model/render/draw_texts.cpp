// Vector-font texts (drawn as their stroke tracks) and TrueType texts.

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <vector>

#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"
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

namespace {

// Level of detail ("greeking"): a vector text under this many device pixels
// high (capitals 80 % of it, strokes at least a pixel wide) shows no letter
// that could be told apart: its strokes are then drawn as a few boxes of the
// colour they average to instead of one rendered track per stroke (a sixth
// of the cost). Only the text and the target's scale decide, never the clip.
constexpr double GreekedTextHeightPx = 4;

// Anti-aliased only: plain, the strokes' cost is their pixels, not the calls
// (one pen and one call for all of a text's segments saved under a tenth).
bool Greeked(const TContext& ctx, const TObjekt& p) {
  // Runs are boxes along the screen's axes; a faded fill needs a picture
  // rendered at once (an accumulated pass takes one colour for its union).
  if (!ctx.Antialiasing || !ctx.Agg || !ctx.Agg->AggImmediateRender) return false;
  if (p.SpokeWidth % 90 != 0) return false;
  // The centre line of a routed track is the track painter's.
  for (const TObjektPtr& s : p.Strokes)
    if (s && s->Autorouted) return false;
  // Device pixels of the frame being drawn (an export bitmap has its own zoom).
  const double px = DevicePixels(ctx, p.Size.X);
  return px > 0 && px < GreekedTextHeightPx;
}

// One stroke's footprint in device pixels: its extent along the text (u)
// and across it (v), stroke half width included, and its ink (the area the
// round-capped stroke covers, overlaps counted twice).
struct TStrokeInk {
  double U0, U1, V0, V1, Ink;
};

// Strokes whose extents along the text overlap make one run (a word, or a
// letter standing apart); a run is filled over its box at the coverage of its
// ink. Drawn one after another, overlapping strokes blend as 1 - prod(1 - c):
// ink A spread at random over a box B would cover 1 - exp(-A / B); the
// glyphs' strokes overlap less than random ones, which a factor of 1.4 on the
// exponent makes up for (fitted against the exact strokes from 2 to 4 px: the
// mean colour over a box within 5 % of full scale, the ink within 12 %). The
// adding blenders sum the coverage instead: A / B.
void FillInkRuns(const TContext& ctx, std::vector<TStrokeInk>& inks, bool vertical, TColor colour) {
  std::sort(inks.begin(), inks.end(), [](const TStrokeInk& a, const TStrokeInk& b) { return a.U0 < b.U0; });
  const bool adding = ctx.Agg->Blender != AggPixfmt;
  std::size_t i = 0;
  while (i < inks.size()) {
    TStrokeInk run = inks[i];
    for (++i; i < inks.size() && inks[i].U0 < run.U1; ++i) {
      run.U1 = std::max(run.U1, inks[i].U1);
      run.V0 = std::min(run.V0, inks[i].V0);
      run.V1 = std::max(run.V1, inks[i].V1);
      run.Ink += inks[i].Ink;
    }
    const double box = (run.U1 - run.U0) * (run.V1 - run.V0);
    if (!(box > 0)) continue;
    const double k = run.Ink / box;
    TAggPath path;
    if (vertical) path.AddRect(run.V0, run.U0, run.V1, run.U1);
    else path.AddRect(run.U0, run.V0, run.U1, run.V1);
    FillPathFaded(ctx, path, colour, adding ? k : 1 - std::exp(-1.4 * k));
  }
}

// The strokes, each grown by its amount on either side, as faded runs.
void DrawGreekedAa(const TContext& ctx, const TObjekt& p, TColor colour,
                   std::optional<int32_t> (*grow)(const TContext&, const TObjekt&, const TObjekt&)) {
  // Along a turned text the screen's y is the text's direction.
  const bool vertical = (p.SpokeWidth / 90) % 2 != 0;
  std::vector<TStrokeInk> inks;
  inks.reserve(p.Strokes.size());
  for (std::size_t k = 0; k < p.Strokes.size(); ++k) {
    PrefetchStrokePointsAt(p, k + 2);
    const TObjektPtr& s = p.Strokes[k];
    if (!s || s->Points.size() < 2) continue;
    const std::optional<int32_t> g = grow(ctx, p, *s);
    if (!g) continue;
    const double w = DeviceWidth(ctx, 2.0 * *g + s->Width, 1);
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY, len = 0, px = 0, py = 0;
    for (std::size_t i = 0; i < s->Points.size(); ++i) {
      const double x = WorldToScreenX(ctx, s->Points[i].X), y = WorldToScreenY(ctx, s->Points[i].Y);
      if (i > 0) len += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      px = x;
      py = y;
    }
    const double h = w / 2, ink = len * w + std::numbers::pi / 4 * w * w;
    if (vertical) inks.push_back({y0 - h, y1 + h, x0 - h, x1 + h, ink});
    else inks.push_back({x0 - h, x1 + h, y0 - h, y1 + h, ink});
  }
  FillInkRuns(ctx, inks, vertical, colour);
}

// What DrawTrack and DrawTrackClearance would grow a stroke by (none: not drawn).
std::optional<int32_t> StrokeGrow(const TContext& ctx, const TObjekt&, const TObjekt&) {
  return ctx.DrawingSolderMask ? ctx.PrintMaskOffsetOther : 0;
}

std::optional<int32_t> StrokeClearanceGrow(const TContext&, const TObjekt& p, const TObjekt& s) {
  if (s.Cutout && s.Selected) return std::nullopt;
  return s.Cutout || p.Cutout ? 0 : p.Clearance;
}

}  // namespace

void DrawTextStrokes(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (IsHiddenLabel(p) || CutoutHidden(ctx, p)) return;
  PrefetchStrokeRecords(p);
  if (Greeked(ctx, p)) {
    DrawGreekedAa(ctx, p, PenColorOf(canvas), StrokeGrow);
    return;
  }
  for (std::size_t k = 0; k < p.Strokes.size(); ++k) {
    PrefetchStrokePointsAt(p, k + 2);
    TObjektPtr& s = p.Strokes[k];
    if (!s) continue;
    TScopedValue cutout(s->Cutout, p.Cutout);
    TScopedValue selected(s->Selected, p.Selected);
    TScopedValue printMode(s->PrintMode, p.PrintMode);
    DrawTrack(ctx, *s, canvas);
  }
}

void DrawTextStrokesClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (IsHiddenLabel(p)) return;
  PrefetchStrokeRecords(p);
  if (Greeked(ctx, p)) {
    DrawGreekedAa(ctx, p, PenColorOf(canvas), StrokeClearanceGrow);
    return;
  }
  for (std::size_t k = 0; k < p.Strokes.size(); ++k) {
    PrefetchStrokePointsAt(p, k + 2);
    TObjektPtr& s = p.Strokes[k];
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
