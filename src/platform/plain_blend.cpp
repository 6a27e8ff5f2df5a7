#include "platform/plain_blend.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVANE_BLEND_SIMD 1
#endif

namespace {

uint8_t Multiply(unsigned a, unsigned b) {
  const unsigned t = a * b + 128;
  return uint8_t(((t >> 8) + t) >> 8);
}

uint8_t Lerp(int p, int q, int a) {
  const int t = (q - p) * a + 128 - (p > q);
  return uint8_t(p + (((t >> 8) + t) >> 8));
}

// One pixel of any alpha.
void BlendPixel(uint8_t* p, TAggRgba c, uint8_t cover) {
  if (c.A == 255 && cover == 255) {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
    p[3] = 255;
    return;
  }
  const int alpha = Multiply(c.A, cover);
  p[0] = Lerp(p[0], c.B, alpha);
  p[1] = Lerp(p[1], c.G, alpha);
  p[2] = Lerp(p[2], c.R, alpha);
  p[3] = uint8_t(p[3] + alpha - Multiply(p[3], unsigned(alpha)));
}

// The low k bytes of a word of four covers (k 0..4).
constexpr uint32_t KeepLow[5] = {0, 0xFFu, 0xFFFFu, 0xFFFFFFu, 0xFFFFFFFFu};

// Covers i.. of a span of n, four of them, without reading past n.
uint32_t FourCovers(const uint8_t* covers, int i, int n) {
  uint32_t four = 0;
  if (i + 4 <= n) {
    std::memcpy(&four, covers + i, 4);
    return four;
  }
  switch (n - i) {
    case 3: four |= uint32_t(covers[i + 2]) << 16; [[fallthrough]];
    case 2: four |= uint32_t(covers[i + 1]) << 8; [[fallthrough]];
    case 1: four |= covers[i]; break;
    default: break;
  }
  return four;
}

bool HasWideBlend() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

#if defined(KORVANE_BLEND_SIMD)

// ((t >> 8) + t) >> 8 for t up to 65535 - 255 is (t * 257) >> 16: t + t / 256
// and t + floor(t / 256) never lie on two sides of a multiple of 256.
inline __m128i Div255(__m128i t) { return _mm_mulhi_epu16(t, _mm_set1_epi16(257)); }

// Channels p16 moved towards q16 by the alphas a16 (16-bit lanes) in AGG's
// integer steps: t = (q - p) a + 128 - (p > q), p + ((t >> 8) + t) >> 8.
// Where p > q the same steps run on 255 - p and 255 - q and the result is
// turned back, which gives the same value (tested for every p, q and a) and
// keeps every step within 16 unsigned bits.
inline __m128i LerpLanes(__m128i p16, __m128i q16, __m128i a16) {
  const __m128i flip = _mm_and_si128(_mm_cmpgt_epi16(p16, q16), _mm_set1_epi16(0xFF));
  const __m128i pp = _mm_xor_si128(p16, flip), qq = _mm_xor_si128(q16, flip);
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(qq, pp), a16), _mm_set1_epi16(128));
  return _mm_xor_si128(_mm_add_epi16(pp, Div255(t)), flip);
}

// The last four pixels blended and what they became: most of a board is one
// background colour, and the rows of a track down it, or the groups along
// one across it, meet the same pixels with the same covers again and again.
struct TQuadMemo {
  __m128i In = _mm_set1_epi32(0);
  __m128i Out = _mm_set1_epi32(0);
  uint32_t Four = 0;  // no group of covers 0 is ever blended
};

// Four pixels at at, their covers in four (one byte each). False, doing
// nothing, when one of the pixels is not opaque.
inline bool BlendQuad(uint8_t* at, uint32_t four, __m128i q16, __m128i alpha, bool opaque, TQuadMemo& memo) {
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if (four == memo.Four && _mm_movemask_epi8(_mm_cmpeq_epi8(px, memo.In)) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), memo.Out);
    return true;
  }
  if ((_mm_movemask_epi8(_mm_cmpeq_epi8(px, _mm_set1_epi8(-1))) & 0x8888) != 0x8888) return false;
  const __m128i zero = _mm_setzero_si128();
  __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);
  if (!opaque) a = Div255(_mm_add_epi16(_mm_mullo_epi16(a, alpha), _mm_set1_epi16(128)));
  const __m128i pairs = _mm_unpacklo_epi16(a, a);
  const __m128i first = LerpLanes(_mm_unpacklo_epi8(px, zero), q16, _mm_unpacklo_epi32(pairs, pairs));
  const __m128i last = LerpLanes(_mm_unpackhi_epi8(px, zero), q16, _mm_unpackhi_epi32(pairs, pairs));
  const __m128i out = _mm_packus_epi16(first, last);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), out);
  memo.In = px;
  memo.Out = out;
  memo.Four = four;
  return true;
}

