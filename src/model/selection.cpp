#include "model/selection.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"
#include "model/undo.h"
#include "model/world_mapping.h"

namespace {

// Device pixels added around an object's bounds and around a component mark.
constexpr int32_t ObjektRepaintMargin = 5;
constexpr int32_t MarkRepaintMargin = 2;
constexpr double MarkHalfSize = 10000.0;

bool IsEmptyRect(const TIntRect& r) { return !(r.Left < r.Right && r.Top < r.Bottom); }

// The smallest rectangle covering both; an empty rectangle covers nothing, but
// an empty acc still counts with its corners (AllObjektsBounds relies on that).
void Unite(TIntRect& acc, const TIntRect& next) {
  if (IsEmptyRect(next)) return;
  acc.Left = std::min(acc.Left, next.Left);
  acc.Top = std::min(acc.Top, next.Top);
  acc.Right = std::max(acc.Right, next.Right);
  acc.Bottom = std::max(acc.Bottom, next.Bottom);
}

void Accumulate(TIntRect& acc, const TIntRect& next) {
  if (IsEmptyRect(acc))
    acc = next;
  else
    Unite(acc, next);
}

template <typename Range>
TIntRect BoundsOf(const TContext& ctx, const Range& objekts, bool selectedOnly) {
  TIntRect r{};
  for (const auto& p : objekts)
    if (!selectedOnly || p->Selected) Accumulate(r, ObjektBounds(ctx, *p));
  return r;
}

void SetSelected(TObjekt& p, bool state) {
  p.Selected = state;
  if (p.Kind == TEXT)
    for (auto& s : p.Strokes) s->Selected = state;
}

// Units to device pixels of one view, normalised and grown by margin pixels.
TIntRect ToDevice(TContext& ctx, const TSelectionHost& host, const TIntRect& units, int target,
                  int32_t margin) {
  TScopedValue<uint8_t> mode(ctx.ScreenMode, target == RepaintMacroPreview ? ScreenMacroPreview
                                                                            : ScreenMainView);
  // The macro preview has its own scale and offset; the shared ones are the
  // main view's whenever no preview is being painted.
  const bool macro = target == RepaintMacroPreview;
  TScopedValue<double> zoom(ctx.ViewZoom, macro ? host.MacroZoom : ctx.ViewZoom);
  TScopedValue<TIntPoint> offset(ctx.ScreenOffset, macro ? host.MacroOffset : ctx.ScreenOffset);
  const TFloatPoint a = WorldToScreen(ctx, MakeFloatPoint(units.Left, units.Top));
  const TFloatPoint b = WorldToScreen(ctx, MakeFloatPoint(units.Right, units.Bottom));
  TIntRect r{RoundHalfEven(a.X), RoundHalfEven(a.Y), RoundHalfEven(b.X), RoundHalfEven(b.Y)};
  NormalizeRect(r);
  r.Left -= margin;
  r.Top -= margin;
  r.Right += margin;
  r.Bottom += margin;
  return r;
}

bool HasNumberOrGroups(const TObjekt& p) { return p.BauteilNr != 0 || !p.Groups.empty(); }

bool IsLabel(const TObjekt& p) { return IsBauteilName(p) || IsBauteilValue(p); }

}  // namespace

// ---------------------------------------------------------------- index

TGroupIndex::TGroupIndex(const TObjektList& list) : list_(&list) {
  bauteile_.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const TObjekt& p = *list[i];
    bauteile_.emplace_back(p.BauteilNr, i);
    if (!p.Groups.empty()) groups_.emplace_back(p.Groups.back(), i);
  }
  // Positions were pushed in order, so sorting the pairs keeps list order
  // within every key.
  std::sort(groups_.begin(), groups_.end());
  std::sort(bauteile_.begin(), bauteile_.end());
}

