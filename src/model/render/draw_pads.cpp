// Through-hole pads, SMD pads and their thermal spokes.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"
#include "model/render/objekt_draw_detail.h"
#include "model/world_mapping.h"

namespace objekt_draw {

namespace {

// Paints pads as copper, as a grown clearance area, and as the spokes that tie them to surrounding
// copper. Through-hole copper and clearance run through one shape routine that differs by growth
// and colour, then branches on the pad's form; SMD pads are filled from their four corners. These
// painters take their colour from the canvas pen, so the caller has to set it first, whereas the
// thermal painters work out their own.
constexpr double DegPerRad = 180 / std::numbers::pi;

bool IsOctagonShape(uint8_t form) {
  return form == PadOctagon || form == PadOctagonH || form == PadOctagonV;
}

// The corners of a polygon pad: its outline points, or rebuilt grown and
// turned like them. A short point list from a damaged record counts as angle 0.
TPointList PadPolygon(const TObjekt& p, int32_t g) {
  // Without growth the stored outline serves as it is, already turned.
  if (g < 1) return p.Points;
  // Octagons measure the turn on the edge from point 1 to 2, the other polygons on that from 0 to
  // 1. PadOutlinePoints gets no angle, so the grown outline is turned about Pos afterwards.
  const std::size_t i = IsOctagonShape(p.Form) ? 1 : 0;
  const double angle = p.Points.size() > i + 1 ? PointAngle(p.Points[i], p.Points[i + 1]) * DegPerRad : 0;
  TPointList pts = PadOutlinePoints(p.Pos, g, p.Size.X, p.Form);
  for (TFloatPoint& pt : pts) pt = RotatePoint(pt, p.Pos, -angle);
  return pts;
}

void DrawPadDisc(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour, double r) {
  if (ctx.Antialiasing) {
    FillCircle(ctx, WorldToScreenX(ctx, p.Pos.X), WorldToScreenY(ctx, p.Pos.Y), DevicePixels(ctx, r), colour);
    return;
  }
  canvas.SetPen(ToQColor(colour), 0, ctx.DrawingPreview ? TGdiPenStyle::Null : TGdiPenStyle::Solid);
  canvas.SetBrush(ToQColor(colour));
  canvas.Circle(p.Pos.X, p.Pos.Y, r);
}

// Oval pads: the line between the two end-circle centres with round caps.
void DrawPadOval(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour, double r) {
  if (p.Points.size() < 2) return;
  const std::span<const TFloatPoint> ends(p.Points.data(), 2);
  if (ctx.Antialiasing) {
    StrokePath(ctx, DevicePath(ctx, ends, false), colour, DeviceWidth(ctx, 2 * r, 1));
    return;
  }
  canvas.SetPen(ToQColor(colour), RoundHalfEven(2 * r), TGdiPenStyle::InsideFrame);
  canvas.MoveTo(ends[0].X, ends[0].Y);
  canvas.LineTo(ends[1].X, ends[1].Y);
}

void DrawPadCopper(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour, int32_t g) {
  // Size.X acts as a radius here: 500 with a growth of 200 gives a disc of radius 700 or an oval
  // stroke 1400 wide.
  const double r = double(g) + p.Size.X;
  switch (p.Form) {
    case PadRound: DrawPadDisc(ctx, p, canvas, colour, r); break;
    case PadOvalH:
    case PadOvalV: DrawPadOval(ctx, p, canvas, colour, r); break;
    case PadOctagon: case PadSquare: case PadOctagonH:
    case PadRectH: case PadOctagonV: case PadRectV: {
      const TPointList pts = PadPolygon(p, g);
      if (ctx.Antialiasing) AaFill(ctx, pts, colour);
      else GdiFill(canvas, pts, colour, false);
      break;
    }
    default: break;
  }
}

// A hole without copper in a preview: its place marked so that it can be put.
void DrawHoleOnlyPreview(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour) {
  const double d = p.Size.Y;
  if (ctx.Antialiasing) {
    DrawSquareMarker(ctx, p.Pos, ctx.SelectionColor, ctx.LayerColors[0], ctx.SelectionColor,
                     DevicePixels(ctx, d) - 1);
    return;
  }
  // The cross reaches half of Size.X from the centre along each axis, while the circle takes
  // Size.Y as its radius.
  const double h = p.Size.X / 2;
  canvas.SetPen(ToQColor(colour), 0, TGdiPenStyle::Solid);
  canvas.SetNoBrush();
  canvas.Circle(p.Pos.X, p.Pos.Y, d);
  canvas.MoveTo(p.Pos.X - h, p.Pos.Y - h);
  canvas.LineTo(p.Pos.X + h, p.Pos.Y + h);
  canvas.MoveTo(p.Pos.X - h, p.Pos.Y + h);
  canvas.LineTo(p.Pos.X + h, p.Pos.Y - h);
}

// The exclusive-or preview shows the hole when its disc is drawn a second time.
void DrawPreviewHole(const TObjekt& p, TGdiCanvas& canvas, TColor colour) {
  const double d = p.Size.Y, px = canvas.PixelSize();
  if (d <= 0) return;
  canvas.SetPen(ToQColor(colour), 0, TGdiPenStyle::Null);
  canvas.SetBrush(ToQColor(colour));
  canvas.Ellipse(p.Pos.X - d, p.Pos.Y + d, p.Pos.X + d - px, p.Pos.Y - d + px);
}

void FillSpoke(const TContext& ctx, TGdiCanvas& canvas, const std::array<TFloatPoint, 4>& c,
               TColor colour) {
  if (ctx.Antialiasing) AaFill(ctx, c, colour);
  else GdiFill(canvas, c, colour, false);
}

}  // namespace

// Common to copper and clearance. g is the growth per side, and the via colour is put in place
// before any drawing so that the later steps use it too.
void DrawPadShape(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, TColor colour,
                  bool clearanceCall, int32_t g, TColor holeColour, bool via) {
  if (via && ViaColorApplies(ctx, p, clearanceCall)) colour = ctx.LayerColors[9];
  const bool copper = HoleOnlyPadDrawn(ctx, p, colour, g);
  if (copper) {
    DrawPadCopper(ctx, p, canvas, colour, g);
    if (!ctx.Antialiasing && ctx.DrawingPreview) DrawPreviewHole(p, canvas, colour);
  }
  if (IsHoleOnly(p) && ctx.DrawingPreview) DrawHoleOnlyPreview(ctx, p, canvas, colour);
  // Print mode returns with the hole colour in pen and brush, so a later PenColorOf on this canvas
  // gives that colour.
  if (p.PrintMode) SetPenAndBrush(canvas, holeColour);
}

void DrawPad(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas, bool via) {
  // Read before drawing, because the painters overwrite the pen.
  const TColor colour = PenColorOf(canvas);
  const int32_t g = ctx.DrawingSolderMask ? ctx.PrintMaskOffsetPad : 0;
  DrawPadShape(ctx, p, canvas, colour, false, g, PadHoleColor(ctx, p), via);
}

void DrawPadClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (p.Clearance == 0) return;
  const TColor colour = PenColorOf(canvas);
  // The pen colour doubles as the hole colour, so print mode hands the canvas back in the colour
  // it came with.
  DrawPadShape(ctx, p, canvas, colour, true, p.Clearance, colour, p.Via);
}