// One colour's constants for groups of four, and the last group's memo.
struct TQuads {
  TQuads(TAggRgba c, uint32_t solidPixel)
      : Q16(_mm_set_epi16(255, c.R, c.G, c.B, 255, c.R, c.G, c.B)),
        Alpha(_mm_set1_epi16(c.A)),
        Solid(_mm_set1_epi32(int(solidPixel))),
        C(c),
        Opaque(c.A == 255) {}

  // Four pixels at at by the covers in four, of which the first n count:
  // none, a whole group of an opaque colour, the group at once, or pixel by
  // pixel where one is not opaque.
  // Inlined, so that the constants and the memo stay in registers.
  [[gnu::always_inline]] void Blend(uint8_t* at, uint32_t four, int n) {
    if (four == 0) return;
    if (four == ~0u && Opaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), Solid);
      return;
    }
    if (BlendQuad(at, four, Q16, Alpha, Opaque, Memo)) return;
    for (int k = 0; k < 4 && k < n; ++k) {
      const uint8_t cover = uint8_t(four >> (8 * k));
      if (cover) BlendPixel(at + 4 * k, C, cover);
    }
  }

  const __m128i Q16, Alpha, Solid;
  const TAggRgba C;
  const bool Opaque;
  TQuadMemo Memo;
};

// LerpLanes on sixteen lanes.
__attribute__((target("avx2"))) inline __m256i LerpLanes8(__m256i p16, __m256i q16, __m256i a16) {
  const __m256i flip = _mm256_and_si256(_mm256_cmpgt_epi16(p16, q16), _mm256_set1_epi16(0xFF));
  const __m256i pp = _mm256_xor_si256(p16, flip), qq = _mm256_xor_si256(q16, flip);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(qq, pp), a16), _mm256_set1_epi16(128));
  return _mm256_xor_si256(_mm256_add_epi16(pp, _mm256_mulhi_epu16(t, _mm256_set1_epi16(257))), flip);
}

// One colour's constants for groups of eight, and the last group's memo (as
// TQuadMemo).
struct TOcts {
  __m256i Q16, Solid, MemoIn, MemoOut;
  uint64_t MemoEight;
  int16_t A;
  bool Opaque;
};

__attribute__((target("avx2"))) inline TOcts MakeOcts(TAggRgba c, uint32_t solidPixel) {
  return {_mm256_set_epi16(255, c.R, c.G, c.B, 255, c.R, c.G, c.B, 255, c.R, c.G, c.B, 255, c.R, c.G, c.B),
          _mm256_set1_epi32(int(solidPixel)), _mm256_setzero_si256(), _mm256_setzero_si256(), 0, int16_t(c.A),
          c.A == 255};
}

// Eight pixels at at by the covers in eight (one byte each, not all zero).
// False, doing nothing, when one of the pixels is not opaque.
__attribute__((target("avx2"), always_inline)) inline bool BlendEight(uint8_t* at, uint64_t eight, TOcts& o) {
  if (eight == ~uint64_t(0) && o.Opaque) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), o.Solid);
    return true;
  }
  const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if (eight == o.MemoEight && unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(px, o.MemoIn))) == 0xFFFFFFFFu) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), o.MemoOut);
    return true;
  }
  const __m256i zero = _mm256_setzero_si256();
  if ((unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(px, _mm256_set1_epi8(-1)))) & 0x88888888u) != 0x88888888u) {
    return false;
  }
  // Each pixel's alpha over its four channels; the unpacks work within the
  // halves of the register, so the first half holds pixels 0, 1 and 4, 5,
  // the second 2, 3 and 6, 7.
  __m128i a = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(int64_t(eight)));
  if (!o.Opaque) {
    a = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(o.A)), _mm_set1_epi16(128)),
                        _mm_set1_epi16(257));
  }
  const __m128i lo = _mm_unpacklo_epi16(a, a), hi = _mm_unpackhi_epi16(a, a);
  const __m256i first = _mm256_set_m128i(_mm_unpacklo_epi32(hi, hi), _mm_unpacklo_epi32(lo, lo));
  const __m256i last = _mm256_set_m128i(_mm_unpackhi_epi32(hi, hi), _mm_unpackhi_epi32(lo, lo));
  const __m256i r1 = LerpLanes8(_mm256_unpacklo_epi8(px, zero), o.Q16, first);
  const __m256i r2 = LerpLanes8(_mm256_unpackhi_epi8(px, zero), o.Q16, last);
  const __m256i out = _mm256_packus_epi16(r1, r2);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
  o.MemoIn = px;
  o.MemoOut = out;
  o.MemoEight = eight;
  return true;
}

