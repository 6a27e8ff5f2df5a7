// The main window's mouse cursor and scrolling helpers: the cursor scale,
// confining the cursor to the view, auto-scrolling while dragging, and the
// sizes of the tool panel and the window.

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/main_window.h"
#include "app/view_paint_box.h"
#include "app/view_zoom.h"
#include "controls/scroll_box_ex.h"

// Qt cannot confine the cursor: while confined, every mouse move that left
// the view's screen rectangle puts the cursor back on its nearest edge. The
// pointer may show outside for one move; the program never sees it there.
class TCursorConfine : public QObject {
 public:
  explicit TCursorConfine(TForm1* form) : QObject(form), form_(form) {}

  void Confine(const QRect& screenRect) {
    rect_ = screenRect;
    if (!active_) qApp->installEventFilter(this);
    active_ = true;
  }
  void Release() {
    if (active_) qApp->removeEventFilter(this);
    active_ = false;
  }
  bool Active() const { return active_; }
  const QRect& Rect() const { return rect_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
      Release();
    } else if (event->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if (!rect_.contains(p)) {
        form_->SetCursorPosScaled(QPoint(std::clamp(p.x(), rect_.left(), rect_.right()),
                                         std::clamp(p.y(), rect_.top(), rect_.bottom())));
      }
    }
    return false;
  }

 private:
  TForm1* form_;
  QRect rect_;
  bool active_ = false;
};

int TForm1::MeasureCursorScale() {
  const QPoint old = QCursor::pos();
  QCursor::setPos(600, 600);
  cursorScale_ = CursorScaleFromReadBack(600, QCursor::pos().x());
  SetCursorPosScaled(old);
  return cursorScale_;
}

void TForm1::SetCursorPosScaled(QPoint global) {
  QCursor::setPos(RoundHalfEven(global.x() * cursorScale_ / 100.0),
                  RoundHalfEven(global.y() * cursorScale_ / 100.0));
}

void TForm1::ClipCursorToView() {
  if (!paintBox_) return;
  if (!cursorConfine_) cursorConfine_ = new TCursorConfine(this);
  cursorConfine_->Confine(QRect(paintBox_->mapToGlobal(QPoint(0, 0)), paintBox_->size()));
}

void TForm1::ReleaseCursorClip() {
  if (cursorConfine_) cursorConfine_->Release();
}

bool TForm1::CursorClipped() const { return cursorConfine_ && cursorConfine_->Active(); }

bool TForm1::AutoScrollAt(int x, int y) {
  bool scrolled = false;
  TScrollBoxEx* box = scrollBox_ ? ScrollBoxEx1() : nullptr;
  const int64_t now = ZoomNow();
  // One step per interval; the calls between are dropped (the mouse handling
  // calls on every move) and a timer takes the next step while the mouse rests.
  const bool due = !autoScrollTimeSet_ || now - autoScrollTime_ >= AutoScrollIntervalNs;
  if (box && due && ctx_.ViewZoom > 0) {
    const QSize client = box->ClientSize();
    auto step = [&](bool horz) {
      const QPoint pos = CurrentScroll();
      const int dir = horz ? AutoScrollDirection(x, pos.x(), client.width(), ctx_.ViewZoom, ctx_.BoardWidth)
                           : AutoScrollDirection(y, pos.y(), client.height(), ctx_.ViewZoom, ctx_.BoardHeight);
      if (dir == 0) return;
      if (EraseOverlays) EraseOverlays();
      QScrollBar* bar = horz ? box->horizontalScrollBar() : box->verticalScrollBar();
      const int before = bar->value();
      bar->setValue(before + dir * bar->singleStep());
      // What the bar really moved: it stops at its range.
      const int moved = bar->value() - before;
      SyncScrollContext();
      RepaintRuler(horz);
      // At once, and the shift path of the paint: only the new strip is drawn.
      if (paintBox_->isVisible()) paintBox_->repaint();
      (horz ? DragScrollOffsetX : DragScrollOffsetY) += moved;
      scrolled = scrolled || moved != 0;
    };
    step(true);
    step(false);
  }
  if (scrolled) {
    autoScrollTime_ = now;
    autoScrollTimeSet_ = true;
    SetCursorPosScaled(QCursor::pos());
    if (autoScrollTimer_) autoScrollTimer_->start(int(AutoScrollIntervalNs / 1'000'000));
  }
  UpdateBoardMapFrame();
  return scrolled;
}

void TForm1::AutoScrollRepeat() {
  // The system answered the cursor being set with a mouse move, which drove
  // the next step; here the drag gets that move while a button is held.
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if (!paintBox_ || buttons == Qt::NoButton) return;
  const QPoint local = paintBox_->mapFromGlobal(QCursor::pos());
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(QCursor::pos()), Qt::NoButton, buttons,
                   QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(paintBox_, &move);
}

void TForm1::Tool_ScrollBoxResize() {
  if (!toolScrollBox_ || !toolPanel_) return;
  // The panel keeps its 97 pixels; a vertical bar widens the box around it.
  const bool needsBar = toolScrollBox_->height() < toolPanel_->minimumSizeHint().height();
  const int barWidth = toolScrollBox_->verticalScrollBar()->sizeHint().width();
  const int width = needsBar ? std::max(113, 97 + barWidth) : 97;
  if (toolScrollBox_->width() != width || toolScrollBox_->minimumWidth() != width)
    toolScrollBox_->setFixedWidth(width);
}

void TForm1::FormResize() {
  // The tool bar lays itself out in Qt; the board map follows the window.
  UpdateBoardMap();
}
