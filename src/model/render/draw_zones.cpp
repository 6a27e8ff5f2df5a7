// Zones: solid, hatched, cut-outs and solder-mask openings.

#include <algorithm>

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
    StrokePath(ctx, DevicePath(ctx, p.Points, closed), colour, px);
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

void DrawHatch(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour, double lw) {
  int64_t pitch = p.HatchAuto ? 2 * int64_t(RoundHalfEven(lw)) : p.SpokeWidth;
  const int32_t least =
      p.PrintMode ? std::max(1, RoundHalfEven(MinHatchPitch * ctx.PrintUnitScale)) : MinHatchPitch;
  pitch = std::clamp<int64_t>(pitch, least, INT32_MAX);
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
