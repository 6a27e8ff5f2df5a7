/*
 * Finds the objects whose bounds meet a rectangle, in list order, without testing the whole list.
 * Build copies pointers, bounds and paint facts; the first Query then sorts the bounds into a
 * uniform grid, and Update moves a changed object out of the grid's care. The index does not own
 * the objects. Query is const but writes the stamps and perhaps the grid, so two threads must not
 * query one index at once. The separate MissesRect tests look at the real shape where bounds are
 * too coarse.
 */
#include "app/painting/objekt_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"

namespace {

// Cells per object on average, and the most cells one object may take before
// it is kept aside (a board-wide zone would otherwise fill every cell).
constexpr double ObjektsPerCell = 2.0;
constexpr int64_t MaxCellsPerObjekt = 64;
constexpr int MaxGridSide = 2048;

}  // namespace

bool ObjektInClip(const TContext& ctx, const TObjekt& p, const TIntRect& clip) {
  return RectsMeet(ObjektBoundsRect(ctx, p), clip);
}

// True is a proof that the ring stays clear of r; false only means that no proof was found, so a
// caller may skip the object on true alone. The ring is taken to lie between two circles about
// Pos, which also holds for an ellipse.
bool RingMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack) {
  if (p.Kind != CIRCLE || p.Fill || p.Selected) return false;
  const double grow = std::max({std::fabs(double(p.Clearance)),
                                std::fabs(double(ctx.PrintMaskOffsetOther)), 0.0}) + slack;
  const double outer = std::max(double(p.Size.X), double(p.Size.Y)) + grow;
  const double inner = std::min(double(p.Size.X), double(p.Size.Y)) - grow;
  const double cx = p.Pos.X, cy = p.Pos.Y;
  if (!std::isfinite(outer) || !std::isfinite(inner) || !std::isfinite(cx) || !std::isfinite(cy)) {
    return false;
  }
  // Nearest and farthest points of r from the centre.
  const double nx = std::clamp(cx, double(r.Left), double(r.Right)) - cx;
  // std::clamp needs ordered limits, so r must have Left <= Right and Top <= Bottom.
  const double ny = std::clamp(cy, double(r.Top), double(r.Bottom)) - cy;
  const double fx = std::max(std::fabs(r.Left - cx), std::fabs(r.Right - cx));
  const double fy = std::max(std::fabs(r.Top - cy), std::fabs(r.Bottom - cy));
  if (nx * nx + ny * ny > outer * outer) return true;
  // Here r lies wholly in the hole, its farthest corner being nearer than the inner circle. The
  // sign test must stay: an inner of -50 would square to 2500 and pass as a real hole.
  return inner > 0 && fx * fx + fy * fy < inner * inner;
}

namespace {

// Whether the segment a-b meets the rectangle (Liang-Barsky).
bool SegmentMeetsRect(double ax, double ay, double bx, double by, double left, double top,
                      double right, double bottom) {
  // t0 to t1 is the part of the segment still inside the edges tested so far. From x = 0 to 10
  // with left 4 and right 8, the first two calls narrow it to 0.4 to 0.8.
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  auto clip = [&](double p, double q) {
    // Parallel to this edge, so only the side counts. A segment of no length takes this path four
    // times and becomes a point-in-rectangle test.
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-dx, ax - left) && clip(dx, right - ax) && clip(-dy, ay - top) &&
         clip(dy, bottom - ay);
}

}  // namespace

