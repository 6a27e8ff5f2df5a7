#pragma once
// The markers of the design-rule results chosen in the error list, hatched
// over the board view.

#include <span>

#include "model/context.h"
#include "model/drc_error.h"

class QPainter;

// One hatched rectangle, or one hatched polygon per outline piece, per result,
// in LayerColors[7]. The painter draws in the device pixels of WorldToScreen
// (its transform is set aside for the call); the hatch stays put on the board
// while the view scrolls.
void DrawErrorMarks(const TContext& ctx, QPainter& painter, std::span<const TDrcError* const> marks);
