#include "platform/gdi_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MaxArcSteps = 65536;

// GDI draws a pen a whole number of pixels wide: anything under one and a
// half is one pixel, and takes Qt's one-pixel line instead of its stroker
// (a board seen whole has tens of thousands of such tracks).
constexpr double ThinPenLimit = 1.5;
// Under this width square ends cover the pixels of round ones: only the pixel
// centres half a pixel beyond an end are reached, and those within the line's
// half width of its centre line lie in the round end too, but for a corner
// pixel at widths 2 to 2.24 on an axis-aligned line. Qt rasterises
// square-ended lines directly instead of through its stroker.
constexpr double SquareEndPenLimit = 3;

QPainter::CompositionMode ModeOf(TGdiPenMode m) {
  switch (m) {
    case TGdiPenMode::Merge: return QPainter::RasterOp_SourceOrDestination;
    case TGdiPenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case TGdiPenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case TGdiPenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case TGdiPenMode::Not: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Device pixels per world unit of the (axis-aligned, uniform) transform.
double ScaleOf(const QTransform& t) { return std::sqrt(std::fabs(t.determinant())); }

bool Finite(double v) { return std::isfinite(v); }

// Points of GDI's arc family in world units, or empty when the box or the
// mapping is degenerate. The angles are taken on the device, where GDI's
// counter-clockwise sense is meant.
QPolygonF ArcPoints(const QTransform& t, double x1, double y1, double x2, double y2, double xs,
                    double ys, double xe, double ye) {
  bool invertible = false;
  const QTransform inv = t.inverted(&invertible);
  if (!invertible || !Finite(x1 + y1 + x2 + y2 + xs + ys + xe + ye)) return {};
  const QRectF box = t.mapRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
  const double rx = box.width() / 2;
  const double ry = box.height() / 2;
  if (!(rx > 0 && ry > 0)) return {};
  const QPointF c = box.center();
  const QPointF s = t.map(QPointF(xs, ys)) - c;
  const QPointF e = t.map(QPointF(xe, ye)) - c;
  // On-screen counter-clockwise parameter angles (y down, so -y is up).
  const double as = std::atan2(-s.y() / ry, s.x() / rx);
  const double ae = std::atan2(-e.y() / ry, e.x() / rx);
  double sweep = ae - as;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;
  if (sweep > 2 * std::numbers::pi) sweep = 2 * std::numbers::pi;
  const double ra = std::max(rx, ry);
  const double da = std::acos(ra / (ra + 0.125)) * 2;
  const auto n = unsigned(std::clamp(std::ceil(sweep / da), 4.0, MaxArcSteps));
  QPolygonF pts;
  pts.reserve(int(n) + 1);
  for (unsigned k = 0; k <= n; ++k) {
    const double a = as + sweep * k / n;
    pts << inv.map(QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a)));
  }
  return pts;
}

}  // namespace

struct TGdiCanvas::TImpl {
  QPainter Own;
  QPainter* P = nullptr;
  bool Borrowed = false;
  QTransform World;
  QColor PenColour = Qt::black;
  double PenWidth = 0;
  TGdiPenStyle Style = TGdiPenStyle::Solid;
  TGdiPenMode Mode = TGdiPenMode::Copy;
  bool Brush = false;
  QColor BrushColour = Qt::white;
  QPointF Current;
  bool HasClip = false;
  QRectF ClipDevice;
  // What Ready must hand to the painter again. Setting only what changed keeps
  // a board of many objects from paying a transform and a pen per object.
  enum : uint8_t {
    DirtyTransform = 1,
    DirtyPen = 2,
    DirtyBrush = 4,
    DirtyMode = 8,
    DirtyHints = 16,
  };
  static constexpr uint8_t DirtyAll = 31;
  uint8_t Dirty = DirtyAll;

  bool RasterOps() const {
    // The PDF engine claims the feature but writes plain copies.
    return P->isActive() && P->paintEngine() &&
           P->paintEngine()->type() == QPaintEngine::Raster;
  }

  double DeviceWidth() const { return PenWidth * ScaleOf(World); }

  // A narrow solid pen drawn as square-ended segments, each on its own: only
  // where drawing a pixel twice changes nothing (not the exclusive-or modes).
  bool SquareEnds() const {
    if (Style != TGdiPenStyle::Solid && Style != TGdiPenStyle::InsideFrame) return false;
    const bool idempotent =
        Mode == TGdiPenMode::Copy || Mode == TGdiPenMode::Merge || Mode == TGdiPenMode::Mask;
    if (!idempotent) return false;
    const double w = DeviceWidth();
    return w >= ThinPenLimit && w < SquareEndPenLimit;
  }

