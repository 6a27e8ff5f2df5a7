/*
 * Checks how the board view zooms, scrolls and follows the cursor, first as plain arithmetic and
 * then in a real main window. The arithmetic tests give fixed numbers to the free functions and to
 * TWheelZoom. The ZoomForm tests show a form, send it wheel and mouse events, and compare its
 * zoom, scroll position and cursor with values worked out from the scroll bars. Time comes from a
 * counter that the tests advance by hand, so the intervals between events are exact. Painting
 * waits for the event loop, so tests that compare frames call processEvents first.
 */
#include "app/view_zoom.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <climits>
#include <cmath>

#include "app/main_window.h"
#include "controls/scroll_box_ex.h"
#include "form_fixture.h"
#include "model/layers.h"
#include "model/selection.h"

namespace {

// ---------------------------------------------------------------------------
// Arithmetic

TEST(ViewZoomMath, ZoomIsRoundedToFiveDecimalsAndHeldInItsLimits) {
  // Rounding is to the nearest fifth decimal: 0.0012345 is 123.45 steps and becomes 123, while
  // 0.0012351 is 123.51 and becomes 124. Zero and negative zooms are raised to the lower limit,
  // 0.0001, not refused.
  const struct {
    double In;
    double Out;
  } cases[] = {{2.5, 2.0},        {0.00004, 0.0001}, {0.0012345, 0.00123}, {0.0012351, 0.00124},
               {0.001, 0.001},    {2.0, 2.0},        {0, 0.0001},          {-3, 0.0001},
               {1e300, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    const std::optional<double> z = ClampViewZoom(c.In);
    ASSERT_TRUE(z.has_value());
    EXPECT_DOUBLE_EQ(*z, c.Out);
  }
  // NaN and infinity have no nearest zoom and give an empty result, whereas the finite 1e300 above
  // is held at 2.0.
  EXPECT_FALSE(ClampViewZoom(std::nan("")).has_value());
  EXPECT_FALSE(ClampViewZoom(INFINITY).has_value());
}

TEST(ViewZoomMath, PaintBoxIsTheBoardAtTheZoomPlusOnePixel) {
  EXPECT_EQ(ViewPaintBoxSize(1600000, 1000000, 0.001), QSize(1601, 1001));
  // A 500 mm board at the highest zoom: far beyond any widget's size.
  EXPECT_EQ(ViewPaintBoxSize(5000000, 3000000, 2.0), QSize(10000001, 6000001));
  EXPECT_EQ(ViewPaintBoxSize(1000000, 555500, 0.001), QSize(1001, 556));  // 556.5: to even
  // The extra pixel keeps the box at least one pixel wide and high even for a board of no size.
  EXPECT_EQ(ViewPaintBoxSize(0, 0, 0.001), QSize(1, 1));
}

TEST(ViewZoomMath, CentringPutsThePointInTheMiddleOfTheClient) {
  // Odd client sides put the middle on half a pixel, which is why the checks below allow one
  // pixel.
  const QSize client(801, 577);
  for (double zoom : {0.0001, 0.00123, 0.002, 1.7}) {
    for (TIntPoint p : {TIntPoint{800000, 500000}, TIntPoint{12345, 987654}}) {
      SCOPED_TRACE(testing::Message() << zoom << " " << p.X << "," << p.Y);
      const QPoint s = CentringScroll(p, client, zoom);
      // The point's pixel in the client, computed afresh.
      EXPECT_NEAR(p.X * zoom - s.x(), client.width() / 2.0, 1.0);
      EXPECT_NEAR(p.Y * zoom - s.y(), client.height() / 2.0, 1.0);
      const TIntPoint back = ViewCentre(s, client, zoom);
      // The way back is only as fine as a pixel: scroll positions are whole pixels, and one pixel
      // covers 1 / zoom units, which is 10000 at 0.0001.
      EXPECT_NEAR(back.X, p.X, 1.0 + 1.5 / zoom);
      EXPECT_NEAR(back.Y, p.Y, 1.0 + 1.5 / zoom);
    }
  }
}

TEST(ViewZoomMath, FitsAnExtentIntoAnAreaLessTheMargin) {
  // The margin is taken off each side length once: 800 / 1600000 and 500 / 1000000 both give
  // 0.0005. In the next case width gives 0.4 and height 1.0, and the smaller wins so that both
  // sides fit.
  EXPECT_DOUBLE_EQ(*FitZoom(QSize(810, 510), 10, 1600000, 1000000), 0.0005);
  EXPECT_DOUBLE_EQ(*FitZoom(QSize(420, 1020), 20, 1000, 1000), 0.4);
  // An extent of zero or less on either side has no fitting zoom, so the caller gets an empty
  // result instead of a division by zero.
  EXPECT_FALSE(FitZoom(QSize(800, 600), 10, 0, 1000).has_value());
  EXPECT_FALSE(FitZoom(QSize(800, 600), 10, 1000, -5).has_value());
}

// The centre's y changes sign because bounds count upwards and the centre counts downwards. Its
// sign has to survive: bounds above the board, from 100000 to 300000, must give -200000, not the
// mirrored place at 200000.
TEST(ViewZoomMath, BoundsCentreIsTheTrueCentreOnEitherSideOfTheOrigin) {
  const struct {
    const char* Name;
    TIntRect Bounds;  // units, y upwards
    TIntPoint Centre; // from the top-left corner, y downwards
  } cases[] = {
      {"on the board", {100000, -300000, 500000, -100000}, {300000, 200000}},
      {"odd sum rounds down", {100, -301, 301, -100}, {200, 200}},
      {"left of the board", {-300000, -300000, -100000, -100000}, {-200000, 200000}},
      {"above the board", {100000, 100000, 300000, 300000}, {200000, -200000}},
      {"across the corner", {-100000, -100000, 300000, 300000}, {100000, -100000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BoundsCentreDown(c.Bounds), c.Centre);
  }
}

TEST(ViewZoomMath, SelectionExtentGrowsToThePercentButNotBeyondAllObjects) {
  const TExtent all{100000, 40000};
  // At 80 percent the extent is divided by 0.8, so 1000 by 500 becomes 1250 by 625.
  const TExtent a = SelectionZoomExtent({1000, 500}, 80, all);
  EXPECT_DOUBLE_EQ(a.W, 1250);
  EXPECT_DOUBLE_EQ(a.H, 625);
  // Width and height are capped separately: 90000 / 0.8 is 112500 and is held at 100000, while
  // 30000 / 0.8 is 37500 and stays.
  const TExtent b = SelectionZoomExtent({90000, 30000}, 80, all);
  EXPECT_DOUBLE_EQ(b.W, 100000);
  EXPECT_DOUBLE_EQ(b.H, 37500);
  // A percentage of 0 cannot be divided by and leaves the extent as it was.
  const TExtent c = SelectionZoomExtent({1000, 500}, 0, all);
  EXPECT_DOUBLE_EQ(c.W, 1000);
  EXPECT_DOUBLE_EQ(c.H, 500);
}

// The pointer is given in pixels of the whole paint box, so its place in the client is the pointer
// less the position. At position 1100 the 500 pixel client ends at 1600, the board's edge, and the
// right band no longer scrolls; at position 0 the left band does not either.
TEST(ViewZoomMath, AutoScrollStopsAtTheBoardsEdges) {
  // Board 1,600,000 units at 0.001: 1600 pixels; client 500.
  const struct {
    const char* Name;
    int Pointer, Position;
    int Direction;
  } cases[] = {
      {"right band, board goes on", 1000 + 495, 1000, 1},
      {"right band at the board's right edge", 1100 + 495, 1100, 0},
      {"just outside the right band", 1000 + 492, 1000, 0},
      {"left band", 1000 + 7, 1000, -1},
      {"left band at the start", 3, 0, 0},
      {"middle", 1250, 1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AutoScrollDirection(c.Pointer, c.Position, 500, 0.001, 1600000), c.Direction);
  }
}

TEST(ViewZoomMath, CursorScaleFallsBackToOneHundred) {
  // The scale is the 600 asked for over the value read back, in percent: 600 / 400 gives 150 and
  // 600 / 480 gives 125. Zero, negative and far too large readings all give 100.
  const struct {
    int Read;
    int Scale;
  } cases[] = {{600, 100}, {400, 150}, {480, 125}, {0, 100}, {-5, 100}, {INT_MAX, 100}, {6000, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Read);
    EXPECT_EQ(CursorScaleFromReadBack(600, c.Read), c.Scale);
  }
}

// The zooms a run of wheel events gives when each is applied as the view does.
double WheelRun(double start, std::initializer_list<int> deltas) {
  TWheelZoom wheel;
  double zoom = start;
  for (int d : deltas) {
    zoom = *ClampViewZoom(wheel.Target(zoom, d));
    wheel.Applied(zoom);
  }
  return zoom;
}

TEST(ViewZoomMath, WheelNotchesStepByOnePointThreeAndPartsAddUp) {
  // Notches: each step from the rounded zoom, as always.
  double expect = 0.001;
  // Rounding after every step is part of the expected value: 0.0013, 0.00169, then 0.002197
  // becomes 0.0022.
  for (int i = 0; i < 3; ++i) expect = std::nearbyint(expect * 1.3 * 100000) / 100000;
  EXPECT_DOUBLE_EQ(WheelRun(0.001, {120, 120, 120}), expect);
  EXPECT_DOUBLE_EQ(WheelRun(0.001, {-120}), 0.00077);
  // Eight touchpad eighths are one notch, even where one eighth is lost to
  // the rounding on its own.
  EXPECT_DOUBLE_EQ(WheelRun(0.001, {15, 15, 15, 15, 15, 15, 15, 15}), 0.0013);
  // One eighth multiplies by 1.3 to the power 0.125, about 1.0333. From 0.0001 that rounds
  // straight back to 0.0001, so the parts must be summed apart from the rounded zoom for eight of
  // them to reach 0.00013.
  EXPECT_DOUBLE_EQ(WheelRun(0.0001, {15}), 0.0001);
  EXPECT_DOUBLE_EQ(WheelRun(0.0001, {15, 15, 15, 15, 15, 15, 15, 15}), 0.00013);
  EXPECT_DOUBLE_EQ(WheelRun(0.001, {15}), 0.00103);
  EXPECT_DOUBLE_EQ(WheelRun(0.001, {15, -15}), 0.001);
  // A zoom set elsewhere between two events starts the sum afresh.
  TWheelZoom wheel;
  // The first event leaves the zoom at 0.00103. Asking next from 0.002 does not match that, so the
  // earlier eighth must not be counted in.
  wheel.Applied(*ClampViewZoom(wheel.Target(0.001, 15)));
  EXPECT_NEAR(wheel.Target(0.002, 15), 0.002 * std::pow(1.3, 0.125), 1e-12);
  // At the limits the sum does not wind up.
  EXPECT_DOUBLE_EQ(WheelRun(2.0, {120, 120, -120}), 1.53846);
}

// ---------------------------------------------------------------------------
// The main window

class ZoomForm : public form_test::TFormFixture {
 protected:
  // Gives the form a fixed, unmaximised size, waits until it is exposed and lets the pending
  // layout run, because the tests read client sizes and bar ranges straight afterwards.
  TForm1& Shown() {
    TForm1& f = MakeForm();
    f.setWindowState(Qt::WindowNoState);
    f.resize(900, 640);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    // The clock counts nanoseconds and stands still until a test adds to now, so two events with
    // nothing between them happen at the same instant.
    f.ZoomClock = [this] { return now; };
    return f;
  }
  // Shown with the sample project opened, its first board at zoom 0.002 on
  // the board point (600000, 400000).
  TForm1& ShownWithSample() {
    form_test::WriteSampleProject(Path("s.kvb6"));
    TForm1& f = Shown();
    // The name has to be in the script before SB_LoadClick, since the click opens the project
    // within the call.
    script.OpenNames = {Path("s.kvb6")};
    f.SB_LoadClick();
    f.TabSet()->setCurrentIndex(0);
    f.ZoomAt(600000, 400000, 0.002);
    QCoreApplication::processEvents();
    return f;
  }
  TScrollBoxEx* Box(TForm1& f) { return f.ScrollBoxEx1(); }
  QPoint Scroll(TForm1& f) { return Box(f)->Position(); }
  QSize Client(TForm1& f) { return Box(f)->ClientSize(); }
  // The board point (units from the top-left corner, y downwards) under a
  // client pixel, worked out from the bars.
  QPointF BoardAt(TForm1& f, QPointF client) {
    // The inverse of drawing: the client pixel plus the scroll, divided by the zoom. It takes no
    // account of mirroring in the bottom photo view.
    const double z = f.Context().ViewZoom;
    return {(client.x() + Scroll(f).x()) / z, (client.y() + Scroll(f).y()) / z};
  }
  QPoint CursorInClient(TForm1& f) { return f.PaintBox()->mapFromGlobal(QCursor::pos()); }
  // Sends the event from wherever the real cursor is, so PutCursor has to come first. sendEvent
  // returns once the event is handled, so the new zoom can be read at once, while painting is
  // still pending. A delta of 120 is one notch.
  void Wheel(TForm1& f, int delta) {
    QWidget* v = f.PaintBox();
    const QPoint local = CursorInClient(f);
    QWheelEvent e(QPointF(local), QPointF(v->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v, &e);
  }
  void PutCursor(TForm1& f, QPoint client) { QCursor::setPos(f.PaintBox()->mapToGlobal(client)); }

  int64_t now = 1'000'000'000;
};

TEST_F(ZoomForm, ZoomAtHoldsTheLimitsAndSizesThePaintBoxWithWhatItGot) {
  TForm1& f = Shown();
  f.NewBoard("Big", 5000000, 3000000);
  const struct {
    double Asked;
    double Got;
  } cases[] = {{2.5, 2.0}, {0.00004, 0.0001}, {0.0012345, 0.00123}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Asked);
    f.ZoomAt(2500000, 1500000, c.Asked);
    EXPECT_DOUBLE_EQ(f.Context().ViewZoom, c.Got);
    // The size must follow from the zoom that was reached, not the one asked for: 2.5 is held at
    // 2.0 and gives 10000001 pixels, not 12500001.
    EXPECT_EQ(f.PaintBoxSize(), QSize(int(std::nearbyint(5000000 * c.Got + 1)),
                                      int(std::nearbyint(3000000 * c.Got + 1))));
    EXPECT_EQ(Box(f)->horizontalScrollBar()->maximum(),
              std::max(f.PaintBoxSize().width() - Client(f).width(), 0));
    // The scroll increments are a sixteenth of the client.
    EXPECT_EQ(Box(f)->horizontalScrollBar()->singleStep(), Client(f).width() / 16);
    // The point is in the middle wherever the bars allow it.
    if (f.PaintBoxSize().width() > Client(f).width()) {
      const QPointF mid = BoardAt(f, QPointF(Client(f).width() / 2.0, Client(f).height() / 2.0));
      // 1 / c.Got is the number of board units one pixel covers.
      EXPECT_NEAR(mid.x(), 2500000, 1 / c.Got);
      EXPECT_NEAR(mid.y(), 1500000, 1 / c.Got);
    }
    // The context keeps the scroll position twice, the second time negated as the paint box's
    // offset, and both have to agree with the bars.
    EXPECT_EQ(f.Context().MainScrollPos, (TIntPoint{Scroll(f).x(), Scroll(f).y()}));
    EXPECT_EQ(f.Context().MainPaintBoxPos, (TIntPoint{-Scroll(f).x(), -Scroll(f).y()}));
  }
  // (-1, -1) keeps the view's centre.
  f.ZoomAt(1234567, 765432, 0.002);
  const QPointF before = BoardAt(f, QPointF(Client(f).width() / 2, Client(f).height() / 2));
  f.ZoomAt(-1, -1, 0.0031);
  const QPointF after = BoardAt(f, QPointF(Client(f).width() / 2, Client(f).height() / 2));
  EXPECT_NEAR(after.x(), before.x(), 2 / 0.002);
  EXPECT_NEAR(after.y(), before.y(), 2 / 0.002);
}

TEST_F(ZoomForm, TheWheelZoomsAboutTheCursorKeepingItsBoardPoint) {
  TForm1& f = Shown();
  f.ZoomAt(800000, 500000, 0.002);
  const QPoint at(200, 150);
  PutCursor(f, at);
  ASSERT_EQ(CursorInClient(f), at);
  // Taken before the wheel turns, because the same pixel shows another board point afterwards.
  const QPointF point = BoardAt(f, QPointF(at));

  Wheel(f, 120);  // in: the point moves to the middle, the cursor with it
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0026);
  EXPECT_NEAR(CursorInClient(f).x(), Client(f).width() / 2, 1);
  const QPointF under = BoardAt(f, QPointF(CursorInClient(f)));
  EXPECT_NEAR(under.x(), point.x(), 1 / 0.0026);
  EXPECT_NEAR(under.y(), point.y(), 1 / 0.0026);

  // One millisecond clears the interval in which a second wheel event would be dropped.
  now += 1'000'000;
  const QPoint there = CursorInClient(f) + QPoint(-120, 90);
  PutCursor(f, there);
  const QPointF second = BoardAt(f, QPointF(there));
  Wheel(f, -120);  // out: the view's centre stays, the cursor follows its point
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.002);
  const QPointF kept = BoardAt(f, QPointF(CursorInClient(f)));
  EXPECT_NEAR(kept.x(), second.x(), 1 / 0.002);
  EXPECT_NEAR(kept.y(), second.y(), 1 / 0.002);
}

TEST_F(ZoomForm, TheWheelPaintsOnceTheBurstIsOver) {
  TForm1& f = ShownWithSample();
  PutCursor(f, QPoint(300, 200));
  // A deep copy, so later painting into the view's frame cannot change the picture compared
  // against.
  const QImage before = f.ViewFrame().copy();
  for (int i = 0; i < 3; ++i) {
    Wheel(f, 120);
    // 100 microseconds apart, so none of the three events is dropped as too close.
    now += 100'000;
  }
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.00439);  // 0.0026, 0.00338, 0.00439
  EXPECT_TRUE(f.ViewFrame() == before);            // nothing painted yet
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.ViewFrame() == before);
}

