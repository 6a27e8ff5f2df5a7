#pragma once
// R-trees over integer rectangles (units), keyed by an index into a list.

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <utility>

#include "model/types.h"

namespace spatial {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using TBoxPoint = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using TBox = bg::model::box<TBoxPoint>;
using TTreeValue = std::pair<TBox, int>;

inline TBox ToBox(const TIntRect& r) { return {{r.Left, r.Top}, {r.Right, r.Bottom}}; }

}  // namespace spatial
