/*
 * Checks how a scroll box turns scroll messages, mouse input, wheel turns and keys into a new view
 * position, a zoom request or a call to its owner. The fixture's callbacks append what the box
 * reports to two vectors, and the tests compare these with the box's own position and bar ranges.
 * Some tests feed scroll codes straight into the box, while others send Qt events to its bars and
 * viewport to check that these end in the same codes. Tests that count reports after earlier input
 * clear the vectors first, since they gather over the whole test.
 */
#include "controls/scroll_box_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <utility>
#include <vector>

namespace {

using Code = TScrollBoxEx::TScrollCode;

// A shown box of 300 x 200 over a large canvas, recording what it tells.
class ScrollBoxFixture : public ::testing::Test {
 protected:
  // The canvas exceeds the box both ways, so both bars are present and any small move has room.
  // The line increment of 20 is the step the later expectations rest on, such as 100 to 120.
  void SetUp() override {
    box.resize(300, 200);
    box.SetPaintBoxSize(QSize(5000, 4000));
    box.SetIncrements(20, 20);
    box.OnScroll = [this](uint16_t code, bool horz) { scrolls.emplace_back(code, horz); };
    box.OnZoomUp = [this] { zooms.push_back(+1); };
    box.OnZoomDown = [this] { zooms.push_back(-1); };
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  }

  // Finds where a part of the bar lies by asking the style, so clicks hit it whatever style or
  // platform is in use. The option has to carry the bar's range, page and position, because the
  // thumb's rectangle is computed from them; the result is in the bar's own coordinates.
  QPoint BarPoint(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
  }

  // Delivers the turn synchronously, so its effect can be checked on the next line. Only the angle
  // is given, 120 being one notch of an ordinary wheel; the pixel delta stays empty.
  void Wheel(QWidget* target, QPoint angle) {
    const QPoint local = target->rect().center();
    QWheelEvent e(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), angle, Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  }

  TScrollBoxEx box;
  // Codes in order of arrival, each with true for the horizontal bar.
  std::vector<std::pair<uint16_t, bool>> scrolls;
  // +1 for each zoom up and -1 for each zoom down, in order.
  std::vector<int> zooms;
};

TEST_F(ScrollBoxFixture, TheCanvasIsVirtualAndTheBarsSpanRangeLessPage) {
  // At the highest zoom a 500 mm board is wider than any widget may be.
  box.SetPaintBoxSize(QSize(10000001, 6000001));
  const QSize client = box.ClientSize();
  EXPECT_GT(client.width(), 200);
  EXPECT_LT(client.width(), 300);
  // The last position is the one where the canvas edge meets the client edge, hence canvas less
  // client and not the canvas size itself.
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 10000001 - client.width());
  EXPECT_EQ(box.verticalScrollBar()->maximum(), 6000001 - client.height());
  EXPECT_EQ(box.horizontalScrollBar()->pageStep(), client.width());
  // The canvas must not exist as a child widget: there are few children, and none is wider than
  // the box.
  EXPECT_TRUE(box.findChildren<QWidget*>().size() < 10);
  for (QWidget* w : box.findChildren<QWidget*>()) EXPECT_LE(w->width(), 300);
  // A position beyond the range is clamped on its own axis; the 5000 in y is in range and is kept.
  box.SetPosition(QPoint(20000000, 5000));
  EXPECT_EQ(box.Position(), QPoint(10000001 - client.width(), 5000));

  // A canvas smaller than the box needs no bars: the client is the whole inside.
  box.SetPaintBoxSize(QSize(100, 100));
  EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
  EXPECT_FALSE(box.verticalScrollBar()->isVisible());
  EXPECT_EQ(box.Position(), QPoint(0, 0));
  EXPECT_EQ(box.ClientSize(), box.maximumViewportSize());
  // Only as wide as the box: the height alone needs a bar, which then takes
  // width from the client; the horizontal bar follows.
  box.SetPaintBoxSize(QSize(box.ClientSize().width(), 1000));
  EXPECT_TRUE(box.verticalScrollBar()->isVisible());
  EXPECT_TRUE(box.horizontalScrollBar()->isVisible());
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), box.PaintBoxSize().width() - box.ClientSize().width());
}