TEST_F(ZoomForm, TouchpadEighthsZoomInProportionAndCloseEventsAreDropped) {
  TForm1& f = Shown();
  f.ZoomAt(800000, 500000, 0.001);
  PutCursor(f, QPoint(Client(f).width() / 2, Client(f).height() / 2));
  for (int i = 0; i < 8; ++i) {
    Wheel(f, 15);
    now += 1'000'000;
  }
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0013);
  // Within 50 microseconds of the last zoom: dropped; at 50: taken.
  Wheel(f, 120);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.00169);
  // The event at 49,999 ns is dropped and must not restart the interval: one nanosecond later the
  // next is taken, counted from the last zoom that took place. 0.00169 * 1.3 is 0.002197, rounded
  // to 0.0022.
  now += 49'999;
  Wheel(f, 120);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.00169);
  now += 1;
  Wheel(f, 120);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0022);
  // Panning with the middle button: the wheel is taken and does nothing.
  now += 1'000'000;
  f.MiddleButtonPanning = true;
  Wheel(f, 120);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0022);
}

TEST_F(ZoomForm, ASidewaysSwipeZoomsOnceAsTheScrollBoxSays) {
  TForm1& f = Shown();
  f.ZoomAt(800000, 500000, 0.002);
  PutCursor(f, QPoint(200, 200));
  const QPoint scroll = Scroll(f);
  QWidget* v = f.PaintBox();
  const QPoint local = CursorInClient(f);
  // The sideways part, -120, outweighs the upward 10, which on its own would zoom in slightly.
  QWheelEvent e(QPointF(local), QPointF(v->mapToGlobal(local)), QPoint(), QPoint(-120, 10), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(v, &e);
  // Right: zoom out by a whole step; the bars did not scroll sideways first.
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, *ClampViewZoom(0.002 / 1.3));
  EXPECT_NE(Scroll(f), scroll + QPoint(Box(f)->horizontalScrollBar()->singleStep(), 0));
  // The request that the scroll box held for the view must be used up, or it could be acted on a
  // second time.
  EXPECT_EQ(Box(f)->PendingZoom(), TScrollBoxEx::PendingNone);
}

