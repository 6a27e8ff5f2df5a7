#pragma once
// Undo and redo snapshots of the current board, and the deep copy of objects
// and object lists that snapshots, board copies and the clipboard share.
//
// Links (pad partners, autorouted track ends) are plain pointers into the list
// that owns the object, so every copy is followed by a relink that points the
// copies at the copies. Source objects of a copy batch carry CopyMark; the copy
// of the k-th marked source sits at first + k in the copy list.

#include <cstddef>
#include <functional>

#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"

// Sets UndoSuppressed for a scope: objects built internally (text strokes,
// converted texts) take no snapshot. The old value comes back on every exit
// path, so a throw cannot leave the history switched off.
class TUndoSuppressor {
 public:
  explicit TUndoSuppressor(TContext& ctx) : value_(ctx.UndoSuppressed, true) {}

 private:
  TScopedValue<bool> value_;
};

// Deep copy of one object into d, fresh from NewObjekt. Links and route ends
// still point at the source's partners afterwards; marks the source.
void CopyObjekt(TObjekt& s, TObjekt& d);
// A copy of one object for temporary work (drawing, measuring): the source is
// left as it is (no copy mark), and the working fields that shape pictures and
// outlines (PrintMode, Visible, Closed) keep their values. Links still name
// the source's partners.
TObjektPtr DetachedCopy(const TObjekt& s);

// Replaces dest's objects by unselected deep copies of source's and relinks
// them. Nothing while UndoSuppressed is set.
void CopyObjektList(const TContext& ctx, TObjektList& dest, TObjektList& source);

// Appends deep copies of all of source's objects to dest, in order, linked
// among themselves; selection kept. Not subject to UndoSuppressed (the board
// copy).
void AppendObjektCopies(TObjektList& dest, TObjektList& source);

// Re-point the links of the copies from index first on: a link to a marked
// source object goes to its copy, any other link is dropped (a route end
// becomes none). Linear in the sizes of both lists.
void RelinkPadConnections(const TObjektList& source, TObjektList& copy, std::size_t first);
void RelinkTrackEnds(const TObjektList& source, TObjektList& copy, std::size_t first);

// FreeObjektList also gives back the list's storage; ClearObjektList keeps it
// for refilling.
void FreeObjektList(TObjektList& list);
void ClearObjektList(TObjektList& list);

// Records the current board (objects, user origin, size) as the newest undo
// step, trims the undo list to UndoDepth + 1, empties the redo list and marks
// the project modified. Returns false when nothing was recorded (suppressed,
// or no board current).
bool PushUndoSnapshot(TContext& ctx, TProjekt& projekt);

// The model part of the editing commands' entry point; markSearchStale lets
// the app mark the element search out of date afterwards.
bool SaveUndoState(TContext& ctx, TProjekt& projekt,
                   const std::function<void()>& markSearchStale = {});

// Forgets the newest undo snapshot, after a cancelled dialog or an edit that
// did not happen.
void DropUndoSnapshot(TProjekt& projekt);

// Undo and redo. blockedByTool: a track or zone is being drawn, or the text or
// paste tool is active. resizeView runs with PaintLocked set; PaintLocked is
// clear afterwards. Erasing overlays and forgetting the connection tool's
// pending state (before), repainting and refreshing panels (after, when true is
// returned) are the caller's. BoardModified is left alone.
bool Undo(TContext& ctx, TProjekt& projekt, bool blockedByTool,
          const std::function<void()>& resizeView = {});
bool Redo(TContext& ctx, TProjekt& projekt, bool blockedByTool,
          const std::function<void()>& resizeView = {});

// Records an undo step, then appends an empty track with the current track
// width, active layer and ground clearance to list.
TObjekt& AddNewTrack(TContext& ctx, TProjekt& projekt, TObjektList& list);

// True when every link and route end of the list's objects points into the
// list and every pad partner links back. For tests and debug checks.
bool CheckLinks(const TObjektList& list);
