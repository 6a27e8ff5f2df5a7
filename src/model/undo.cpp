#include "model/undo.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/board_list.h"

namespace {

bool HasPointList(uint8_t kind) {
  return kind == PAD || kind == ZONE || kind == TRACK || kind == SMDPAD;
}

bool IsNameLabel(const TObjekt& o) { return o.Kind == TEXT && (o.Form & 1) != 0; }

// Source object -> its copy, for one copy batch. The copy of the k-th marked
// source sits at first + k; an open-addressing table keeps the lookups cheap
// on boards of a hundred thousand objects.
class TCopyMap {
 public:
  TCopyMap(const TObjektList& source, TObjektList& copy, std::size_t first) {
    std::size_t marked = 0;
    for (const TObjektPtr& s : source) marked += (s && s->CopyMark) ? 1 : 0;
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * marked));
    slots_.assign(capacity, {nullptr, nullptr});
    mask_ = capacity - 1;
    shift_ = 64 - std::countr_zero(capacity);
    std::size_t target = first;
    for (const TObjektPtr& s : source) {
      if (!s || !s->CopyMark) continue;
      // A batch with fewer copies than marks maps the surplus to nothing.
      if (target >= copy.size()) break;
      Insert(s.get(), copy[target++].get());
    }
  }

  TObjekt* Find(const TObjekt* key) const {
    if (!key) return nullptr;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i].first == key) return slots_[i].second;
      if (!slots_[i].first) return nullptr;
    }
  }

 private:
  std::size_t Slot(const TObjekt* key) const {
    // Fibonacci hashing: the top bits of the product are the well-mixed ones.
    const uint64_t v = reinterpret_cast<std::uintptr_t>(key);
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Insert(const TObjekt* key, TObjekt* value) {
    std::size_t i = Slot(key);
    while (slots_[i].first && slots_[i].first != key) i = (i + 1) & mask_;
    slots_[i] = {key, value};
  }

  std::vector<std::pair<const TObjekt*, TObjekt*>> slots_;
  std::size_t mask_ = 0;
  int shift_ = 60;
};

bool BatchHasLinks(const TObjektList& copy, std::size_t first) {
  for (std::size_t i = first; i < copy.size(); ++i) {
    const TObjekt& o = *copy[i];
    if (!o.Links.empty() || o.RouteStart || o.RouteEnd) return true;
  }
  return false;
}

// Every kind is relinked, not only pads: a link that no copy can take is
// dropped rather than left pointing at the source.
void RelinkPads(const TCopyMap& map, TObjektList& copy, std::size_t first) {
  for (std::size_t i = first; i < copy.size(); ++i) {
    std::vector<TObjekt*>& links = copy[i]->Links;
    std::size_t kept = 0;
    for (TObjekt* link : links) {
      if (TObjekt* c = map.Find(link)) links[kept++] = c;
    }
    links.resize(kept);
  }
}

// Route ends of any object, autorouted or not: a stale end left on a track
// whose flag was cleared would otherwise outlive the source list.
void RelinkEnds(const TCopyMap& map, TObjektList& copy, std::size_t first) {
  for (std::size_t i = first; i < copy.size(); ++i) {
    TObjekt& o = *copy[i];
    o.RouteStart = map.Find(o.RouteStart);
    o.RouteEnd = map.Find(o.RouteEnd);
  }
}

void RelinkBatch(const TObjektList& source, TObjektList& copy, std::size_t first) {
  if (!BatchHasLinks(copy, first)) return;
  const TCopyMap map(source, copy, first);
  RelinkPads(map, copy, first);
  RelinkEnds(map, copy, first);
}

void Unselect(TObjekt& o) {
  o.Selected = false;
  for (TObjektPtr& stroke : o.Strokes) stroke->Selected = false;
}

