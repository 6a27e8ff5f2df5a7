#include "app/painting/board_painter.h"

#include <QPainter>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "app/painting/drc_marks.h"
#include "app/painting/ground_planes.h"
#include "app/painting/paint_frame.h"
#include "app/painting/paint_passes.h"
#include "model/undo.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/objekt_prefetch.h"
#include "model/render/agg_primitives.h"
#include "platform/gdi_canvas.h"

using namespace painting;

namespace {

bool EveryObjektInside(const TContext& ctx) { return ctx.ScreenMode != ScreenMainView; }

// The copper layers of the order first, then the others, each in their order.
void LayerPasses(TPaintScene& s, const std::array<uint8_t, 7>& order, bool copper) {
  for (uint8_t layer : order) {
    if (IsCopperLayer(layer) == copper) LayerPass(s, layer);
  }
}

bool ActiveLayerHasPlane(const TContext& ctx) {
  return IsValidLayer(ctx.ActiveLayer) && ctx.AutoGroundPlane[ctx.ActiveLayer];
}

void RunHook(const std::function<void(TPaintScene&)>& hook, TPaintScene& s) {
  if (hook) hook(s);
}

void DrawDrcMarks(TPaintScene& s) {
  const TContext& ctx = s.Ctx;
  if (!s.Options.DrcPanelVisible || ctx.PhotoViewActive || ctx.ScreenMode != ScreenMainView) return;
  if (s.Options.DrcMarks.empty()) return;
  if (ctx.Antialiasing) {
    if (!ctx.Agg || ctx.Agg->AggBitmap.isNull()) return;
    QPainter painter(&ctx.Agg->AggBitmap);
    DrawErrorMarks(ctx, painter, s.Options.DrcMarks);
  } else if (s.Canvas->IsActive()) {
    DrawErrorMarks(ctx, s.Canvas->Painter(), s.Options.DrcMarks);
  }
}

// Automatic ground planes under everything else.
void PaintGroundPlanesAa(TPaintScene& s, const std::array<uint8_t, 7>& order) {
  const TContext& ctx = s.Ctx;
  if (!s.Options.AllGroundPlanes) {
    if (IsValidLayer(ctx.ActiveLayer)) PaintGroundPlaneLayer(s, ctx.ActiveLayer, false);
    return;
  }
  bool compose = false;
  for (uint8_t layer = 1; layer <= LayerCount; ++layer) {
    if (ctx.AutoGroundPlane[layer] && LayerShown(s, layer)) compose = true;
  }
  for (uint8_t layer : order) PaintGroundPlaneLayer(s, layer, compose);
}

void PaintGridAa(TPaintScene& s) {
  const TContext& ctx = s.Ctx;
  QImage& bitmap = ctx.Agg->AggBitmap;
  if (ctx.ScreenMode == ScreenMainView) {
    QSize client = ctx.Agg->MainClientSize;
    if (client.isEmpty()) client = bitmap.size();
    PaintGrid(ctx, s.Options.Grid, bitmap, ctx.UserOrigin, client, ctx.MainScrollPos, s.DeviceClip);
  } else if (ctx.ScreenMode == ScreenMacroPreview) {
    const TIntPoint origin{-RoundHalfEven(ctx.ScreenOffset.X / ctx.ViewZoom),
                           RoundHalfEven(ctx.ScreenOffset.Y / ctx.ViewZoom)};
    PaintGrid(ctx, s.Options.Grid, bitmap, origin, bitmap.size(), {0, 0}, s.DeviceClip);
  }
}

void PaintObjectsAa(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  const auto order = GetLayerDrawOrder(ctx);
  const bool photo = ctx.PhotoViewActive;
  AggSelectBlender(ctx, AggPixfmt);

  if (!photo && (ctx.ScreenMode == ScreenMainView || ctx.ScreenMode == ScreenExportBitmap)) {
    PaintGroundPlanesAa(s, order);
  }
  if ((ctx.ScreenMode == ScreenMainView && !ActiveLayerHasPlane(ctx)) || s.Options.TemplateOnly) {
    RunHook(s.Options.Hooks.TemplateImage, s);
  }
  if (s.Options.Grid.Visible && !photo) PaintGridAa(s);

  const bool transparent = ctx.Transparency && !photo;
  if (transparent) AggSelectBlender(ctx, AggPixfmtTransparent);
  if (photo) {
    PaintPhotoLayersAa(s);
  } else {
    LayerPasses(s, order, true);
    ThroughPadPass(s);
    MaskOnlyPass(s);
    LayerPasses(s, order, false);
  }
  if (transparent) AggSelectBlender(ctx, AggPixfmt);

  SelectionPass(s);
  if (ctx.SolderMaskView) MaskOpeningPass(s, 0);
  DrillHolePass(s);
  HandlePass(s);
  if (!photo) RunHook(s.Options.Hooks.BauteilMarks, s);
  if (!photo) RunHook(s.Options.Hooks.RubberBands, s);
  if (ctx.ScreenMode == ScreenMainView) {
    RunHook(s.Options.Hooks.MillingContours, s);
    if (!photo) RunHook(s.Options.Hooks.OriginMarker, s);
  }
  DrawDrcMarks(s);
  if (ctx.ScreenMode == ScreenMacroPreview && s.Options.MacroBauteilMark) {
    RunHook(s.Options.Hooks.MacroBauteilMark, s);
  }
}

void PaintViewGdi(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  if (ctx.PhotoViewActive) {
    ctx.PhotoBoardColor = s.Options.Photo.BoardColor;
    PaintBoardBackground(s);
    PaintGroundPlane(s);
    PaintPhotoGdi(s);
    return;
  }
  PaintBoardBackground(s);
  RunHook(s.Options.Hooks.TemplateImage, s);
  PaintGroundPlane(s);
  if (ctx.ScreenMode == ScreenMainView) {
    // The grid is written into the picture's pixels, under the objects.
    QPaintDevice* device = s.Canvas->Painter().device();
    if (device && device->devType() == QInternal::Image) {
      QImage& image = *static_cast<QImage*>(device);
      PaintGrid(ctx, s.Options.Grid, image, ctx.UserOrigin, image.size(), ctx.MainScrollPos,
                s.DeviceClip);
    }
  }
  PaintObjectsGdi(s);
  RunHook(s.Options.Hooks.RubberBands, s);
  if (ctx.ScreenMode == ScreenMainView) RunHook(s.Options.Hooks.MillingContours, s);
}

bool Is32Bit(const QImage& image) {
  const QImage::Format f = image.format();
  return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
         f == QImage::Format_RGB32;
}

// The pixels of area of source to target, moved by shift.
void CopyPixels(const QImage& source, QImage& target, const QRect& area, QPoint shift) {
  const QRect r = area & source.rect() & target.rect().translated(-shift);
  if (r.isEmpty()) return;
  if (!Is32Bit(target)) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft() + shift, source, r);
    return;
  }
  for (int y = r.top(); y <= r.bottom(); ++y) {
    std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y + shift.y())) + r.left() + shift.x(),
                reinterpret_cast<const QRgb*>(source.constScanLine(y)) + r.left(),
                size_t(r.width()) * sizeof(QRgb));
  }
}

