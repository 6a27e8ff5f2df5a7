#pragma once
// The board's holes grouped into drill tools, for the Excellon writer, the
// drill list window and the milling output.

#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"

struct TDrillTool {
  int32_t Diameter = 0;        // units; 0 when all holes form one tool
  std::vector<TObjekt*> Pads;  // the pads drilled with it, in drilling order; not owned
};
using TDrillTools = std::vector<TDrillTool>;

// Rounding of drill diameters.
inline constexpr int DrillRoundNone = 0;
inline constexpr int DrillRound01mm = 1;
inline constexpr int DrillRound02mm = 2;

// Twice the drill radius on the rounding's step (0.1 or 0.2 mm, else one unit).
int32_t RoundedDrillDiameter(const TObjekt& pad, int rounding);

// Holes of the pads that are plated (Via) or unplated as asked, only selected
// ones when asked; a hole inside or nearly on top of another is drilled once.
// Tools come in ascending diameter, each drilled from the lower-left board
// corner, always on to the nearest hole left.
TDrillTools CollectDrillHoles(const TContext& ctx, const TObjektList& list, bool unplated, bool plated,
                              bool oneTool, bool selectedOnly, int rounding);
// Drops the tools; the pads stay on the board.
void FreeDrillHoles(TDrillTools& tools);
