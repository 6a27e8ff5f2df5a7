#pragma once
// Value types shared by the whole model: board points, integer points and
// rectangles, the length unit and the one float-to-integer conversion.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// 1 unit = 0.1 um.
inline constexpr int32_t UnitsPerMm = 10000;
inline constexpr int32_t UnitsPerMil = 254;
inline constexpr int32_t UnitsPerInch = 254000;

// Board coordinates in units, y pointing up; single precision as in the file.
struct TFloatPoint {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TIntPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TIntPoint&, const TIntPoint&) = default;
};

// Left/Top/Right/Bottom as the GDI rectangle: normalised means Left <= Right and
// Top <= Bottom, so in board units (y up) Top is the numerically smaller y.
struct TIntRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TIntRect&, const TIntRect&) = default;
};

struct TFloatRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// std::nearbyint without its library call (a hot path: bounds of every object
// on every paint): adding and taking off 1.5 * 2^52 leaves the integer the
// default mode rounds to (nearest, an exact half to the even neighbour) for
// |v| < 2^51; larger values are integers or nearly, and take the call.
inline double NearbyIntegral(double v) {
  constexpr double Magic = 6755399441055744.0;
  if (std::fabs(v) < 2251799813685248.0) return (v + Magic) - Magic;
  return std::nearbyint(v);
}

// Every float-to-integer conversion goes through here: nearest, an exact half to
// the even neighbour (the default FP rounding mode, never std::round). NaN gives 0
// and values outside Int32 saturate, so absurd sizes read from a file cannot
// reach undefined behaviour.
inline int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  const double r = NearbyIntegral(v);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// For callers that must refuse rather than saturate (file readers, checked maths).
inline std::optional<int32_t> TryRoundHalfEven(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = NearbyIntegral(v);
  if (r > 2147483647.0 || r < -2147483648.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

inline int64_t RoundHalfEven64(double v) {
  if (std::isnan(v)) return 0;
  const double r = NearbyIntegral(v);
  if (r >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}
