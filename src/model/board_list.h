#pragma once
// The project's board list: adding, switching, copying, deleting and
// reordering boards, and moving the current board's working state between its
// record and the context.
//
// The model keeps BoardList and BoardIndex; the tab bar mirrors them. After a
// call that changes the list or the index the app updates its tabs with the
// tab bar's signals blocked, so that no second store or restore takes place.
// What only widgets can do (resizing the view, the grid menu, layer buttons,
// template images, the board map, the design-rule panel, painting) reaches the
// app through TBoardHooks; every hook may be left empty.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/board.h"
#include "model/context.h"

struct TBoardHooks {
  // First thing of a store: copy the scroll box's positions into
  // ctx.MainScrollPos and the template dialog's controls into the record.
  std::function<void(TPlatine&)> StoreView;
  // Last thing of a restore, with the context already holding the board's
  // values: resize the view, apply grid and zoom, scroll, set the layer
  // buttons, reload the template images, apply the active layer, refresh the
  // command states and the inner-layer controls.
  std::function<void(const TPlatine&)> RestoreView;
  // The connection tool forgets its pending start and hovered objects.
  std::function<void()> ClearConnectionState;
  // A board became current: board map, design-rule panel. PaintLocked is set.
  std::function<void(TBoard&)> BoardSelected;
  // The view and both rulers are painted again.
  std::function<void()> Repaint;
  // Before a board is deleted (not while the project is closing).
  std::function<void()> SelectEditTool;
};

// Sets PaintLocked for a multi-step change and clears it on every exit path.
class TPaintLock {
 public:
  explicit TPaintLock(TContext& ctx) : ctx_(ctx) { ctx_.PaintLocked = true; }
  ~TPaintLock() { ctx_.PaintLocked = false; }
  TPaintLock(const TPaintLock&) = delete;
  TPaintLock& operator=(const TPaintLock&) = delete;

 private:
  TContext& ctx_;
};

// The current board, or none while BoardIndex is -1 or out of range.
TBoard* CurrentBoard(TProjekt& projekt);
const TBoard* CurrentBoard(const TProjekt& projekt);
TObjektList* CurrentObjektList(TProjekt& projekt);
int BoardCount(const TProjekt& projekt);

// A tab text is the name and one blank; a name is the tab text trimmed.
std::string TrimBoardName(std::string_view text);
std::string TabTextFor(std::string_view name);
std::string BoardName(const TBoard& board);
void SetBoardName(TBoard& board, std::string_view name);

// Appends a board of the given size with the new-board values and makes it
// current (the old current board is stored first).
TBoard& NewBoard(TContext& ctx, TProjekt& projekt, std::string_view name, int32_t width,
                 int32_t height, const TBoardHooks& hooks = {});

// Working state <-> the current board's record. Nothing while no board is
// current.
void StoreBoardState(TContext& ctx, TProjekt& projekt, const TBoardHooks& hooks = {});
void RestoreBoardState(TContext& ctx, TProjekt& projekt, const TBoardHooks& hooks = {});

// Makes board index current. False for an index outside the list.
bool SelectBoard(TContext& ctx, TProjekt& projekt, int index, const TBoardHooks& hooks = {});

// Frees board index with its history. Unless the project is closing, the
// board the tab bar then shows becomes current. Sets BoardModified.
bool DeleteBoard(TContext& ctx, TProjekt& projekt, int index, const TBoardHooks& hooks = {});

// A project keeps at least one board: the delete command refuses the last one.
bool CanDeleteBoard(const TProjekt& projekt);

// "Copy of " in the user's language (0 German, 1 English, 2 French).
std::string_view BoardCopyPrefix(uint8_t languageNumber);

// Copies the current board into a new board named prefix + its name, with
// deep copies of its objects linked among themselves and empty histories; the
// copy becomes current. None when no board is current.
TBoard* CopyBoard(TContext& ctx, TProjekt& projekt, std::string_view prefix,
                  const TBoardHooks& hooks = {});

enum class TBoardMove : uint8_t { ToStart, Left, Right, ToEnd };

// Moves the current board within the list; it stays current, nothing is
// stored or restored. False (and the project unmodified) at the edges.
bool MoveBoard(TProjekt& projekt, TBoardMove move);

// The board-changed handler of the properties panel, model part.
struct TBoardProperties {
  std::string Name;
  double WidthMm = 0;
  double HeightMm = 0;
  bool InnerLayers = false;
};
struct TBoardPropertiesResult {
  bool SizeChanged = false;         // the view must be resized
  bool InnerLayersChanged = false;  // layer buttons 5 and 6 and the view need updating
  int DeletedObjekts = 0;           // objects on the inner layers removed
};
TBoardPropertiesResult ApplyBoardProperties(TContext& ctx, TProjekt& projekt,
                                            const TBoardProperties& props);