std::pair<TGroupIndex::TKeyed::const_iterator, TGroupIndex::TKeyed::const_iterator>
TGroupIndex::Range(const TKeyed& keyed, int64_t key) const {
  const auto lo = std::lower_bound(keyed.begin(), keyed.end(), std::make_pair(key, uint32_t{0}));
  auto hi = lo;
  while (hi != keyed.end() && hi->first == key) ++hi;
  return {lo, hi};
}

TObjektRefs TGroupIndex::Members(const TObjekt& p) const {
  TObjektRefs result{const_cast<TObjekt*>(&p)};
  if (!HasNumberOrGroups(p)) return result;
  auto [b, bEnd] = p.BauteilNr != 0 ? Range(bauteile_, p.BauteilNr)
                                    : std::make_pair(bauteile_.end(), bauteile_.end());
  auto [g, gEnd] = !p.Groups.empty() ? Range(groups_, p.Groups.back())
                                     : std::make_pair(groups_.end(), groups_.end());
  // Merge both position runs so that the members come in list order, once each.
  while (b != bEnd || g != gEnd) {
    uint32_t pos;
    if (g == gEnd || (b != bEnd && b->second < g->second)) {
      pos = (b++)->second;
    } else {
      if (b != bEnd && b->second == g->second) ++b;
      pos = (g++)->second;
    }
    TObjekt* q = (*list_)[pos].get();
    if (q != &p) result.push_back(q);
  }
  return result;
}

TObjektRefs TGroupIndex::BauteilObjekts(uint16_t nr) const {
  TObjektRefs result;
  auto [b, bEnd] = Range(bauteile_, nr);
  result.reserve(static_cast<size_t>(bEnd - b));
  for (; b != bEnd; ++b) result.push_back((*list_)[b->second].get());
  return result;
}

// ---------------------------------------------------------------- selection

void SelectWithGroup(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index,
                     bool state, const TGroupIndex* groups) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  TObjekt& p = *list[index];
  if (p.Selected == state || IsHiddenLabel(p)) return;
  SetSelected(p, state);
  InvalidateObjekt(ctx, host, p);
  if (IsLabel(p)) return;
  if (host.AltHeld && host.AltHeld()) return;
  const TObjektRefs members = groups ? groups->Members(p) : GroupMembers(list, p);
  for (TObjekt* q : members) {
    if (q->Selected == state || IsHiddenLabel(*q)) continue;
    SetSelected(*q, state);
    InvalidateObjekt(ctx, host, *q);
  }
}

void SelectWithGroupAll(TContext& ctx, const TSelectionHost& host, TObjektList& list, bool state,
                        const std::function<bool(const TObjekt&)>& filter) {
  const TGroupIndex groups(list);
  for (size_t i = 0; i < list.size(); ++i)
    if (!filter || filter(*list[i]))
      SelectWithGroup(ctx, host, list, static_cast<int>(i), state, &groups);
}

void InvalidateObjekt(TContext& ctx, const TSelectionHost& host, const TObjekt& p) {
  if (!host.Invalidate) return;
  host.Invalidate(ToDevice(ctx, host, ObjektBoundsRect(ctx, p), RepaintMainView,
                           ObjektRepaintMargin),
                  RepaintMainView);
}

void InvalidateObjektAt(TContext& ctx, const TSelectionHost& host, int index,
                        const TObjektList& list) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  InvalidateObjekt(ctx, host, *list[index]);
}

TIntRect BauteilMarkRect(TFloatPoint referencePoint) {
  return {RoundHalfEven(referencePoint.X - MarkHalfSize),
          RoundHalfEven(referencePoint.Y - MarkHalfSize),
          RoundHalfEven(referencePoint.X + MarkHalfSize),
          RoundHalfEven(referencePoint.Y + MarkHalfSize)};
}

