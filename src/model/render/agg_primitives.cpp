/*
 * Draws board shapes into an off-screen bitmap, sending each one either straight to the pixels or
 * into a pass that is rendered later in one colour. AggBeginFrame sizes, clears and binds the
 * bitmap, the shape routines draw on it, and AggEndFrame unbinds it and restores the defaults.
 * StrokePath and FillPath pick the route from AggImmediateRender and from whether shapes are
 * already waiting; RenderRasterizer ends an accumulated pass. MakeAggColor depends on the
 * inversion flag that AggSelectBlender leaves in the shared state, so the blender has to be chosen
 * before the colours are made.
 */
#include "model/render/agg_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/geometry.h"
#include "model/world_mapping.h"

namespace {

constexpr QImage::Format BitmapFormat = QImage::Format_ARGB32_Premultiplied;

QSize FrameSize(const TContext& ctx, const TAggState& s) {
  QSize size;
  switch (ctx.ScreenMode) {
    case ScreenMainView:
      // The minimum is taken per dimension: a 2000x300 paint box in an 800x600 client area gives
      // 800x300.
      size = s.MainPaintBoxSize.boundedTo(s.MainClientSize);
      break;
    case ScreenMacroPreview: size = s.MacroPreviewSize; break;
    case ScreenExportBitmap: size = s.ExportSize; break;
    default: size = s.DialogPreviewSize; break;
  }
  // A default QSize is -1 by -1, so a size nobody has set becomes 0 by 0 and counts as empty.
  return size.expandedTo(QSize(0, 0));
}

TAggBlend BlendOf(TAggPixelFormat f) {
  switch (f) {
    case AggPixfmtTransparent: return TAggBlend::Transparent;
    case AggPixfmtMinus: return TAggBlend::Minus;
    case AggPixfmtPlus: return TAggBlend::Plus;
    default: return TAggBlend::Normal;
  }
}

TAggPath Circle(double x, double y, double r) {
  TAggPath p;
  p.AddCircle(x, y, r);
  return p;
}

// Whether a shape is to be rendered at once with nothing accumulated that it
// would have to join: then the renderer's immediate calls draw it.
bool AtOnce(const TAggState& s) { return s.AggImmediateRender && !s.Renderer.HasShapes(); }

TAggFillRule FillRule(bool evenOdd) { return evenOdd ? TAggFillRule::EvenOdd : TAggFillRule::NonZero; }

// Renders at once without touching a pass being accumulated.
void FillDiscNow(TAggState& s, double x, double y, double r, TAggColor c) {
  s.Renderer.FillCircleNow(x, y, r, c);
}

}  // namespace

bool AggBeginFrame(const TContext& ctx) {
  TAggState* s = ctx.Agg;
  if (!s || s->AggFrameActive) return false;
  const QSize size = FrameSize(ctx, *s);
  if (size.isEmpty()) {
    s->AggBitmap = QImage();
  } else if (s->AggBitmap.size() != size || s->AggBitmap.format() != BitmapFormat) {
    // The buffer is allocated again only when size or format changes; otherwise the last frame's
    // image is reused and the fill below overwrites it.
    s->AggBitmap = QImage(size, BitmapFormat);
  }
  // Filling can detach a QImage that shares its pixels with a copy, which moves the buffer. Both
  // renderers are therefore bound only after it.
  s->AggBitmap.fill(ToQColor(ctx.LayerColors[0]));
  // An empty bitmap binds nothing: every primitive then draws nothing.
  s->Renderer.Attach(s->AggBitmap);
  s->Renderer.SetDarkBackground(IsDarkBackground(ctx));
  // A blender selected before the frame carries over into it, whereas the overlay painter starts
  // with plain blending.
  s->Renderer.SelectBlend(BlendOf(s->Blender));
  s->AggPainter.Attach(s->AggBitmap);
  s->AggPainter.SelectBlend(TAggBlend::Normal);
  s->AggFrameActive = true;
  return true;
}

void AggEndFrame(const TContext& ctx) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  // Only the bindings are dropped. AggBitmap keeps its pixels, so the finished picture can still
  // be read after the frame.
  s->Renderer.Detach();
  s->AggPainter.Detach();
  // A pass that ended early (an exception, a return) must not leave the next
  // frame inverting its colours or accumulating.
  s->Blender = AggPixfmt;
  s->Renderer.SelectBlend(TAggBlend::Normal);
  s->AggInvertColours = false;
  s->AggImmediateRender = true;
  s->AggFrameActive = false;
}

