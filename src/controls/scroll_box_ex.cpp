/*
 * Turns what happens on the two scroll bars and the mouse wheel into scroll codes and carries each
 * one out as a bar movement or a zoom call. Bar actions, wheel turns and the release of a bar's
 * thumb meet in ScrollMessage, which picks zoom when zooming is on and the left button is up. A
 * bar that moves comes back through scrollContentsBy, which repaints and reports the old position.
 * Canvas or window size changes run through UpdateBars, which must settle the bars and ranges
 * before the owner relies on the client size.
 */
#include "controls/scroll_box_ex.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The system's virtual-key codes of the keys a control may ask for.
uint16_t SpecialKeyCode(int key) {
  // Zero means a key the control is never asked about. Tab and Backtab share 9, so a handler that
  // must tell them apart has to look at the key event itself.
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: return 0;
  }
}

}  // namespace

TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QAbstractScrollArea(parent) {
  // Qt no longer clears the viewport before painting, so paintEvent or its handler must cover the
  // whole rectangle it is given, or old pixels stay.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { BarAction(bar, action); });
  }
  UpdateTracking();
  UpdateBars();
}

void TScrollBoxEx::ClearHandlers() {
  // Each call site tests its handler first, so the box goes on scrolling without an owner and
  // paints plain window colour.
  OnScroll = nullptr;
  OnZoomUp = nullptr;
  OnZoomDown = nullptr;
  OnWantSpecialKey = nullptr;
  OnSpecialKey = nullptr;
  OnPaint = nullptr;
  OnWheel = nullptr;
  OnResize = nullptr;
  OnPositionChanged = nullptr;
}

void TScrollBoxEx::SetSmoothScrolling(bool on) {
  smoothScrolling_ = on;
  UpdateTracking();
}

void TScrollBoxEx::SetWillsteZoom(bool on) {
  willsteZoom_ = on;
  UpdateTracking();
}

void TScrollBoxEx::SetTracking(bool horz, bool on) {
  (horz ? hTracking_ : vTracking_) = on;
  UpdateTracking();
}

void TScrollBoxEx::UpdateTracking() {
  // A bar that does not follow the thumb sends its position once, at release.
  const bool smooth = smoothScrolling_ && !willsteZoom_;
  horizontalScrollBar()->setTracking(hTracking_ || smooth);
  verticalScrollBar()->setTracking(vTracking_ || smooth);
}

void TScrollBoxEx::SetPaintBoxSize(QSize size) {
  paintBoxSize_ = size.expandedTo(QSize(0, 0));
  UpdateBars();
}

QSize TScrollBoxEx::ClientSize() const { return viewport()->size(); }

QPoint TScrollBoxEx::Position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TScrollBoxEx::SetPosition(QPoint position) {
  // Each bar reports its own change, so a move from (0,0) to (50,80) calls OnPositionChanged
  // twice, first with (0,0), then with (50,0).
  horizontalScrollBar()->setValue(position.x());
  verticalScrollBar()->setValue(position.y());
}

void TScrollBoxEx::SetIncrements(int horz, int vert) {
  // A step of 0 would leave the line codes with nothing to move.
  horizontalScrollBar()->setSingleStep(std::max(horz, 1));
  verticalScrollBar()->setSingleStep(std::max(vert, 1));
}