namespace {

TObjekt* LastNameLabel(const TObjektRefs& objekts);
TFloatPoint ReferencePointOf(TContext& ctx, const TObjektRefs& candidates, const TObjekt* label);
TObjektRefs MarkCandidates(const TSelectionHost& host, const TObjektList& list, uint16_t nr);

// Only components that use their pick-and-place data show a mark.
void InvalidateMarkOf(TContext& ctx, const TSelectionHost& host, const TObjektRefs& candidates,
                      uint16_t nr) {
  const TObjekt* label = LastNameLabel(candidates);
  if (label == nullptr || !label->PickPlace) return;
  const TFloatPoint ref = ReferencePointOf(ctx, candidates, label);
  const int target = nr != 0 ? RepaintMainView : RepaintMacroPreview;
  host.Invalidate(ToDevice(ctx, host, BauteilMarkRect(ref), target, MarkRepaintMargin), target);
}

}  // namespace

void InvalidateBauteilMark(TContext& ctx, const TSelectionHost& host, const TObjektList& list,
                           uint16_t nr) {
  if (!host.Invalidate) return;
  InvalidateMarkOf(ctx, host, MarkCandidates(host, list, nr), nr);
}

void InvalidateSelectedBauteilMarks(TContext& ctx, const TSelectionHost& host,
                                    const TObjektList& list) {
  if (!host.Invalidate) return;
  const std::vector<uint16_t> numbers = SelectedBauteile(list);
  if (numbers.empty()) return;
  const TGroupIndex groups(list);
  for (uint16_t nr : numbers) InvalidateMarkOf(ctx, host, groups.BauteilObjekts(nr), nr);
}

void NormalizeRect(TIntRect& r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
}

// ---------------------------------------------------------------- groups

namespace {

// The unit an object is grouped as: its innermost group, else its component,
// else the object alone.
struct TUnit {
  int kind;  // 0 group, 1 component, 2 loose
  int64_t key;
  friend bool operator==(const TUnit&, const TUnit&) = default;
};

TUnit UnitOf(const TObjekt& p, size_t index) {
  if (!p.Groups.empty()) return {0, p.Groups.back()};
  if (p.BauteilNr != 0) return {1, p.BauteilNr};
  return {2, static_cast<int64_t>(index)};
}

// Only "fewer than two units" matters, so counting stops at the second.
bool HoldsTwoUnits(const TObjektList& list) {
  bool found = false;
  TUnit first{};
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]->Selected) continue;
    const TUnit u = UnitOf(*list[i], i);
    if (!found) {
      first = u;
      found = true;
    } else if (!(u == first)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool GroupSelection(TObjektList& list) {
  if (!HoldsTwoUnits(list)) return false;
  const int32_t id = NextFreeNumber(list, false);
  for (auto& p : list)
    if (p->Selected) p->Groups.push_back(id);
  return true;
}

void UngroupSelection(TContext& ctx, const TSelectionHost& host, TObjektList& list) {
  for (auto& p : list) {
    if (!p->Selected || p->Groups.empty()) continue;
    p->Groups.pop_back();
    InvalidateObjekt(ctx, host, *p);
  }
}

namespace {

// The number a new component of the selected objects gets, counting the
// selected objects as already freed of theirs: the next free number, or, once
// the numbers have run up to the top (BauteilNr would wrap to "none"), the
// smallest unused one from 2; 0 when every number is taken.
uint16_t FreeBauteilNr(const TObjektList& list) {
  constexpr uint32_t Top = std::numeric_limits<uint16_t>::max();
  std::bitset<Top + 1> used;
  uint32_t largest = 0;
  for (const auto& p : list) {
    if (p->Selected) continue;
    used.set(p->BauteilNr);
    largest = std::max<uint32_t>(largest, p->BauteilNr);
  }
  const uint32_t next = std::max<uint32_t>(largest + 1, 2);
  if (next <= Top) return static_cast<uint16_t>(next);
  for (uint32_t nr = 2; nr <= Top; ++nr)
    if (!used.test(nr)) return static_cast<uint16_t>(nr);
  return 0;
}

}  // namespace

uint16_t MakeBauteilFromSelection(TContext& ctx, const TSelectionHost& host, TObjektList& list) {
  if (std::none_of(list.begin(), list.end(), [](const TObjektPtr& p) { return p->Selected; }))
    return 0;
  // Chosen first, so that a full number range leaves the objects as they were.
  const uint16_t nr = FreeBauteilNr(list);
  if (nr == 0) return 0;
  for (auto& p : list) {
    if (!p->Selected) continue;
    p->Groups.clear();
    p->BauteilNr = nr;
  }
  InvalidateBauteilMark(ctx, host, list, nr);
  return nr;
}

int32_t NextFreeNumber(const TObjektList& list, bool components) {
  int64_t largest = 0;
  for (const auto& p : list) {
    if (components) {
      largest = std::max<int64_t>(largest, p->BauteilNr);
    } else {
      // Any position, not just the innermost: a new id must not revive an
      // enclosing group that a later ungroup would expose.
      for (int32_t id : p->Groups) largest = std::max<int64_t>(largest, id);
    }
  }
  return static_cast<int32_t>(
      std::clamp<int64_t>(largest + 1, 2, std::numeric_limits<int32_t>::max()));
}

void RenumberGroups(TObjektList& list, bool withComponents) {
  // Each id keeps its rank among the ids in use; ids below 1 are left alone.
  std::vector<int32_t> ids;
  for (const auto& p : list)
    for (int32_t id : p->Groups)
      if (id >= 1) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (auto& p : list)
    for (int32_t& id : p->Groups)
      if (id >= 1)
        id = static_cast<int32_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin()) + 1;
  if (!withComponents) return;

  std::vector<uint16_t> dense(65536, 0);
  for (const auto& p : list) dense[p->BauteilNr] = 1;
  uint16_t j = 0;
  for (uint32_t k = 1; k < dense.size(); ++k)
    if (dense[k]) dense[k] = ++j;
  for (auto& p : list)
    if (p->BauteilNr != 0) p->BauteilNr = dense[p->BauteilNr];
}

