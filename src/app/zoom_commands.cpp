// The main window's zoom: zooming about a point, the cursor and the wheel,
// fitting the board, the objects or the selection, the zoom history and the
// view's size.

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "app/main_window.h"
#include "app/view_paint_box.h"
#include "app/view_zoom.h"
#include "controls/scroll_box_ex.h"
#include "model/selection.h"
#include "model/world_mapping.h"

namespace {

// Scroll-bar increments before the first zoom sets them.
constexpr int DesignIncrement = 20;

bool PhotoBottom(const TContext& ctx) { return ctx.PhotoViewActive && ctx.PhotoViewBottom; }

// The edges are widened before subtracting because the difference of two 32-bit values may not fit
// in 32 bits: -1,500,000,000 to 1,500,000,000 gives 3,000,000,000.
TExtent ExtentOf(const TIntRect& r) {
  return {double(int64_t(r.Right) - r.Left), double(int64_t(r.Bottom) - r.Top)};
}

}  // namespace


// Without a scroll box this is Qt's invalid size (-1 x -1), so CursorOnPaintBox finds no pixel
// inside it.
QSize TForm1::PaintBoxSize() const {
  return scrollBox_ ? ScrollBoxEx1()->PaintBoxSize() : QSize();
}

// ZoomClock, when set, replaces the real time. Otherwise time counts from the first call, so only
// differences between two results mean anything.
int64_t TForm1::ZoomNow() const {
  if (ZoomClock) return ZoomClock();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.nsecsElapsed();
}

void TForm1::InstallZoom() {
  // WheelZoom uses this object without a null check, so it exists before the wheel callback is
  // connected.
  wheelZoom_ = std::make_unique<TWheelZoom>();
  InstallScrollBox();
  InstallZoomMenu();
  toolScrollBox_->installEventFilter(this);
  toolPanel_->installEventFilter(this);
  installEventFilter(this);
  autoScrollTimer_ = new QTimer(this);
  // The timer fires once per start, so each further auto-scroll step needs it started again.
  autoScrollTimer_->setSingleShot(true);
  connect(autoScrollTimer_, &QTimer::timeout, this, [this] { AutoScrollRepeat(); });
  MeasureCursorScale();
}

void TForm1::InstallScrollBox() {
  TScrollBoxEx* box = ScrollBoxEx1();
  box->SetSmoothScrolling(false);
  box->SetWillsteZoom(true);
  box->SetTracking(true, true);
  box->SetIncrements(DesignIncrement, DesignIncrement);
  box->OnPaint = [this](QPainter& painter, const QRect&) { PaintBox1Paint(painter); };
  box->OnWheel = [this](QWheelEvent* e) { return FormMouseWheel(e); };
  box->OnZoomUp = [this] { ScrollBoxEx1ZoomUp(); };
  box->OnZoomDown = [this] { ScrollBoxEx1ZoomDown(); };
  box->OnScroll = [this](uint16_t code, bool horz) { ScrollBoxEx1Scroll(code, horz); };
  box->OnResize = [this] { ScrollBoxEx1Resize(); };
  box->OnPositionChanged = [this](QPoint) { SyncScrollContext(); };
}

