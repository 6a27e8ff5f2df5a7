/*
 * Checks grid tags, integers that store a pitch as it was typed, along with snapping to a grid and
 * the texts that show a pitch. A tag reads in decimal as one unit digit (1 mm, 2 micrometres, 3
 * mil), six value digits and one digit for the separator's place. Encoding turns text into a tag,
 * decoding gives millimetres, and matching, captions and the ordering of user grids work on the
 * decoded pitch. Snapping and the value texts use board units instead, 10000 to the millimetre.
 */
#include "model/grid_tag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/context.h"

namespace {

const QChar Dot = QLatin1Char('.');
const QChar Comma = QLatin1Char(',');

TEST(GridTag, DecodesTheDigitsAndTheUnit) {
  struct Case {
    int32_t tag;
    double mm;
  };
  // A last digit s from 1 to 6 puts the separator before value digit s, which divides the value by
  // 10 to the power 7 - s. So 10002545 is 254 / 100 mm, and 23968753 is 396875 / 10000
  // micrometres. A last digit of 0 means a whole number.
  const Case cases[] = {
      {10002545, 2.54},      {23968753, 0.0396875}, {30000010, 0.0254},  {10000104, 0.01},
      {10001005, 1.0},       {10000010, 1.0},       {10000056, 0.5},     {10123451, 0.012345},
      {20793754, 0.079375},  {39999990, 999999 * 0.0254},
      // A separator behind the last digit is none.
      {10002547, 254.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_TRUE(TryDecodeGridTag(c.tag).has_value());
    EXPECT_DOUBLE_EQ(*TryDecodeGridTag(c.tag), c.mm);
    EXPECT_DOUBLE_EQ(DecodeGridTag(c.tag), c.mm);
  }
}

// TryDecodeGridTag reports a bad tag as an empty optional, DecodeGridTag as 0.0, so callers of the
// latter must treat 0 as no pitch.
TEST(GridTag, TagsThatAreNoPitchDecodeToNothing) {
  // Settings files are edited by hand: wrong lengths, units and zero values.
  for (int32_t tag : {0, -1, -3, 5, 9999999, 10000000, 10000003, 40000000, 45000010, 123456789,
                      std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(tag);
    EXPECT_FALSE(TryDecodeGridTag(tag).has_value());
    EXPECT_EQ(DecodeGridTag(tag), 0.0);
  }
}

TEST(GridTag, EncodesWhatWasTypedAndDecodesItBack) {
  struct Case {
    const char* text;
    int unit;
    QChar sep;
    int32_t tag;
    double mm;  // the value typed, converted by hand
  };
  // The last digit is 7 minus the number of decimals, or 0 without decimals. Typed zeros are kept,
  // so "1" and "1.00" give different tags for one pitch, while the bare separator in "2." is
  // dropped.
  const Case cases[] = {
      {"2.54", GridUnitMm, Dot, 10002545, 2.54},
      {"39.6875", GridUnitMicrometre, Dot, 23968753, 0.0396875},
      {"1", GridUnitMm, Dot, 10000010, 1.0},
      {"1", GridUnitMil, Dot, 30000010, 0.0254},
      {"100", GridUnitMil, Dot, 30001000, 2.54},
      {".5", GridUnitMm, Dot, 10000056, 0.5},
      {"2.", GridUnitMm, Dot, 10000020, 2.0},
      {"0.0005", GridUnitMm, Dot, 10000053, 0.0005},
      {"1.00", GridUnitMm, Dot, 10001005, 1.0},
      {"1.23456", GridUnitMm, Dot, 11234562, 1.23456},
      {"123456.", GridUnitMicrometre, Dot, 21234560, 123.456},
      // A leading separator gets its zero and loses the seventh digit.
      {".123456", GridUnitMm, Dot, 10123452, 0.12345},
      {"2,54", GridUnitMm, Comma, 10002545, 2.54},
      {"0,01", GridUnitMm, Comma, 10000015, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int32_t> tag = EncodeGridTag(QString::fromLatin1(c.text), c.unit, c.sep);
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(*tag, c.tag);
    EXPECT_NEAR(DecodeGridTag(*tag), c.mm, 1e-12);
  }
}

// The value field holds six digits, so seven typed digits are refused with or without a separator.
// Signs, exponents and zero values are refused too.
TEST(GridTag, EncodingRefusesWhatIsNoPitch) {
  struct Case {
    const char* text;
    int unit;
    QChar sep;
  };
  // Unit 3 is refused although mil tags start with 3: the GridUnit constants are not the tag's
  // leading digit.
  const Case cases[] = {
      {"", GridUnitMm, Dot},        {".", GridUnitMm, Dot},      {"1.2.3", GridUnitMm, Dot},
      {"1234567", GridUnitMm, Dot}, {"12345.67", GridUnitMm, Dot}, {"abc", GridUnitMm, Dot},
      {"-1", GridUnitMm, Dot},      {"0", GridUnitMm, Dot},      {"0.000", GridUnitMicrometre, Dot},
      {"1e3", GridUnitMm, Dot},     {"1", 3, Dot},               {"1", -1, Dot},
      // The point is no separator where the comma is one.
      {"2.54", GridUnitMm, Comma},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(EncodeGridTag(QString::fromLatin1(c.text), c.unit, c.sep).has_value());
  }
}

TEST(GridTag, BuiltInTablesHoldTheirPitchesInOrder) {
  // Values are matched to the tags by index, and the loops run to the size of the tag tables, so a
  // tag added there needs its pitch added at the same place here.
  const double inch[] = {0.0396875, 0.079375, 0.15875, 0.3175, 0.635, 1.27, 2.54, 5.08};
  const double metric[] = {0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 2.5};
  for (size_t i = 0; i < InchGridTags.size(); ++i) {
    SCOPED_TRACE(InchGridTags[i]);
    EXPECT_DOUBLE_EQ(DecodeGridTag(InchGridTags[i]), inch[i]);
    // Each is an exact fraction of an inch.
    const double perInch = 25.4 / inch[i];
    // For example 25.4 / 0.0396875 is 640, the finest of these grids.
    EXPECT_NEAR(perInch, std::nearbyint(perInch), 1e-9);
  }
  for (size_t i = 0; i < MetricGridTags.size(); ++i) {
    SCOPED_TRACE(MetricGridTags[i]);
    EXPECT_DOUBLE_EQ(DecodeGridTag(MetricGridTags[i]), metric[i]);
  }
}

// Whether x lies on the grid o + k * g and within half a pitch of p.
void ExpectNearestGridPoint(double p, double g, double o, double x) {
  // k counts pitches from the origin and must be whole. The extra 0.1 in the distance check allows
  // for float rounding of large coordinates.
  const double k = (x - o) / g;
  // Results are single precision, as board points are.
  EXPECT_NEAR(k, std::nearbyint(k), 1e-3) << "not on the grid";
  EXPECT_LE(std::fabs(x - p), g / 2 + 0.1) << "not the nearest grid point";
}

TEST(SnapToGrid, PutsPointsOnTheNearestGridPoint) {
  struct Case {
    TFloatPoint p;
    double pitch;
    TIntPoint origin;
    TFloatPoint expected;
  };
  // Points are measured from the origin, rounded to a whole number of pitches and moved back. In
  // the second case y is 980000 above the origin, about 77.17 pitches, so it lands on 77 * 12700 -
  // 1000000 = -22100. Even lines are counted from the origin as well: with origin 100 and pitch
  // 200, 200 is half a pitch away and goes to 100.
  const Case cases[] = {
      {{10000, -20000}, 12700, {0, 0}, {12700, -25400}},
      {{10000, -20000}, 12700, {1000, -1000000}, {13700, -22100}},
      {{-10000, -31000}, 12700, {0, 0}, {-12700, -25400}},
      {{-10000, 31000}, 25400, {-5000, 3000}, {-5000, 28400}},
      // Exact halves go to the even grid line, on both sides of zero.
      {{6350, 19050}, 12700, {0, 0}, {0, 25400}},
      {{-6350, -19050}, 12700, {0, 0}, {0, -25400}},
      {{200, 400}, 200, {100, 100}, {100, 500}},
      {{31750, -44450}, 12700, {0, 0}, {25400, -50800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << ", " << c.p.Y << " pitch " << c.pitch);
    const TFloatPoint r = SnapToGrid(c.p, c.pitch, c.origin);
    EXPECT_EQ(r.X, c.expected.X);
    EXPECT_EQ(r.Y, c.expected.Y);
    ExpectNearestGridPoint(c.p.X, c.pitch, c.origin.X, r.X);
    ExpectNearestGridPoint(c.p.Y, c.pitch, c.origin.Y, r.Y);
  }
}

TEST(SnapToGrid, StaysOnTheGridAcrossAnOddOrigin) {
  // A fractional pitch with an origin that is no multiple of it gives grid lines off the whole
  // units; the loop covers both signs of each coordinate.
  const double pitch = 396.875;
  const TIntPoint origin{123457, -987653};
  for (int i = -40; i <= 40; ++i) {
    const TFloatPoint p{float(i * 7919.3), float(-i * 3301.7 - 17)};
    SCOPED_TRACE(i);
    const TFloatPoint r = SnapToGrid(p, pitch, origin);
    ExpectNearestGridPoint(p.X, pitch, origin.X, r.X);
    ExpectNearestGridPoint(p.Y, pitch, origin.Y, r.Y);
  }
}

TEST(SnapToGrid, APitchWithoutGridPointsLeavesThePoint) {
  const TFloatPoint p{1234.5f, -987.25f};
  // Dividing by these pitches gives no usable line number, so the point must come back unchanged,
  // not as NaN.
  for (double pitch : {0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(pitch);
    EXPECT_EQ(SnapToGrid(p, pitch, {100, 100}), p);
  }
}

TEST(SnapToGrid, TakesPitchAndOriginFromTheContext) {
  TContext ctx;
  ctx.GridPitch = 25400;
  ctx.UserOrigin = {1000, -1000};
  // The origin matters here: 13000 / 25400 rounds to one pitch and gives 26400, while a grid from
  // 0 would give 25400.
  EXPECT_EQ(SnapToGrid(ctx, TFloatPoint{14000, -14000}), (TFloatPoint{26400, -26400}));
}

TEST(GridValueText, ShowsThePitchInTheDisplayUnit) {
  struct Case {
    double units;
    bool mil;
    QChar sep;
    const char* text;
    const char* button;
  };
  // Size alone does not select micrometres: 254 units stay 0.0254 mm, but the larger 1587.5 show
  // as 158.75 micrometres, not 0.15875 mm. Six significant digits are kept, which also hides the
  // noise in 12700.000000001. Button texts are padded on the left to 9 characters, or 11 for mil,
  // and longer ones are left whole.
  const Case cases[] = {
      {12700, false, Dot, "1.27 mm", "  1.27 mm"},
      {12700.000000001, false, Dot, "1.27 mm", "  1.27 mm"},
      {12700, true, Dot, "50 mil", "     50 mil"},
      {396.875, false, Dot, "39.6875 \u00B5m", "39.6875 \u00B5m"},
      {396.875, true, Dot, "1.5625 mil", " 1.5625 mil"},
      {1587.5, false, Comma, "158,75 \u00B5m", "158,75 \u00B5m"},
      {254, false, Dot, "0.0254 mm", "0.0254 mm"},
      {254, true, Dot, "1 mil", "      1 mil"},
      {100, false, Comma, "0,01 mm", "  0,01 mm"},
      {10000, true, Comma, "39,3701 mil", "39,3701 mil"},
      {100000, false, Dot, "10 mm", "    10 mm"},
      {100000, true, Dot, "393.701 mil", "393.701 mil"},
      {25400, false, Dot, "2.54 mm", "  2.54 mm"},
      {1234567, false, Dot, "123.457 mm", "123.457 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The micro sign takes two bytes in UTF-8, so fromLatin1 would turn it into two characters.
    EXPECT_EQ(GridValueText(c.units, c.mil, c.sep), QString::fromUtf8(c.text));
    EXPECT_EQ(GridButtonText(c.units, c.mil, c.sep), QString::fromUtf8(c.button));
  }
}

TEST(GridValueText, CaptionsShowBothUnitsAndTheHotkeyTextOne) {
  // The flag selects which unit leads; the other follows in brackets.
  EXPECT_EQ(GridTagCaption(10002545, false, Dot), QString("2.54 mm (100 mil)"));
  EXPECT_EQ(GridTagCaption(10002545, true, Dot), QString("100 mil (2.54 mm)"));
  EXPECT_EQ(GridTagCaption(23968753, false, Comma), QString::fromUtf8("39,6875 \u00B5m (1,5625 mil)"));
  EXPECT_EQ(GridTagText(23968753, false, Dot), QString::fromUtf8("39.6875 \u00B5m"));
  EXPECT_EQ(GridTagText(10000105, true, Dot), QString("3.93701 mil"));
}

TEST(GridTag, CheckMarkComparesPitchesNotSpellings) {
  struct Case {
    int32_t tag;
    double pitch;
    bool match;
  };
  // The comparison allows tiny arithmetic noise: 0.00001 units off still matches, 0.001 does not.
  // Tags 0 and -1 decode to 0.0, yet must not match a pitch of 0.
  const Case cases[] = {
      {10001005, 10000, true},      {10000010, 10000, true},       {30001000, 25400, true},
      {10001275, 12700.00001, true}, {10001275, 12700.001, false}, {23968753, 396.875, true},
      {10002545, 12700, false},     {0, 0, false},                {-1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(GridTagMatchesPitch(c.tag, c.pitch), c.match);
  }
}

// PlaceUserGrid expects an ascending list and fills one of two indexes, leaving the other at -1:
// InsertAt for a new pitch, EqualAt for one already present. Pitches are compared across units, so
// 1000 micrometres equals the 1 mm entry.
TEST(GridTag, OwnGridsStayAscendingWithoutDuplicates) {
  const std::vector<int32_t> own{10000010, 10002545};  // 1 mm, 2.54 mm
  struct Case {
    int32_t tag;
    int insertAt;
    int equalAt;
  };
  const Case cases[] = {
      {10000505, 0, -1},  // 0.5 mm
      {10002005, 1, -1},  // 2 mm
      {10005085, 2, -1},  // 5.08 mm, at the end before the commands
      {10001005, -1, 0},  // "1.00" mm is the "1" mm there
      {30001000, -1, 1},  // 100 mil is 2.54 mm
      {20010000, -1, 0},  // 1000 µm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const TUserGridPlace place = PlaceUserGrid(own, c.tag);
    EXPECT_EQ(place.InsertAt, c.insertAt);
    EXPECT_EQ(place.EqualAt, c.equalAt);
  }
  // An empty list has no equal entry and takes the first grid at 0.
  EXPECT_EQ(PlaceUserGrid({}, 10002545).InsertAt, 0);
}

}  // namespace