TEST_F(ZoomForm, NoZoomBeyondTheLimitsNorOffThePaintBox) {
  TForm1& f = Shown();
  const struct {
    double Zoom;
    int Delta;
  } cases[] = {{2.0, 120}, {0.000105, -120}, {0.0001, -120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Zoom);
    f.ZoomAt(800000, 500000, c.Zoom);
    // ZoomAt would round 0.000105, so it is written straight into the context. A notch out from
    // there falls below 0.0001 and is refused as a whole: zoom, scroll and cursor all stay, and
    // the zoom is not moved to the limit.
    f.Context().ViewZoom = c.Zoom;  // 0.000105 is no zoom the view can reach by itself
    PutCursor(f, QPoint(100, 100));
    const QPoint scroll = Scroll(f);
    now += 1'000'000;
    Wheel(f, c.Delta);
    EXPECT_DOUBLE_EQ(f.Context().ViewZoom, c.Zoom);
    EXPECT_EQ(Scroll(f), scroll);
    EXPECT_EQ(CursorInClient(f), QPoint(100, 100));
  }
  // Zoomed out, the paint box ends inside the client: nothing beyond it.
  f.ZoomAt(800000, 500000, 0.0002);
  PutCursor(f, QPoint(Client(f).width() - 5, 10));
  f.ZoomInAtCursor(1.3);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0002);
}

