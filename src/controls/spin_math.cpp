/*
 * Reads and writes decimal text and works out the next value for a click or a drag. Steps are
 * computed on the double, clamped to the limits and then rounded to the 1/10000 grid, coarse ones
 * in whole grid units.
 */
#include "spin_math.h"

#include "model/types.h"

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr double kResolution = 10000.0;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates towards zero, so a negative inexact quotient is lowered: -7 by 5 gives -2,
  // not -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

std::optional<double> ParseDecimal(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  // The parser can accept words such as "inf" and "nan", so success alone is not enough.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QString FormatFixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  if (!std::isfinite(v)) v = 0;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const int64_t scaled = RoundHalfEven64(v * double(scale));
  // The sign comes from the rounded number: -0.04 with one place prints "0.0".
  const bool negative = scaled < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  QString s = negative ? QStringLiteral("-") : QString();
  s += QString::number(mag / uint64_t(scale));
  if (decimals > 0) {
    s += QLatin1Char('.');
    s += QStringLiteral("%1").arg(mag % uint64_t(scale), decimals, 10, QLatin1Char('0'));
  }
  return s;
}

bool SpinIsCoarse(int nachkommaStellen, float max, float step) {
  return nachkommaStellen > 0 && !(nachkommaStellen == 1 && max < 100.0f) && step < 0.25f;
}

float RoundToTenThousandth(double v) {
  return float(double(RoundHalfEven64(v * kResolution)) / kResolution);
}

double ClampSpin(double v, float min, float max) {
  if (v < double(min)) v = min;
  if (v > double(max)) v = max;
  return v;
}

float SpinClickStep(double v, float step, bool coarseNoCtrl, bool up, float min, float max) {
  // Coarse steps work on the committed 1/10000 grid in integers: the Single
  // step (0.1 is 0.100000001) would otherwise leave 1.5 just below a multiple
  // of 0.5 and step up to 1.5 again.
  const int64_t q = RoundHalfEven64(5.0 * double(step) * kResolution);
  // With step 0.1, q is 5000: 1.7 goes up to 2.0 or down to 1.5. A q of zero would divide by zero,
  // so it takes the plain step.
  if (coarseNoCtrl && q > 0) {
    const int64_t x = RoundHalfEven64(v * kResolution);
    const int64_t k = up ? FloorDiv(x, q) + 1 : CeilDiv(x, q) - 1;
    v = double(k * q) / kResolution;
  } else {
    v += up ? double(step) : -double(step);
  }
  return RoundToTenThousandth(ClampSpin(v, min, max));
}

float SpinDragStep(double v, int n, float step, bool coarseNoCtrl, float min, float max) {
  const int64_t q = RoundHalfEven64(10.0 * double(step) * kResolution);
  if (coarseNoCtrl && q > 0) {
    const int64_t x = RoundHalfEven64(v * kResolution);
    // With step 0.1, 1.3 and n = 4 give 5.3 tens of steps, hence 5.0.
    const double k = std::nearbyint(double(x + int64_t(n) * q) / double(q));
    v = k * double(q) / kResolution;
  } else {
    v += double(n) * double(step);
  }
  return RoundToTenThousandth(ClampSpin(v, min, max));
}

float MmLimitToMil(float mm) {
  // Rounding first keeps 2.54 mm (99.9998 mil) at 100 instead of 99.
  return float(RoundHalfEven(double(mm) * 39.37 * 10.0) / 10);
}

int SpinDragSteps(int dy) {
  int n = dy / 8;
  // The absolute value keeps the direction: -25 pixels give -3, then -9.
  if (std::abs(n) > 1) n *= std::abs(n);
  return n;
}
