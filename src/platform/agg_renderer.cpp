#include "platform/agg_renderer.h"

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/polygon_cover.h"
#include "platform/thin_strokes.h"

namespace {

// A circle of any radius keeps at most this many facets, so that an absurd
// radius cannot allocate without bound.
constexpr double MaxCurveSteps = 65536;

// AGG's automatic step for a radius: the facet deviates at most 1/8 pixel.
unsigned CurveSteps(double radius, double sweepRad) {
  const double ra = std::fabs(radius);
  if (!(ra > 0) || !std::isfinite(sweepRad)) return 1;
  const double da = std::acos(ra / (ra + 0.125)) * 2;
  const double n = std::ceil(std::fabs(sweepRad) / da);
  return unsigned(std::clamp(n, 1.0, MaxCurveSteps));
}

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Source colour premultiplied by its alpha, then one of AGG's SVG compositing
// operations: plus and minus work on premultiplied values.
template <template <class, class> class Op>
struct TCompOpBlender {
  using color_type = agg::rgba8;
  using order_type = agg::order_bgra;
  using value_type = color_type::value_type;
  using calc_type = color_type::calc_type;
  using long_type = color_type::long_type;

  static void blend_pix(unsigned, value_type* p, value_type r, value_type g, value_type b,
                        value_type a, agg::cover_type cover) {
    Op<color_type, order_type>::blend_pix(p, color_type::multiply(r, a), color_type::multiply(g, a),
                                          color_type::multiply(b, a), a, cover);
  }
};

using TPixNormal = agg::pixfmt_bgra32;
using TPixPlus =
    agg::pixfmt_custom_blend_rgba<TCompOpBlender<agg::comp_op_rgba_plus>, agg::rendering_buffer>;
using TPixMinus =
    agg::pixfmt_custom_blend_rgba<TCompOpBlender<agg::comp_op_rgba_minus>, agg::rendering_buffer>;
// Clipping in doubles: far off-screen coordinates of a deep zoom must not
// overflow AGG's 24.8 fixed point before they are clipped.
using TRasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;

// Our path as an AGG vertex source.
class TVertexSource {
 public:
  explicit TVertexSource(const std::vector<TAggVertex>& v) : V_(v) {}
  void rewind(unsigned) {
    I_ = 0;
    PendingMove_ = false;
  }
  unsigned vertex(double* x, double* y) {
    *x = 0;
    *y = 0;
    while (I_ < V_.size()) {
      const TAggVertex& v = V_[I_++];
      if (v.Cmd == TAggCmd::Close) return unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close);
      if (!Finite(v.X, v.Y)) {
        // A dropped start point must not join its sub-path to the one before.
        PendingMove_ = PendingMove_ || v.Cmd == TAggCmd::MoveTo;
        continue;
      }
      *x = v.X;
      *y = v.Y;
      const bool move = v.Cmd == TAggCmd::MoveTo || PendingMove_;
      PendingMove_ = false;
      return move ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }
    return agg::path_cmd_stop;
  }

 private:
  const std::vector<TAggVertex>& V_;
  std::size_t I_ = 0;
  bool PendingMove_ = false;
};

// Every filled contour gets the orientation of AGG's stroke outlines (positive
// shoelace area with y down), so that under the non-zero rule fills and
// strokes of one pass add up and never cancel.
void OrientedForFill(const std::vector<TAggVertex>& in, std::vector<TAggVertex>& out) {
  // Into a buffer the caller keeps: a board fills tens of thousands of pads.
  out.clear();
  out.reserve(in.size() + 4);
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t end = i + 1;
    while (end < in.size() && in[end].Cmd != TAggCmd::MoveTo) ++end;
    const std::size_t first = out.size();
    for (std::size_t k = i; k < end; ++k)
      if (in[k].Cmd != TAggCmd::Close && Finite(in[k].X, in[k].Y)) out.push_back(in[k]);
    const std::size_t n = out.size() - first;
    double area = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const TAggVertex& a = out[first + k];
      const TAggVertex& b = out[first + (k + 1) % n];
      area += a.X * b.Y - b.X * a.Y;
    }
    if (area < 0) std::reverse(out.begin() + std::ptrdiff_t(first), out.end());
    for (std::size_t k = 0; k < n; ++k)
      out[first + k].Cmd = k == 0 ? TAggCmd::MoveTo : TAggCmd::LineTo;
    if (n > 0) out.push_back({out[first].X, out[first].Y, TAggCmd::Close});
    i = end;
  }
}

