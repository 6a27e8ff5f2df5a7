/*
 * Keeps a picture of the visible board and brings it up to date by full paint, dirty rectangle or
 * scroll. All three end in Render, which turns frame pixels into paint-box pixels by adding the
 * scroll position, cuts the area into tiles and hands each to RenderTile with an object list or
 * the bounds cache. The cache must match the board's list before Render runs, so the callers build
 * or check it first. ScrollTo also relies on the zoom, box and scroll position noted after the
 * last full paint or shift, and paints everything when they no longer fit.
 */
#include "app/painting/board_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/painting/ground_planes.h"
#include "app/painting/paint_frame.h"
#include "app/painting/paint_passes.h"

using namespace painting;

namespace {

// How far beyond its bounds an object can still colour pixels: anti-aliased
// edges, the one-pixel minimum of thin strokes, edit handles of at least
// three pixels. Objects farther from a dirty rectangle are left out.
constexpr int NearMarginPx = 8;
// The same for unselected objects, which have no handles: edges and thin
// strokes reach less than a pixel beyond the bounds.
constexpr int NearMarginUnselectedPx = 3;

// Clips area to the image first, so callers may pass rectangles that reach outside it; an empty
// overlap writes nothing. The value is fully opaque, so it is valid in a premultiplied image as it
// stands.
void FillRect(QImage& image, const QRect& area, TColor colour) {
  const QRgb value = ToQColor(colour).rgb();
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + r.left(), line + r.left() + r.width(), value);
  }
}

// The pixels of area of source to target, area's top left at to.
void CopyRect(const QImage& source, const QRect& area, QImage& target, QPoint to) {
  // Moving the target's bounds back by the shift lets one intersection clip both images in source
  // coordinates. With area at (10, 20) and to at (110, 220) the shift is (100, 200), and source
  // pixel (10, 20) lands on (110, 220).
  const QPoint shift = to - area.topLeft();
  const QRect r = area & source.rect() & target.rect().translated(-shift);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y + shift.y())) + r.left() + shift.x(),
                reinterpret_cast<const QRgb*>(source.constScanLine(y)) + r.left(),
                size_t(r.width()) * sizeof(QRgb));
  }
}

QRect Grown(const QRect& r, int m) { return r.adjusted(-m, -m, m, m); }

}  // namespace

void TBoardView::SetViewSize(QSize clientSize, QSize paintBoxSize) {
  // Negative sizes become zero. The frame itself is not resized here but by EnsureFrame in the
  // next paint; until then ScrollTo sees the differing size and paints in full.
  ClientSize_ = clientSize.expandedTo(QSize(0, 0));
  PaintBoxSize_ = paintBoxSize;
}

QSize TBoardView::PaintBoxSize(const TContext& ctx) const {
  if (!PaintBoxSize_.isEmpty()) return PaintBoxSize_;
  // The extra pixel is added before rounding: a board 1000 units wide at zoom 0.5 gives a box of
  // 501 pixels.
  return QSize(RoundHalfEven(ctx.BoardWidth * ctx.ViewZoom + 1),
               RoundHalfEven(ctx.BoardHeight * ctx.ViewZoom + 1))
      .expandedTo(QSize(0, 0));
}

void TBoardView::EnsureFrame() {
  if (Frame_.size() != ClientSize_ || Frame_.format() != QImage::Format_ARGB32_Premultiplied) {
    // A new image has undefined pixels and the old picture is lost. An empty client area gives a
    // null image, which the callers must test for before drawing.
    Frame_ = ClientSize_.isEmpty() ? QImage()
                                   : QImage(ClientSize_, QImage::Format_ARGB32_Premultiplied);
  }
}

