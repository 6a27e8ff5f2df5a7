/*
 * Checks the rulers and the small board map at two levels. Pure functions are fed zoom, origin,
 * scroll and sizes, and their ticks or rectangles are compared with worked tables. The form tests
 * then show the real window, grab the ruler widgets as images or send mouse events to the map
 * frame, and compare the result with the context's zoom and scroll position. Those two values link
 * ruler, map and view, so a test that depends on them sets or asserts them before measuring
 * pixels.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "app/board_map.h"
#include "app/main_window.h"
#include "app/ruler_ticks.h"
#include "form_fixture.h"
#include "model/world_mapping.h"

namespace {

using form_test::TFormFixture;

// "pos:length" or "pos:length:label" for each tick, blank-separated.
std::string Describe(const std::vector<TRulerTick>& ticks) {
  std::string s;
  for (const TRulerTick& t : ticks) {
    if (!s.empty()) s += ' ';
    s += std::to_string(t.Pos) + ':' + std::to_string(t.Length);
    if (!t.Label.isEmpty()) s += ':' + t.Label.toStdString();
  }
  return s;
}

TEST(RulerTicksTest, StepsFollowThePixelsPerMmOrPer100Mil) {
  struct Case {
    double zoom;
    bool mil;
    // Both steps count micrometres on a mm ruler and tenths of a mil on a mil ruler, so 5000 means
    // 5 mm or 500 mil. At zoom 0.0005 there are 5 px per mm and numbers every 10 mm stand 50 px
    // apart; at 0.0004 they would be 40 px apart, and the step goes up to 50 mm.
    int32_t label, tick;
  };
  // Zooms on both sides of every threshold of pixels per mm (zoom x 10,000)
  // and per 100 mil (zoom x 25,400).
  const Case cases[] = {
      {0.0001, false, 50000, 10000}, {0.0004, false, 50000, 10000}, {0.0005, false, 10000, 1000},
      {0.0019, false, 10000, 1000},  {0.002, false, 5000, 1000},    {0.0049, false, 5000, 1000},
      {0.005, false, 1000, 100},     {0.0199, false, 1000, 100},    {0.02, false, 500, 100},
      {0.0499, false, 500, 100},     {0.05, false, 100, 10},        {0.1999, false, 100, 10},
      {0.2, false, 50, 10},          {0.4999, false, 50, 10},       {0.5, false, 10, 1},
      {1.9999, false, 10, 1},        {2.0, false, 5, 1},            {0.001, true, 5000, 1000},
      {0.01, true, 500, 100},        {0.0001, true, 50000, 10000},  {0.5, true, 10, 1},
      {0.8, true, 5, 1},             {2.0, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.mil ? " mil" : " mm"));
    EXPECT_EQ(RulerLabelStep(c.zoom, c.mil), c.label);
    // The tick step follows from the label step alone: 10000 and 5000 both give 1000, that is ten
    // or five ticks to a number. A label step of 1 cannot be split further and is its own tick
    // step.
    EXPECT_EQ(RulerTickStep(c.label), c.tick);
  }
}

TEST(RulerTicksTest, TicksAndLabelsOfTheVisibleStretch) {
  struct Case {
    const char* what;
    TRulerInput in;
    const char* ticks;
  };
  // The two helpers differ only in the vertical flag. The origin is in board units, while scroll,
  // client length and edge offset are in pixels.
  auto h = [](double zoom, bool mil, int origin, int scroll, int client, int edge) {
    return TRulerInput{zoom, mil, false, origin, scroll, client, edge};
  };
  auto v = [](double zoom, bool mil, int origin, int scroll, int client, int edge) {
    return TRulerInput{zoom, mil, true, origin, scroll, client, edge};
  };
  // A horizontal tick sits at its distance from the origin in pixels, plus origin x zoom, minus
  // scroll, plus edge. With origin 50000, scroll 100 and edge 3, the 10 mm tick lands at 100 + 50
  // - 100 + 3 = 53. On the vertical ruler the origin's sign is flipped, since board y is negative
  // below the top: -1000000 puts zero 1000 px down, and the top reads 100.
  const Case cases[] = {
      {"10 px per mm: numbers every 10 mm, 8 px at 5 mm, 4 px every mm", h(0.001, false, 0, 0, 120, 0),
       "0:14:0 10:4 20:4 30:4 40:4 50:8 60:4 70:4 80:4 90:4 100:14:10 110:4 120:4"},
      {"100 px per mm: numbers every mm, 8 px at 0.5 mm, 4 px every 0.1 mm", h(0.01, false, 0, 0, 120, 0),
       "0:14:0 10:4 20:4 30:4 40:4 50:8 60:4 70:4 80:4 90:4 100:14:1 110:4 120:4"},
      {"1 px per mm: numbers every 50 mm, 4 px every 10 mm", h(0.0001, false, 0, 0, 120, 0),
       "0:14:0 10:4 20:4 30:4 40:4 50:14:50 60:4 70:4 80:4 90:4 100:14:100 110:4 120:4"},
      {"largest zoom: 20 px per um, numbers every 5 um", h(2.0, false, 0, 0, 100, 0),
       "0:14:0 20:4 40:4 60:4 80:4 100:14:0.005"},
      {"mil at 0.001: numbers every 500 mil, 4 px every 100 mil", h(0.001, true, 0, 0, 300, 0),
       "0:14:0 25:4 51:4 76:4 102:4 127:14:500 152:4 178:4 203:4 229:4 254:14:1000 279:4 305:4"},
      {"mil at 0.01: numbers every 50 mil, 4 px every 10 mil", h(0.01, true, 0, 0, 130, 0),
       "0:14:0 25:4 51:4 76:4 102:4 127:14:50"},
      {"mil at 0.03: numbers every 10 mil, 8 px at 5 mil, 4 px every mil", h(0.03, true, 0, 0, 100, 0),
       "0:14:0 8:4 15:4 23:4 30:4 38:8 46:4 53:4 61:4 69:4 76:14:10 84:4 91:4 99:4"},
      {"origin 5 mm, scrolled 100 px, view 3 px into the ruler", h(0.001, false, 50000, 100, 100, 3),
       "3:8 13:4 23:4 33:4 43:4 53:14:10 63:4 73:4 83:4 93:4 103:8"},
      {"left of the origin the numbers are negative", h(0.001, false, 150000, 0, 110, 0),
       "0:8 10:4 20:4 30:4 40:4 50:14:-10 60:4 70:4 80:4 90:4 100:8 110:4"},
      {"a number just before the view's edge is left out", h(0.001, false, 0, 5, 20, 0), "5:4 15:4"},
      {"one 2 px before the view's edge is kept", h(0.001, false, 0, 2, 20, 0), "-2:14:0 8:4 18:4"},
      {"vertical, origin at the bottom of a 100 mm board", v(0.001, false, -1000000, 0, 100, 2),
       "2:16:100 12:4 22:4 32:4 42:4 52:8 62:4 72:4 82:4 92:4 102:16:90"},
      {"vertical numbers are positive above and below the origin", v(0.001, false, -100000, 0, 200, 2),
       "2:16:10 12:4 22:4 32:4 42:4 52:8 62:4 72:4 82:4 92:4 102:16:0 112:4 122:4 132:4 142:4 152:8 162:4 "
       "172:4 182:4 192:4 202:16:10"},
      {"vertical in mil", v(0.001, true, 0, 0, 130, 0), "0:16:0 25:4 51:4 76:4 102:4 127:16:500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each position is rounded from its exact value, so ticks 25.4 px apart come out as 25, 51, 76
    // and 102; adding up a rounded 25 would drift away from the board.
    EXPECT_EQ(Describe(RulerTicks(c.in)), c.ticks);
  }
}

TEST(RulerTicksTest, NoTicksWithoutAZoom) {
  TRulerInput in;
  // A real length is given, so that the empty result is due to the zoom and not to a ruler without
  // any extent.
  in.ClientLength = 500;
  in.Zoom = 0;
  EXPECT_TRUE(RulerTicks(in).empty());
}

TEST(BoardMapTest, MapOfTheBoardSize) {
  struct Case {
    int32_t w, h;
    int mapW, mapH, left;
  };
  // The longer side is scaled to 80 map pixels and the map is centred on x = 48. For 1600000 x
  // 1000000 one map pixel is 20000 units, so the height is 50 and the left edge 48 - 40 = 8; the
  // upright board is 50 wide and starts at 48 - 25 = 23.
  const Case cases[] = {
      {1600000, 1000000, 80, 50, 8},  // 160 x 100 mm
      {1000000, 1600000, 50, 80, 23},
      {500000, 400000, 80, 64, 8},
      {123457, 1, 80, 0, 8},
      {0, 0, 0, 0, 48},  // no size, no scale: nothing to divide by
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const TBoardMapGeometry g = BoardMapGeometry(c.w, c.h);
    EXPECT_EQ(g.Width, c.mapW);
    EXPECT_EQ(g.Height, c.mapH);
    EXPECT_EQ(g.Left, c.left);
  }
  // Map scale and zoom are both divisors, so a zero in either one has to give an empty rectangle.
  EXPECT_EQ(BoardMapFrame(0, 0.001, {0, 0}, {800, 600}), QRect());
  EXPECT_EQ(BoardMapFrame(20000, 0, {0, 0}, {800, 600}), QRect());
  // 800 x 600 px at 10 px per mm, scrolled by 20 and 10 mm, on 2 mm per map pixel.
  EXPECT_EQ(BoardMapFrame(20000, 0.001, {200, 100}, {800, 600}), QRect(10, 5, 40, 30));
}

TEST(BoardMapTest, DraggedFrameStaysOnTheMap) {
  const QSize map(80, 50);
  const QRect frame(10, 10, 40, 30);
  const QPoint grab(5, 5);
  // The new corner is the old one plus the mouse position minus the grab point: 10 + 15 - 5 = 20
  // and 10 + 10 - 5 = 15. It is then held between 0 and map size minus frame size, here 80 - 40 =
  // 40 across and 50 - 30 = 20 down.
  EXPECT_EQ(DraggedFramePos(frame, grab, {15, 10}, map), QPoint(20, 15));
  EXPECT_EQ(DraggedFramePos(frame, grab, {500, 5}, map), QPoint(40, 10));   // right edge
  EXPECT_EQ(DraggedFramePos(frame, grab, {5, 500}, map), QPoint(10, 20));   // bottom edge
  EXPECT_EQ(DraggedFramePos(frame, grab, {-500, -500}, map), QPoint(0, 0));
  // A view larger than the board: the frame keeps to the map's corner.
  EXPECT_EQ(DraggedFramePos(QRect(0, 0, 100, 60), grab, {30, 30}, map), QPoint(0, 0));
}

class RulersFormTest : public TFormFixture {
 protected:
  TForm1& Shown() {
    TForm1& f = MakeForm();
    f.show();
    // Sizes and scroll ranges settle only once the window is exposed and its pending events are
    // handled; measuring earlier could give stale geometry.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    return f;
  }
  // A missing child is recorded as a failure but still returned as null, because ASSERT cannot be
  // used in a function that returns a value. A caller has to check the pointer before building on
  // it.
  QWidget* Child(TForm1& f, const char* name) {
    QWidget* w = f.findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The board view's client area, relative to a widget.
  QPoint ViewOrigin(TForm1& f, QWidget* w) {
    QWidget* viewport = f.ScrollBox()->viewport();
    // The ruler and the viewport have different parents, so the offset is taken through global
    // coordinates.
    return viewport->mapToGlobal(QPoint()) - w->mapToGlobal(QPoint());
  }
  static bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 100; }
  static int DarkInRect(const QImage& img, QRect r) {
    int n = 0;
    // Clipping first lets callers pass rectangles that reach past the image. QRect's right and
    // bottom are the last pixels inside, hence the <= in both loops.
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += Dark(img, x, y);
    return n;
  }
  // The button is the one that changed and the held set is what is down after the event: a move
  // has no button, a release holds none. sendEvent returns after the handler has run, so results
  // can be checked at once. Positions outside the widget are allowed, as in a real drag.
  void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(RulersFormTest, RulersAndMapAreInTheirPlaces) {
  TForm1& f = Shown();
  QWidget* h = Child(f, "HScalePaintBox");
  QWidget* v = Child(f, "VScalePaintbox");
  ASSERT_TRUE(h && v);
  EXPECT_EQ(h->parentWidget()->objectName(), "HRulerHost");
  EXPECT_EQ(v->parentWidget()->objectName(), "VRulerHost");
  // The rulers run along the view.
  EXPECT_EQ(h->mapToGlobal(QPoint()).y() + h->height(), f.ScrollBox()->mapToGlobal(QPoint()).y());
  EXPECT_EQ(v->mapToGlobal(QPoint()).x() + v->width(), f.ScrollBox()->mapToGlobal(QPoint()).x());
  for (const char* name : {"BV_PlatinenZoom", "BV_Platine", "SH_Platine", "SH_Zoom"}) {
    SCOPED_TRACE(name);
    QWidget* w = Child(f, name);
    ASSERT_NE(w, nullptr);
    // isHidden looks at the widget's own state and would stay false if only a parent were hidden,
    // whereas isVisible further down needs the whole chain to be shown.
    EXPECT_TRUE(w->isHidden());  // option "PlatinenZoom" is off by default
  }
  f.ShowBoardMap(true);
  for (const char* name : {"BV_PlatinenZoom", "BV_Platine", "SH_Platine", "SH_Zoom"})
    EXPECT_TRUE(Child(f, name)->isVisible()) << name;
  f.ShowBoardMap(false);
  EXPECT_FALSE(Child(f, "SH_Zoom")->isVisible());
}

TEST_F(RulersFormTest, LongTicksSitBesideTheBoardPositionsTheyLabel) {
  TForm1& f = Shown();
  TContext& ctx = f.Context();
  QWidget* h = Child(f, "HScalePaintBox");
  QWidget* v = Child(f, "VScalePaintbox");
  ASSERT_TRUE(h && v);
  // The pixel positions below rest on these values. At zoom 0.001, 200000 units are 200 px; y =
  // -200000 lies 800000 units above the origin at -1000000, hence the number 80.
  ASSERT_EQ(ctx.ViewZoom, 0.001);
  ASSERT_EQ(ctx.UserOrigin.X, 0);
  ASSERT_EQ(ctx.UserOrigin.Y, -1000000);
  ctx.MainScrollPos = {0, 0};

  // 20 mm right of the origin, and 80 mm above it (20 mm below the board's top).
  const int x = ViewOrigin(f, h).x() + RoundHalfEven(WorldToScreenX(ctx, 200000));
  const int y = ViewOrigin(f, v).y() + RoundHalfEven(WorldToScreenY(ctx, -200000));
  const QImage hi = h->grab().toImage();
  const QImage vi = v->grab().toImage();
  const int hh = hi.height();
  const int vw = vi.width();
  // Ticks grow from the ruler edge that touches the view. The full long length must be dark, while
  // the next pixel beyond it and the columns on both sides must not be, which pins the tick to one
  // pixel wide.
  for (int i = 1; i <= RulerLongTickH; ++i) EXPECT_TRUE(Dark(hi, x, hh - i)) << "row " << hh - i;
  EXPECT_FALSE(Dark(hi, x, hh - RulerLongTickH - 1));
  EXPECT_FALSE(Dark(hi, x - 1, hh - 1));
  EXPECT_FALSE(Dark(hi, x + 1, hh - 1));
  EXPECT_GT(DarkInRect(hi, QRect(x + 4, 0, 20, hh)), 0) << "the number 20";
  // 25 mm is 50 px right of 20 mm, and with the same 4 px gap a number would start at x + 54. The
  // height stops above the middle tick, so the tick itself is not counted.
  EXPECT_EQ(DarkInRect(hi, QRect(x + 54, 0, 30, hh - RulerMidTick - 1)), 0) << "no number beside 25 mm";
  for (int i = 1; i <= RulerLongTickV; ++i) EXPECT_TRUE(Dark(vi, vw - i, y)) << "column " << vw - i;
  EXPECT_FALSE(Dark(vi, vw - RulerLongTickV - 1, y));
  EXPECT_FALSE(Dark(vi, vw - 1, y - 1));
  EXPECT_GT(DarkInRect(vi, QRect(0, y + 4, vw - RulerLongTickV, 20)), 0) << "the number 80, below its tick";
  // The rectangle ends two rows above the tick, so neither the tick nor the number below it can be
  // counted.
  EXPECT_EQ(DarkInRect(vi, QRect(0, y - 20, vw - RulerLongTickV, 19)), 0) << "nothing above it";

  // Scrolled, a tick follows its board position.
  ctx.MainScrollPos = {37, 0};
  const int xs = ViewOrigin(f, h).x() + RoundHalfEven(WorldToScreenX(ctx, 200000));
  EXPECT_EQ(xs, x - 37);
  const QImage hs = h->grab().toImage();
  EXPECT_TRUE(Dark(hs, xs, hh - RulerLongTickH));
  // After scrolling by 37 px, the old column stands for 23.7 mm, which falls between two ticks.
  EXPECT_FALSE(Dark(hs, x, hh - 1));
}

TEST_F(RulersFormTest, RulersFollowTheUnitAndStayBlankWhilePaintingIsLocked) {
  TForm1& f = Shown();
  TContext& ctx = f.Context();
  QWidget* h = Child(f, "HScalePaintBox");
  ASSERT_NE(h, nullptr);
  ctx.MainScrollPos = {0, 0};
  // 500 mil = 127 px at 10 px per mm: no mark in mm, a number in mil.
  const int x = ViewOrigin(f, h).x() + 127;
  const int bottom = h->height() - 1;
  // 127 px is 12.7 mm, between the ticks at 120 and 130 px.
  EXPECT_FALSE(Dark(h->grab().toImage(), x, bottom));
  f.findChild<QAbstractButton*>("SB_Einheit")->click();
  ASSERT_TRUE(ctx.UseMil);
  // This row is the far end of a long tick, so a shorter tick at the same place would not pass.
  EXPECT_TRUE(Dark(h->grab().toImage(), x, bottom - RulerLongTickH + 1));
  ctx.PaintLocked = true;
  EXPECT_EQ(DarkInRect(h->grab().toImage(), h->rect()), 0);
  ctx.PaintLocked = false;
}

TEST_F(RulersFormTest, MapFollowsTheBoard) {
  TForm1& f = Shown();
  f.ShowBoardMap(true);
  QWidget* map = Child(f, "SH_Platine");
  QWidget* bevel = Child(f, "BV_Platine");
  QWidget* frame = Child(f, "SH_Zoom");
  ASSERT_TRUE(map && bevel && frame);
  EXPECT_EQ(map->geometry(), QRect(8, BoardMapTop, 80, 50));
  // The bevel surrounds the map by one pixel on each side: 8 - 1 = 7, 80 + 2 = 82 and 50 + 2 = 52.
  EXPECT_EQ(bevel->geometry(), QRect(7, BoardMapTop - 1, 82, 52));
  const QSize client = f.ScrollBox()->viewport()->size();
  // At 10 px per mm and 2 mm per map pixel, 20 view pixels make one map pixel.
  EXPECT_EQ(frame->size(), QSize(RoundHalfEven(client.width() / 20.0), RoundHalfEven(client.height() / 20.0)));

  f.NewBoard("Small", 500000, 400000);
  EXPECT_EQ(map->geometry(), QRect(8, BoardMapTop, 80, 64));
  // 6250 units per map pixel; the view may have lost its scroll bars.
  const QSize small = f.ScrollBox()->viewport()->size();
  EXPECT_EQ(frame->width(), RoundHalfEven(small.width() / f.Context().ViewZoom / 6250));
  EXPECT_EQ(frame->height(), RoundHalfEven(small.height() / f.Context().ViewZoom / 6250));
}

TEST_F(RulersFormTest, DraggingTheFrameScrollsAndStopsAtTheMapEdge) {
  TForm1& f = Shown();
  f.ShowBoardMap(true);
  QWidget* map = Child(f, "SH_Platine");
  QWidget* frame = Child(f, "SH_Zoom");
  ASSERT_TRUE(map && frame);
  QScrollBar* hbar = f.ScrollBox()->horizontalScrollBar();
  QScrollBar* vbar = f.ScrollBox()->verticalScrollBar();
  ASSERT_GT(hbar->maximum(), 200) << "the board must be wider than the view";
  const double zoom = f.Context().ViewZoom;

  Mouse(frame, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
  Mouse(frame, QEvent::MouseMove, {7, 2}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(frame->pos(), QPoint(5, 0));
  // 5 map pixels of 2 mm: 10 mm, 100 px.
  EXPECT_EQ(hbar->value(), 100);
  EXPECT_EQ(f.Context().MainScrollPos.X, 100);
  EXPECT_EQ(vbar->value(), 0);

  // Event positions are relative to the frame, which has itself moved by now, so 500 only has to
  // be far beyond the map's edge.
  Mouse(frame, QEvent::MouseMove, {500, 2}, Qt::NoButton, Qt::LeftButton);
  // At the map's right edge; the view scrolls as far as it can towards it.
  const int fw = frame->width();
  EXPECT_EQ(hbar->value(), std::min(RoundHalfEven(zoom * ((map->width() - fw) * f.BoardMapScale())), hbar->maximum()));
  // The frame's width is rounded to whole map pixels, an error of up to half a pixel, and half a
  // map pixel is 10 view pixels here.
  EXPECT_GE(hbar->value(), hbar->maximum() - 10);
  EXPECT_LE(frame->x() + fw, map->width());
  // The frame is placed from the scroll value really reached and not from the mouse, so map and
  // view agree even where the scroll bar stopped first.
  EXPECT_EQ(frame->x(), RoundHalfEven(hbar->value() / zoom / f.BoardMapScale()));
  Mouse(frame, QEvent::MouseButtonRelease, {500, 2}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.Context().ViewZoom, zoom) << "a drag is no click";

  Mouse(frame, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
  Mouse(frame, QEvent::MouseMove, {-900, 2}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(frame->pos(), QPoint(0, 0));
  EXPECT_EQ(hbar->value(), 0);
  Mouse(frame, QEvent::MouseButtonRelease, {-900, 2}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f.Context().ViewZoom, zoom);
}

TEST_F(RulersFormTest, ClickOnTheFrameZoomsAndPreviousZoomUndoesIt) {
  TForm1& f = Shown();
  f.ShowBoardMap(true);
  QWidget* frame = Child(f, "SH_Zoom");
  ASSERT_NE(frame, nullptr);
  Mouse(frame, QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
  Mouse(frame, QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
  EXPECT_NEAR(f.Context().ViewZoom, 0.0014, 1e-12);
  // The right button divides by the 1.4 that the left one multiplied by, yet it counts as a new
  // zoom step. The history then holds 0.001 and 0.0014, and popping returns them in reverse order.
  Mouse(frame, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton, Qt::RightButton);
  Mouse(frame, QEvent::MouseButtonRelease, {3, 3}, Qt::RightButton, Qt::NoButton);
  EXPECT_NEAR(f.Context().ViewZoom, 0.001, 1e-12);
  // Both zooms went into the history: the previous-zoom command goes back
  // through them. (Needs the zoom commands' PushZoom and PopZoom.)
  f.PopZoom();
  EXPECT_NEAR(f.Context().ViewZoom, 0.0014, 1e-12) << "PopZoom did not restore the zoom before the right click";
  f.PopZoom();
  EXPECT_NEAR(f.Context().ViewZoom, 0.001, 1e-12) << "PopZoom did not restore the zoom before the left click";
}

}  // namespace