TEST_F(ZoomForm, FittingShowsTheWholeBoardOrTheObjects) {
  TForm1& f = Shown();
  f.ZoomToBoard();
  EXPECT_LE(f.PaintBoxSize().width(), Client(f).width());
  EXPECT_LE(f.PaintBoxSize().height(), Client(f).height());
  EXPECT_EQ(Scroll(f), QPoint(0, 0));
  // The smaller of the two ratios decides, so that the whole board fits in both directions; ten
  // pixels are left as margin.
  const double fit = std::min((Box(f)->width() - 10) / 1600000.0, (Box(f)->height() - 10) / 1000000.0);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, *ClampViewZoom(fit));

  // An empty board: nothing to fit.
  f.ZoomAt(800000, 500000, 0.004);
  const QPoint scroll = Scroll(f);
  f.ZoomToObjects();
  f.ZoomToSelection(80);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.004);
  EXPECT_EQ(Scroll(f), scroll);

  TObjektList& list = *CurrentObjektList(f.Projekt());
  list.push_back(form_test::Track(LayerC1, {{300000, -200000}, {700000, -500000}}));
  list.push_back(form_test::Pad({500000, -300000}));
  f.ZoomToObjects();
  const TIntRect r = AllObjektsBounds(f.Context(), list);
  const double z = f.Context().ViewZoom;
  EXPECT_DOUBLE_EQ(z, *ClampViewZoom(std::min((Client(f).width() - 20.0) / (r.Right - r.Left),
                                              (Client(f).height() - 20.0) / (r.Bottom - r.Top))));
  // Inside the client, its centre in the middle.
  const double left = r.Left * z - Scroll(f).x(), right = r.Right * z - Scroll(f).x();
  // Bounds count y upwards and Bottom holds the larger value, so the top on screen comes from
  // -Bottom. Swapping the two would turn the rectangle over.
  const double top = -r.Bottom * z - Scroll(f).y(), bottom = -r.Top * z - Scroll(f).y();
  EXPECT_GE(left, 0);
  EXPECT_LE(right, Client(f).width());
  EXPECT_GE(top, 0);
  EXPECT_LE(bottom, Client(f).height());
  EXPECT_NEAR((left + right) / 2, Client(f).width() / 2.0, 1.5);
  EXPECT_NEAR((top + bottom) / 2, Client(f).height() / 2.0, 1.5);

  // Objects above the board: the view goes to the board's top, the nearest
  // it can get, not to a mirrored place below.
  list.clear();
  list.push_back(form_test::Track(LayerC1, {{300000, 100000}, {700000, 300000}}));
  // Starts low on the board, where the view is scrolled down, so that the 0 below shows the view
  // really moved.
  f.ZoomAt(800000, 900000, 0.001);
  f.ZoomToObjects();
  EXPECT_EQ(Scroll(f).y(), 0);
}