  QPen MakePen() const {
    if (Style == TGdiPenStyle::Null) return QPen(Qt::NoPen);
    QPen pen(PenColour);
    pen.setJoinStyle(Qt::RoundJoin);
    if (Style == TGdiPenStyle::Dot) {
      pen.setWidth(0);
      pen.setCapStyle(Qt::FlatCap);
      pen.setDashPattern({1.0, 1.0});
      return pen;
    }
    if (!(DeviceWidth() >= ThinPenLimit)) {
      // One device pixel; a flat cap leaves out the last pixel as GDI does.
      pen.setWidth(0);
      pen.setCapStyle(Qt::FlatCap);
    } else {
      // Qt refuses pen widths of 32768 and more, which board units reach at
      // 3.3 mm: give the width in device pixels instead, the same stroke.
      pen.setWidthF(std::min(DeviceWidth(), 32767.0));
      pen.setCosmetic(true);
      pen.setCapStyle(SquareEnds() ? Qt::SquareCap : Qt::RoundCap);
    }
    return pen;
  }

  // Brings the painter in line with our state before drawing.
  bool Ready() {
    if (!P->isActive()) return false;
    if (Dirty) {
      if (Dirty & DirtyHints) P->setRenderHint(QPainter::Antialiasing, false);
      if (Dirty & DirtyTransform) P->setTransform(World);
      if (Dirty & DirtyPen) {
        const QPen pen = MakePen();
        if (P->pen() != pen) P->setPen(pen);
      }
      if (Dirty & DirtyBrush) {
        const QBrush brush = Brush ? QBrush(BrushColour) : QBrush(Qt::NoBrush);
        if (P->brush() != brush) P->setBrush(brush);
      }
      if (Dirty & DirtyMode) {
        P->setCompositionMode(RasterOps() ? ModeOf(Mode) : QPainter::CompositionMode_SourceOver);
      }
      Dirty = 0;
    }
    return true;
  }

  // Half the pen width in world units for inside-frame figures.
  double InsideInset() const {
    if (Style != TGdiPenStyle::InsideFrame || !(DeviceWidth() >= ThinPenLimit)) return 0;
    return PenWidth / 2;
  }

