#pragma once
// Bounds of every object of a list, cached, with a uniform grid over them, so
// that a repaint of a small part of the view looks only at the objects that
// can reach it. The index never changes the objects.
//
// The cache goes stale when objects change: a full paint rebuilds it, and an
// editor that changes single objects between full paints tells it with Update.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

// Whether inner lies wholly within outer.
inline bool RectHolds(const TIntRect& outer, const TIntRect& inner) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

// Inclusive overlap of two normalised rectangles (touching counts).
inline bool RectsMeet(const TIntRect& a, const TIntRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Whether the cached-free bounds of an object meet the clip rectangle.
bool ObjektInClip(const TContext& ctx, const TObjekt& p, const TIntRect& clip);

// An unfilled circle or arc draws only within its ring (grown by its
// clearance or mask offset and by slack board units): true when r lies wholly
// inside the ring's hole or wholly outside it, so that the circle cannot
// colour r although its bounds meet it. Never true for other objects, filled
// or selected circles (the centre mark).
bool RingMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack);
// The same for an unselected track: true when no segment, grown by half its
// width (a square end's diagonal), its clearance and slack, meets r.
bool TrackMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack);
// The same for an unselected zone: true when no edge of its outline, grown by
// four half widths (any join), its clearance and slack, meets r and r lies
// outside the polygon (neither its winding number nor its crossing count
// says inside).
bool ZoneMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack);

// What the painter sorts an object into passes by, kept beside its bounds so
// that culling and sorting need not fetch the scattered records.
struct TPaintFacts {
  enum : uint8_t { Selected = 1, ThroughPad = 2, MaskOnlyZone = 4, MaskOpening = 8 };
  uint8_t Kind = 0;
  uint8_t Layer = 0;
  uint8_t Flags = 0;
  bool Has(uint8_t flag) const { return (Flags & flag) != 0; }
};
TPaintFacts PaintFactsOf(const TObjekt& p);

class TObjektIndex {
 public:
  // Bounds (ObjektBoundsRect) of every object and the grid over them.
  void Build(const TContext& ctx, const TObjektList& list);
  void Clear();
  // Built for this very list in its present length and order of records.
  bool Matches(const TObjektList& list) const;
  size_t Size() const { return Objekts_.size(); }
  const TObjekt* ObjektAt(size_t i) const { return Objekts_[i]; }
  const TIntRect& Bounds(size_t i) const { return Bounds_[i]; }
  // As when built or last updated, like the bounds.
  const TPaintFacts& Facts(size_t i) const { return Facts_[i]; }
  // Index of the object in the list the index was built for, or -1.
  int64_t IndexOf(const TObjekt* p) const;

  // Recomputes the bounds (and facts) of one changed object; false when
  // it is not in the index (then only a rebuild helps).
  bool Update(const TContext& ctx, const TObjekt* p);

  // Selected objects when built or last updated.
  int64_t SelectedCount() const { return SelectedCount_; }

  // Indices of the objects whose bounds meet r, ascending (list order).
  void Query(const TIntRect& r, std::vector<uint32_t>& out) const;

 private:
  void CellRange(const TIntRect& r, int& c0, int& r0, int& c1, int& r1) const;
  // The grid is made on the first query after a build: a full paint only
  // walks the bounds.
  void BuildGrid() const;

  std::vector<const TObjekt*> Objekts_;
  std::vector<TIntRect> Bounds_;
  std::vector<TPaintFacts> Facts_;
  TIntRect All_{};  // union of the bounds
  // Grid: cell (c, r) holds Entries_[Start_[k] .. Start_[k + 1]) with
  // k = r * Cols_ + c.
  mutable bool GridReady_ = false;
  mutable int64_t OriginX_ = 0;
  mutable int64_t OriginY_ = 0;
  mutable int64_t CellW_ = 1;
  mutable int64_t CellH_ = 1;
  mutable int Cols_ = 0;
  mutable int Rows_ = 0;
  mutable std::vector<uint32_t> Start_;
  mutable std::vector<uint32_t> Entries_;
  // Objects too big for the grid, and objects changed since the grid was
  // made: both tested by their bounds on every query. Moved_ marks the
  // latter, whose grid entries are out of date.
  mutable std::vector<uint32_t> Always_;
  std::vector<uint8_t> Moved_;
  int64_t SelectedCount_ = 0;
  // Duplicate suppression for Query.
  mutable std::vector<uint32_t> Stamp_;
  mutable uint32_t StampValue_ = 0;
};