// Eight pixels at a time where the processor has them: groups of eight whole
// covers from i on while i + 8 <= n and the row has room. Returns where it
// stopped; pixels it cannot take (not opaque) are left to the caller's
// four-at-a-time loop by stopping there.
template <bool Take>
__attribute__((target("avx2"))) int RunWide(uint8_t* p, uint8_t* covers, int i, int n, int room,
                                            TAggRgba c, uint32_t solidPixel) {
  TOcts o = MakeOcts(c, solidPixel);
  for (; i + 8 <= n && i + 8 <= room; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, covers + i, 8);
    if (eight == 0) continue;
    if (!BlendEight(p + i * 4, eight, o)) break;
    if (Take) std::memset(covers + i, 0, 8);
  }
  return i;
}

// The covers of up to eight pixels of a cover row, n of them (1..8), taken:
// those past n are someone else's and kept.
inline uint64_t TakeEight(uint8_t* covers, int n) {
  uint64_t word;
  std::memcpy(&word, covers, 8);
  const uint64_t keep = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
  const uint64_t eight = word & keep;
  word &= ~keep;
  std::memcpy(covers, &word, 8);
  return eight;
}

// Columns lo .. hi of one row of a cover box, eight pixels at a time, the
// last group masked to the part; coverRow and pixelRow are the row's first
// cover and the picture's pixel under it. Pixels not opaque, and the end of
// a picture too narrow for a group, go the way of any span.
__attribute__((target("avx2"), always_inline)) inline void TakeRowPartWide(const TPlainBlend& blend, uint8_t* coverRow,
                                                                         uint8_t* pixelRow, int room0, int lo, int hi,
                                                                         TOcts& o) {
  uint8_t* covers = coverRow + lo;
  uint8_t* p = pixelRow + std::ptrdiff_t(lo) * 4;
  const int n = hi - lo + 1, room = room0 - lo;
  int i = 0;
  for (; i < n && i + 8 <= room; i += 8) {
    const int m = std::min(8, n - i);
    uint64_t eight;
    std::memcpy(&eight, covers + i, 8);
    if (m < 8) eight &= (uint64_t(1) << (8 * m)) - 1;
    if (eight == 0) continue;
    if (!BlendEight(p + i * 4, eight, o)) break;
    TakeEight(covers + i, m);
  }
  if (i < n) blend.TakeSpan(p + i * 4, covers + i, n - i, room - i);
}

// Only plain values cross into the functions built for the wider registers:
// a vector argument would change the calling convention.
__attribute__((target("avx2"))) void TakeRowsWide(const TPlainBlend& blend, TAggRgba c, uint32_t solidPixel,
                                                  uint8_t* bits, std::ptrdiff_t stride, int w, const TCoverRows& rows) {
  TOcts o = MakeOcts(c, solidPixel);
  uint8_t* coverRow = rows.Covers;
  uint8_t* pixelRow = bits + std::ptrdiff_t(rows.Y) * stride + std::ptrdiff_t(rows.X) * 4;
  // Pixels of a row from the box's left edge to the picture's right one.
  const int room = w - rows.X;
  for (int y = 0; y < rows.H; ++y, coverRow += rows.W, pixelRow += stride) {
    const int lo = rows.First[y], hi = rows.Last[y];
    if (lo > hi) continue;
    const bool gap = rows.GapFirst && rows.GapFirst[y] <= rows.GapLast[y];
    if (!gap) {
      // A narrow row whose group of eight stays in its row and the picture:
      // the covers past its last are zeros, so the group is taken whole.
      if (hi - lo < 8 && lo + 8 <= rows.W && lo + 8 <= room) {
        uint8_t* covers = coverRow + lo;
        uint64_t eight;
        std::memcpy(&eight, covers, 8);
        if (eight == 0) continue;
        uint8_t* p = pixelRow + std::ptrdiff_t(lo) * 4;
        if (BlendEight(p, eight, o)) {
          std::memset(covers, 0, 8);
        } else {
          blend.TakeSpan(p, covers, hi - lo + 1, room - lo);
        }
        continue;
      }
      TakeRowPartWide(blend, coverRow, pixelRow, room, lo, hi, o);
      continue;
    }
    if (lo < rows.GapFirst[y]) TakeRowPartWide(blend, coverRow, pixelRow, room, lo, std::min(hi, rows.GapFirst[y] - 1), o);
    if (hi > rows.GapLast[y]) TakeRowPartWide(blend, coverRow, pixelRow, room, std::max(lo, rows.GapLast[y] + 1), hi, o);
  }
}

