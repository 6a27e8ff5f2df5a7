#pragma once
// The arithmetic of zooming and scrolling the board view, apart from any
// widget: zoom limits and rounding, the paint box at a zoom, centring,
// fitting, the auto-scroll decision and the wheel's zoom steps.

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>

#include "model/types.h"

inline constexpr double MinViewZoom = 0.0001;
inline constexpr double MaxViewZoom = 2.0;
// Zooming out stops above this zoom.
inline constexpr double ZoomOutFloor = 0.000105;
inline constexpr double WheelZoomFactor = 1.3;
inline constexpr int WheelNotch = 120;
// Wheel events closer together than this are dropped.
inline constexpr int64_t WheelMinIntervalNs = 50'000;
// Auto-scrolling: the edge band and the time between two steps.
inline constexpr int AutoScrollBand = 8;
inline constexpr int64_t AutoScrollIntervalNs = 30'000'000;

// A zoom rounded to 0.00001 and held within [MinViewZoom, MaxViewZoom];
// nothing for a zoom that is not a number or infinite.
std::optional<double> ClampViewZoom(double zoom);

// The board at the zoom plus one pixel: the paint box and the scroll ranges.
QSize ViewPaintBoxSize(int32_t boardWidth, int32_t boardHeight, double zoom);

// The board point (units from the top-left corner, y downwards) in the middle
// of the client area.
TIntPoint ViewCentre(QPoint scroll, QSize client, double zoom);

// The scroll position that puts a point (as above) in the middle of the
// client area; the bars clip it.
QPoint CentringScroll(TIntPoint centre, QSize client, double zoom);

// The zoom at which w x h units fill an area less a margin; nothing for an
// empty extent.
std::optional<double> FitZoom(QSize area, int margin, double w, double h);

// The centre of a bounds rectangle (units, y upwards) as a point from the
// board's top-left corner, y downwards.
TIntPoint BoundsCentreDown(const TIntRect& r);

// The extent a selection zoom fits: the selection grown so that it fills
// percent of the view (percent > 0), but never beyond all objects' extent.
struct TExtent {
  double W = 0;
  double H = 0;
};
TExtent SelectionZoomExtent(TExtent selection, int percent, TExtent allObjekts);

// One axis of auto-scrolling while dragging: +1 towards the end of the board,
// -1 towards its start, 0 to stay. pointer and position in paint-box pixels.
int AutoScrollDirection(int pointer, int position, int client, double zoom, int32_t boardSize);

// The mouse-position scale from the x given to the set-cursor call and the x
// read back; 100 when the read-back makes no sense.
int CursorScaleFromReadBack(int setX, int readX);

// The wheel's target zoom. A whole notch multiplies the view's zoom by 1.3
// (in) or divides it (out); parts of a notch (touchpads) zoom in proportion
// and are summed unrounded, so that small steps are not lost to the zoom's
// rounding.
class TWheelZoom {
 public:
  // delta in eighths of a degree, positive: zoom in.
  double Target(double viewZoom, int delta);
  // The zoom the view got from the last target.
  void Applied(double viewZoom) { last_ = viewZoom; }

 private:
  double exact_ = 0;
  double last_ = -1;
};
