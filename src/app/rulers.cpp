/*
 * Paints the horizontal and vertical rulers beside the board view. InstallRulers creates the two
 * boxes and ties the OnPaint of each to a paint method of the main window, so a Qt paint event
 * travels from TRulerBox::paintEvent through that callback. The paint method gathers zoom, unit,
 * origin and scroll position from ctx_ into a TRulerInput and draws the ticks RulerTicks returns.
 * InstallRulers has to run before any painting, as it makes the boxes and fonts used there.
 */
#include "app/rulers.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>

#include "app/main_window.h"
#include "app/ruler_ticks.h"

TRulerBox::TRulerBox(const char* name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  setAutoFillBackground(true);
}

void TRulerBox::paintEvent(QPaintEvent*) {
  if (!OnPaint) return;
  QPainter painter(this);
  OnPaint(painter);
}

namespace {

// Font heights here are cell heights, as the rulers were laid out for: the
// largest pixel size whose line fits.
QFont RulerFont(int cellHeight) {
  QFont f(QStringLiteral("Arial"));
  f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setWeight(QFont::Normal);
  // Starts at the cell height itself and goes down one pixel at a time until the line fits. The
  // loop ends at 1 at the latest, because a pixel size must stay above 0.
  int px = cellHeight;
  f.setPixelSize(px);
  while (px > 1 && QFontMetrics(f).height() > cellHeight) f.setPixelSize(--px);
  return f;
}

}  // namespace

void TForm1::InstallRulers() {
  hScalePaintBox_ = new TRulerBox("HScalePaintBox", hRulerHost_);
  hScalePaintBox_->setFixedHeight(RulerThickness);
  hScalePaintBox_->OnPaint = [this](QPainter& p) { HScalePaintBoxPaint(p); };
  hRulerHost_->layout()->addWidget(hScalePaintBox_);
  vScalePaintbox_ = new TRulerBox("VScalePaintbox", vRulerHost_);
  vScalePaintbox_->setFixedWidth(RulerThickness);
  vScalePaintbox_->OnPaint = [this](QPainter& p) { VScalePaintboxPaint(p); };
  vRulerHost_->layout()->addWidget(vScalePaintbox_);
  rulerCorner_->setFixedSize(RulerThickness, RulerThickness);
  hRulerFont_ = RulerFont(13);
  vRulerFont_ = RulerFont(11);
  InstallBoardMap();
}

void TForm1::RepaintRuler(bool horizontal) {
  if (QWidget* ruler = horizontal ? static_cast<QWidget*>(hScalePaintBox_) : vScalePaintbox_)
    ruler->update();
}

QPoint TForm1::ViewEdgeIn(const QWidget* ruler) const {
  // Both top-left corners are mapped into the main window, so their difference is the view's
  // corner in ruler coordinates, whatever layouts lie between.
  return scrollBox_->viewport()->mapTo(this, QPoint()) - ruler->mapTo(this, QPoint());
}

void TForm1::HScalePaintBoxPaint(QPainter& painter) {
  if (ctx_.PaintLocked || !scrollBox_) return;
  TRulerInput in;
  in.Zoom = ctx_.ViewZoom;
  in.Mil = ctx_.UseMil;
  in.Origin = ctx_.UserOrigin.X;
  in.ScrollPos = ctx_.MainScrollPos.X;
  in.ClientLength = scrollBox_->viewport()->width();
  in.ViewEdge = ViewEdgeIn(hScalePaintBox_).x();
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(hRulerFont_);
  const QFontMetrics fm(hRulerFont_);
  const int h = hScalePaintBox_->height();
  const int baseline = h - fm.height() - 3 + fm.ascent();
  for (const TRulerTick& t : RulerTicks(in)) {
    // drawLine paints both end points: at a height of 25, a tick of 14 covers rows 11 to 24.
    painter.drawLine(t.Pos, h - t.Length, t.Pos, h - 1);
    if (!t.Label.isEmpty()) painter.drawText(t.Pos + 4, baseline, t.Label);
  }
}

void TForm1::VScalePaintboxPaint(QPainter& painter) {
  if (ctx_.PaintLocked || !scrollBox_) return;
  TRulerInput in;
  in.Zoom = ctx_.ViewZoom;
  in.Mil = ctx_.UseMil;
  in.Vertical = true;
  in.Origin = ctx_.UserOrigin.Y;
  in.ScrollPos = ctx_.MainScrollPos.Y;
  in.ClientLength = scrollBox_->viewport()->height();
  in.ViewEdge = ViewEdgeIn(vScalePaintbox_).y();
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(vRulerFont_);
  const QFontMetrics fm(vRulerFont_);
  const int w = vScalePaintbox_->width();
  for (const TRulerTick& t : RulerTicks(in)) {
    painter.drawLine(w - t.Length, t.Pos, w - 1, t.Pos);
    if (t.Label.isEmpty()) continue;
    // Turned a quarter to the left, reading upwards, below its tick.
    painter.save();
    // The text runs upwards from this point, so it starts its own width further down: at Pos 100
    // and a width of 20 it goes from 124 up to 104.
    painter.translate(3, t.Pos + fm.horizontalAdvance(t.Label) + 4);
    painter.rotate(-90);
    painter.drawText(0, fm.ascent(), t.Label);
    painter.restore();
  }
}