void TBoardView::Paint(TContext& ctx, const TViewOptions& options, TPlatine* board) {
  if (ctx.PaintLocked) return;
  EnsureFrame();
  FreeViewSnapshot();
  // Cleared up front so that the early returns below leave the frame marked as not reusable, and a
  // later ScrollTo paints in full instead of shifting it. A locked paint returns before this and
  // keeps frame, mark and snapshot.
  Painted_ = false;
  if (Frame_.isNull()) return;
  if (!board) {
    FillRect(Frame_, Frame_.rect(), ctx.LayerColors[0]);
    return;
  }
  Index_.Build(ctx, board->ObjektList);
  Render(ctx, options, board, Frame_.rect());
  NotePainted(ctx);
}

void TBoardView::PaintRect(TContext& ctx, const TViewOptions& options, TPlatine* board,
                           const QRect& dirty) {
  if (ctx.PaintLocked) return;
  EnsureFrame();
  FreeViewSnapshot();
  const QRect area = dirty.normalized() & Frame_.rect();
  if (area.isEmpty()) return;
  if (!board) {
    FillRect(Frame_, area, ctx.LayerColors[0]);
    return;
  }
  // The cache is kept while it matches the list, so a small repaint doesn't pay for a walk over
  // the whole board. Changes to objects must therefore have been reported through ObjektChanged or
  // ObjektsChanged before this call.
  if (!Index_.Matches(board->ObjektList)) Index_.Build(ctx, board->ObjektList);
  Render(ctx, options, board, area);
}

void TBoardView::ScrollTo(TContext& ctx, const TViewOptions& options, TPlatine* board,
                          TIntPoint oldScroll) {
  if (ctx.PaintLocked) return;
  const TIntPoint now = ctx.MainScrollPos;
  // The picture moves the other way than the view.
  const int64_t dx = int64_t(oldScroll.X) - now.X;
  // The differences are taken in 64 bits so that distant positions cannot overflow. Scrolling from
  // X 100 to 130 gives dx = -30: the picture moves 30 pixels left and the right edge is uncovered.
  const int64_t dy = int64_t(oldScroll.Y) - now.Y;
  const bool shiftable = Painted_ && board && !Frame_.isNull() && Frame_.size() == ClientSize_ &&
                         PaintedScroll_ == oldScroll && PaintedZoom_ == ctx.ViewZoom &&
                         PaintedBox_ == PaintBoxSize(ctx) && Index_.Matches(board->ObjektList);
  // A shift of a full width or height leaves no pixel to keep. Passing this test also means that
  // the casts to int below fit and that ShiftFrame's row length is positive.
  if (!shiftable || std::abs(dx) >= Frame_.width() || std::abs(dy) >= Frame_.height()) {
    Paint(ctx, options, board);
    return;
  }
  // Nothing moved, so the frame and the snapshot taken from it both stay valid.
  if (dx == 0 && dy == 0) return;
  FreeViewSnapshot();
  const int w = Frame_.width();
  const int h = Frame_.height();
  const int sx = int(dx);
  const int sy = int(dy);
  ShiftFrame(sx, sy);
  // The uncovered columns over the full height, then the uncovered rows
  // beside them.
  const QRect columns = sx > 0 ? QRect(0, 0, sx, h) : QRect(w + sx, 0, -sx, h);
  const int left = sx > 0 ? sx : 0;
  const int width = w - std::abs(sx);
  // The rows leave out the columns' part, so no pixel is painted twice. In an 800 by 600 frame
  // with sx = -30 and sy = 20, the columns are x 770 to 799 over the full height and the rows are
  // x 0 to 769, y 0 to 19.
  const QRect rows = sy > 0 ? QRect(left, 0, width, sy) : QRect(left, h + sy, width, -sy);
  if (sx != 0) Render(ctx, options, board, columns);
  if (sy != 0) Render(ctx, options, board, rows);
  NotePainted(ctx);
}