// Deep copies of all of source appended to dest, linked among themselves. Not
// subject to UndoSuppressed: undo itself must never lose a list.
void AppendCopies(TObjektList& dest, TObjektList& source, bool unselect) {
  const std::size_t first = dest.size();
  dest.reserve(first + source.size());
  for (TObjektPtr& s : source) {
    TObjektPtr d = NewObjekt();
    CopyObjekt(*s, *d);
    if (unselect) Unselect(*d);
    dest.push_back(std::move(d));
  }
  RelinkBatch(source, dest, first);
  assert(first != 0 || CheckLinks(dest) || !CheckLinks(source));
}

TUndoSnapshotPtr SnapshotOf(const TContext& ctx, TObjektList& objekts) {
  auto snap = std::make_unique<TUndoSnapshot>();
  snap->OriginX = ctx.UserOrigin.X;
  snap->OriginY = ctx.UserOrigin.Y;
  snap->BoardWidth = ctx.BoardWidth;
  snap->BoardHeight = ctx.BoardHeight;
  AppendCopies(snap->ObjektList, objekts, true);
  return snap;
}

// Undo with from = undo list and to = redo list; redo the other way round.
bool StepHistory(TContext& ctx, TBoard& board, TUndoList& from, TUndoList& to,
                 const std::function<void()>& resizeView) {
  if (from.empty()) return false;
  TObjektList& live = board.Platine.ObjektList;
  to.push_back(SnapshotOf(ctx, live));
  TUndoSnapshotPtr snap = std::move(from.back());
  from.pop_back();
  ctx.UserOrigin = {snap->OriginX, snap->OriginY};
  ctx.BoardWidth = snap->BoardWidth;
  ctx.BoardHeight = snap->BoardHeight;
  // The snapshot's objects become the board's: their links already point
  // among themselves, so no second copy and no relink is needed.
  live = std::move(snap->ObjektList);
  {
    TPaintLock lock(ctx);
    if (resizeView) resizeView();
  }
  return true;
}

}  // namespace

void CopyObjekt(TObjekt& s, TObjekt& d) {
  // The file head.
  d.Kind = s.Kind;
  d.Pos = s.Pos;
  d.Size = s.Size;
  d.Width = s.Width;
  d.Selected = s.Selected;
  d.Layer = s.Layer;
  d.Form = s.Form;
  d.BauteilNr = s.BauteilNr;
  d.Mark = s.Mark;
  d.Spokes = s.Spokes;
  d.Reserved1 = s.Reserved1;
  d.Fill = s.Fill;
  d.Clearance = s.Clearance;
  d.Autorouted = s.Autorouted;
  d.Thermal = s.Thermal;
  d.HatchAuto = s.HatchAuto;
  d.Cutout = s.Cutout;
  d.SpokeWidth = s.SpokeWidth;
  d.Via = s.Via;
  d.SolderMask = s.SolderMask;
  d.Reserved2 = s.Reserved2;
  d.ThermalMarker = s.ThermalMarker;
  d.Reserved3 = s.Reserved3;
  d.MaskOnly = s.MaskOnly;
  d.Reserved4 = s.Reserved4;

  d.Text = s.Text;
  d.Name = s.Name;
  if (s.Kind == ZONE) d.Closed = true;
  if (HasPointList(s.Kind)) {
    d.Points = s.Points;
    // A pad's outline points were built with this grow amount.
    d.DrcEnlargement = s.DrcEnlargement;
  }
  if (s.Kind == TEXT) {
    d.Strokes.clear();
    d.Strokes.reserve(s.Strokes.size());
    for (TObjektPtr& stroke : s.Strokes) {
      TObjektPtr c = NewObjekt();
      CopyObjekt(*stroke, *c);
      d.Strokes.push_back(std::move(c));
    }
  }
  if (IsNameLabel(s)) {
    d.PickOffset = s.PickOffset;
    d.PickCenter = s.PickCenter;
    d.PickRotation = s.PickRotation;
    d.Package = s.Package;
    d.Comment = s.Comment;
    d.PickPlace = s.PickPlace;
  }
  if (IsPadKind(s)) d.Links = s.Links;  // still the source's partners
  d.Groups = s.Groups;
  d.RouteStart = s.RouteStart;
  d.RouteEnd = s.RouteEnd;
  d.PrintMode = false;
  s.CopyMark = true;
}