// Closes the frame on every way out.
class TFrameGuard {
 public:
  explicit TFrameGuard(const TContext& ctx) : ctx_(ctx) {}
  ~TFrameGuard() { AggEndFrame(ctx_); }
  TFrameGuard(const TFrameGuard&) = delete;
  TFrameGuard& operator=(const TFrameGuard&) = delete;

 private:
  const TContext& ctx_;
};

void SetFrameSize(TAggState& agg, const TContext& ctx, QSize size) {
  switch (ctx.ScreenMode) {
    case ScreenMainView:
      // The caller may have set the paint box and client sizes; else the target is the view.
      if (agg.MainPaintBoxSize.isEmpty()) agg.MainPaintBoxSize = size;
      if (agg.MainClientSize.isEmpty()) agg.MainClientSize = size;
      break;
    case ScreenMacroPreview: agg.MacroPreviewSize = size; break;
    case ScreenExportBitmap: agg.ExportSize = size; break;
    default: agg.DialogPreviewSize = size; break;
  }
}

TPaintJob WholeTargetJob(const TContext& ctx, const TPlatine* board, TObjektList& list,
                         const QImage& target) {
  TPaintJob job;
  job.Board = board;
  job.List = &list;
  job.DeviceClip = target.rect();
  if (ctx.ScreenMode == ScreenMainView) job.Clip = DeviceToBoardRect(ctx, target.rect());
  return job;
}

}  // namespace

