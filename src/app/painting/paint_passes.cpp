/*
 * Turns the objects of one paint into drawing passes and converts between target pixels and board
 * units. SortIntoPasses has to run first: it spreads s.Objekts over s.Buckets by the facts kept
 * beside each object, and the passes read only those groups. The passes then draw through s.Canvas
 * in the order their caller picks, later ones covering earlier ones. Groups overlap on purpose: a
 * selected pad is drawn by SelectionPass and gets its hole from DrillHolePass. HandlePass also
 * writes back to the context, by setting SingleSelection.
 */
#include "app/painting/paint_passes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "model/color.h"
#include "model/geometry.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"
#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"
#include "model/world_mapping.h"
#include "platform/gdi_canvas.h"

namespace painting {

namespace {

constexpr TColor Fuchsia = 0xFF00FF;

// The one case in which DeviceToBoardRect has to flip x.
bool PlainMirrored(const TContext& ctx) {
  return ctx.PhotoViewActive && ctx.PhotoViewBottom && !ctx.Antialiasing;
}

bool InMacroPreview(const TPaintScene& s) { return s.Ctx.ScreenMode == ScreenMacroPreview; }

// The value is whole after std::floor, so the rounding only converts the type: -2.3 gives -3,
// where a plain cast would give -2.
int32_t FloorToInt(double v) { return RoundHalfEven(std::floor(v)); }
int32_t CeilToInt(double v) { return RoundHalfEven(std::ceil(v)); }

TColor HoleColor(const TPaintScene& s) {
  switch (s.Options.DrillHoleColor) {
    case 1: return 0xFFFFFF;
    case 2: return 0x000000;
    default: return s.Ctx.LayerColors[0];
  }
}

// Works in pixels, hence the drill radius times ViewZoom. The outline colour matters only to the
// square marker of a hole-only pad; the two discs have none.
void DrawHoleAa(TPaintScene& s, const TObjekt& p, double drill, TColor hole, TColor outline) {
  const TContext& ctx = s.Ctx;
  double r = drill * ctx.ViewZoom;
  if (ctx.PhotoViewActive) {
    // The lower limit of half a pixel keeps small holes visible when zoomed far out.
    DrawDisc(ctx, p.Pos, false, 0, 0x000000, std::max(r, 0.5));
  } else if (IsHoleOnly(p)) {
    const TColor cross = p.Selected ? ctx.SelectionColor : LayerColor(ctx, p.Layer);
    DrawSquareMarker(ctx, p.Pos, outline, hole, cross, r);
  } else {
    // At least one pixel of copper stays round the hole.
    r = std::min(r, double(p.Size.X) * ctx.ViewZoom - 1);
    DrawDisc(ctx, p.Pos, false, 0, hole, r);
  }
}

// Works in board units, since the canvas carries the board mapping; one pixel is therefore
// PixelSize() units, not 1.
void DrawHoleGdi(TPaintScene& s, const TObjekt& p, double drill, TColor hole, TColor outline) {
  const TContext& ctx = s.Ctx;
  TGdiCanvas& c = *s.Canvas;
  const double px = c.PixelSize();
  c.SetPenMode(TGdiPenMode::Copy);
  c.SetPen(ToQColor(outline), 0);
  c.SetBrush(ToQColor(hole));
  const double r = drill - px;
  c.Circle(p.Pos.X, p.Pos.Y, r);
  if (IsHoleOnly(p) && !ctx.PhotoViewActive) {
    c.SetPen(ToQColor(p.Selected ? Fuchsia : LayerColor(ctx, p.Layer)), 0);
    // Half the side of the square whose diagonals form the cross. With r = 1600 and a pixel of 100
    // units it is 1000 - 200 = 800, so the arms end about 1131 units from the centre, inside the
    // circle.
    const double h = r / 1.6 - 2 * px;
    const double x = p.Pos.X;
    const double y = p.Pos.Y;
    c.MoveTo(x - h, y + h);
    c.LineTo(x + h, y - h);
    c.MoveTo(x + h, y + h);
    c.LineTo(x - h, y - h);
  }
}

}  // namespace

// The null test of s.Board has to come before the dereference below; the next two functions follow
// the same pattern.
bool LayerShown(const TPaintScene& s, uint8_t layer) {
  if (InMacroPreview(s) || !s.Board) return true;
  return IsLayerVisible(s.Ctx, *s.Board, layer);
}

bool ObjektShown(const TPaintScene& s, const TObjekt& p) {
  if (InMacroPreview(s) || !s.Board) return true;
  return IsObjektVisible(s.Ctx, *s.Board, p);
}

// Without a board the object alone decides: it counts on its own layer, and a through pad on every
// copper layer as well.
bool OnShownLayer(const TPaintScene& s, const TObjekt& p, uint8_t layer) {
  if (InMacroPreview(s) || !s.Board) {
    return p.Layer == layer || (IsThroughPad(p) && IsCopperLayer(layer));
  }
  return IsObjektOnVisibleLayer(s.Ctx, *s.Board, p, layer);
}

QTransform BoardMapping(const TContext& ctx) {
  // SetWorldMapping puts the board at the paint box's position; our targets
  // start where the render target's offset says.
  const TIntPoint o = ScreenModeOffset(ctx);
  QTransform t = SetWorldMapping(ctx);
  // Multiplied on the right, so the shift is applied after the board mapping and is in pixels, not
  // board units.
  t *= QTransform::fromTranslate(-double(ctx.MainPaintBoxPos.X) - o.X,
                                 -double(ctx.MainPaintBoxPos.Y) - o.Y);
  return t;
}

// Board y grows upwards, so the lower pixel edge gives the smaller y. With zoom 0.5, no offset and
// pixels 10..30 by 5..15, x becomes 20..60 and y -30..-10; after widening the result is Left 19,
// Top -31, Right 61, Bottom -9.
TIntRect DeviceToBoardRect(const TContext& ctx, const QRect& device) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  const double z = ctx.ViewZoom;
  // Written as a negation so that NaN is caught too. Without a usable zoom the whole integer range
  // is returned, so that nothing is culled.
  if (!(z > 0) || !std::isfinite(z)) return {lo, lo, hi, hi};
  const TIntPoint o = ScreenModeOffset(ctx);
  const double x0 = (double(device.left()) + o.X) / z;
  const double x1 = (double(device.left()) + device.width() + o.X) / z;
  const double y0 = -(double(device.top()) + device.height() + o.Y) / z;
  const double y1 = -(double(device.top()) + o.Y) / z;
  TIntRect r{FloorToInt(x0) - 1, FloorToInt(y0) - 1, CeilToInt(x1) + 1, CeilToInt(y1) + 1};
  if (PlainMirrored(ctx)) {
    // The plain painter's mapping shows x at BoardWidth - x.
    const int64_t w = ctx.BoardWidth;
    r.Left = RoundHalfEven(double(w - r.Right));
    // r.Left is already overwritten, so the old left edge is derived again from x0. With a width
    // of 100 and the edges 19 and 61, the new ones are 39 and 100 - 20 + 1 = 81.
    r.Right = RoundHalfEven(double(w - FloorToInt(x0) + 1));
  }
  NormalizeBoundsRect(r);
  return r;
}

