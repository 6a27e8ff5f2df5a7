#pragma once
// Coverage of thin round-capped, round-joined strokes (and of rings, small
// discs and rectangles), found per pixel from where its centre lies relative
// to the shape instead of by scan conversion.
//
// A board seen whole is tens of thousands of strokes of one or two pixels;
// the general scanline rasterizer spends most of its time per shape (outline
// generation, cell sorting), this one only per covered pixel. Each segment is
// taken as a rectangle of the stroke's width whose ends stand for the round
// caps with the same area; a pixel gets the overlap of its extent with the
// rectangle along and across the segment. That is exact for strokes along
// the axes, within a few levels elsewhere, and keeps the ink of short
// strokes and dots. Within one sub-path the segment covering most decides,
// so joins are covered once; separate sub-paths (hatch lines) add up, so that
// two lines sharing a pixel fill it as the scanline rasterizer's non-zero
// union does.
//
// Pixels (i, j) cover [i, i+1) x [j, j+1); coordinates are device pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/agg_renderer.h"
#include "platform/cover_area.h"
#include "platform/plain_blend.h"

class TThinStroker : public TCoverArea {
 public:
  // Widest stroke, in pixels, for which the distance coverage is used.
  static constexpr double MaxWidth = 8.0;
  // Largest box of pixels a stroke may touch: the cover of one stroke stays
  // in the nearest cache. Longer strokes are scan converted.
  static constexpr long MaxArea = 65536;
  // Largest ring or disc radius, in pixels, taken.
  static constexpr double MaxRingRadius = 8192;

  // Rasterises the stroke of the path (non-finite vertices dropped as the
  // scanline path does) width pixels wide into a w x h picture, then calls
  // span(x, y, length, covers) for each row the stroke reaches (covers
  // 0..255; a zero leaves its pixel as it is under every blend). Returns
  // false, doing nothing, when the width is not in (0, MaxWidth] or the
  // stroke reaches over more than MaxArea pixels of the picture.
  template <class Span>
  bool Render(const std::vector<TAggVertex>& path, double width, int w, int h, Span&& span) {
    if (!(width > 0 && width <= MaxWidth) || w <= 0 || h <= 0) return false;
    return Finish(Prepare(path, width, w, h, TakesSeparable<Span>()), span);
  }

  // A filled disc, covered like a ring whose hole has closed, its radius
  // taken so that it keeps its area (the covers of a curved edge, taken as
  // straight, add pi / 12 to it). False below MinDiscRadius pixels, where
  // that no longer holds, beyond MaxRingRadius or beyond MaxArea pixels.
  static constexpr double MinDiscRadius = 0.6;
  template <class Span>
  bool RenderDisc(double cx, double cy, double radius, int w, int h, Span&& span) {
    if (!(radius >= MinDiscRadius && radius <= MaxRingRadius) || w <= 0 || h <= 0) return false;
    const double kept = std::sqrt(radius * radius - 1.0 / 12);
    return Finish(PrepareRing(cx, cy, 0, 2 * kept, w, h), span);
  }

  // A filled rectangle at any angle given by its corners in order: each pixel
  // gets the product of its overlaps along both sides (the exact area when
  // the sides run along the axes). False when the four points are no
  // rectangle or it reaches over more than MaxArea pixels.
  template <class Span>
  bool RenderRect(const TAggVertex* corners, int w, int h, Span&& span) {
    if (w <= 0 || h <= 0) return false;
    return Finish(PrepareRect(corners, w, h, TakesSeparable<Span>()), span);
  }

  // The same for a full circle of radius radius round (cx, cy), which the
  // caller would otherwise stroke as a polygon of many short segments: each
  // pixel gets the overlap across the ring at its distance from the centre.
  template <class Span>
  bool RenderRing(double cx, double cy, double radius, double width, int w, int h, Span&& span) {
    if (!(width > 0 && width <= MaxWidth) || w <= 0 || h <= 0) return false;
    return Finish(PrepareRing(cx, cy, radius, width, w, h), span);
  }