TEST_F(ZoomForm, SelectionZoomNeverGoesOutBeyondAllObjects) {
  TForm1& f = Shown();
  TObjektList& list = *CurrentObjektList(f.Projekt());
  list.push_back(form_test::Track(LayerC1, {{100000, -100000}, {900000, -600000}}));
  list.push_back(form_test::Pad({500000, -300000}, 3000, 1000));
  list.back()->Selected = true;
  const TIntRect all = AllObjektsBounds(f.Context(), list);
  const double fitAll = std::min((Box(f)->width() - 20.0) / (all.Right - all.Left),
                                 (Box(f)->height() - 20.0) / (all.Bottom - all.Top));
  // 80 %: the small pad fills most of the view (here the zoom's limit).
  f.ZoomToSelection(80);
  const TIntRect sel = SelectionBounds(f.Context(), list);
  // 1.25 is 100 / 80, the growth SelectionZoomExtent gives at 80 percent.
  const double fit80 = std::min((Box(f)->width() - 20.0) / ((sel.Right - sel.Left) * 1.25),
                                (Box(f)->height() - 20.0) / ((sel.Bottom - sel.Top) * 1.25));
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, *ClampViewZoom(fit80));
  EXPECT_GE(f.Context().ViewZoom, fitAll);
  // 1 %: would be far wider than everything; held at all objects' extent.
  f.ZoomToSelection(1);
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, *ClampViewZoom(fitAll));
  // Only the extent is held to that of all objects; the middle of the view is still the
  // selection's, not the centre of everything.
  const QPointF mid = BoardAt(f, QPointF(Client(f).width() / 2, Client(f).height() / 2));
  EXPECT_NEAR(mid.x(), (sel.Left + sel.Right) / 2.0, 2 / f.Context().ViewZoom);
  EXPECT_NEAR(mid.y(), -(sel.Top + sel.Bottom) / 2.0, 2 / f.Context().ViewZoom);
}

