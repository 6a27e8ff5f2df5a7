#pragma once
// The plain alpha blend of the scanline renderer (each channel moved towards
// the colour by multiply(alpha, cover), the pixel's alpha by the same), to the
// last bit, four or eight pixels at a time. Pixels are B, G, R, A in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/agg_renderer.h"

// Covers of a box of picture pixels, row by row: row y (0..H-1) holds W
// covers for the pixels from (X, Y + y) on, of which columns First[y] ..
// Last[y] may be non-zero (none when First > Last). Seven bytes past the
// last row can be read and written back.
struct TCoverRows {
  int X, Y, W, H;
  uint8_t* Covers;
  const int* First;
  const int* Last;
  // When given, columns GapFirst[y] .. GapLast[y] of a row are known to be
  // zero (a ring's hole) and are passed over.
  const int* GapFirst = nullptr;
  const int* GapLast = nullptr;
};

// Pixels (X0, Y0) .. (X1, Y1), inclusive.
struct TCoverBox {
  int X0, Y0, X1, Y1;
};

// What the shapes covered from pixel positions share: the clip their covers
// are reckoned within and the box of pixels kept for one shape.
class TCoverArea {
 public:
  // Only pixels in [x0, x1] x [y0, y1] (inclusive) are reckoned and passed
  // on, until the next SetClip; what is taken and every pixel's cover stay
  // as for the whole picture.
  void SetClip(int x0, int y0, int x1, int y1) { Clip_ = {x0, y0, x1, y1}; }

 protected:
  enum class TFit : uint8_t { Empty, TooLarge, Kept };
  // The box := box cut to a w x h picture and then to the clip; TooLarge,
  // leaving it, when more than maxArea pixels are left in the picture.
  // Whether a shape is taken so depends on the picture alone, never on the
  // part of it being painted, so that a part gets the pixels of the whole.
  TFit KeepBox(const TCoverBox& box, int w, int h, long maxArea) {
    TCoverBox b{std::max(0, box.X0), std::max(0, box.Y0), std::min(w - 1, box.X1), std::min(h - 1, box.Y1)};
    if (b.X0 > b.X1 || b.Y0 > b.Y1) return TFit::Empty;
    if (long(b.X1 - b.X0 + 1) * long(b.Y1 - b.Y0 + 1) > maxArea) return TFit::TooLarge;
    b = {std::max(b.X0, Clip_.X0), std::max(b.Y0, Clip_.Y0), std::min(b.X1, Clip_.X1), std::min(b.Y1, Clip_.Y1)};
    if (b.X0 > b.X1 || b.Y0 > b.Y1) return TFit::Empty;
    BoxX_ = b.X0;
    BoxY_ = b.Y0;
    BoxW_ = b.X1 - b.X0 + 1;
    BoxH_ = b.Y1 - b.Y0 + 1;
    return TFit::Kept;
  }

  // Hands the covers to span: all at once to a span with a
  // Rows(const TCoverRows&) member, which leaves every cover zero and may
  // read seven bytes past the last row (the planes have them); else row by
  // row as span(x, y, length, covers), each row zeroed after.
  template <class Span>
  static void EmitRows(Span& span, const TCoverRows& rows) {
    if constexpr (requires { span.Rows(rows); }) {
      span.Rows(rows);
    } else {
      for (int y = 0; y < rows.H; ++y) {
        const int lo = rows.First[y], hi = rows.Last[y];
        if (lo > hi) continue;
        uint8_t* row = rows.Covers + std::ptrdiff_t(y) * rows.W;
        span(rows.X + lo, rows.Y + y, hi - lo + 1, row + lo);
        std::fill(row + lo, row + hi + 1, uint8_t(0));
      }
    }
  }

  // The box kept, within the picture and the clip.
  int BoxX_ = 0, BoxY_ = 0, BoxW_ = 0, BoxH_ = 0;

 private:
  TCoverBox Clip_{0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
};

// Covers of a box that are products of one factor per column and one per
// row (a stroke or a rectangle along an axis): pixel (X + i, Y + j) gets
// int(min(Col[i] (255 Row[j]), 255) + 0.5). Col has seven zeros past its W.
struct TSeparableCovers {
  int X, Y, W, H;
  const float* Col;
  const float* Row;
};

class TPlainBlend {
 public:
  explicit TPlainBlend(TAggRgba colour);

  // Blends the colour into n pixels by their covers; a pixel of cover 0 is
  // left as it is. room (at least n) is how many pixels of the row from bgra
  // on may be read and written back unchanged.
  void Span(uint8_t* bgra, const uint8_t* covers, int n, int room) const;
  // The same, and the covers are set to zero as they are used. Up to three
  // bytes past the n covers are read (and left as they are): the caller's
  // buffer must have them.
  void TakeSpan(uint8_t* bgra, uint8_t* covers, int n, int room) const;
  // TakeSpan for every row of a box inside a picture of w pixels per row,
  // rows stride bytes apart from bits on.
  void TakeRows(uint8_t* bits, std::ptrdiff_t stride, int w, const TCoverRows& rows) const;
  // The same for separable covers, made as they are blended.
  void TakeSeparable(uint8_t* bits, std::ptrdiff_t stride, int w, const TSeparableCovers& covers) const;

 private:
  template <bool Take>
  void Run(uint8_t* bgra, uint8_t* covers, int n, int room) const;

  TAggRgba C_;
  uint32_t Solid_;  // the colour as an opaque pixel
  bool Wide_;       // eight pixels at a time
};

// TPlainBlend(colour).Span(bgra, covers, n, room).
void BlendPlainSpan(uint8_t* bgra, const uint8_t* covers, int n, TAggRgba colour, int room);