// Runs each message from the same position and checks position, zoom calls and pending zoom
// together, so an effect in the wrong place shows up too.
TEST_F(ScrollBoxFixture, MessagesScrollOrZoomAsThePropertiesSay) {
  struct Case {
    const char* Name;
    bool Zoom;
    bool Left;
    uint16_t Code;
    bool Horz;
    QPoint Position;  // after the message, from (100, 100)
    std::vector<int> Zooms;
    // 0 when nothing waits, 1 for a zoom up and 2 for a zoom down, held until the horizontal end
    // message.
    uint8_t Pending;
  };
  const Case cases[] = {
      {"line right", false, false, Code::ScrollLineDown, true, {120, 100}, {}, 0},
      {"line up", false, false, Code::ScrollLineUp, false, {100, 80}, {}, 0},
      {"page down", false, false, Code::ScrollPageDown, false, {100, 100 + box.ClientSize().height()}, {}, 0},
      {"thumb position", false, false, Code::ScrollThumbPosition, true, {777, 100}, {}, 0},
      {"top", false, false, Code::ScrollTop, true, {0, 100}, {}, 0},
      {"left button scrolls though zooming", true, true, Code::ScrollLineDown, true, {120, 100}, {}, 0},
      {"vertical up zooms at once", true, false, Code::ScrollLineUp, false, {100, 100}, {+1}, 0},
      {"vertical page down zooms at once", true, false, Code::ScrollPageDown, false, {100, 100}, {-1}, 0},
      {"horizontal left waits for the end", true, false, Code::ScrollPageUp, true, {100, 100}, {}, 1},
      {"horizontal right waits for the end", true, false, Code::ScrollLineDown, true, {100, 100}, {}, 2},
      {"thumb while zooming does nothing", true, false, Code::ScrollThumbPosition, true, {100, 100}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    box.SetWillsteZoom(c.Zoom);
    box.SetPosition({100, 100});
    scrolls.clear();
    zooms.clear();
    // Every case passes 777 as the thumb position, but only the thumb case that scrolls may land
    // there; the others must ignore it.
    box.ScrollMessage(c.Code, c.Horz, 777, c.Left);
    EXPECT_EQ(box.Position(), c.Position);
    EXPECT_EQ(zooms, c.Zooms);
    EXPECT_EQ(box.PendingZoom(), c.Pending);
    // Only what scrolled is told.
    EXPECT_EQ(scrolls.size(), c.Zoom && !c.Left ? 0u : 1u);
    box.ScrollMessage(Code::ScrollEnd, true, 0, false);  // clears what is pending
  }
}

// A later message replaces the pending zoom instead of adding to it: four ups and one down leave a
// single zoom down. The first end message fires it and clears it, so the second fires nothing.
TEST_F(ScrollBoxFixture, AHorizontalRunZoomsOnceAtItsEnd) {
  box.SetWillsteZoom(true);
  for (int i = 0; i < 4; ++i) box.ScrollMessage(Code::ScrollLineUp, true, 0, false);
  box.ScrollMessage(Code::ScrollLineDown, true, 0, false);  // the last one counts
  EXPECT_TRUE(zooms.empty());
  box.ScrollMessage(Code::ScrollEnd, true, 0, false);
  EXPECT_EQ(zooms, std::vector<int>{-1});
  box.ScrollMessage(Code::ScrollEnd, true, 0, false);
  EXPECT_EQ(zooms, std::vector<int>{-1});
  // The vertical end has no pending zoom of its own.
  box.ScrollMessage(Code::ScrollLineUp, true, 0, false);
  box.ScrollMessage(Code::ScrollEnd, false, 0, false);
  EXPECT_EQ(box.PendingZoom(), TScrollBoxEx::PendingUp);
}

// The view follows the thumb if tracking is set for the bar, or if scrolling is smooth and the box
// does not zoom.
TEST_F(ScrollBoxFixture, ThumbTrackingFollowsOnlyWhenSmoothOrTracking) {
  struct Case {
    bool Smooth, Zoom, Tracking;
    bool Follows;
  } cases[] = {{true, false, false, true},
               {false, false, false, false},
               {false, false, true, true},
               {true, true, false, false},  // zooming boxes track by the bar alone
               {true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Smooth << c.Zoom << c.Tracking);
    box.SetSmoothScrolling(c.Smooth);
    box.SetWillsteZoom(c.Zoom);
    box.SetTracking(false, c.Tracking);
    box.SetPosition({0, 50});
    // Starts at 50 and sends 300, so a view that stayed put differs clearly from one that
    // followed.
    box.ScrollMessage(Code::ScrollThumbTrack, false, 300, true);
    EXPECT_EQ(box.Position().y(), c.Follows ? 300 : 50);
    // The bar's own tracking flag must agree with the rule for messages, or a real drag would
    // behave differently from a sent one.
    EXPECT_EQ(box.verticalScrollBar()->hasTracking(), c.Follows);
  }
}

// A click on the bar counts as a left button message, so it scrolls by one increment at the press
// although the box zooms. The release adds only the end code and no further movement.
TEST_F(ScrollBoxFixture, ClickingTheArrowScrollsAndEndsEvenWhileZooming) {
  box.SetWillsteZoom(true);
  QScrollBar* h = box.horizontalScrollBar();
  const QPoint arrow = BarPoint(h, QStyle::SC_ScrollBarAddLine);
  QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, arrow);
  EXPECT_EQ(box.Position().x(), 20);
  QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, arrow);
  EXPECT_EQ(box.Position().x(), 20);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0], std::make_pair(uint16_t(Code::ScrollLineDown), true));
  EXPECT_EQ(scrolls[1], std::make_pair(uint16_t(Code::ScrollEnd), true));
  EXPECT_TRUE(zooms.empty());
}