agg::line_cap_e AggCap(TAggLineCap c) {
  switch (c) {
    case TAggLineCap::Butt: return agg::butt_cap;
    case TAggLineCap::Square: return agg::square_cap;
    default: return agg::round_cap;
  }
}

agg::line_join_e AggJoin(TAggLineJoin j) {
  switch (j) {
    case TAggLineJoin::Miter: return agg::miter_join;
    case TAggLineJoin::Bevel: return agg::bevel_join;
    default: return agg::round_join;
  }
}

bool UsableFormat(const QImage& img) {
  const QImage::Format f = img.format();
  return !img.isNull() && (f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
                           f == QImage::Format_RGB32);
}

template <class Src>
void AddStrokeOf(TRasterizer& ras, Src& src, double width, TAggLineCap cap, TAggLineJoin join) {
  agg::conv_stroke<Src> stroke(src);
  stroke.width(width);
  stroke.line_cap(AggCap(cap));
  stroke.line_join(AggJoin(join));
  ras.add_path(stroke);
}

bool UsableWidth(double w) { return std::isfinite(w) && w > 0; }

agg::filling_rule_e AggRule(TAggFillRule rule) {
  return rule == TAggFillRule::EvenOdd ? agg::fill_even_odd : agg::fill_non_zero;
}

}  // namespace

// ---------------------------------------------------------------- TAggPath

void TAggPath::AddArc(double cx, double cy, double r, double startDeg, double sweepDeg,
                      bool connect) {
  if (!std::isfinite(sweepDeg)) return;
  sweepDeg = std::clamp(sweepDeg, -360.0, 360.0);
  const double a0 = startDeg * std::numbers::pi / 180;
  const double sweep = sweepDeg * std::numbers::pi / 180;
  const unsigned n = CurveSteps(r, sweep);
  for (unsigned k = 0; k <= n; ++k) {
    const double a = a0 + sweep * k / n;
    const double x = cx + r * std::cos(a);
    const double y = cy - r * std::sin(a);
    if (k == 0 && !connect)
      MoveTo(x, y);
    else
      LineTo(x, y);
  }
}

void TAggPath::AddEllipse(double cx, double cy, double rx, double ry) {
  const unsigned n = CurveSteps((std::fabs(rx) + std::fabs(ry)) / 2, 2 * std::numbers::pi);
  agg::ellipse e(cx, cy, rx, ry, std::max(n, 3u));
  double x = 0;
  double y = 0;
  unsigned cmd = 0;
  bool first = true;
  while (!agg::is_stop(cmd = e.vertex(&x, &y))) {
    if (!agg::is_vertex(cmd)) continue;
    if (first)
      MoveTo(x, y);
    else
      LineTo(x, y);
    first = false;
  }
  ClosePolygon();
}

void TAggPath::AddRect(double x1, double y1, double x2, double y2) {
  MoveTo(x1, y1);
  LineTo(x2, y1);
  LineTo(x2, y2);
  LineTo(x1, y2);
  ClosePolygon();
}

void TAggPath::ClosePolygon() {
  if (!HasCurrent_) return;
  // The first point of the current sub-path.
  auto it = std::find_if(Vertices_.rbegin(), Vertices_.rend(),
                         [](const TAggVertex& v) { return v.Cmd == TAggCmd::MoveTo; });
  if (it == Vertices_.rend()) return;
  Vertices_.push_back({it->X, it->Y, TAggCmd::Close});
  HasCurrent_ = false;
}

void TAggPath::Clear() {
  Vertices_.clear();
  HasCurrent_ = false;
}

// ---------------------------------------------------------------- TAggRenderer

