/*
 * Checks that input made before a certain moment is thrown away while later input, releases and
 * other events get through. The tests post events with chosen timestamps to a recording widget,
 * move a fake clock and call CheckUserInput(true) to start a drop. Events and queue use different
 * clocks, so the queue first learns the offset between them from a delivered event; the clock at
 * the drop plus that offset is the last stale timestamp. An idle event loop ends the drop, so the
 * tests choose between delivering without an idle turn and running a real loop.
 */
#include "platform/input_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QEvent::Type CustomEvent = QEvent::Type(QEvent::User + 7);

// Records the input that reaches it, plus timer and custom events.
class TRecorder : public QWidget {
 public:
  std::vector<std::pair<QEvent::Type, uint64_t>> input;
  int timers = 0;
  int customs = 0;

  // The tests give events distinct timestamps where they need to tell them apart, so type and
  // timestamp together identify one.
  bool Received(QEvent::Type type, uint64_t timestamp) const {
    for (const auto& [t, ts] : input) {
      if (t == type && ts == timestamp) return true;
    }
    return false;
  }

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        input.emplace_back(e->type(), static_cast<QInputEvent*>(e)->timestamp());
        break;
      case QEvent::Timer:
        ++timers;
        // A timer of 0 ms would fire again on each turn; stopping it here keeps the count at one
        // per timer started.
        killTimer(static_cast<QTimerEvent*>(e)->timerId());
        return true;
      default:
        if (e->type() == CustomEvent) ++customs;
        break;
    }
    return QWidget::event(e);
  }
};

// The caller gets a bare pointer because postEvent takes ownership of the event. Whoever sends it
// directly must delete it, as Learn does.
QMouseEvent* Mouse(QEvent::Type type, uint64_t timestamp) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  auto* e = new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, buttons, Qt::NoModifier);
  e->setTimestamp(timestamp);
  return e;
}

QKeyEvent* Key(QEvent::Type type, uint64_t timestamp, int key = Qt::Key_A,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
  auto* e = new QKeyEvent(type, key, mods, mods == Qt::NoModifier ? QStringLiteral("a") : QString());
  e->setTimestamp(timestamp);
  return e;
}

QWheelEvent* Wheel(uint64_t timestamp) {
  auto* e = new QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
  e->setTimestamp(timestamp);
  return e;
}

class InputQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    queue_ = std::make_unique<TInputQueue>();
    queue_->SetClockForTesting([this] { return now_; });
    // Qt passes moves without a pressed button on to a widget only if it tracks the mouse, and the
    // moves made here have no button down.
    widget_.setMouseTracking(true);
    widget_.resize(50, 50);
    widget_.show();
  }

  void Post(QEvent* e) { QCoreApplication::postEvent(&widget_, e); }

  // Delivers what is queued without ever letting the loop go idle.
  void DeliverQueued() {
    // The test's own zero timer shows that a turn has come through; the 2000 ms end the loop if it
    // never fires.
    QElapsedTimer t;
    t.start();
    do {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (widget_.timers == 0 && t.elapsed() < 2000);
  }

  // Runs the event loop properly, idle turns included.
  static void RunLoop(int ms) {
    // exec() waits once nothing is left to do, and that wait is the idle turn that
    // sendPostedEvents alone never brings.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // A live event whose timestamp teaches the queue the clock offset.
  void Learn(uint64_t timestamp) {
    std::unique_ptr<QMouseEvent> move(Mouse(QEvent::MouseMove, timestamp));
    QCoreApplication::sendEvent(&widget_, move.get());
  }

  // Declared before the queue, whose clock reads it, so it is destroyed after the queue. With this
  // start value, Learn(5000) gives an offset of 4000.
  uint64_t now_ = 1000;
  std::unique_ptr<TInputQueue> queue_;
  TRecorder widget_;
};

TEST_F(InputQueueTest, DropThrowsAwayStaleInputOnly) {
  ASSERT_EQ(TInputQueue::Instance(), queue_.get());
  Learn(5000);  // event clock = our clock + 4000
  ASSERT_TRUE(widget_.Received(QEvent::MouseMove, 5000));

  Post(Mouse(QEvent::MouseButtonPress, 5100));
  Post(Mouse(QEvent::MouseMove, 5150));
  Post(Mouse(QEvent::MouseButtonRelease, 5200));
  Post(Mouse(QEvent::MouseButtonDblClick, 5250));
  Post(Wheel(5260));
  Post(Key(QEvent::KeyPress, 5300));
  Post(Key(QEvent::KeyRelease, 5310));
  Post(new QEvent(CustomEvent));
  widget_.startTimer(0);

  now_ = 1500;  // everything up to 5500 is stale now
  // The call that starts the drop answers false although input is queued; asking again without a
  // drop still finds it pending.
  EXPECT_FALSE(CheckUserInput(true));
  EXPECT_TRUE(CheckUserInput(false));
  // The limit is 1500 + 4000 = 5500 and belongs to the stale side.
  Post(Mouse(QEvent::MouseButtonPress, 5500));  // on the boundary: still stale
  Post(Mouse(QEvent::MouseButtonPress, 5600));  // made after the drop
  Post(Key(QEvent::KeyPress, 5601));
  DeliverQueued();

  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonPress, 5100));
  EXPECT_FALSE(widget_.Received(QEvent::MouseMove, 5150));
  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonDblClick, 5250));
  EXPECT_FALSE(widget_.Received(QEvent::Wheel, 5260));
  EXPECT_FALSE(widget_.Received(QEvent::KeyPress, 5300));
  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonPress, 5500));
  // Releases pass so that nothing stays pressed.
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonRelease, 5200));
  EXPECT_TRUE(widget_.Received(QEvent::KeyRelease, 5310));
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonPress, 5600));
  EXPECT_TRUE(widget_.Received(QEvent::KeyPress, 5601));
  // Custom and timer events are not input, so the drop lets them pass.
  EXPECT_EQ(widget_.customs, 1);
  EXPECT_EQ(widget_.timers, 1);
}