void TScrollBoxEx::UpdateBars() {
  // Switching a bar on or off resizes the viewport, which calls resizeEvent in the middle of this
  // work; the flag stops that from starting again.
  if (updatingBars_) return;
  updatingBars_ = true;
  // Which bars show is decided here, at once, as the system does: the client
  // size must be right before the caller centres anything.
  const int barH = horizontalScrollBar()->sizeHint().height();
  const int barW = verticalScrollBar()->sizeHint().width();
  // Qt's maximum already leaves out the bars that are on.
  const QSize full = maximumViewportSize() +
                     QSize(verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? barW : 0,
                           horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? barH : 0);
  bool needH = paintBoxSize_.width() > full.width();
  bool needV = paintBoxSize_.height() > full.height();
  // A bar takes room from the other direction and can force the second bar. With 400 x 300 of
  // room, 16 pixel bars and a canvas of 395 x 310, the height needs a vertical bar; that leaves
  // 384 of width, so the horizontal one is needed too.
  if (needH && !needV) needV = paintBoxSize_.height() > full.height() - barH;
  if (needV && !needH) needH = paintBoxSize_.width() > full.width() - barW;
  setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QSize client(full.width() - (needV ? barW : 0), full.height() - (needH ? barH : 0));
  // A shown box has laid its bars out by now; a hidden one will at its show.
  if (isVisible()) client = viewport()->size();
  client = client.expandedTo(QSize(0, 0));
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setPageStep(std::max(client.width(), 1));
  v->setPageStep(std::max(client.height(), 1));
  // The maximum is the canvas less the client: 1000 over 400 gives 600, and a canvas that fits
  // gives 0. A smaller range pulls the position in, which can fire OnPositionChanged from here.
  h->setRange(0, std::max(paintBoxSize_.width() - client.width(), 0));
  v->setRange(0, std::max(paintBoxSize_.height() - client.height(), 0));
  updatingBars_ = false;
}

void TScrollBoxEx::BarAction(QScrollBar* bar, int action) {
  uint16_t code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = ScrollLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = ScrollLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ScrollPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ScrollPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = ScrollTop; break;
    case QAbstractSlider::SliderToMaximum: code = ScrollBottom; break;
    case QAbstractSlider::SliderMove:
      // A thumb that is held down is tracking; a move with the thumb up is a final position, such
      // as the one an untracked bar sends at release.
      code = bar->isSliderDown() ? ScrollThumbTrack : ScrollThumbPosition;
      break;
    default: return;
  }
  // Qt has moved the slider already; the message decides where it goes.
  const int pos = bar->sliderPosition();
  // After this signal Qt sets the value to the slider position. Putting the slider back makes that
  // a no-op unless ScrollMessage moves the bar.
  bar->setSliderPosition(bar->value());
  const bool horz = bar == horizontalScrollBar();
  const bool left = LeftButtonOn(bar);
  ScrollMessage(code, horz, pos, left);
  // Keys and menus of the bar end their scrolling at once.
  if (!left) ScrollMessage(ScrollEnd, horz, 0, false);
}

bool TScrollBoxEx::LeftButtonOn(QScrollBar* bar) const {
  // During a release the application may already report the button as up; pressedBar_ still marks
  // the drag until the filter has sent its end.
  return pressedBar_ == bar || (QGuiApplication::mouseButtons() & Qt::LeftButton);
}

void TScrollBoxEx::ScrollMessage(uint16_t code, bool horz, int pos, bool leftButton) {
  if (willsteZoom_ && !leftButton) {
    ZoomCode(code, horz);
    return;
  }
  QScrollBar* bar = horz ? horizontalScrollBar() : verticalScrollBar();
  switch (code) {
    case ScrollLineUp: bar->setValue(bar->value() - bar->singleStep()); break;
    case ScrollLineDown: bar->setValue(bar->value() + bar->singleStep()); break;
    case ScrollPageUp: bar->setValue(bar->value() - bar->pageStep()); break;
    case ScrollPageDown: bar->setValue(bar->value() + bar->pageStep()); break;
    case ScrollThumbPosition: bar->setValue(pos); break;
    case ScrollThumbTrack:
      // An untracked thumb leaves the position alone, yet OnScroll below still hears of the
      // message.
      if (Tracking(horz) || (smoothScrolling_ && !willsteZoom_)) bar->setValue(pos);
      break;
    case ScrollTop: bar->setValue(bar->minimum()); break;
    case ScrollBottom: bar->setValue(bar->maximum()); break;
    default: break;
  }
  if (OnScroll) OnScroll(code, horz);
}

