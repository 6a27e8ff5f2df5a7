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
  for (TObjekt* p : s.Objekts) {
    if (p->Layer != layer && p->Kind != PAD) continue;  // cheap first look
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

// Where the grid goes on one paint: pitch, offsets through the origin, the
// visible band and the mapping to pixels.
struct TGridGeometry {
  double P = 0, Zoom = 0, U = 0;  // pitch, pixels per unit, units per pixel (>= 1)
  double Ox = 0, Oy = 0;          // offsets that put a line through the origin
  int64_t OriginCol = 0, OriginRow = 0;
  int32_t Ru = 0;                 // round(U)
  double Sx = 0, Sy = 0;          // scroll position
  double Left = 0, Right = 0, Top = 0, Bottom = 0;  // visible band, y counted downwards
  int64_t RowFirst = 0, RowLast = 0;
  int Marking = 0;
  int DevX(double x) const { return RoundHalfEven(x * Zoom - Sx); }
  int DevY(double y) const { return RoundHalfEven(-y * Zoom - Sy); }
};

std::optional<TGridGeometry> GridGeometry(const TContext& ctx, const TGridOptions& grid,
                                          TIntPoint origin, QSize clientSize, TIntPoint scrollPos) {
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
  g.Left = double(RoundHalfEven(g.Sx / g.Zoom)) - g.Ru;
  g.Right = double(RoundHalfEven(clientSize.width() / g.Zoom)) + g.Left + 2.0 * g.Ru;
  g.Top = double(RoundHalfEven(g.Sy / g.Zoom)) - g.Ru;
  g.Bottom = double(RoundHalfEven(clientSize.height() / g.Zoom)) + g.Top + 2.0 * g.Ru;
  g.RowFirst = TruncIndex((g.Sy - 1) / g.Zoom / g.P);
  g.RowLast = TruncIndex((g.Sy + clientSize.height()) / g.Zoom / g.P);
  return g;
}

void PaintGridDots(const TGridGeometry& g, TGridPixels& px, QSize targetSize, QSize clientSize) {
  // The canvas's clip (the whole target), grown a little so that the crosses
  // at its edge are complete.
  const double grow = 2.0 * g.Ru + 1;
  const double clipLeft = g.Sx / g.Zoom - grow;
  const double clipRight = (g.Sx + targetSize.width()) / g.Zoom + grow;
  const double clipLow = -(g.Sy + targetSize.height()) / g.Zoom - grow;
  const double clipHigh = -g.Sy / g.Zoom + grow;
  const int64_t colFirst = TruncIndex(g.Sx / g.Zoom / g.P);
  const int64_t colLast = TruncIndex((g.Sx + clientSize.width()) / g.Zoom / g.P);
  auto snap = [&](double v) { return double(RoundHalfEven(RoundHalfEven(v / g.U) * g.U)); };
  const int reach = int(std::ceil(3 * g.U * g.Zoom)) + 1;  // a cross's arm in pixels
  for (int64_t f = g.RowFirst; f <= g.RowLast; ++f) {
    const double y = snap(-(double(f) * g.P - g.Oy));
    const int dy = g.DevY(y);
    if (dy < px.Clip().top() - reach || dy > px.Clip().bottom() + reach) continue;
    if (y < clipLow || y > clipHigh) continue;
    const bool markedRow = EveryNth(f, g.OriginRow, g.Marking);
    for (int64_t c = colFirst; c <= colLast; ++c) {
      const double x = snap(double(c) * g.P + g.Ox);
      if (x < clipLeft || x > clipRight) continue;
      const int dx = g.DevX(x);
      if (markedRow && EveryNth(c, g.OriginCol, g.Marking)) {
        px.HLine(g.DevX(x - 2 * g.U), g.DevX(x + 3 * g.U), dy);
        px.VLine(dx, g.DevY(y - 2 * g.U), g.DevY(y + 3 * g.U));
      } else {
        px.HLine(dx, dx + 1, dy);
      }
    }
  }
}

void PaintGridLines(const TGridGeometry& g, TGridPixels& px, QSize clientSize) {
  const int32_t thickUnits = RoundHalfEven(2 / g.Zoom) + 1;
  const int thick = std::max(1, int(RoundHalfEven(thickUnits * g.Zoom)));
  const int x0 = g.DevX(g.Left);
  const int x1 = g.DevX(g.Right);
  for (int64_t f = g.RowFirst; f <= g.RowLast; ++f) {
    const int dy = g.DevY(-double(RoundHalfEven(double(f) * g.P - g.Oy)));
    const int w = EveryNth(f, g.OriginRow, g.Marking) ? thick : 1;
    for (int k = 0; k < w; ++k) px.HLine(x0, x1, dy - w / 2 + k);
  }
  const int64_t colFirst = TruncIndex(g.Sx / g.Zoom / g.P);
  const int64_t colLast = TruncIndex((g.Sx + clientSize.width() + 1) / g.Zoom / g.P);
  const int y0 = g.DevY(-g.Top);
  const int y1 = g.DevY(-g.Bottom);
  for (int64_t c = colFirst; c <= colLast; ++c) {
    const int dx = g.DevX(double(RoundHalfEven(double(c) * g.P + g.Ox)));
    const int w = EveryNth(c, g.OriginCol, g.Marking) ? thick : 1;
    for (int k = 0; k < w; ++k) px.VLine(dx - w / 2 + k, y0, y1);
  }
}

}  // namespace

void PaintGrid(const TContext& ctx, const TGridOptions& grid, QImage& target, TIntPoint origin,
               QSize clientSize, TIntPoint scrollPos, const QRect& writeClip) {
  if (!grid.Visible || !IsRgb32(target)) return;
  const std::optional<TGridGeometry> g = GridGeometry(ctx, grid, origin, clientSize, scrollPos);
  if (!g) return;
  TGridPixels px(target, writeClip, Argb(ctx.LayerColors[grid.Dots ? 11 : 10]));
  if (px.Empty()) return;
  if (grid.Dots) {
    PaintGridDots(*g, px, target.size(), clientSize);
  } else {
    PaintGridLines(*g, px, clientSize);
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
}
