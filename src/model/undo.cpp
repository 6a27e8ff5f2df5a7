#include "model/undo.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/board_list.h"
#include "model/objekt_prefetch.h"
#include "model/work_parts.h"

namespace {

bool HasPointList(uint8_t kind) {
  return kind == PAD || kind == ZONE || kind == TRACK || kind == SMDPAD;
}

bool IsNameLabel(const TObjekt& o) { return o.Kind == TEXT && (o.Form & 1) != 0; }

// Source object -> its copy. An open-addressing table keeps the lookups
// cheap on boards of a hundred thousand objects; its storage is kept between
// copies, since a fresh multi-megabyte table per edit costs more than filling
// it. One map at a time.
class TCopyMap {
 public:
  explicit TCopyMap(std::size_t expected) : slots_(Storage()) {
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, 2 * expected));
    slots_.assign(capacity, {nullptr, nullptr});
    mask_ = capacity - 1;
    shift_ = 64 - std::countr_zero(capacity);
  }
  TCopyMap(const TCopyMap&) = delete;
  TCopyMap& operator=(const TCopyMap&) = delete;

  // The batch rule: the copy of the k-th marked source sits at first + k.
  static void AddMarked(TCopyMap& map, const TObjektList& source, const TObjektList& copy,
                        std::size_t first) {
    std::size_t target = first;
    for (const TObjektPtr& s : source) {
      if (!s->CopyMark) continue;
      // A batch with fewer copies than marks maps the surplus to nothing.
      if (target >= copy.size()) break;
      map.Insert(s.get(), copy[target++].get());
    }
  }

  void Insert(const TObjekt* key, TObjekt* value) {
    std::size_t i = Slot(key);
    while (slots_[i].first && slots_[i].first != key) i = (i + 1) & mask_;
    slots_[i] = {key, value};
  }

  TObjekt* Find(const TObjekt* key) const {
    if (!key) return nullptr;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i].first == key) return slots_[i].second;
      if (!slots_[i].first) return nullptr;
    }
  }

 private:
  using TSlots = std::vector<std::pair<const TObjekt*, TObjekt*>>;

  static TSlots& Storage() {
    thread_local TSlots slots;
    return slots;
  }

  std::size_t Slot(const TObjekt* key) const {
    // Fibonacci hashing: the top bits of the product are the well-mixed ones.
    const uint64_t v = reinterpret_cast<std::uintptr_t>(key);
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  TSlots& slots_;
  std::size_t mask_ = 0;
  int shift_ = 60;
};

bool HasLinks(const TObjekt& o) { return !o.Links.empty() || o.RouteStart || o.RouteEnd; }

std::size_t CountMarked(const TObjektList& source) {
  return static_cast<std::size_t>(
      std::count_if(source.begin(), source.end(), [](const TObjektPtr& s) { return s->CopyMark; }));
}

// Every kind is relinked, not only pads: a link that no copy can take is
// dropped rather than left pointing at the source.
void RelinkLinks(const TCopyMap& map, TObjekt& o) {
  std::size_t kept = 0;
  for (TObjekt* link : o.Links) {
    if (TObjekt* c = map.Find(link)) o.Links[kept++] = c;
  }
  o.Links.resize(kept);
}

// Route ends of any object, autorouted or not: a stale end left on a track
// whose flag was cleared would otherwise outlive the source list.
void RelinkEnds(const TCopyMap& map, TObjekt& o) {
  o.RouteStart = map.Find(o.RouteStart);
  o.RouteEnd = map.Find(o.RouteEnd);
}

