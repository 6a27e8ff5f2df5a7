#include "platform/polygon_cover.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The scanline rasterizer's fixed point: 1/256 pixel.
constexpr int Shift = 8;
constexpr int One = 1 << Shift;
constexpr int Fraction = One - 1;

// Pictures up to this many pixels either way: the fixed-point coordinates of
// a polygon of MaxExtent that reaches into one, and the products of its
// edges' extents with a fixed-point unit, stay within an int.
constexpr int MaxPicture = 1 << 20;
static_assert((MaxPicture + TPolygonCover::MaxExtent + 2) * One < 2147483648.0);
static_assert((TPolygonCover::MaxExtent + 1) * One * One < 2147483648.0);

// Division rounded down, the remainder kept non-negative, as the rasterizer
// divides.
struct TFloorDiv {
  int Q, R;
  TFloorDiv(int p, int d) : Q(p / d), R(p % d) {
    if (R < 0) {
      --Q;
      R += d;
    }
  }
};

// The rasterizer's walk across whole units after a first step that left
// mod: each step p / d rounded down or up, the remainders carried, so that
// the steps add up exactly.
class TWalk {
 public:
  TWalk(int p, int d, int mod) : Lift_(p, d), D_(d), Mod_(mod - d) {}
  int Next() {
    Mod_ += Lift_.R;
    if (Mod_ < 0) return Lift_.Q;
    Mod_ -= D_;
    return Lift_.Q + 1;
  }

 private:
  TFloorDiv Lift_;
  int D_, Mod_;
};

// A coordinate in the fixed point, rounded as the rasterizer's converter
// for doubles rounds it.
int Subpixel(double v) {
  v *= One;
  return int(v < 0 ? v - 0.5 : v + 0.5);
}

// The cover of a pixel from its doubled area (the rasterizer's
// calculate_alpha without gamma, for the non-zero or the even-odd rule).
constexpr int AreaShift = 2 * Shift + 1 - 8;
template <bool EvenOdd>
uint8_t Alpha(int area) {
  int cover = std::abs(area >> AreaShift);
  if constexpr (EvenOdd) {
    cover &= 511;
    if (cover > 256) cover = 512 - cover;
  }
  return uint8_t(std::min(cover, 255));
}

#if defined(__SSE2__)
// Alpha of four pixels at once from their cells (the cells then zero), the
// running cover before them in cover; returns the running cover after them.
// The cover's sums are the same integer sums as one at a time.
template <bool EvenOdd>
inline __m128i SweepFour(int32_t* cells, uint8_t* out, __m128i cover) {
  __m128i* at = reinterpret_cast<__m128i*>(cells);
  const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(at)), hi = _mm_castsi128_ps(_mm_loadu_si128(at + 1));
  __m128i covers = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i areas = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
  covers = _mm_add_epi32(covers, _mm_slli_si128(covers, 4));
  covers = _mm_add_epi32(covers, _mm_slli_si128(covers, 8));
  covers = _mm_add_epi32(covers, cover);
  __m128i a = _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(covers, Shift + 1), areas), AreaShift);
  const __m128i sign = _mm_srai_epi32(a, 31);
  a = _mm_sub_epi32(_mm_xor_si128(a, sign), sign);
  __m128i a16 = _mm_packs_epi32(a, a);
  if constexpr (EvenOdd) {
    // a & 511 folded at 256: min(a, 512 - a), in sixteen bits.
    a16 = _mm_packs_epi32(_mm_and_si128(a, _mm_set1_epi32(511)), _mm_setzero_si128());
    a16 = _mm_min_epi16(a16, _mm_sub_epi16(_mm_set1_epi16(512), a16));
  }
  // Saturating packs: min(a, 255) for a >= 0.
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(a16, _mm_setzero_si128()));
  std::memcpy(out, &bytes, 4);
  _mm_storeu_si128(at, _mm_setzero_si128());
  _mm_storeu_si128(at + 1, _mm_setzero_si128());
  return _mm_shuffle_epi32(covers, _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

}  // namespace