void TForm1::InstallZoomMenu() {
  // The view menu's items, and the same commands under the view pop-up's
  // names for the pop-up to show.
  struct TItem {
    const char* Menu;
    const char* Popup;
    const char* Fallback;
    void (TForm1::*Slot)();
  };
  const TItem items[] = {
      {"ZoomPlatine1", "Zoomalles1", "Zoom &board", &TForm1::Zoomalles1Click},
      {"ZoomObjekte1", "ZoomalleObjekte1", "Zoom &objects", &TForm1::ZoomalleObjekte1Click},
      {"ZoomMarkierung1", "ZoomaufMarkierung1", "Zoom &selection", &TForm1::ZoomaufMarkierung1Click},
      {"Zoomvorher1", "Zoomvorher2", "&Previous zoom", &TForm1::Zoomvorher2Click},
  };
  for (const TItem& item : items) {
    QAction* menuAction = viewMenu_->addAction(MenuText(item.Menu, item.Fallback));
    menuAction->setObjectName(item.Menu);
    connect(menuAction, &QAction::triggered, this, item.Slot);
    auto* popupAction = new QAction(MenuText(item.Popup, item.Fallback), this);
    popupAction->setObjectName(item.Popup);
    connect(popupAction, &QAction::triggered, this, item.Slot);
    // Only the two actions of the zoom history are kept, as UpdateZoomCommands switches them on
    // and off; the other commands are not touched after this.
    if (item.Slot == &TForm1::Zoomvorher2Click) {
      zoomBackAction_ = menuAction;
      zoomBackPopupAction_ = popupAction;
    }
  }
  UpdateZoomCommands();
}

// Both actions are enabled exactly when the current board has a saved zoom. Call this after
// changing the history or the board; the null checks allow a call before the menu exists.
void TForm1::UpdateZoomCommands() {
  const TBoard* board = CurrentBoard(projekt_);
  const bool back = board && !board->ZoomHistory.empty();
  for (QAction* a : {zoomBackAction_, zoomBackPopupAction_})
    if (a) a->setEnabled(back);
}

// A hidden scroll box is not asked, because its bars may not hold the wanted position yet; the
// context's copy counts then.
QPoint TForm1::CurrentScroll() const {
  if (scrollBox_ && scrollBox_->isVisible()) return ScrollBoxEx1()->Position();
  return QPoint(ctx_.MainScrollPos.X, ctx_.MainScrollPos.Y);
}

void TForm1::SyncScrollContext() {
  // While the window is hidden the bars have no true ranges: the context
  // keeps the board's position until they can hold it.
  if (!scrollBox_ || !scrollBox_->isVisible()) return;
  const QPoint p = ScrollBoxEx1()->Position();
  ctx_.MainScrollPos = {p.x(), p.y()};
  ctx_.MainPaintBoxPos = {-p.x(), -p.y()};
}

void TForm1::RepaintViewAtOnce() {
  repaintAll_ = true;
  if (!paintBox_) return;
  // The wheel's zooms paint once the burst is over; Qt merges the requests.
  if (deferViewPaint_ || !paintBox_->isVisible())
    paintBox_->update();
  else
    paintBox_->repaint();
}

void TForm1::UpdateViewSize() {
  if (!scrollBox_) return;
  // The context holds the position the board wants (a restored board's, a
  // loaded one's); the new ranges may clip it.
  const TIntPoint wanted = ctx_.MainScrollPos;
  ScrollBoxEx1()->SetPaintBoxSize(ViewPaintBoxSize(ctx_.BoardWidth, ctx_.BoardHeight, ctx_.ViewZoom));
  // Resizing can move the bars, and OnPositionChanged then lets SyncScrollContext overwrite the
  // wanted position with a clipped one. It is put back before ApplyScrollPosition uses it.
  ctx_.MainScrollPos = wanted;
  ApplyScrollPosition();
  RepaintView();
  RepaintRuler(true);
  RepaintRuler(false);
  UpdateBoardMap();
  UpdateZoomCommands();
}

