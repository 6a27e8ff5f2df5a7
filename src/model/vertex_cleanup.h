#pragma once
// Removal of superfluous vertices from a track or zone after it was drawn or
// edited: near duplicates always, straight-line middle vertices with the
// setting OptimizeTracks unless a pad sits close to them. A track keeps at
// least 2 points, a zone at least 3.

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

// board: the objects whose pads keep vertices (the current board's list).
void OptimizeVertices(const TContext& ctx, const TObjektList& board, TObjekt& o);
// Some pad or SMD pad on o's layer has its centre within 5000 units of b in x and y.
bool PadNearVertex(const TContext& ctx, const TObjektList& board, TFloatPoint b, const TObjekt& o);
// a -> b and b -> c run in the same direction (to 1/10000 radian), c lies
// beyond b, and no pad is near b.
bool IsRedundantVertex(const TContext& ctx, const TObjektList& board, TFloatPoint a, TFloatPoint b,
                       TFloatPoint c, const TObjekt& o);
