#include "app/painting/ground_planes.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "app/painting/paint_passes.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"
#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"
#include "platform/gdi_canvas.h"

namespace {

constexpr TColor White = 0xFFFFFF;

QRgb Argb(TColor c) { return ToQColor(c).rgb(); }

bool IsRgb32(const QImage& image) {
  const QImage::Format f = image.format();
  return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
         f == QImage::Format_RGB32;
}

void FillArea(QImage& image, const QRect& area, QRgb value) {
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + r.left(), line + r.left() + r.width(), value);
  }
}

void CopyArea(const QImage& source, QImage& target, const QRect& area) {
  const QRect r = area & source.rect() & target.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y));
    std::memcpy(to + r.left(), from + r.left(), size_t(r.width()) * sizeof(QRgb));
  }
}

// The viewed side's copper layer of the photo view.
uint8_t PhotoCopperLayer(const TContext& ctx) { return ctx.PhotoViewBottom ? LayerC2 : LayerC1; }

// The clearance gaps and spokes of one layer, drawn over the plane's fill.
void DrawPlaneGaps(TPaintScene& s, uint8_t layer, bool skipMaskOnly,
                   bool (*onLayer)(const TPaintScene&, const TObjekt&, uint8_t)) {
  std::vector<TObjekt*> thermals;
  // A cheap first look at what each object is; only those that can have a
  // gap here are fetched.
  auto candidate = [&](std::size_t i) { return s.Facts[i].Layer == layer || s.Facts[i].Kind == PAD; };
  const std::size_t n = s.Objekts.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 8 < n && candidate(i + 8)) PrefetchObjektHead(s.Objekts[i + 8]);
    if (i + 4 < n && candidate(i + 4)) PrefetchObjektLists(*s.Objekts[i + 4]);
    if (!candidate(i)) continue;
    TObjekt* p = s.Objekts[i];
    if (!onLayer(s, *p, layer)) continue;
    if (p->Thermal && IsPadKind(*p)) thermals.push_back(p);
    if (skipMaskOnly && IsMaskOnlyZone(*p)) continue;
    DrawObjektClearance(s.Ctx, *p, *s.Canvas);
  }
  for (TObjekt* p : thermals) {
    if (p->Kind == PAD) DrawPadThermals(s.Ctx, *p, *s.Canvas, layer);
    if (p->Kind == SMDPAD) DrawSmdThermals(s.Ctx, *p, *s.Canvas);
  }
}

bool OnLayer(const TPaintScene& s, const TObjekt& p, uint8_t layer) {
  return ObjektOnLayer(s.Ctx, p, layer);
}

bool OnShownLayerOf(const TPaintScene& s, const TObjekt& p, uint8_t layer) {
  return painting::OnShownLayer(s, p, layer);
}

// Pixels from a towards b, b left out (GDI's LineTo), along one axis.
void Span(int a, int b, int& first, int& last) {
  if (a < b) {
    first = a;
    last = b - 1;
  } else {
    first = b + 1;
    last = a;
  }
}

class TGridPixels {
 public:
  TGridPixels(QImage& image, const QRect& clip, QRgb colour)
      : image_(image), clip_(clip & image.rect()), colour_(colour) {}
  bool Empty() const { return clip_.isEmpty(); }
  const QRect& Clip() const { return clip_; }
  void HLine(int x0, int x1, int y) {
    if (y < clip_.top() || y > clip_.bottom()) return;
    int first, last;
    Span(x0, x1, first, last);
    first = std::max(first, clip_.left());
    last = std::min(last, clip_.right());
    if (first > last) return;
    QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(line + first, line + last + 1, colour_);
  }
  void VLine(int x, int y0, int y1) {
    if (x < clip_.left() || x > clip_.right()) return;
    int first, last;
    Span(y0, y1, first, last);
    first = std::max(first, clip_.top());
    last = std::min(last, clip_.bottom());
    for (int y = first; y <= last; ++y) reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour_;
  }

