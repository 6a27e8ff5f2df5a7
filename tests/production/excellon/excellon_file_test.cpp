/*
 * Pins down the exact text of an Excellon drill file, from single numbers up to a file on disk.
 * Tables feed integer lengths, 10000 to the millimetre, to the free formatting functions and
 * compare the resulting strings. The writer tests then drive one object through header, body,
 * tool, holes and end, in that order, and read the text it has collected before or after saving. A
 * hole is refused when a coordinate does not fit, so the digit limits checked on single numbers
 * matter again there.
 */
#include "production/excellon/excellon_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <string>

namespace {

// Setting noLeadingZeros drops the zeros: 125000 in 3.2 mm gives "1250" instead of "01250". Fields
// not set here keep their defaults, which the syntax test relies on for the comment lines and G90.
TExcellonFormat Format(TDrillUnit unit, bool noLeadingZeros = false, bool point = false) {
  TExcellonFormat f;
  f.Unit = unit;
  f.LeadingZero = noLeadingZeros;
  f.MitKomma = point;
  return f;
}

const char* UnitName(TDrillUnit u) {
  switch (u) {
    case TDrillUnit::Mm32: return "3.2 mm";
    case TDrillUnit::Mm33: return "3.3 mm";
    case TDrillUnit::Inch24: return "2.4 inch";
  }
  return "?";
}

TEST(FormatDrillCoordinate, DigitsZerosPointAndSign) {
  using U = TDrillUnit;
  struct Case {
    U unit;
    bool noZeros;
    bool point;
    int32_t v;
    const char* text;
  };
  const Case cases[] = {
      // 12.5 mm and one inch, each way.
      {U::Mm32, false, false, 125000, "01250"},
      {U::Mm32, false, true, 125000, "012.50"},
      {U::Mm33, false, false, 125000, "012500"},
      {U::Mm33, false, true, 125000, "012.500"},
      {U::Inch24, false, false, 254000, "010000"},
      {U::Inch24, false, true, 254000, "01.0000"},
      {U::Mm32, true, false, 125000, "1250"},
      {U::Mm33, true, false, 125000, "12500"},
      {U::Inch24, true, false, 254000, "10000"},
      {U::Inch24, true, true, 254000, "1.0000"},
      // Short numbers without leading zeros get zeros in front of the point.
      {U::Mm32, true, true, 500, ".05"},
      {U::Mm32, true, true, -500, "-.05"},
      {U::Mm33, true, true, -500, "-.050"},
      {U::Inch24, true, true, 2540, ".0100"},
      {U::Mm32, true, false, 0, "0"},
      {U::Mm33, true, false, 0, "00"},
      {U::Inch24, true, true, 0, ".0000"},
      // The sign stays in front of the zeros.
      {U::Mm32, false, false, -3000, "-00030"},
      {U::Mm32, false, true, -3000, "-000.30"},
      {U::Inch24, false, false, -254000, "-010000"},
      {U::Mm33, false, true, -125000, "-012.500"},
      // A value that rounds to nothing has no sign.
      {U::Mm32, false, false, -40, "00000"},
      // 3.3 mm resolves 0.01 mm and 2.4 inch 0.001 inch: the last digit is 0.
      {U::Mm33, false, false, 125010, "012500"},
      {U::Mm33, false, false, 125060, "012510"},
      {U::Inch24, false, false, 100000, "003940"},
      // Exact halves go to the even neighbour.
      {U::Mm32, false, false, 250, "00002"},
      {U::Mm32, false, false, 350, "00004"},
      {U::Mm32, false, false, -250, "-00002"},
      {U::Mm32, false, false, -350, "-00004"},
      {U::Inch24, false, false, 127, "000000"},
      {U::Inch24, false, false, 381, "000020"},
      {U::Inch24, false, false, 380, "000010"},
      // The largest value of each format.
      {U::Mm32, false, false, 9999900, "99999"},
      {U::Mm33, false, true, 9999900, "999.990"},
      {U::Inch24, false, true, 25399746, "99.9990"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << UnitName(c.unit) << (c.noZeros ? " no zeros" : "")
                                    << (c.point ? " point " : " ") << c.v);
    EXPECT_EQ(FormatDrillCoordinate(Format(c.unit, c.noZeros, c.point), c.v), c.text);
  }
}

// The rounded value decides, not the raw one. 9999949 is 99999.49 steps of 0.01 mm and keeps five
// digits, while 9999950 is an exact half, goes to the even 100000 and would need a sixth.
TEST(FormatDrillCoordinate, RangeOfEachFormat) {
  using U = TDrillUnit;
  struct Case {
    U unit;
    int32_t v;
    bool fits;
  };
  const Case cases[] = {
      {U::Mm32, 9999900, true},   {U::Mm32, 9999949, true},  {U::Mm32, 9999950, false},
      {U::Mm32, -9999900, true},  {U::Mm32, -10000000, false}, {U::Mm33, 9999900, true},
      {U::Mm33, 10000000, false}, {U::Inch24, 25399746, true}, {U::Inch24, 25400000, false},
      {U::Inch24, -25399746, true}, {U::Mm32, INT32_MIN, false}, {U::Inch24, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << UnitName(c.unit) << " " << c.v);
    EXPECT_EQ(DrillCoordinateFits(Format(c.unit), c.v), c.fits);
  }
  // The extremes still format, with every digit.
  EXPECT_EQ(FormatDrillCoordinate(Format(U::Mm32), INT32_MIN), "-21474836");
}

// Trailing zeros are dropped but one decimal stays, so 8000 gives 0.8 and 10000 gives 1.0. In
// inches 0.8 mm is 0.031496, which rounds to 0.0315.
TEST(FormatToolDiameter, FourDecimalsInchThreeInMillimetres) {
  struct Case {
    TDrillUnit unit;
    int32_t d;
    const char* text;
  };
  const Case cases[] = {
      {TDrillUnit::Inch24, 8000, "0.0315"},
      {TDrillUnit::Mm32, 8000, "0.8"},
      {TDrillUnit::Mm33, 8000, "0.8"},
      {TDrillUnit::Mm32, 10000, "1.0"},
      {TDrillUnit::Inch24, 254000, "1.0"},
      {TDrillUnit::Inch24, 10000, "0.0394"},
      {TDrillUnit::Mm33, 12340, "1.234"},
      {TDrillUnit::Mm33, 12345, "1.234"},  // 1.2345: half to even at the third decimal
      {TDrillUnit::Mm33, 12355, "1.236"},
      {TDrillUnit::Mm33, 125000, "12.5"},
      // At most four significant digits; the half goes to the even one.
      {TDrillUnit::Mm33, 123450, "12.34"},
      {TDrillUnit::Mm33, 123456, "12.35"},
      {TDrillUnit::Mm33, 999960, "100.0"},
      {TDrillUnit::Inch24, 508000, "2.0"},
      {TDrillUnit::Inch24, 339090, "1.335"},  // 1.33500 inch
      // Far too large for a drill, still fixed notation.
      {TDrillUnit::Mm33, 100000000, "10000.0"},
      {TDrillUnit::Mm33, 4, "0.0"},
      {TDrillUnit::Mm33, 15, "0.002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << UnitName(c.unit) << " " << c.d);
    EXPECT_EQ(FormatToolDiameter(c.unit, c.d), c.text);
  }
}

// Two digits are a minimum width, so tool 100 must not be cut short.
TEST(DrillToolName, TwoDigitsAtLeast) {
  EXPECT_EQ(DrillToolName(1), "T01");
  EXPECT_EQ(DrillToolName(9), "T09");
  EXPECT_EQ(DrillToolName(10), "T10");
  EXPECT_EQ(DrillToolName(99), "T99");
  EXPECT_EQ(DrillToolName(100), "T100");
}

// The same tool and hole go through each format and the whole text is compared, which also fixes
// the order of the lines and the CR LF endings.
TEST(ExcellonFile, SyntaxOptions) {
  struct Case {
    const char* name;
    TExcellonFormat format;
    const char* text;
  };
  // A default-constructed format is 2.4 inch, as the expected text of the first case shows.
  TExcellonFormat inch;
  TExcellonFormat mm32 = Format(TDrillUnit::Mm32);
  TExcellonFormat mm33 = Format(TDrillUnit::Mm33);
  TExcellonFormat bare = mm33;
  bare.M71 = bare.NoG90 = bare.NoComments = true;
  TExcellonFormat inchM72 = inch;
  // M71 selects the M-code spelling and the unit selects which code: metric writes M71 for METRIC,
  // inch writes M72 for INCH.
  inchM72.M71 = true;
  const Case cases[] = {
      {"inch", inch,
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\n%\r\nG05\r\nG90\r\n"
       "T01\r\nX003940Y-010000\r\nM30\r\n"},
      {"mm 3.2", mm32,
       "; Drill file\r\n; Format: 3.2 (000.00)\r\nM48\r\nMETRIC\r\nT01C0.8\r\n%\r\nG05\r\nG90\r\n"
       "T01\r\nX01000Y-02540\r\nM30\r\n"},
      {"mm 3.3", mm33,
       "; Drill file\r\n; Format: 3.3 (000.000)\r\nM48\r\nMETRIC\r\nT01C0.8\r\n%\r\nG05\r\nG90\r\n"
       "T01\r\nX010000Y-025400\r\nM30\r\n"},
      {"M72", inchM72,
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nM72\r\nT01C0.0315\r\n%\r\nG05\r\nG90\r\n"
       "T01\r\nX003940Y-010000\r\nM30\r\n"},
      {"M71, no G90, no comments", bare,
       "M48\r\nM71\r\nT01C0.8\r\n%\r\nG05\r\nT01\r\nX010000Y-025400\r\nM30\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExcellonFile f(c.format);
    // The position in the list gives the tool number, so 8000 becomes T01, the tool selected
    // below.
    f.WriteHeader({8000});
    f.BeginBody();
    f.SelectTool(1);
    EXPECT_TRUE(f.Hole(100000, -254000));
    f.End();
    EXPECT_EQ(f.Text(), c.text);
  }
}

TEST(ExcellonFile, HoleOutsideTheFormatWritesNothing) {
  TExcellonFile f(Format(TDrillUnit::Mm32));
  f.BeginBody();
  const std::string before = f.Text();
  // Each axis is out of range once while the other is 0. Both coordinates therefore have to be
  // checked before either is written, or a lone X would stay in the text.
  EXPECT_FALSE(f.Hole(10000000, 0));
  EXPECT_FALSE(f.Hole(0, -10000000));
  EXPECT_EQ(f.Text(), before);
  EXPECT_TRUE(f.Hole(9999900, -9999900));
  EXPECT_EQ(f.Text(), before + "X99999Y-99999\r\n");
}

TEST(ExcellonFile, SaveReplacesTheWholeFileAndFailsCleanly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("board.drl");
  {
    // The scope closes the old file, which flushes it before the save. Its 5000 bytes are longer
    // than the new text, so writing over it without truncating would leave a tail of x characters.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(std::string(5000, 'x').c_str());
  }
  // The braces matter: with empty parentheses instead, this line would declare a function.
  TExcellonFile f(TExcellonFormat{});
  f.WriteHeader({});
  f.BeginBody();
  f.End();
  QString error;
  ASSERT_TRUE(f.SaveFile(path, error)) << error.toStdString();
  QFile back(path);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll().toStdString(), f.Text());

  // A folder that does not exist: an error, and no file anywhere.
  error.clear();
  EXPECT_FALSE(f.SaveFile(dir.filePath("missing/board.drl"), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("missing/board.drl")));
  // The listing also shows that neither save left a temporary file or a new folder behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"board.drl"});
}

}  // namespace
