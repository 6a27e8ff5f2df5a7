#pragma once
// Hatch and mask-stripe segments of a zone, and the square of a flat track end.
// Pure geometry in board units; the painters stroke the segments.

#include <array>
#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

struct THatchSegment {
  TIntPoint A;
  TIntPoint B;
  friend bool operator==(const THatchSegment&, const THatchSegment&) = default;
};
using THatchLines = std::vector<THatchSegment>;

// Smallest pitches the painters use: a zone's hatch (in print units while the
// zone is printed) and the mask stripes.
inline constexpr int32_t MinHatchPitch = 5000;
inline constexpr int32_t MinMaskStripePitch = 1000;
// No direction gets more lines than this, whatever the bounds.
inline constexpr int64_t MaxHatchLinesPerDirection = 100000;

// Vertical lines (left to right) then horizontal lines (top to bottom) of
// the pitch, cut to the inside of the zone by the even-odd rule.
THatchLines ZoneHatchLines(const TContext& ctx, const TObjekt& zone, int32_t pitch);
// Diagonal stripes of the pitch, cut to the inside of the zone.
THatchLines ZoneMaskLines(const TContext& ctx, const TObjekt& zone, int32_t pitch);

// The square that extends a flat track end: the end point +- w/2 across the
// direction and those two moved w/2 further along it. angle is PointAngle
// (radians, clockwise) pointing out of the track.
std::array<TFloatPoint, 4> FlatEndCorners(TFloatPoint end, double width, double angle);