std::array<uint8_t, 7> GetLayerDrawOrder(const TContext& ctx) {
  switch (ctx.ActiveLayer) {
    case LayerC1:
    case LayerS1: return {5, 6, 3, 1, 4, 2, 7};
    case LayerI1: return {1, 3, 6, 5, 2, 4, 7};
    case LayerI2: return {1, 3, 5, 6, 2, 4, 7};
    default: return {5, 6, 1, 3, 2, 4, 7};
  }
}

namespace {

// Where the originals of mirrored copies lie that can meet near; the margin
// covers the rounding of the mirror.
TIntRect MirroredNear(const TContext& ctx, const TIntRect& near) {
  constexpr int64_t slack = 100;
  const int64_t w = ctx.BoardWidth;
  TIntRect r = near;
  r.Left = RoundHalfEven(double(w - near.Right - slack));
  r.Right = RoundHalfEven(double(w - near.Left + slack));
  return r;
}

}  // namespace

namespace painting {

namespace {

// The kinds whose shape, not only their bounds, decides whether they reach a
// part of the view.
bool ShapeTested(uint8_t kind) { return kind == CIRCLE || kind == TRACK || kind == ZONE; }

}  // namespace

void CollectObjekts(TPaintScene& s, const TPaintJob& job, TObjektList& copies) {
  const TContext& ctx = s.Ctx;
  s.Objekts.clear();
  copies.clear();
  if (!job.List) return;
  TObjektList& list = *job.List;
  const bool all = EveryObjektInside(ctx);
  const bool mirrored = ctx.PhotoViewActive && ctx.PhotoViewBottom;
  const bool aa = ctx.Antialiasing;
  // The caller keeps the index in step with the list; a length that differs
  // shows it is not.
  const TObjektIndex* index = job.Index && job.Index->Size() == list.size() ? job.Index : nullptr;
  if (index) s.SelectedCount = index->SelectedCount();
  // A pixel and two units to spare round a ring, a track or a zone, for the
  // one-pixel minimum width of a stroke.
  const double ringSlack = ctx.ViewZoom > 0 ? 1 / ctx.ViewZoom + 2 : 0;
  // The record itself is read only for the shape of an object that pokes in.
  auto inside = [&](const TIntRect& b, const TPaintFacts& f, const TObjekt& p) {
    if (!all && !RectsMeet(b, job.Clip)) return false;
    if (!job.UseNear) return true;
    if (!RectsMeet(b, job.Near)) return false;
    if (f.Has(TPaintFacts::Selected) || !job.UseNearUnselected) return true;
    if (!RectsMeet(b, job.NearUnselected)) return false;
    // Whatever lies wholly inside reaches it; only the shape of one that
    // pokes in from outside can still miss it.
    if (RectHolds(job.NearUnselected, b) || !(ringSlack > 0) || !ShapeTested(f.Kind)) return true;
    switch (f.Kind) {
      case CIRCLE: return !RingMissesRect(ctx, p, job.NearUnselected, ringSlack);
      case TRACK: return !TrackMissesRect(ctx, p, job.NearUnselected, ringSlack);
      default: return !ZoneMissesRect(ctx, p, job.NearUnselected, ringSlack);
    }
  };

  std::vector<uint32_t> candidates;
  const std::vector<uint32_t>* only = nullptr;
  if (index && job.UseNear && job.Candidates && !(mirrored && aa)) {
    only = job.Candidates;
  } else if (index && job.UseNear) {
    // Without a selection no object needs the wider margin of the handles.
    const TIntRect& near =
        job.UseNearUnselected && index->SelectedCount() == 0 ? job.NearUnselected : job.Near;
    index->Query(mirrored && aa ? MirroredNear(ctx, near) : near, candidates);
    only = &candidates;
  }
  const size_t count = only ? only->size() : list.size();
  s.Objekts.reserve(count);
  s.Facts.clear();
  s.Facts.reserve(count);
  auto take = [&](TObjekt* p, const TPaintFacts& f) {
    s.Objekts.push_back(p);
    s.Facts.push_back(f);
  };
  // A tile's candidates are scattered over the list: their cached bounds,
  // facts and record pointers are asked for well ahead; the shape test reads
  // the record and its points, asked for nearer, for the objects that will
  // need it.
  auto needsShape = [&](size_t k) {
    const size_t i = (*only)[k];
    return ShapeTested(index->Facts(i).Kind) && job.UseNearUnselected &&
           !RectHolds(job.NearUnselected, index->Bounds(i));
  };
  const bool ahead = only && index && !(mirrored && aa);
  for (size_t k = 0; k < count; ++k) {
    if (ahead) {
      if (k + 16 < count) {
        const size_t j = (*only)[k + 16];
        __builtin_prefetch(&index->Bounds(j));
        __builtin_prefetch(&index->Facts(j));
        __builtin_prefetch(&list[j]);
      }
      if (k + 8 < count && needsShape(k + 8)) PrefetchObjektHead(list[(*only)[k + 8]].get());
      if (k + 4 < count && needsShape(k + 4)) PrefetchObjektLists(*list[(*only)[k + 4]]);
    }
    const size_t i = only ? (*only)[k] : k;
    TObjekt& p = *list[i];
    if (mirrored && aa) {
      // The copy's own bounds decide, so the mirrored picture is culled
      // exactly like an unmirrored one.
      TObjektPtr copy = DetachedCopy(p);
      MirrorForPhotoView(ctx, *copy);
      const TPaintFacts f = PaintFactsOf(*copy);
      if (!inside(ObjektBoundsRect(ctx, *copy), f, *copy)) continue;
      take(copy.get(), f);
      copies.push_back(std::move(copy));
      continue;
    }
    const TIntRect b = index ? index->Bounds(i) : ObjektBoundsRect(ctx, p);
    const TPaintFacts f = index ? index->Facts(i) : PaintFactsOf(p);
    if (!inside(b, f, p)) continue;
    if (mirrored && f.Kind == CIRCLE) {
      // The plain painter mirrors through its mapping; arcs must run the
      // other way round to keep their extent.
      TObjektPtr copy = DetachedCopy(p);
      std::swap(copy->Spokes, copy->Width);
      take(copy.get(), f);
      copies.push_back(std::move(copy));
      continue;
    }
    take(&p, f);
  }
  SortIntoPasses(s);
}

void RunAaPaint(TContext& ctx, const TViewOptions& options, const TPaintJob& job, QImage& target) {
  std::unique_ptr<TAggState> own;
  std::optional<TScopedValue<TAggState*>> useOwn;
  if (!ctx.Agg) {
    own = std::make_unique<TAggState>();
    useOwn.emplace(ctx.Agg, own.get());
  }
  TAggState& agg = *ctx.Agg;
  SetFrameSize(agg, ctx, target.size());
  if (!AggBeginFrame(ctx)) return;
  TFrameGuard frame(ctx);
  if (agg.AggBitmap.isNull()) return;

  TPaintScene s{ctx, options};
  s.Board = job.Board;
  s.List = job.List;
  s.Clip = job.Clip;
  s.DeviceClip = (job.DeviceClip.isEmpty() ? agg.AggBitmap.rect() : job.DeviceClip) & agg.AggBitmap.rect();
  TObjektList copies;
  CollectObjekts(s, job, copies);
  if (s.DeviceClip != agg.AggBitmap.rect()) {
    // Shapes are rasterised whole, as in a full picture, so the pixels inside
    // come out the same; only the writing is cut short.
    const QRect& c = s.DeviceClip;
    agg.Renderer.SetOutputClip(c.left(), c.top(), c.right() + 1, c.bottom() + 1);
    agg.AggPainter.SetOutputClip(c.left(), c.top(), c.right() + 1, c.bottom() + 1);
  }
  {
    // The anti-aliased painters take only pen colour, pen mode and the board
    // mapping from the canvas. It must not paint on AggBitmap itself: Qt
    // allows one painter per image, and text goes onto it through one.
    QImage carrier(1, 1, QImage::Format_ARGB32_Premultiplied);
    TGdiCanvas canvas(&carrier);
    canvas.SetWorldTransform(BoardMapping(ctx));
    s.Canvas = &canvas;
    PaintObjectsAa(s);
  }
  CopyPixels(agg.AggBitmap, target, s.DeviceClip, job.TargetOffset);
}

void RunGdiPaint(TContext& ctx, const TViewOptions& options, const TPaintJob& job, QImage& target,
                 bool wholeView) {
  TPaintScene s{ctx, options};
  s.Board = job.Board;
  s.List = job.List;
  s.Clip = job.Clip;
  s.MainPaintBox = job.MainPaintBox;
  s.DeviceClip = (job.DeviceClip.isEmpty() ? target.rect() : job.DeviceClip) & target.rect();
  TObjektList copies;
  CollectObjekts(s, job, copies);
  TGdiCanvas canvas(&target);
  if (!canvas.IsActive()) return;
  canvas.SetWorldTransform(BoardMapping(ctx));
  s.Canvas = &canvas;
  if (wholeView) {
    PaintViewGdi(s);
  } else {
    PaintObjectsGdi(s);
  }
}

void PaintObjectsGdi(TPaintScene& s) {
  TContext& ctx = s.Ctx;
  const auto order = GetLayerDrawOrder(ctx);
  const bool photo = ctx.PhotoViewActive;
  LayerPasses(s, order, true);
  MaskOnlyPass(s);
  ThroughPadPass(s);
  LayerPasses(s, order, false);
  SelectionPass(s);
  // Connectivity bitmaps want the copper and nothing else.
  if (ctx.BlackWhiteRender) return;
  if (ctx.SolderMaskView) MaskOpeningPass(s, 0);
  DrillHolePass(s);
  HandlePass(s);
  if (ctx.ScreenMode == ScreenMainView && !photo) RunHook(s.Options.Hooks.BauteilMarks, s);
  if (ctx.ScreenMode == ScreenMacroPreview && s.Options.MacroBauteilMark) {
    RunHook(s.Options.Hooks.MacroBauteilMark, s);
  }
  DrawDrcMarks(s);
  if (ctx.ScreenMode == ScreenMainView && !photo) RunHook(s.Options.Hooks.OriginMarker, s);
}

}  // namespace painting

