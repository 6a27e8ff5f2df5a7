/*
 * Checks the plane geometry, spoke-bit, colour, length-text and file-size functions, many of them
 * through tables of inputs. Coordinates have y pointing up; PointAngle and the spoke bits run
 * clockwise while RotatePoint turns counter-clockwise, so signs differ between tests. Expected
 * values are worked out by hand or by small helpers such as Clockwise and SpokeDir, which use
 * plain trigonometry and never call the functions under test. The length tests share Qt's
 * process-wide default locale, which their fixture sets and resets.
 */
#include "model/geometry.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

#include <unistd.h>

namespace {

constexpr double Pi = std::numbers::pi;

TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

// Widens to double before subtracting, so the check adds no single-precision rounding of its own.
double Dist(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// Axis directions must hit the multiples of Pi / 2 bit for bit, hence EXPECT_EQ; the diagonals get
// a tolerance. Two equal points have no direction and must give 0.
TEST(PointAngle, AxesAreExactAndTheAngleRunsClockwise) {
  struct Case {
    TFloatPoint b;
    double angle;
  };
  const Case cases[] = {
      {Pt(0, -5), Pi / 2},     // straight down
      {Pt(-5, 0), Pi},         // left
      {Pt(0, 5), 3 * Pi / 2},  // up
      {Pt(5, 0), 0},           // right
      {Pt(0, 0), 0},           // same point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.X << "," << c.b.Y);
    EXPECT_EQ(PointAngle(Pt(0, 0), c.b), c.angle);
  }
  // The square root of 3 is rounded to float in Pt, which alone shifts that angle by about 8e-9,
  // so 1e-7 is as tight as is useful here.
  const Case diagonals[] = {
      {Pt(5, -5), Pi / 4},
      {Pt(-5, -5), 3 * Pi / 4},
      {Pt(-5, 5), 5 * Pi / 4},
      {Pt(5, 5), 7 * Pi / 4},
      {Pt(std::sqrt(3.0), -1), Pi / 6},
  };
  for (const Case& c : diagonals) {
    SCOPED_TRACE(testing::Message() << c.b.X << "," << c.b.Y);
    EXPECT_NEAR(PointAngle(Pt(0, 0), c.b), c.angle, 1e-7);
  }
}

TEST(PointAngle, AgreesWithAtan2AndStaysBelowTwoPi) {
  const TFloatPoint a = Pt(1000, -2000);
  for (int i = 0; i < 360; ++i) {
    // The 0.37 keeps each direction off the axes and diagonals, which the test above covers.
    const double t = (i + 0.37) * Pi / 180;
    // The expected angle is computed from b after its rounding to float, so both sides see the
    // same input and 1e-9 can hold.
    const TFloatPoint b = Pt(a.X + 5000 * std::cos(t), a.Y + 5000 * std::sin(t));
    // atan2 with y negated gives the clockwise angle.
    double expected = std::atan2(-(double(b.Y) - a.Y), double(b.X) - a.X);
    // atan2 ends at Pi and goes negative beyond it: straight up comes out as -Pi / 2 and becomes 3
    // * Pi / 2.
    if (expected < 0) expected += 2 * Pi;
    SCOPED_TRACE(i);
    EXPECT_NEAR(PointAngle(a, b), expected, 1e-9);
  }
  // Just above the +x axis: 2pi minus nothing is reduced to 0.
  const double tiny = PointAngle(Pt(0, 0), Pt(1e30f, 1e-30f));
  // The true angle is about 1e-60 short of a full turn, far less than the spacing of doubles
  // there, so a plain subtraction yields 2 * Pi itself. The range is half open: 0 is allowed, 2 *
  // Pi is not.
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 2 * Pi);
}

TEST(RotatePoint, TurnsCounterClockwiseAndQuarterTurnsAreExact) {
  // Exact equality rules out plain use of cos(Pi / 2), which is about 6e-17 in double and not 0.
  // Angles past a full turn count too: 450 must act as 90.
  EXPECT_EQ(RotatePoint(Pt(1, 0), Pt(0, 0), 90), Pt(0, 1));
  EXPECT_EQ(RotatePoint(Pt(1, 0), Pt(0, 0), -90), Pt(0, -1));
  EXPECT_EQ(RotatePoint(Pt(2, 1), Pt(1, 1), 180), Pt(0, 1));
  EXPECT_EQ(RotatePoint(Pt(2, 1), Pt(1, 1), 270), Pt(1, 0));
  EXPECT_EQ(RotatePoint(Pt(12345, 678), Pt(-5, 7), 360), Pt(12345, 678));
  EXPECT_EQ(RotatePoint(Pt(12345, 678), Pt(-5, 7), 450), RotatePoint(Pt(12345, 678), Pt(-5, 7), 90));

  const TFloatPoint c = Pt(100, 200);
  const TFloatPoint p = Pt(1100, 200);
  const TFloatPoint r = RotatePoint(p, c, 30);
  // At 30 degrees the radius of 1000 must survive, and the offset splits into about 866.025 along
  // x and 500 along y.
  EXPECT_NEAR(Dist(r, c), 1000, 1e-3);
  EXPECT_NEAR(r.X, 100 + 1000 * std::sqrt(3.0) / 2, 1e-3);
  EXPECT_NEAR(r.Y, 200 + 500, 1e-3);

  // RotatePoints rewrites the list in place and keeps its order.
  std::vector<TFloatPoint> list = {Pt(1, 0), Pt(0, 2), Pt(-3, 0)};
  RotatePoints(list, Pt(0, 0), 90);
  EXPECT_EQ(list, (std::vector<TFloatPoint>{Pt(0, 1), Pt(-2, 0), Pt(0, -3)}));
}

TEST(PointHelpers, ConversionsRoundHalfToEven) {
  EXPECT_EQ(RoundPoint(Pt(0.5, 1.5)), (TIntPoint{0, 2}));
  EXPECT_EQ(RoundPoint(Pt(-2.5, 2.5)), (TIntPoint{-2, 2}));
  EXPECT_EQ(ToFloatPoint(TIntPoint{-7, 9}), Pt(-7, 9));
  // The coordinate is rounded and then moved by half: 2.5 goes to 2 and back to 2.5, while -0.4
  // goes to 0 and gives 0.5. Rounding down would give -0.5 there.
  EXPECT_EQ(PixelCenter(Pt(2.5, -0.4)), Pt(2.5, 0.5));
  EXPECT_EQ(MakeFloatPoint(1.25, -3.5), Pt(1.25, -3.5));
  EXPECT_DOUBLE_EQ(PointDistance(Pt(1, 2), Pt(4, 6)), 5);
  EXPECT_EQ(InterpolatePoint(Pt(0, 0), Pt(10, 20), 0.5, 0.5), Pt(5, 10));
  // The two fractions act on the axes separately, so 0 and 1 pair X of the second point with Y of
  // the first.
  EXPECT_EQ(InterpolatePoint(Pt(0, 0), Pt(10, 20), 0, 1), Pt(10, 0));

  EXPECT_TRUE(SamePoint({3, 4}, {3, 4}));
  EXPECT_FALSE(SamePoint({3, 4}, {3, 5}));
  // The limit is inclusive and applies to each axis alone: these points are about 2.83 apart and
  // still near.
  EXPECT_TRUE(PointsNear({0, 0}, {2, -2}, 2));
  EXPECT_FALSE(PointsNear({0, 0}, {3, 0}, 2));
  // Far-apart coordinates must not wrap around.
  EXPECT_FALSE(PointsNear({INT32_MIN, 0}, {INT32_MAX, 0}, 5));
  // Both points are rounded before the comparison: 0.5 and -0.4 become 0, 1.4 and 0.6 become 1.
  EXPECT_TRUE(SameFloatPoint(Pt(0.5, 1.4), Pt(-0.4, 0.6)));
  EXPECT_FALSE(SameFloatPoint(Pt(1.5, 0), Pt(1.4, 0)));  // 2 against 1
  // Rounding comes before the distance here as well: 0.4 and 2.4 become 0 and 2, which is within
  // 2, but 2.6 becomes 3.
  EXPECT_TRUE(FloatPointsNear(Pt(0.4, 10.2), Pt(2.4, 8.4), 2));
  EXPECT_FALSE(FloatPointsNear(Pt(0.4, 10.2), Pt(2.6, 8.4), 2));
}

// Clockwise by deg degrees about c (y up), written out independently.
TFloatPoint Clockwise(TFloatPoint p, TFloatPoint c, double deg) {
  // Takes (1, 0) about the origin to (0, -1) for 90 degrees, the opposite sense to RotatePoint.
  const double t = deg * Pi / 180;
  const double dx = p.X - c.X;
  const double dy = p.Y - c.Y;
  return Pt(c.X + dx * std::cos(t) + dy * std::sin(t), c.Y - dx * std::sin(t) + dy * std::cos(t));
}

TEST(RotatedRectCorners, KeepsCentreAndAngleWithTheNewSize) {
  const TFloatPoint c = Pt(10000, -20000);
  for (double angle : {0.0, 30.0, 90.0, 135.0, 200.0, 315.0}) {
    SCOPED_TRACE(angle);
    // Corner order is top left, top right, bottom right, bottom left before turning. The result
    // must keep it, so corner 0 to 1 stays the width and 1 to 2 the height.
    std::array<TFloatPoint, 4> corners = {Pt(c.X - 2000, c.Y + 1000), Pt(c.X + 2000, c.Y + 1000),
                                          Pt(c.X + 2000, c.Y - 1000), Pt(c.X - 2000, c.Y - 1000)};
    for (TFloatPoint& p : corners) p = Clockwise(p, c, angle);
    const auto r = RotatedRectCorners(corners, 6000, 3000);
    const std::array<TFloatPoint, 4> expected = {
        Clockwise(Pt(c.X - 3000, c.Y + 1500), c, angle), Clockwise(Pt(c.X + 3000, c.Y + 1500), c, angle),
        Clockwise(Pt(c.X + 3000, c.Y - 1500), c, angle), Clockwise(Pt(c.X - 3000, c.Y - 1500), c, angle)};
    for (int i = 0; i < 4; ++i) {
      // Floats near 20000 are about 0.002 apart, so 0.01 leaves room for a few roundings.
      EXPECT_NEAR(r[i].X, expected[i].X, 0.01) << "corner " << i;
      EXPECT_NEAR(r[i].Y, expected[i].Y, 0.01) << "corner " << i;
    }
    EXPECT_NEAR(Dist(r[0], r[1]), 6000, 0.01);
    EXPECT_NEAR(Dist(r[1], r[2]), 3000, 0.01);
  }
}

// Touching counts as a hit, even at a shared end. Parallel, collinear and zero-length segments
// have no single crossing and report none, even where they overlap.
TEST(SegmentIntersection, Table) {
  struct Case {
    const char* name;
    TFloatPoint a1, a2, b1, b2;
    bool hit;
    TFloatPoint at;
  };
  const Case cases[] = {
      {"cross", Pt(0, 0), Pt(10, 10), Pt(0, 10), Pt(10, 0), true, Pt(5, 5)},
      {"T junction", Pt(0, 0), Pt(10, 0), Pt(4, 0), Pt(4, 7), true, Pt(4, 0)},
      {"shared end", Pt(0, 0), Pt(10, 0), Pt(10, 0), Pt(10, 5), true, Pt(10, 0)},
      {"off the end of A", Pt(0, 0), Pt(10, 0), Pt(11, -1), Pt(11, 1), false, {}},
      {"off the end of B", Pt(0, 0), Pt(10, 0), Pt(5, 1), Pt(5, 3), false, {}},
      {"parallel", Pt(0, 0), Pt(10, 0), Pt(0, 1), Pt(10, 1), false, {}},
      {"collinear overlap", Pt(0, 0), Pt(10, 0), Pt(5, 0), Pt(15, 0), false, {}},
      {"point segment", Pt(0, 0), Pt(10, 0), Pt(5, 0), Pt(5, 0), false, {}},
      {"skew", Pt(-3, 1), Pt(7, 6), Pt(2, -4), Pt(2, 9), true, Pt(2, 3.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected point is (-99, -99), so a hit that leaves the output unwritten fails the checks
    // below.
    TFloatPoint at = Pt(-99, -99);
    ASSERT_EQ(SegmentIntersection(c.a1, c.a2, c.b1, c.b2, at), c.hit);
    if (c.hit) {
      EXPECT_NEAR(at.X, c.at.X, 1e-4);
      EXPECT_NEAR(at.Y, c.at.Y, 1e-4);
    }
  }
}

// Direction of spoke bit k: 45 degrees per bit clockwise from +y (y up).
std::pair<int, int> SpokeDir(int bit) {
  // Doubling before rounding gives whole numbers that differ for the eight bits: bit 0 is (0, 2),
  // bit 1 is (1, 1), bit 2 is (2, 0). Rounding also absorbs residues such as cos(Pi / 2).
  const double t = bit * Pi / 4;
  return {int(std::lround(std::sin(t) * 2)), int(std::lround(std::cos(t) * 2))};
}

// Inverse of SpokeDir by search. Flips and 45 degree turns of a spoke land on another spoke, so
// the shifts below never get the -1.
int BitOfDir(std::pair<int, int> d) {
  for (int bit = 0; bit < 8; ++bit) {
    if (SpokeDir(bit) == d) return bit;
  }
  return -1;
}

TEST(SpokeBytes, PermutationsOverAllBytes) {
  // Mirroring twice or rotating eight times must restore each byte, and an unchanged bit count
  // shows that no spoke is lost or merged.
  for (int v = 0; v < 256; ++v) {
    const uint8_t b = uint8_t(v);
    SCOPED_TRACE(v);
    EXPECT_EQ(MirrorLayerBitsA(MirrorLayerBitsA(b)), b);
    EXPECT_EQ(MirrorLayerBitsB(MirrorLayerBitsB(b)), b);
    EXPECT_EQ(std::popcount(MirrorLayerBitsA(b)), std::popcount(b));
    EXPECT_EQ(std::popcount(MirrorLayerBitsB(b)), std::popcount(b));
    EXPECT_EQ(std::popcount(RotateLayerByte(b)), std::popcount(b));
    uint8_t r = b;
    for (int i = 0; i < 8; ++i) r = RotateLayerByte(r);
    EXPECT_EQ(r, b);
  }
  EXPECT_EQ(RotateLayerByte(0x01), 0x02);
  EXPECT_EQ(RotateLayerByte(0x80), 0x01);
  EXPECT_EQ(RotateLayerByte(0x55), 0xAA);
}

TEST(SpokeBytes, MirrorsAndRotationMoveDirectionsGeometrically) {
  for (int bit = 0; bit < 8; ++bit) {
    SCOPED_TRACE(bit);
    const auto [x, y] = SpokeDir(bit);
    // A flips y (mirror about the horizontal axis), B flips x.
    EXPECT_EQ(MirrorLayerBitsA(uint8_t(1 << bit)), 1 << BitOfDir({x, -y}));
    // Bit 1 points to (1, 1): A sends it to (1, -1), bit 3, and B to (-1, 1), bit 7.
    EXPECT_EQ(MirrorLayerBitsB(uint8_t(1 << bit)), 1 << BitOfDir({-x, y}));
    // One bit further is 45 degrees further clockwise.
    const double t = (bit + 1) * Pi / 4;
    const std::pair<int, int> next{int(std::lround(std::sin(t) * 2)),
                                   int(std::lround(std::cos(t) * 2))};
    EXPECT_EQ(RotateLayerByte(uint8_t(1 << bit)), 1 << BitOfDir(next));
  }
}

TEST(Colours, LayerColorAndBackground) {
  TContext ctx;
  // Each entry gets its own colour, none of them white, so a wrong index shows up.
  for (int i = 0; i < 12; ++i) ctx.LayerColors[std::size_t(i)] = TColor(0x010101 * (i + 1));
  for (int layer = 1; layer <= 7; ++layer) {
    EXPECT_EQ(LayerColor(ctx, layer), ctx.LayerColors[std::size_t(layer)]) << layer;
  }
  // Entries 0, 8 and 11 exist in the table, yet only layers 1 to 7 have a colour of their own;
  // other numbers give white.
  for (int layer : {0, 8, 11, -1, 255}) EXPECT_EQ(LayerColor(ctx, layer), 0xFFFFFFu) << layer;

  EXPECT_EQ(InvertColor(0x00000000), 0x00FFFFFFu);
  // The top byte is cleared, not inverted.
  EXPECT_EQ(InvertColor(0xFF123456), 0x00EDCBA9u);

  struct Case {
    TColor background;
    bool dark;
  };
  // The two MakeColor entries differ by one step in a single component and fall on opposite sides
  // of the dark limit.
  const Case cases[] = {{0x000000, true},  {0xFFFFFF, false}, {MakeColor(127, 128, 127), true},
                        {MakeColor(128, 128, 127), false}, {0x0000FF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.background);
    ctx.LayerColors[0] = c.background;
    EXPECT_EQ(IsDarkBackground(ctx), c.dark);
    EXPECT_EQ(HighlightColor(ctx), c.dark ? 0xFFAAFFu : 0xFF00FFu);
  }
}

// The default locale outlives a test, so TearDown resets it even after a failed check or a test
// that switched to German.
class FormatLengthTest : public testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(FormatLengthTest, Table) {
  struct Case {
    double value;
    bool mil;
    int decimals;
    const char* text;
  };
  // 10000 units make 1 mm and 254 make 1 mil; -1 decimals means three for mm and one for mil.
  // Rounding to six significant digits comes first: 9999996 is 999.9996 mm, becomes 1000.00 and is
  // padded to 1000.000.
  const Case cases[] = {
      {12700, false, -1, "1.270 mm"},
      {12700, true, -1, "50.0 mil"},
      {0, false, -1, "0.000 mm"},
      {0, true, -1, "0.0 mil"},
      {-12700, false, -1, "-1.270 mm"},
      {-1, false, -1, "0.000 mm"},  // no "-0.000"
      {254, true, -1, "1.0 mil"},
      {12345678, false, -1, "1234.570 mm"},  // six significant digits, then padded
      {123456789, false, 5, "12345.70000 mm"},
      {12345678, false, 0, "1235 mm"},
      {12700, false, 2, "1.27 mm"},
      {12700, false, 0, "1 mm"},
      {15000, false, 0, "2 mm"},
      {1000000000, true, -1, "3937010.0 mil"},
      {1000000000, true, 0, "3937010 mil"},
      {9999996, false, 3, "1000.000 mm"},
      {5, false, 4, "0.0005 mm"},
      {25400, true, 3, "100.000 mil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << (c.mil ? " mil " : " mm ") << c.decimals);
    TContext ctx;
    ctx.UseMil = c.mil;
    EXPECT_EQ(FormatLength(ctx, c.value, c.decimals), c.text);
  }
}

TEST_F(FormatLengthTest, UsesTheLocalesDecimalSeparator) {
  const QLocale german(QLocale::German, QLocale::Germany);
  if (german.decimalPoint() != QStringLiteral(",")) GTEST_SKIP() << "no comma locale";
  QLocale::setDefault(german);
  TContext ctx;
  EXPECT_EQ(FormatLength(ctx, 12700), "1,270 mm");
  EXPECT_EQ(FormatLength(ctx, 12345678), "1234,570 mm");  // no group separators
  ctx.UseMil = true;
  EXPECT_EQ(FormatLength(ctx, 12700), "50,0 mil");
  EXPECT_EQ(FormatLength(ctx, 12700, 0), "50 mil");
}

TEST(FileSizeOf, SizeMissingFileAndDirectory) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvane_filesize_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "data.bin";
  {
    // The inner scope closes the stream, which flushes all 1234 bytes before the size is read.
    std::ofstream out(file, std::ios::binary);
    out << std::string(1234, 'x');
  }
  EXPECT_EQ(FileSizeOf(file.string()), 1234);
  // A directory counts as size 0, whereas a missing path throws.
  EXPECT_EQ(FileSizeOf(dir.string()), 0);
  EXPECT_THROW(FileSizeOf((dir / "missing.bin").string()), std::system_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
