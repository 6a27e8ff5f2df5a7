#pragma once
// Anti-aliased rendering into the pixels of a 32-bit QImage through Anti-Grain
// Geometry. AGG stays behind the pimpl: nothing here includes an AGG header.
//
// Coordinates are device pixels of the bound image, x to the right, y down,
// row 0 at the top; a pixel (i, j) covers [i, i+1) x [j, j+1), so its centre is
// (i + 0.5, j + 0.5). Memory is 32-bit B, G, R, A (QImage's ARGB32 family on a
// little-endian machine).

#include <cstdint>
#include <memory>
#include <vector>

class QFont;
class QImage;
class QString;

// Straight (not premultiplied) colour as AGG takes it.
struct TAggRgba {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 255;
  friend bool operator==(const TAggRgba&, const TAggRgba&) = default;
};

// How rendered coverage is put onto the pixels.
//  Normal: source over destination (alpha blending).
//  Plus:   destination + source x alpha x coverage per channel, saturating at 255.
//  Minus:  destination - source x alpha x coverage per channel, saturating at 0.
//  Transparent: Plus when SetDarkBackground(true) was called, else Minus.
enum class TAggBlend : uint8_t { Normal, Plus, Minus, Transparent };

enum class TAggLineCap : uint8_t { Round, Butt, Square };
enum class TAggLineJoin : uint8_t { Round, Miter, Bevel };
// NonZero is the renderer's rule; EvenOdd is for one render only (see SetFillRule).
enum class TAggFillRule : uint8_t { NonZero, EvenOdd };

enum class TAggCmd : uint8_t { MoveTo, LineTo, Close };

struct TAggVertex {
  double X = 0;
  double Y = 0;
  TAggCmd Cmd = TAggCmd::MoveTo;
};

// A path in device pixels: sub-paths of straight segments. Curves are
// flattened when they are added, with AGG's automatic step count for the
// radius (fine enough that no facet is visible at that size).
class TAggPath {
 public:
  // Inline: painting a board builds hundreds of thousands of short paths.
  void MoveTo(double x, double y) {
    Vertices_.push_back({x, y, TAggCmd::MoveTo});
    HasCurrent_ = true;
  }
  // Without a current point it acts as MoveTo.
  void LineTo(double x, double y) {
    // After a close the next segment starts from the closed sub-path's first point.
    if (!HasCurrent_ && !Vertices_.empty() && Vertices_.back().Cmd == TAggCmd::Close)
      MoveTo(Vertices_.back().X, Vertices_.back().Y);
    Vertices_.push_back({x, y, HasCurrent_ ? TAggCmd::LineTo : TAggCmd::MoveTo});
    HasCurrent_ = true;
  }
  // LineTo each of n points, point i at xy(i) (a pair of x and y), the
  // vertices written in one go.
  template <class XY>
  void LinesTo(std::size_t n, XY&& xy) {
    if (n == 0) return;
    const auto [x, y] = xy(std::size_t(0));
    LineTo(x, y);
    const std::size_t base = Vertices_.size();
    Vertices_.resize(base + n - 1);
    TAggVertex* out = Vertices_.data() + base;
    for (std::size_t i = 1; i < n; ++i) {
      const auto [xi, yi] = xy(i);
      out[i - 1] = {xi, yi, TAggCmd::LineTo};
    }
  }
  // Circular arc around (cx, cy) from startDeg, sweeping sweepDeg. Angles are
  // counter-clockwise as seen on the screen, 0 pointing right (+x) and 90
  // pointing up (-y in device pixels): the point at angle a is
  // (cx + r cos a, cy - r sin a). Positive sweep = counter-clockwise on screen.
  // So a board arc counter-clockwise from s to e degrees (y up) is
  // AddArc(c, r, s, e - s) after WorldToScreen of the centre; the mirrored
  // bottom view passes 180 - s and -(e - s). (The y-down "device angle" of
  // another convention is 360 - a.)
  // connect false starts a new sub-path at the arc's first point; true joins
  // it to the current point with a line (pie slices, closed arcs). A sweep
  // beyond one turn is cut to one turn.
  void AddArc(double cx, double cy, double r, double startDeg, double sweepDeg,
              bool connect = false);
  // A closed ellipse (own sub-path), axis-aligned.
  void AddEllipse(double cx, double cy, double rx, double ry);
  void AddCircle(double cx, double cy, double r) { AddEllipse(cx, cy, r, r); }
  // A closed axis-aligned rectangle (own sub-path).
  void AddRect(double x1, double y1, double x2, double y2);
  // Closes the current sub-path back to its first point; a LineTo after it
  // starts from that first point.
  void ClosePolygon();
  void Clear();
  // Room for n more vertices, so that building a known path allocates once.
  void Reserve(std::size_t n) { Vertices_.reserve(Vertices_.size() + n); }
  bool Empty() const { return Vertices_.empty(); }
  const std::vector<TAggVertex>& Vertices() const { return Vertices_; }

 private:
  std::vector<TAggVertex> Vertices_;
  bool HasCurrent_ = false;
};

