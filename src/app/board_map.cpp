/*
 * Shows the whole board in miniature and lets the user scroll and zoom the view through a frame
 * lying on it. Free functions convert between board units, view pixels and map pixels, and the
 * TForm1 methods apply their results to the widgets. UpdateBoardMap stores the scale that frame
 * placement and dragging rely on, so it has to run whenever the board size changes. Mouse events
 * pass from the frame widget through its callbacks to the SH_Zoom handlers, which change the
 * scroll position or the zoom.
 */
#include "app/board_map.h"

#include <QBoxLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "app/languages.h"
#include "app/main_window.h"
#include "model/color.h"

TBoardMapGeometry BoardMapGeometry(int32_t boardWidth, int32_t boardHeight) {
  TBoardMapGeometry g;
  const int32_t longer = std::max(boardWidth, boardHeight);
  // A board without a size has no map (and no scale to divide by).
  if (longer <= 0) {
    g.Left = BoardMapPanelWidth / 2;
    return g;
  }
  // The longer side sets the scale for both: 1600000 x 800000 units give 20000 units per map
  // pixel, a map of 80 x 40 and a left margin of (97 - 80) / 2 = 8.
  g.Scale = double(longer) / BoardMapSize;
  g.Width = std::max(0, RoundHalfEven(boardWidth / g.Scale));
  g.Height = std::max(0, RoundHalfEven(boardHeight / g.Scale));
  g.Left = (BoardMapPanelWidth - g.Width) / 2;
  return g;
}

QRect BoardMapFrame(double scale, double zoom, QPoint scroll, QSize client) {
  // Written as negations so that NaN is turned away along with zero and negative values.
  if (!(scale > 0) || !(zoom > 0)) return {};
  // Dividing by the zoom turns view pixels into units, dividing by the scale turns units into map
  // pixels. At zoom 0.001 and scale 20000, a scroll of 400 becomes 20 and a client width of 800
  // becomes 40.
  return {RoundHalfEven(scroll.x() / zoom / scale), RoundHalfEven(scroll.y() / zoom / scale),
          RoundHalfEven(client.width() / zoom / scale), RoundHalfEven(client.height() / zoom / scale)};
}

QPoint DraggedFramePos(QRect frame, QPoint grab, QPoint mouse, QSize mapSize) {
  // First inside the map's far edge, then not before its near one: a frame
  // larger than the map stays at the map's corner.
  const int left = std::max(0, std::min(frame.left() + mouse.x() - grab.x(), mapSize.width() - frame.width()));
  const int top = std::max(0, std::min(frame.top() + mouse.y() - grab.y(), mapSize.height() - frame.height()));
  return {left, top};
}

TBoardMapFrame::TBoardMapFrame(QWidget* parent) : QWidget(parent) { setObjectName("SH_Zoom"); }

void TBoardMapFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Color);
  p.setBrush(Qt::NoBrush);
  // A one pixel pen draws one pixel beyond the given width and height, hence the - 1 to keep the
  // right and bottom edges visible.
  p.drawRect(0, 0, width() - 1, height() - 1);
}

void TBoardMapFrame::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event);
}
void TBoardMapFrame::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}
void TBoardMapFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event);
}

void TForm1::InstallBoardMap() {
  bvPlatinenZoom_ = new QFrame(toolPanel_);
  bvPlatinenZoom_->setObjectName("BV_PlatinenZoom");
  bvPlatinenZoom_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bvPlatinenZoom_->setFixedHeight(BoardMapBevelHeight);
  // The tool panel must already have a box layout, as the cast does not check it; index 0 puts the
  // map before everything else there.
  static_cast<QBoxLayout*>(toolPanel_->layout())->insertWidget(0, bvPlatinenZoom_);
  // Created before shPlatine_, so it lies beneath that sibling and only its border shows around
  // the map.
  bvPlatine_ = new QFrame(bvPlatinenZoom_);
  bvPlatine_->setObjectName("BV_Platine");
  bvPlatine_->setFrameStyle(QFrame::Box | QFrame::Plain);
  shPlatine_ = new QWidget(bvPlatinenZoom_);
  shPlatine_->setObjectName("SH_Platine");
  shPlatine_->setAutoFillBackground(true);
  SetControlHint(shPlatine_, "SH_Platine");
  // As a child of the map widget the frame is placed in map pixels directly, without the map's
  // offset in the panel.
  shZoom_ = new TBoardMapFrame(shPlatine_);
  SetControlHint(shZoom_, "SH_Zoom");
  shZoom_->OnMouseDown = [this](QMouseEvent* e) { SH_ZoomMouseDown(e); };
  shZoom_->OnMouseMove = [this](QMouseEvent* e) { SH_ZoomMouseMove(e); };
  shZoom_->OnMouseUp = [this](QMouseEvent* e) { SH_ZoomMouseUp(e); };
  ShowBoardMap(settings_.ShowBoardMap);
}

