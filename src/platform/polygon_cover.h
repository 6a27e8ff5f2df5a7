#pragma once
// Coverage of small filled polygons (zones, octagonal pads) with the scanline
// rasterizer's own integer cell arithmetic, so that every pixel gets exactly
// the cover it gets there, without that rasterizer's cost per shape: the
// cells go straight into a dense box of the pixels being painted (no cell
// list to grow, no sort, no clipper, no scanline set up), and only the rows
// and columns kept are swept. A zone across a tile boundary so costs each
// tile little beyond its own part.
//
// Each edge is stepped as the cell rasterizer steps it (24.8 fixed point,
// vertices rounded to the nearest 1/256 pixel); the cells of one pixel add
// up as its sweep sums them, and a row's running cover starts from what the
// cells left of the kept columns carry. Inside the picture every cover is
// the rasterizer's to the bit, whatever part of the picture is painted;
// where a polygon reaches beyond the picture the pixels inside are those of
// the whole polygon, which the rasterizer's clipping may miss by a level.
//
// Pixels (i, j) cover [i, i+1) x [j, j+1); coordinates are device pixels.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/agg_renderer.h"
#include "platform/cover_area.h"
#include "platform/plain_blend.h"

class TPolygonCover : public TCoverArea {
 public:
  // Widest and tallest polygon, in pixels, taken: the fixed-point products
  // of its edges stay within an int, and none is long enough for the
  // rasterizer to split it.
  static constexpr double MaxExtent = 4096;
  // Largest box of picture pixels a polygon may reach over: its cells stay
  // in the nearer caches. Larger ones are left to the scanline rasterizer.
  static constexpr long MaxArea = 65536;

  // Fills the contours (each MoveTo, LineTo..., Close, as the renderer
  // orients them for the non-zero rule) in a w x h picture, then calls
  // span(x, y, length, covers) for each row reached (covers 0..255; a zero
  // leaves its pixel as it is under every blend). Returns false, doing
  // nothing, when the polygon reaches over more than MaxExtent pixels
  // either way, over more than MaxArea pixels of the picture, or has a
  // vertex that is not finite; true otherwise, also when nothing of it is
  // to be drawn.
  // evenOdd takes the even-odd rule instead (a zone's outline that crosses
  // itself), as the rasterizer's fill_even_odd does.
  template <class Span>
  bool Render(const std::vector<TAggVertex>& contours, int w, int h, Span&& span,
              bool evenOdd = false) {
    EvenOdd_ = evenOdd;
    const TPrepared prepared = Prepare(contours, w, h);
    if (prepared == TPrepared::Covered) Emit(span);
    return prepared != TPrepared::Refused;
  }

 private:
  enum class TPrepared : uint8_t { Refused, Nothing, Covered };
  // Bytes past the last row of the plane, for reads and writes of eight.
  static constexpr std::size_t Slack = 8;
  // Sums of the cell contributions to one pixel.
  struct TCell {
    int32_t Cover = 0;
    int32_t Area = 0;
  };
  template <class Span>
  void Emit(Span& span) {
    EmitRows(span, TCoverRows{BoxX_, BoxY_, BoxW_, BoxH_, Pic_.data(), First_.data(), Last_.data()});
  }
  TPrepared Prepare(const std::vector<TAggVertex>& contours, int w, int h);
  // The box of kept pixels for a polygon within [x0, x1] x [y0, y1].
  TPrepared SetBox(double x0, double y0, double x1, double y1, int w, int h);
  // The cell rasterizer's line and render_hline, in its fixed point, their
  // cells summed into Cells_.
  void Line(int x1, int y1, int x2, int y2);
  void HLine(int ey, int x1, int y1, int x2, int y2);
  // Cells of the row's picture columns a..b are about to be written.
  void NoteCells(std::size_t row, int a, int b);
  // Turns the summed cells of every kept row into covers in Pic_, leaving
  // Cells_ and Carry_ zero.
  void Sweep();
  template <bool EvenOdd>
  void SweepRows();

  bool EvenOdd_ = false;
  // The cells over the box, and per row the covers of the cells left of it;
  // both zero outside a call.
  std::vector<TCell> Cells_;
  std::vector<int32_t> Carry_;
  // The covers over the box, zero outside a call.
  std::vector<uint8_t> Pic_;
  // Per row the columns that hold cells, as up to two runs (the two sides
  // of a zone; more are joined to the nearer), in picture columns; after the
  // sweep First and Last are the box columns written (First > Last: none).
  std::vector<int> First_, Last_, SecondFirst_, SecondLast_;
};
