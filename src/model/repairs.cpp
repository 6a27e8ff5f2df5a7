/*
 * Brings the object lists of older boards into the form the rest of the model expects: it removes
 * unusable objects, rescales old values, rebuilds pad outlines and replaces lines and old texts
 * with newer kinds. Objects name each other by raw pointer, through links and route ends, so
 * whatever removes or replaces a record goes through RedirectReferences while the old record is
 * still alive. The steps are separate functions that work on the list in place;
 * ConvertOldTextsAllBoards chains text conversion and label cleanup for several boards.
 */
#include "model/repairs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/font.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

bool IsSilkscreenLayer(uint8_t layer) { return layer == LayerS1 || layer == LayerS2; }

int32_t SaturatingTimes1000(int32_t v) {
  // The product is formed in 64 bits and then clamped: 3000000 would give 3000000000 and becomes
  // 2147483647.
  const int64_t r = int64_t(v) * 1000;
  return int32_t(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

// Points every link and route end that names a key of the map at its value;
// a null value drops the link.
void RedirectReferences(TObjektList& list, const std::unordered_map<const TObjekt*, TObjekt*>& map) {
  if (map.empty()) return;
  auto target = [&](TObjekt* q, bool& found) -> TObjekt* {
    const auto it = map.find(q);
    found = it != map.end();
    return found ? it->second : q;
  };
  for (auto& p : list) {
    if (!p->Links.empty()) {
      auto& links = p->Links;
      // Links are compacted in place: out never runs ahead of the link being read, so nothing
      // unread is overwritten, and resize cuts off the rest.
      size_t out = 0;
      for (TObjekt* q : links) {
        bool found = false;
        TObjekt* t = target(q, found);
        // A redirected link must not end up pointing at its own pad.
        if (!found || (t != nullptr && t != p.get())) links[out++] = t;
      }
      links.resize(out);
    }
    bool found = false;
    // Unlike links, route ends are single pointers: one that named a removed object becomes null.
    if (p->RouteStart != nullptr) p->RouteStart = target(p->RouteStart, found);
    if (p->RouteEnd != nullptr) p->RouteEnd = target(p->RouteEnd, found);
  }
}

// Largest innermost group id of the list plus one, never below 2.
int32_t NextFreeGroupId(const TObjektList& list) {
  int32_t largest = 0;
  for (const auto& p : list)
    if (!p->Groups.empty()) largest = std::max(largest, p->Groups.back());
  // A list without groups gives 2, and a largest id of 7 gives 8.
  return std::max(largest + 1, 2);
}

// Height in units that the text dialog would have made of an old font height:
// the dialog keeps millimetres with one decimal between 0.1 and 50.
int32_t TextHeightFromFontHeight(int32_t fontHeight, double screenDpi) {
  // At 96 dpi a font height of -40000 gives 2.7 mm, hence 27000 units. A positive height turns
  // negative here and is clamped to 0.1 mm, or 1000 units; a zero dpi ends in infinity or NaN and
  // is caught by the next line.
  double mm = -double(fontHeight) / screenDpi * 72.0 / 10000.0 * 0.9;
  if (!std::isfinite(mm)) mm = 0.1;
  mm = std::clamp(mm, 0.1, 50.0);
  const float shown = float(RoundHalfEven(mm * 10.0) / 10.0);
  return RoundHalfEven(double(shown) * 10000.0);
}

}  // namespace

// Works in two passes. The predicate is asked once per object while the list is still intact, so
// it may look at other objects; only then are the records sorted into kept and dropped, with their
// order preserved.
size_t RemoveObjekts(TObjektList& list, const std::function<bool(const TObjekt&)>& drop) {
  std::unordered_map<const TObjekt*, TObjekt*> removed;
  TObjektList kept;
  size_t count = 0;
  for (auto& p : list) {
    if (drop(*p)) {
      removed.emplace(p.get(), nullptr);
      ++count;
    }
  }
  if (count == 0) return 0;
  kept.reserve(list.size() - count);
  // Holds the removed records until the function returns, so that their addresses stay valid as
  // keys while references are redirected.
  TObjektList dropped;
  dropped.reserve(count);
  for (auto& p : list) (removed.count(p.get()) ? dropped : kept).push_back(std::move(p));
  list = std::move(kept);
  RedirectReferences(list, removed);
  return count;  // `dropped` frees the records here
}

namespace {

bool IsRemovedByCleanup(const TObjekt& p) {
  if ((p.Kind == TRACK || p.Kind == ZONE) && p.Points.size() < 2) return true;
  if (p.Layer == 0 || p.Kind == 0) return true;
  return p.Kind == TEXT && p.Strokes.empty();
}

}  // namespace

// Tests the same conditions that CleanupObjects acts on; a repair added there needs its test here
// too.
bool NeedsCleanup(const TObjekt& p) {
  return IsRemovedByCleanup(p) || (p.Kind == PAD && p.Via && IsSilkscreenLayer(p.Layer)) ||
         (p.Kind == CIRCLE && p.Size.Y > p.Size.X);
}

// The result reports removals only: a cleared via flag or a corrected circle does not make it
// true.
bool CleanupObjects(TObjektList& list) {
  const size_t removed = RemoveObjekts(list, IsRemovedByCleanup);
  for (auto& p : list) {
    if (p->Kind == PAD && p->Via && IsSilkscreenLayer(p->Layer)) p->Via = false;
    if (p->Kind == CIRCLE && p->Size.Y > p->Size.X) {
      // Sizes X 10 and Y 20 have the mean 15 and become 16 and 14, so X is the larger one and the
      // circle no longer matches the test.
      const double m = (double(p->Size.X) + double(p->Size.Y)) / 2.0;
      p->Size.X = float(m + 1.0);
      p->Size.Y = float(m - 1.0);
    }
  }
  return removed > 0;
}

void NormalizePadSettingsOf(TObjekt& p) {
  if (p.Kind == PAD) {
    if (!IsCopperLayer(p.Layer)) {
      p.Via = false;
      p.Thermal = false;
    }
    if (!p.Fill) {
      // For an unfilled pad the C1 thermal mask is the master and is copied to the other three
      // copper layers.
      const uint8_t mask = GetThermalMask(p, LayerC1);
      SetThermalMask(p, LayerC2, mask);
      SetThermalMask(p, LayerI1, mask);
      SetThermalMask(p, LayerI2, mask);
    }
  } else if (p.Kind == SMDPAD && !IsCopperLayer(p.Layer)) {
    p.Thermal = false;
  }
}

void NormalizePadSettings(TObjektList& list) {
  for (auto& p : list) NormalizePadSettingsOf(*p);
}

void ScaleOldArcAnglesOf(TObjekt& p) {
  // Both values have to be below 1000 to count as unscaled. Angles 0 and 90 become 0 and 90000,
  // and a second run then leaves them alone.
  if (p.Kind == CIRCLE && p.Spokes < 1000 && p.Width < 1000) {
    p.Spokes = SaturatingTimes1000(p.Spokes);
    p.Width = SaturatingTimes1000(p.Width);
  }
}

void ScaleOldArcAngles(TObjektList& list) {
  for (auto& p : list) ScaleOldArcAnglesOf(*p);
}

void BuildPadOutlines(TObjektList& list) {
  for (auto& p : list) {
    if (p->Kind == SMDPAD) {
      const double x = p->Pos.X, y = p->Pos.Y;
      const double hw = p->Size.X / 2.0, hh = p->Size.Y / 2.0;
      // Corners are rounded to whole units, halves to even: a pad at x 100 with width 25 has edges
      // at 87.5 and 112.5, stored as 88 and 112.
      auto corner = [](double cx, double cy) {
        return TFloatPoint{float(RoundHalfEven(cx)), float(RoundHalfEven(cy))};
      };
      // Top-left, top-right, bottom-right, bottom-left, as a new SMD pad.
      p->Points = {corner(x - hw, y + hh), corner(x + hw, y + hh), corner(x + hw, y - hh),
                   corner(x - hw, y - hh)};
    } else if (p->Kind == PAD) {
      p->Points = PadOutlinePoints(p->Pos, 0, p->Size.X, p->Form);
      p->DrcEnlargement = 0;
    }
  }
  ConvertOldLines(list);
}

void ConvertOldLines(TObjektList& list) {
  std::unordered_map<const TObjekt*, TObjekt*> replaced;
  TObjektList oldLines;
  for (auto& p : list) {
    if (p->Kind != LINE) continue;
    TObjektPtr t = NewObjekt();
    InitTrack(*t, p->Width, p->Layer);
    t->Clearance = p->Clearance;
    // A LINE keeps its two end points in Pos and Size; the track holds them as its point list.
    t->Points = {p->Pos, p->Size};
    t->BauteilNr = p->BauteilNr;
    t->Groups = p->Groups;
    t->Closed = true;
    replaced.emplace(p.get(), t.get());
    // The track takes over the line's slot, so the drawing order is unchanged. The old record
    // moves to oldLines and lives until the references have been redirected.
    oldLines.push_back(std::exchange(p, std::move(t)));
  }
  // A link that named the line now names its track.
  RedirectReferences(list, replaced);
}

void SwapCopperLayers(TObjektList& list) {
  for (auto& p : list) {
    if (p->Layer == LayerC1) {
      p->Layer = LayerC2;
    } else if (p->Layer == LayerC2) {
      p->Layer = LayerC1;
    }
  }
}

// Turns component numbers into groups. The map is ordered, so ids follow ascending component
// numbers: if components 3, 5 and 9 have 2, 1 and 4 members and the next free id is 2, component 3
// gets group 2, component 5 none and component 9 group 3.
void BauteileToGroups(TObjektList& list) {
  std::map<uint16_t, std::vector<TObjekt*>> components;
  for (auto& p : list) {
    p->Selected = false;
    for (auto& s : p->Strokes) s->Selected = false;
    if (p->BauteilNr != 0) components[p->BauteilNr].push_back(p.get());
  }
  int32_t next = NextFreeGroupId(list);
  for (auto& [number, members] : components) {
    if (members.size() < 2) continue;  // a single object is no group
    for (TObjekt* p : members) p->Groups.push_back(next);
    ++next;
  }
  // Numbers are cleared for single objects as well, although they got no group.
  for (auto& p : list) p->BauteilNr = 0;
}

bool IsEmptyText(const TObjekt& p) {
  // Every stroke is looked at: a text that starts with a blank has an empty
  // first stroke and is not empty.
  return std::none_of(p.Strokes.begin(), p.Strokes.end(),
                      [](const TObjektPtr& s) { return !s->Points.empty(); });
}

void ConvertOldTexts(const TContext& ctx, TObjektList& list, double screenDpi) {
  if (std::none_of(list.begin(), list.end(), [](const TObjektPtr& p) { return p->Kind == TTFTEXT; }))
    return;
  TContext work = ctx;
  // Set on a copy of the context, so the caller's undo setting is untouched.
  work.UndoSuppressed = true;
  std::vector<TObjekt*> made;
  // The count is taken before the loop because new texts are appended to the same list and must
  // not be visited.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    const TObjekt& t = *list[i];
    if (t.Kind != TTFTEXT) continue;
    const int32_t a = t.Spokes;
    const int32_t angle = (a == 0 || a == 90 || a == 180 || a == 270) ? a : 0;
    TObjektPtr p = NewObjekt();
    InitText(*p, t.Pos, t.Text, angle, TextHeightFromFontHeight(t.Width, screenDpi), 2, 1,
             work.ActiveLayer, false, false);
    p->Clearance = work.GroundClearance;
    TextToStrokes(work, *p, false);
    const TIntRect b = ObjektBounds(work, *p);
    const double left = std::min(b.Left, b.Right), right = std::max(b.Left, b.Right);
    const double lower = std::min(b.Top, b.Bottom), upper = std::max(b.Top, b.Bottom);
    // Picks the corner of the new bounds that belongs on the old position: left and upper at 0
    // degrees, right and upper at 90, right and lower at 180, left and lower at 270. With left 100
    // and upper 500 at 0 degrees and an old position of (120, 480), the text moves by +20 and -20.
    const double x = (angle == 0 || angle == 270) ? left : right;
    const double y = (angle == 0 || angle == 90) ? upper : lower;
    MoveObjekt(*p, t.Pos.X - x, t.Pos.Y - y);
    p->Groups = t.Groups;
    p->Layer = t.Layer;
    made.push_back(p.get());
    list.push_back(std::move(p));
  }
  std::unordered_set<const TObjekt*> empty;
  for (TObjekt* p : made)
    if (IsEmptyText(*p)) empty.insert(p);
  // The originals go even where their replacement came out empty, in which case both disappear.
  RemoveObjekts(list, [&](const TObjekt& p) { return p.Kind == TTFTEXT || empty.count(&p) > 0; });
}