// Separable covers eight at a time: int(min(Col[i] 255 k, 255) + 0.5) as the
// four-at-a-time reckoning gives them, packed to bytes.
__attribute__((target("avx2"), always_inline)) inline uint64_t EightCovers(const float* col, __m256 scale) {
  const __m256 c = _mm256_add_ps(_mm256_min_ps(_mm256_mul_ps(_mm256_loadu_ps(col), scale), _mm256_set1_ps(255.0f)),
                                 _mm256_set1_ps(0.5f));
  const __m256i ci = _mm256_cvttps_epi32(c);
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(ci), _mm256_extracti128_si256(ci, 1));
  return uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(words, _mm_setzero_si128())));
}

// TakeSeparable where eight pixels go at a time; false, having done
// nothing, for a box whose groups of eight do not fit the row.
__attribute__((target("avx2"))) bool TakeSeparableWide(TAggRgba c, uint32_t solidPixel, uint8_t* bits,
                                                       std::ptrdiff_t stride, int w, const TSeparableCovers& sc) {
  const int room = w - sc.X;
  // Whole groups of eight only (the factors past W are zeros).
  if (room < (sc.W + 7) / 8 * 8) return false;
  TOcts o = MakeOcts(c, solidPixel);
  uint8_t* p = bits + std::ptrdiff_t(sc.Y) * stride + std::ptrdiff_t(sc.X) * 4;
  for (int j = 0; j < sc.H; ++j, p += stride) {
    const float k = sc.Row[j];
    if (!(k > 0)) continue;
    const __m256 scale = _mm256_set1_ps(255.0f * k);
    for (int i = 0; i < sc.W; i += 8) {
      const uint64_t eight = EightCovers(sc.Col + i, scale);
      if (eight == 0 || BlendEight(p + i * 4, eight, o)) continue;
      for (int q = 0; q < 8 && i + q < sc.W; ++q) {
        const uint8_t cover = uint8_t(eight >> (8 * q));
        if (cover) BlendPixel(p + (i + q) * 4, c, cover);
      }
    }
  }
  return true;
}

#endif

}  // namespace

TPlainBlend::TPlainBlend(TAggRgba colour)
    : C_(colour),
      Solid_(0xFF000000u | (unsigned(colour.R) << 16) | (unsigned(colour.G) << 8) | colour.B),
      Wide_(HasWideBlend()) {}

template <bool Take>
void TPlainBlend::Run(uint8_t* p, uint8_t* covers, int n, int room) const {
  const TAggRgba c = C_;
  int i = 0;
#if defined(KORVANE_BLEND_SIMD)
  // Spans long enough for eight at a time start so.
  if (Wide_ && n >= 8) i = RunWide<Take>(p, covers, 0, n, room, c, Solid_);
  TQuads quads(c, Solid_);
  // A short last group is done the same way when the row has room for the
  // whole group: the pixels past the span get cover 0, which leaves them as
  // they are (tested).
  const int groups = room >= (n + 3) / 4 * 4 ? (n + 3) / 4 * 4 : n / 4 * 4;
  for (; i < groups; i += 4) {
    uint32_t four;
    if (Take) {
      // The bytes past the span belong to someone else: kept, not used.
      uint32_t word;
      std::memcpy(&word, covers + i, 4);
      const uint32_t keep = i + 4 <= n ? ~0u : KeepLow[n - i];
      four = word & keep;
      word &= ~keep;
      std::memcpy(covers + i, &word, 4);
    } else {
      four = FourCovers(covers, i, n);
    }
    quads.Blend(p + i * 4, four, n - i);
  }
#endif
  for (; i < n; ++i) {
    if (covers[i]) BlendPixel(p + i * 4, c, covers[i]);
    if (Take) covers[i] = 0;
  }
}

