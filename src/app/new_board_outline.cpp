/*
 * Turns one page's inputs from mm into a request in whole units, 10000 to the mm, tests it against
 * the size limit and appends the matching outline object. Coordinates start at the working area's
 * top left corner, and y runs negative downwards.
 */
#include "app/new_board_outline.h"

#include <algorithm>

#include "model/layers.h"

int32_t MmToUnits(double mm) { return RoundHalfEven(mm * 10000.0); }

int32_t SizeWithMargins(double sizeMm, double marginMm) {
  // Rounded once, after adding, so the margin's rounding error is not doubled.
  return MmToUnits(sizeMm + 2.0 * marginMm);
}

TNewBoardRequest NewBoardRequest(const TNewBoardValues& v, const QString& name) {
  const auto side = [](double mm) { return std::max(mm, MinBoardSideMm); };
  const auto margin = [](double mm) { return std::max(mm, 0.0); };
  TNewBoardRequest r;
  r.Name = name;
  switch (v.Page) {
    case PageRectangle:
      r.Outline = TNewBoardOutline::Rectangle;
      r.Width = SizeWithMargins(side(v.RectX), margin(v.RectMargin));
      r.Height = SizeWithMargins(side(v.RectY), margin(v.RectMargin));
      r.Margin = MmToUnits(margin(v.RectMargin));
      r.OutlineWidth = MmToUnits(side(v.RectX));
      r.OutlineHeight = MmToUnits(side(v.RectY));
      break;
    case PageRound:
      r.Outline = TNewBoardOutline::Circle;
      r.Width = r.Height = SizeWithMargins(side(v.RoundDiameter), margin(v.RoundMargin));
      r.Margin = MmToUnits(margin(v.RoundMargin));
      r.OutlineRadius = RoundHalfEven(side(v.RoundDiameter) * 10000.0 / 2.0);
      break;
    // An unknown page number counts as the empty page.
    default:
      r.Width = MmToUnits(side(v.EmptyX));
      r.Height = MmToUnits(side(v.EmptyY));
  }
  return r;
}

bool ExceedsBoardLimit(const TNewBoardRequest& r) {
  return r.Outline != TNewBoardOutline::None && (r.Width > MaxBoardSide || r.Height > MaxBoardSide);
}

void CreateOutline(TContext& ctx, TObjektList& list, const TNewBoardRequest& r) {
  const float m = float(r.Margin);
  if (r.Outline == TNewBoardOutline::Rectangle) {
    const float w = float(r.OutlineWidth), h = float(r.OutlineHeight);
    TObjektPtr track = NewObjekt();
    InitTrack(*track, 0, LayerOutline);
    track->Clearance = 0;
    // Clockwise from the top left corner, with the first point repeated to close the line. The
    // defaults give x from 200000 to 1800000 and y from -200000 to -1200000.
    track->Points = {{m, -m}, {m + w, -m}, {m + w, -m - h}, {m, -m - h}, {m, -m}};
    list.push_back(std::move(track));
    ctx.UserOrigin = ctx.OriginTopLeft ? TIntPoint{r.Margin, -r.Margin}
                                       : TIntPoint{r.Margin, -r.Margin - r.OutlineHeight};
  } else if (r.Outline == TNewBoardOutline::Circle) {
    const int32_t rad = r.OutlineRadius;
    const float c = float(rad + r.Margin);
    TObjektPtr circle = NewObjekt();
    InitCircle(*circle, {c, -c}, rad, rad, LayerOutline);
    circle->Clearance = 0;
    list.push_back(std::move(circle));
    // A corner of the square around the circle, not its centre: with radius 500000 and margin
    // 200000 the lower left one is (200000, -1200000).
    ctx.UserOrigin = ctx.OriginTopLeft ? TIntPoint{r.Margin, -r.Margin}
                                       : TIntPoint{r.Margin, -r.Margin - 2 * rad};
  }
}