TEST_F(ScrollBoxFixture, AThumbWithoutTrackingMovesTheViewAtRelease) {
  // Smooth scrolling would make both bars follow, so it is off and the two settings below decide
  // alone. The first argument picks the bar, true being the horizontal one.
  box.SetSmoothScrolling(false);
  box.SetTracking(true, true);
  box.SetTracking(false, false);
  for (QScrollBar* bar : {box.horizontalScrollBar(), box.verticalScrollBar()}) {
    const bool horz = bar == box.horizontalScrollBar();
    SCOPED_TRACE(horz);
    scrolls.clear();
    const QPoint thumb = BarPoint(bar, QStyle::SC_ScrollBarSlider);
    const QPoint further = thumb + (horz ? QPoint(40, 0) : QPoint(0, 40));
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
    // Built by hand so that the left button is among the held buttons; a scroll bar takes a move
    // as a drag only then.
    QMouseEvent move(QEvent::MouseMove, QPointF(further), QPointF(bar->mapToGlobal(further)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    const int during = horz ? box.Position().x() : box.Position().y();
    // During the drag the horizontal view has already moved, while the vertical one still stands
    // at 0.
    EXPECT_EQ(during > 0, horz);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, further);
    const int after = horz ? box.Position().x() : box.Position().y();
    EXPECT_GT(after, 0);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back().first, Code::ScrollEnd);
    if (!horz) {
      // Without tracking the whole drag gives one thumb position and one end. With tracking the
      // number of track codes is left open, so only the first and last codes are checked.
      ASSERT_EQ(scrolls.size(), 2u);
      EXPECT_EQ(scrolls[0].first, Code::ScrollThumbPosition);
    } else {
      EXPECT_EQ(scrolls[0].first, Code::ScrollThumbTrack);
    }
  }
}

