#include "app/view_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::optional<double> ClampViewZoom(double zoom) {
  if (!std::isfinite(zoom)) return std::nullopt;
  const double rounded = RoundHalfEven64(zoom * 100000) / 100000.0;
  return std::clamp(rounded, MinViewZoom, MaxViewZoom);
}

QSize ViewPaintBoxSize(int32_t boardWidth, int32_t boardHeight, double zoom) {
  return QSize(RoundHalfEven(boardWidth * zoom + 1), RoundHalfEven(boardHeight * zoom + 1))
      .expandedTo(QSize(1, 1));
}

TIntPoint ViewCentre(QPoint scroll, QSize client, double zoom) {
  return {RoundHalfEven((scroll.x() + client.width() / 2) / zoom),
          RoundHalfEven((scroll.y() + client.height() / 2) / zoom)};
}

QPoint CentringScroll(TIntPoint centre, QSize client, double zoom) {
  return {RoundHalfEven(zoom * (centre.X - RoundHalfEven(client.width() / 2.0 / zoom))),
          RoundHalfEven(zoom * (centre.Y - RoundHalfEven(client.height() / 2.0 / zoom)))};
}

std::optional<double> FitZoom(QSize area, int margin, double w, double h) {
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  return std::min((area.width() - margin) / w, (area.height() - margin) / h);
}

namespace {

// Half a sum, rounded down: the centre of positive extents as it has always
// been, and the true centre on the other side of the origin too.
int32_t HalfDown(int64_t sum) {
  return int32_t(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
}

}  // namespace

TIntPoint BoundsCentreDown(const TIntRect& r) {
  return {HalfDown(int64_t(r.Left) + r.Right), HalfDown(-(int64_t(r.Top) + r.Bottom))};
}

TExtent SelectionZoomExtent(TExtent selection, int percent, TExtent allObjekts) {
  TExtent e = selection;
  if (percent > 0) {
    e.W = e.W * 100 / percent;
    e.H = e.H * 100 / percent;
  }
  e.W = std::min(e.W, allObjekts.W);
  e.H = std::min(e.H, allObjekts.H);
  return e;
}

int AutoScrollDirection(int pointer, int position, int client, double zoom, int32_t boardSize) {
  if (pointer > client + position - AutoScrollBand &&
      RoundHalfEven((client + position) / zoom) < boardSize)
    return 1;
  if (pointer < position + AutoScrollBand && position > 0) return -1;
  return 0;
}

int CursorScaleFromReadBack(int setX, int readX) {
  // No screen (0) or a platform that cannot tell (INT_MAX) scales nothing.
  if (readX <= 0 || setX <= 0) return 100;
  const int scale = RoundHalfEven(double(setX) / readX * 100);
  return scale >= 50 && scale <= 400 ? scale : 100;
}

double TWheelZoom::Target(double viewZoom, int delta) {
  // Whole notches start from the view's zoom, as the mouse always did; parts
  // of a notch carry on from the unrounded sum while nothing else zoomed.
  if (viewZoom != last_ || delta % WheelNotch == 0) exact_ = viewZoom;
  const double notches = std::abs(delta) / double(WheelNotch);
  const double factor = std::pow(WheelZoomFactor, notches);
  exact_ = delta > 0 ? exact_ * factor : exact_ / factor;
  exact_ = std::clamp(exact_, MinViewZoom, MaxViewZoom);
  return exact_;
}