struct TAggRenderer::TImpl {
  QImage* Image = nullptr;
  uchar* Bits = nullptr;
  int W = 0;
  int H = 0;
  qsizetype Stride = 0;
  agg::rendering_buffer Buf;
  TPixNormal PixNormal{Buf};
  TPixPlus PixPlus{Buf};
  TPixMinus PixMinus{Buf};
  agg::renderer_base<TPixNormal> BaseNormal{PixNormal};
  agg::renderer_base<TPixPlus> BasePlus{PixPlus};
  agg::renderer_base<TPixMinus> BaseMinus{PixMinus};
  TRasterizer Ras;
  TRasterizer Now;  // immediate drawing, leaves Ras alone
  agg::scanline_u8 Sl;
  TAggBlend BlendMode = TAggBlend::Normal;
  bool Dark = true;
  TAggFillRule Rule = TAggFillRule::NonZero;
  bool Shapes = false;
  // Output clip (inclusive pixel bounds), or none.
  bool OutClip = false;
  int OutX1 = 0, OutY1 = 0, OutX2 = -1, OutY2 = -1;
  std::vector<TAggVertex> FillBuf;  // a fill's contours, oriented
  TThinStroker Thin;
  TPolygonCover Poly;
  bool NarrowClip = false;  // a clip box inside the image
  qint64 Key = 0;           // the image's cache key after our last Sync

  void ApplyOutputClip() {
    if (!OutClip) return;
    BaseNormal.clip_box(OutX1, OutY1, OutX2, OutY2);
    BasePlus.clip_box(OutX1, OutY1, OutX2, OutY2);
    BaseMinus.clip_box(OutX1, OutY1, OutX2, OutY2);
  }

  void FullClip() {
    Ras.clip_box(0, 0, W, H);
    Now.clip_box(0, 0, W, H);
    NarrowClip = false;
  }

  // Fetches the pixel pointer again: bits() detaches a shared image, and the
  // image may have been resized since the last call. Every change of the
  // image's data (and every write access, which detaches) gives it a new
  // cache key, and a copy of it shares the data: with the key as left by our
  // own last access and the data not shared, nothing needs doing.
  bool Sync() {
    if (Image && Key != 0 && Image->cacheKey() == Key && Image->isDetached()) return true;
    if (!Image || !UsableFormat(*Image)) return false;
    uchar* bits = Image->bits();
    const int w = Image->width();
    const int h = Image->height();
    const qsizetype stride = Image->bytesPerLine();
    if (bits != Bits || w != W || h != H || stride != Stride) {
      const bool resized = w != W || h != H;
      Bits = bits;
      W = w;
      H = h;
      Stride = stride;
      Buf.attach(bits, unsigned(w), unsigned(h), int(stride));
      BaseNormal.reset_clipping(true);
      BasePlus.reset_clipping(true);
      BaseMinus.reset_clipping(true);
      ApplyOutputClip();
      if (resized) FullClip();
    }
    Key = Image->cacheKey();
    return true;
  }

  void RenderWith(TRasterizer& ras, TAggRgba c) {
    const agg::rgba8 colour(c.R, c.G, c.B, c.A);
    TAggBlend b = BlendMode;
    if (b == TAggBlend::Transparent) b = Dark ? TAggBlend::Plus : TAggBlend::Minus;
    switch (b) {
      case TAggBlend::Plus: agg::render_scanlines_aa_solid(ras, Sl, BasePlus, colour); break;
      case TAggBlend::Minus: agg::render_scanlines_aa_solid(ras, Sl, BaseMinus, colour); break;
      default: RenderPlain(ras, c); break;
    }
  }

  // render_scanlines_aa_solid for the plain blend, the spans' pixels blended
  // by TPlainBlend (the same values, several at a time).
  void RenderPlain(TRasterizer& ras, TAggRgba c) {
    if (!ras.rewind_scanlines()) return;
    const TPlainBlend plain(c);
    Sl.reset(ras.min_x(), ras.max_x());
    while (ras.sweep_scanline(Sl)) {
      unsigned spans = Sl.num_spans();
      for (auto span = Sl.begin(); spans > 0; --spans, ++span) {
        BlendPlainClipped(span->x, Sl.y(), span->len, span->covers, plain);
      }
    }
  }

