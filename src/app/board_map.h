#pragma once
// The board map in the tool panel: the whole board small, and a frame over
// the part the view shows. The frame hands its mouse to the main window.

#include <QColor>
#include <QWidget>
#include <functional>

class QMouseEvent;

// The longer board side takes this many map pixels.
inline constexpr int BoardMapSize = 80;
// The tool panel the map is centred in.
inline constexpr int BoardMapPanelWidth = 97;
// Top of the map in its bevel, and the bevel's height.
inline constexpr int BoardMapTop = 4;
inline constexpr int BoardMapBevelHeight = BoardMapSize + 2 * BoardMapTop;

// Geometry of the map and its frame, in map pixels.
struct TBoardMapGeometry {
  double Scale = 0;  // units per map pixel; 0: the board has no size
  int Width = 0;
  int Height = 0;
  int Left = 0;      // in the tool panel
};
TBoardMapGeometry BoardMapGeometry(int32_t boardWidth, int32_t boardHeight);

// The frame of a view of clientW x clientH at the scroll position, on a map
// of the given scale; empty for a zoom or scale of 0.
QRect BoardMapFrame(double scale, double zoom, QPoint scroll, QSize client);

// Where a frame grabbed at grab and now under the mouse at mouse (both in its
// own pixels) goes: kept inside a map of mapSize, and never left of or above
// it when it is larger than the map.
QPoint DraggedFramePos(QRect frame, QPoint grab, QPoint mouse, QSize mapSize);

class TBoardMapFrame : public QWidget {
 public:
  explicit TBoardMapFrame(QWidget* parent);
  QColor Color = Qt::red;
  std::function<void(QMouseEvent*)> OnMouseDown;
  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