// Brings a used record to the state CopyObjekt needs: what CopyObjekt always
// assigns is left alone, every other field gets NewObjekt's value. The
// storage of lists and strings is kept for the copy that follows: on a big
// board, freeing and rebuilding every record of a snapshot costs more than
// the copy itself. CopyObjekt reuses or frees the strokes. A field added to
// TObjekt must be reset here unless CopyObjekt always sets it.
void Renew(TObjekt& o) {
  o.Points.clear();
  o.Links.clear();
  o.Closed = false;
  o.PartnerIndex = 0;
  o.CopyMark = false;
  o.PickOffset = {};
  o.PickCenter = 0;
  o.PickRotation = 0.0;
  o.Package.clear();
  o.Comment.clear();
  o.PickPlace = false;
  if (o.DrcNet.capacity() != 0) std::vector<TObjekt*>().swap(o.DrcNet);
  o.Outline.reset();
  o.OutlineKey = 0;
  o.GrownOutline.reset();
  o.ClipState = 0;
  o.ViaSaved = false;
  o.Visible = true;  // the one field NewObjekt sets beyond the zero state
  o.DrcBounds = {};
  o.DrcEnlargement = 0;
}

// dest's records become copies of source's, in order; records dest already
// holds are reused, surplus ones freed. Links still point at the sources.
void CopyRecords(TObjektList& dest, TObjektList& source) {
  if (dest.size() > source.size()) dest.resize(source.size());
  dest.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (i < dest.size())
      Renew(*dest[i]);
    else
      dest.push_back(NewObjekt());
    CopyObjekt(*source[i], *dest[i]);
  }
}

void Unselect(TObjekt& o) {
  o.Selected = false;
  for (TObjektPtr& stroke : o.Strokes) stroke->Selected = false;
}

// The copy loop asks for the records (see objekt_prefetch.h) this many steps
// ahead, twice as far for the records as for their lists.
constexpr std::size_t kPrefetchAhead = 4;

enum class TCopyMode : uint8_t { Append, ReplaceUnselected };

void MapWholeBatch(TCopyMap& map, const TObjektList& source, const TObjektList& dest,
                   std::size_t first) {
  // Every source gets marked by its copy, so the k-th marked source is
  // source[k] and its copy dest[first + k].
  for (std::size_t i = 0; i < source.size(); ++i)
    map.Insert(source[i].get(), dest[first + i].get());
}

// Copies source[from, to) into dest from first + from on, relinking each copy
// while it is still in the cache. mapOf gives the map of the whole batch.
template <typename TMapOf>
void CopyRange(TObjektList& dest, TObjektList& source, std::size_t first, std::size_t reused,
               std::size_t from, std::size_t to, TCopyMode mode, TMapOf mapOf) {
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t at = first + i;
    if (i + 2 * kPrefetchAhead < to) {
      PrefetchObjekt(source[i + 2 * kPrefetchAhead].get());
      PrefetchObjekt(dest[at + 2 * kPrefetchAhead].get());
    }
    if (i + kPrefetchAhead < to) {
      PrefetchObjektLists(*source[i + kPrefetchAhead]);
      PrefetchObjektLinks(*source[i + kPrefetchAhead]);
      PrefetchObjektLists(*dest[at + kPrefetchAhead]);
      PrefetchObjektLinks(*dest[at + kPrefetchAhead]);
    }
    TObjekt& d = *dest[at];
    if (at < reused) Renew(d);
    CopyObjekt(*source[i], d);
    if (mode == TCopyMode::ReplaceUnselected) Unselect(d);
    if (!HasLinks(d)) continue;
    const TCopyMap& map = mapOf();
    RelinkLinks(map, d);
    RelinkEnds(map, d);
  }
}

// A big list is copied in ranges on several threads: the copy waits on
// memory, and one core cannot keep enough of it in flight. Below this many
// objects per range a thread costs more than it saves.
constexpr std::size_t kMinObjektsPerRange = 16384;

