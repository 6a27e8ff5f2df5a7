#pragma once
// The main view's picture, headless: the frame of the scroll box's client
// area that the view widget shows, repainted whole or in a dirty rectangle,
// and the snapshot of it that tools draw their overlays over.
//
// The frame keeps the last picture while PaintLocked is set, so the widget
// always has something to show. A dirty-rectangle repaint gives, inside the
// rectangle, exactly the pixels of a full repaint: it paints the objects
// whose cached bounds come near the rectangle, and all per-pixel work is kept
// inside it.
//
// Every paint is cut into tiles fixed to the paint box (TilePx square, the
// first at the box's pixel (0, 0)); each tile is painted on a picture of its
// own with its own mapping. A pixel so always comes from the same tile painted
// the same way, whatever part of the view is repainted and wherever the view
// is scrolled: rasteriser clipping and float rounding at the edges of the
// picture cannot make a repainted or scrolled part differ from a full paint.

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "app/painting/objekt_index.h"
#include "app/painting/paint_scene.h"
#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/render/agg_primitives.h"

class TBoardView {
 public:
  // The scroll box's client area (the frame's size) and the board-sized paint
  // box inside it. An empty paint box size means the board at the zoom.
  void SetViewSize(QSize clientSize, QSize paintBoxSize = {});
  QSize ClientSize() const { return ClientSize_; }

  // PaintBox1Paint: the whole view, ScreenMode set to the main view for the
  // call. Nothing while ctx.PaintLocked; no board: the background colour.
  // Frees the view snapshot. Rebuilds the bounds cache.
  void Paint(TContext& ctx, const TViewOptions& options, TPlatine* board);
  // Repaints the part of the frame inside dirty (frame pixels) with the
  // cached bounds; frees the view snapshot.
  void PaintRect(TContext& ctx, const TViewOptions& options, TPlatine* board, const QRect& dirty);
  // The frame was painted at oldScroll; ctx.MainScrollPos holds the new
  // position. Shifts the frame's pixels and repaints only the uncovered
  // strips; a shift as large as the frame (or a changed zoom or size)
  // repaints all.
  void ScrollTo(TContext& ctx, const TViewOptions& options, TPlatine* board, TIntPoint oldScroll);

  // An object changed (moved, resized, selected) since the last full paint:
  // its cached bounds follow it. Unknown objects drop the cache.
  void ObjektChanged(const TContext& ctx, const TObjekt* p);
  // Many objects changed, or the list did: the next paint builds the cache.
  void ObjektsChanged() { Index_.Clear(); }
  // Frame pixels of an object's cached bounds (what to invalidate before and
  // after changing it); empty when the object is not cached.
  QRect ObjektScreenRect(const TContext& ctx, const TObjekt* p) const;

  const QImage& Frame() const { return Frame_; }

  // Side of the paint box's tiles, pixels. A tile's picture (400 KB) stays
  // in a core's second-level cache while shapes land all over it; bigger
  // tiles set fewer shapes up twice but wait on memory for their pixels.
  static constexpr int TilePx = 320;

  // CaptureView: the copy of the visible view that overlays compose over,
  // made from the frame when first asked for after a paint and kept until
  // the next one.
  const QImage& CaptureView();
  bool HasViewSnapshot() const { return ViewSnapshot_.has_value(); }
  void FreeViewSnapshot() { ViewSnapshot_.reset(); }

  const TObjektIndex& Index() const { return Index_; }

 private:
  void Render(TContext& ctx, const TViewOptions& options, TPlatine* board, const QRect& dirty);
  // One tile (origin and size in paint-box pixels); part: the pixels of the
  // tile to get right, in the tile's own pixels.
  void RenderTile(TContext& ctx, const TViewOptions& options, TPlatine* board, QPoint origin,
                  QSize size, const QRect& part, const std::vector<uint32_t>* candidates);
  // Board rectangle an object must meet to colour part of the tile at origin.
  static TIntRect TileNear(TContext& ctx, QPoint origin, const QRect& part);
  struct TTile {
    QPoint Origin;
    QRect Part;
  };
  // For a paint of many tiles: each tile's objects in one walk over the
  // cached bounds instead of a query per tile; false when that cannot be
  // done (the tiles' reaches not a grid, a mirrored picture).
  bool SortIntoTiles(TContext& ctx, const std::vector<TTile>& tiles);
  QSize PaintBoxSize(const TContext& ctx) const;
  void EnsureFrame();
  void ShiftFrame(int dx, int dy);
  // What the frame shows, for ScrollTo.
  void NotePainted(const TContext& ctx);

  QSize ClientSize_;
  QSize PaintBoxSize_;
  QImage Frame_;
  QImage Scratch_;  // the plain painter's picture of one tile
  // The frame's picture: valid, and the zoom, paint box and scroll position it
  // was painted at.
  bool Painted_ = false;
  double PaintedZoom_ = 0;
  QSize PaintedBox_;
  TIntPoint PaintedScroll_{};
  std::optional<QImage> ViewSnapshot_;
  TObjektIndex Index_;
  TAggState OwnAgg_;  // used when the context brings none
  std::vector<std::vector<uint32_t>> TileObjekts_;  // per tile of the paint being done
};
