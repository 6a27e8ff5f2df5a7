#include "app/capture_view.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

QImage CaptureView(QWidget* paintBox, QWidget* scrollViewport, QImage* viewSnapshot) {
  const QSize size = scrollViewport->size();
  QImage fresh;
  QImage* target = viewSnapshot ? viewSnapshot : &fresh;
  if (target->size() != size || target->format() != QImage::Format_RGB32) {
    *target = QImage(size, QImage::Format_RGB32);
  }
  if (target->isNull()) return *target;
  // Where the paint box does not reach, the viewport's own background shows.
  target->fill(scrollViewport->palette().color(scrollViewport->backgroundRole()));
  // The paint box sits at minus the scroll positions inside the viewport.
  const QPoint scroll = -paintBox->mapTo(scrollViewport, QPoint(0, 0));
  // render() puts the top left of the source region at the target offset;
  // clipped to the box first, a box smaller than the viewport lands inside it.
  const QRect source = QRect(scroll, size) & paintBox->rect();
  if (!source.isEmpty()) {
    QPainter painter(target);
    paintBox->render(&painter, source.topLeft() - scroll, QRegion(source));
  }
  return *target;
}