bool TrackMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack) {
  if (p.Kind != TRACK || p.Selected || p.Points.empty()) return false;
  const double half = p.Width == 0 ? 200.0 : std::fabs(double(p.Width)) / 2;
  // The factor is just above the square root of 2, which covers the corner of a square with that
  // half side: Width 100 gives 50, then about 70.7.
  const double grow = half * 1.4143 + std::fabs(double(p.Clearance)) +
                      std::fabs(double(p.DrcEnlargement)) +
                      std::fabs(double(ctx.PrintMaskOffsetOther)) + slack;
  if (!std::isfinite(grow)) return false;
  // The rectangle grows instead of the track. Its square corners reach a little too far, which can
  // only turn a miss into a harmless false.
  const double left = r.Left - grow, right = r.Right + grow;
  const double top = r.Top - grow, bottom = r.Bottom + grow;
  for (size_t i = 0; i < p.Points.size(); ++i) {
    const TFloatPoint a = p.Points[i];
    // The last point is paired with itself, so a track of one point is still tested.
    const TFloatPoint b = p.Points[i + 1 < p.Points.size() ? i + 1 : i];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) {
      return false;
    }
    if (SegmentMeetsRect(a.X, a.Y, b.X, b.Y, left, top, right, bottom)) return false;
  }
  return true;
}

bool ZoneMissesRect(const TContext& ctx, const TObjekt& p, const TIntRect& r, double slack) {
  if (p.Kind != ZONE || p.Selected || p.Points.size() < 2) return false;
  const double grow = std::fabs(double(p.Width)) * 2 + std::fabs(double(p.Clearance)) +
                      std::fabs(double(p.DrcEnlargement)) +
                      std::fabs(double(ctx.PrintMaskOffsetOther)) + slack;
  if (!std::isfinite(grow)) return false;
  const double left = r.Left - grow, right = r.Right + grow;
  const double top = r.Top - grow, bottom = r.Bottom + grow;
  // Once no edge meets the grown rectangle, r lies entirely on one side of the outline, and its
  // centre can answer for all of it.
  const double px = (double(r.Left) + r.Right) / 2, py = (double(r.Top) + r.Bottom) / 2;
  int winding = 0, crossings = 0;
  const size_t n = p.Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TFloatPoint a = p.Points[i];
    const TFloatPoint b = p.Points[(i + 1) % n];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) {
      return false;
    }
    if (SegmentMeetsRect(a.X, a.Y, b.X, b.Y, left, top, right, bottom)) return false;
    // The ray from the rectangle's centre towards +x.
    if ((a.Y <= py) != (b.Y <= py)) {
      // a.Y and b.Y differ here, so the division is defined. A point exactly at py counts with the
      // lower values: with py = 5, the edge 0 to 5 is no crossing and 5 to 10 is one.
      const double x = a.X + (py - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
      if (x > px) {
        ++crossings;
        winding += b.Y > a.Y ? 1 : -1;
      }
    }
  }
  // Both fill rules must put the centre outside. An area wound twice the same way has 2 crossings
  // but winding 2, and is not reported as missed.
  return winding == 0 && crossings % 2 == 0;
}

void TObjektIndex::Clear() {
  Objekts_.clear();
  Bounds_.clear();
  Start_.clear();
  Entries_.clear();
  Always_.clear();
  Moved_.clear();
  Facts_.clear();
  SelectedCount_ = 0;
  Stamp_.clear();
  Cols_ = Rows_ = 0;
  All_ = {};
  GridReady_ = false;
}

// Compares addresses and order only. An object edited in place still matches, so its new bounds
// need Update.
bool TObjektIndex::Matches(const TObjektList& list) const {
  if (list.size() != Objekts_.size()) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() != Objekts_[i]) return false;
  }
  return true;
}

int64_t TObjektIndex::IndexOf(const TObjekt* p) const {
  for (size_t i = 0; i < Objekts_.size(); ++i) {
    if (Objekts_[i] == p) return int64_t(i);
  }
  return -1;
}

// Gives inclusive cell ranges; a rectangle beside the grid gets an empty one. With 4 columns of 10
// from origin 0, Left 50 and Right 60 give c0 = 4 and c1 = 3.
void TObjektIndex::CellRange(const TIntRect& r, int& c0, int& r0, int& c1, int& r1) const {
  auto cell = [](int64_t v, int64_t origin, int64_t size, int count) {
    const int64_t c = (v - origin) / size;
    // Division truncates towards zero, so -5 / 10 would land in cell 0; values before the origin
    // are set to -1 explicitly.
    return int(std::clamp<int64_t>(v < origin ? -1 : c, -1, count));
  };
  c0 = std::max(cell(r.Left, OriginX_, CellW_, Cols_), 0);
  c1 = std::min(cell(r.Right, OriginX_, CellW_, Cols_), Cols_ - 1);
  r0 = std::max(cell(r.Top, OriginY_, CellH_, Rows_), 0);
  r1 = std::min(cell(r.Bottom, OriginY_, CellH_, Rows_), Rows_ - 1);
}