  // The part of a span of covers inside the output clip, in the plain blend.
  void BlendPlainClipped(int x, int y, int len, const uint8_t* covers, const TPlainBlend& plain) {
    if (y < BaseNormal.ymin() || y > BaseNormal.ymax()) return;
    const int from = std::max(x, BaseNormal.xmin()), to = std::min(x + len - 1, BaseNormal.xmax());
    if (from <= to) plain.Span(Bits + y * Stride + from * 4, covers + (from - x), to - from + 1, W - from);
  }

  // A thin round stroke through the distance coverage, blended like a
  // rendered scanline. False when the stroke is not one it takes.
  bool StrokeThin(const TAggPath& path, TAggRgba c, double width) {
    return BlendThin(c, [&](auto&& span) { return Thin.Render(path.Vertices(), width, W, H, span); });
  }
  bool StrokeThinRing(double cx, double cy, double r, TAggRgba c, double width) {
    return BlendThin(c, [&](auto&& span) { return Thin.RenderRing(cx, cy, r, width, W, H, span); });
  }
  bool FillThinDisc(double cx, double cy, double r, TAggRgba c) {
    return BlendThin(c, [&](auto&& span) { return Thin.RenderDisc(cx, cy, r, W, H, span); });
  }
  // A path of one closed rectangle, as pads and their spokes are.
  bool FillThinRect(const TAggPath& path, TAggRgba c) {
    const std::vector<TAggVertex>& v = path.Vertices();
    std::size_t n = v.size();
    if (n > 0 && v[n - 1].Cmd == TAggCmd::Close) --n;
    if (n == 5 && v[4].X == v[0].X && v[4].Y == v[0].Y) --n;
    if (n != 4 || v[0].Cmd != TAggCmd::MoveTo) return false;
    for (std::size_t k = 1; k < 4; ++k) {
      if (v[k].Cmd != TAggCmd::LineTo) return false;
    }
    return BlendThin(c, [&](auto&& span) { return Thin.RenderRect(v.data(), W, H, span); });
  }
  // The contours in FillBuf, covered as the scanline rasterizer covers them
  // but only over the part of the picture written.
  bool FillPolygon(TAggRgba c, bool evenOdd) {
    return BlendThin(c, [&](auto&& span) { return Poly.Render(FillBuf, W, H, span, evenOdd); });
  }

  template <class Draw>
  bool BlendThin(TAggRgba c, Draw&& draw) {
    if (NarrowClip) return false;
    // Covers are reckoned only where they are written.
    Thin.SetClip(BaseNormal.xmin(), BaseNormal.ymin(), BaseNormal.xmax(), BaseNormal.ymax());
    Poly.SetClip(BaseNormal.xmin(), BaseNormal.ymin(), BaseNormal.xmax(), BaseNormal.ymax());
    const agg::rgba8 colour(c.R, c.G, c.B, c.A);
    TAggBlend b = BlendMode;
    if (b == TAggBlend::Transparent) b = Dark ? TAggBlend::Plus : TAggBlend::Minus;
    auto blendInto = [&](auto& base) {
      return draw([&](int x, int y, int len, const uint8_t* covers) {
        base.blend_solid_hspan(x, y, len, colour, covers);
      });
    };
    switch (b) {
      case TAggBlend::Plus: return blendInto(BasePlus);
      case TAggBlend::Minus: return blendInto(BaseMinus);
      default: break;
    }
    // The plain blend of most pictures, as AGG's blender does it, but passing
    // over the pixels a thin stroke's box leaves uncovered. The stroker keeps
    // to the clip box set above.
    struct TRowsInto {
      const TPlainBlend Plain;
      uint8_t* Bits;
      std::ptrdiff_t Stride;
      int W;
      void Rows(const TCoverRows& rows) const { Plain.TakeRows(Bits, Stride, W, rows); }
      void Separable(const TSeparableCovers& covers) const { Plain.TakeSeparable(Bits, Stride, W, covers); }
    } into{TPlainBlend(c), Bits, std::ptrdiff_t(Stride), W};
    return draw(into);
  }
};

TAggRenderer::TAggRenderer() : Impl_(std::make_unique<TImpl>()) {}
TAggRenderer::~TAggRenderer() = default;

bool TAggRenderer::Attach(QImage& image) {
  Detach();
  if (!UsableFormat(image)) return false;
  Impl_->Image = &image;
  Impl_->Sync();
  Impl_->FullClip();
  return true;
}