// One rendering pipeline: rendering buffer over the image, the four pixel
// formats, base and solid scanline renderer, one rasterizer (non-zero rule,
// clip box = the image) and one 8-bit scanline. Shapes are added to the
// rasterizer and rendered together by Render, so overlapping shapes added
// before one Render are covered once (a union), never blended twice.
//
// Orientation: every filled contour is turned to the orientation AGG gives
// the outlines of strokes (and the outer ring of a closed stroke has it,
// whatever the input's winding), so that under the non-zero rule the shapes of
// one pass always add up and never cancel into a hole. Consequence: a fill
// path is the union of its contours; a hole is made by drawing over it, not by
// a reversed inner contour.
//
// The destination is taken as opaque (the frame is filled before drawing); on
// opaque pixels straight and premultiplied blending agree.
class TAggRenderer {
 public:
  TAggRenderer();
  ~TAggRenderer();
  TAggRenderer(const TAggRenderer&) = delete;
  TAggRenderer& operator=(const TAggRenderer&) = delete;

  // Binds to the image (Format_ARGB32_Premultiplied, ARGB32 or RGB32; others
  // are refused with false). The image must outlive the binding. The pixel
  // pointer is fetched again before every write, so a detach (implicit
  // sharing) or a resize of the image between calls is followed; a resize
  // resets the clip box to the new image. Resets the rasterizer.
  bool Attach(QImage& image);
  void Detach();
  bool IsAttached() const;
  int Width() const;
  int Height() const;

  // Decides what Transparent means: Plus on a dark background, else Minus.
  void SetDarkBackground(bool dark);
  void SelectBlend(TAggBlend blend);
  TAggBlend Blend() const;

  // Clip box in pixels (x1, y1 inclusive, x2, y2 exclusive), cut to the image.
  void SetClipBox(double x1, double y1, double x2, double y2);
  void ResetClipBox();
  // Output clip in pixels (x1, y1 inclusive, x2, y2 exclusive): shapes are
  // rasterised as without it (same coverage everywhere), but only pixels
  // inside are written. A repaint of part of a picture so gets exactly the
  // pixels of the whole one there. Until ResetOutputClip or the next Attach.
  void SetOutputClip(int x1, int y1, int x2, int y2);
  void ResetOutputClip();

  // The rule of the next Render only; afterwards it is NonZero again.
  void SetFillRule(TAggFillRule rule);

  // Adds the path's area (open sub-paths are closed implicitly).
  void AddFill(const TAggPath& path);
  // Adds the outline of the path stroked width pixels wide.
  void AddStroke(const TAggPath& path, double width, TAggLineCap cap = TAggLineCap::Round,
                 TAggLineJoin join = TAggLineJoin::Round);
  // Adds a dashed stroke: dash pixels drawn, gap pixels left out, repeating.
  void AddDashedStroke(const TAggPath& path, double width, double dash, double gap,
                       TAggLineCap cap = TAggLineCap::Butt);
  // Renders everything added since the last Render/Reset in the colour with
  // the current blend, then resets the rasterizer. Nothing when not attached.
  void Render(TAggRgba colour);
  // Forgets what was added.
  void Reset();
  // Whether something was added since the last Render/Reset.
  bool HasShapes() const;

  // Immediate drawing through a second, private rasterizer: renders at once in
  // the current blend and leaves the accumulated shapes untouched. A small
  // thin round stroke, or a fill of one rectangle, is covered from pixel
  // distances instead (see TThinStroker), a small polygon with the
  // rasterizer's own cell arithmetic (see TPolygonCover). rule is the fill's
  // alone.
  void FillNow(const TAggPath& path, TAggRgba colour, TAggFillRule rule = TAggFillRule::NonZero);
  void StrokeNow(const TAggPath& path, TAggRgba colour, double width,
                 TAggLineCap cap = TAggLineCap::Round, TAggLineJoin join = TAggLineJoin::Round);

  // StrokeNow of AddCircle(cx, cy, r) with round caps and joins; a thin one
  // is covered as a ring rather than as the polygon's segments.
  void StrokeCircleNow(double cx, double cy, double r, TAggRgba colour, double width);

  // FillNow of AddCircle(cx, cy, r); a small one is covered as a disc.
  void FillCircleNow(double cx, double cy, double r, TAggRgba colour);

  // Every pixel of the image := colour, no blending, clip box ignored.
  void Clear(TAggRgba colour);

  // Agg2D-like conveniences for overlays (crosshair, origin marker); all
  // render at once like StrokeNow/FillNow.
  void Line(double x1, double y1, double x2, double y2, TAggRgba colour, double width,
            TAggLineCap cap = TAggLineCap::Square);
  // Text through QPainter (anti-aliased) on the same image, always plain
  // alpha blending, clip box ignored. (x, y) is the left end of the baseline;
  // angleDeg turns counter-clockwise on screen about that point. Text and
  // TextWidth need a QGuiApplication (fonts).
  void Text(double x, double y, const QString& text, const QFont& font, TAggRgba colour,
            double angleDeg = 0);
  // Advance width of the text in pixels.
  static double TextWidth(const QString& text, const QFont& font);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};
