/*
 * Copies the geometry of objects and, recursively, their strokes into a list, and later writes it
 * back through the object pointers kept there.
 */
#include "model/geometry_snapshot.h"

void TGeometrySnapshot::Save(TObjekt& p) {
  entries_.push_back({&p, p.Pos, p.Size, p.Width, p.DrcEnlargement, p.Points});
  for (TObjektPtr& s : p.Strokes)
    if (s) Save(*s);
}

void TGeometrySnapshot::Restore() {
  // The entries stay in the list, so another call writes the same values again.
  for (TEntry& e : entries_) {
    TObjekt& p = *e.Objekt;
    p.Pos = e.Pos;
    p.Size = e.Size;
    p.Width = e.Width;
    p.DrcEnlargement = e.DrcEnlargement;
    // Same length as saved: assign keeps the vector's storage.
    p.Points.assign(e.Points.begin(), e.Points.end());
  }
}
