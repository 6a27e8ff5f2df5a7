/*
 * Checks the rounding helpers against tables of expected results and against the standard library.
 * The 32-bit and 64-bit forms turn NaN into 0 and saturate out-of-range values, while the checked
 * form returns an empty optional for both. NearbyIntegral yields a double and is compared with
 * std::nearbyint, over hand-picked values first and random ones after.
 */
#include "model/types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int32_t MaxI32 = std::numeric_limits<int32_t>::max();
constexpr int32_t MinI32 = std::numeric_limits<int32_t>::min();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourAndAbsurdValuesSaturate) {
  struct Case {
    double in;
    int32_t out;
  };
  const Case cases[] = {
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999999999999994, 0},  // the largest double below a half
      {2.5000000000000004, 3},
      {-7.4, -7},
      {-7.6, -8},
      {12700.0, 12700},
      {NaN, 0},
      {1e300, MaxI32},
      {-1e300, MinI32},
      {Inf, MaxI32},
      {-Inf, MinI32},
      {2147483646.5, 2147483646},
      {2147483647.4, MaxI32},
      {2147483647.5, MaxI32},  // rounds to 2^31, one past the range
      {-2147483648.4, MinI32},
      {-2147483648.5, MinI32},
      {-2147483647.5, -2147483648},
  };
  // A tie goes to the even neighbour, which decides the cases at the limits: -2147483647.5 becomes
  // -2147483648, and -2147483648.5 also becomes -2147483648, so it still fits.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in);
    EXPECT_EQ(RoundHalfEven(c.in), c.out);
  }
}

TEST(RoundHalfEven, CheckedFormRefusesWhatDoesNotFit) {
  EXPECT_EQ(TryRoundHalfEven(2.5), std::optional<int32_t>(2));
  EXPECT_EQ(TryRoundHalfEven(-0.5), std::optional<int32_t>(0));
  EXPECT_EQ(TryRoundHalfEven(2147483647.4), std::optional<int32_t>(MaxI32));
  EXPECT_EQ(TryRoundHalfEven(-2147483648.0), std::optional<int32_t>(MinI32));
  EXPECT_EQ(TryRoundHalfEven(2147483647.5), std::nullopt);
  // This rounds to -2147483649, one below the range.
  EXPECT_EQ(TryRoundHalfEven(-2147483648.6), std::nullopt);
  EXPECT_EQ(TryRoundHalfEven(NaN), std::nullopt);
  EXPECT_EQ(TryRoundHalfEven(Inf), std::nullopt);
  EXPECT_EQ(TryRoundHalfEven(-Inf), std::nullopt);
}

TEST(RoundHalfEven, SixtyFourBitFormKeepsLargeValues) {
  // Both inputs are ties beyond 32 bits: the even neighbour of 4294967296.5 lies below it, that of
  // -4294967297.5 lies further from zero.
  EXPECT_EQ(RoundHalfEven64(4294967296.5), 4294967296);
  EXPECT_EQ(RoundHalfEven64(-4294967297.5), -4294967298);
  EXPECT_EQ(RoundHalfEven64(NaN), 0);
  EXPECT_EQ(RoundHalfEven64(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfEven64(-1e300), std::numeric_limits<int64_t>::min());
}

}  // namespace

// The quick rounding is the library's nearest-even rounding for every value:
// halves of both signs, the edges of the range it handles itself, beyond it,
// and a spread of random values.
TEST(RoundHalfEven, QuickRoundingIsTheLibraryRounding) {
  // Doubles just below 2^51 are 0.25 apart, so edge - 0.5 is an exact tie. Halves still exist up
  // to 2^52, hence 4503599627370495.5.
  const double edge = 2251799813685248.0;  // 2^51
  std::vector<double> values = {0.5,  1.5,  2.5,   -0.5,       -1.5,        -2.5,           0.49999999999999994,
                                1e-300, -1e-300, 4503599627370495.5, edge - 0.5, edge, edge + 1,
                                -edge + 0.5, 1e18, -1e18, 123456.5, -123457.5};
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> spread(-1e7, 1e7);
  for (int i = 0; i < 10000; ++i) values.push_back(spread(rng));
  // A uniform draw hardly ever lands on a tie, so these are built as a whole number plus 0.5.
  for (int i = 0; i < 1000; ++i) values.push_back(std::floor(spread(rng)) + 0.5);
  // The comparison treats -0.0 and 0.0 as equal, so the sign of a zero result is not checked.
  for (const double v : values) EXPECT_EQ(NearbyIntegral(v), std::nearbyint(v)) << std::setprecision(20) << v;
}