TPolygonCover::TPrepared TPolygonCover::Prepare(const std::vector<TAggVertex>& contours, int w, int h) {
  if (contours.empty() || w <= 0 || h <= 0) return TPrepared::Nothing;
  if (w > MaxPicture || h > MaxPicture) return TPrepared::Refused;
  double x0 = contours[0].X, x1 = x0, y0 = contours[0].Y, y1 = y0;
  for (const TAggVertex& v : contours) {
    if (!(std::isfinite(v.X) && std::isfinite(v.Y))) return TPrepared::Refused;
    x0 = std::min(x0, v.X);
    x1 = std::max(x1, v.X);
    y0 = std::min(y0, v.Y);
    y1 = std::max(y1, v.Y);
  }
  if (!(x1 - x0 <= MaxExtent && y1 - y0 <= MaxExtent)) return TPrepared::Refused;
  const TPrepared box = SetBox(x0, y0, x1, y1, w, h);
  if (box != TPrepared::Covered) return box;

  // As the rasterizer takes a path: a move or the end closes the contour
  // before it, a close goes back to the start and a line after it starts
  // there.
  int startX = 0, startY = 0, x = 0, y = 0;
  bool open = false;
  for (const TAggVertex& v : contours) {
    if (v.Cmd == TAggCmd::Close) {
      if (open) Line(x, y, startX, startY);
      x = startX;
      y = startY;
      open = false;
      continue;
    }
    const int vx = Subpixel(v.X), vy = Subpixel(v.Y);
    if (v.Cmd == TAggCmd::MoveTo) {
      if (open) Line(x, y, startX, startY);
      startX = x = vx;
      startY = y = vy;
      open = false;
      continue;
    }
    Line(x, y, vx, vy);
    x = vx;
    y = vy;
    open = true;
  }
  if (open) Line(x, y, startX, startY);
  Sweep();
  return TPrepared::Covered;
}

TPolygonCover::TPrepared TPolygonCover::SetBox(double x0, double y0, double x1, double y1, int w,
                                               int h) {
  // Far off the picture nothing is scaled: it could overflow the fixed point.
  if (x1 < -1 || y1 < -1 || x0 > w + 1 || y0 > h + 1) return TPrepared::Nothing;
  // The pixels holding cells.
  const TCoverBox cells{Subpixel(x0) >> Shift, Subpixel(y0) >> Shift, Subpixel(x1) >> Shift, Subpixel(y1) >> Shift};
  switch (KeepBox(cells, w, h, MaxArea)) {
    case TFit::Empty: return TPrepared::Nothing;
    case TFit::TooLarge: return TPrepared::Refused;
    case TFit::Kept: break;
  }
  // The buffers only grow, and are left zero by the sweep and the blend.
  const std::size_t area = std::size_t(BoxW_) * std::size_t(BoxH_), rows = std::size_t(BoxH_);
  if (Cells_.size() < area) Cells_.resize(area);
  if (Carry_.size() < rows) Carry_.resize(rows, 0);
  if (Pic_.size() < area + Slack) Pic_.resize(area + Slack, 0);
  First_.assign(rows, 1);
  Last_.assign(rows, 0);
  SecondFirst_.assign(rows, 1);
  SecondLast_.assign(rows, 0);
  return TPrepared::Covered;
}

void TPolygonCover::NoteCells(std::size_t row, int a, int b) {
  // Runs closer than this are one: a short gap costs the sweep less than a
  // run more.
  constexpr int Near = 8;
  int& f0 = First_[row];
  int& l0 = Last_[row];
  int& f1 = SecondFirst_[row];
  int& l1 = SecondLast_[row];
  auto meets = [&](int f, int l) { return a <= l + Near && f <= b + Near; };
  auto grow = [&](int& f, int& l) {
    f = std::min(f, a);
    l = std::max(l, b);
  };
  if (f0 > l0) {
    f0 = a;
    l0 = b;
    return;
  }
  if (meets(f0, l0)) {
    grow(f0, l0);
  } else if (f1 > l1) {
    f1 = a;
    l1 = b;
    return;
  } else if (meets(f1, l1)) {
    grow(f1, l1);
  } else if (std::max(a - l0, f0 - b) <= std::max(a - l1, f1 - b)) {
    grow(f0, l0);  // a third run joins the nearer
  } else {
    grow(f1, l1);
  }
  if (f1 <= l1 && f0 <= l1 + Near && f1 <= l0 + Near) {
    f0 = std::min(f0, f1);
    l0 = std::max(l0, l1);
    f1 = 1;
    l1 = 0;
  }
}