void RemoveOrphanLabels(TObjektList& list, const std::vector<TObjekt*>& labels,
                        const std::vector<bool>& hasMember) {
  bool anyMarked = false;
  for (TObjekt* p : labels) {
    // hasMember is indexed directly by component number, so the caller has to size it for all
    // 65536 values. A label whose component still has a member is left as it is.
    if (p->BauteilNr != 0 && hasMember[p->BauteilNr]) continue;
    if (IsHiddenLabel(*p)) {
      p->Mark = 1;
      anyMarked = true;
    } else {
      // A visible orphan label stays on the board; only its Form is reset.
      p->Form = 0;
    }
  }
  if (anyMarked) RemoveObjekts(list, [](const TObjekt& p) { return p.Mark != 0; });
}

void RemoveOrphanParts(TObjektList& list) {
  std::vector<TObjekt*> labels;
  std::vector<bool> hasMember(65536, false);
  for (auto& p : list) {
    // Marks are cleared for all objects first, because RemoveOrphanLabels later deletes whatever
    // carries one; a leftover mark would remove an object that is still wanted.
    p->Mark = 0;
    if (IsBauteilName(*p) || IsBauteilValue(*p)) {
      // Labels are collected but not counted as members, so a name and a value alone do not keep
      // each other alive.
      labels.push_back(p.get());
    } else if (p->BauteilNr != 0) {
      hasMember[p->BauteilNr] = true;
    }
  }
  RemoveOrphanLabels(list, labels, hasMember);
}