namespace {

void PaintWholeTarget(TContext& ctx, const TViewOptions& options, const TPlatine* board,
                      TObjektList& list, QImage& target, bool wholeView) {
  if (target.isNull()) return;
  const TPaintJob job = WholeTargetJob(ctx, board, list, target);
  if (ctx.Antialiasing) {
    RunAaPaint(ctx, options, job, target);
  } else {
    RunGdiPaint(ctx, options, job, target, wholeView);
  }
}

}  // namespace

void PaintView(TContext& ctx, const TViewOptions& options, const TPlatine* board,
               TObjektList& list, QImage& target) {
  PaintWholeTarget(ctx, options, board, list, target, true);
}

void PaintObjects(TContext& ctx, const TViewOptions& options, const TPlatine* board,
                  TObjektList& list, QImage& target) {
  PaintWholeTarget(ctx, options, board, list, target, false);
}

void PaintObjects(TContext& ctx, const TViewOptions& options, const TPlatine* board,
                  TObjektList& list, TGdiCanvas& canvas) {
  TScopedValue<bool> plain(ctx.Antialiasing, false);
  TPaintScene s{ctx, options};
  s.Board = board;
  s.List = &list;
  s.Canvas = &canvas;
  const QSize size = canvas.DeviceSize();
  s.DeviceClip = QRect(QPoint(0, 0), size);
  TPaintJob job;
  job.Board = board;
  job.List = &list;
  const QRectF c = canvas.ClipRect();
  job.Clip = {RoundHalfEven(std::floor(c.left())) - 1, RoundHalfEven(std::floor(c.top())) - 1,
              RoundHalfEven(std::ceil(c.right())) + 1, RoundHalfEven(std::ceil(c.bottom())) + 1};
  s.Clip = job.Clip;
  TObjektList copies;
  CollectObjekts(s, job, copies);
  PaintObjectsGdi(s);
}