 private:
  QImage& image_;
  QRect clip_;
  QRgb colour_;
};

int64_t TruncIndex(double v) {
  // Far beyond any view; keeps the loops bounded on absurd input.
  return int64_t(std::trunc(std::clamp(v, -1e9, 1e9)));
}

bool EveryNth(int64_t index, int64_t originIndex, int n) {
  if (n < 1) return false;
  const int64_t m = (index - originIndex) % n;
  return m == 0;
}

}  // namespace

void ComposeOverBackground(QImage& picture, const QImage& below, TColor background,
                           const QRect& area) {
  const QRgb key = Argb(background);
  const QRect r = area & picture.rect() & below.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* top = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const QRgb* under = reinterpret_cast<const QRgb*>(below.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      if (top[x] == key) top[x] = under[x];
    }
  }
}

void PaintBoardBackground(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  const int32_t a = s.MainPaintBox ? RoundHalfEven(2 / ctx.ViewZoom) : 1;
  TColor colour = ctx.LayerColors[0];
  if (ctx.PhotoViewActive) {
    colour = ctx.AutoGroundPlane[PhotoCopperLayer(ctx)] ? ctx.PhotoCopperColor : ctx.PhotoBoardColor;
    ctx.CurrentLayerColor = colour;
  } else if (IsValidLayer(ctx.ActiveLayer) && ctx.AutoGroundPlane[ctx.ActiveLayer]) {
    colour = ctx.BlackWhiteRender ? White : GroundPlaneColor(ctx, ctx.ActiveLayer);
    ctx.CurrentLayerColor = colour;
  }
  s.Canvas->FillRect(0, 0, double(ctx.BoardWidth) + a, -double(ctx.BoardHeight) - a,
                     ToQColor(colour));
}

void PaintGroundPlane(TPaintScene& s) {
  const TContext& ctx = s.Ctx;
  if (ctx.PhotoViewActive) {
    const uint8_t layer = PhotoCopperLayer(ctx);
    if (ctx.AutoGroundPlane[layer]) DrawPlaneGaps(s, layer, false, OnLayer);
    return;
  }
  const uint8_t layer = ctx.ActiveLayer;
  if (IsValidLayer(layer) && ctx.AutoGroundPlane[layer]) {
    DrawPlaneGaps(s, layer, false, OnShownLayerOf);
  }
}

void PaintGroundPlaneLayer(TPaintScene& s, uint8_t layer, bool compose) {
  TContext& ctx = s.Ctx;
  if (!IsValidLayer(layer) || !ctx.AutoGroundPlane[layer] || !painting::LayerShown(s, layer)) return;
  TAggState* agg = ctx.Agg;
  if (!agg || agg->AggBitmap.isNull()) return;
  QImage& bitmap = agg->AggBitmap;
  const QRect area = s.DeviceClip & bitmap.rect();

  // What lies below is kept for the merge; only the pixels this paint owns.
  if (compose) {
    if (agg->AggBackBitmap.size() != bitmap.size() || agg->AggBackBitmap.format() != bitmap.format()) {
      agg->AggBackBitmap = QImage(bitmap.size(), bitmap.format());
    }
    CopyArea(bitmap, agg->AggBackBitmap, area);
  }

  if (ctx.PhotoViewActive) {
    ctx.CurrentLayerColor = layer == PhotoCopperLayer(ctx) ? ctx.PhotoCopperColor : ctx.PhotoHiddenColor;
  } else {
    ctx.CurrentLayerColor = GroundPlaneColor(ctx, layer);
  }
  FillArea(bitmap, area, Argb(ctx.CurrentLayerColor));

  if (ctx.ScreenMode == ScreenMainView && layer == ctx.ActiveLayer && s.Options.Hooks.TemplateImage) {
    s.Options.Hooks.TemplateImage(s);
  }
  DrawPlaneGaps(s, layer, true, OnShownLayerOf);
  if (!agg->AggImmediateRender) RenderRasterizer(ctx, ctx.LayerColors[0]);

  if (compose) ComposeOverBackground(bitmap, agg->AggBackBitmap, ctx.LayerColors[0], area);
}

