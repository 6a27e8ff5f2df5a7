/*
 * Converts grid pitches between typed text, eight-digit tags, millimetres and display text, and
 * snaps points to a grid. Whatever reads a tag goes through one decoder, and a newly encoded tag
 * is accepted only if that decoder can read it. Tags decode to millimetres, while snapping and the
 * display texts take board units of 1/10000 mm, hence the factor 10000 between them.
 */
#include "model/grid_tag.h"

#include <cmath>

#include "model/context.h"

// Each pitch is twice the one before. 23968753 reads as unit 2, digits 396875, separator before
// digit 3: 39.6875 µm; 10001275 is 1.27 mm.
const std::array<int32_t, 8> InchGridTags{23968753, 20793754, 10158752, 10031753,
                                          10006354, 10001275, 10002545, 10005085};
const std::array<int32_t, 11> MetricGridTags{10000104, 10000204, 10000254, 10000504,
                                             10000105, 10000205, 10000255, 10000505,
                                             10001005, 10002005, 10002505};

namespace {

constexpr int32_t SmallestTag = 10000000;
constexpr int32_t LargestTag = 39999999;
constexpr int MantissaDigits = 6;
constexpr double EqualPitchMm = 1e-10;

// x with six significant digits, trailing zeros and a bare separator dropped.
QString SixDigits(double x, QChar sep) {
  // Counts the digits before the separator; a value below 1 counts as having one, which leaves
  // five decimals.
  int intDigits = 1;
  for (double t = std::trunc(std::fabs(x)); t >= 10.0; t = std::trunc(t / 10.0)) ++intDigits;
  QString s = QString::number(x, 'f', std::max(0, MantissaDigits - intDigits));
  // Without a separator the zeros at the end belong to the number, as in 100, and must stay.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  s.replace(QLatin1Char('.'), sep);
  return s;
}

// Decimals of the general (15-digit) form of m, exponent forms included.
int GeneralDecimals(double m) {
  const QString g = QString::number(m, 'g', 15);
  const qsizetype e = g.indexOf(QLatin1Char('e'));
  const QString mantissa = e < 0 ? g : g.left(e);
  const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
  int decimals = dot < 0 ? 0 : int(mantissa.size() - dot - 1);
  // A negative exponent adds decimals: 1.25e-05 has two in its mantissa and seven in all.
  if (e >= 0) decimals -= g.mid(e + 1).toInt();
  return decimals;
}

// Signs, exponents and inner blanks are refused, and a lone separator fails for want of a digit.
bool IsNumberText(const QString& s, QChar sep) {
  int seps = 0, digits = 0;
  for (QChar c : s) {
    if (c == sep) ++seps;
    else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
    else return false;
  }
  return seps <= 1 && digits > 0;
}

}  // namespace

double GridValueToMm(double value, int unit) {
  if (unit == GridUnitMicrometre) return value / 1000;
  if (unit == GridUnitMil) return value * 25.4 / 1000;
  return value;
}

double GridValueFromMm(double mm, int unit) {
  if (unit == GridUnitMicrometre) return mm * 1000;
  if (unit == GridUnitMil) return mm / 25.4 * 1000;
  return mm;
}

std::optional<double> TryDecodeGridTag(int32_t tag) {
  // The range guarantees eight digits and a unit digit of 1 to 3, which the indexing below relies
  // on.
  if (tag < SmallestTag || tag > LargestTag) return std::nullopt;
  const QString digits = QString::number(tag);
  const int unit = digits[0].digitValue();
  const int p = digits[7].digitValue();
  QString s = digits.mid(1, MantissaDigits);
  // A separator behind the last digit (P of 7 to 9) is the same as none.
  if (p >= 1 && p <= MantissaDigits) s.insert(p - 1, QLatin1Char('.'));
  while (s.startsWith(QLatin1Char('0'))) s.remove(0, 1);
  if (s.startsWith(QLatin1Char('.'))) s.prepend(QLatin1Char('0'));
  bool ok = false;
  double v = s.toDouble(&ok);  // always the C locale
  // An all-zero mantissa ends up here, either as an empty text or as the value 0.
  if (!ok || !(v > 0)) return std::nullopt;
  return GridValueToMm(v, unit - 1);
}

double DecodeGridTag(int32_t tag) { return TryDecodeGridTag(tag).value_or(0.0); }

