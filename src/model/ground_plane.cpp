#include "model/ground_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include "model/geometry_snapshot.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr int White = 1;  // colour index of copper; 0 is black

void FillPolygon(QPainter& painter, const TPolygon32& poly, Qt::GlobalColor color) {
  painter.setBrush(color);
  // Each sub-polygon is filled by itself, so that overlapping parts add up
  // as the outline's containment test has it.
  for (std::size_t i = 0; i < poly.Count(); ++i) {
    const auto pts = poly.SubPolygon(i);
    QPolygonF q;
    q.reserve(int(pts.size()));
    for (const TFixedPoint& v : pts) q << QPointF(v.X / FixedOne * 10000, v.Y / FixedOne * 10000);
    painter.drawPolygon(q, Qt::OddEvenFill);
  }
}

void FillCorners(QPainter& painter, const std::array<TFloatPoint, 4>& c) {
  painter.setBrush(Qt::white);
  QPolygonF q;
  for (const TFloatPoint& v : c) q << QPointF(v.X, v.Y);
  painter.drawPolygon(q, Qt::OddEvenFill);
}

// Spokes are drawn by their own pass; the cached outline serves every object
// whose outline cannot hold any.
void FillWithoutSpokes(TContext& ctx, QPainter& painter, const TObjekt& p, Qt::GlobalColor color) {
  if (IsPadKind(p) && p.Thermal) {
    TScopedValue<bool> omit(ctx.OmitThermalSpokes, true);
    FillPolygon(painter, ObjektOutline(ctx, p, 1.0), color);
  } else {
    FillPolygon(painter, CachedObjektOutline(ctx, p), color);
  }
}

void OutlineDrawObjekt(TContext& ctx, QPainter& painter, TObjekt& p) {
  if (!p.Visible) return;
  if (p.Cutout) {
    FillWithoutSpokes(ctx, painter, p, Qt::black);
    return;
  }
  if (IsHoleOnly(p)) return;  // no copper to draw
  FillWithoutSpokes(ctx, painter, p, Qt::white);
}

void OutlineDrawClearance(TContext& ctx, QPainter& painter, TObjekt& p) {
  if (!p.Visible) return;
  if (p.Cutout) {  // a cut-out keeps no gap of its own beyond its shape
    FillWithoutSpokes(ctx, painter, p, Qt::black);
    return;
  }
  // Without a clearance the gap is the object itself, which is drawn white
  // over it later.
  if (p.Clearance <= 0) return;
  TGeometrySnapshot saved(p);
  TGeometryRestore restore(saved);
  TGrowGuard grow(p, int32_t(std::min<int64_t>(2 * int64_t(p.Clearance), INT32_MAX)));
  TScopedValue<bool> omit(ctx.OmitThermalSpokes, true);
  FillPolygon(painter, ObjektOutline(ctx, p, 1.0), Qt::black);
}

void OutlineDrawThermals(TContext& ctx, QPainter& painter, TObjekt& p, uint8_t layer) {
  if (!p.Visible || !p.Thermal) return;
  if (p.Kind == PAD && p.Points.size() >= 2) {
    const double angle = PadRotation(p);
    for (int d = 1; d <= 8; ++d)
      if (HasThermalSpoke(p, d, layer)) FillCorners(painter, PadThermalSpoke(ctx, p, d, angle, p.Size.X));
  } else if (p.Kind == SMDPAD && p.Points.size() >= 4) {
    const double angle = SmdRotation(p);
    for (int d = 1; d <= 8; ++d)
      if (HasThermalSpoke(p, d, layer)) FillCorners(painter, SmdThermalSpoke(ctx, p, d, angle));
  }
}

bool Inside(const QImage& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width() && y < img.height();
}

