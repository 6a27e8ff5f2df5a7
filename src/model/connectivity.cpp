#include "model/connectivity.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <unordered_map>

#include "model/layer_tests.h"
#include "model/objekt_geometry.h"
#include "model/spatial_index.h"
#include "model/outline.h"

namespace {

using namespace spatial;
using TTree = bgi::rtree<TTreeValue, bgi::quadratic<16>>;

// Times a walked object may be found again before it leaves the trees.
constexpr uint8_t StaleHitLimit = 8;


// Sides that touch count: the rectangles are only a cover of the outlines.
bool RectsMeet(const TIntRect& a, const TIntRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Only thermal spokes make an outline or its bounds depend on the layer.
bool LayerDependent(const TObjekt& p) { return IsPadKind(p) && p.Thermal; }

// No gap to the plane, or bridged by thermal spokes.
bool JoinsPlane(const TObjekt& p) { return p.Clearance == 0 || (IsPadKind(p) && p.Thermal); }

bool PlaneMember(const TObjekt& p) {
  return JoinsPlane(p) && !p.Cutout && !IsMaskOnlyZone(p) && !IsHoleOnly(p);
}

bool InDrcNet(const TContext& ctx, const TObjekt& p) { return ctx.DrcRunning && !p.DrcNet.empty(); }

void SetSelected(TObjekt& p) {
  p.Selected = true;
  for (TObjektPtr& s : p.Strokes)
    if (s) s->Selected = true;
}

// The plane of one layer during a walk: which objects may join it, where
// their reference points lie, and which of them the fills have reached.
struct TPlaneLayer {
  bool Prepared = false;
  bool Ready = false;              // bitmap built and reference points placed
  std::vector<int> Members;        // list positions, list order
  std::size_t FirstOpen = 0;       // members before it are walked already
  std::vector<std::tuple<int, int, int>> Anchors;  // (row, column, position), sorted
  std::vector<int> Reached;        // members whose reference pixel turned black
};

}  // namespace

struct TConnectivityWalk::TImpl {
  TImpl(TContext& c, const TSelectionHost& h, TObjektList& l, TGroundPlaneBitmaps& p)
      : ctx(c), host(h), list(l), planes(p) {}

  TContext& ctx;
  const TSelectionHost& host;
  TObjektList& list;
  TGroundPlaneBitmaps& planes;

  // The partition keeps its own marks and leaves the selection alone.
  bool ownMarks = false;
  std::vector<uint8_t> marks;
  std::vector<int> netOf;
  int currentNet = -1;

  std::vector<TIntRect> rects;                     // bounds as the context has them
  std::vector<int> slots;                          // layer-dependent: index into layerRects
  std::vector<std::array<TIntRect, 4>> layerRects; // per copper layer
  // Walkable objects of each copper layer. A walked object that keeps being
  // found again (a large zone in a large net) is taken out; the many small
  // ones are cheaper to skip than to remove.
  std::array<TTree, 4> trees;
  std::vector<uint8_t> inTrees;                    // bit li: in trees[li]
  std::vector<uint8_t> staleHits;                  // found again after being walked
  // Layer-dependent outlines, by position * 4 + copper layer index; the
  // objects' own caches keep what does not depend on the layer.
  std::unordered_map<uint64_t, TPolygon32> layerOutlines;
  std::unordered_map<const TObjekt*, int> positions;  // built on first use
  std::array<TPlaneLayer, 4> planeLayers;
  std::vector<int> work;
  std::vector<TTreeValue> found;