// Moves the picture inside its own buffer; the uncovered strips keep old pixels until the caller
// paints them. Needs |dx| below the width and |dy| below the height.
void TBoardView::ShiftFrame(int dx, int dy) {
  const int w = Frame_.width();
  const int h = Frame_.height();
  const qsizetype bpl = Frame_.bytesPerLine();
  uchar* bits = Frame_.bits();
  const size_t n = size_t(w - std::abs(dx)) * sizeof(QRgb);
  auto moveRow = [&](int from, int to) {
    // One of the two offsets is zero: for dx = -30 a row is read from column 30 and written from
    // column 0.
    const QRgb* src = reinterpret_cast<const QRgb*>(bits + from * bpl) + std::max(0, -dx);
    QRgb* dst = reinterpret_cast<QRgb*>(bits + to * bpl) + std::max(0, dx);
    std::memmove(dst, src, n);
  };
  // Rows are taken in the order that reads each one before it is overwritten: from the bottom when
  // moving down, from the top when moving up. With dy = 0 source and destination are the same row
  // and may overlap, which is why moveRow uses memmove.
  if (dy > 0) {
    for (int y = h - 1; y >= dy; --y) moveRow(y - dy, y);
  } else {
    for (int y = 0; y < h + dy; ++y) moveRow(y - dy, y);
  }
}

void TBoardView::NotePainted(const TContext& ctx) {
  Painted_ = true;
  PaintedZoom_ = ctx.ViewZoom;
  PaintedBox_ = PaintBoxSize(ctx);
  PaintedScroll_ = ctx.MainScrollPos;
}

void TBoardView::Render(TContext& ctx, const TViewOptions& options, TPlatine* board,
                        const QRect& dirty) {
  const TIntPoint scroll = ctx.MainScrollPos;
  const QSize box = PaintBoxSize(ctx);
  // The frame's pixel (0, 0) is the paint box's pixel at the scroll position.
  const QRect boxInFrame(QPoint(-scroll.X, -scroll.Y), box);
  const QRect area = dirty & Frame_.rect();
  // Clipped to the box and then moved by the scroll, so the coordinates are never negative and the
  // divisions below round down to the right tile. At scroll X 500, frame column 0 is box column
  // 500, which is column 180 of tile 1.
  const QRect inBox = (area & boxInFrame).translated(scroll.X, scroll.Y);  // paint-box pixels
  if (!inBox.isEmpty()) {
    std::vector<TTile> tiles;
    for (int ty = inBox.top() / TilePx; ty <= inBox.bottom() / TilePx; ++ty) {
      for (int tx = inBox.left() / TilePx; tx <= inBox.right() / TilePx; ++tx) {
        const QPoint origin(tx * TilePx, ty * TilePx);
        const QRect part = (inBox & QRect(origin, QSize(TilePx, TilePx))).translated(-origin);
        if (!part.isEmpty()) tiles.push_back({origin, part});
      }
    }
    // One walk over every cached bound pays for a large part of the view;
    // a small one (a moved object, a scrolled strip) asks the cache per tile.
    const bool large = 4 * int64_t(inBox.width()) * inBox.height() >= int64_t(Frame_.width()) * Frame_.height();
    // When sorting succeeds, TileObjekts_[t] belongs to tiles[t]; otherwise the tiles get a null
    // list.
    const bool sorted = large && tiles.size() >= 4 && Index_.Matches(board->ObjektList) && SortIntoTiles(ctx, tiles);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
      RenderTile(ctx, options, board, tiles[t].Origin, QSize(TilePx, TilePx), tiles[t].Part,
                 sorted ? &TileObjekts_[t] : nullptr);
    }
  }
  // Outside the condition above because the area can lie wholly beside the board, where no tile
  // covers it.
  PaintOutsideBoard(Frame_, boxInFrame, ctx.ContrastColor, area);
}

TIntRect TBoardView::TileNear(TContext& ctx, QPoint origin, const QRect& part) {
  // DeviceToBoardRect works from the context, so the tile's mapping is set for the call. It must
  // be the mapping RenderTile uses, or objects would be chosen for the wrong place.
  TScopedValue<uint8_t> mode(ctx.ScreenMode, ScreenMainView);
  TScopedValue<TIntPoint> tilePos(ctx.MainScrollPos, TIntPoint{origin.x(), origin.y()});
  TScopedValue<TIntPoint> boxPos(ctx.MainPaintBoxPos, TIntPoint{-origin.x(), -origin.y()});
  return DeviceToBoardRect(ctx, Grown(part, NearMarginPx));
}

