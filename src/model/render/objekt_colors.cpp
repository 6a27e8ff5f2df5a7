/*
 * Decides by plain precedence which colour an object gets and whether vias and holes take part,
 * reading the context and the object and changing neither. ObjektPenColor builds on
 * ObjektLayerColor; the gap, zone, hole and thermal colours are chosen separately. Two styles are
 * used: a variable that later lines overwrite, where the last match wins, and a chain of returns,
 * where the first match wins. In both, the order of the lines is the rule, so moving one changes
 * the result.
 */
#include "model/render/objekt_colors.h"

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"

namespace {

bool ShowsMaskState(const TObjekt& p) { return HasMaskOpening(p) || IsMaskOnlyZone(p); }

// The side the photo view shows: top copper, or bottom copper when mirrored.
bool OnShownPhotoSide(const TContext& ctx, const TObjekt& p) {
  return IsThroughPad(p) || p.Layer == (ctx.PhotoViewBottom ? LayerC2 : LayerC1);
}

}  // namespace

TColor ObjektLayerColor(const TContext& ctx, const TObjekt& p) {
  // The layer is checked before it indexes the table; an invalid one starts from black.
  TColor c = IsValidLayer(p.Layer) ? ctx.LayerColors[p.Layer] : ColorBlack;
  if (IsThroughPad(p) && !ctx.PhotoViewActive) c = ctx.LayerColors[9];
  if (ctx.SolderMaskView && ShowsMaskState(p)) c = ctx.LayerColors[7];
  if (ctx.Antialiasing && ctx.PhotoViewActive) {
    if (IsThroughPad(p)) c = ctx.PhotoCopperColor;
    // This line comes last because mask state beats bare copper: a through pad with a mask opening
    // gets PhotoCopperColor above, then PhotoFinishColor here, since a through pad counts as on
    // the shown side.
    if (ShowsMaskState(p)) c = OnShownPhotoSide(ctx, p) ? ctx.PhotoFinishColor : ctx.PhotoHiddenColor;
  }
  return c;
}

TColor ObjektPenColor(const TContext& ctx, const TObjekt& p) {
  TColor c = ctx.BlackWhiteRender ? ColorWhite : p.Selected ? ctx.SelectionColor : ObjektLayerColor(ctx, p);
  // Applied last, so that a monochrome export is black even for a selected object or in a
  // black-and-white render.
  if (ctx.ScreenMode == ScreenExportBitmap && ctx.ExportMonochrome) c = ColorBlack;
  return c;
}

TObjektPenMode ObjektPenMode(const TContext& ctx) {
  if (!ctx.Transparency || ctx.DrawingPreview || ctx.PhotoViewActive) return TObjektPenMode::Unchanged;
  return IsDarkBackground(ctx) ? TObjektPenMode::Merge : TObjektPenMode::Mask;
}

TColor ClearanceGapColor(const TContext& ctx, const TObjekt& p) {
  if (ctx.DrawingPreview) return PreviewGapColor;
  if (ctx.BlackWhiteRender) return ColorBlack;
  if (ctx.PrintNegative) return ctx.PrintLayerColor;
  if (p.PrintMode) return ColorWhite;
  if (ctx.PhotoViewActive && !ctx.Antialiasing) return ctx.PhotoBoardColor;
  return ctx.LayerColors[0];
}

TColor ZoneBackgroundColor(const TContext& ctx, const TObjekt& p) {
  if (ctx.BlackWhiteRender) return ColorBlack;
  if (ctx.PrintNegative) return ctx.PrintLayerColor;
  if (p.PrintMode) return ColorWhite;
  if (ctx.PhotoViewActive && !ctx.Antialiasing) return ctx.PhotoBoardColor;
  return ctx.LayerColors[0];
}

TColor PadHoleColor(const TContext& ctx, const TObjekt& p) {
  if (ctx.PrintNegative) return ctx.PrintLayerColor;
  if (IsThroughPad(p) && !ctx.PhotoViewActive) {
    // The hole shows the other side's colour.
    switch (p.Layer) {
      case LayerC1: return ctx.LayerColors[LayerC2];
      case LayerS1: return ctx.LayerColors[LayerS2];
      case LayerC2: return ctx.LayerColors[LayerC1];
      case LayerS2: return ctx.LayerColors[LayerS1];
      default: return ColorBlack;
    }
  }
  return ColorWhite;
}

TColor ThermalColor(const TContext& ctx, const TObjekt& p) {
  if (ctx.BlackWhiteRender || ctx.PrintNegative) return ColorWhite;
  if (p.PrintMode) return ctx.PrintLayerColor;
  return ctx.CurrentLayerColor;
}

TColor MaskStripeColor(const TContext& ctx, const TObjekt& p, TColor colour) {
  TColor c = MaskStripeGrey;
  if (p.Selected) c = ctx.SelectionColor;
  // Photo and mask views override the selection colour set just above.
  if (ctx.PhotoViewActive || ctx.SolderMaskView) c = colour;
  return c;
}

bool ViaColorApplies(const TContext& ctx, const TObjekt& p, bool clearanceCall) {
  if (!p.Via || ctx.PhotoViewActive || p.PrintMode || p.Selected || clearanceCall) return false;
  if (!IsCopperLayer(p.Layer) || ctx.BlackWhiteRender || ctx.DrawingPreview) return false;
  return !ctx.SolderMaskView || !HasMaskOpening(p);
}

bool HoleOnlyPadDrawn(const TContext& ctx, const TObjekt& p, TColor colour, int32_t grow) {
  if (!IsHoleOnly(p)) return true;
  if (grow <= 0) return false;
  // These are colours that ClearanceGapColor can return, so the hole is recognised as a gap by its
  // colour; with grow 0 it has already been rejected above.
  return colour == ctx.LayerColors[0] || (p.PrintMode && colour == ColorWhite) ||
         (ctx.PhotoViewActive && colour == ctx.PhotoBoardColor);
}