namespace {

// Where the grid goes on one paint: pitch, offsets through the origin and the
// mapping to pixels. A grid point is rounded in the paint box's own pixels
// before the scroll position is taken off, so that the grid of a scrolled or
// partly repainted view lies on the same board pixels as the whole one.
struct TGridGeometry {
  double P = 0, Zoom = 0, U = 0;  // pitch, pixels per unit, units per pixel (>= 1)
  double Ox = 0, Oy = 0;          // offsets that put a line through the origin
  int64_t OriginCol = 0, OriginRow = 0;
  int32_t Ru = 0;                 // round(U)
  int64_t Sx = 0, Sy = 0;         // scroll position
  int Marking = 0;
  int DevX(double x) const { return int(RoundHalfEven64(x * Zoom) - Sx); }
  int DevY(double y) const { return int(RoundHalfEven64(-y * Zoom) - Sy); }
  // Column (row) indices whose lines can reach the pixels first..last,
  // reach pixels to spare; rows count downwards from the board's top.
  void Columns(int first, int last, int reach, int64_t& c0, int64_t& c1) const {
    c0 = FloorIndex(((double(Sx) + first - reach) / Zoom - Ox) / P) - 1;
    c1 = FloorIndex(((double(Sx) + last + 1 + reach) / Zoom - Ox) / P) + 1;
  }
  void Rows(int first, int last, int reach, int64_t& r0, int64_t& r1) const {
    r0 = FloorIndex(((double(Sy) + first - reach) / Zoom + Oy) / P) - 1;
    r1 = FloorIndex(((double(Sy) + last + 1 + reach) / Zoom + Oy) / P) + 1;
  }
  static int64_t FloorIndex(double v) { return TruncIndex(std::floor(v)); }
};

std::optional<TGridGeometry> GridGeometry(const TContext& ctx, const TGridOptions& grid,
                                          TIntPoint origin, TIntPoint scrollPos) {
  TGridGeometry g;
  g.P = ctx.GridPitch;
  g.Zoom = ctx.ViewZoom;
  // A damaged file can hold any pitch; nothing sensible is drawn for these.
  if (!(g.P > 0) || !std::isfinite(g.P) || !(g.Zoom > 0) || !std::isfinite(g.Zoom)) return {};
  g.U = std::max(1 / g.Zoom, 1.0);
  if (!(g.P > 6 * g.U)) return {};
  g.Ox = origin.X - std::trunc(origin.X / g.P) * g.P;
  g.Oy = origin.Y - std::trunc(origin.Y / g.P) * g.P;
  g.OriginCol = TruncIndex(origin.X / g.P);
  g.OriginRow = -TruncIndex(origin.Y / g.P);
  g.Marking = grid.Marking;
  g.Ru = RoundHalfEven(g.U);
  g.Sx = scrollPos.X;
  g.Sy = scrollPos.Y;
  return g;
}

// Only the grid points whose marks can reach the clip are visited, so any
// part of the view gets the pixels of the whole one.
void PaintGridDots(const TGridGeometry& g, TGridPixels& px) {
  auto snap = [&](double v) { return double(RoundHalfEven(RoundHalfEven(v / g.U) * g.U)); };
  const int reach = int(std::ceil(3 * g.U * g.Zoom)) + 2;  // a cross's arm in pixels
  const QRect& clip = px.Clip();
  int64_t r0, r1, c0, c1;
  g.Rows(clip.top(), clip.bottom(), reach, r0, r1);
  g.Columns(clip.left(), clip.right(), reach, c0, c1);
  for (int64_t f = r0; f <= r1; ++f) {
    const double y = snap(-(double(f) * g.P - g.Oy));
    const int dy = g.DevY(y);
    if (dy < clip.top() - reach || dy > clip.bottom() + reach) continue;
    const bool markedRow = EveryNth(f, g.OriginRow, g.Marking);
    for (int64_t c = c0; c <= c1; ++c) {
      const double x = snap(double(c) * g.P + g.Ox);
      const int dx = g.DevX(x);
      if (dx < clip.left() - reach || dx > clip.right() + reach) continue;
      if (markedRow && EveryNth(c, g.OriginCol, g.Marking)) {
        px.HLine(g.DevX(x - 2 * g.U), g.DevX(x + 3 * g.U), dy);
        px.VLine(dx, g.DevY(y - 2 * g.U), g.DevY(y + 3 * g.U));
      } else {
        px.HLine(dx, dx + 1, dy);
      }
    }
  }
}

void PaintGridLines(const TGridGeometry& g, TGridPixels& px) {
  const int32_t thickUnits = RoundHalfEven(2 / g.Zoom) + 1;
  const int thick = std::max(1, int(RoundHalfEven(thickUnits * g.Zoom)));
  const QRect& clip = px.Clip();
  // Lines run across the whole clip: the visible band always covers it.
  const int x0 = clip.left();
  const int x1 = clip.right() + 1;
  int64_t r0, r1, c0, c1;
  g.Rows(clip.top(), clip.bottom(), thick, r0, r1);
  for (int64_t f = r0; f <= r1; ++f) {
    const int dy = g.DevY(-double(RoundHalfEven(double(f) * g.P - g.Oy)));
    const int w = EveryNth(f, g.OriginRow, g.Marking) ? thick : 1;
    for (int k = 0; k < w; ++k) px.HLine(x0, x1, dy - w / 2 + k);
  }
  g.Columns(clip.left(), clip.right(), thick, c0, c1);
  const int y0 = clip.top();
  const int y1 = clip.bottom() + 1;
  for (int64_t c = c0; c <= c1; ++c) {
    const int dx = g.DevX(double(RoundHalfEven(double(c) * g.P + g.Ox)));
    const int w = EveryNth(c, g.OriginCol, g.Marking) ? thick : 1;
    for (int k = 0; k < w; ++k) px.VLine(dx - w / 2 + k, y0, y1);
  }
}

}  // namespace