  QFont MakeFont(const TGdiFont& f, double& devHeight) const {
    QFont font(f.Family);
    font.setBold(f.Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    devHeight = f.Height * ScaleOf(World);
    if (f.CellHeight && devHeight > 0) {
      QFont ref = font;
      ref.setPixelSize(100);
      const QFontMetricsF fm(ref);
      const double cell = fm.ascent() + fm.descent();
      if (cell > 0) devHeight = devHeight * 100 / cell;
    }
    if (Finite(devHeight) && devHeight >= 0.5)
      font.setPixelSize(int(std::lrint(std::min(devHeight, 100000.0))));
    return font;
  }
};

TGdiCanvas::TGdiCanvas(QPaintDevice* device) : Impl_(std::make_unique<TImpl>()) {
  Impl_->P = &Impl_->Own;
  if (device) Impl_->Own.begin(device);
}

TGdiCanvas::TGdiCanvas(QPainter& painter) : Impl_(std::make_unique<TImpl>()) {
  Impl_->P = &painter;
  Impl_->Borrowed = true;
  if (painter.isActive()) painter.save();
}

TGdiCanvas::~TGdiCanvas() {
  if (Impl_->Borrowed) {
    if (Impl_->P->isActive()) Impl_->P->restore();
  } else if (Impl_->Own.isActive()) {
    Impl_->Own.end();
  }
}

bool TGdiCanvas::IsActive() const { return Impl_->P->isActive(); }
bool TGdiCanvas::SupportsRasterOps() const { return Impl_->RasterOps(); }

QPainter& TGdiCanvas::Painter() {
  Impl_->Dirty |= TImpl::DirtyAll;
  return *Impl_->P;
}

QSize TGdiCanvas::DeviceSize() const {
  const QPaintDevice* d = Impl_->P->device();
  return d ? QSize(d->width(), d->height()) : QSize();
}

void TGdiCanvas::SetWorldTransform(const QTransform& t) {
  Impl_->World = t;
  Impl_->Dirty |= TImpl::DirtyTransform | TImpl::DirtyPen;
}

void TGdiCanvas::ResetWorldTransform() { SetWorldTransform(QTransform()); }
QTransform TGdiCanvas::WorldTransform() const { return Impl_->World; }

double TGdiCanvas::PixelSize() const {
  const double m = std::hypot(Impl_->World.m11(), Impl_->World.m12());
  return m > 0 ? 1 / m : 1;
}

void TGdiCanvas::SetClipRect(const QRectF& world) {
  TImpl& m = *Impl_;
  m.ClipDevice = m.World.mapRect(world.normalized());
  m.HasClip = true;
  if (!m.P->isActive()) return;
  // Qt maps a clip rectangle by the painter's transform: give it in pixels.
  m.P->resetTransform();
  m.P->setClipRect(m.ClipDevice);
  m.Dirty |= TImpl::DirtyTransform;
}

void TGdiCanvas::ResetClip() {
  Impl_->HasClip = false;
  if (Impl_->P->isActive()) Impl_->P->setClipping(false);
}

QRectF TGdiCanvas::ClipRect() const {
  const TImpl& m = *Impl_;
  const QRectF device = m.HasClip ? m.ClipDevice : QRectF(QPointF(0, 0), QSizeF(DeviceSize()));
  bool invertible = false;
  const QTransform inv = m.World.inverted(&invertible);
  return invertible ? inv.mapRect(device).normalized() : device;
}

void TGdiCanvas::SetPen(const QColor& colour, double width, TGdiPenStyle style) {
  Impl_->PenColour = colour;
  Impl_->PenWidth = width;
  Impl_->Style = style;
  Impl_->Dirty |= TImpl::DirtyPen;
}

void TGdiCanvas::SetPenColor(const QColor& colour) {
  Impl_->PenColour = colour;
  Impl_->Dirty |= TImpl::DirtyPen;
}

void TGdiCanvas::SetPenWidth(double width) {
  Impl_->PenWidth = width;
  Impl_->Dirty |= TImpl::DirtyPen;
}

void TGdiCanvas::SetPenStyle(TGdiPenStyle style) {
  Impl_->Style = style;
  Impl_->Dirty |= TImpl::DirtyPen;
}

QColor TGdiCanvas::PenColor() const { return Impl_->PenColour; }
double TGdiCanvas::PenWidth() const { return Impl_->PenWidth; }
TGdiPenStyle TGdiCanvas::PenStyle() const { return Impl_->Style; }

void TGdiCanvas::SetPenMode(TGdiPenMode mode) {
  Impl_->Mode = mode;
  Impl_->Dirty |= TImpl::DirtyMode;
}

TGdiPenMode TGdiCanvas::PenMode() const { return Impl_->Mode; }

void TGdiCanvas::SetBrush(const QColor& colour) {
  Impl_->Brush = true;
  Impl_->BrushColour = colour;
  Impl_->Dirty |= TImpl::DirtyBrush;
}

void TGdiCanvas::SetNoBrush() {
  Impl_->Brush = false;
  Impl_->Dirty |= TImpl::DirtyBrush;
}

bool TGdiCanvas::HasBrush() const { return Impl_->Brush; }
QColor TGdiCanvas::BrushColor() const { return Impl_->BrushColour; }

void TGdiCanvas::MoveTo(double x, double y) { Impl_->Current = QPointF(x, y); }

void TGdiCanvas::LineTo(double x, double y) {
  const QPointF to(x, y);
  if (Impl_->Ready()) Impl_->P->drawLine(Impl_->Current, to);
  Impl_->Current = to;
}

QPointF TGdiCanvas::CurrentPosition() const { return Impl_->Current; }

void TGdiCanvas::Polyline(const QPolygonF& points) {
  if (points.size() < 2 || !Impl_->Ready()) return;
  if (Impl_->SquareEnds()) {
    // Separate segments, their square ends overlapping at the joints: the
    // pairs from the first point, then those from the second.
    const int n = int(points.size());
    Impl_->P->drawLines(points.constData(), n / 2);
    if (n > 2) Impl_->P->drawLines(points.constData() + 1, (n - 1) / 2);
    return;
  }
  Impl_->P->drawPolyline(points);
}

void TGdiCanvas::Polygon(const QPolygonF& points, TGdiPolyFill fill) {
  if (points.size() < 2 || !Impl_->Ready()) return;
  Impl_->P->drawPolygon(points, fill == TGdiPolyFill::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void TGdiCanvas::Rectangle(double x1, double y1, double x2, double y2) {
  if (!Impl_->Ready()) return;
  const double in = Impl_->InsideInset();
  Impl_->P->drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().adjusted(in, in, -in, -in));
}

void TGdiCanvas::Ellipse(double x1, double y1, double x2, double y2) {
  if (!Impl_->Ready()) return;
  const double in = Impl_->InsideInset();
  const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
  if (box.width() <= 2 * in || box.height() <= 2 * in) return;
  Impl_->P->drawEllipse(box.adjusted(in, in, -in, -in));
}

void TGdiCanvas::FillRect(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (!Impl_->Ready()) return;
  QPainter& p = *Impl_->P;
  const QPainter::CompositionMode mode = p.compositionMode();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), colour);
  p.setCompositionMode(mode);
}

