#pragma once
// Which layer an object belongs to and whether it is shown. Layer visibility
// lives in the current board's record; a through pad belongs to every copper
// layer that exists.

#include <cstdint>

#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"

// Layer 0 and every layer while the photo view is on count as shown; layers
// outside 1..7 otherwise do not.
bool IsLayerVisible(const TContext& ctx, const TPlatine& board, uint8_t layer);
// The same for the current board of a project; without one only layer 0 and
// the photo view count as shown.
bool IsLayerVisible(const TContext& ctx, const TProjekt& projekt, uint8_t layer);

bool IsObjektLayerVisible(const TContext& ctx, const TPlatine& board, const TObjekt& p);
// A cut-out shows only on the active layer while that layer's ground plane is on.
bool IsObjektVisible(const TContext& ctx, const TPlatine& board, const TObjekt& p);
bool IsObjektOnVisibleLayer(const TContext& ctx, const TPlatine& board, const TObjekt& p,
                            uint8_t layer);

bool ObjektOnLayer(const TContext& ctx, const TObjekt& p, uint8_t layer);
bool ShareCopperLayer(const TObjekt& a, const TObjekt& b);

// The copper layers in the order every walk tests them.
inline constexpr uint8_t CopperLayers[4] = {1, 3, 5, 6};