// Format_Mono: most significant bit first.
inline bool Bit(const uchar* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

void ClearBits(uchar* row, int x0, int x1) {
  for (int x = x0; x <= x1;) {
    if ((x & 7) == 0 && x + 7 <= x1) {
      row[x >> 3] = 0;
      x += 8;
    } else {
      row[x >> 3] &= uchar(~(0x80u >> (x & 7)));
      ++x;
    }
  }
}

// Whole bytes are skipped where they are all of one colour; a fill of a
// large plane touches most of its pixels in runs.
int NextWhite(const uchar* row, int x, int x1) {
  while (x <= x1) {
    if ((x & 7) == 0)
      while (x + 7 <= x1 && row[x >> 3] == 0x00) x += 8;
    if (x > x1) break;
    if (Bit(row, x)) return x;
    ++x;
  }
  return -1;
}

int NextBlack(const uchar* row, int x, int x1) {
  while (x <= x1) {
    if ((x & 7) == 0)
      while (x + 7 <= x1 && row[x >> 3] == 0xFF) x += 8;
    if (x > x1) break;
    if (!Bit(row, x)) return x;
    ++x;
  }
  return x1 + 1;
}

// Pushes the first pixel of every white run of row y within x0..x1.
void PushRuns(const QImage& img, int y, int x0, int x1, std::vector<std::pair<int, int>>& stack) {
  if (y < 0 || y >= img.height()) return;
  const uchar* row = img.constScanLine(y);
  for (int x = NextWhite(row, x0, x1); x >= 0; x = NextWhite(row, NextBlack(row, x, x1), x1))
    stack.emplace_back(x, y);
}

// The white run through x: its first and last pixel.
void RunAround(const uchar* row, int width, int x, int& x0, int& x1) {
  x0 = x;
  while (x0 > 0 && Bit(row, x0 - 1)) {
    if ((x0 & 7) == 0 && row[(x0 >> 3) - 1] == 0xFF)
      x0 -= 8;
    else
      --x0;
  }
  x1 = x;
  while (x1 + 1 < width && Bit(row, x1 + 1)) {
    if (((x1 + 1) & 7) == 0 && x1 + 8 < width && row[(x1 + 1) >> 3] == 0xFF)
      x1 += 8;
    else
      ++x1;
  }
}

}  // namespace

TPlaneRenderer OutlinePlaneRenderer() {
  return {OutlineDrawObjekt, OutlineDrawClearance, OutlineDrawThermals};
}

TPlaneMapping PlaneBitmapMapping(const TContext& ctx) {
  TPlaneMapping m;
  const double w = ctx.BoardWidth, h = ctx.BoardHeight;
  if (!(w > 0) || !(h > 0)) return m;
  const double s = std::max(w, h) / PlaneBitmapSide;  // units per pixel
  m.Width = std::max(1, RoundHalfEven(w / s));
  m.Height = std::max(1, RoundHalfEven(h / s));
  // Isotropic: the smaller ratio serves both axes.
  m.PixelsPerUnit = std::min(m.Width / w, m.Height / h);
  return m;
}

bool PlanePixel(const TPlaneMapping& m, TIntPoint pt, int& x, int& y) {
  // The pixel whose square holds the point, as the aliased fill sees it.
  const double fx = std::floor(pt.X * m.PixelsPerUnit);
  const double fy = std::floor(-double(pt.Y) * m.PixelsPerUnit);
  if (!(fx >= 0 && fx < m.Width && fy >= 0 && fy < m.Height)) return false;
  x = RoundHalfEven(fx);
  y = RoundHalfEven(fy);
  return true;
}