void ConvertOldTextsAllBoards(const TContext& ctx, TProjekt& projekt, double screenDpi,
                              int firstBoard) {
  for (int i = std::max(firstBoard, 0); i < int(projekt.BoardList.size()); ++i) {
    TPlatine& board = projekt.BoardList[size_t(i)]->Platine;
    TContext boardCtx = ctx;
    // For the current board the active layer comes from ctx; the others use the one stored with
    // the board.
    if (i != projekt.BoardIndex) boardCtx.ActiveLayer = uint8_t(board.ActiveLayer);
    ConvertOldTexts(boardCtx, board.ObjektList, screenDpi);
    RemoveOrphanParts(board.ObjektList);
  }
}

TMessageText LayerSwapNotice(int language) {
  switch (language) {
    case 1:
      return {"Korvane",
              "This layout was create with an older version.\r\rThe elements on the copper-layer C1 "
              "and C2 will be exchanged,\rbecause of the new layer-structure."};
    case 2:
      return {"Korvane",
              QString::fromUtf8("Ce tracé a été crée avec une ancienne version.\r\rLes éléments des "
                                "couches cuivres C1 et C2 seront interchangés\ren raison de la "
                                "nouvelle structure des couches.")};
    // Any language code other than 1 or 2 falls back to German.
    default:
      return {"Korvane",
              QString::fromUtf8("Dieses Layout wurde mit einer älteren Version erstellt.\r\rDie "
                                "Elemente der Kupferlagen C1 und C2 werden vertauscht,\rweil sich "
                                "die Lagenstruktur geändert hat.")};
  }
}
