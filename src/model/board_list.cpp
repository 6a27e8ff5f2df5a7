#include "model/board_list.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "model/layers.h"
#include "model/types.h"
#include "model/undo.h"

namespace {

inline constexpr int32_t NewBoardWidth = 1600000;
inline constexpr int32_t NewBoardHeight = 1000000;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The tab the tab bar shows once tab `removed` is gone: the same board when
// another tab is removed, else the right neighbour, or the new last tab.
int TabShownAfterRemoval(int current, int removed, int countAfter) {
  if (current < 0 || countAfter <= 0) return -1;
  if (removed < current) return current - 1;
  if (removed > current) return current;
  return std::min(removed, countAfter - 1);
}

// Removes the objects matching pred; links and route ends of the remaining
// objects that pointed at them are dropped first, so none dangles.
template <typename Pred>
int RemoveObjekts(TObjektList& list, Pred pred) {
  std::unordered_set<const TObjekt*> gone;
  for (const TObjektPtr& o : list)
    if (pred(*o)) gone.insert(o.get());
  if (gone.empty()) return 0;
  for (const TObjektPtr& o : list) {
    std::erase_if(o->Links, [&](const TObjekt* l) { return gone.count(l) != 0; });
    if (gone.count(o->RouteStart)) o->RouteStart = nullptr;
    if (gone.count(o->RouteEnd)) o->RouteEnd = nullptr;
  }
  std::erase_if(list, [&](const TObjektPtr& o) { return gone.count(o.get()) != 0; });
  return static_cast<int>(gone.size());
}

}  // namespace

TBoard* CurrentBoard(TProjekt& projekt) {
  const int i = projekt.BoardIndex;
  if (i < 0 || i >= BoardCount(projekt)) return nullptr;
  return projekt.BoardList[static_cast<std::size_t>(i)].get();
}

const TBoard* CurrentBoard(const TProjekt& projekt) {
  return CurrentBoard(const_cast<TProjekt&>(projekt));
}

TObjektList* CurrentObjektList(TProjekt& projekt) {
  TBoard* board = CurrentBoard(projekt);
  return board ? &board->Platine.ObjektList : nullptr;
}

int BoardCount(const TProjekt& projekt) { return static_cast<int>(projekt.BoardList.size()); }

