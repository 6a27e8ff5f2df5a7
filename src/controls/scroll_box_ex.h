#pragma once
// The zooming scroll box around the board view. Its canvas is virtual: there
// is no board-sized child widget (at the highest zoom a board is wider than
// any widget may be). The owner gives the canvas size (the paint box size)
// and paints the client area itself; the bars scroll over the canvas.

#include <QAbstractScrollArea>
#include <QSize>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QPainter;
class QScrollBar;
class QWheelEvent;

class TScrollBoxEx : public QAbstractScrollArea {
 public:
  // The codes of the system's scroll messages.
  enum TScrollCode : uint16_t {
    ScrollLineUp = 0,  // also line left
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8,
  };
  enum TPendingZoom : uint8_t { PendingNone = 0, PendingUp = 1, PendingDown = 2 };

  explicit TScrollBoxEx(QWidget* parent = nullptr);

  // On thumb tracking the bar follows the thumb at once.
  bool SmoothScrolling() const { return smoothScrolling_; }
  void SetSmoothScrolling(bool on);
  // Scroll messages that are no left-button drag zoom instead of scrolling.
  bool WillsteZoom() const { return willsteZoom_; }
  void SetWillsteZoom(bool on);
  // A bar's own tracking (the thumb drags the position with it).
  bool Tracking(bool horz) const { return horz ? hTracking_ : vTracking_; }
  void SetTracking(bool horz, bool on);

  // After every scroll message that scrolled.
  std::function<void(uint16_t code, bool horz)> OnScroll;
  std::function<void()> OnZoomUp;
  std::function<void()> OnZoomDown;
  // Asked for keys that would otherwise move the focus or be dropped (arrows,
  // Tab, Return, Escape): wanted keys go to OnSpecialKey instead.
  std::function<void(uint16_t charCode, bool& wanted)> OnWantSpecialKey;
  std::function<void(QKeyEvent*)> OnSpecialKey;
  // Paints the client area; the rectangle is the part that needs it.
  std::function<void(QPainter&, const QRect&)> OnPaint;
  // A wheel turn over the client area; true: handled, nothing else happens.
  std::function<bool(QWheelEvent*)> OnWheel;
  // The client area changed its size.
  std::function<void()> OnResize;
  // The scroll position changed, for whatever reason (old position given).
  std::function<void(QPoint oldPosition)> OnPositionChanged;

  // Drops every handler (an owner that goes before the box).
  void ClearHandlers();

  // The canvas (the system's scroll ranges); the bars' maxima are the range
  // less the client size.
  QSize PaintBoxSize() const { return paintBoxSize_; }
  void SetPaintBoxSize(QSize size);
  QSize ClientSize() const;
  QPoint Position() const;
  // Each bar clips to its range.
  void SetPosition(QPoint position);
  void SetIncrements(int horz, int vert);
  uint8_t PendingZoom() const { return pendingZoom_; }

  // One scroll message: scrolls or zooms as the properties decide. pos is
  // the thumb position of codes 4 and 5.
  void ScrollMessage(uint16_t code, bool horz, int pos, bool leftButton);
  // The special-key query: true when OnWantSpecialKey wants the key.
  bool WantsSpecialKey(uint16_t charCode) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BarAction(QScrollBar* bar, int action);
  void ZoomCode(uint16_t code, bool horz);
  void WheelAsScrollMessages(QWheelEvent* event, bool horz);
  void UpdateBars();
  void UpdateTracking();
  bool LeftButtonOn(QScrollBar* bar) const;

  bool smoothScrolling_ = true;
  bool willsteZoom_ = false;
  // The system's scroll boxes track neither bar unless told.
  bool hTracking_ = false;
  bool vTracking_ = false;
  uint8_t pendingZoom_ = PendingNone;
  QSize paintBoxSize_;
  QPoint lastPosition_;
  QScrollBar* pressedBar_ = nullptr;  // the bar a left press began on
  bool updatingBars_ = false;
};