TPaintFacts PaintFactsOf(const TObjekt& p) {
  TPaintFacts f;
  f.Kind = p.Kind;
  f.Layer = p.Layer;
  if (p.Selected) f.Flags |= TPaintFacts::Selected;
  if (IsThroughPad(p)) f.Flags |= TPaintFacts::ThroughPad;
  if (IsMaskOnlyZone(p)) f.Flags |= TPaintFacts::MaskOnlyZone;
  if (HasMaskOpening(p)) f.Flags |= TPaintFacts::MaskOpening;
  return f;
}

void TObjektIndex::Build(const TContext& ctx, const TObjektList& list) {
  Clear();
  const size_t n = list.size();
  Objekts_.reserve(n);
  Bounds_.reserve(n);
  Facts_.reserve(n);
  TIntRect all{0, 0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    PrefetchAhead<32, 16>(list, i, [](const TObjektPtr& p) { return p.get(); });
    Objekts_.push_back(list[i].get());
    Facts_.push_back(PaintFactsOf(*list[i]));
    SelectedCount_ += Facts_.back().Has(TPaintFacts::Selected) ? 1 : 0;
    const TIntRect b = ObjektBoundsRect(ctx, *list[i]);
    Bounds_.push_back(b);
    // Starting from the first bounds keeps the point (0, 0) out of the total when no object is
    // near it.
    if (i == 0) {
      all = b;
    } else {
      all = {std::min(all.Left, b.Left), std::min(all.Top, b.Top), std::max(all.Right, b.Right),
             std::max(all.Bottom, b.Bottom)};
    }
  }
  Moved_.assign(n, 0);
  Stamp_.assign(n, 0);
  StampValue_ = 0;
  All_ = all;
  GridReady_ = false;
}

void TObjektIndex::BuildGrid() const {
  GridReady_ = true;
  const size_t n = Bounds_.size();
  if (n == 0) return;
  const TIntRect all = All_;
  // Widened before subtracting, as distant edges could overflow 32 bits. The added 1 keeps both
  // sides positive for bounds of no extent.
  const double w = double(int64_t(all.Right) - all.Left) + 1;
  const double h = double(int64_t(all.Bottom) - all.Top) + 1;
  const double cells = std::max(1.0, double(n) / ObjektsPerCell);
  // Aims at square cells: 200 objects on 1000 by 1000 units give 100 cells of side 100, a 10 by 10
  // grid.
  const double side = std::sqrt(w * h / cells);
  Cols_ = int(std::clamp(std::ceil(w / side), 1.0, double(MaxGridSide)));
  Rows_ = int(std::clamp(std::ceil(h / side), 1.0, double(MaxGridSide)));
  OriginX_ = all.Left;
  OriginY_ = all.Top;
  // Rounded up so that the columns together span the full width and the right edge falls in the
  // last one.
  CellW_ = std::max<int64_t>(1, int64_t(std::ceil(w / Cols_)));
  CellH_ = std::max<int64_t>(1, int64_t(std::ceil(h / Rows_)));

  // Two passes: count per cell, then fill (one flat array, no per-cell
  // vectors); the cell ranges of the first pass are kept for the second.
  const size_t cellCount = size_t(Cols_) * size_t(Rows_);
  Start_.assign(cellCount + 1, 0);
  struct TRange {
    int C0, R0, C1, R1;
  };
  std::vector<TRange> ranges(n);
  for (size_t i = 0; i < n; ++i) {
    TRange& g = ranges[i];
    CellRange(Bounds_[i], g.C0, g.R0, g.C1, g.R1);
    const int64_t covered = int64_t(g.C1 - g.C0 + 1) * (g.R1 - g.R0 + 1);
    if (covered > MaxCellsPerObjekt) {
      Always_.push_back(uint32_t(i));
      g.C1 = g.C0 - 1;  // nothing in the grid
      continue;
    }
    for (int r = g.R0; r <= g.R1; ++r) {
      uint32_t* row = Start_.data() + size_t(r) * Cols_ + 1;
      for (int c = g.C0; c <= g.C1; ++c) ++row[c];
    }
  }
  // Counts were written one slot ahead, so the running sum turns them into start positions: counts
  // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (size_t k = 0; k < cellCount; ++k) Start_[k + 1] += Start_[k];
  Entries_.resize(Start_[cellCount]);
  // A copy serves as the write cursors, because Query needs Start_ unchanged.
  std::vector<uint32_t> fill(Start_.begin(), Start_.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    const TRange& g = ranges[i];
    for (int r = g.R0; r <= g.R1; ++r) {
      uint32_t* row = fill.data() + size_t(r) * Cols_;
      for (int c = g.C0; c <= g.C1; ++c) Entries_[row[c]++] = uint32_t(i);
    }
  }
}