TObjektRefs GroupMembers(const TObjektList& list, const TObjekt& p) {
  TObjektRefs result{const_cast<TObjekt*>(&p)};
  if (!HasNumberOrGroups(p)) return result;
  for (const auto& q : list) {
    if (q.get() == &p) continue;
    const bool sameBauteil = p.BauteilNr != 0 && q->BauteilNr == p.BauteilNr;
    const bool sameGroup =
        !p.Groups.empty() && !q->Groups.empty() && q->Groups.back() == p.Groups.back();
    if (sameBauteil || sameGroup) result.push_back(q.get());
  }
  return result;
}

TObjektRefs BauteilObjekts(const TObjektList& list, uint16_t nr) {
  TObjektRefs result;
  for (const auto& p : list)
    if (p->BauteilNr == nr) result.push_back(p.get());
  return result;
}

// ---------------------------------------------------------------- components

namespace {

TObjekt* LastNameLabel(const TObjektRefs& objekts) {
  TObjekt* label = nullptr;
  for (TObjekt* p : objekts)
    if (IsBauteilName(*p)) label = p;
  return label;
}

template <typename Range>
bool TopSideOf(const Range& objekts) {
  int copper = 0;  // the one copper layer of all, -1 when they differ
  int silk = 0;
  bool smd = false;
  for (const auto& p : objekts) {
    const int layer = p->Layer;
    if (layer == LayerC1 || layer == LayerC2) {
      copper = copper == 0 || copper == layer ? layer : -1;
      smd = smd || p->Kind == SMDPAD;
    } else if (layer == LayerS1 || layer == LayerS2) {
      silk = silk == 0 || silk == layer ? layer : -1;
    }
  }
  if (silk > 0) return silk == LayerS1;
  // Through-hole pads sit on the bottom copper of a top-side component.
  return copper > 0 && copper == (smd ? LayerC1 : LayerC2);
}

template <typename Range>
bool SmdOf(const Range& objekts) {
  int pads = 0;
  int smdPads = 0;
  for (const auto& p : objekts) {
    if (p->Layer != LayerC1 && p->Layer != LayerC2) continue;
    if (p->Kind == PAD) ++pads;
    if (p->Kind == SMDPAD) ++smdPads;
  }
  return smdPads >= pads;
}

// The objects a component's reference point is measured on: by the label's
// pick-and-place centre 0 copper, 1 silkscreen, 2 both; vector texts never.
bool LayerMatchesPickCenter(uint8_t pickCenter, uint8_t layer) {
  switch (pickCenter) {
    case 0: return IsCopperLayer(layer);
    case 1: return layer == LayerS1 || layer == LayerS2;
    case 2: return layer >= LayerC1 && layer <= LayerI2;
    default: return false;
  }
}

// Bounds of the chosen objects after a turn about (0, 0) by angle degrees
// (clockwise, as the object rotation turns), measured on copies.
TIntRect TurnedBounds(TContext& ctx, const TObjektRefs& chosen, int angle) {
  if (angle == 0) return ListBounds(ctx, chosen);
  TObjektList copies;
  copies.reserve(chosen.size());
  TScopedValue<double> rotation(ctx.RotationAngle, angle);
  for (const TObjekt* p : chosen) {
    copies.push_back(DetachedCopy(*p));
    RotateObjekt(ctx, *copies.back(), TFloatPoint{});
  }
  return ListBounds(ctx, copies);
}

TFloatPoint ReferencePointOf(TContext& ctx, const TObjektRefs& candidates, const TObjekt* label) {
  if (label == nullptr) return {};
  TObjektRefs chosen;
  for (TObjekt* p : candidates)
    if (p->Kind != TEXT && LayerMatchesPickCenter(label->PickCenter, p->Layer)) chosen.push_back(p);
  if (chosen.empty()) chosen = candidates;

  // Measured square to the component: its rotation is taken modulo a quarter
  // turn, keeping the sign.
  const int angle = -(RoundHalfEven(label->PickRotation) % 90);
  TIntRect b;
  {
    TScopedValue<bool> omit(ctx.OmitThermalSpokes, true);
    b = TurnedBounds(ctx, chosen, angle);
  }
  const double left = b.Left, right = b.Right, top = b.Top, bottom = b.Bottom;
  TFloatPoint c = MakeFloatPoint(left + (right - left) / 2, bottom - std::abs(bottom - top) / 2);
  // The objects were turned clockwise by angle; the inverse turn is
  // counter-clockwise by the same amount.
  if (angle != 0) c = RotatePoint(c, TFloatPoint{}, angle);
  return MakeFloatPoint(static_cast<double>(c.X) + label->PickOffset.X,
                        static_cast<double>(c.Y) - label->PickOffset.Y);
}

// A board component's objects; for number 0 the macro shown in the library.
TObjektRefs MarkCandidates(const TSelectionHost& host, const TObjektList& list, uint16_t nr) {
  if (nr != 0) return BauteilObjekts(list, nr);
  TObjektRefs refs;
  if (host.MacroObjekts == nullptr) return refs;
  refs.reserve(host.MacroObjekts->size());
  for (const auto& p : *host.MacroObjekts) refs.push_back(p.get());
  return refs;
}

}  // namespace