// x and y are board units from the top-left corner, y downwards; -1 for both keeps the present
// centre. With scroll 100, client width 800 and zoom 0.01 the centre is (100 + 400) / 0.01 =
// 50000; at zoom 0.02 CentringScroll gives 0.02 * (50000 - 20000) = 600, which shows the same
// point in the middle.
void TForm1::ZoomAt(int x, int y, double zoom) {
  const std::optional<double> z = ClampViewZoom(zoom);
  if (!z) return;
  TScrollBoxEx* box = scrollBox_ ? ScrollBoxEx1() : nullptr;
  if (box && x == -1 && y == -1) {
    // The centre has to be worked out with the old zoom, so this comes before ViewZoom changes.
    const TIntPoint c = ViewCentre(CurrentScroll(), box->ClientSize(), ctx_.ViewZoom);
    x = c.X;
    y = c.Y;
  }
  ctx_.ViewZoom = *z;
  if (!box) return;
  // The paint box at the zoom the view got, not the one asked for.
  box->SetPaintBoxSize(ViewPaintBoxSize(ctx_.BoardWidth, ctx_.BoardHeight, ctx_.ViewZoom));
  // The paint box has its new size by now; centring earlier would clip the position to the old
  // scroll ranges.
  CenterViewOn(x, y);
  const QSize client = box->ClientSize();
  box->SetIncrements(client.width() / 16, client.height() / 16);
  RepaintViewAtOnce();
  RepaintRuler(true);
  RepaintRuler(false);
}

void TForm1::CenterViewOn(int x, int y) {
  if (!scrollBox_) return;
  TScrollBoxEx* box = ScrollBoxEx1();
  const QPoint target = CentringScroll({x, y}, box->ClientSize(), ctx_.ViewZoom);
  box->SetPosition(target);
  // A visible box is read back, so the context gets the position as the bars clipped it. A hidden
  // one leaves the target in the context, cut only at 0; UpdateViewSize applies it later.
  if (box->isVisible())
    SyncScrollContext();
  else
    ctx_.MainScrollPos = {std::max(target.x(), 0), std::max(target.y(), 0)};
  UpdateBoardMapFrame();
}

// client receives the cursor position even when the result is false, as long as there is a paint
// box. Beside a board smaller than the client area the cursor counts as outside.
bool TForm1::CursorOnPaintBox(QPoint& client) const {
  if (!paintBox_) return false;
  client = paintBox_->mapFromGlobal(QCursor::pos());
  const QSize box = PaintBoxSize();
  return client.x() >= 0 && client.y() >= 0 && client.x() < box.width() && client.y() < box.height();
}

// The mapping is built from the context alone, so the scroll position is refreshed first. The
// result has y upwards: points on the board lie between -BoardHeight and 0.
QPointF TForm1::BoardPointAt(QPoint client) {
  SyncScrollContext();
  return SetWorldMapping(ctx_).inverted().map(QPointF(client));
}

void TForm1::MoveCursorToBoardPoint(QPointF board) {
  SyncScrollContext();
  const QPointF device = SetWorldMapping(ctx_).map(board);
  const QPoint global =
      paintBox_->mapToGlobal(QPoint(RoundHalfEven(device.x()), RoundHalfEven(device.y())));
  SetCursorPosScaled(global);
}

void TForm1::ZoomOutAtCursor(double factor) { ZoomOutAtCursorTo(ctx_.ViewZoom / factor); }

void TForm1::ZoomInAtCursor(double factor) { ZoomInAtCursorTo(ctx_.ViewZoom * factor); }

// Zooming out keeps the centre of the view and moves the cursor after its board point, whereas
// zooming in centres on that point. The point must be read before ZoomAt changes the mapping. The
// blank cursor hides the jump.
void TForm1::ZoomOutAtCursorTo(double zoom) {
  QPoint client;
  if (!CursorOnPaintBox(client) || !(ctx_.ViewZoom > ZoomOutFloor)) return;
  if (EraseOverlays) EraseOverlays();
  const QPointF board = BoardPointAt(client);
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  ZoomAt(-1, -1, zoom);
  MoveCursorToBoardPoint(board);
  QGuiApplication::restoreOverrideCursor();
}

