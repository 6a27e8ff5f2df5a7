#pragma once
// Which colour an object is painted in. Pure rules on the object and the
// shared state, kept apart from the painters so that each precedence can be
// checked on its own.

#include <cstdint>

#include "model/color.h"
#include "model/context.h"
#include "model/objekt.h"

inline constexpr TColor ColorBlack = 0x000000;
inline constexpr TColor ColorWhite = 0xFFFFFF;
// Clearance gaps of dragged objects: dark grey, so that the preview shows them.
inline constexpr TColor PreviewGapColor = 0x464646;
inline constexpr TColor MaskStripeGrey = 0x7F7F7F;
inline constexpr TColor DragMarkAligned = 0x00FF00;  // green
inline constexpr TColor DragMarkSkewed = 0x0000FF;   // red
inline constexpr TColor HandleBlue = 0xFF0000;

// The layer's colour with the plated-hole, solder-mask and photo overrides.
TColor ObjektLayerColor(const TContext& ctx, const TObjekt& p);
// The pen colour SetObjektPen gives an object.
TColor ObjektPenColor(const TContext& ctx, const TObjekt& p);

// How the GDI pen combines with what lies below it.
enum class TObjektPenMode : uint8_t { Unchanged, Merge, Mask };
// Translucent layers: merge on a dark background, mask on a light one;
// previews and the photo view keep the canvas's mode.
TObjektPenMode ObjektPenMode(const TContext& ctx);

// The colour that clears an object's gap in the automatic ground plane.
TColor ClearanceGapColor(const TContext& ctx, const TObjekt& p);
// The board colour under hatched zones and cut-outs.
TColor ZoneBackgroundColor(const TContext& ctx, const TObjekt& p);
// What the pen and brush end in after a printed pad: the colour the caller
// draws its hole in.
TColor PadHoleColor(const TContext& ctx, const TObjekt& p);
// Thermal spokes over the ground plane being painted.
TColor ThermalColor(const TContext& ctx, const TObjekt& p);
// Stripes of a mask-only zone drawn in colour (the zone's pen colour).
TColor MaskStripeColor(const TContext& ctx, const TObjekt& p, TColor colour);

// A via shows in the plated-hole colour, except where its state or the view
// asks for another one.
bool ViaColorApplies(const TContext& ctx, const TObjekt& p, bool clearanceCall);
// A hole without copper is painted only as its clearance area: grown and in
// the board's colour.
bool HoleOnlyPadDrawn(const TContext& ctx, const TObjekt& p, TColor colour, int32_t grow);
