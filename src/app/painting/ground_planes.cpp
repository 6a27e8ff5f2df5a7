#include "app/painting/ground_planes.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstring>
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

void PaintGrid(const TContext& ctx, const TGridOptions& grid, QImage& target, TIntPoint origin,
               QSize clientSize, TIntPoint scrollPos, const QRect& writeClip) {
  if (!grid.Visible || !IsRgb32(target)) return;
  const double p = ctx.GridPitch;
  const double zoom = ctx.ViewZoom;
  // A damaged file can hold any pitch; nothing sensible is drawn for these.
  if (!(p > 0) || !std::isfinite(p) || !(zoom > 0) || !std::isfinite(zoom)) return;
  const double u = std::max(1 / zoom, 1.0);
  if (!(p > 6 * u)) return;

  const QRgb colour = Argb(ctx.LayerColors[grid.Dots ? 11 : 10]);
  TGridPixels px(target, writeClip, colour);
  if (px.Empty()) return;

  const double ox = origin.X - std::trunc(origin.X / p) * p;
  const double oy = origin.Y - std::trunc(origin.Y / p) * p;
  const int64_t originCol = TruncIndex(origin.X / p);
  const int64_t originRow = -TruncIndex(origin.Y / p);
  const int n = grid.Marking;
  const int32_t ru = RoundHalfEven(u);
  const double sx = scrollPos.X;
  const double sy = scrollPos.Y;
  auto devX = [&](double x) { return RoundHalfEven(x * zoom - sx); };
  auto devY = [&](double y) { return RoundHalfEven(-y * zoom - sy); };

  // The visible band, in units with y counted downwards.
  const double left = double(RoundHalfEven(sx / zoom)) - ru;
  const double right = double(RoundHalfEven(clientSize.width() / zoom)) + left + 2.0 * ru;
  const double top = double(RoundHalfEven(sy / zoom)) - ru;
  const double bottom = double(RoundHalfEven(clientSize.height() / zoom)) + top + 2.0 * ru;

  const int64_t rowFirst = TruncIndex((sy - 1) / zoom / p);
  const int64_t rowLast = TruncIndex((sy + clientSize.height()) / zoom / p);

  if (grid.Dots) {
    // The canvas's clip (the whole target), grown a little so that the crosses
    // at its edge are complete.
    const double g = 2.0 * ru + 1;
    const double clipLeft = sx / zoom - g;
    const double clipRight = (sx + target.width()) / zoom + g;
    const double clipLow = -(sy + target.height()) / zoom - g;
    const double clipHigh = -sy / zoom + g;
    const int64_t colFirst = TruncIndex(sx / zoom / p);
    const int64_t colLast = TruncIndex((sx + clientSize.width()) / zoom / p);
    auto snap = [&](double v) { return double(RoundHalfEven(RoundHalfEven(v / u) * u)); };
    const int reach = int(std::ceil(3 * u * zoom)) + 1;  // a cross's arm in pixels
    for (int64_t f = rowFirst; f <= rowLast; ++f) {
      const double y = snap(-(double(f) * p - oy));
      const int dy = devY(y);
      if (dy < px.Clip().top() - reach || dy > px.Clip().bottom() + reach) continue;
      if (y < clipLow || y > clipHigh) continue;
      const bool markedRow = EveryNth(f, originRow, n);
      for (int64_t c = colFirst; c <= colLast; ++c) {
        const double x = snap(double(c) * p + ox);
        if (x < clipLeft || x > clipRight) continue;
        const int dx = devX(x);
        if (markedRow && EveryNth(c, originCol, n)) {
          px.HLine(devX(x - 2 * u), devX(x + 3 * u), dy);
          px.VLine(dx, devY(y - 2 * u), devY(y + 3 * u));
        } else {
          px.HLine(dx, dx + 1, dy);
        }
      }
    }
    return;
  }

  const int32_t thickUnits = RoundHalfEven(2 / zoom) + 1;
  const int thick = std::max(1, int(RoundHalfEven(thickUnits * zoom)));
  const int x0 = devX(left);
  const int x1 = devX(right);
  for (int64_t f = rowFirst; f <= rowLast; ++f) {
    const int dy = devY(-double(RoundHalfEven(double(f) * p - oy)));
    const int w = EveryNth(f, originRow, n) ? thick : 1;
    for (int k = 0; k < w; ++k) px.HLine(x0, x1, dy - w / 2 + k);
  }
  const int64_t colFirst = TruncIndex(sx / zoom / p);
  const int64_t colLast = TruncIndex((sx + clientSize.width() + 1) / zoom / p);
  const int y0 = devY(-top);
  const int y1 = devY(-bottom);
  for (int64_t c = colFirst; c <= colLast; ++c) {
    const int dx = devX(double(RoundHalfEven(double(c) * p + ox)));
    const int w = EveryNth(c, originCol, n) ? thick : 1;
    for (int k = 0; k < w; ++k) px.VLine(dx - w / 2 + k, y0, y1);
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