bool TObjektIndex::Update(const TContext& ctx, const TObjekt* p) {
  const int64_t i = IndexOf(p);
  if (i < 0) return false;
  Bounds_[size_t(i)] = ObjektBoundsRect(ctx, *p);
  const TPaintFacts facts = PaintFactsOf(*p);
  // Must run before the stored facts are replaced, since it adds the difference between new and
  // old selection.
  SelectedCount_ += int64_t(facts.Has(TPaintFacts::Selected)) - int64_t(Facts_[size_t(i)].Has(TPaintFacts::Selected));
  Facts_[size_t(i)] = facts;
  if (!GridReady_) {
    // The grid, when it is made, takes the bounds as they are then.
    All_ = {std::min(All_.Left, Bounds_[size_t(i)].Left), std::min(All_.Top, Bounds_[size_t(i)].Top),
            std::max(All_.Right, Bounds_[size_t(i)].Right), std::max(All_.Bottom, Bounds_[size_t(i)].Bottom)};
  } else if (!Moved_[size_t(i)]) {
    // Set once per grid; later updates only replace the bounds, which Query reads afresh.
    Moved_[size_t(i)] = 1;
    // Its grid cells are stale now; it is tested on every query instead.
    if (std::find(Always_.begin(), Always_.end(), uint32_t(i)) == Always_.end()) {
      Always_.push_back(uint32_t(i));
    }
  }
  return true;
}

void TObjektIndex::Query(const TIntRect& r, std::vector<uint32_t>& out) const {
  out.clear();
  if (Objekts_.empty()) return;
  if (!GridReady_) BuildGrid();
  // A new stamp value voids all earlier marks without clearing them. When the counter wraps to 0,
  // old marks could match again, so they are wiped and counting restarts at 1.
  if (++StampValue_ == 0) {
    std::fill(Stamp_.begin(), Stamp_.end(), 0);
    StampValue_ = 1;
  }
  auto consider = [&](uint32_t e) {
    // An object spanning several cells is met several times but reported once.
    if (Stamp_[e] == StampValue_) return;
    Stamp_[e] = StampValue_;
    if (RectsMeet(Bounds_[e], r)) out.push_back(e);
  };
  int c0, r0, c1, r1;
  CellRange(r, c0, r0, c1, r1);
  for (int row = r0; row <= r1; ++row) {
    for (int c = c0; c <= c1; ++c) {
      const size_t k = size_t(row) * Cols_ + c;
      for (uint32_t j = Start_[k]; j < Start_[k + 1]; ++j) {
        const uint32_t e = Entries_[j];
        if (!Moved_[e]) consider(e);
      }
    }
  }
  for (uint32_t e : Always_) consider(e);
  // Cells and Always_ deliver indices out of order; sorting restores list order.
  std::sort(out.begin(), out.end());
}