void AggSelectBlender(const TContext& ctx, TAggPixelFormat format) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  s->Blender = format;
  s->Renderer.SelectBlend(BlendOf(format));
  // On a light background the transparent format subtracts, so the inverse has to be drawn: red
  // (255, 0, 0) becomes (0, 255, 255), and taking that from white leaves red. The flag is fixed
  // here and does not follow a later change of background or Transparency until the next call.
  s->AggInvertColours =
      format == AggPixfmtTransparent && ctx.Transparency && !IsDarkBackground(ctx);
}

TAggColor MakeAggColor(const TContext& ctx, TColor colour, uint8_t alpha) {
  // A preview replaces whatever alpha the caller passed.
  if (ctx.DrawingPreview) alpha = IsDarkBackground(ctx) ? 230 : 170;
  if (ctx.Agg && ctx.Agg->AggInvertColours) colour = InvertColor(colour);
  return {ColorRed(colour), ColorGreen(colour), ColorBlue(colour), alpha};
}

TAggColor AggRgba(TColor colour, uint8_t alpha) {
  return {ColorRed(colour), ColorGreen(colour), ColorBlue(colour), alpha};
}

TColor DarkenColor(const TContext& ctx, TColor colour, double k) {
  const TAggColor c = MakeAggColor(ctx, colour, 255);
  // The factor is a fraction: outside 0..1 the gradient would leave the
  // byte range.
  const double kk = std::isfinite(k) ? std::clamp(k, 0.0, 1.0) : 0.0;
  const int m = int(std::trunc(kk * 256));
  // The right shift of a negative product rounds down, so the amount taken off rounds up. With k =
  // 0.4, m is 102; for v = 255, -26010 >> 8 is -102, which leaves 153. With k = 1, m is 256 and v
  // reaches exactly 0.
  const auto darken = [m](int v) { return TColor(v + (((0 - v) * m) >> 8)); };
  return darken(c.R) + darken(c.G) * 256 + darken(c.B) * 65536;
}

TColor GroundPlaneColor(const TContext& ctx, int layer) {
  const TColor c = LayerColor(ctx, layer);
  return ctx.DarkGroundPlanes ? DarkenColor(ctx, c, 0.4) : c;
}

void StrokePath(const TContext& ctx, const TAggPath& path, TColor colour, double width) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  if (AtOnce(*s)) {
    s->Renderer.StrokeNow(path, MakeAggColor(ctx, colour, 255), width);
    return;
  }
  // Shapes are waiting or a pass is being accumulated. In the first case Render draws the waiting
  // shapes together with this one, all in this colour; in the second, colour is ignored and the
  // one given to RenderRasterizer counts.
  s->Renderer.AddStroke(path, width);
  if (s->AggImmediateRender) s->Renderer.Render(MakeAggColor(ctx, colour, 255));
}

void FillCircle(const TContext& ctx, double cx, double cy, double r, TColor colour) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  if (AtOnce(*s)) {
    s->Renderer.FillCircleNow(cx, cy, r, MakeAggColor(ctx, colour, 255));
    return;
  }
  // AtOnce is still false inside FillPath, so the circle joins the waiting shapes there.
  FillPath(ctx, Circle(cx, cy, r), colour);
}

void StrokeCircle(const TContext& ctx, double cx, double cy, double r, TColor colour, double width) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  if (AtOnce(*s)) {
    s->Renderer.StrokeCircleNow(cx, cy, r, MakeAggColor(ctx, colour, 255), width);
    return;
  }
  StrokePath(ctx, Circle(cx, cy, r), colour, width);
}

void FillPath(const TContext& ctx, const TAggPath& path, TColor colour, bool evenOdd) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  if (AtOnce(*s)) {
    s->Renderer.FillNow(path, MakeAggColor(ctx, colour, 255), FillRule(evenOdd));
    return;
  }
  s->Renderer.AddFill(path);
  // Leaving before the rule is set keeps an even-odd request from changing how the accumulated
  // union is filled.
  if (!s->AggImmediateRender) return;
  if (evenOdd) s->Renderer.SetFillRule(TAggFillRule::EvenOdd);
  s->Renderer.Render(MakeAggColor(ctx, colour, 255));
}

bool FillPathFaded(const TContext& ctx, const TAggPath& path, TColor colour, double opacity,
                   bool evenOdd) {
  TAggState* s = ctx.Agg;
  // The false result tells the caller that nothing was drawn, so it can show the area another way.
  if (!s || !s->AggImmediateRender) return false;
  TAggColor c = MakeAggColor(ctx, colour, 255);
  const double k = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
  // Opacity scales the alpha MakeAggColor chose, so a preview fades from its own value: 230 at 0.5
  // gives 115. A non-finite opacity gives alpha 0.
  c.A = uint8_t(RoundHalfEven(c.A * k));
  if (AtOnce(*s)) {
    // Alone in the rasterizer it is the same as a fill at once, which takes
    // a rectangle (a greeked text) or a small polygon (a zone's faded
    // hatch) without the scanline rasterizer.
    s->Renderer.FillNow(path, c, FillRule(evenOdd));
    return true;
  }
  s->Renderer.AddFill(path);
  if (evenOdd) s->Renderer.SetFillRule(TAggFillRule::EvenOdd);
  s->Renderer.Render(c);
  return true;
}

