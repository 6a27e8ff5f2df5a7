#include "model/drill_list.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

#include "model/layers.h"
#include "model/spatial_index.h"

namespace {

using namespace spatial;
using TTree = bgi::rtree<TTreeValue, bgi::rstar<16>>;

// Holes farther than this from the current point are never drilled next.
constexpr double NearestLimit = 9999999;
// A smaller hole whose edge lies within this of a larger one's is dropped.
constexpr double NestedMargin = 500;

int32_t RoundingStep(int rounding) {
  switch (rounding) {
    case DrillRound01mm: return 1000;
    case DrillRound02mm: return 2000;
    default: return 1;
  }
}

bool DrillLayer(uint8_t layer) {
  return layer == LayerC1 || layer == LayerC2 || layer == LayerI1 || layer == LayerI2 ||
         layer == LayerOutline;
}

// The hole square: centre +- drill radius, each side rounded.
TIntRect HoleSquare(const TObjekt& p) {
  const double r = p.Size.Y;
  return {RoundHalfEven(p.Pos.X - r), RoundHalfEven(p.Pos.Y - r), RoundHalfEven(p.Pos.X + r),
          RoundHalfEven(p.Pos.Y + r)};
}

bool Within(const TIntRect& a, const TIntRect& b) {
  return a.Left >= b.Left && a.Right <= b.Right && a.Top >= b.Top && a.Bottom <= b.Bottom;
}

bool Meet(const TIntRect& a, const TIntRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

double Distance(TFloatPoint a, TFloatPoint b) {
  const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// For every pair i < j of holes left, in that order: a hole inside another is
// dropped, and of two overlapping holes the smaller when it lies almost
// within the larger. Pairs whose squares do not meet change nothing, so only
// meeting pairs are visited, in the same order.
std::vector<TObjekt*> DropNestedHoles(const std::vector<TObjekt*>& holes) {
  const int n = int(holes.size());
  std::vector<TIntRect> squares(n);
  std::vector<TTreeValue> values;
  values.reserve(n);
  for (int i = 0; i < n; ++i) {
    squares[i] = HoleSquare(*holes[i]);
    const TIntRect& s = squares[i];
    values.emplace_back(ToBox(s), i);
  }
  const TTree tree(values.begin(), values.end());
  std::vector<bool> dropped(n, false);
  std::vector<TTreeValue> found;
  std::vector<int> partners;
  for (int i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    found.clear();
    partners.clear();
    tree.query(bgi::intersects(values[i].first), std::back_inserter(found));
    for (const TTreeValue& v : found)
      if (v.second > i) partners.push_back(v.second);
    std::sort(partners.begin(), partners.end());
    for (int j : partners) {
      if (dropped[j]) continue;
      if (Within(squares[i], squares[j])) {
        dropped[i] = true;
      } else if (Within(squares[j], squares[i])) {
        dropped[j] = true;
      } else if (Meet(squares[i], squares[j])) {
        const double ri = holes[i]->Size.Y, rj = holes[j]->Size.Y;
        const int large = ri > rj ? i : j;  // equal radii: the later one
        const int small = large == i ? j : i;
        const double rl = large == i ? ri : rj, rs = large == i ? rj : ri;
        if (Distance(holes[i]->Pos, holes[j]->Pos) + rs - rl < NestedMargin) dropped[small] = true;
      }
      if (dropped[i]) break;
    }
  }
  std::vector<TObjekt*> kept;
  for (int i = 0; i < n; ++i)
    if (!dropped[i]) kept.push_back(holes[i]);
  return kept;
}

// Remaining holes bucketed on a square grid, for the nearest-hole search.
class THoleGrid {
 public:
  explicit THoleGrid(const std::vector<TObjekt*>& holes);
  // The nearest remaining hole strictly closer than NearestLimit, the earliest
  // of equally near ones; -1 when there is none.
  int Nearest(TFloatPoint from) const;
  void Remove(int i);

 private:
  int64_t CellOf(double v, double origin) const {
    // Clamped first: a hole far off the board must not overflow the cast.
    return int64_t(std::floor(std::clamp((v - origin) / cell_, -1e15, 1e15)));
  }
  std::vector<int>& CellOfHole(int i) {
    return cells_[size_t(CellOf(holes_[i]->Pos.Y, minY_) * cols_ + CellOf(holes_[i]->Pos.X, minX_))];
  }
  void ScanCell(int64_t cx, int64_t cy, TFloatPoint from, int& best, double& bestD) const;

  const std::vector<TObjekt*>& holes_;
  double minX_ = 0, minY_ = 0, cell_ = 1;
  int64_t cols_ = 1, rows_ = 1;
  std::vector<std::vector<int>> cells_;
};

THoleGrid::THoleGrid(const std::vector<TObjekt*>& holes) : holes_(holes) {
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
  minX_ = minY_ = std::numeric_limits<double>::infinity();
  for (const TObjekt* p : holes) {
    minX_ = std::min(minX_, double(p->Pos.X));
    minY_ = std::min(minY_, double(p->Pos.Y));
    maxX = std::max(maxX, double(p->Pos.X));
    maxY = std::max(maxY, double(p->Pos.Y));
  }
  const double w = std::max(maxX - minX_, 1.0), h = std::max(maxY - minY_, 1.0);
  // About two holes per cell, and never more than 4096 cells a side.
  cell_ = std::sqrt(w * h / double(std::max<size_t>(holes.size(), 1)) * 2);
  cell_ = std::max({cell_, w / 4096, h / 4096, 1.0});
  cols_ = CellOf(maxX, minX_) + 1;
  rows_ = CellOf(maxY, minY_) + 1;
  cells_.resize(size_t(cols_ * rows_));
  for (int i = 0; i < int(holes.size()); ++i) CellOfHole(i).push_back(i);
}

void THoleGrid::ScanCell(int64_t cx, int64_t cy, TFloatPoint from, int& best, double& bestD) const {
  for (int i : cells_[size_t(cy * cols_ + cx)]) {
    const double d = Distance(from, holes_[i]->Pos);
    if (d < bestD || (d == bestD && best >= 0 && i < best)) {
      best = i;
      bestD = d;
    }
  }
}

int THoleGrid::Nearest(TFloatPoint from) const {
  int best = -1;
  double bestD = NearestLimit;
  const int64_t fx = CellOf(from.X, minX_), fy = CellOf(from.Y, minY_);
  // Rings closer than this hold no cell of the grid.
  const int64_t gapX = fx < 0 ? -fx : std::max<int64_t>(fx - cols_ + 1, 0);
  const int64_t gapY = fy < 0 ? -fy : std::max<int64_t>(fy - rows_ + 1, 0);
  const int64_t lastRing = std::max({std::abs(fx), std::abs(fx - cols_), std::abs(fy), std::abs(fy - rows_)});
  for (int64_t r = std::max(gapX, gapY); r <= lastRing; ++r) {
    // Every hole beyond ring r - 1 lies at least r - 1 cells away.
    const double beyond = double(r - 1) * cell_;
    if (best < 0 ? beyond >= NearestLimit : beyond > bestD) break;
    const int64_t x0 = std::max<int64_t>(fx - r, 0), x1 = std::min<int64_t>(fx + r, cols_ - 1);
    const int64_t y0 = std::max<int64_t>(fy - r + 1, 0), y1 = std::min<int64_t>(fy + r - 1, rows_ - 1);
    for (const int64_t cy : {fy - r, fy + r}) {
      if (cy < 0 || cy >= rows_) continue;
      for (int64_t cx = x0; cx <= x1; ++cx) ScanCell(cx, cy, from, best, bestD);
      if (r == 0) break;
    }
    for (const int64_t cx : {fx - r, fx + r}) {
      if (r == 0 || cx < 0 || cx >= cols_) continue;
      for (int64_t cy = y0; cy <= y1; ++cy) ScanCell(cx, cy, from, best, bestD);
    }
  }
  return best;
}

void THoleGrid::Remove(int i) {
  std::vector<int>& cell = CellOfHole(i);
  cell.erase(std::find(cell.begin(), cell.end(), i));
}

// Nearest neighbour from the lower-left corner. The holes left keep their
// order, so "the earliest of equally near ones" is the lowest original place.
void OrderByNearest(const TContext& ctx, std::vector<TObjekt*>& holes) {
  if (holes.empty()) return;
  THoleGrid grid(holes);
  std::vector<bool> taken(holes.size(), false);
  std::vector<TObjekt*> ordered;
  ordered.reserve(holes.size());
  TFloatPoint current{0.0f, float(-double(ctx.BoardHeight))};
  std::size_t first = 0;  // the first hole not taken: it stays when none is near
  while (ordered.size() < holes.size()) {
    int i = grid.Nearest(current);
    if (i < 0) {
      while (taken[first]) ++first;
      i = int(first);
    }
    grid.Remove(i);
    taken[i] = true;
    ordered.push_back(holes[i]);
    current = holes[i]->Pos;
  }
  holes = std::move(ordered);
}

}  // namespace

int32_t RoundedDrillDiameter(const TObjekt& pad, int rounding) {
  const int32_t s = RoundingStep(rounding);
  const int64_t steps = RoundHalfEven64(2.0 * pad.Size.Y / s);
  return int32_t(std::clamp<int64_t>(steps * s, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

TDrillTools CollectDrillHoles(const TContext& ctx, const TObjektList& list, bool unplated, bool plated,
                              bool oneTool, bool selectedOnly, int rounding) {
  std::vector<TObjekt*> holes;
  for (const TObjektPtr& p : list) {
    if (p->Kind != PAD || !DrillLayer(p->Layer) || RoundedDrillDiameter(*p, rounding) <= 0) continue;
    if (selectedOnly && !p->Selected) continue;
    if (p->Via ? !plated : !unplated) continue;
    holes.push_back(p.get());
  }
  holes = DropNestedHoles(holes);
  TDrillTools tools;
  if (oneTool) {
    if (!holes.empty()) tools.push_back({0, std::move(holes)});
  } else {
    std::map<int32_t, std::vector<TObjekt*>> byDiameter;
    for (TObjekt* p : holes) byDiameter[RoundedDrillDiameter(*p, rounding)].push_back(p);
    for (auto& [d, pads] : byDiameter) tools.push_back({d, std::move(pads)});
  }
  for (TDrillTool& t : tools) OrderByNearest(ctx, t.Pads);
  return tools;
}

void FreeDrillHoles(TDrillTools& tools) { tools.clear(); }