std::optional<int32_t> EncodeGridTag(const QString& number, int unitIndex, QChar sep) {
  if (unitIndex < GridUnitMm || unitIndex > GridUnitMil) return std::nullopt;
  QString s = number.trimmed();
  if (!IsNumberText(s, sep)) return std::nullopt;
  if (s.endsWith(sep)) s.chop(1);
  // The added zero takes one of the six places, so a sixth decimal is cut off rather than the
  // number refused.
  if (s.startsWith(sep)) s = (QLatin1Char('0') + s).left(MantissaDigits + 1);
  if (s.isEmpty()) return std::nullopt;
  const qsizetype at = s.indexOf(sep);
  int p = at < 0 ? 0 : int(at + 1);
  QString digits = s;
  digits.remove(sep);
  if (digits.size() > MantissaDigits) return std::nullopt;
  // The digits sit right-aligned in the mantissa, so the separator moves along by the leading
  // zeros. "1.27" in mm has p = 2 and three digits, giving p = 5 and the tag 10001275.
  if (p != 0) p += MantissaDigits - int(digits.size());
  const int32_t tag = (unitIndex + 1) * 10000000 + digits.toInt() * 10 + p;
  if (!TryDecodeGridTag(tag)) return std::nullopt;
  return tag;
}

double SnapToGridAxis(double p, double pitch, double origin) {
  if (!std::isfinite(pitch) || pitch == 0) return p;
  // Shifts the origin by whole pitches to the grid line next to zero; the even lines are counted
  // from there. With pitch 10 and origin 23 the base is 3, so 38 lies at 3.5 steps and goes to 43,
  // while 28 at 2.5 goes to 23.
  const double base = origin - pitch * std::trunc(origin / pitch);
  return base + pitch * double(RoundHalfEven64((p - base) / pitch));
}

TFloatPoint SnapToGrid(TFloatPoint p, double pitch, TIntPoint origin) {
  return {float(SnapToGridAxis(p.X, pitch, origin.X)), float(SnapToGridAxis(p.Y, pitch, origin.Y))};
}

TFloatPoint SnapToGrid(const TContext& ctx, TFloatPoint p) {
  return SnapToGrid(p, ctx.GridPitch, ctx.UserOrigin);
}

QString GridValueText(double units, bool inMil, QChar sep) {
  // Cleared of floating-point noise before anything is counted.
  const double m = double(RoundHalfEven64(units * 1e10)) / 1e10 / 1e4;
  if (inMil) {
    // Five decimals absorb the error of the shortened factor: 1.27 mm gives 49.999999 and shows as
    // 50.
    const double mil = double(RoundHalfEven64(m * 39.370078 * 1e5)) / 1e5;
    return SixDigits(mil, sep) + QLatin1String(" ") + QLatin1String(MilSymbol);
  }
  // Small pitches with many decimals would lose digits in millimetres: 0.0396875 would show as
  // 0.03969, but in micrometres it is 39.6875.
  if (m < 1 && GeneralDecimals(m) > 4)
    return SixDigits(m * 1000, sep) + QLatin1String(" ") + QString::fromUtf8(MicrometreSymbol);
  return SixDigits(m, sep) + QLatin1String(" ") + QLatin1String(MillimetreSymbol);
}

QString GridButtonText(double units, bool inMil, QChar sep) {
  return GridValueText(units, inMil, sep).rightJustified(inMil ? 11 : 9, QLatin1Char(' '));
}

QString GridTagCaption(int32_t tag, bool useMil, QChar sep) {
  const double units = DecodeGridTag(tag) * 10000;
  return GridValueText(units, useMil, sep) + QLatin1String(" (") + GridValueText(units, !useMil, sep) +
         QLatin1String(")");
}

QString GridTagText(int32_t tag, bool useMil, QChar sep) {
  return GridValueText(DecodeGridTag(tag) * 10000, useMil, sep);
}

bool GridTagMatchesPitch(int32_t tag, double pitchUnits) {
  const std::optional<double> mm = TryDecodeGridTag(tag);
  // Both sides are brought to 10^-8 mm and compared as whole numbers. A tag that does not decode
  // matches nothing.
  return mm && RoundHalfEven64(*mm * 1e8) == RoundHalfEven64(pitchUnits * 1e4);
}

TUserGridPlace PlaceUserGrid(const std::vector<int32_t>& ownTags, int32_t newTag) {
  TUserGridPlace place;
  const double pitch = DecodeGridTag(newTag);
  for (int i = 0; i <= int(ownTags.size()); ++i) {
    // Past the own grids come the command items, which end the walk.
    if (i == int(ownTags.size())) {
      if (place.EqualAt < 0) place.InsertAt = i;
      break;
    }
    const double other = DecodeGridTag(ownTags[size_t(i)]);
    // Tested before the larger-than check, so a pitch that is larger only by rounding noise counts
    // as equal and leaves InsertAt at -1.
    if (std::fabs(other - pitch) < EqualPitchMm && place.EqualAt < 0) place.EqualAt = i;
    if (other > pitch) {
      if (place.EqualAt < 0) place.InsertAt = i;
      break;
    }
  }
  return place;
}