void TGdiCanvas::Arc(double x1, double y1, double x2, double y2, double xs, double ys, double xe,
                     double ye) {
  const QPolygonF pts = ArcPoints(Impl_->World, x1, y1, x2, y2, xs, ys, xe, ye);
  if (pts.size() < 2 || !Impl_->Ready()) return;
  Impl_->P->drawPolyline(pts);
}

void TGdiCanvas::Pie(double x1, double y1, double x2, double y2, double xs, double ys, double xe,
                     double ye) {
  QPolygonF pts = ArcPoints(Impl_->World, x1, y1, x2, y2, xs, ys, xe, ye);
  if (pts.size() < 2 || !Impl_->Ready()) return;
  pts.prepend(QRectF(QPointF(x1, y1), QPointF(x2, y2)).center());
  Impl_->P->drawPolygon(pts, Qt::WindingFill);
}

void TGdiCanvas::Chord(double x1, double y1, double x2, double y2, double xs, double ys,
                       double xe, double ye) {
  const QPolygonF pts = ArcPoints(Impl_->World, x1, y1, x2, y2, xs, ys, xe, ye);
  if (pts.size() < 2 || !Impl_->Ready()) return;
  Impl_->P->drawPolygon(pts, Qt::WindingFill);
}

void TGdiCanvas::TextOut(double x, double y, const QString& text, const TGdiFont& font) {
  TImpl& m = *Impl_;
  if (text.isEmpty() || !Finite(x) || !Finite(y) || !Finite(font.AngleDeg) || !m.Ready()) return;
  double devHeight = 0;
  const QFont qfont = m.MakeFont(font, devHeight);
  // A font under half a pixel would fall back to a default size.
  if (!Finite(devHeight) || devHeight < 0.5) return;
  QPainter& p = *m.P;
  const QPointF at = m.World.map(QPointF(x, y));
  p.save();
  p.resetTransform();
  p.setFont(qfont);
  p.setPen(m.PenColour);
  p.translate(at);
  p.rotate(-font.AngleDeg);
  p.drawText(QPointF(0, QFontMetricsF(qfont).ascent()), text);
  p.restore();
}

double TGdiCanvas::TextWidth(const QString& text, const TGdiFont& font) const {
  double devHeight = 0;
  const QFont qfont = Impl_->MakeFont(font, devHeight);
  if (!Finite(devHeight) || devHeight < 0.5) return 0;
  const double scale = ScaleOf(Impl_->World);
  return scale > 0 ? QFontMetricsF(qfont).horizontalAdvance(text) / scale : 0;
}

QColor TGdiCanvas::Pixel(int x, int y) const {
  const QPaintDevice* d = Impl_->P->device();
  if (!d || d->devType() != QInternal::Image) return {};
  const auto* img = static_cast<const QImage*>(d);
  if (!img->valid(x, y)) return {};
  return img->pixelColor(x, y);
}

void TGdiCanvas::SetPixel(int x, int y, const QColor& colour) {
  if (!Impl_->Ready()) return;
  QPainter& p = *Impl_->P;
  p.save();
  p.resetTransform();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRect(x, y, 1, 1), colour);
  p.restore();
}

void TGdiCanvas::DrawImage(int x, int y, const QImage& image) {
  if (image.isNull() || !Impl_->Ready()) return;
  QPainter& p = *Impl_->P;
  p.save();
  p.resetTransform();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(x, y), image);
  p.restore();
}