void TAggRenderer::Detach() {
  TImpl& m = *Impl_;
  m.Image = nullptr;
  m.Key = 0;
  m.Bits = nullptr;
  m.W = m.H = 0;
  m.Stride = 0;
  m.Buf.attach(nullptr, 0, 0, 0);
  m.Ras.reset();
  m.Now.reset();
  m.Shapes = false;
  m.Rule = TAggFillRule::NonZero;
  m.OutClip = false;
}

bool TAggRenderer::IsAttached() const { return Impl_->Image != nullptr; }
int TAggRenderer::Width() const { return Impl_->Image ? Impl_->Image->width() : 0; }
int TAggRenderer::Height() const { return Impl_->Image ? Impl_->Image->height() : 0; }

void TAggRenderer::SetDarkBackground(bool dark) { Impl_->Dark = dark; }
void TAggRenderer::SelectBlend(TAggBlend blend) { Impl_->BlendMode = blend; }
TAggBlend TAggRenderer::Blend() const { return Impl_->BlendMode; }

void TAggRenderer::SetClipBox(double x1, double y1, double x2, double y2) {
  TImpl& m = *Impl_;
  m.Sync();
  const double l = std::clamp(std::min(x1, x2), 0.0, double(m.W));
  const double r = std::clamp(std::max(x1, x2), 0.0, double(m.W));
  const double t = std::clamp(std::min(y1, y2), 0.0, double(m.H));
  const double b = std::clamp(std::max(y1, y2), 0.0, double(m.H));
  m.Ras.clip_box(l, t, r, b);
  m.Now.clip_box(l, t, r, b);
  m.NarrowClip = l > 0 || t > 0 || r < m.W || b < m.H;
}

void TAggRenderer::SetOutputClip(int x1, int y1, int x2, int y2) {
  TImpl& m = *Impl_;
  m.Sync();
  m.OutClip = true;
  m.OutX1 = x1;
  m.OutY1 = y1;
  m.OutX2 = x2 - 1;
  m.OutY2 = y2 - 1;
  if (x2 <= x1 || y2 <= y1) {
    // renderer_base would turn an inverted box round; one outside the image
    // writes nothing.
    m.OutX1 = m.OutY1 = -2;
    m.OutX2 = m.OutY2 = -1;
  }
  m.ApplyOutputClip();
}

void TAggRenderer::ResetOutputClip() {
  TImpl& m = *Impl_;
  m.OutClip = false;
  m.BaseNormal.reset_clipping(true);
  m.BasePlus.reset_clipping(true);
  m.BaseMinus.reset_clipping(true);
}

void TAggRenderer::ResetClipBox() {
  Impl_->Sync();
  Impl_->FullClip();
}

void TAggRenderer::SetFillRule(TAggFillRule rule) { Impl_->Rule = rule; }

void TAggRenderer::AddFill(const TAggPath& path) {
  // Clipping happens as shapes are added: the clip box must fit the image now.
  Impl_->Sync();
  std::vector<TAggVertex>& v = Impl_->FillBuf;
  OrientedForFill(path.Vertices(), v);
  TVertexSource src(v);
  Impl_->Ras.add_path(src);
  Impl_->Shapes = Impl_->Shapes || !v.empty();
}

void TAggRenderer::AddStroke(const TAggPath& path, double width, TAggLineCap cap,
                             TAggLineJoin join) {
  if (!UsableWidth(width) || path.Empty()) return;
  Impl_->Sync();
  TVertexSource src(path.Vertices());
  AddStrokeOf(Impl_->Ras, src, width, cap, join);
  Impl_->Shapes = true;
}

void TAggRenderer::AddDashedStroke(const TAggPath& path, double width, double dash, double gap,
                                   TAggLineCap cap) {
  if (!UsableWidth(width) || path.Empty()) return;
  if (!UsableWidth(dash) || !(std::isfinite(gap) && gap >= 0)) return;
  Impl_->Sync();
  TVertexSource src(path.Vertices());
  agg::conv_dash<TVertexSource> dashed(src);
  dashed.add_dash(dash, gap);
  AddStrokeOf(Impl_->Ras, dashed, width, cap, TAggLineJoin::Round);
  Impl_->Shapes = true;
}

