#pragma once
// One result of the design-rule check: where the marker goes and which layer's
// colour the row shows. The check fills these in; the board view draws the
// selected ones over the board.

#include <cstdint>
#include <vector>

#include "model/types.h"

// The points of one hatched outline piece (a round-capped track segment).
using TSegment = std::vector<TIntPoint>;

struct TDrcError {
  // Marker rectangle in units: x from Left to Right, board y from Top to
  // Bottom, Top <= Bottom.
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  // Outline pieces hatched instead of the rectangle; empty for a rectangle.
  std::vector<TSegment> Segments;
  uint8_t Kind = 0;   // check code; stored, never read
  uint8_t Spare = 0;
  int32_t Layer = 0;  // 1..7
};
