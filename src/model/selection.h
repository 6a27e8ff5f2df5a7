#pragma once
// Selecting whole units (groups, components, loose objects), making and
// dissolving groups and components, the dense renumbering of group ids and
// component numbers, bounds of selections and lists, repaint requests for
// changed objects and component marks, and the queries about components.
//
// Innermost group = the last id of TObjekt::Groups. Component 0 means "none" on
// a board; as a reference-point or mark number it names the macro shown in the
// library panel.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

// Objects of a list, not owned, in list order.
using TObjektRefs = std::vector<TObjekt*>;

// Views a repaint request can be meant for.
enum TRepaintTarget : int {
  RepaintMainView = 0,
  RepaintMacroPreview = 1,
};

// What the selection routines need from the window around them. Every member
// may be left empty: no repaints, Alt never held, no macro.
struct TSelectionHost {
  // Invalidates a device rectangle of a view (a TRepaintTarget), without
  // erasing it first.
  std::function<void(TIntRect device, int target)> Invalidate;
  // The Alt key is held: a click selects the object alone.
  std::function<bool()> AltHeld;
  // The objects of the macro shown in the library panel (component 0).
  const TObjektList* MacroObjekts = nullptr;
  // The macro preview's mapping as last fitted: pixels per unit and the device
  // offset subtracted in its screen mode.
  double MacroZoom = 0.001;
  TIntPoint MacroOffset{};
};

// Group and component membership of one list, for callers that ask per object
// (select all, the component list, the marks of every component). Holds
// positions into the list: rebuild it after objects are added, removed,
// regrouped or renumbered. Changing selections keeps it valid.
class TGroupIndex {
 public:
  explicit TGroupIndex(const TObjektList& list);
  // As GroupMembers, for an object of the indexed list.
  TObjektRefs Members(const TObjekt& p) const;
  // As BauteilObjekts.
  TObjektRefs BauteilObjekts(uint16_t nr) const;

 private:
  using TKeyed = std::vector<std::pair<int64_t, uint32_t>>;  // (key, position), sorted
  std::pair<TKeyed::const_iterator, TKeyed::const_iterator> Range(const TKeyed& keyed,
                                                                   int64_t key) const;
  const TObjektList* list_;
  TKeyed groups_;    // innermost group id of every grouped object
  TKeyed bauteile_;  // component number of every object (0 included)
};

// Selection and repaint.
// A click on the object at index: its group or component follows unless it is a
// label or Alt is held. groups, when given, must index this list.
void SelectWithGroup(TContext& ctx, const TSelectionHost& host, TObjektList& list, int index,
                     bool state, const TGroupIndex* groups = nullptr);
// SelectWithGroup for every object passing the filter (all without one), in
// list order, sharing one index: select all and deselect all stay linear.
void SelectWithGroupAll(TContext& ctx, const TSelectionHost& host, TObjektList& list, bool state,
                        const std::function<bool(const TObjekt&)>& filter = {});
void InvalidateObjekt(TContext& ctx, const TSelectionHost& host, const TObjekt& p);
void InvalidateObjektAt(TContext& ctx, const TSelectionHost& host, int index,
                        const TObjektList& list);
// The square of +-10000 units about a component's reference point.
TIntRect BauteilMarkRect(TFloatPoint referencePoint);
void InvalidateBauteilMark(TContext& ctx, const TSelectionHost& host, const TObjektList& list,
                           uint16_t nr);
void InvalidateSelectedBauteilMarks(TContext& ctx, const TSelectionHost& host,
                                    const TObjektList& list);
void NormalizeRect(TIntRect& r);

// Groups and components.
// True when a new group was made (the selection held at least two units).
bool GroupSelection(TObjektList& list);
void UngroupSelection(TContext& ctx, const TSelectionHost& host, TObjektList& list);
// Returns the number given, or 0 when nothing is selected or every number is
// taken.
uint16_t MakeBauteilFromSelection(TContext& ctx, const TSelectionHost& host, TObjektList& list);
// Components: the largest component number + 1; groups: the largest group id +
// 1; never below 2. May be 65536 for components: callers that store it in
// BauteilNr must check.
int32_t NextFreeNumber(const TObjektList& list, bool components);
// Group ids become 1..k in their old order; with components, component numbers
// become 1..m the same way.
void RenumberGroups(TObjektList& list, bool withComponents);
TObjektRefs GroupMembers(const TObjektList& list, const TObjekt& p);
TObjektRefs BauteilObjekts(const TObjektList& list, uint16_t nr);
// The component's (last) name label, or null.
TObjekt* BauteilLabel(const TObjektList& list, uint16_t nr);
bool BauteilUsesPickPlace(const TSelectionHost& host, const TObjektList& list, uint16_t nr);
// Distinct component numbers of the selected objects, in order of first appearance.
std::vector<uint16_t> SelectedBauteile(const TObjektList& list);
bool IsBauteilSelected(const TObjektList& list, uint16_t nr);
bool IsBauteilSelected(const TGroupIndex& groups, uint16_t nr);
bool AnyBauteilSelected(const TObjektList& list);
bool IsTopSide(const TObjektRefs& objekts);
bool IsTopSide(const TObjektList& objekts);
bool IsSmdBauteil(const TObjektRefs& objekts);
bool IsSmdBauteil(const TObjektList& objekts);
// The point pick-and-place offsets refer to; (0, 0) for a component without a
// name label. pickPlace, when given, receives the label's PickPlace. The
// objects are left untouched.
TFloatPoint BauteilReferencePoint(TContext& ctx, const TSelectionHost& host,
                                  const TObjektList& list, uint16_t nr, bool* pickPlace = nullptr);
// The same for a board component, with its members taken from an index.
TFloatPoint BauteilReferencePoint(TContext& ctx, const TGroupIndex& groups, uint16_t nr,
                                  bool* pickPlace = nullptr);

// Bounds (units).
TIntRect SelectionBounds(const TContext& ctx, const TObjektList& list);
TIntRect AllObjektsBounds(const TContext& ctx, const TObjektList& list);
TIntRect ListBounds(const TContext& ctx, const TObjektList& list);
TIntRect ListBounds(const TContext& ctx, const TObjektRefs& list);
TFloatPoint SelectionCenter(const TContext& ctx, const TObjektList& list);