void RenderRasterizer(const TContext& ctx, TColor colour) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  s->Renderer.Render(MakeAggColor(ctx, colour, 255));
}

void DrawRing(const TContext& ctx, float x, float y, bool blue, bool white, double r) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  if (blue) {
    // Red is the lowest byte of a TColor, so 0xFF0000 is blue. This test comes first, so blue wins
    // when both flags are set.
    s->Renderer.StrokeNow(Circle(x, y, r), MakeAggColor(ctx, 0xFF0000, 255), 1);
  } else if (white) {
    s->Renderer.StrokeNow(Circle(x, y, r), MakeAggColor(ctx, 0xFFFFFF, 255), 2);
  } else {
    // These two colours bypass MakeAggColor, so neither preview alpha nor inversion touches them,
    // unlike the stroked rings above.
    FillDiscNow(*s, x, y, r, {255, 255, 255, 255});
    // For r = 5 the blue disc has radius 3.5 and leaves a white rim of 1.5; for r = 1.2 the result
    // is negative and only the white disc is drawn.
    const double inner = r - (r >= 3 ? 1.5 : 1.4);
    // A negative radius would still draw a disc of its size.
    if (inner > 0) FillDiscNow(*s, x, y, inner, {0, 0, 255, 255});
  }
}

void DrawDisc(const TContext& ctx, TFloatPoint point, bool rim, TColor rimColour, TColor discColour,
              double r) {
  TAggState* s = ctx.Agg;
  if (!s) return;
  const double x = WorldToScreenX(ctx, point.X);
  const double y = WorldToScreenY(ctx, point.Y);
  if (rim && r > 1) {
    FillDiscNow(*s, x, y, r, MakeAggColor(ctx, rimColour, 255));
    // The smaller disc covers the middle of the first and leaves its edge as the rim. r = 4 leaves
    // 2.5 and r = 3 leaves 2, while r = 1.2 leaves 0.2, too little for an inner disc.
    r -= r > 3 ? 1.5 : 1;
  }
  if (r > 0.3) FillDiscNow(*s, x, y, r, MakeAggColor(ctx, discColour, 255));
}

void DrawSquareMarker(const TContext& ctx, TFloatPoint point, TColor ringColour, TColor discColour,
                      TColor crossColour, double size) {
  if (!ctx.Agg) return;
  const double x = WorldToScreenX(ctx, point.X);
  const double y = WorldToScreenY(ctx, point.Y);
  if (ctx.DrawingPreview)
    StrokePath(ctx, Circle(x, y, size), ctx.SelectionColor, 2);
  else
    DrawDisc(ctx, point, true, ringColour, discColour, size);
  // size = 8 gives h = 3 and thin lines, size = 9.6 gives h = 4 and thick ones. The cross goes
  // through StrokePath, so during an accumulated pass it waits for RenderRasterizer, while
  // DrawDisc has already drawn.
  const double h = size / 1.6 - 2;
  TAggPath cross;
  cross.MoveTo(x - h, y + h);
  cross.LineTo(x + h, y - h);
  cross.MoveTo(x + h, y + h);
  cross.LineTo(x - h, y - h);
  StrokePath(ctx, cross, crossColour, h > 3 ? 2 : 1);
}

void DrawLineSegment(const TContext& ctx, TFloatPoint p1, TFloatPoint p2, TColor colour,
                     bool convert, double width) {
  if (convert) {
    p1 = WorldToScreen(ctx, p1);
    p2 = WorldToScreen(ctx, p2);
  }
  TAggPath path;
  path.MoveTo(p1.X, p1.Y);
  path.LineTo(p2.X, p2.Y);
  StrokePath(ctx, path, colour, width);
}

void AggCopyPixels(const QImage& source, QImage& target) {
  if (source.isNull()) {
    target = QImage();
    return;
  }
  if (target.size() != source.size() || target.format() != BitmapFormat) {
    // convertToFormat may return an image sharing source's pixels when the format already matches;
    // copy() gives target pixels of its own.
    target = source.convertToFormat(BitmapFormat).copy();
    return;
  }
  const QImage src = source.format() == BitmapFormat ? source : source.convertToFormat(BitmapFormat);
  const auto rowBytes = std::size_t(src.width()) * 4;
  // Rows are copied one by one because the two images may have different strides; only the visible
  // pixels, 4 bytes each, are written.
  for (int y = 0; y < src.height(); ++y) std::memcpy(target.scanLine(y), src.constScanLine(y), rowBytes);
}