// Needs s.Facts to run parallel to s.Objekts. Selection takes precedence over the through-pad and
// layer groups, while the mask and pad groups are filled independently of it, so a selected
// mask-only zone is in three lists.
void SortIntoPasses(TPaintScene& s) {
  auto& b = s.Buckets;
  for (auto& v : b.Layer) v.clear();
  b.ThroughPads.clear();
  b.MaskOnly.clear();
  b.MaskOpenings.clear();
  b.Selected.clear();
  b.Pads.clear();
  for (std::size_t i = 0; i < s.Objekts.size(); ++i) {
    TObjekt* p = s.Objekts[i];
    const TPaintFacts& f = s.Facts[i];
    const bool maskOnly = f.Has(TPaintFacts::MaskOnlyZone);
    if (f.Has(TPaintFacts::Selected)) {
      b.Selected.push_back(p);
    } else if (f.Has(TPaintFacts::ThroughPad)) {
      b.ThroughPads.push_back(p);
    } else if (!maskOnly) {
      // The layer is used as an array index, so an invalid one is sent to slot 0 instead of
      // reading past the array.
      b.Layer[IsValidLayer(f.Layer) ? f.Layer : 0].push_back(p);
    }
    if (maskOnly) b.MaskOnly.push_back(p);
    if (maskOnly || f.Has(TPaintFacts::MaskOpening)) b.MaskOpenings.push_back(p);
    if (f.Kind == PAD) b.Pads.push_back(p);
  }
}