void TForm1::ZoomInAtCursorTo(double zoom) {
  QPoint client;
  if (!CursorOnPaintBox(client) || !(ctx_.ViewZoom < MaxViewZoom)) return;
  if (EraseOverlays) EraseOverlays();
  QPointF board = BoardPointAt(client);
  // A cursor just off the board zooms to the nearest board edge. The clamp comes before the
  // mirroring, so the mirrored x stays on the board too.
  board.setX(std::clamp(board.x(), 0.0, double(ctx_.BoardWidth)));
  board.setY(std::clamp(board.y(), -double(ctx_.BoardHeight), 0.0));
  // The plain painter mirrors through the mapping: the view's x is the mirror.
  double x = board.x();
  if (PhotoBottom(ctx_) && !ctx_.Antialiasing) x = ctx_.BoardWidth - x;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  ZoomAt(RoundHalfEven(x), RoundHalfEven(-board.y()), zoom);
  // This takes the unmirrored point, since the mapping does its own mirroring.
  MoveCursorToBoardPoint(board);
  QGuiApplication::restoreOverrideCursor();
}

bool TForm1::FormMouseWheel(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  // Sideways turns are the scroll box's own (its pending zoom).
  if (std::abs(d.x()) > std::abs(d.y())) return false;
  const QPoint global = event->globalPosition().toPoint();
  if (d.y() > 0) return FormMouseWheelUp(global, d.y());
  // The amount is passed as positive and FormMouseWheelDown negates it again: -120 becomes 120,
  // then WheelZoom gets -120.
  if (d.y() < 0) return FormMouseWheelDown(global, -d.y());
  return paintBox_ && paintBox_->rect().contains(paintBox_->mapFromGlobal(global));
}

bool TForm1::FormMouseWheelUp(QPoint globalMouse, int delta) { return WheelZoom(globalMouse, delta); }

bool TForm1::FormMouseWheelDown(QPoint globalMouse, int delta) { return WheelZoom(globalMouse, -delta); }

// True means the event is used up, also when it is dropped during panning or for coming too soon;
// false leaves it to the scroll box.
bool TForm1::WheelZoom(QPoint globalMouse, int delta) {
  if (!paintBox_ || !paintBox_->rect().contains(paintBox_->mapFromGlobal(globalMouse))) return false;
  if (MiddleButtonPanning) return true;
  if (wheelTimeSet_ && ZoomNow() - wheelTime_ < WheelMinIntervalNs) return true;
  // Touchpads send parts of a notch: they zoom in proportion.
  const double target = wheelZoom_->Target(ctx_.ViewZoom, delta);
  {
    TScopedValue<bool> defer(deferViewPaint_, true);
    if (delta > 0)
      ZoomInAtCursorTo(target);
    else
      ZoomOutAtCursorTo(target);
  }
  // Target compares the next view zoom with this one to see whether something else zoomed in
  // between. Two steps of 12 from zoom 0.0001 sum to 0.0001027 and 0.0001054: the first rounds
  // back to 0.0001, the second reaches 0.00011.
  wheelZoom_->Applied(ctx_.ViewZoom);
  // Taken after the zoom, so the minimum interval runs from its end and a slow zoom does not let
  // queued events through at once.
  wheelTime_ = ZoomNow();
  wheelTimeSet_ = true;
  return true;
}

void TForm1::ScrollBoxEx1ZoomUp() { ZoomInAtCursor(WheelZoomFactor); }

void TForm1::ScrollBoxEx1ZoomDown() { ZoomOutAtCursor(WheelZoomFactor); }

void TForm1::ScrollBoxEx1Scroll(uint16_t, bool horz) {
  SyncScrollContext();
  RepaintRuler(horz);
  UpdateBoardMapFrame();
}

void TForm1::ScrollBoxEx1Resize() {
  SyncScrollContext();
  RepaintRuler(true);
  RepaintRuler(false);
  UpdateBoardMapFrame();
}

void TForm1::ZoomToBoard() {
  if (!scrollBox_) return;
  // The tighter side decides: an 810 x 610 box less the margin of 10 gives 800 / 1,600,000 =
  // 0.0005 and 600 / 1,000,000 = 0.0006, so the zoom is 0.0005.
  const std::optional<double> zoom = FitZoom(scrollBox_->size(), 10, ctx_.BoardWidth, ctx_.BoardHeight);
  if (!zoom) return;
  ZoomAt(-1, -1, *zoom);
}