TObjekt* BauteilLabel(const TObjektList& list, uint16_t nr) {
  TObjekt* label = nullptr;
  for (const auto& p : list)
    if (p->BauteilNr == nr && IsBauteilName(*p)) label = p.get();
  return label;
}

bool BauteilUsesPickPlace(const TSelectionHost& host, const TObjektList& list, uint16_t nr) {
  const TObjekt* label = nullptr;
  if (nr != 0) {
    label = BauteilLabel(list, nr);
  } else if (host.MacroObjekts != nullptr) {
    for (const auto& p : *host.MacroObjekts)
      if (IsBauteilName(*p)) label = p.get();
  }
  return label != nullptr && label->PickPlace;
}

std::vector<uint16_t> SelectedBauteile(const TObjektList& list) {
  std::vector<uint16_t> numbers;
  std::bitset<65536> seen;
  for (const auto& p : list) {
    if (!p->Selected || p->BauteilNr == 0 || seen.test(p->BauteilNr)) continue;
    seen.set(p->BauteilNr);
    numbers.push_back(p->BauteilNr);
  }
  return numbers;
}

bool IsBauteilSelected(const TObjektList& list, uint16_t nr) {
  return std::all_of(list.begin(), list.end(),
                     [nr](const TObjektPtr& p) { return p->BauteilNr != nr || p->Selected; });
}

