#pragma once
// Walks over many objects wait on memory: the records, and their point, link
// and stroke lists, lie scattered over the heap. Asking for them a few steps
// ahead hides most of that.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/objekt.h"

// Forced inline: a prefetch has no effect the compiler can see, so GCC finds
// a helper made only of prefetches free of effects and drops its calls
// before it would inline them.
#if defined(__GNUC__)
#define KORVANE_PREFETCH inline __attribute__((always_inline))
#else
#define KORVANE_PREFETCH inline
#endif

// Every cache line of the record.
KORVANE_PREFETCH void PrefetchObjekt(const TObjekt* o) {
  const char* p = reinterpret_cast<const char*>(o);
  for (std::size_t line = 0; line < sizeof(TObjekt); line += 64) __builtin_prefetch(p + line);
}

// The cache lines of the record that painting reads (everything from the
// head up to the stroke list), wherever the record starts in a line.
KORVANE_PREFETCH void PrefetchObjektHead(const TObjekt* o) {
  const char* p = reinterpret_cast<const char*>(o);
  // A constant once compiled (offsetof is not for records with lists).
  const char* end = reinterpret_cast<const char*>(&o->Strokes + 1);
  const char* at = p;
  for (; at < end; at += 64) __builtin_prefetch(at);
  const char* last = at - 64;
  if (((reinterpret_cast<uintptr_t>(end - 1) ^ reinterpret_cast<uintptr_t>(last)) >> 6) != 0) {
    __builtin_prefetch(end - 1);
  }
}

// The point and stroke lists that painting and the bounds walk read; their
// addresses are known once the record has arrived. An empty list is passed
// over: a prefetch of the null page costs a page walk for nothing.
KORVANE_PREFETCH void PrefetchObjektLists(const TObjekt& o) {
  if (!o.Points.empty()) __builtin_prefetch(o.Points.data());
  if (!o.Strokes.empty()) __builtin_prefetch(o.Strokes.data());
}

// A text's strokes are records of their own, each with its own points: the
// records all at once when the text is reached (the first sixteen; texts
// rarely have more), then in a walk over them the points a few ahead.
KORVANE_PREFETCH void PrefetchStrokeRecords(const TObjekt& text) {
  const std::size_t n = text.Strokes.size() < 16 ? text.Strokes.size() : 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (const TObjekt* s = text.Strokes[i].get()) PrefetchObjektHead(s);
  }
}

KORVANE_PREFETCH void PrefetchStrokePointsAt(const TObjekt& text, std::size_t i) {
  if (i >= text.Strokes.size()) return;
  const TObjekt* s = text.Strokes[i].get();
  if (s && !s->Points.empty()) __builtin_prefetch(s->Points.data());
}

// The link list, which the undo copy reads and painting does not.
KORVANE_PREFETCH void PrefetchObjektLinks(const TObjekt& o) {
  if (!o.Links.empty()) __builtin_prefetch(o.Links.data());
}

// In a walk over list at i: the painted part of the record Head places
// ahead and the lists of the one Lists ahead; get gives an element's object.
// A walk that does little per record (the bounds walk, the culling) looks
// further ahead than a drawing pass.
template <std::size_t Head = 8, std::size_t Lists = 4, class List, class Get>
KORVANE_PREFETCH void PrefetchAhead(const List& list, std::size_t i, Get&& get) {
  if (i + Head < list.size()) PrefetchObjektHead(get(list[i + Head]));
  if (i + Lists < list.size()) PrefetchObjektLists(*get(list[i + Lists]));
}

template <std::size_t Head = 8, std::size_t Lists = 4>
KORVANE_PREFETCH void PrefetchAhead(const std::vector<TObjekt*>& list, std::size_t i) {
  PrefetchAhead<Head, Lists>(list, i, [](const TObjekt* p) { return p; });
}