void AppendObjektCopies(TObjektList& dest, TObjektList& source) {
  AppendCopies(dest, source, false);
}

void CopyObjektList(const TContext& ctx, TObjektList& dest, TObjektList& source) {
  if (ctx.UndoSuppressed) return;
  ClearObjektList(dest);
  AppendCopies(dest, source, true);
}

void RelinkPadConnections(const TObjektList& source, TObjektList& copy, std::size_t first) {
  if (!BatchHasLinks(copy, first)) return;
  RelinkPads(TCopyMap(source, copy, first), copy, first);
}

void RelinkTrackEnds(const TObjektList& source, TObjektList& copy, std::size_t first) {
  if (!BatchHasLinks(copy, first)) return;
  RelinkEnds(TCopyMap(source, copy, first), copy, first);
}

void FreeObjektList(TObjektList& list) { TObjektList().swap(list); }

void ClearObjektList(TObjektList& list) { list.clear(); }

bool PushUndoSnapshot(TContext& ctx, TProjekt& projekt) {
  if (ctx.UndoSuppressed) return false;
  TBoard* board = CurrentBoard(projekt);
  if (!board) return false;
  // A loop rather than one step: a depth lowered in the options must shrink
  // the list to the new bound.
  const std::size_t keep = static_cast<std::size_t>(std::max(ctx.UndoDepth, 0));
  while (board->UndoList.size() > keep) board->UndoList.pop_front();
  board->UndoList.push_back(SnapshotOf(ctx, board->Platine.ObjektList));
  board->RedoList.clear();
  projekt.BoardModified = true;
  return true;
}

bool SaveUndoState(TContext& ctx, TProjekt& projekt, const std::function<void()>& markSearchStale) {
  const bool pushed = PushUndoSnapshot(ctx, projekt);
  if (markSearchStale) markSearchStale();
  return pushed;
}

void DropUndoSnapshot(TProjekt& projekt) {
  TBoard* board = CurrentBoard(projekt);
  if (board && !board->UndoList.empty()) board->UndoList.pop_back();
}

bool Undo(TContext& ctx, TProjekt& projekt, bool blockedByTool,
          const std::function<void()>& resizeView) {
  TBoard* board = CurrentBoard(projekt);
  if (!board || blockedByTool) return false;
  return StepHistory(ctx, *board, board->UndoList, board->RedoList, resizeView);
}

bool Redo(TContext& ctx, TProjekt& projekt, bool blockedByTool,
          const std::function<void()>& resizeView) {
  TBoard* board = CurrentBoard(projekt);
  if (!board || blockedByTool) return false;
  return StepHistory(ctx, *board, board->RedoList, board->UndoList, resizeView);
}

TObjekt& AddNewTrack(TContext& ctx, TProjekt& projekt, TObjektList& list) {
  PushUndoSnapshot(ctx, projekt);
  TObjektPtr track = NewObjekt();
  InitTrack(*track, ctx.TrackWidth, ctx.ActiveLayer);
  track->Clearance = ctx.GroundClearance;
  list.push_back(std::move(track));
  return *list.back();
}

bool CheckLinks(const TObjektList& list) {
  std::unordered_set<const TObjekt*> members;
  members.reserve(list.size());
  for (const TObjektPtr& o : list) members.insert(o.get());
  const auto inList = [&](const TObjekt* p) { return !p || members.count(p) != 0; };
  for (const TObjektPtr& o : list) {
    if (!inList(o->RouteStart) || !inList(o->RouteEnd)) return false;
    for (const TObjekt* link : o->Links) {
      if (!link || !members.count(link)) return false;
      if (std::find(link->Links.begin(), link->Links.end(), o.get()) == link->Links.end())
        return false;
    }
  }
  return true;
}
