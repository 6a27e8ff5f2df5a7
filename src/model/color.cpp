#include "model/color.h"

QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

TColor FromQColor(const QColor& c) {
  return MakeColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}
