#include "production/excellon/excellon_file.h"

#include "platform/save_file.h"

#include <charconv>
#include <cstdlib>

#include "model/types.h"

namespace {

// Every number of the file goes through here: std::to_chars never looks at
// the locale, where printf under de_DE would write a comma.
void AppendInt(std::string& out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Units per counted step of the coordinate digits: a thousandth of an inch
// (254) or a hundredth of a millimetre (100). One division of the integer, so
// an exact half stays exact and goes to the even neighbour.
int64_t CoordinateSteps(TDrillUnit unit, int32_t v) {
  const double step = unit == TDrillUnit::Inch24 ? 254.0 : 100.0;
  return RoundHalfEven64(double(v) / step);
}

// The 2.4 inch and 3.3 mm formats count one step finer than they resolve, so
// their last digit is always "0".
bool HasFillDigit(TDrillUnit unit) { return unit != TDrillUnit::Mm32; }

std::size_t DigitCount(TDrillUnit unit) { return unit == TDrillUnit::Mm32 ? 5 : 6; }

std::size_t Decimals(TDrillUnit unit) {
  switch (unit) {
    case TDrillUnit::Mm32: return 2;
    case TDrillUnit::Mm33: return 3;
    case TDrillUnit::Inch24: return 4;
  }
  return 4;
}

int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

int Digits(int64_t n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

}  // namespace

std::string FormatDrillCoordinate(const TExcellonFormat& format, int32_t v) {
  const int64_t steps = CoordinateSteps(format.Unit, v);
  std::string digits;
  AppendInt(digits, steps < 0 ? -steps : steps);
  if (HasFillDigit(format.Unit)) digits += '0';
  const std::size_t width = DigitCount(format.Unit);
  if (!format.LeadingZero && digits.size() < width) digits.insert(0, width - digits.size(), '0');
  if (format.MitKomma) {
    const std::size_t k = Decimals(format.Unit);
    if (digits.size() < k) digits.insert(0, k - digits.size(), '0');
    digits.insert(digits.size() - k, 1, '.');
  }
  if (steps < 0) digits.insert(0, 1, '-');
  return digits;
}

bool DrillCoordinateFits(const TExcellonFormat& format, int32_t v) {
  const int64_t steps = std::llabs(CoordinateSteps(format.Unit, v));
  return steps <= 99999;  // 5 digits, and the fill digit where the format has one
}

std::string FormatToolDiameter(TDrillUnit unit, int32_t diameter) {
  // Ten-thousandths of an inch or thousandths of a millimetre.
  const int decimals = unit == TDrillUnit::Inch24 ? 4 : 3;
  int64_t n = unit == TDrillUnit::Inch24 ? RoundHalfEven64(5.0 * diameter / 127.0)
                                         : RoundHalfEven64(diameter / 10.0);
  const bool negative = n < 0;
  if (negative) n = -n;
  // At most 4 significant digits; larger numbers stay in fixed notation, a
  // drill reader knows no exponent.
  const int digits = Digits(n);
  if (digits > 4) {
    const int64_t p = Pow10(digits - 4);
    n = RoundHalfEven64(double(n) / double(p)) * p;
  }
  const int64_t one = Pow10(decimals);
  std::string out;
  if (negative) out += '-';
  AppendInt(out, n / one);
  std::string frac;
  AppendInt(frac, n % one);
  frac.insert(0, decimals - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  out += '.';
  out += frac.empty() ? std::string("0") : frac;
  return out;
}

std::string DrillToolName(int number) {
  std::string s = "T";
  if (number >= 0 && number < 10) s += '0';
  AppendInt(s, number);
  return s;
}

TExcellonFile::TExcellonFile(const TExcellonFormat& format) : format_(format) {}

void TExcellonFile::Line(std::string_view s) {
  text_ += s;
  text_ += "\r\n";
}

void TExcellonFile::WriteHeader(const std::vector<int32_t>& diameters) {
  const bool inch = format_.Unit == TDrillUnit::Inch24;
  if (!format_.NoComments) {
    Line("; Drill file");
    switch (format_.Unit) {
      case TDrillUnit::Mm32: Line("; Format: 3.2 (000.00)"); break;
      case TDrillUnit::Mm33: Line("; Format: 3.3 (000.000)"); break;
      case TDrillUnit::Inch24: Line("; Format: 2.4 (00.0000)"); break;
    }
  }
  Line("M48");
  if (inch)
    Line(format_.M71 ? "M72" : "INCH");
  else
    Line(format_.M71 ? "M71" : "METRIC");
  for (std::size_t i = 0; i < diameters.size(); ++i) {
    Line(DrillToolName(int(i) + 1) + "C" + FormatToolDiameter(format_.Unit, diameters[i]));
  }
}

void TExcellonFile::BeginBody() {
  Line("%");
  Line("G05");
  if (!format_.NoG90) Line("G90");
}

void TExcellonFile::SelectTool(int number) { Line(DrillToolName(number)); }

bool TExcellonFile::Hole(int32_t x, int32_t y) {
  if (!DrillCoordinateFits(format_, x) || !DrillCoordinateFits(format_, y)) return false;
  text_ += 'X';
  text_ += FormatDrillCoordinate(format_, x);
  text_ += 'Y';
  text_ += FormatDrillCoordinate(format_, y);
  text_ += "\r\n";
  return true;
}

void TExcellonFile::End() { Line("M30"); }

bool SaveExcellonText(const std::string& text, const QString& fileName, QString& error) {
  return SaveFileAtomically(text, fileName, error);
}