// Copies of all of source, appended to dest or replacing its objects (whose
// records are then reused), linked among themselves. The copies' records are
// all in place before the loop, so a copy is relinked while it is still in
// the cache; on one thread the map is built from the two pointer arrays when
// the first linked object turns up. Not subject to UndoSuppressed: undo itself
// must never lose a list.
void CopyWholeList(TObjektList& dest, TObjektList& source, TCopyMode mode) {
  const std::size_t n = source.size();
  const std::size_t first = mode == TCopyMode::Append ? dest.size() : 0;
  if (dest.size() > first + n) dest.resize(first + n);
  const std::size_t reused = dest.size();  // records below this index are renewed
  dest.reserve(first + n);
  while (dest.size() < first + n) dest.push_back(NewObjekt());
  const unsigned ranges = WorkPartCount(n, kMinObjektsPerRange);
  if (ranges < 2) {
    std::optional<TCopyMap> map;
    CopyRange(dest, source, first, reused, 0, n, mode, [&]() -> const TCopyMap& {
      if (!map) MapWholeBatch(map.emplace(n), source, dest, first);
      return *map;
    });
  } else {
    TCopyMap map(n);
    MapWholeBatch(map, source, dest, first);
    RunWorkParts(ranges, [&](unsigned k) {
      CopyRange(dest, source, first, reused, n * k / ranges, n * (k + 1) / ranges, mode,
                [&]() -> const TCopyMap& { return map; });
    });
  }
  assert(first != 0 || CheckLinks(dest) || !CheckLinks(source));
}

// A snapshot of the board; spare, a snapshot that fell out of the history,
// lends its records.
TUndoSnapshotPtr SnapshotOf(const TContext& ctx, TObjektList& objekts,
                            TUndoSnapshotPtr spare = nullptr) {
  TUndoSnapshotPtr snap = spare ? std::move(spare) : std::make_unique<TUndoSnapshot>();
  snap->OriginX = ctx.UserOrigin.X;
  snap->OriginY = ctx.UserOrigin.Y;
  snap->BoardWidth = ctx.BoardWidth;
  snap->BoardHeight = ctx.BoardHeight;
  CopyWholeList(snap->ObjektList, objekts, TCopyMode::ReplaceUnselected);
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

namespace {

// Everything a copy takes over from its source but the strokes.
void CopyFields(const TObjekt& s, TObjekt& d) {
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
}

}  // namespace

void CopyObjekt(TObjekt& s, TObjekt& d) {
  CopyFields(s, d);
  if (s.Kind == TEXT)
    CopyRecords(d.Strokes, s.Strokes);
  else
    d.Strokes.clear();
  d.PrintMode = false;
  s.CopyMark = true;
}

TObjektPtr DetachedCopy(const TObjekt& s) {
  TObjektPtr d = NewObjekt();
  CopyFields(s, *d);
  if (s.Kind == TEXT)
    for (const TObjektPtr& stroke : s.Strokes) d->Strokes.push_back(DetachedCopy(*stroke));
  d->PrintMode = s.PrintMode;
  d->Visible = s.Visible;
  d->Closed = s.Closed;
  return d;
}

void AppendObjektCopies(TObjektList& dest, TObjektList& source) {
  CopyWholeList(dest, source, TCopyMode::Append);
}

void CopyObjektList(const TContext& ctx, TObjektList& dest, TObjektList& source) {
  if (ctx.UndoSuppressed) return;
  CopyWholeList(dest, source, TCopyMode::ReplaceUnselected);
}

void RelinkPadConnections(const TObjektList& source, TObjektList& copy, std::size_t first) {
  TCopyMap map(CountMarked(source));
  TCopyMap::AddMarked(map, source, copy, first);
  for (std::size_t i = first; i < copy.size(); ++i) RelinkLinks(map, *copy[i]);
}

void RelinkTrackEnds(const TObjektList& source, TObjektList& copy, std::size_t first) {
  TCopyMap map(CountMarked(source));
  TCopyMap::AddMarked(map, source, copy, first);
  for (std::size_t i = first; i < copy.size(); ++i) RelinkEnds(map, *copy[i]);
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
  TUndoSnapshotPtr spare;
  while (board->UndoList.size() > keep) {
    spare = std::move(board->UndoList.front());
    board->UndoList.pop_front();
  }
  board->UndoList.push_back(SnapshotOf(ctx, board->Platine.ObjektList, std::move(spare)));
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
