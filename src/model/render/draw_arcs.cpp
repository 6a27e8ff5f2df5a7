// Circles, rings and arcs.

#include <cmath>
#include <numbers>

#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

namespace objekt_draw {

namespace {

// Counter-clockwise sweep from a to b in degrees, in (0, 360].
double SweepDeg(double a, double b) {
  // fmod keeps the sign of b - a: from 350 to 10 it gives -340, which becomes 20. Equal angles
  // give 0 and so a whole turn of 360.
  const double s = std::fmod(b - a, 360.0);
  return s <= 0 ? s + 360 : s;
}

struct TArcGeometry {
  double start = 0, stop = 0;  // degrees, counter-clockwise from +x
  bool full = false;
  double mean = 0;   // radius the ring is stroked on
  double width = 0;  // ring width with the grow on both sides
};

// Reads the ring from fields with other names: Size.X and Size.Y are the outer and inner radius,
// Spokes and Width the start and stop angle in thousandths of a degree. Outer 100, inner 60 and g
// = 5 give a mean radius of 80 and a width of 50, so the stroke covers 55 to 105. Equal angles
// mean a full circle.
TArcGeometry ArcGeometry(const TObjekt& p, int32_t g) {
  TArcGeometry a;
  const double outer = p.Size.X, inner = p.Size.Y;
  a.start = p.Spokes / 1000.0;
  a.stop = p.Width / 1000.0;
  a.full = p.Spokes == p.Width;
  a.mean = outer - (outer - inner) / 2;
  a.width = (outer - inner) + 2.0 * g;
  return a;
}

void DrawArcAa(const TContext& ctx, const TObjekt& p, TColor colour, const TArcGeometry& a) {
  const double cx = WorldToScreenX(ctx, p.Pos.X), cy = WorldToScreenY(ctx, p.Pos.Y);
  const double r = DevicePixels(ctx, a.mean);
  if (a.full && !p.Fill) {
    StrokeCircle(ctx, cx, cy, r, colour, DeviceWidth(ctx, a.width, 1));
    return;
  }
  TAggPath path;
  if (a.full) {
    path.AddCircle(cx, cy, r);
  } else if (ctx.PhotoViewActive && ctx.PhotoViewBottom) {
    // The object was mirrored for the picture with its angles exchanged:
    // going the other way round gives the mirror image of the arc.
    path.AddArc(cx, cy, r, a.start, -SweepDeg(a.stop, a.start));
  } else {
    path.AddArc(cx, cy, r, a.start, SweepDeg(a.start, a.stop));
  }
  if (p.Fill) {
    // Closing adds the chord between the two ends, so the stroke below runs along it too.
    if (!a.full) path.ClosePolygon();
    FillPath(ctx, path, colour);
  }
  // A filled shape needs the stroke as well, since the fill ends at the mean radius: with radii
  // 100 and 60 it reaches 80, and half the 40 wide stroke adds the rest.
  StrokePath(ctx, path, colour, DeviceWidth(ctx, a.width, 1));
}

void DrawArcGdi(const TObjekt& p, TGdiCanvas& canvas, TColor colour, const TArcGeometry& a) {
  // Points and pen width are passed in board units here, not mapped to device pixels as in
  // DrawArcAa.
  const TFloatPoint s = ArcPoint(p, a.start, a.mean), e = ArcPoint(p, a.stop, a.mean);
  const double x = p.Pos.X, y = p.Pos.Y, m = a.mean;
  canvas.SetPen(ToQColor(colour), RoundHalfEven(a.width), TGdiPenStyle::Solid);
  if (p.Fill) {
    canvas.SetBrush(ToQColor(colour));
    canvas.Chord(x - m, y + m, x + m, y - m, s.X, s.Y, e.X, e.Y);
  } else {
    canvas.Arc(x - m, y + m, x + m, y - m, s.X, s.Y, e.X, e.Y);
  }
}

// A cross at the centre and the two radii to the ends, to see the arc's
// centre and extent while it is selected.
void DrawCentreMark(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, const TArcGeometry& a) {
  // The cross arms are a fifth of the inner radius, so they stay inside the ring's hole.
  const double h = p.Size.Y / 5;
  const TFloatPoint c = p.Pos;
  const TFloatPoint s = ArcPoint(p, a.start, a.mean), e = ArcPoint(p, a.stop, a.mean);
  const TFloatPoint cross[4] = {{float(c.X - h), c.Y}, {float(c.X + h), c.Y},
                                {c.X, float(c.Y - h)}, {c.X, float(c.Y + h)}};
  const TFloatPoint radii[3] = {s, c, e};
  if (ctx.Antialiasing) {
    TAggPath path = DevicePath(ctx, std::span(cross, 2), false);
    // MoveTo starts a separate subpath, which keeps the two bars of the cross from being joined by
    // a line.
    path.MoveTo(WorldToScreenX(ctx, cross[2].X), WorldToScreenY(ctx, cross[2].Y));
    path.LineTo(WorldToScreenX(ctx, cross[3].X), WorldToScreenY(ctx, cross[3].Y));
    StrokePath(ctx, path, ctx.ContrastColor, 1.5);
    StrokePath(ctx, DevicePath(ctx, radii, false), ctx.ContrastColor, 1.5);
    return;
  }
  canvas.SetPen(ToQColor(ctx.ContrastColor), 0, TGdiPenStyle::Solid);
  canvas.MoveTo(cross[0].X, cross[0].Y);
  canvas.LineTo(cross[1].X, cross[1].Y);
  canvas.MoveTo(cross[2].X, cross[2].Y);
  canvas.LineTo(cross[3].X, cross[3].Y);
  canvas.Polyline(WorldPolygon(radii));
}

}  // namespace

void DrawArcShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                  bool centreMark, int32_t g) {
  const TArcGeometry a = ArcGeometry(p, g);
  if (ctx.Antialiasing) DrawArcAa(ctx, p, colour, a);
  else DrawArcGdi(p, canvas, colour, a);
  // The mark is drawn last so that the shape does not cover it.
  if (centreMark) DrawCentreMark(ctx, p, canvas, a);
}

void DrawCircle(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (CutoutHidden(ctx, p)) return;
  // The mask offset widens the ring on both its inner and outer edge.
  const int32_t g = ctx.DrawingSolderMask ? ctx.PrintMaskOffsetOther : 0;
  const bool mark = p.Selected && !ctx.BlackWhiteRender && !ctx.SolderMaskView && p.Groups.empty() &&
                    p.BauteilNr == 0 && ctx.ToolMode != ToolTest;
  // The colour is taken from the canvas pen, so the caller must set that first; without
  // antialiasing, drawing then replaces the pen.
  DrawArcShape(ctx, p, canvas, PenColorOf(canvas), mark, g);
}

void DrawCircleClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (p.Cutout && p.Selected) return;
  // A clearance of 200 makes the ring 400 wider in total; a cutout keeps its own width.
  DrawArcShape(ctx, p, canvas, PenColorOf(canvas), false, p.Cutout ? 0 : p.Clearance);
}

}  // namespace objekt_draw
