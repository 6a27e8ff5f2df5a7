// Zones: solid, hatched, cut-outs and solder-mask openings.

#include <algorithm>
#include <cmath>

#include "model/objekt_geometry.h"
#include "model/render/objekt_draw_detail.h"

namespace objekt_draw {

namespace {

// The border, closed back to the first vertex when closed. widthPx > 0 gives
// a fixed device width instead of the width in units.
void StrokeBorder(const TContext& ctx, TGdiCanvas& canvas, const TObjekt& p, bool closed,
                  TColor colour, double width, double widthPx = 0) {
  if (ctx.Antialiasing) {
    const double px = widthPx > 0 ? widthPx : DeviceWidth(ctx, width, 1);
    TAggPath& path = ScratchPath();
    DevicePathInto(ctx, p.Points, closed, path);
    StrokePath(ctx, path, colour, px);
    return;
  }
  canvas.SetPen(ToQColor(colour), widthPx > 0 ? 0 : RoundHalfEven(width), TGdiPenStyle::Solid);
  QPolygonF line = WorldPolygon(p.Points);
  if (closed) line << line.front();
  canvas.Polyline(line);
}

void FillArea(const TContext& ctx, TGdiCanvas& canvas, const TObjekt& p, TColor colour) {
  if (ctx.Antialiasing) AaFill(ctx, p.Points, colour, true);
  else GdiFill(canvas, p.Points, colour, false, TGdiPolyFill::Alternate);
}

// A mask-only zone shows its border and grey stripes, and is filled only when
// the solder-mask openings are printed.
void DrawMaskOnlyZone(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour) {
  StrokeBorder(ctx, canvas, p, true, colour, 0, ctx.Antialiasing ? 1.5 : 1);
  if (!ctx.Antialiasing && ctx.DrawingSolderMask) {
    FillArea(ctx, canvas, p, colour);
    return;
  }
  // At least 0.1 mm and ten pixels apart.
  const int32_t pitch = std::max(MinMaskStripePitch, RoundHalfEven(10 / ctx.ViewZoom));
  DrawSegments(ctx, canvas, ZoneMaskLines(ctx, p, pitch), MaskStripeColor(ctx, p, colour), 0, 1);
}

// Level of detail: hatch lines closer than this many device pixels are no
// longer seen as lines but as an area: anti-aliased, the zone is filled at
// the mean coverage of the lines (FillPathFaded); plain, where the one-pixel
// lines already leave almost no pixel out, it is filled solid. Only the
// zone and the zoom decide, never the clip.
constexpr double FadedHatchPitchPx = 2;
constexpr double SolidHatchPitchPx = 1.5;

// Share of pixel [u, u + 1) under lines w wide centred on the multiples of p.
double LineCover(double u, double p, double w) {
  double sum = 0;
  const int64_t k0 = RoundHalfEven64(std::floor((u - w / 2) / p));
  const int64_t k1 = RoundHalfEven64(std::ceil((u + 1 + w / 2) / p));
  for (int64_t k = k0; k <= k1; ++k)
    sum += std::max(0.0, std::min(u + 1, k * p + w / 2) - std::max(u, k * p - w / 2));
  return std::min(1.0, sum);
}

// Mean coverage of the pixels under the hatch as the rasteriser draws it:
// both directions are one union whose coverage per pixel adds up (to at most
// one), taken over the phases a pixel can have against the lines.
double HatchCoverage(double pitchPx, double lineWidthPx) {
  constexpr int Phases = 16;
  double c[Phases];
  for (int i = 0; i < Phases; ++i)
    c[i] = LineCover((i + 0.5) * pitchPx / Phases, pitchPx, lineWidthPx);
  double sum = 0;
  for (int i = 0; i < Phases; ++i)
    for (int j = 0; j < Phases; ++j) sum += std::min(1.0, c[i] + c[j]);
  return sum / (Phases * Phases);
}

bool DrawHatchAsArea(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                     int64_t pitch) {
  if (p.Points.size() < 3) return false;
  if (ctx.Antialiasing) {
    const double pitchPx = DevicePixels(ctx, double(pitch));
    if (!(pitchPx < FadedHatchPitchPx)) return false;
    const double opacity = HatchCoverage(pitchPx, DeviceWidth(ctx, pitch / 2.0, 1));
    return FillPathFaded(ctx, DevicePath(ctx, p.Points, true), colour, opacity, true);
  }
  // The canvas's own pixels: a printer or an export has its own resolution.
  const double pitchPx = double(pitch) / canvas.PixelSize();
  if (!(pitchPx < SolidHatchPitchPx)) return false;
  GdiFill(canvas, p.Points, colour, false, TGdiPolyFill::Alternate);
  return true;
}

void DrawHatch(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour, double lw) {
  int64_t pitch = p.HatchAuto ? 2 * int64_t(RoundHalfEven(lw)) : p.SpokeWidth;
  const int32_t least =
      p.PrintMode ? std::max(1, RoundHalfEven(MinHatchPitch * ctx.PrintUnitScale)) : MinHatchPitch;
  pitch = std::clamp<int64_t>(pitch, least, INT32_MAX);
  if (DrawHatchAsArea(ctx, p, canvas, colour, pitch)) return;
  DrawSegments(ctx, canvas, ZoneHatchLines(ctx, p, int32_t(pitch)), colour, pitch / 2.0, 1);
}

bool HatchDrawn(const TContext& ctx, const TObjekt& p, const TGdiCanvas& canvas, bool noHatch) {
  if (!p.Thermal || p.Cutout || p.MaskOnly || noHatch) return false;
  // The exclusive-or drag preview would cancel the crossings of the lines.
  return ctx.Antialiasing || canvas.PenMode() != TGdiPenMode::NotXor;
}

}  // namespace

void DrawZoneShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                   bool noHatch, int32_t g) {
  if (p.Points.size() < 2) return;
  const double lw = 2.0 * g + p.Width;
  if (!p.Closed || (p.Cutout && p.Selected && !noHatch)) {
    StrokeBorder(ctx, canvas, p, p.Closed, colour, lw);
    return;
  }
  if (IsMaskOnlyZone(p)) {
    DrawMaskOnlyZone(ctx, p, canvas, colour);
  } else if (p.Cutout) {
    const TColor background = ZoneBackgroundColor(ctx, p);
    FillArea(ctx, canvas, p, background);
    StrokeBorder(ctx, canvas, p, true, background, lw);
  } else if (p.Thermal) {
    StrokeBorder(ctx, canvas, p, true, colour, lw);
  } else {
    StrokeBorder(ctx, canvas, p, true, colour, lw);
    FillArea(ctx, canvas, p, colour);
  }
  if (HatchDrawn(ctx, p, canvas, noHatch)) DrawHatch(ctx, p, canvas, colour, lw);
}

void DrawZone(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (CutoutHidden(ctx, p)) return;
  const int32_t g = ctx.DrawingSolderMask && !IsMaskOnlyZone(p) ? ctx.PrintMaskOffsetOther : 0;
  DrawZoneShape(ctx, p, canvas, PenColorOf(canvas), false, g);
}

void DrawZoneClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  const int32_t g = p.Cutout ? 0 : p.Clearance;
  const TColor colour = PenColorOf(canvas);
  if (p.Thermal && !IsMaskOnlyZone(p)) {
    // The gap of a hatched zone is its whole area, not the lines.
    TScopedValue asCutout(p.Cutout, true);
    DrawZoneShape(ctx, p, canvas, colour, true, g);
    return;
  }
  DrawZoneShape(ctx, p, canvas, colour, false, g);
}

}  // namespace objekt_draw