TEST_F(ZoomForm, HistoryGoesBackStepByStepAndEmptyChangesNothing) {
  TForm1& f = Shown();
  QAction* back = f.findChild<QAction*>("Zoomvorher1");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(f.findChild<QAction*>("Zoomvorher2"), nullptr);
  EXPECT_FALSE(back->isEnabled());
  f.ZoomAt(800000, 500000, 0.002);
  const QPoint s1 = Scroll(f);
  f.ZoomAt(300000, 200000, 0.0047);
  const QPoint s2 = Scroll(f);

  // ZoomAt leaves no entry in the history, so there is nothing to go back to after the two calls
  // above.
  f.PopZoom();  // empty: nothing
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0047);
  EXPECT_EQ(Scroll(f), s2);

  f.ZoomAt(800000, 500000, 0.002);
  f.PushZoom();
  f.ZoomAt(300000, 200000, 0.0047);
  f.findChild<QAction*>("ZoomPlatine1")->trigger();  // pushes, then fits
  // Two entries: 0.002 from PushZoom and 0.0047 from the menu action. They come back last in,
  // first out, each with its scroll position.
  EXPECT_EQ(CurrentBoard(f.Projekt())->ZoomHistory.size(), 2u);
  EXPECT_TRUE(back->isEnabled());
  back->trigger();
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.0047);
  EXPECT_EQ(Scroll(f), s2);
  EXPECT_EQ(f.Context().MainScrollPos, (TIntPoint{s2.x(), s2.y()}));
  f.PopZoom();
  EXPECT_DOUBLE_EQ(f.Context().ViewZoom, 0.002);
  EXPECT_EQ(Scroll(f), s1);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_FALSE(f.Context().PaintLocked);
  // Each board has its own history.
  f.PushZoom();
  f.NewBoard("Other", 500000, 400000);
  EXPECT_TRUE(CurrentBoard(f.Projekt())->ZoomHistory.empty());
  f.PopZoom();
  EXPECT_EQ(f.Projekt().BoardList[0]->ZoomHistory.size(), 1u);
}