void DrawSmdPad(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  // The corners are read by index, so a record with fewer than four points draws nothing.
  if (p.Points.size() < 4) return;
  const TColor colour = PenColorOf(canvas);
  std::array<TFloatPoint, 4> c{p.Points[0], p.Points[1], p.Points[2], p.Points[3]};
  if (ctx.DrawingSolderMask) {
    // Twice the offset, once for each side: 1000 with an offset of 50 becomes 1100. The clamp
    // below keeps a large negative offset from giving a side below zero.
    const double grow = 2.0 * ctx.PrintMaskOffsetSmd;
    c = RotatedRectCorners(c, std::max(0.0, p.Size.X + grow), std::max(0.0, p.Size.Y + grow));
  }
  if (ctx.Antialiasing) AaFill(ctx, c, colour);
  else GdiFill(canvas, c, colour, false);
}

void DrawSmdPadClearance(const TContext& ctx, TObjekt& p, TGdiCanvas& canvas) {
  if (p.Clearance == 0 || p.Points.size() < 4) return;
  const TColor colour = PenColorOf(canvas);
  const std::array<TFloatPoint, 4> corners{p.Points[0], p.Points[1], p.Points[2], p.Points[3]};
  // A clearance of 200 turns a pad of 1000 by 600 into an area of 1400 by 1000.
  const double grow = 2.0 * p.Clearance;
  const auto c = RotatedRectCorners(corners, p.Size.X + grow, p.Size.Y + grow);
  if (!ctx.Antialiasing) {
    GdiFill(canvas, c, colour, true);
    return;
  }
  AaFill(ctx, c, colour);
  StrokePath(ctx, DevicePath(ctx, c, true), colour, 1);
}

}  // namespace objekt_draw

void DrawPadThermals(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas, uint8_t layer) {
  if (p.Kind != PAD || !p.Visible || !p.Thermal) return;
  const TColor colour = ThermalColor(ctx, p);
  const uint8_t mask = GetThermalMask(p, layer);
  const double angle = PadRotation(p);
  // Spoke d belongs to bit d - 1: mask 5 draws spokes 1 and 3.
  for (int d = 1; d <= 8; ++d)
    if (mask & (1u << (d - 1)))
      objekt_draw::FillSpoke(ctx, canvas, PadThermalSpoke(ctx, p, d, angle, p.Size.X), colour);
}

void DrawSmdThermals(const TContext& ctx, const TObjekt& p, TGdiCanvas& canvas) {
  if (p.Kind != SMDPAD || !p.Visible || !p.Thermal) return;
  const TColor colour = ThermalColor(ctx, p);
  // An SMD pad has one mask, the low byte of Spokes, with no choice by layer: 0x155 gives 0x55,
  // which is spokes 1, 3, 5 and 7.
  const uint8_t mask = uint8_t(p.Spokes & 0xFF);
  const double angle = SmdRotation(p);
  for (int d = 1; d <= 8; ++d)
    if (mask & (1u << (d - 1)))
      objekt_draw::FillSpoke(ctx, canvas, SmdThermalSpoke(ctx, p, d, angle), colour);
}