TEST_F(InputQueueTest, TheLeastDelayedEventSetsTheOffset) {
  Learn(5000);  // offset 4000
  now_ = 2000;
  // This one suggests 5000 - 2000 = 3000, but the larger offset is kept, as delay can only make it
  // smaller. The limit below is therefore 2500 + 4000 = 6500; with 3000 it would be 5500, and the
  // press at 6000 would slip through.
  Learn(5000);  // delivered a second late: offset 3000 would be too small
  now_ = 2500;
  CheckUserInput(true);  // stale up to 6500
  Post(Mouse(QEvent::MouseButtonPress, 6000));
  Post(Mouse(QEvent::MouseButtonPress, 6600));
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonPress, 6000));
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonPress, 6600));
}

TEST_F(InputQueueTest, IdleLoopEndsTheDropButNotBeforeTheQueueIsDrained) {
  Learn(5000);
  now_ = 1500;
  CheckUserInput(true);
  // Queued input that the loop only gets to after its first turn begins.
  Post(Mouse(QEvent::MouseButtonPress, 5100));
  Post(Key(QEvent::KeyPress, 5200));
  // Both events lie below the limit of 5500 and must be gone before the idle turn ends the drop.
  RunLoop(50);
  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonPress, 5100));
  EXPECT_FALSE(widget_.Received(QEvent::KeyPress, 5200));
  EXPECT_FALSE(queue_->HasPendingInput());
  EXPECT_FALSE(CheckUserInput(false));
  // Nothing is dropped any more, whatever its timestamp.
  Post(Mouse(QEvent::MouseButtonPress, 5100));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonPress, 5100));
}

TEST_F(InputQueueTest, WithoutALearntOffsetInputIsDroppedUntilIdle) {
  // Nothing was delivered before the drop, so there is no offset to compare with. Presses and keys
  // go whatever their timestamp, even 0, while the release still passes.
  Post(Mouse(QEvent::MouseButtonPress, 777));
  Post(Key(QEvent::KeyPress, 0));
  Post(Mouse(QEvent::MouseButtonRelease, 778));
  Post(new QEvent(CustomEvent));
  EXPECT_FALSE(CheckUserInput(true));
  EXPECT_TRUE(CheckUserInput(false));
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(widget_.Received(QEvent::MouseButtonPress, 777));
  EXPECT_FALSE(widget_.Received(QEvent::KeyPress, 0));
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonRelease, 778));
  EXPECT_EQ(widget_.customs, 1);
  // Still pending although the posted events have been handled; it takes an idle turn to clear
  // this.
  EXPECT_TRUE(queue_->HasPendingInput());

  RunLoop(50);
  EXPECT_FALSE(queue_->HasPendingInput());
  Post(Mouse(QEvent::MouseButtonPress, 779));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(widget_.Received(QEvent::MouseButtonPress, 779));
}

TEST_F(InputQueueTest, AStaleKeyDoesNotFireAShortcut) {
  int fired = 0;
  QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &widget_);
  shortcut.setContext(Qt::ApplicationShortcut);
  QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
  widget_.activateWindow();
  if (!QTest::qWaitForWindowActive(&widget_)) GTEST_SKIP() << "window cannot be activated";
  Learn(5000);
  // A trial run with fresh input: unless the shortcut fires once here, its silence after the drop
  // would prove nothing.
  Post(Key(QEvent::KeyPress, 5001, Qt::Key_Z, Qt::ControlModifier));
  QCoreApplication::sendPostedEvents();
  if (fired != 1) GTEST_SKIP() << "shortcut does not fire here at all";

  now_ = 1500;
  CheckUserInput(true);
  Post(Key(QEvent::KeyPress, 5400, Qt::Key_Z, Qt::ControlModifier));
  QCoreApplication::sendPostedEvents();
  // The count stays at the one from the trial run. Checking the widget alone would not do, since
  // Qt can fire a shortcut without the widget getting the key press.
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(widget_.Received(QEvent::KeyPress, 5400));
}

// Uses no fixture, so no queue is created here, and those of earlier tests went away with their
// fixtures. Both forms of the call must cope with that and answer false.
TEST(CheckUserInput, WithoutAQueueNothingIsPending) {
  ASSERT_EQ(TInputQueue::Instance(), nullptr);
  EXPECT_FALSE(CheckUserInput(true));
  EXPECT_FALSE(CheckUserInput(false));
}

}  // namespace