std::string TrimBoardName(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string TabTextFor(std::string_view name) { return std::string(name) + ' '; }

std::string BoardName(const TBoard& board) { return TrimBoardName(board.TabText); }

void SetBoardName(TBoard& board, std::string_view name) {
  board.TabText = TabTextFor(TrimBoardName(name));
}

TBoard& NewBoard(TContext& ctx, TProjekt& projekt, std::string_view name, int32_t width,
                 int32_t height, const TBoardHooks& hooks) {
  auto board = std::make_unique<TBoard>();
  board->TabText = TabTextFor(name);
  InitPlatine(board->Platine, width, height, ctx.OriginTopLeft);
  TBoard& added = *board;
  projekt.BoardList.push_back(std::move(board));
  // Selected here, once; the app adds the tab with its change signal blocked.
  SelectBoard(ctx, projekt, BoardCount(projekt) - 1, hooks);
  return added;
}

void StoreBoardState(TContext& ctx, TProjekt& projekt, const TBoardHooks& hooks) {
  TBoard* board = CurrentBoard(projekt);
  if (!board) return;
  TPlatine& r = board->Platine;
  if (hooks.StoreView) hooks.StoreView(r);
  r.Width = ctx.BoardWidth;
  r.Height = ctx.BoardHeight;
  for (uint8_t layer = 1; layer <= LayerCount; ++layer)
    r.AutoGroundPlane[layer - 1] = ctx.AutoGroundPlane[layer] ? 1 : 0;
  r.GridPitch = ctx.GridPitch;
  r.Zoom = ctx.ViewZoom;
  r.ScrollX = ctx.MainScrollPos.X;
  r.ScrollY = ctx.MainScrollPos.Y;
  r.ActiveLayer = ctx.ActiveLayer;
  // LayerVisible is not written back: the record is where layer visibility
  // lives, and the visibility test reports every layer shown while the photo
  // view is on, which would unhide the board's hidden layers.
  r.InnerLayers = ctx.InnerLayers ? 1 : 0;
  // The origin is stored whether or not the template dialog exists yet: it is
  // board state, and a headless store must not lose it.
  r.OriginX = ctx.UserOrigin.X;
  r.OriginY = ctx.UserOrigin.Y;
}

void RestoreBoardState(TContext& ctx, TProjekt& projekt, const TBoardHooks& hooks) {
  TBoard* board = CurrentBoard(projekt);
  if (!board) return;
  const TPlatine& r = board->Platine;
  ctx.BoardWidth = r.Width;
  ctx.BoardHeight = r.Height;
  for (uint8_t layer = 1; layer <= LayerCount; ++layer)
    ctx.AutoGroundPlane[layer] = r.AutoGroundPlane[layer - 1] != 0;
  ctx.GridPitch = r.GridPitch;
  ctx.ViewZoom = r.Zoom;
  ctx.MainScrollPos = {r.ScrollX, r.ScrollY};
  ctx.ActiveLayer = static_cast<uint8_t>(r.ActiveLayer & 0xFF);
  ctx.InnerLayers = r.InnerLayers != 0;
  ctx.UserOrigin = {r.OriginX, r.OriginY};
  if (hooks.RestoreView) hooks.RestoreView(r);
}

bool SelectBoard(TContext& ctx, TProjekt& projekt, int index, const TBoardHooks& hooks) {
  if (index < 0 || index >= BoardCount(projekt)) return false;
  {
    TScopedValue<bool> lock(ctx.PaintLocked, true);
    if (hooks.ClearConnectionState) hooks.ClearConnectionState();
    if (projekt.BoardIndex != -1) StoreBoardState(ctx, projekt, hooks);
    projekt.BoardIndex = index;
    RestoreBoardState(ctx, projekt, hooks);
    if (hooks.BoardSelected) hooks.BoardSelected(*CurrentBoard(projekt));
  }
  if (hooks.Repaint) hooks.Repaint();
  return true;
}

bool DeleteBoard(TContext& ctx, TProjekt& projekt, int index, const TBoardHooks& hooks) {
  const int count = BoardCount(projekt);
  if (index < 0 || index >= count) return false;
  const bool closing = projekt.ClosingProject;
  if (!closing && hooks.SelectEditTool) hooks.SelectEditTool();
  const int shown = TabShownAfterRemoval(projekt.BoardIndex, index, count - 1);
  // Another board stays current: its working state is kept, since the
  // selection below restores it from its record.
  if (!closing && index != projekt.BoardIndex) StoreBoardState(ctx, projekt, hooks);
  // The board's record, objects, undo and redo snapshots and zoom history go
  // with its entry.
  projekt.BoardList.erase(projekt.BoardList.begin() + index);
  projekt.BoardIndex = -1;
  if (!closing && shown != -1) SelectBoard(ctx, projekt, shown, hooks);
  projekt.BoardModified = true;
  return true;
}

bool CanDeleteBoard(const TProjekt& projekt) { return BoardCount(projekt) > 1; }

std::string_view BoardCopyPrefix(uint8_t languageNumber) {
  switch (languageNumber) {
    case 1: return "Copy of ";
    case 2: return "Copie de ";
    default: return "Kopie von ";
  }
}

TBoard* CopyBoard(TContext& ctx, TProjekt& projekt, std::string_view prefix,
                  const TBoardHooks& hooks) {
  TBoard* source = CurrentBoard(projekt);
  if (!source) return nullptr;
  TBoard* copy = nullptr;
  {
    TPaintLock lock(ctx);
    const std::string name = std::string(prefix) + BoardName(*source);
    // Stores the source's working state into its record before the new board
    // becomes current; boards are held by pointer, so source stays valid.
    copy = &NewBoard(ctx, projekt, name, NewBoardWidth, NewBoardHeight, hooks);
    CopyPlatineFields(copy->Platine, source->Platine);
    AppendObjektCopies(copy->Platine.ObjektList, source->Platine.ObjektList);
    RestoreBoardState(ctx, projekt, hooks);
  }
  projekt.BoardModified = true;
  if (hooks.Repaint) hooks.Repaint();
  return copy;
}

bool MoveBoard(TProjekt& projekt, TBoardMove move) {
  const int i = projekt.BoardIndex;
  const int last = BoardCount(projekt) - 1;
  if (i < 0 || i > last) return false;
  int t = i;
  switch (move) {
    case TBoardMove::ToStart: t = 0; break;
    case TBoardMove::Left: t = i - 1; break;
    case TBoardMove::Right: t = i + 1; break;
    case TBoardMove::ToEnd: t = last; break;
  }
  if (t < 0 || t > last || t == i) return false;
  auto& list = projekt.BoardList;
  if (t < i)
    std::rotate(list.begin() + t, list.begin() + i, list.begin() + i + 1);
  else
    std::rotate(list.begin() + i, list.begin() + i + 1, list.begin() + t + 1);
  projekt.BoardIndex = t;
  projekt.BoardModified = true;
  return true;
}

TBoardPropertiesResult ApplyBoardProperties(TContext& ctx, TProjekt& projekt,
                                            const TBoardProperties& props) {
  TBoardPropertiesResult result;
  const int32_t width = RoundHalfEven(props.WidthMm * UnitsPerMm);
  const int32_t height = RoundHalfEven(props.HeightMm * UnitsPerMm);
  if (width != ctx.BoardWidth || height != ctx.BoardHeight) {
    ctx.BoardWidth = width;
    ctx.BoardHeight = height;
    result.SizeChanged = true;
  }
  TBoard* board = CurrentBoard(projekt);
  if (board) SetBoardName(*board, props.Name);
  if (ctx.InnerLayers && !props.InnerLayers) {
    if (board) {
      result.DeletedObjekts = RemoveObjekts(board->Platine.ObjektList, [](const TObjekt& o) {
        return o.Layer == LayerI1 || o.Layer == LayerI2;
      });
    }
    ctx.AutoGroundPlane[LayerI1] = false;
    ctx.AutoGroundPlane[LayerI2] = false;
  }
  if (props.InnerLayers != ctx.InnerLayers) {
    ctx.InnerLayers = props.InnerLayers;
    if (board) {
      board->Platine.LayerVisible[LayerI1 - 1] = props.InnerLayers ? 1 : 0;
      board->Platine.LayerVisible[LayerI2 - 1] = props.InnerLayers ? 1 : 0;
    }
    result.InnerLayersChanged = true;
  }
  projekt.BoardModified = true;
  return result;
}