TEST_F(ZoomForm, AutoScrollStepsOncePerIntervalAndStopsAtTheRightEdge) {
  TForm1& f = Shown();
  f.ZoomAt(800000, 500000, 0.002);  // 3201 pixels wide
  QScrollBar* h = Box(f)->horizontalScrollBar();
  const int step = h->singleStep();
  const int cw = Client(f).width();
  const int y = Scroll(f).y() + Client(f).height() / 2;
  h->setValue(1000);
  // The offset sums the pixels that automatic scrolling has moved, so a step right and a step left
  // bring it back to 0.
  f.DragScrollOffsetX = 0;
  EXPECT_TRUE(f.AutoScrollAt(1000 + cw - 3, y));
  EXPECT_EQ(Scroll(f).x(), 1000 + step);
  EXPECT_EQ(f.DragScrollOffsetX, step);
  EXPECT_EQ(f.Context().MainScrollPos.X, 1000 + step);
  // Within 30 ms: no second step.
  EXPECT_FALSE(f.AutoScrollAt(Scroll(f).x() + cw - 3, y));
  // Exactly 30 ms after the last step, the next one is allowed.
  now += 30'000'000;
  EXPECT_TRUE(f.AutoScrollAt(Scroll(f).x() + 3, y));  // the left band
  EXPECT_EQ(Scroll(f).x(), 1000);
  EXPECT_EQ(f.DragScrollOffsetX, 0);

  // At the board's right edge nothing scrolls further right.
  h->setValue(h->maximum());
  const QPoint edge = Scroll(f);
  // Moves past the interval, so that the refusal below can only come from the board's edge.
  now += 30'000'000;
  EXPECT_FALSE(f.AutoScrollAt(edge.x() + cw - 2, y));
  EXPECT_EQ(Scroll(f), edge);
  EXPECT_EQ(f.DragScrollOffsetX, 0);
  // A step cut short by the range counts only what it moved.
  h->setValue(h->maximum() - 5);
  now += 30'000'000;
  // The view's right edge is still inside the board only by a few pixels.
  if (std::nearbyint((cw + h->value()) / 0.002) < 1600000) {
    EXPECT_TRUE(f.AutoScrollAt(h->value() + cw - 2, y));
    EXPECT_EQ(f.DragScrollOffsetX, 5);
  }
}

