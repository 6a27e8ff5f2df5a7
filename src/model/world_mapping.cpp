#include "model/world_mapping.h"

QTransform SetWorldMapping(const TContext& ctx) {
  // The exact zoom, not a quantised extent ratio, so that overlays drawn
  // through this transform sit on the pixels of the anti-aliased picture.
  const double z = ctx.ViewZoom;
  double m11 = z;
  double dx = ctx.MainPaintBoxPos.X;
  if (ctx.PhotoViewActive && ctx.PhotoViewBottom && !ctx.Antialiasing) {
    m11 = -z;
    dx += ctx.BoardWidth * z;
  }
  return QTransform(m11, 0, 0, -z, dx, ctx.MainPaintBoxPos.Y);
}

TFloatPoint WorldToScreen(const TContext& ctx, TFloatPoint p) {
  return {float(WorldToScreenX(ctx, p.X)), float(WorldToScreenY(ctx, p.Y))};
}

TFloatPoint DeviceToWorld(const TContext& ctx, TIntPoint p) {
  return {float(p.X / ctx.ViewZoom), float(-p.Y / ctx.ViewZoom)};
}