bool IsBauteilSelected(const TGroupIndex& groups, uint16_t nr) {
  const TObjektRefs objekts = groups.BauteilObjekts(nr);
  return std::all_of(objekts.begin(), objekts.end(), [](const TObjekt* p) { return p->Selected; });
}

bool AnyBauteilSelected(const TObjektList& list) {
  // Components touched by the selection, less those with an unselected object.
  std::bitset<65536> touched;
  std::bitset<65536> partial;
  for (const auto& p : list)
    if (p->BauteilNr != 0) (p->Selected ? touched : partial).set(p->BauteilNr);
  return (touched & ~partial).any();
}

bool IsTopSide(const TObjektRefs& objekts) { return TopSideOf(objekts); }
bool IsTopSide(const TObjektList& objekts) { return TopSideOf(objekts); }
bool IsSmdBauteil(const TObjektRefs& objekts) { return SmdOf(objekts); }
bool IsSmdBauteil(const TObjektList& objekts) { return SmdOf(objekts); }

TFloatPoint BauteilReferencePoint(TContext& ctx, const TSelectionHost& host,
                                  const TObjektList& list, uint16_t nr, bool* pickPlace) {
  const TObjektRefs candidates = MarkCandidates(host, list, nr);
  const TObjekt* label = LastNameLabel(candidates);
  if (pickPlace) *pickPlace = label != nullptr && label->PickPlace;
  return ReferencePointOf(ctx, candidates, label);
}

TFloatPoint BauteilReferencePoint(TContext& ctx, const TGroupIndex& groups, uint16_t nr,
                                  bool* pickPlace) {
  const TObjektRefs candidates = nr != 0 ? groups.BauteilObjekts(nr) : TObjektRefs{};
  const TObjekt* label = LastNameLabel(candidates);
  if (pickPlace) *pickPlace = label != nullptr && label->PickPlace;
  return ReferencePointOf(ctx, candidates, label);
}

// ---------------------------------------------------------------- bounds

TIntRect SelectionBounds(const TContext& ctx, const TObjektList& list) {
  return BoundsOf(ctx, list, true);
}

TIntRect AllObjektsBounds(const TContext& ctx, const TObjektList& list) {
  if (list.empty()) return {};
  // Started from the first object without the emptiness rule, as callers expect.
  TIntRect r = ObjektBounds(ctx, *list.front());
  for (size_t i = 1; i < list.size(); ++i) Unite(r, ObjektBounds(ctx, *list[i]));
  return r;
}

TIntRect ListBounds(const TContext& ctx, const TObjektList& list) {
  return BoundsOf(ctx, list, ctx.SelectedOnly);
}

TIntRect ListBounds(const TContext& ctx, const TObjektRefs& list) {
  return BoundsOf(ctx, list, ctx.SelectedOnly);
}

TFloatPoint SelectionCenter(const TContext& ctx, const TObjektList& list) {
  const TIntRect b = SelectionBounds(ctx, list);
  const double left = b.Left, right = b.Right, top = b.Top, bottom = b.Bottom;
  return MakeFloatPoint(left + (right - left) / 2, bottom - (bottom - top) / 2);
}
