/*
 * Supplies the ground-plane code with three callbacks that draw an object, its clearance or its
 * thermals through a canvas made for that one call around the caller's painter.
 */
#include "model/ground_plane.h"

#include <QPainter>

#include "model/render/objekt_draw.h"
#include "platform/gdi_canvas.h"

namespace {

// The caller's painter already maps board units onto the bitmap.
template <typename Draw>
void WithCanvas(QPainter& painter, Draw draw) {
  const QTransform world = painter.transform();
  TGdiCanvas canvas(painter);
  // The transform was read before the canvas took over the painter and is set again here, so
  // drawing stays in board units.
  canvas.SetWorldTransform(world);
  draw(canvas);
}

}  // namespace

TPlaneRenderer ObjektPainterPlaneRenderer() {
  TPlaneRenderer r;
  r.DrawObjekt = [](TContext& ctx, QPainter& painter, TObjekt& p) {
    WithCanvas(painter, [&](TGdiCanvas& c) { DrawObjekt(ctx, p, c); });
  };
  r.DrawObjektClearance = [](TContext& ctx, QPainter& painter, TObjekt& p) {
    WithCanvas(painter, [&](TGdiCanvas& c) { DrawObjektClearance(ctx, p, c); });
  };
  r.DrawThermals = [](TContext& ctx, QPainter& painter, TObjekt& p, uint8_t layer) {
    WithCanvas(painter, [&](TGdiCanvas& c) {
      // Any kind other than PAD takes the SMD route, which needs no layer.
      if (p.Kind == PAD)
        DrawPadThermals(ctx, p, c, layer);
      else
        DrawSmdThermals(ctx, p, c);
    });
  };
  return r;
}