void TForm1::ZoomToObjects() {
  const TObjektList* list = CurrentObjektList(projekt_);
  if (!scrollBox_ || !list) return;
  const TIntRect r = AllObjektsBounds(ctx_, *list);
  const TExtent e = ExtentOf(r);
  // Extents are in 1/10000 mm; if either side is under 0.005 mm the view stays as it is.
  if (e.W < 50 || e.H < 50) return;
  const std::optional<double> zoom = FitZoom(ScrollBoxEx1()->ClientSize(), 20, e.W, e.H);
  if (!zoom) return;
  TIntPoint c = BoundsCentreDown(r);
  // Bounds are board coordinates, so the bottom photo view needs the mirrored x with either
  // painter. ZoomInAtCursorTo starts from a mapped cursor point and therefore also looks at
  // Antialiasing.
  if (PhotoBottom(ctx_)) c.X = ctx_.BoardWidth - c.X;
  ZoomAt(c.X, c.Y, *zoom);
}

void TForm1::ZoomToSelection(int percent) {
  const TObjektList* list = CurrentObjektList(projekt_);
  if (!scrollBox_ || !list) return;
  const TIntRect r = SelectionBounds(ctx_, *list);
  const TExtent selection = ExtentOf(r);
  if (selection.W < 10 || selection.H < 10) return;
  // At 80 percent a selection 800,000 wide asks for 1,000,000; if all objects together span
  // 900,000, that is used instead. The centre remains the selection's.
  const TExtent e = SelectionZoomExtent(selection, percent, ExtentOf(AllObjektsBounds(ctx_, *list)));
  const std::optional<double> zoom = FitZoom(scrollBox_->size(), 20, e.W, e.H);
  if (!zoom) return;
  TIntPoint c = BoundsCentreDown(r);
  if (PhotoBottom(ctx_)) c.X = ctx_.BoardWidth - c.X;
  ZoomAt(c.X, c.Y, *zoom);
}

// The history belongs to the board, so each board goes back through its own views. Call this
// before zooming, as it stores the present scroll position and zoom.
void TForm1::PushZoom() {
  TBoard* board = CurrentBoard(projekt_);
  if (!board) return;
  const QPoint p = CurrentScroll();
  board->ZoomHistory.push_back({p.x(), p.y(), ctx_.ViewZoom});
  UpdateZoomCommands();
}

void TForm1::PopZoom() {
  TBoard* board = CurrentBoard(projekt_);
  if (!board || board->ZoomHistory.empty() || !scrollBox_) return;
  const TZoomEntry entry = board->ZoomHistory.back();
  {
    // Painting is locked while the view passes through the centred position ZoomAt gives it. The
    // lock has to end before RepaintViewAtOnce below.
    TScopedValue<bool> lock(ctx_.PaintLocked, true);
    ZoomAt(-1, -1, entry.Zoom);
    // The saved position is set after the zoom, when the scroll ranges fit it again.
    ScrollBoxEx1()->SetPosition(QPoint(entry.ScrollX, entry.ScrollY));
    // SyncScrollContext does nothing while the box is hidden, so the context takes the saved
    // position directly.
    if (!scrollBox_->isVisible()) ctx_.MainScrollPos = {entry.ScrollX, entry.ScrollY};
    SyncScrollContext();
  }
  RepaintViewAtOnce();
  board->ZoomHistory.pop_back();
  RepaintRuler(true);
  RepaintRuler(false);
  UpdateBoardMapFrame();
  UpdateZoomCommands();
}

void TForm1::Zoomalles1Click() {
  PushZoom();
  ZoomToBoard();
}

void TForm1::ZoomalleObjekte1Click() {
  PushZoom();
  ZoomToObjects();
}

void TForm1::ZoomaufMarkierung1Click() {
  PushZoom();
  ZoomToSelection(80);
}

void TForm1::Zoomvorher2Click() {
  PopZoom();
  UpdateZoomCommands();
}
