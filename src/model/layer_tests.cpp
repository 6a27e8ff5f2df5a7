/*
 * Decides whether layers and objects are shown and which layers an object lies on. The visibility
 * tests all rest on IsLayerVisible and add the through pad, which counts on copper layers besides
 * its own Layer. ObjektOnLayer and ShareCopperLayer ignore visibility.
 */
#include "model/layer_tests.h"

#include "model/board_list.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"

bool IsLayerVisible(const TContext& ctx, const TPlatine& board, uint8_t layer) {
  if (layer == 0 || ctx.PhotoViewActive) return true;
  if (!IsValidLayer(layer)) return false;
  // Layers count from 1 and this array from 0, so layer 7 reads element 6; the range test above
  // has to come first.
  return board.LayerVisible[layer - 1] != 0;
}

bool IsLayerVisible(const TContext& ctx, const TProjekt& projekt, uint8_t layer) {
  if (const TBoard* board = CurrentBoard(projekt)) return IsLayerVisible(ctx, board->Platine, layer);
  return layer == 0 || ctx.PhotoViewActive;
}

namespace {

bool AnyCopperLayerVisible(const TContext& ctx, const TPlatine& board) {
  for (uint8_t layer : CopperLayers)
    if (IsLayerVisible(ctx, board, layer)) return true;
  return false;
}

}  // namespace

bool IsObjektLayerVisible(const TContext& ctx, const TPlatine& board, const TObjekt& p) {
  return IsLayerVisible(ctx, board, p.Layer) || (IsThroughPad(p) && AnyCopperLayerVisible(ctx, board));
}

bool IsObjektVisible(const TContext& ctx, const TPlatine& board, const TObjekt& p) {
  if (!IsObjektLayerVisible(ctx, board, p)) return false;
  if (!p.Cutout) return true;
  // AutoGroundPlane is indexed by the layer itself, without the minus one of LayerVisible, and
  // only after the range test.
  return p.Layer == ctx.ActiveLayer && IsValidLayer(p.Layer) && ctx.AutoGroundPlane[p.Layer];
}

bool IsObjektOnVisibleLayer(const TContext& ctx, const TPlatine& board, const TObjekt& p,
                            uint8_t layer) {
  if (!IsLayerVisible(ctx, board, layer)) return false;
  return p.Layer == layer || (IsThroughPad(p) && IsCopperLayer(layer));
}

bool ObjektOnLayer(const TContext& ctx, const TObjekt& p, uint8_t layer) {
  if (!IsThroughPad(p)) return p.Layer == layer;
  if (layer == LayerC1 || layer == LayerC2) return true;
  // The inner layers hold a through pad only while the context has them switched on.
  return ctx.InnerLayers && (layer == LayerI1 || layer == LayerI2);
}

bool ShareCopperLayer(const TObjekt& a, const TObjekt& b) {
  const bool throughA = IsThroughPad(a);
  const bool throughB = IsThroughPad(b);
  if (!throughA && !throughB) return a.Layer == b.Layer;
  if (throughA && throughB) return true;
  // Exactly one is a through pad, so the other's layer decides: 5 gives true, 2 false.
  return IsCopperLayer(throughA ? b.Layer : a.Layer);
}
