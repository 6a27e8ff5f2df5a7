#include "platform/input_queue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>

namespace {

TInputQueue* theInstance = nullptr;

const QEvent::Type ProbeEvent = QEvent::Type(QEvent::registerEventType());

// What a drop throws away: input that starts something.
bool IsDroppable(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    // Sent ahead of a key press; swallowing it keeps a stale key from firing a
    // menu shortcut.
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// Always let through, so that no widget keeps a button or key down.
bool IsRelease(QEvent::Type type) {
  return type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease;
}

}  // namespace

TInputQueue::TInputQueue(QObject* parent) : QObject(parent) {
  QElapsedTimer timer;
  timer.start();
  clock_ = [timer]() { return uint64_t(timer.elapsed()); };
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  app->installEventFilter(this);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnAboutToBlock(); });
  }
  if (!theInstance) theInstance = this;
}

TInputQueue::~TInputQueue() {
  if (theInstance == this) theInstance = nullptr;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

TInputQueue* TInputQueue::Instance() {
  return QCoreApplication::instance() ? theInstance : nullptr;
}

void TInputQueue::SetClockForTesting(std::function<uint64_t()> clock) { clock_ = std::move(clock); }

uint64_t TInputQueue::Now() const { return clock_(); }

void TInputQueue::DropPendingInput() {
  if (haveOffset_) {
    const int64_t before = int64_t(Now()) + offset_;
    dropBefore_ = before > 0 ? uint64_t(before) : 0;
    dropping_ = true;
  } else {
    // Nothing tells yet how old an event is: drop until the queue has drained.
    dropUntilIdle_ = true;
  }
  turnStarted_ = false;
  inputThisTurn_ = false;
}

bool TInputQueue::HasPendingInput() const { return dropping_ || dropUntilIdle_; }

bool TInputQueue::IsStale(uint64_t timestamp) const {
  return dropUntilIdle_ || (dropping_ && timestamp <= dropBefore_);
}

void TInputQueue::LearnOffset(uint64_t timestamp) {
  if (timestamp == 0) return;  // made by code, not by the window system
  const int64_t sample = int64_t(timestamp) - int64_t(Now());
  // Delivery only ever adds delay, so the largest sample is the best estimate.
  // It is never lowered: an underestimate would let stale input through, while
  // an overestimate (clocks that jumped back) only makes drops last until idle.
  if (!haveOffset_ || sample > offset_) offset_ = sample;
  haveOffset_ = true;
}

void TInputQueue::OnAboutToBlock() {
  if (!HasPendingInput()) return;
  if (turnStarted_ && !inputThisTurn_) {
    dropping_ = false;
    dropUntilIdle_ = false;
    return;
  }
  turnStarted_ = true;
  inputThisTurn_ = false;
  // Keeps the coming turn from blocking, so that the first real click after a
  // quiet spell is judged after the loop has been found idle.
  QCoreApplication::postEvent(this, new QEvent(ProbeEvent));
}

bool TInputQueue::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool droppable = IsDroppable(type);
  if (!droppable && !IsRelease(type)) return QObject::eventFilter(watched, event);
  const auto* input = dynamic_cast<const QInputEvent*>(event);
  if (!input) return QObject::eventFilter(watched, event);
  const uint64_t timestamp = input->timestamp();
  if (HasPendingInput()) inputThisTurn_ = true;
  const bool stale = IsStale(timestamp);
  if (droppable && stale) {
    // Accepted, so that it is not offered to the parent widgets either, and a
    // shortcut override counts as taken: the key press then comes, and goes.
    event->accept();
    return true;
  }
  if (!stale) LearnOffset(timestamp);  // a stale release is late by definition
  return QObject::eventFilter(watched, event);
}

bool CheckUserInput(bool drop) {
  TInputQueue* queue = TInputQueue::Instance();
  if (drop) {
    if (queue) queue->DropPendingInput();
    return false;
  }
  return queue && queue->HasPendingInput();
}
