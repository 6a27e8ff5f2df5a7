#include "model/color.h"

QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

TColor FromQColor(const QColor& c) {
  // One conversion instead of one per channel: colours are read per object drawn.
  const QRgb v = c.rgb();
  return MakeColor(uint8_t(qRed(v)), uint8_t(qGreen(v)), uint8_t(qBlue(v)));
}