void TScrollBoxEx::ZoomCode(uint16_t code, bool horz) {
  const bool up = code == ScrollLineUp || code == ScrollPageUp;
  const bool down = code == ScrollLineDown || code == ScrollPageDown;
  if (!horz) {
    if (up && OnZoomUp) OnZoomUp();
    if (down && OnZoomDown) OnZoomDown();
    return;
  }
  // Horizontal swipes come as a run of messages: one zoom at their end.
  if (up) pendingZoom_ = PendingUp;
  if (down) pendingZoom_ = PendingDown;
  if (code != ScrollEnd) return;
  const uint8_t pending = pendingZoom_;
  // Cleared before the calls, so a handler that reads PendingZoom or sends new messages starts
  // from none.
  pendingZoom_ = PendingNone;
  if (pending == PendingDown && OnZoomDown) OnZoomDown();
  if (pending == PendingUp && OnZoomUp) OnZoomUp();
}

void TScrollBoxEx::WheelAsScrollMessages(QWheelEvent* event, bool horz) {
  const int delta = horz ? event->angleDelta().x() : event->angleDelta().y();
  if (delta == 0) return;
  // Only the sign counts, so a turn of 240 zooms one step just like one of 120. A horizontal turn
  // gets its end at once, because ZoomCode holds it back until then.
  ScrollMessage(delta > 0 ? ScrollLineUp : ScrollLineDown, horz, 0, false);
  if (horz) ScrollMessage(ScrollEnd, true, 0, false);
}

bool TScrollBoxEx::WantsSpecialKey(uint16_t charCode) const {
  bool wanted = false;
  if (OnWantSpecialKey) OnWantSpecialKey(charCode, wanted);
  return wanted;
}

void TScrollBoxEx::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (OnPaint)
    OnPaint(painter, event->rect());
  else
    painter.fillRect(event->rect(), palette().window());
}

void TScrollBoxEx::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize caused by UpdateBars itself is not passed on; otherwise the owner is told after the
  // ranges fit the new size.
  if (updatingBars_) return;
  UpdateBars();
  if (OnResize) OnResize();
}

void TScrollBoxEx::scrollContentsBy(int, int) {
  viewport()->update();
  const QPoint old = lastPosition_;
  // Stored before the handler runs, so a handler that scrolls again gets the right old position in
  // the nested call.
  lastPosition_ = Position();
  if (OnPositionChanged && old != lastPosition_) OnPositionChanged(old);
}

void TScrollBoxEx::wheelEvent(QWheelEvent* event) {
  if (OnWheel && OnWheel(event)) {
    event->accept();
    return;
  }
  if (willsteZoom_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    const QPoint d = event->angleDelta();
    // The larger axis decides and a tie goes to vertical: (30, -120) becomes one line down, hence
    // a zoom down.
    WheelAsScrollMessages(event, std::abs(d.x()) > std::abs(d.y()));
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

bool TScrollBoxEx::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const uint16_t code = SpecialKeyCode(key->key());
    // This must come before the base class, which would use Tab to move the focus. A wanted key is
    // consumed even when OnSpecialKey is not set.
    if (code != 0 && WantsSpecialKey(code)) {
      if (OnSpecialKey) OnSpecialKey(key);
      key->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TScrollBoxEx::keyPressEvent(QKeyEvent* event) {
  // A scroll box does not scroll by keys: they go on to the window.
  event->ignore();
}

bool TScrollBoxEx::eventFilter(QObject* watched, QEvent* event) {
  auto* bar = qobject_cast<QScrollBar*>(watched);
  if (!bar || (bar != horizontalScrollBar() && bar != verticalScrollBar()))
    return QAbstractScrollArea::eventFilter(watched, event);
  const bool horz = bar == horizontalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) pressedBar_ = bar;
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pressedBar_ == bar) {
        // The bar finishes its own work first (a thumb that did not track
        // sends its position now); then the end of the scrolling.
        static_cast<QObject*>(bar)->event(event);
        ScrollMessage(ScrollEnd, horz, 0, true);
        pressedBar_ = nullptr;
        return true;
      }
      break;
    case QEvent::Wheel:
      if (willsteZoom_ && !LeftButtonOn(bar)) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        WheelAsScrollMessages(wheel, horz);
        wheel->accept();
        return true;
      }
      break;
    default: break;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}
