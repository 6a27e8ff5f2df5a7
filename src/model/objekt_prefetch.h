#pragma once
// Walks over many objects wait on memory: the records, and their point, link
// and stroke lists, lie scattered over the heap. Asking for them a few steps
// ahead hides most of that.

#include <cstddef>
#include <vector>

#include "model/objekt.h"

// Every cache line of the record.
inline void PrefetchObjekt(const TObjekt* o) {
  const char* p = reinterpret_cast<const char*>(o);
  for (std::size_t line = 0; line < sizeof(TObjekt); line += 64) __builtin_prefetch(p + line);
}

// The point, link and stroke lists; their addresses are known once the record
// has arrived.
inline void PrefetchObjektLists(const TObjekt& o) {
  if (!o.Points.empty()) __builtin_prefetch(o.Points.data());
  if (!o.Links.empty()) __builtin_prefetch(o.Links.data());
  if (!o.Strokes.empty()) __builtin_prefetch(o.Strokes.data());
}

// In a walk over list at i: the record eight places ahead and the lists of
// the one four ahead; get gives an element's object.
template <class List, class Get>
inline void PrefetchAhead(const List& list, std::size_t i, Get&& get) {
  if (i + 8 < list.size()) PrefetchObjekt(get(list[i + 8]));
  if (i + 4 < list.size()) PrefetchObjektLists(*get(list[i + 4]));
}

inline void PrefetchAhead(const std::vector<TObjekt*>& list, std::size_t i) {
  PrefetchAhead(list, i, [](const TObjekt* p) { return p; });
}