TEST_F(ZoomForm, InTheBottomPhotoViewThePlainPainterZoomsAboutTheMirroredPoint) {
  TForm1& f = Shown();
  f.ZoomAt(800000, 500000, 0.002);
  TContext& ctx = f.Context();
  ctx.PhotoViewActive = true;
  ctx.PhotoViewBottom = true;
  ctx.Antialiasing = false;
  const QPoint at(150, 120);
  // The flags are set before the zoom, and BoardAt is used in the same way before and after it, so
  // both points are in the view's own mirrored pixels and can be compared.
  PutCursor(f, at);
  // What the view shows at the cursor, in its own (mirrored) pixels.
  const QPointF shown = BoardAt(f, QPointF(at));
  f.ZoomInAtCursor(1.3);
  const QPointF mid = BoardAt(f, QPointF(Client(f).width() / 2, Client(f).height() / 2));
  EXPECT_NEAR(mid.x(), shown.x(), 2 / ctx.ViewZoom);
  EXPECT_NEAR(mid.y(), shown.y(), 2 / ctx.ViewZoom);
  EXPECT_NEAR(CursorInClient(f).x(), Client(f).width() / 2, 1);
}

TEST_F(ZoomForm, AScrollShowsWhatAFullRepaintShows) {
  TForm1& f = ShownWithSample();
  // Scrolling right and up at once uncovers a strip at the right and another at the top, and both
  // must be filled exactly as a full repaint would.
  Box(f)->horizontalScrollBar()->setValue(Scroll(f).x() + 37);
  Box(f)->verticalScrollBar()->setValue(Scroll(f).y() - 23);
  EXPECT_EQ(f.Context().MainScrollPos, (TIntPoint{Scroll(f).x(), Scroll(f).y()}));
  QCoreApplication::processEvents();
  const QImage shifted = f.ViewFrame().copy();
  f.RepaintView();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.ViewFrame() == shifted);
}

TEST_F(ZoomForm, CursorScaleAndConfinementWorkOffscreen) {
  TForm1& f = Shown();
  QCursor::setPos(123, 45);
  // The offscreen platform reads back what it was given.
  EXPECT_EQ(f.MeasureCursorScale(), 100);
  // Measuring moves the cursor, so it has to be put back where it was.
  EXPECT_EQ(QCursor::pos(), QPoint(123, 45));

  f.ClipCursorToView();
  EXPECT_TRUE(f.CursorClipped());
  QWidget* v = f.PaintBox();
  const QRect screen(v->mapToGlobal(QPoint(0, 0)), v->size());
  const QPoint outside = screen.topRight() + QPoint(60, 20);
  // The event alone carries the outside point. The cursor has to land on the nearest pixel of the
  // view: the last column, with y unchanged, since 20 pixels below the top is still within the
  // view's height.
  QMouseEvent move(QEvent::MouseMove, QPointF(v->mapFromGlobal(outside)), QPointF(outside), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(v, &move);
  EXPECT_EQ(QCursor::pos(), QPoint(screen.right(), outside.y()));
  // Releasing the button ends the confinement, after which the same move leaves the cursor
  // outside.
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(f.CursorClipped());
  QCursor::setPos(outside);
  QCoreApplication::sendEvent(v, &move);
  EXPECT_EQ(QCursor::pos(), outside);
}

TEST_F(ZoomForm, TheToolPanelWidensOnlyForItsScrollBar) {
  TForm1& f = Shown();
  auto* tools = f.findChild<QScrollArea*>("Tool_ScrollBox");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->width(), 97);
  auto* tall = new QWidget;
  tall->setFixedHeight(3000);
  auto* layout = static_cast<QBoxLayout*>(tools->widget()->layout());
  layout->insertWidget(0, tall);
  // Layout changes travel as posted events, and handling one can post another, so a single pass
  // may not be enough.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The panel grows by at least 16 pixels for its scroll bar and must return to exactly 97 once
  // the tall widget is gone.
  EXPECT_GE(tools->width(), 113);
  delete tall;
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(tools->width(), 97);
}

}  // namespace
