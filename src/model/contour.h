#pragma once
// Contour parts: closed lists of integer points (units) describing the area of
// one object. The outline polygon and the isolation contours are built from them.

#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

struct TContourPoint {
  bool Visited = false;
  int32_t X = 0;
  int32_t Y = 0;
  // Crossing points while contours are intersected, then the successors in the
  // contour graph. Points of other parts; not owned.
  std::vector<TContourPoint*> Links;
  TContourPoint* Prev = nullptr;
};

// Read as a closed polygon: the last point joins the first. Points are held by
// value; the graph links into a part stay valid while the part is not resized.
using TContourPart = std::vector<TContourPoint>;
using TContourParts = std::vector<TContourPart>;

TContourPoint NewContourPoint(TIntPoint p);

// Appends the contour parts of one object.
void ObjektContourParts(const TContext& ctx, const TObjekt& p, TContourParts& parts);

// Radians in [0, 2pi), counter-clockwise from +x; a == b gives 0.
double ContourAngle(TIntPoint a, TIntPoint b);
// Appends count points on the circle of the given diameter about centre, from
// the direction of `from` (not appended) to the direction of `to`.
void ArcContourPoints(TContourPart& part, TIntPoint centre, TIntPoint from, bool backward, int count,
                      double diameter, TIntPoint to);
// A capsule (or flat-ended bar) of width w from a to b, counter-clockwise.
TContourPart SegmentContour(TIntPoint a, TIntPoint b, double width, bool flatAtB, bool flatAtA);

// Integer segment intersection with the box rules of the isolation code.
bool IntersectSegments(TIntPoint a1, TIntPoint a2, TIntPoint b1, TIntPoint b2, TIntPoint& result);
