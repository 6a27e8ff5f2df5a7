#pragma once
// The flood that selects everything electrically joined to an object: copper
// that overlaps on a shared copper layer, the automatic ground plane of a
// layer, and (in a connection test that asks for it) rubber bands.
//
// The walk indexes the copper of each layer once and works from an explicit
// list, so a net of any size costs about as much as its objects and their
// neighbours. Only the resulting selection and the repaint requests matter,
// not the order in which they happen.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/context.h"
#include "model/ground_plane.h"
#include "model/objekt.h"
#include "model/selection.h"

// Whether the outlines of two objects overlap on a copper layer (outlines of
// through pads depend on the layer). Rectangles that meet count as
// intersecting; an empty outline touches nothing.
bool ObjektsTouchOnLayer(TContext& ctx, const TObjekt& a, const TObjekt& b, uint8_t layer);

// Selects the object at index and everything joined to it, using (and
// building into) the given plane bitmaps. Objects selected before are not
// walked through.
void SelectConnected(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index,
                     TGroundPlaneBitmaps& planes);
// SelectConnected with plane bitmaps of its own, freed afterwards.
void SelectNet(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index);

// Objects that a walk never enters (it may start from one): cut-outs,
// mask-only zones, holes without copper, hidden component labels.
bool IsNetBarrier(const TObjekt& p);

// The board split into nets: every object that is not a barrier and lies on a
// copper layer belongs to exactly one net (others may join one through a plane
// or a rubber band). Each net is what SelectNet gives from any of its members
// on an unselected board. The selection is left as it is.
struct TNetPartition {
  std::vector<int> NetOf;              // per list position; -1 outside every net
  std::vector<std::vector<int>> Nets;  // list positions, ascending; nets in order of their first member
};
TNetPartition PartitionNets(TContext& ctx, TObjektList& list);

// One walk over a list, for callers that flood many times (the partition, the
// design-rule check). The list, its objects' geometry and the context must not
// change while it lives, and between floods objects may only become selected.
class TConnectivityWalk {
 public:
  TConnectivityWalk(TContext& ctx, const TSelectionHost& host, TObjektList& list,
                    TGroundPlaneBitmaps& planes);
  ~TConnectivityWalk();
  TConnectivityWalk(const TConnectivityWalk&) = delete;
  TConnectivityWalk& operator=(const TConnectivityWalk&) = delete;

  // As SelectConnected.
  void SelectConnected(int index);

 private:
  friend TNetPartition PartitionNets(TContext& ctx, TObjektList& list);
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
