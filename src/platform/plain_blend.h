#pragma once
// The plain alpha blend of the scanline renderer (each channel moved towards
// the colour by multiply(alpha, cover), the pixel's alpha by the same), to the
// last bit, four or eight pixels at a time. Pixels are B, G, R, A in memory.

#include <cstddef>
#include <cstdint>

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