// Visibility is asked once for the whole layer, not per object. The result is also false when the
// layer is shown but every object on it was skipped.
bool LayerPass(TPaintScene& s, uint8_t layer) {
  if (!IsValidLayer(layer) || !LayerShown(s, layer)) return false;
  const bool maskView = s.Ctx.SolderMaskView;
  bool drew = false;
  const std::vector<TObjekt*>& list = s.Buckets.Layer[layer];
  for (std::size_t i = 0; i < list.size(); ++i) {
    PrefetchAhead(list, i);
    TObjekt* p = list[i];
    // Left to MaskOpeningPass, which draws these objects from a group of their own.
    if (maskView && HasMaskOpening(*p)) continue;
    DrawObjekt(s.Ctx, *p, *s.Canvas);
    drew = true;
  }
  return drew;
}

// A through pad belongs to no single layer group, so visibility is asked for each pad.
void ThroughPadPass(TPaintScene& s) {
  const bool maskView = s.Ctx.SolderMaskView;
  const std::vector<TObjekt*>& list = s.Buckets.ThroughPads;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PrefetchAhead(list, i);
    TObjekt* p = list[i];
    if (!ObjektShown(s, *p)) continue;
    if (maskView && HasMaskOpening(*p)) continue;
    DrawObjekt(s.Ctx, *p, *s.Canvas);
  }
}

void MaskOnlyPass(TPaintScene& s) {
  for (TObjekt* p : s.Buckets.MaskOnly) {
    if (ObjektShown(s, *p)) DrawObjekt(s.Ctx, *p, *s.Canvas);
  }
}

void MaskOpeningPass(TPaintScene& s, uint8_t layer) {
  for (TObjekt* p : s.Buckets.MaskOpenings) {
    const bool shown = layer == 0 ? ObjektShown(s, *p) : OnShownLayer(s, *p, layer);
    if (shown) DrawObjekt(s.Ctx, *p, *s.Canvas);
  }
}

void SelectionPass(TPaintScene& s) {
  for (TObjekt* p : s.Buckets.Selected) DrawObjekt(s.Ctx, *p, *s.Canvas);
}

void DrillHolePass(TPaintScene& s) {
  const TContext& ctx = s.Ctx;
  const TColor hole = HoleColor(s);
  const std::vector<TObjekt*>& list = s.Buckets.Pads;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PrefetchAhead(list, i);
    TObjekt* p = list[i];
    // Tested separately because ObjektShown accepts everything in the macro preview or without a
    // board.
    if (!p->Visible) continue;
    if (!InMacroPreview(s) && !ObjektShown(s, *p)) continue;
    TPadInfo info;
    GetPadInfo(*p, info);
    if (!(info.DrillRadius > 0)) continue;
    // The later assignment wins: a selected hole-only pad gets the selection colour, not the
    // contrast colour.
    TColor outline = hole;
    if (IsHoleOnly(*p)) outline = ctx.ContrastColor;
    if (p->Selected) outline = ctx.SelectionColor;
    if (ctx.Antialiasing) {
      DrawHoleAa(s, *p, info.DrillRadius, hole, outline);
    } else {
      DrawHoleGdi(s, *p, info.DrillRadius, hole, outline);
    }
  }
}

void HandlePass(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  // Returns before SingleSelection is touched, so it keeps its former value here.
  if (ctx.ToolMode == ToolAutoroute || InMacroPreview(s)) return;
  int64_t selected = s.SelectedCount;
  // The whole list is counted, not the Selected group, because that group lacks selected objects
  // outside the clip. Counting stops at the second, as only "exactly one" matters.
  if (selected < 0) {
    selected = 0;
    if (s.List) {
      for (const auto& p : *s.List) {
        if (p->Selected && ++selected > 1) break;
      }
    }
  }
  ctx.SingleSelection = selected == 1;
  if (!ctx.SingleSelection) return;
  for (TObjekt* p : s.Buckets.Selected) {
    if (!ObjektShown(s, *p)) continue;
    if (p->Kind == ZONE || p->Kind == CIRCLE || p->Kind == TRACK) {
      DrawObjektHandles(ctx, *p, *s.Canvas);
    }
  }
}

// Changes the object in place, so it must be given a copy, never a record of the board. Dividing
// by 2.0 keeps the half unit: a width of 1001 mirrors about 500.5.
void MirrorForPhotoView(const TContext& ctx, TObjekt& copy) {
  MirrorObjektHorz(copy, {float(ctx.BoardWidth / 2.0), float(ctx.BoardHeight / 2.0)});
  // The arc painters run the other way round in the mirrored view.
  if (copy.Kind == CIRCLE) std::swap(copy.Spokes, copy.Width);
}

}  // namespace painting