void TAggRenderer::Render(TAggRgba colour) {
  TImpl& m = *Impl_;
  if (m.Sync() && m.W > 0 && m.H > 0) {
    m.Ras.filling_rule(AggRule(m.Rule));
    m.RenderWith(m.Ras, colour);
  }
  m.Ras.filling_rule(agg::fill_non_zero);
  m.Rule = TAggFillRule::NonZero;
  m.Ras.reset();
  m.Shapes = false;
}

void TAggRenderer::Reset() {
  Impl_->Ras.reset();
  Impl_->Shapes = false;
}

bool TAggRenderer::HasShapes() const { return Impl_->Shapes; }

void TAggRenderer::FillNow(const TAggPath& path, TAggRgba colour, TAggFillRule rule) {
  TImpl& m = *Impl_;
  if (!m.Sync() || m.W <= 0 || m.H <= 0) return;
  // One rectangle is one contour: both rules agree on it.
  if (m.FillThinRect(path, colour)) return;
  OrientedForFill(path.Vertices(), m.FillBuf);
  if (m.FillPolygon(colour, rule == TAggFillRule::EvenOdd)) return;
  TVertexSource src(m.FillBuf);
  m.Now.reset();
  m.Now.filling_rule(AggRule(rule));
  m.Now.add_path(src);
  m.RenderWith(m.Now, colour);
  m.Now.reset();
  m.Now.filling_rule(agg::fill_non_zero);
}

void TAggRenderer::StrokeNow(const TAggPath& path, TAggRgba colour, double width, TAggLineCap cap,
                             TAggLineJoin join) {
  TImpl& m = *Impl_;
  if (!m.Sync() || m.W <= 0 || m.H <= 0 || !UsableWidth(width) || path.Empty()) return;
  if (cap == TAggLineCap::Round && join == TAggLineJoin::Round && m.StrokeThin(path, colour, width))
    return;
  TVertexSource src(path.Vertices());
  m.Now.reset();
  AddStrokeOf(m.Now, src, width, cap, join);
  m.RenderWith(m.Now, colour);
  m.Now.reset();
}

void TAggRenderer::StrokeCircleNow(double cx, double cy, double r, TAggRgba colour, double width) {
  TImpl& m = *Impl_;
  if (!m.Sync() || m.W <= 0 || m.H <= 0 || !UsableWidth(width)) return;
  if (m.StrokeThinRing(cx, cy, r, colour, width)) return;
  TAggPath path;
  path.AddCircle(cx, cy, r);
  StrokeNow(path, colour, width);
}

void TAggRenderer::FillCircleNow(double cx, double cy, double r, TAggRgba colour) {
  TImpl& m = *Impl_;
  if (!m.Sync() || m.W <= 0 || m.H <= 0) return;
  if (m.FillThinDisc(cx, cy, r, colour)) return;
  TAggPath path;
  path.AddCircle(cx, cy, r);
  FillNow(path, colour);
}

void TAggRenderer::Clear(TAggRgba colour) {
  if (!Impl_->Sync()) return;
  Impl_->Image->fill(QColor(colour.R, colour.G, colour.B, colour.A));
}

void TAggRenderer::Line(double x1, double y1, double x2, double y2, TAggRgba colour, double width,
                        TAggLineCap cap) {
  TAggPath p;
  p.MoveTo(x1, y1);
  p.LineTo(x2, y2);
  StrokeNow(p, colour, width, cap, TAggLineJoin::Round);
}

void TAggRenderer::Text(double x, double y, const QString& text, const QFont& font,
                        TAggRgba colour, double angleDeg) {
  if (!Impl_->Sync() || text.isEmpty() || !Finite(x, y) || !std::isfinite(angleDeg)) return;
  QPainter p(Impl_->Image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(font);
  p.setPen(QColor(colour.R, colour.G, colour.B, colour.A));
  p.translate(x, y);
  // Qt turns clockwise on a y-down device.
  p.rotate(-angleDeg);
  p.drawText(QPointF(0, 0), text);
}

double TAggRenderer::TextWidth(const QString& text, const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}