  bool indexed = false;
  void Index();  // on the first flood, when the marks are known
  const TIntRect& RectAt(int i, int li) const {
    return slots[i] >= 0 ? layerRects[slots[i]][li] : rects[i];
  }
  const TPolygon32& OutlineAt(int i, int li);
  bool Visited(int i) const { return ownMarks ? marks[i] != 0 : list[i]->Selected; }
  void Mark(int i);
  int PositionOf(const TObjekt* p);
  void Flood(int start);
  void Process(int i);
  void FollowRubberBands(const TObjekt& p);
  void TouchingOnLayer(int i, int li);
  void SelectGroundPlaneNet(int i, int li);
  bool PreparePlane(TPlaneLayer& pl, int li);
};

void TConnectivityWalk::TImpl::Index() {
  indexed = true;
  const int n = int(list.size());
  rects.resize(n);
  slots.assign(n, -1);
  inTrees.assign(n, 0);
  staleHits.assign(n, 0);
  std::array<std::vector<TTreeValue>, 4> values;
  for (int i = 0; i < n; ++i) {
    const TObjekt& p = *list[i];
    rects[i] = ObjektBoundsRect(ctx, p);
    if (LayerDependent(p)) {
      slots[i] = int(layerRects.size());
      std::array<TIntRect, 4> r;
      for (int li = 0; li < 4; ++li) {
        TScopedValue<uint8_t> active(ctx.ActiveLayer, CopperLayers[li]);
        r[li] = ObjektBoundsRect(ctx, p);
      }
      layerRects.push_back(r);
    }
    if (IsNetBarrier(p)) continue;
    for (int li = 0; li < 4; ++li)
      if (ObjektOnLayer(ctx, p, CopperLayers[li]) && !Visited(i)) {
        values[li].emplace_back(ToBox(RectAt(i, li)), i);
        inTrees[i] |= uint8_t(1u << li);
      }
  }
  // The range constructor packs the tree in one go.
  for (int li = 0; li < 4; ++li) trees[li] = TTree(values[li].begin(), values[li].end());
}

const TPolygon32& TConnectivityWalk::TImpl::OutlineAt(int i, int li) {
  const TObjekt& p = *list[i];
  if (!LayerDependent(p)) return CachedObjektOutline(ctx, p);
  const uint64_t key = uint64_t(i) * 4 + uint64_t(li);
  auto it = layerOutlines.find(key);
  if (it == layerOutlines.end()) {
    TScopedValue<uint8_t> active(ctx.ActiveLayer, CopperLayers[li]);
    it = layerOutlines.emplace(key, ObjektOutline(ctx, p, 1.0)).first;
  }
  return it->second;
}

void TConnectivityWalk::TImpl::Mark(int i) {
  if (ownMarks) {
    marks[i] = 1;
    netOf[i] = currentNet;
  } else {
    SetSelected(*list[i]);
    // The autorouter tool repaints by itself.
    if (ctx.ToolMode != ToolAutoroute) InvalidateObjekt(ctx, host, *list[i]);
  }
  work.push_back(i);
}

int TConnectivityWalk::TImpl::PositionOf(const TObjekt* p) {
  if (positions.empty())
    for (int i = 0; i < int(list.size()); ++i) positions.emplace(list[i].get(), i);
  const auto it = positions.find(p);
  return it == positions.end() ? -1 : it->second;
}

void TConnectivityWalk::TImpl::Flood(int start) {
  if (!indexed) Index();
  Mark(start);  // the start is walked even when it was selected before
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    Process(i);
  }
}

void TConnectivityWalk::TImpl::Process(int i) {
  const TObjekt& p = *list[i];
  if (ctx.TestRubberBands && ctx.ConnTestActive && IsPadKind(p)) FollowRubberBands(p);
  for (int li = 0; li < 4; ++li)
    if (ObjektOnLayer(ctx, p, CopperLayers[li])) TouchingOnLayer(i, li);
  if (!PlaneMember(p)) return;
  for (int li = 0; li < 4; ++li) {
    const uint8_t layer = CopperLayers[li];
    if (ObjektOnLayer(ctx, p, layer) && ctx.AutoGroundPlane[layer]) SelectGroundPlaneNet(i, li);
  }
}

void TConnectivityWalk::TImpl::FollowRubberBands(const TObjekt& p) {
  for (const TObjekt* partner : p.Links) {
    const int j = PositionOf(partner);
    if (j >= 0 && !Visited(j)) Mark(j);
  }
}

void TConnectivityWalk::TImpl::TouchingOnLayer(int i, int li) {
  found.clear();
  trees[li].query(bgi::intersects(ToBox(RectAt(i, li))), std::back_inserter(found));
  for (const TTreeValue& v : found) {
    const int j = v.second;
    if (j != i && Visited(j) && (inTrees[j] >> li & 1) && ++staleHits[j] > StaleHitLimit) {
      trees[li].remove(v);
      inTrees[j] &= uint8_t(~(1u << li));
      staleHits[j] = 0;  // counts afresh on its other layers
    }
    if (j == i || Visited(j) || InDrcNet(ctx, *list[j])) continue;
    const TPolygon32& a = OutlineAt(i, li);
    const TPolygon32& b = OutlineAt(j, li);
    if (PolygonsOverlap(a, b)) Mark(j);
  }
}

