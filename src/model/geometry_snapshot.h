#pragma once
// The exact geometry of objects, kept across a temporary change (growing for a
// clearance, shifting to the manufacturing origin). Undoing such a change by
// the opposite operation drifts in single precision or re-derives pad outlines
// from a rounded angle; putting the saved values back does neither.

#include <vector>

#include "model/objekt.h"

class TGeometrySnapshot {
 public:
  TGeometrySnapshot() = default;
  explicit TGeometrySnapshot(TObjekt& p) { Save(p); }
  // Adds one object (with its strokes); objects are restored in the same order.
  void Save(TObjekt& p);
  // Puts the saved values back into the same objects, which must still exist.
  void Restore();
  void Clear() { entries_.clear(); }

 private:
  struct TEntry {
    TObjekt* Objekt = nullptr;
    TFloatPoint Pos{};
    TFloatPoint Size{};
    int32_t Width = 0;
    int32_t DrcEnlargement = 0;
    TPointList Points;
  };
  std::vector<TEntry> entries_;
};

// Restores a snapshot on every exit path.
class TGeometryRestore {
 public:
  explicit TGeometryRestore(TGeometrySnapshot& s) : s_(s) {}
  ~TGeometryRestore() { s_.Restore(); }
  TGeometryRestore(const TGeometryRestore&) = delete;
  TGeometryRestore& operator=(const TGeometryRestore&) = delete;

 private:
  TGeometrySnapshot& s_;
};
