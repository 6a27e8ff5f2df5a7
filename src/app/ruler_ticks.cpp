#include "app/ruler_ticks.h"

#include <cstdlib>

#include "model/types.h"

namespace {

// Board units per counting unit: 1 um = 10 units, 0.1 mil = 25.4 units.
double UnitsPerCount(bool mil) { return mil ? 25.4 : 10.0; }

// Whether l is a multiple of step / parts. Exact for steps that do not
// divide evenly: at the largest zooms the label step is 5 or 1, and its
// halves and tenths are not whole counting units.
bool MultipleOf(int64_t l, int64_t step, int64_t parts) { return (l * parts) % step == 0; }

// Multiples of g from the one nearest a (in board units from the origin, or
// hundredths of a mil) on.
int64_t FirstTick(double a, int32_t g) {
  return int64_t(g) * RoundHalfEven64(double(RoundHalfEven64(a / 10.0)) / g);
}

}  // namespace

int32_t RulerLabelStep(double zoom, bool mil) {
  // Pixels per mm, or per 100 mil.
  const int32_t e = RoundHalfEven(mil ? zoom * 10000.0 * 2.54 : zoom * 10000.0);
  if (e <= 4) return 50000;
  if (e < 20) return 10000;
  if (e < 50) return 5000;
  if (e < 200) return 1000;
  if (e < 500) return 500;
  if (e < 2000) return 100;
  if (e <= 4999) return 50;
  if (e <= 19999) return 10;
  if (e <= 49999) return 5;
  return 1;
}

int32_t RulerTickStep(int32_t f) {
  if (f >= 50000) return 10000;
  if (f >= 5000) return 1000;
  if (f >= 500) return 100;
  if (f >= 50) return 10;
  return 1;
}

QString RulerLabel(int64_t l, bool mil, bool vertical) {
  if (vertical) l = std::llabs(l);
  const double v = mil ? double(l) / 10.0 : double(l) / 1000.0;
  return QString::number(v, 'g', 7);
}

std::vector<TRulerTick> RulerTicks(const TRulerInput& in) {
  std::vector<TRulerTick> ticks;
  const double z = in.Zoom;
  if (!(z > 0)) return ticks;
  // Downwards the origin's y counts the other way round.
  const double originPx = (in.Vertical ? -double(in.Origin) : double(in.Origin)) * z;
  const double scale = in.Mil ? 2.54 : 1.0;
  const double firstUnits = in.ScrollPos / z - (in.Vertical ? -double(in.Origin) : double(in.Origin));
  const double c = double(RoundHalfEven64(firstUnits / scale));
  const double d = c + in.ClientLength / z / scale;

  const int32_t f = RulerLabelStep(z, in.Mil);
  const int32_t g = RulerTickStep(f);
  const int32_t longTick = in.Vertical ? RulerLongTickV : RulerLongTickH;
  const int32_t labelFrom = in.ViewEdge - 2;
  const bool fifths = f == 50 || f == 500 || f == 5000 || f == 50000;
  const double pxPerCount = z * UnitsPerCount(in.Mil);
  const double offset = in.ScrollPos - in.ViewEdge - originPx;

  const int64_t last = g + FirstTick(d, g);
  for (int64_t l = FirstTick(c, g); l < last; l += g) {
    const int32_t pos = RoundHalfEven(double(l) * pxPerCount - offset);
    if (MultipleOf(l, f, 1)) {
      if (pos >= labelFrom) ticks.push_back({pos, longTick, RulerLabel(l, in.Mil, in.Vertical)});
    } else if (fifths) {
      if (MultipleOf(l, f, 5)) ticks.push_back({pos, RulerShortTick, {}});
    } else if (MultipleOf(l, f, 2)) {
      ticks.push_back({pos, RulerMidTick, {}});
    } else if (MultipleOf(l, f, 10)) {
      ticks.push_back({pos, RulerShortTick, {}});
    }
  }
  return ticks;
}
