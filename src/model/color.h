#pragma once
// Colours are kept as the 4-byte values the files and colour tables store:
// Windows COLORREF order, red in the low byte ($0000FF is red). They become Qt
// colours only through the two functions below.

#include <QColor>
#include <cstdint>

using TColor = uint32_t;

inline constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
inline constexpr uint8_t ColorRed(TColor c) { return c & 0xFF; }
inline constexpr uint8_t ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr uint8_t ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

// The only places where the byte order changes.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