// Places the reference points of the plane's members on its bitmap, which is
// built the first time a member is still waiting to be reached.
bool TConnectivityWalk::TImpl::PreparePlane(TPlaneLayer& pl, int li) {
  const uint8_t layer = CopperLayers[li];
  if (!pl.Prepared) {
    for (int j = 0; j < int(list.size()); ++j)
      if (PlaneMember(*list[j]) && ObjektOnLayer(ctx, *list[j], layer)) pl.Members.push_back(j);
    pl.Prepared = true;
  }
  if (pl.Ready) return true;
  while (pl.FirstOpen < pl.Members.size() && Visited(pl.Members[pl.FirstOpen])) ++pl.FirstOpen;
  if (pl.FirstOpen == pl.Members.size()) return false;  // nothing left to join
  QImage* img = planes.Ensure(ctx, list, layer);
  pl.Ready = true;
  if (!img) return true;
  const TPlaneMapping& m = planes.Mapping(layer);
  for (int j : pl.Members) {
    int x = 0, y = 0;
    if (!PlanePixel(m, ObjektAnchor(ctx, *list[j]), x, y)) continue;  // joined to nothing
    // A reference point on black is joined to every fill, as the pixel test has it.
    if (IsPlanePixelWhite(*img, x, y))
      pl.Anchors.emplace_back(y, x, j);
    else
      pl.Reached.push_back(j);
  }
  std::sort(pl.Anchors.begin(), pl.Anchors.end());
  return true;
}

void TConnectivityWalk::TImpl::SelectGroundPlaneNet(int i, int li) {
  TPlaneLayer& pl = planeLayers[li];
  if (!PreparePlane(pl, li)) return;
  const uint8_t layer = CopperLayers[li];
  QImage* img = planes.Bitmap(layer);
  if (!img) return;
  int x = 0, y = 0;
  if (PlanePixel(planes.Mapping(layer), ObjektAnchor(ctx, *list[i]), x, y)) {
    FloodFillWhite(*img, x, y, [&pl](int row, int x0, int x1) {
      auto it = std::lower_bound(pl.Anchors.begin(), pl.Anchors.end(), std::make_tuple(row, x0, -1));
      for (; it != pl.Anchors.end() && std::get<0>(*it) == row && std::get<1>(*it) <= x1; ++it)
        pl.Reached.push_back(std::get<2>(*it));
    });
  }
  for (int j : pl.Reached)
    if (!Visited(j)) Mark(j);
  pl.Reached.clear();
}

TConnectivityWalk::TConnectivityWalk(TContext& ctx, const TSelectionHost& host, TObjektList& list,
                                     TGroundPlaneBitmaps& planes)
    : impl_(std::make_unique<TImpl>(ctx, host, list, planes)) {}

TConnectivityWalk::~TConnectivityWalk() = default;

void TConnectivityWalk::SelectConnected(int index) {
  if (index < 0 || index >= int(impl_->list.size())) return;
  impl_->Flood(index);
}

bool IsNetBarrier(const TObjekt& p) {
  return p.Cutout || IsMaskOnlyZone(p) || IsHoleOnly(p) || IsHiddenLabel(p);
}

bool ObjektsTouchOnLayer(TContext& ctx, const TObjekt& a, const TObjekt& b, uint8_t layer) {
  TScopedValue<uint8_t> active(ctx.ActiveLayer, layer);
  if (!RectsMeet(ObjektBoundsRect(ctx, a), ObjektBoundsRect(ctx, b))) return false;
  // The cache is keyed by the layer too, so a through pad's spokes of one
  // layer never serve another.
  const TPolygon32& pa = CachedObjektOutline(ctx, a);
  const TPolygon32& pb = CachedObjektOutline(ctx, b);
  return PolygonsOverlap(pa, pb);
}

void SelectConnected(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index,
                     TGroundPlaneBitmaps& planes) {
  if (index < 0 || index >= int(list.size())) return;
  TConnectivityWalk walk(ctx, host, list, planes);
  walk.SelectConnected(index);
}

void SelectNet(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index) {
  TGroundPlaneBitmaps planes;
  SelectConnected(ctx, host, list, index, planes);
}

TNetPartition PartitionNets(TContext& ctx, TObjektList& list) {
  TGroundPlaneBitmaps planes;
  const TSelectionHost host;
  TConnectivityWalk walk(ctx, host, list, planes);
  TConnectivityWalk::TImpl& w = *walk.impl_;
  const int n = int(list.size());
  w.ownMarks = true;
  w.marks.assign(n, 0);
  w.netOf.assign(n, -1);
  int nets = 0;
  for (int i = 0; i < n; ++i) {
    const TObjekt& p = *list[i];
    if (w.marks[i] || IsNetBarrier(p) || InDrcNet(ctx, p)) continue;
    const bool copper = std::any_of(std::begin(CopperLayers), std::end(CopperLayers),
                                    [&](uint8_t layer) { return ObjektOnLayer(ctx, p, layer); });
    if (!copper) continue;
    w.currentNet = nets++;
    w.Flood(i);
  }
  TNetPartition result;
  result.NetOf = std::move(w.netOf);
  result.Nets.resize(nets);
  for (int i = 0; i < n; ++i)
    if (result.NetOf[i] >= 0) result.Nets[result.NetOf[i]].push_back(i);
  return result;
}
