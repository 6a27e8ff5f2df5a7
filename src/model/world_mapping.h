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
TIntPoint ScreenModeOffset(const TContext& ctx);

// (x * zoom - offset.x, -y * zoom - offset.y), the offset chosen by ScreenMode.
TFloatPoint WorldToScreen(const TContext& ctx, TFloatPoint p);
double WorldToScreenX(const TContext& ctx, double x);
double WorldToScreenY(const TContext& ctx, double y);
// (x / zoom, -y / zoom); scroll offsets are the caller's.
TFloatPoint DeviceToWorld(const TContext& ctx, TIntPoint p);