bool TBoardView::SortIntoTiles(TContext& ctx, const std::vector<TTile>& tiles) {
  if (ctx.PhotoViewActive && ctx.PhotoViewBottom) return false;
  // The tiles' reaches: a grid, each column one range of x, each row one of y.
  std::vector<TIntRect> near(tiles.size());
  std::vector<int> cols, rows;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    near[t] = TileNear(ctx, tiles[t].Origin, tiles[t].Part);
    cols.push_back(tiles[t].Origin.x());
    rows.push_back(tiles[t].Origin.y());
  }
  std::sort(cols.begin(), cols.end());
  cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // A full grid has a tile at every crossing, such as 3 columns by 2 rows for 6 tiles. This also
  // guarantees that every entry of at gets filled below.
  if (cols.size() * rows.size() != tiles.size()) return false;
  // Each tile's column and row; the first row gives the columns' reaches and
  // the first column the rows', which every other tile must repeat.
  std::vector<TIntRect> colNear(cols.size()), rowNear(rows.size());
  std::vector<std::size_t> at(tiles.size()), colOf(tiles.size()), rowOf(tiles.size());
  auto place = [](const std::vector<int>& v, int x) {
    return std::size_t(std::lower_bound(v.begin(), v.end(), x) - v.begin());
  };
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const std::size_t c = colOf[t] = place(cols, tiles[t].Origin.x());
    const std::size_t r = rowOf[t] = place(rows, tiles[t].Origin.y());
    at[r * cols.size() + c] = t;
    if (r == 0) colNear[c] = near[t];
    if (c == 0) rowNear[r] = near[t];
  }
  // Columns and rows can be tested separately only if each tile's reach is exactly its column's x
  // range and its row's y range; one deviation sends the caller back to asking per tile.
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const TIntRect& n = near[t];
    const TIntRect& col = colNear[colOf[t]];
    const TIntRect& row = rowNear[rowOf[t]];
    if (n.Left != col.Left || n.Right != col.Right || n.Top != row.Top || n.Bottom != row.Bottom) return false;
  }
  TileObjekts_.resize(tiles.size());
  // Clearing the inner lists keeps their memory for the next paint.
  for (auto& v : TileObjekts_) v.clear();
  for (std::size_t i = 0; i < Index_.Size(); ++i) {
    const TIntRect& b = Index_.Bounds(i);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Ranges that merely touch count as meeting. An object spanning several tiles is entered in
      // each of them, and since the outer loop runs over the cache, each list is in ascending
      // cache order.
      if (b.Top > rowNear[r].Bottom || rowNear[r].Top > b.Bottom) continue;
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (b.Left > colNear[c].Right || colNear[c].Left > b.Right) continue;
        TileObjekts_[at[r * cols.size() + c]].push_back(uint32_t(i));
      }
    }
  }
  return true;
}

