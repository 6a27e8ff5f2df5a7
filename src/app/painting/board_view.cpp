#include "app/painting/board_view.h"

#include <cmath>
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

void FillRect(QImage& image, const QRect& area, TColor colour) {
  const QRgb value = ToQColor(colour).rgb();
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + r.left(), line + r.left() + r.width(), value);
  }
}

void CopyRect(const QImage& source, QImage& target, const QRect& area) {
  const QRect r = area & source.rect() & target.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y)) + r.left(),
                reinterpret_cast<const QRgb*>(source.constScanLine(y)) + r.left(),
                size_t(r.width()) * sizeof(QRgb));
  }
}

QRect Grown(const QRect& r, int m) { return r.adjusted(-m, -m, m, m); }

}  // namespace

void TBoardView::SetViewSize(QSize clientSize, QSize paintBoxSize) {
  ClientSize_ = clientSize.expandedTo(QSize(0, 0));
  PaintBoxSize_ = paintBoxSize;
}

QSize TBoardView::PaintBoxSize(const TContext& ctx) const {
  if (!PaintBoxSize_.isEmpty()) return PaintBoxSize_;
  return QSize(RoundHalfEven(ctx.BoardWidth * ctx.ViewZoom + 1),
               RoundHalfEven(ctx.BoardHeight * ctx.ViewZoom + 1))
      .expandedTo(QSize(0, 0));
}

void TBoardView::EnsureFrame() {
  if (Frame_.size() != ClientSize_ || Frame_.format() != QImage::Format_ARGB32_Premultiplied) {
    Frame_ = ClientSize_.isEmpty() ? QImage()
                                   : QImage(ClientSize_, QImage::Format_ARGB32_Premultiplied);
  }
}

void TBoardView::Paint(TContext& ctx, const TViewOptions& options, TPlatine* board) {
  if (ctx.PaintLocked) return;
  EnsureFrame();
  FreeViewSnapshot();
  if (Frame_.isNull()) return;
  if (!board) {
    FillRect(Frame_, Frame_.rect(), ctx.LayerColors[0]);
    return;
  }
  Index_.Build(ctx, board->ObjektList);
  Render(ctx, options, board, Frame_.rect(), false);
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
  if (!Index_.Matches(board->ObjektList)) Index_.Build(ctx, board->ObjektList);
  Render(ctx, options, board, area, true);
}

void TBoardView::ScrollTo(TContext& ctx, const TViewOptions& options, TPlatine* board,
                          TIntPoint /*oldScroll*/) {
  Paint(ctx, options, board);
}

void TBoardView::Render(TContext& ctx, const TViewOptions& options, TPlatine* board,
                        const QRect& dirty, bool useNear) {
  TScopedValue<uint8_t> mode(ctx.ScreenMode, ScreenMainView);
  const TIntPoint scroll = ctx.MainScrollPos;
  // The frame's pixel (0, 0) is the paint box's pixel at the scroll position.
  TScopedValue<TIntPoint> boxPos(ctx.MainPaintBoxPos, TIntPoint{-scroll.X, -scroll.Y});
  const QSize box = PaintBoxSize(ctx);
  const QRect bitmapRect(QPoint(0, 0), box.boundedTo(ClientSize_));

  TPaintJob job;
  job.Board = board;
  job.List = &board->ObjektList;
  job.Index = &Index_;
  job.MainPaintBox = true;
  job.DeviceClip = dirty;
  job.Clip = DeviceToBoardRect(ctx, Grown(bitmapRect, NearMarginPx));
  if (useNear) {
    job.UseNear = true;
    job.Near = DeviceToBoardRect(ctx, Grown(dirty, NearMarginPx));
  }

  if (ctx.Antialiasing) {
    TScopedValue<TAggState*> agg(ctx.Agg, ctx.Agg ? ctx.Agg : &OwnAgg_);
    ctx.Agg->MainPaintBoxSize = box;
    ctx.Agg->MainClientSize = ClientSize_;
    job.DeviceClip = dirty & bitmapRect;
    if (!job.DeviceClip.isEmpty()) RunAaPaint(ctx, options, job, Frame_);
    PaintOutsideBoard(Frame_, bitmapRect, ctx.ContrastColor, dirty);
    return;
  }
  // The plain painter draws whole shapes: behind a dirty repaint it paints a
  // full-size picture of which only the dirty part is taken.
  QImage* target = &Frame_;
  if (useNear) {
    if (Scratch_.size() != Frame_.size()) Scratch_ = QImage(Frame_.size(), Frame_.format());
    target = &Scratch_;
  }
  FillRect(*target, target->rect(), ctx.ContrastColor);
  RunGdiPaint(ctx, options, job, *target, true);
  PaintOutsideBoard(*target, QRect(QPoint(-scroll.X, -scroll.Y), box), ctx.ContrastColor, dirty);
  if (useNear) CopyRect(Scratch_, Frame_, dirty);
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
  const int y0 = RoundHalfEven(std::floor(-double(b.Bottom) * z - s.Y));
  const int y1 = RoundHalfEven(std::ceil(-double(b.Top) * z - s.Y));
  return Grown(QRect(QPoint(x0, y0), QPoint(x1, y1)), NearMarginPx);
}

const QImage& TBoardView::CaptureView() {
  if (!ViewSnapshot_) ViewSnapshot_ = Frame_.copy();
  return *ViewSnapshot_;
}
