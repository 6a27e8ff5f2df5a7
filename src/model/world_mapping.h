#pragma once
// Board units to device pixels. Both drawing paths use the same exact numbers:
// the plain painter through the transform of SetWorldMapping, the anti-aliased
// renderer through WorldToScreen.

#include <QTransform>

#include "model/context.h"
#include "model/types.h"

// The transform for the main paint box: device = (x or mirrored x) * zoom + box
// left, -y * zoom + box top. Mirrored (photo view of the bottom side) only when
// the anti-aliased renderer is off, which mirrors by itself otherwise.
QTransform SetWorldMapping(const TContext& ctx);

// The device offset WorldToScreen subtracts for the current ScreenMode.
// Inline: every vertex of every object painted passes through these.
inline TIntPoint ScreenModeOffset(const TContext& ctx) {
  switch (ctx.ScreenMode) {
    case ScreenMainView: return ctx.MainScrollPos;
    case ScreenMacroPreview:
    case ScreenDialogPreview: return ctx.ScreenOffset;
    default: return {};
  }
}

// (x * zoom - offset.x, -y * zoom - offset.y), the offset chosen by ScreenMode;
// the zoom and offset looked up once, for a run of vertices.
struct TScreenMapping {
  explicit TScreenMapping(const TContext& ctx) : Zoom(ctx.ViewZoom), Offset(ScreenModeOffset(ctx)) {}
  double X(double x) const { return x * Zoom - Offset.X; }
  double Y(double y) const { return -y * Zoom - Offset.Y; }
  double Zoom;
  TIntPoint Offset;
};

// The same for one coordinate.
TFloatPoint WorldToScreen(const TContext& ctx, TFloatPoint p);
inline double WorldToScreenX(const TContext& ctx, double x) { return TScreenMapping(ctx).X(x); }
inline double WorldToScreenY(const TContext& ctx, double y) { return TScreenMapping(ctx).Y(y); }
// (x / zoom, -y / zoom); scroll offsets are the caller's.
TFloatPoint DeviceToWorld(const TContext& ctx, TIntPoint p);