void TBoardView::RenderTile(TContext& ctx, const TViewOptions& options, TPlatine* board,
                            QPoint origin, QSize size, const QRect& part,
                            const std::vector<uint32_t>* candidates) {
  // Read before the scoped values replace MainScrollPos, because inFrame needs the view's real
  // scroll. A tile at origin X 320 with scroll 500 starts at frame column -180, so its first 180
  // columns are off the frame.
  const TIntPoint scroll = ctx.MainScrollPos;
  TScopedValue<uint8_t> mode(ctx.ScreenMode, ScreenMainView);
  // The tile's pixel (0, 0) is the paint box's pixel at its origin.
  TScopedValue<TIntPoint> tilePos(ctx.MainScrollPos, TIntPoint{origin.x(), origin.y()});
  TScopedValue<TIntPoint> boxPos(ctx.MainPaintBoxPos, TIntPoint{-origin.x(), -origin.y()});
  const QPoint inFrame(origin.x() - scroll.X, origin.y() - scroll.Y);

  TPaintJob job;
  job.Board = board;
  job.List = &board->ObjektList;
  job.Index = &Index_;
  job.MainPaintBox = true;
  job.DeviceClip = part;
  // Taken from the whole tile, not from part, so the clip is the same whichever piece of the tile
  // is repainted. Only the Near rectangles follow part: if it starts at pixel 100, they start at
  // pixels 92 and 97.
  job.Clip = DeviceToBoardRect(ctx, Grown(QRect(QPoint(0, 0), size), NearMarginPx));
  job.UseNear = true;
  job.Near = TileNear(ctx, origin, part);
  job.Candidates = candidates;
  job.UseNearUnselected = true;
  job.NearUnselected = DeviceToBoardRect(ctx, Grown(part, NearMarginUnselectedPx));
  job.TargetOffset = inFrame;

  if (ctx.Antialiasing) {
    // Must come first: the next two lines write through ctx.Agg, which may have been null until
    // here.
    TScopedValue<TAggState*> agg(ctx.Agg, ctx.Agg ? ctx.Agg : &OwnAgg_);
    TScopedValue<QSize> boxSize(ctx.Agg->MainPaintBoxSize, size);
    TScopedValue<QSize> clientSize(ctx.Agg->MainClientSize, size);
    RunAaPaint(ctx, options, job, Frame_);
    return;
  }
  // The plain painter draws whole shapes on a picture of the tile, of which
  // only the part is taken.
  if (Scratch_.size() != size || Scratch_.format() != Frame_.format()) {
    Scratch_ = QImage(size, Frame_.format());
  }
  // Only part is cleared; the rest of the reused picture may still hold another tile's pixels,
  // which CopyRect leaves behind.
  FillRect(Scratch_, part, ctx.ContrastColor);
  // The scratch picture starts at the tile's own pixel (0, 0), so the offset into the frame is
  // applied by CopyRect instead.
  job.TargetOffset = {};
  RunGdiPaint(ctx, options, job, Scratch_, true);
  CopyRect(Scratch_, part, Frame_, part.translated(inFrame).topLeft());
}

void TBoardView::ObjektChanged(const TContext& ctx, const TObjekt* p) {
  if (!Index_.Update(ctx, p)) Index_.Clear();
}

QRect TBoardView::ObjektScreenRect(const TContext& ctx, const TObjekt* p) const {
  const int64_t i = Index_.IndexOf(p);
  if (i < 0) return {};
  const TIntRect& b = Index_.Bounds(size_t(i));
  const double z = ctx.ViewZoom;
  const TIntPoint s = ctx.MainScrollPos;
  double left = b.Left, right = b.Right;
  if (ctx.PhotoViewActive && ctx.PhotoViewBottom && !ctx.Antialiasing) {
    // The plain painter mirrors the bottom side through its mapping.
    left = double(ctx.BoardWidth) - b.Right;
    right = double(ctx.BoardWidth) - b.Left;
  }
  const int x0 = RoundHalfEven(std::floor(left * z - s.X));
  const int x1 = RoundHalfEven(std::ceil(right * z - s.X));
  // Board y runs against screen y, so Bottom gives the upper edge. Top -200 and Bottom -100 at
  // zoom 0.5 and scroll 30 give 20 to 70, then 12 to 78 with the margin. The result is not clipped
  // to the frame; PaintRect does that.
  const int y0 = RoundHalfEven(std::floor(-double(b.Bottom) * z - s.Y));
  const int y1 = RoundHalfEven(std::ceil(-double(b.Top) * z - s.Y));
  return Grown(QRect(QPoint(x0, y0), QPoint(x1, y1)), NearMarginPx);
}

const QImage& TBoardView::CaptureView() {
  // A deep copy, so tools can draw from it without touching the frame. The returned reference ends
  // with the next FreeViewSnapshot, which the paints call too.
  if (!ViewSnapshot_) ViewSnapshot_ = Frame_.copy();
  return *ViewSnapshot_;
}
