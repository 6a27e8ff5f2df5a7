/*
 * Does the board arithmetic on single-precision points, along with spoke bytes, colours, length
 * texts and file sizes. Calculations run in double and are narrowed to float once, at the end, so
 * rounding does not build up between steps. Rotations look up a sine and cosine first and then
 * apply them to a point; angles measured from an outline are in radians and run the other way
 * round from the degree-based rotations. No state is kept here: settings come in through the
 * context.
 */
#include "model/geometry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <system_error>

namespace {

constexpr double Pi = std::numbers::pi;

struct TSinCos {
  double s;
  double c;
};

// Quarter turns come out exact, so a pad turned by 90 degrees keeps integral
// coordinates instead of picking up 1e-17 residues from cos(pi/2).
TSinCos SinCosDeg(double angle) {
  // fmod keeps the sign of its first argument, so the remainder lies between -360 and 360 and each
  // quarter turn has a negative twin below. 450 leaves 90 and gives {1, 0}.
  const double a = std::fmod(angle, 360.0);
  if (a == 0) return {0, 1};
  if (a == 90 || a == -270) return {1, 0};
  if (a == 180 || a == -180) return {0, -1};
  if (a == 270 || a == -90) return {-1, 0};
  const double r = a * Pi / 180.0;
  return {std::sin(r), std::cos(r)};
}

// Exact values for the axis angles PointAngle returns exactly.
TSinCos SinCosRad(double angle) {
  // Comparing doubles with == works here because PointAngle builds its axis angles from the same
  // expressions; changing one side alone would lose the exact case.
  if (angle == 0) return {0, 1};
  if (angle == Pi / 2) return {1, 0};
  if (angle == Pi) return {0, -1};
  if (angle == 3 * Pi / 2) return {-1, 0};
  return {std::sin(angle), std::cos(angle)};
}

// Counter-clockwise (y up) by the angle whose sine and cosine are given.
TFloatPoint Turn(double x, double y, double cx, double cy, TSinCos t) {
  const double dx = x - cx;
  const double dy = y - cy;
  return MakeFloatPoint(cx + t.c * dx - t.s * dy, cy + t.s * dx + t.c * dy);
}

// Works in 64 bits because the difference of two 32-bit coordinates can exceed 32 bits.
int64_t AbsDiff(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

uint8_t SwapBits(uint8_t b, int i, int j) {
  const int bi = (b >> i) & 1;
  const int bj = (b >> j) & 1;
  // Equal bits need no swap; unequal ones trade places when both are toggled.
  if (bi == bj) return b;
  return uint8_t(b ^ ((1 << i) | (1 << j)));
}

}  // namespace

TFloatPoint MakeFloatPoint(double x, double y) { return {float(x), float(y)}; }

TFloatPoint ToFloatPoint(TIntPoint p) { return MakeFloatPoint(p.X, p.Y); }

TFloatPoint PixelCenter(TFloatPoint p) {
  return MakeFloatPoint(RoundHalfEven(p.X) + 0.5, RoundHalfEven(p.Y) + 0.5);
}

TFloatPoint RotatePoint(TFloatPoint p, TFloatPoint centre, double angle) {
  return Turn(p.X, p.Y, centre.X, centre.Y, SinCosDeg(angle));
}

void RotatePoints(std::span<TFloatPoint> list, TFloatPoint centre, double angle) {
  // Sine and cosine are taken once for the whole list. The centre is a copy, so it stays put even
  // when it is one of the points being turned.
  const TSinCos t = SinCosDeg(angle);
  for (TFloatPoint& p : list) p = Turn(p.X, p.Y, centre.X, centre.Y, t);
}

double PointAngle(TFloatPoint a, TFloatPoint b) {
  const double dx = double(b.X) - double(a.X);
  // Positive downwards: with y up, the angle then runs clockwise.
  const double dy = double(a.Y) - double(b.Y);
  // Vertical directions are settled before the division by dx. Two equal points have no direction
  // and give 0.
  if (dx == 0) {
    if (dy == 0) return 0;
    return dy > 0 ? Pi / 2 : 3 * Pi / 2;
  }
  if (dy == 0) return dx > 0 ? 0 : Pi;
  // The absolute values give an angle in the first quadrant, which the signs of dx and dy then
  // place. From (0, 0) to (1, 1), dy is -1, so the result is 2pi - pi/4 = 7pi/4.
  const double t = std::atan(std::fabs(dy) / std::fabs(dx));
  double r;
  if (dx > 0)
    r = dy > 0 ? t : 2 * Pi - t;
  else
    r = dy > 0 ? Pi - t : Pi + t;
  // For a tiny t, 2pi - t can round to 2pi itself; this keeps the upper end excluded.
  if (r >= 2 * Pi) r -= 2 * Pi;
  return r;
}

double PointDistance(TFloatPoint a, TFloatPoint b) {
  return std::hypot(double(b.X) - double(a.X), double(b.Y) - double(a.Y));
}

TFloatPoint InterpolatePoint(TFloatPoint a, TFloatPoint b, double fx, double fy) {
  // The factors count from b towards a: 0 gives b and 1 gives a. With a.X = 0, b.X = 10 and fx =
  // 0.25 the result is 7.5.
  return MakeFloatPoint(b.X - (double(b.X) - a.X) * fx, b.Y - (double(b.Y) - a.Y) * fy);
}

std::array<TFloatPoint, 4> RotatedRectCorners(const std::array<TFloatPoint, 4>& corners, double w,
                                              double h) {
  // The midpoint of one diagonal is the centre, so corners 0 and 2 must be opposite ones. The edge
  // from corner 0 to corner 1 gives the rotation.
  const double cx = (double(corners[0].X) + corners[2].X) / 2;
  const double cy = (double(corners[0].Y) + corners[2].Y) / 2;
  // Clockwise by the outline's angle: counter-clockwise by its negative.
  TSinCos t = SinCosRad(PointAngle(corners[0], corners[1]));
  // The cosine is the same for an angle and its negative, so only the sine changes sign.
  t.s = -t.s;
  const double hw = w / 2;
  const double hh = h / 2;
  return {Turn(cx - hw, cy + hh, cx, cy, t), Turn(cx + hw, cy + hh, cx, cy, t),
          Turn(cx + hw, cy - hh, cx, cy, t), Turn(cx - hw, cy - hh, cx, cy, t)};
}

bool SegmentIntersection(TFloatPoint a1, TFloatPoint a2, TFloatPoint b1, TFloatPoint b2,
                         TFloatPoint& result) {
  const double rx = double(a2.X) - a1.X;
  const double ry = double(a2.Y) - a1.Y;
  const double sx = double(b2.X) - b1.X;
  const double sy = double(b2.Y) - b1.Y;
  const double det = rx * sy - ry * sx;
  // Collinear segments end here too, even when they overlap.
  if (det == 0) return false;
  const double qx = double(b1.X) - a1.X;
  const double qy = double(b1.Y) - a1.Y;
  // Solves a1 + t * r = b1 + u * s. For A from (0, 0) to (4, 0) and B from (1, -1) to (1, 3), det
  // is 16, t and u are both 0.25, and the point is (1, 0).
  const double t = (qx * sy - qy * sx) / det;  // along A
  const double u = (qx * ry - qy * rx) / det;  // along B
  // Written as a negated test so that NaN also counts as no intersection. The result is left
  // untouched on failure.
  if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
  result = MakeFloatPoint(b1.X + u * sx, b1.Y + u * sy);
  return true;
}

bool SamePoint(TIntPoint a, TIntPoint b) { return a == b; }

bool PointsNear(TIntPoint a, TIntPoint b, int32_t tol) {
  // The tolerance holds per axis, not for the straight distance: (0, 0) and (3, 3) are near at a
  // tolerance of 3.
  return AbsDiff(a.X, b.X) <= tol && AbsDiff(a.Y, b.Y) <= tol;
}

// Equality is judged after rounding, so 0.4 and -0.4 are the same while 0.4 and 0.6 are not.
bool SameFloatPoint(TFloatPoint a, TFloatPoint b) { return RoundPoint(a) == RoundPoint(b); }

bool FloatPointsNear(TFloatPoint a, TFloatPoint b, double tol) {
  const TIntPoint ra = RoundPoint(a);
  const TIntPoint rb = RoundPoint(b);
  return double(AbsDiff(ra.X, rb.X)) <= tol && double(AbsDiff(ra.Y, rb.Y)) <= tol;
}

// The top bit wraps round to bit 0: 0x81 becomes 0x03.
uint8_t RotateLayerByte(uint8_t b) { return uint8_t((b << 1) | (b >> 7)); }

// The swaps touch separate bits, so their order is free and a second call restores the byte. Bits
// 2 and 6 stay in place.
uint8_t MirrorLayerBitsA(uint8_t b) { return SwapBits(SwapBits(SwapBits(b, 0, 4), 1, 3), 5, 7); }

uint8_t MirrorLayerBitsB(uint8_t b) { return SwapBits(SwapBits(SwapBits(b, 1, 7), 2, 6), 3, 5); }

TColor LayerColor(const TContext& ctx, int layer) {
  if (layer >= 1 && layer <= 7) return ctx.LayerColors[std::size_t(layer)];
  return 0xFFFFFF;
}

// The mask clears the top byte, which the complement would otherwise set.
TColor InvertColor(TColor c) { return ~c & 0xFFFFFF; }

bool IsDarkBackground(const TContext& ctx) {
  const TColor c = ctx.LayerColors[0];
  // The sum runs from 0 to 765, so the limit lies at the middle: three times 127 is dark, three
  // times 128 is not.
  return ColorRed(c) + ColorGreen(c) + ColorBlue(c) < 383;
}

TColor HighlightColor(const TContext& ctx) {
  return IsDarkBackground(ctx) ? 0xFFAAFF : 0xFF00FF;
}

std::string FormatLength(const TContext& ctx, double value, int decimals) {
  const double v = ctx.UseMil ? value / UnitsPerMil : value / UnitsPerMm;
  if (decimals < 0) decimals = ctx.UseMil ? 1 : 3;
  // At most six significant digits, then padded to the decimals asked for:
  // the exponent of the six-digit form decides where the one rounding happens.
  const QString sci = QString::number(std::fabs(v), 'e', 5);
  // Taken from the rounded form, so a carry counts: 999999.7 reads 1.00000e+06 and has exponent 6.
  // For 1234.5678 with 3 decimals, the exponent 3 leaves 2 decimals, and padding makes "1234.570".
  const int exponent = sci.mid(sci.indexOf(QLatin1Char('e')) + 1).toInt();
  const int kept = std::min(decimals, 5 - exponent);
  QString text = kept >= 0 ? QString::number(std::fabs(v), 'f', kept)
                           : QString::number(sci.toDouble(), 'f', 0);
  const int pad = decimals - std::max(kept, 0);
  if (pad > 0) {
    // With no decimals kept the text has no separator yet, so one goes in before the zeros.
    if (kept <= 0) text += QLatin1Char('.');
    text += QString(pad, QLatin1Char('0'));
  }
  // No "-0.000" for a length that rounds to nothing.
  const bool allZero =
      std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  if (v < 0 && !allZero) text.prepend(QLatin1Char('-'));
  text.replace(QLatin1Char('.'), QLocale().decimalPoint());
  text += ctx.UseMil ? QStringLiteral(" mil") : QStringLiteral(" mm");
  return text.toStdString();
}

int64_t FileSizeOf(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + fileName);
  }
  struct stat st {};
  // Asks the open descriptor, so the size belongs to the very file that was opened. A directory
  // can be opened too, but is not a regular file and gives 0.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok ? int64_t(st.st_size) : 0;
}
