// The plain blend taking its covers (row by row from a cover box, or one
// span) gives the pixels of the plain span blend and leaves every cover it
// used zero and every byte past them as it was.

#include "platform/plain_blend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct TPicture {
  int W, H;
  std::vector<uint8_t> Bgra;
  uint8_t* Row(int y) { return Bgra.data() + std::size_t(y) * std::size_t(W) * 4; }
};

// Opaque pixels of every shade, now and then one that is not (those are
// blended one at a time).
TPicture Picture(int w, int h, std::mt19937& rnd) {
  TPicture p{w, h, std::vector<uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
  for (std::size_t i = 0; i < p.Bgra.size(); ++i) p.Bgra[i] = uint8_t(rnd());
  for (std::size_t i = 3; i < p.Bgra.size(); i += 4) p.Bgra[i] = rnd() % 17 == 0 ? uint8_t(rnd()) : 255;
  return p;
}

uint8_t Cover(std::mt19937& rnd) {
  switch (rnd() % 4) {
    case 0: return 0;
    case 1: return 255;
    default: return uint8_t(rnd());
  }
}

TEST(PlainBlend, TakenRowsGiveTheSpanBlendAndLeaveTheCoversZero) {
  std::mt19937 rnd(7);
  for (int round = 0; round < 300; ++round) {
    const TAggRgba colour{uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), round % 3 ? uint8_t(255) : uint8_t(rnd())};
    const int w = 40, h = 12;
    TPicture got = Picture(w, h, rnd);
    TPicture want = got;
    // Boxes narrow (a track down the picture) and wide, some ending at the
    // picture's right edge, where a group of eight has no room.
    const int bw = 1 + int(rnd() % (round % 2 ? 8 : 30)), bh = 1 + int(rnd() % h);
    const int bx = rnd() % 3 == 0 ? w - bw : int(rnd() % unsigned(w - bw + 1));
    const int by = int(rnd() % unsigned(h - bh + 1));
    std::vector<uint8_t> covers(std::size_t(bw) * std::size_t(bh) + 7, 0);
    std::vector<int> first(static_cast<std::size_t>(bh)), last(static_cast<std::size_t>(bh));
    for (int y = 0; y < bh; ++y) {
      int a = int(rnd() % unsigned(bw)), b = int(rnd() % unsigned(bw));
      if (a > b) std::swap(a, b);
      if (rnd() % 5 == 0) std::swap(a, b);  // an empty row
      first[std::size_t(y)] = a;
      last[std::size_t(y)] = b;
      for (int x = a; x <= b; ++x) covers[std::size_t(y) * std::size_t(bw) + std::size_t(x)] = Cover(rnd);
    }
    const uint8_t slack[7] = {9, 8, 7, 6, 5, 4, 3};
    std::memcpy(covers.data() + covers.size() - 7, slack, 7);
    for (int y = 0; y < bh; ++y) {
      const int a = first[std::size_t(y)], b = last[std::size_t(y)];
      if (a > b) continue;
      BlendPlainSpan(want.Row(by + y) + std::size_t(bx + a) * 4, &covers[std::size_t(y) * std::size_t(bw) + std::size_t(a)],
                     b - a + 1, colour, w - bx - a);
    }
    TPlainBlend(colour).TakeRows(got.Bgra.data(), std::ptrdiff_t(w) * 4, w,
                                 TCoverRows{bx, by, bw, bh, covers.data(), first.data(), last.data()});
    ASSERT_EQ(got.Bgra, want.Bgra) << "round " << round;
    for (std::size_t i = 0; i + 7 < covers.size(); ++i) ASSERT_EQ(covers[i], 0) << "round " << round << " cover " << i;
    ASSERT_EQ(0, std::memcmp(covers.data() + covers.size() - 7, slack, 7)) << "round " << round;
  }
}

