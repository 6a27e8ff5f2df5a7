// The photo view's layer orders: the viewed side's copper and finish, the far
// side shining through as a darker shade (X-ray), silkscreen and outline.

#include <functional>

#include "app/painting/ground_planes.h"
#include "app/painting/paint_passes.h"
#include "model/color.h"
#include "model/geometry.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"
#include "platform/gdi_canvas.h"

namespace painting {

namespace {

// SidesOf fills this by position and all four fields have one type, so reordering them would swap
// sides without a compile error.
struct TPhotoSides {
  uint8_t NearCopper, FarCopper, NearSilk, FarSilk;
};

TPhotoSides SidesOf(const TContext& ctx) {
  if (ctx.PhotoViewBottom) return {LayerC2, LayerC1, LayerS2, LayerS1};
  return {LayerC1, LayerC2, LayerS1, LayerS2};
}

// 20 less in each channel, not below 0.
TColor BoardShade(TColor c) {
  // Without the test a small channel would wrap round: 15 - 20 becomes 251. The default board
  // colour 0x167516 turns into 0x026102.
  auto down = [](uint8_t v) { return uint8_t(v > 20 ? v - 20 : 0); };
  return MakeColor(down(ColorRed(c)), down(ColorGreen(c)), down(ColorBlue(c)));
}

// Puts the colour table back on every way out.
class TColorTableGuard {
 public:
  // Copies the whole table, so the painter may overwrite entries freely. The context is held by
  // reference and has to outlive the guard.
  explicit TColorTableGuard(TContext& ctx) : ctx_(ctx), saved_(ctx.LayerColors) {}
  ~TColorTableGuard() { ctx_.LayerColors = saved_; }
  TColorTableGuard(const TColorTableGuard&) = delete;
  TColorTableGuard& operator=(const TColorTableGuard&) = delete;

 private:
  TContext& ctx_;
  TFarbschema saved_;
};

// Walks the clip cache in list order and ignores the buckets; what is drawn depends on the
// predicate alone.
void DrawWhere(TPaintScene& s, const std::function<bool(const TObjekt&)>& which) {
  for (TObjekt* p : s.Objekts) {
    if (which(*p)) DrawObjekt(s.Ctx, *p, *s.Canvas);
  }
}

// Leaves entries 2, 4 and 7 alone; PaintPhotoGdi sets those itself for silkscreen and outline.
void SetCopperEntries(TContext& ctx, TColor c) {
  for (int i : {1, 3, 5, 6}) ctx.LayerColors[i] = c;
}

}  // namespace

void PaintPhotoLayersAa(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  const TPhotoSides side = SidesOf(ctx);
  PaintGroundPlaneLayer(s, side.NearCopper, false);
  LayerPass(s, side.NearCopper);
  if (s.Options.Photo.XRay && ctx.Agg) {
    // The far side as one union subtracted from the board colour: a darker
    // shade of it, overlaps not counted twice.
    AggSelectBlender(ctx, AggPixfmtMinus);
    // From here shapes only gather in the rasterizer, and RenderRasterizer below draws them in a
    // single colour. Both this flag and the blender have to be put back before ThroughPadPass, or
    // the pads would be gathered and subtracted too.
    ctx.Agg->AggImmediateRender = false;
    LayerPass(s, side.FarCopper);
    LayerPass(s, LayerI1);
    LayerPass(s, LayerI2);
    if (s.Options.Photo.Silkscreen) LayerPass(s, side.FarSilk);
    RenderRasterizer(ctx, LayerColor(ctx, side.FarSilk));
    ctx.Agg->AggImmediateRender = true;
    AggSelectBlender(ctx, AggPixfmt);
  }
  ThroughPadPass(s);
  MaskOpeningPass(s, side.NearCopper);
  if (s.Options.Photo.Silkscreen) LayerPass(s, side.NearSilk);
  LayerPass(s, LayerOutline);
}

// Object colours come from the context's table, so each step first recolours the entries it needs
// and then draws over the steps before it. The guard restores the table at the end.
void PaintPhotoGdi(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  const TPhotoSides side = SidesOf(ctx);
  const TPhotoViewPanel& panel = s.Options.Photo;
  TColorTableGuard restore(ctx);
  // One shade for all six entries, so overlapping objects of the far side merge into one area.
  for (int i = 1; i <= 6; ++i) ctx.LayerColors[i] = BoardShade(panel.BoardColor);
  s.Canvas->SetPenMode(TGdiPenMode::Copy);

  if (panel.XRay) {
    DrawWhere(s, [&](const TObjekt& p) {
      if (p.Cutout) return false;
      return ObjektOnLayer(ctx, p, side.FarCopper) || p.Layer == LayerI1 || p.Layer == LayerI2 ||
             (panel.Silkscreen && p.Layer == side.FarSilk);
    });
  }
  // Near copper is drawn in two rounds split by SolderMask: objects without it in the copper
  // colour first, then those with it in the finish colour, which therefore end up on top where the
  // two overlap.
  SetCopperEntries(ctx, ctx.PhotoCopperColor);
  DrawWhere(s, [&](const TObjekt& p) {
    return !p.Cutout && !p.SolderMask && ObjektOnLayer(ctx, p, side.NearCopper);
  });
  SetCopperEntries(ctx, ctx.PhotoFinishColor);
  DrawWhere(s, [&](const TObjekt& p) {
    return !p.Cutout && p.SolderMask && ObjektOnLayer(ctx, p, side.NearCopper);
  });
  if (panel.Silkscreen) {
    ctx.LayerColors[2] = ctx.LayerColors[4] = panel.SilkColor;
    DrawWhere(s, [&](const TObjekt& p) { return p.Layer == side.NearSilk; });
  }
  ctx.LayerColors[7] = 0x000000;
  DrawWhere(s, [&](const TObjekt& p) { return p.Layer == LayerOutline; });

  TGdiCanvas& c = *s.Canvas;
  c.SetPenMode(TGdiPenMode::Copy);
  c.SetPen(QColor(0, 0, 0), 0);
  c.SetBrush(QColor(255, 255, 255));
  // Comes last, so that no copper, silkscreen or outline covers the holes.
  for (TObjekt* p : s.Objekts) {
    if (p->Kind != PAD || !IsCopperLayer(p->Layer)) continue;
    TPadInfo info;
    GetPadInfo(*p, info);
    c.Circle(p->Pos.X, p->Pos.Y, info.DrillRadius);
  }
}

}  // namespace painting
