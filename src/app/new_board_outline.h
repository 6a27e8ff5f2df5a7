#pragma once
// The new-board dialog's arithmetic without its window: the working-area size
// of each page, the size limit, and the outline with its user origin.

#include <QString>
#include <cstdint>

#include "app/board_tabs.h"
#include "model/context.h"
#include "model/objekt.h"

// A side of the working area may not exceed this (500 mm).
inline constexpr int32_t MaxBoardSide = 5000000;
// Nor be smaller than this: a board of no size has no view.
inline constexpr double MinBoardSideMm = 1.0;
inline constexpr double MaxBoardInputMm = 500.0;

// The dialog's pages: working area alone, with a rectangle, with a circle.
enum TNewBoardPage : int { PageEmpty = 0, PageRectangle = 1, PageRound = 2 };

// The dialog's inputs in mm.
struct TNewBoardValues {
  int Page = PageEmpty;
  double EmptyX = 160, EmptyY = 100;
  double RectX = 160, RectY = 100, RectMargin = 20;
  double RoundDiameter = 100, RoundMargin = 20;
};

// mm to units, rounded.
int32_t MmToUnits(double mm);
// Size plus both margins, in units.
int32_t SizeWithMargins(double sizeMm, double marginMm);
// The board size and outline the values ask for. Sides below the minimum are
// raised to it.
TNewBoardRequest NewBoardRequest(const TNewBoardValues& values, const QString& name);
// The limit refuses pages with an outline only: the first page's inputs
// cannot pass it.
bool ExceedsBoardLimit(const TNewBoardRequest& request);
// Appends the outline to the new board's list and sets the user origin;
// nothing without an outline.
void CreateOutline(TContext& ctx, TObjektList& list, const TNewBoardRequest& request);