TEST(PlainBlend, ATakenSpanKeepsTheBytesPastIt) {
  std::mt19937 rnd(11);
  for (int n = 1; n <= 21; ++n) {
    const TAggRgba colour{200, 30, 90, n % 2 ? uint8_t(255) : uint8_t(120)};
    TPicture got = Picture(32, 1, rnd);
    TPicture want = got;
    std::vector<uint8_t> covers(std::size_t(n) + 3);
    for (int k = 0; k < n; ++k) covers[std::size_t(k)] = Cover(rnd);
    covers[std::size_t(n)] = 1;
    covers[std::size_t(n) + 1] = 2;
    covers[std::size_t(n) + 2] = 3;
    BlendPlainSpan(want.Bgra.data(), covers.data(), n, colour, 32);
    TPlainBlend(colour).TakeSpan(got.Bgra.data(), covers.data(), n, 32);
    EXPECT_EQ(got.Bgra, want.Bgra) << n;
    EXPECT_EQ(std::vector<uint8_t>(covers.begin(), covers.begin() + n), std::vector<uint8_t>(std::size_t(n), 0)) << n;
    EXPECT_EQ((std::vector<uint8_t>(covers.begin() + n, covers.end())), (std::vector<uint8_t>{1, 2, 3})) << n;
  }
}

// The formula of the scanline renderer's plain blend for one pixel.
std::array<uint8_t, 4> Reference(const uint8_t* p, TAggRgba c, int cover) {
  auto multiply = [](int a, int b) {
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
  };
  auto lerp = [](int from, int to, int a) {
    const int t = (to - from) * a + 128 - (from > to);
    return from + (((t >> 8) + t) >> 8);
  };
  if (cover == 0) return {p[0], p[1], p[2], p[3]};
  if (c.A == 255 && cover == 255) return {c.B, c.G, c.R, 255};
  const int a = multiply(c.A, cover);
  return {uint8_t(lerp(p[0], c.B, a)), uint8_t(lerp(p[1], c.G, a)), uint8_t(lerp(p[2], c.R, a)),
          uint8_t(p[3] + a - multiply(p[3], a))};
}

// Runs of the same pixels under the same covers (a board's background under
// a track) are blended once and repeated; a pixel or a cover that differs
// must still be blended for itself.
TEST(PlainBlend, RepeatedPixelsAndCoversGiveTheFormula) {
  std::mt19937 rnd(19);
  for (int round = 0; round < 200; ++round) {
    const TAggRgba colour{uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), round % 2 ? uint8_t(255) : uint8_t(rnd())};
    const int n = 8 + int(rnd() % 60);
    const uint8_t background[4] = {uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), 255};
    TPicture pic{n, 2, std::vector<uint8_t>(std::size_t(n) * 8)};
    for (int k = 0; k < 2 * n; ++k) std::memcpy(&pic.Bgra[std::size_t(k) * 4], background, 4);
    // Now and then one pixel a shade off, in one channel.
    if (round % 3 == 0) pic.Bgra[std::size_t(rnd() % unsigned(2 * n)) * 4 + rnd() % 3] ^= 1;
    const TPicture before = pic;
    std::vector<uint8_t> covers(std::size_t(n) * 2 + 7, 0);
    const uint8_t pattern[4] = {Cover(rnd), Cover(rnd), Cover(rnd), Cover(rnd)};
    for (int k = 0; k < 2 * n; ++k) covers[std::size_t(k)] = rnd() % 11 == 0 ? Cover(rnd) : pattern[k % 4];
    const std::vector<uint8_t> given = covers;
    const int first[2] = {0, 0}, last[2] = {n - 1, n - 1};
    TPlainBlend(colour).TakeRows(pic.Bgra.data(), std::ptrdiff_t(n) * 4, n,
                                 TCoverRows{0, 0, n, 2, covers.data(), first, last});
    for (int k = 0; k < 2 * n; ++k) {
      const auto want = Reference(&before.Bgra[std::size_t(k) * 4], colour, given[std::size_t(k)]);
      const auto got = std::array<uint8_t, 4>{pic.Bgra[std::size_t(k) * 4], pic.Bgra[std::size_t(k) * 4 + 1],
                                              pic.Bgra[std::size_t(k) * 4 + 2], pic.Bgra[std::size_t(k) * 4 + 3]};
      ASSERT_EQ(got, want) << "round " << round << " pixel " << k;
    }
  }
}

}  // namespace