void PaintGrid(const TContext& ctx, const TGridOptions& grid, QImage& target, TIntPoint origin,
               QSize clientSize, TIntPoint scrollPos, const QRect& writeClip) {
  if (!grid.Visible || !IsRgb32(target)) return;
  const std::optional<TGridGeometry> g = GridGeometry(ctx, grid, origin, scrollPos);
  if (!g) return;
  // The grid covers the client area; the target may be larger.
  const QRect client(QPoint(0, 0), clientSize.expandedTo(QSize(0, 0)));
  TGridPixels px(target, writeClip & client, Argb(ctx.LayerColors[grid.Dots ? 11 : 10]));
  if (px.Empty()) return;
  if (grid.Dots) {
    PaintGridDots(*g, px);
  } else {
    PaintGridLines(*g, px);
  }
}

void PaintOutsideBoard(QImage& frame, const QRect& paintBox, TColor colour, const QRect& writeClip) {
  const QRgb value = Argb(colour);
  const QRect clip = writeClip & frame.rect();
  const int boxRight = paintBox.left() + paintBox.width();
  const int boxBottom = paintBox.top() + paintBox.height();
  FillArea(frame, QRect(QPoint(boxRight, 0), QPoint(frame.width() - 1, frame.height() - 1)) & clip,
           value);
  FillArea(frame, QRect(QPoint(0, boxBottom), QPoint(boxRight - 1, frame.height() - 1)) & clip,
           value);
  // A box that starts inside the frame (a view scrolled before the board's
  // corner) leaves strips on the other two sides.
  const int bottom = std::min(boxBottom, frame.height()) - 1;
  FillArea(frame, QRect(QPoint(0, 0), QPoint(paintBox.left() - 1, bottom)) & clip, value);
  FillArea(frame, QRect(QPoint(paintBox.left(), 0), QPoint(boxRight - 1, paintBox.top() - 1)) & clip,
           value);
}
