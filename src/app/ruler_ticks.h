#pragma once
// Where the rulers beside the board view put their marks and numbers, for a
// zoom, a unit, the user origin and the scroll position. No widgets: the
// rulers paint what this returns, and tests read it directly.
//
// Counting units: 1 um in mm, 0.1 mil in mil.

#include <QString>
#include <cstdint>
#include <vector>

struct TRulerInput {
  double Zoom = 0.001;        // pixels per board unit
  bool Mil = false;
  bool Vertical = false;      // the ruler left of the view (positions downwards)
  int32_t Origin = 0;         // UserOrigin.X (horizontal) or UserOrigin.Y (vertical), units
  int32_t ScrollPos = 0;      // the view's scroll position along the ruler
  int32_t ClientLength = 0;   // the view's client width (height)
  // Where the view's first pixel lies in ruler coordinates, so that a tick
  // sits exactly beside the board position it stands for.
  int32_t ViewEdge = 0;
};

struct TRulerTick {
  int32_t Pos = 0;     // ruler coordinate along the ruler
  int32_t Length = 0;  // pixels, from the edge next to the view inwards
  QString Label;       // empty: no number
  friend bool operator==(const TRulerTick&, const TRulerTick&) = default;
};

inline constexpr int32_t RulerLongTickH = 14;
inline constexpr int32_t RulerLongTickV = 16;
inline constexpr int32_t RulerMidTick = 8;
inline constexpr int32_t RulerShortTick = 4;

// Counting units between two numbers, for the zoom.
int32_t RulerLabelStep(double zoom, bool mil);
// Counting units between two ticks, for a label step.
int32_t RulerTickStep(int32_t labelStep);
// The number written at l counting units from the origin.
QString RulerLabel(int64_t l, bool mil, bool vertical);

// Every tick of the visible stretch, in order. Long ticks and numbers start
// 2 pixels before the view's edge; nothing for a zoom of 0 or less.
std::vector<TRulerTick> RulerTicks(const TRulerInput& in);