void TForm1::UpdateBoardMap() {
  const TBoardMapGeometry g = BoardMapGeometry(ctx_.BoardWidth, ctx_.BoardHeight);
  // Stored before the widget check, so the scale is current even while there is no map to lay out.
  boardMapScale_ = g.Scale;
  if (!shPlatine_) return;
  shPlatine_->setGeometry(g.Left, BoardMapTop, g.Width, g.Height);
  bvPlatine_->setGeometry(g.Left - 1, BoardMapTop - 1, g.Width + 2, g.Height + 2);
  QPalette pal = shPlatine_->palette();
  pal.setColor(QPalette::Window, ToQColor(ctx_.LayerColors[0]));
  shPlatine_->setPalette(pal);
  UpdateBoardMapFrame();
}

void TForm1::UpdateBoardMapFrame() {
  if (!shZoom_ || !scrollBox_ || ctx_.ViewZoom == 0) return;
  const QPoint scroll(ctx_.MainScrollPos.X, ctx_.MainScrollPos.Y);
  shZoom_->setGeometry(BoardMapFrame(boardMapScale_, ctx_.ViewZoom, scroll, scrollBox_->viewport()->size()));
  shZoom_->Color = ToQColor(ctx_.ContrastColor);
  shZoom_->update();
}

void TForm1::ShowBoardMap(bool visible) {
  for (QWidget* w : {static_cast<QWidget*>(bvPlatinenZoom_), static_cast<QWidget*>(bvPlatine_), shPlatine_,
                     static_cast<QWidget*>(shZoom_)})
    if (w) w->setVisible(visible);
}

// The position is in the frame's own pixels. The frame follows the mouse, so this grab point stays
// valid for the whole drag.
void TForm1::SH_ZoomMouseDown(QMouseEvent* event) { mapDragStart_ = event->position().toPoint(); }

void TForm1::SH_ZoomMouseMove(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !shZoom_) return;
  const QPoint to =
      DraggedFramePos(shZoom_->geometry(), mapDragStart_, event->position().toPoint(), shPlatine_->size());
  // A move that leaves the frame in place does not count as a drag, so the release still zooms as
  // a click.
  if (to == shZoom_->pos()) return;
  shZoom_->move(to);
  const double z = ctx_.ViewZoom;
  const double s = boardMapScale_;
  // The reverse of BoardMapFrame: frame position 20 at scale 20000 and zoom 0.001 gives scroll
  // 400. It must be set before the calls below, which work from the new position.
  ctx_.MainScrollPos = {RoundHalfEven(z * (to.x() * s)), RoundHalfEven(z * (to.y() * s))};
  ApplyScrollPosition();
  RepaintRuler(true);
  RepaintRuler(false);
  UpdateBoardMapFrame();
  mapDragMoved_ = true;
  RepaintView();
}

void TForm1::SH_ZoomMouseUp(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Reading the flag also clears it: a release after a drag does not zoom, and the next plain
    // click does.
    if (!std::exchange(mapDragMoved_, false)) {
      PushZoom();
      ZoomAt(-1, -1, ctx_.ViewZoom * 1.4);
    }
  } else if (event->button() == Qt::RightButton) {
    PushZoom();
    ZoomAt(-1, -1, ctx_.ViewZoom / 1.4);
  }
}