TEST_F(ScrollBoxFixture, TheWheelZoomsOrScrollsOrGoesToTheOwner) {
  // A plain box scrolls.
  Wheel(box.viewport(), {0, -120});
  EXPECT_GT(box.Position().y(), 0);
  EXPECT_TRUE(zooms.empty());
  // A zooming box zooms at once on vertical turns, at their end on sideways ones.
  box.SetWillsteZoom(true);
  box.SetPosition({0, 0});
  Wheel(box.viewport(), {0, 120});
  Wheel(box.viewport(), {0, -120});
  Wheel(box.viewport(), {-120, 0});
  EXPECT_EQ(zooms, (std::vector<int>{+1, -1, -1}));
  // Also at the start of the range, where Qt's slider cannot tell the direction.
  Wheel(box.verticalScrollBar(), {0, 120});
  EXPECT_EQ(zooms.back(), +1);
  EXPECT_EQ(box.Position(), QPoint(0, 0));
  // The owner's wheel comes first.
  zooms.clear();
  int owner = 0;
  // Counts the call and returns true, which tells the box that the turn is dealt with, so no zoom
  // may follow.
  box.OnWheel = [&owner](QWheelEvent*) { return ++owner > 0; };
  Wheel(box.viewport(), {0, 120});
  EXPECT_EQ(owner, 1);
  EXPECT_TRUE(zooms.empty());
}

TEST_F(ScrollBoxFixture, SpecialKeysGoWhereTheyAreWantedAndNeverScroll) {
  std::vector<uint16_t> asked;
  std::vector<int> got;
  box.OnWantSpecialKey = [&asked](uint16_t code, bool& wanted) {
    asked.push_back(code);
    wanted = code == 37;  // the left arrow only
  };
  box.OnSpecialKey = [&got](QKeyEvent* e) { got.push_back(e->key()); };
  box.SetPosition({100, 100});
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Left);
  QTest::keyClick(&box, Qt::Key_Down);
  QTest::keyClick(&box, Qt::Key_PageDown);
  // Page down is not even asked about; the two arrows are asked about, and only the wanted one
  // reaches the key callback.
  EXPECT_EQ(asked, (std::vector<uint16_t>{37, 40}));
  EXPECT_EQ(got, std::vector<int>{Qt::Key_Left});
  // The down arrow was refused, yet it must not fall through to the scroll area's usual key
  // scrolling.
  EXPECT_EQ(box.Position(), QPoint(100, 100));
  EXPECT_TRUE(box.WantsSpecialKey(37));
  EXPECT_FALSE(box.WantsSpecialKey(9));
}

TEST_F(ScrollBoxFixture, TheClientShowsWhatTheOwnerPaints) {
  QRect asked;
  box.OnPaint = [&asked](QPainter& p, const QRect& r) {
    asked = r;
    p.fillRect(r, QColor(10, 200, 30));
  };
  std::vector<QPoint> moves;
  box.OnPositionChanged = [&moves, this](QPoint old) { moves.push_back(old - box.Position()); };
  box.SetPosition({40, 0});
  // The callback receives the old position, so old less new, 0 - 40 = -40, is how far the content
  // shifts on screen. One change gives one call.
  EXPECT_EQ(moves, std::vector<QPoint>{QPoint(-40, 0)});
  // Grabbing renders the viewport at once, so the paint callback has run by the next line.
  const QImage shot = box.viewport()->grab().toImage();
  EXPECT_FALSE(asked.isEmpty());
  EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(10, 200, 30));
  int resized = 0;
  box.OnResize = [&resized] { ++resized; };
  box.resize(400, 300);
  // At least one call, not exactly one, as laying out the bars may resize the client more than
  // once.
  EXPECT_GE(resized, 1);
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 5000 - box.ClientSize().width());
}

}  // namespace