QImage RenderLayerBitmap(TContext& ctx, TObjektList& list, uint8_t layer,
                         const TPlaneRenderer& renderer) {
  const TPlaneMapping m = PlaneBitmapMapping(ctx);
  if (m.Width == 0) return {};
  TScopedValue<bool> antialiasing(ctx.Antialiasing, false);
  TTemporaryChange marked(ctx);  // objects are grown while their gaps are drawn
  QImage img(m.Width, m.Height, QImage::Format_Mono);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  QPainter painter(&img);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  // The plane is the board rectangle (0, 0)..(width + 1, -height - 1); it
  // covers the bitmap but for a sliver at the right or bottom edge, which is
  // painted black. Filling the bitmap in memory is much faster than a
  // rectangle through the mono painter.
  const double k = m.PixelsPerUnit;
  const double w = ctx.BoardWidth, h = ctx.BoardHeight;
  img.fill(White);
  const double right = k * (w + 1), bottom = k * (h + 1);
  if (right < m.Width) painter.fillRect(QRectF(right, 0, m.Width - right, m.Height), Qt::black);
  if (bottom < m.Height) painter.fillRect(QRectF(0, bottom, m.Width, m.Height - bottom), Qt::black);
  painter.setTransform(QTransform(k, 0, 0, -k, 0, 0));
  TScopedValue<bool> blackWhite(ctx.BlackWhiteRender, true);

  auto onLayer = [&](const TObjekt& p) { return ObjektOnLayer(ctx, p, layer); };
  for (TObjektPtr& p : list) {
    if (!onLayer(*p) || IsMaskOnlyZone(*p)) continue;
    if (p->Cutout && renderer.DrawObjekt) renderer.DrawObjekt(ctx, painter, *p);
    if (renderer.DrawObjektClearance) renderer.DrawObjektClearance(ctx, painter, *p);
  }
  if (renderer.DrawThermals)
    for (TObjektPtr& p : list)
      if (onLayer(*p) && IsPadKind(*p) && p->Thermal) renderer.DrawThermals(ctx, painter, *p, layer);
  if (renderer.DrawObjekt)
    for (TObjektPtr& p : list)
      if (onLayer(*p) && !p->Cutout && !IsMaskOnlyZone(*p)) renderer.DrawObjekt(ctx, painter, *p);
  painter.end();
  return img;
}

bool IsPlanePixelWhite(const QImage& img, int x, int y) {
  return Inside(img, x, y) && Bit(img.constScanLine(y), x);
}

void FloodFillWhite(QImage& img, int x, int y, const TFillSpan& span) {
  if (img.format() != QImage::Format_Mono || !IsPlanePixelWhite(img, x, y)) return;
  const int width = img.width();
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    const auto [sx, sy] = stack.back();
    stack.pop_back();
    uchar* row = img.scanLine(sy);
    if (!Bit(row, sx)) continue;  // reached by an earlier run
    int x0 = sx, x1 = sx;
    RunAround(row, width, sx, x0, x1);
    ClearBits(row, x0, x1);
    if (span) span(sy, x0, x1);
    PushRuns(img, sy - 1, x0, x1, stack);
    PushRuns(img, sy + 1, x0, x1, stack);
  }
}

TGroundPlaneBitmaps::TGroundPlaneBitmaps(TPlaneRenderer renderer) : renderer_(std::move(renderer)) {}

bool TGroundPlaneBitmaps::Built(uint8_t layer) const { return IsValidLayer(layer) && built_[layer]; }

QImage* TGroundPlaneBitmaps::Ensure(TContext& ctx, TObjektList& list, uint8_t layer) {
  if (!IsValidLayer(layer)) return nullptr;
  if (!built_[layer]) {
    mappings_[layer] = PlaneBitmapMapping(ctx);
    bitmaps_[layer] = RenderLayerBitmap(ctx, list, layer, renderer_);
    built_[layer] = true;
  }
  return Bitmap(layer);
}

QImage* TGroundPlaneBitmaps::Bitmap(uint8_t layer) {
  if (!Built(layer) || bitmaps_[layer].isNull()) return nullptr;
  return &bitmaps_[layer];
}

const TPlaneMapping& TGroundPlaneBitmaps::Mapping(uint8_t layer) const {
  static const TPlaneMapping none;
  return Built(layer) ? mappings_[layer] : none;
}

void TGroundPlaneBitmaps::Clear() {
  for (QImage& img : bitmaps_) img = QImage();
  mappings_ = {};
  built_ = {};
}

bool IsLayerConnected(const TContext& ctx, TGroundPlaneBitmaps& planes, uint8_t layer,
                      const TObjekt& a, const TObjekt& b) {
  QImage* img = planes.Bitmap(layer);
  if (!img) return false;
  const TPlaneMapping& m = planes.Mapping(layer);
  int x = 0, y = 0;
  if (PlanePixel(m, ObjektAnchor(ctx, a), x, y)) FloodFillWhite(*img, x, y);
  if (!PlanePixel(m, ObjektAnchor(ctx, b), x, y)) return false;
  return !IsPlanePixelWhite(*img, x, y);
}
