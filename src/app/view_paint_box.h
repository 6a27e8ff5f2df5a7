#pragma once
// The scroll box's client area: the board view shows in it. The canvas
// behind it is virtual (TScrollBoxEx); mouse positions on it are client
// pixels, the paint box pixel is that plus the scroll position. The scroll
// box paints it (TForm1::PaintBox1Paint).

#include <QWidget>

class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox1");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
  }
};