void TPlainBlend::TakeRows(uint8_t* bits, std::ptrdiff_t stride, int w, const TCoverRows& rows) const {
#if defined(KORVANE_BLEND_SIMD)
  if (Wide_) {
    TakeRowsWide(*this, C_, Solid_, bits, stride, w, rows);
    return;
  }
  TQuads quads(C_, Solid_);
#endif
  // Columns lo .. hi of row y; inlined (the quads stay in registers).
  auto take = [&](int y, int lo, int hi) __attribute__((always_inline)) {
    uint8_t* covers = rows.Covers + std::ptrdiff_t(y) * rows.W + lo;
    const int x = rows.X + lo, n = hi - lo + 1;
    uint8_t* p = bits + std::ptrdiff_t(rows.Y + y) * stride + std::ptrdiff_t(x) * 4;
#if defined(KORVANE_BLEND_SIMD)
    // A narrow shape (a track down the picture, a side of a ring) is one or
    // two groups of four a row.
    if (n <= 8 && w - x >= 8) {
      const uint64_t eight = TakeEight(covers, n);
      quads.Blend(p, uint32_t(eight), 4);
      quads.Blend(p + 16, uint32_t(eight >> 32), 4);
      return;
    }
#endif
    Run<true>(p, covers, n, w - x);
  };
  for (int y = 0; y < rows.H; ++y) {
    const int lo = rows.First[y], hi = rows.Last[y];
    if (lo > hi) continue;
    const bool gap = rows.GapFirst && rows.GapFirst[y] <= rows.GapLast[y];
    if (!gap) {
      take(y, lo, hi);
      continue;
    }
    if (lo < rows.GapFirst[y]) take(y, lo, std::min(hi, rows.GapFirst[y] - 1));
    if (hi > rows.GapLast[y]) take(y, std::max(lo, rows.GapLast[y] + 1), hi);
  }
}

void TPlainBlend::TakeSeparable(uint8_t* bits, std::ptrdiff_t stride, int w, const TSeparableCovers& sc) const {
  const TAggRgba c = C_;
  const int room = w - sc.X;
#if defined(KORVANE_BLEND_SIMD)
  if (Wide_ && TakeSeparableWide(c, Solid_, bits, stride, w, sc)) return;
  TQuads quads(c, Solid_);
  const __m128 top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
  // Covers of four pixels from their column factors and the row's 255 k.
  auto four = [&](__m128 col, __m128 scale) {
    const __m128i ci = _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_mul_ps(col, scale), top), half));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(ci, ci), _mm_setzero_si128())));
  };
  if (sc.W <= 8 && room >= 8) {
    // A narrow box (a track down the picture): the row's covers from two
    // registers of column factors, one or two groups of four.
    const __m128 col0 = _mm_loadu_ps(sc.Col), col1 = _mm_loadu_ps(sc.Col + 4);
    const bool two = sc.W > 4;  // else the second group's factors are zeros
    for (int j = 0; j < sc.H; ++j) {
      const float k = sc.Row[j];
      if (!(k > 0)) continue;
      const __m128 scale = _mm_set1_ps(255.0f * k);
      uint8_t* p = bits + std::ptrdiff_t(sc.Y + j) * stride + std::ptrdiff_t(sc.X) * 4;
      quads.Blend(p, four(col0, scale), 4);
      if (two) quads.Blend(p + 16, four(col1, scale), 4);
    }
    return;
  }
#endif
  for (int j = 0; j < sc.H; ++j) {
    const float k = sc.Row[j];
    if (!(k > 0)) continue;
    const float f = 255.0f * k;
    uint8_t* p = bits + std::ptrdiff_t(sc.Y + j) * stride + std::ptrdiff_t(sc.X) * 4;
    int i = 0;
#if defined(KORVANE_BLEND_SIMD)
    // Four covers at a time from the factors; those past W come out 0 (the
    // column factors have zeros there) and leave their pixels as they are.
    const __m128 scale = _mm_set1_ps(f);
    for (; i < sc.W && i + 4 <= room; i += 4) quads.Blend(p + i * 4, four(_mm_loadu_ps(sc.Col + i), scale), sc.W - i);
#endif
    for (; i < sc.W; ++i) {
      const int cover = int(std::min(sc.Col[i] * f, 255.0f) + 0.5f);
      if (cover) BlendPixel(p + i * 4, c, uint8_t(cover));
    }
  }
}

void TPlainBlend::Span(uint8_t* bgra, const uint8_t* covers, int n, int room) const {
  // Run only writes covers when taking them.
  Run<false>(bgra, const_cast<uint8_t*>(covers), n, room);
}

void TPlainBlend::TakeSpan(uint8_t* bgra, uint8_t* covers, int n, int room) const {
  Run<true>(bgra, covers, n, room);
}

void BlendPlainSpan(uint8_t* bgra, const uint8_t* covers, int n, TAggRgba colour, int room) {
  TPlainBlend(colour).Span(bgra, covers, n, room);
}