 private:
  // Covered: in the plane; Separable: a stroke of one segment, or a
  // rectangle, along an axis, whose covers are the products in Sep_.
  enum class TPrepared : uint8_t { Refused, Nothing, Covered, Separable };
  // Bytes past the last row of a plane, for reads and writes of eight.
  static constexpr std::size_t Slack = 8;
  struct TSegment {
    double Ax, Ay, Bx, By;
    bool Starts;  // first segment of a sub-path
  };
  // Whether a span takes separable covers whole (a Separable member), so
  // that a lone axis segment need not go through the plane.
  template <class Span>
  static constexpr bool TakesSeparable() {
    return requires(Span& span) { span.Separable(std::declval<const TSeparableCovers&>()); };
  }
  TPrepared Prepare(const std::vector<TAggVertex>& path, double width, int w, int h, bool separable);
  TPrepared PrepareRing(double cx, double cy, double radius, double width, int w, int h);
  TPrepared PrepareRect(const TAggVertex* corners, int w, int h, bool separable);
  // The box of picture pixels [x0, x1] x [y0, y1] cut to the picture:
  // Nothing when empty, Refused when beyond MaxArea. With clear, its covers
  // are made ready to be drawn on.
  TPrepared SetBox(double x0, double y0, double x1, double y1, int w, int h, bool clear = true);
  template <class Span>
  bool Finish(TPrepared prepared, Span& span) {
    if (prepared == TPrepared::Refused) return false;
    if (prepared == TPrepared::Covered) Emit(span);
    if constexpr (TakesSeparable<Span>()) {
      if (prepared == TPrepared::Separable) span.Separable(Sep_);
    }
    return true;
  }
  template <class Span>
  void Emit(Span& span) {
    EmitRows(span, TCoverRows{BoxX_, BoxY_, BoxW_, BoxH_, Pic_.data(), PicMin_.data(), PicMax_.data(),
                              Gaps_ ? GapMin_.data() : nullptr, Gaps_ ? GapMax_.data() : nullptr});
  }
  // The path's segments into Segs_, with the scanline path's rules for
  // dropped vertices and closes.
  void CollectSegments(const std::vector<TAggVertex>& path);
  void AddSegment(double ax, double ay, double bx, double by, bool starts);
  void Segment(const TSegment& s, uint8_t* plane);
  // The overlaps along and across an axis segment within the box, in Along_
  // and Across_ (zeros after each): false for any other segment.
  struct TAxis {
    bool AlongX;
    int A0, A1, C0, C1;  // pixels along and across; none when A0 > A1 or C0 > C1
  };
  bool AxisOverlaps(const TSegment& g, TAxis& axis);
  // Sep_ for a lone axis segment (Refused when it is none).
  TPrepared SeparableSegment(const TSegment& g);
  // The plane's rows of the box, made ready to be drawn on.
  void ClearRows();
  // A segment along x or y; false for any other.
  bool AxisSegment(const TSegment& g, uint8_t* plane, std::vector<int>& rowMin,
                   std::vector<int>& rowMax);
  // Adds the sub-path drawn on Sub_ to Pic_ and clears Sub_.
  void FoldSubPath();

  double R_ = 0;                // half width
  double E_ = 0;                // how far the ends reach beyond a segment
  std::vector<TSegment> Segs_;  // of the path being drawn
  // The whole path's cover over the box, and one sub-path's from the second
  // on; both zero outside a call.
  std::vector<uint8_t> Pic_, Sub_;
  // Columns written per row (min > max: none).
  std::vector<int> PicMin_, PicMax_, SubMin_, SubMax_;
  // A ring's hole per row, columns left zero (min > max: none); only while
  // Gaps_.
  bool Gaps_ = false;
  std::vector<int> GapMin_, GapMax_;
  std::vector<float> Along_, Across_;  // overlaps of an axis segment
  TSeparableCovers Sep_{};
};