// Inlined into Line: it runs a few times for every edge.
[[gnu::always_inline]] inline void TPolygonCover::HLine(int ey, int x1, int y1, int x2, int y2) {
  const int row = ey - BoxY_;
  if (row < 0 || row >= BoxH_ || y1 == y2) return;
  int ex1 = x1 >> Shift;
  const int ex2 = x2 >> Shift;
  const int fx1 = x1 & Fraction, fx2 = x2 & Fraction;
  // Picture columns, cut to the box by the sweep.
  NoteCells(std::size_t(row), std::min(ex1, ex2), std::max(ex1, ex2));
  TCell* cells = &Cells_[std::size_t(row) * std::size_t(BoxW_)];
  int32_t& carry = Carry_[std::size_t(row)];
  // A cell left of the box only passes its cover on to the pixels right of
  // it; one right of the box touches nothing kept.
  auto put = [&](int ex, int cover, int area) {
    const int col = ex - BoxX_;
    if (unsigned(col) < unsigned(BoxW_)) {
      cells[col].Cover += cover;
      cells[col].Area += area;
    } else if (col < 0) {
      carry += cover;
    }
  };
  if (ex1 == ex2) {
    put(ex1, y2 - y1, (fx1 + fx2) * (y2 - y1));
    return;
  }
  // A run of cells along the row, the edge's height shared out among them.
  int p = (One - fx1) * (y2 - y1), first = One, incr = 1, dx = x2 - x1;
  if (dx < 0) {
    p = fx1 * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  const TFloorDiv start(p, dx);
  int delta = start.Q;
  put(ex1, delta, (fx1 + first) * delta);
  ex1 += incr;
  y1 += delta;
  if (ex1 != ex2) {
    TWalk walk(One * (y2 - y1 + delta), dx, start.R);
    while (ex1 != ex2) {
      delta = walk.Next();
      put(ex1, delta, One * delta);
      y1 += delta;
      ex1 += incr;
    }
  }
  delta = y2 - y1;
  put(ex2, delta, (fx2 + One - first) * delta);
}

void TPolygonCover::Line(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1;
  int dy = y2 - y1;
  int ey1 = y1 >> Shift;
  const int ey2 = y2 >> Shift;
  const int fy1 = y1 & Fraction, fy2 = y2 & Fraction;
  if (ey1 == ey2) {
    HLine(ey1, x1, fy1, x2, fy2);
    return;
  }
  // One row at a time, the crossings of the rows' edges stepped in whole
  // fixed-point units. The rasterizer's shortcut for a vertical edge comes
  // to the same cells.
  int p = (One - fy1) * dx, first = One, incr = 1;
  if (dy < 0) {
    p = fy1 * dx;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  const TFloorDiv start(p, dy);
  int xFrom = x1 + start.Q;
  HLine(ey1, x1, fy1, xFrom, first);
  ey1 += incr;
  if (ey1 != ey2) {
    TWalk walk(One * dx, dy, start.R);
    while (ey1 != ey2) {
      const int xTo = xFrom + walk.Next();
      HLine(ey1, xFrom, One - first, xTo, first);
      xFrom = xTo;
      ey1 += incr;
    }
  }
  HLine(ey1, xFrom, One - first, x2, fy2);
}

void TPolygonCover::Sweep() {
  if (EvenOdd_) SweepRows<true>();
  else SweepRows<false>();
}

template <bool EvenOdd>
void TPolygonCover::SweepRows() {
  static_assert(sizeof(TCell) == 2 * sizeof(int32_t), "cells are read as pairs of ints");
  const std::size_t stride = std::size_t(BoxW_);
  for (std::size_t y = 0; y < std::size_t(BoxH_); ++y) {
    TCell* cells = &Cells_[y * stride];
    uint8_t* out = &Pic_[y * stride];
    int cover = Carry_[y];
    Carry_[y] = 0;
    // The runs of cells, left to right, in box columns.
    int runs[2][2] = {{First_[y] - BoxX_, Last_[y] - BoxX_}, {SecondFirst_[y] - BoxX_, SecondLast_[y] - BoxX_}};
    if (First_[y] > Last_[y]) std::swap(runs[0], runs[1]);
    if (runs[1][0] <= runs[1][1] && runs[1][0] < runs[0][0]) std::swap(runs[0], runs[1]);
    // Cover carried in from the left reaches the box's first column.
    int x = cover != 0 ? 0 : BoxW_;
    for (const auto& run : runs) {
      if (run[0] <= run[1]) x = std::min(x, std::max(run[0], 0));
    }
    const int lo = x;
    // The rasterizer gives a pixel with cells the cover of its area, and
    // the pixels between cells that of the running cover alone: the same
    // sum, as such a pixel's area is zero. Between runs there are none.
    for (const auto& run : runs) {
      if (run[0] > run[1] || run[1] < x) continue;
      const int start = std::max({run[0], 0, x}), end = std::min(run[1], BoxW_ - 1);
      if (start > end) continue;
      if (x < start) {
        std::memset(out + x, Alpha<EvenOdd>(cover << (Shift + 1)), std::size_t(start - x));
        x = start;
      }
#if defined(__SSE2__)
      if (x + 4 <= end + 1) {
        __m128i running = _mm_set1_epi32(cover);
        for (; x + 4 <= end + 1; x += 4) running = SweepFour<EvenOdd>(&cells[x].Cover, out + x, running);
        cover = _mm_cvtsi128_si32(running);
      }
#endif
      for (; x <= end; ++x) {
        cover += cells[x].Cover;
        out[x] = Alpha<EvenOdd>((cover << (Shift + 1)) - cells[x].Area);
        cells[x] = TCell{};
      }
    }
    // Cells right of the box are dropped: what they would close is covered
    // to the box's end.
    if (cover != 0 && x < BoxW_) {
      std::memset(out + x, Alpha<EvenOdd>(cover << (Shift + 1)), std::size_t(BoxW_ - x));
      x = BoxW_;
    }
    First_[y] = lo;
    Last_[y] = x - 1;
  }
}
