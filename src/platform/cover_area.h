#pragma once
// What the shapes covered from pixel positions (thin strokes, small polygons)
// share: the clip their covers are reckoned within, the box of pixels kept
// for one shape, and the hand-over of the covered rows to a blend.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/plain_blend.h"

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
