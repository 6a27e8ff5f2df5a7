#include "app/painting/board_view.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/painting/ground_planes.h"
#include "model/objekt_geometry.h"
#include "painting_fixture.h"

using namespace painting_test;

namespace {

class BoardViewTest : public TPaintFixture {
 protected:
  // Tracks on every layer with clearances, pads with thermals into the C2
  // plane, zones, an arc, a text and one selected track (handles): something
  // that crosses the edges of the view and of its tiles everywhere.
  // The scroll position that puts a corner of four tiles at frame pixel
  // (39, 123).
  void PutTileCornerAt39And123() {
    ctx.ViewZoom = 0.0023;
    ctx.MainScrollPos = {TBoardView::TilePx - 39, TBoardView::TilePx - 123};
  }

  void AddMixedBoard() {
    ctx.AutoGroundPlane[LayerC2] = true;
    ctx.ActiveLayer = LayerC2;
    options.Grid.Visible = true;
    options.Grid.Marking = 4;
    std::mt19937 rnd(11);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rnd); };
    for (int i = 0; i < 50; ++i) {
      const uint8_t layer = uint8_t(1 + i % 7);
      AddTrack(layer, u(0.2, 1.5),
               {{u(1, 39), -u(1, 24)}, {u(1, 39), -u(1, 24)}, {u(1, 39), -u(1, 24)}}, u(0, 0.6));
    }
    for (int i = 0; i < 16; ++i) {
      TObjekt& p = AddPad(i % 2 ? LayerC1 : LayerC2, u(2, 38), -u(2, 23), u(0.5, 1.2), 0.3,
                          i % 3 == 0, uint8_t(1 + i % 9));
      p.Clearance = 3000;
      p.Thermal = i % 4 == 0;
    }
    AddZone(LayerC2, {{3, -3}, {15, -4}, {14, -14}, {5, -12}}).Clearance = 4000;
    AddZone(LayerC1, {{22, -14}, {36, -15}, {34, -23}, {24, -22}}).Thermal = true;
    TObjektPtr circle = NewObjekt();
    InitCircle(*circle, {250000, -60000}, 40000, 35000, LayerS1);
    circle->Spokes = 30000;
    circle->Width = 250000;
    Add(std::move(circle));
    TObjektPtr text = NewObjekt();
    InitText(*text, {60000, -180000}, "Korvane 42", 0, 25000, 2500, 1, LayerS1, false, false);
    TextToStrokes(ctx, *text, false);
    Add(std::move(text));
    board.ObjektList[3]->Selected = true;
  }

  // Differing pixels inside r of full and of the frame painted for an empty
  // board and then repainted in r only for the real one.
  int RepaintDiffers(const QImage& full, const QRect& r) {
    TPlatine empty;
    CopyPlatineFields(empty, board);
    view.Paint(ctx, options, &empty);
    view.PaintRect(ctx, options, &board, r);
    const QRect inside = r & full.rect();
    int differ = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) differ += view.Frame().pixel(x, y) != full.pixel(x, y);
    }
    return differ;
  }

  // Differing pixels of the view's frame and a fresh full paint at the
  // context's scroll position.
  int DifferFromFullPaint() {
    TBoardView fresh;
    fresh.SetViewSize({ViewW, ViewH});
    fresh.Paint(ctx, options, &board);
    const QImage& a = view.Frame();
    const QImage& b = fresh.Frame();
    if (a.size() != b.size()) return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) == b.pixel(x, y)) continue;
        if (differ++ == 0) ADD_FAILURE() << "first difference at " << x << "," << y;
      }
    }
    return differ;
  }
};

struct TPainterCase {
  const char* Name;
  bool Antialiasing;
};
constexpr TPainterCase BothPainters[] = {{"anti-aliased", true}, {"plain", false}};

TEST_F(BoardViewTest, ScrolledFrameEqualsAFullPaintAtTheNewPosition) {
  AddMixedBoard();
  // 921 x 576 pixels of paint box behind a 400 x 250 view.
  ctx.ViewZoom = 0.0023;
  struct TShift {
    int Dx, Dy;
  };
  const TShift shifts[] = {{3, 0},   {-3, 0},   {0, 2},    {0, -5},  {7, -4},   {-6, 9},
                           {1, 1},   {-39, 0},  {0, 123},  {399, 0}, {0, -249}, {400, 0},
                           {0, 250}, {-401, 3}, {60, -270}};
  struct TView {
    const char* Name;
    bool Dots, Transparent, PhotoBottom;
  };
  const TView views[] = {{"", false, false, false},
                         {" dot grid", true, false, false},
                         {" translucent", false, true, false},
                         {" bottom photo view", false, false, true}};
  for (const TPainterCase& pc : BothPainters) {
    for (const TView& v : views) {
      SCOPED_TRACE(std::string(pc.Name) + v.Name);
      ctx.Antialiasing = pc.Antialiasing;
      options.Grid.Dots = v.Dots;
      ctx.Transparency = v.Transparent;
      ctx.PhotoViewActive = ctx.PhotoViewBottom = v.PhotoBottom;
      for (const TShift& s : shifts) {
        SCOPED_TRACE(std::to_string(s.Dx) + "," + std::to_string(s.Dy));
        // Near the paint box's far edge too, so that a shift uncovers the
        // strip outside it.
        for (TIntPoint start : {TIntPoint{450, 280}, TIntPoint{515, 320}}) {
          ctx.MainScrollPos = start;
          view.Paint(ctx, options, &board);
          ctx.MainScrollPos = {start.X + s.Dx, start.Y + s.Dy};
          view.ScrollTo(ctx, options, &board, start);
          EXPECT_EQ(DifferFromFullPaint(), 0);
        }
      }
    }
  }
}

TEST_F(BoardViewTest, ScrollingStepByStepStaysExact) {
  AddMixedBoard();
  ctx.ViewZoom = 0.0031;
  std::mt19937 rnd(3);
  std::uniform_int_distribution<int> step(-9, 9);
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    ctx.Antialiasing = pc.Antialiasing;
    ctx.MainScrollPos = {300, 200};
    view.Paint(ctx, options, &board);
    for (int i = 0; i < 12; ++i) {
      const TIntPoint old = ctx.MainScrollPos;
      ctx.MainScrollPos = {old.X + step(rnd), old.Y + step(rnd)};
      view.ScrollTo(ctx, options, &board, old);
    }
    EXPECT_EQ(DifferFromFullPaint(), 0);
  }
}

TEST_F(BoardViewTest, ScrollToRepaintsAllWhenTheFrameCannotBeShifted) {
  AddMixedBoard();
  ctx.Antialiasing = true;
  ctx.ViewZoom = 0.0023;
  ctx.MainScrollPos = {217, 133};
  view.Paint(ctx, options, &board);
  // The zoom changed with the scroll position.
  ctx.ViewZoom = 0.0029;
  ctx.MainScrollPos = {220, 133};
  view.ScrollTo(ctx, options, &board, {217, 133});
  EXPECT_EQ(DifferFromFullPaint(), 0);
  // The caller's old position is not where the frame was painted.
  ctx.MainScrollPos = {230, 140};
  view.ScrollTo(ctx, options, &board, {100, 100});
  EXPECT_EQ(DifferFromFullPaint(), 0);
  // The view changed size.
  view.SetViewSize({ViewW, ViewH - 10});
  ctx.MainScrollPos = {232, 140};
  view.ScrollTo(ctx, options, &board, {230, 140});
  EXPECT_EQ(view.Frame().size(), QSize(ViewW, ViewH - 10));
  // Only a snapshot taken after the scroll shows the scrolled frame.
  view.SetViewSize({ViewW, ViewH});
  view.Paint(ctx, options, &board);
  view.CaptureView();
  ctx.MainScrollPos = {236, 141};
  view.ScrollTo(ctx, options, &board, {232, 140});
  EXPECT_FALSE(view.HasViewSnapshot());
  EXPECT_EQ(DifferFromFullPaint(), 0);
}

TEST_F(BoardViewTest, PaintLockedScrollKeepsThePicture) {
  AddMixedBoard();
  ctx.MainScrollPos = {0, 0};
  view.Paint(ctx, options, &board);
  const QImage before = view.Frame().copy();
  ctx.PaintLocked = true;
  ctx.MainScrollPos = {5, 5};
  view.ScrollTo(ctx, options, &board, {0, 0});
  EXPECT_EQ(view.Frame(), before);
}

TEST_F(BoardViewTest, GridRunsOnAcrossTheTiles) {
  // No object: the frame must be the grid of one picture of the whole view,
  // with no seam where the view's tiles meet.
  ctx.ViewZoom = 0.0137;
  ctx.GridPitch = 12700;
  ctx.UserOrigin = {31000, -77000};
  ctx.MainScrollPos = {413, 261};
  options.Grid.Visible = true;
  options.Grid.Marking = 3;
  const QSize box(RoundHalfEven(board.Width * ctx.ViewZoom + 1),
                  RoundHalfEven(board.Height * ctx.ViewZoom + 1));
  ctx.Antialiasing = true;
  for (bool dots : {false, true}) {
    SCOPED_TRACE(dots);
    options.Grid.Dots = dots;
    QImage want(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied);
    want.fill(ToQColor(ctx.LayerColors[0]));
    PaintGrid(ctx, options.Grid, want, ctx.UserOrigin, want.size(), ctx.MainScrollPos, want.rect());
    PaintOutsideBoard(want, QRect(QPoint(-ctx.MainScrollPos.X, -ctx.MainScrollPos.Y), box),
                      ctx.ContrastColor, want.rect());
    EXPECT_EQ(PaintMain(), want);
  }
}

TEST_F(BoardViewTest, DirtyRepaintAcrossTileCornersEqualsFullPaint) {
  AddMixedBoard();
  PutTileCornerAt39And123();
  const QRect rects[] = {QRect(29, 113, 20, 20), QRect(38, 0, 2, 250), QRect(0, 122, 400, 2),
                         QRect(290, 100, 10, 40)};
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    ctx.Antialiasing = pc.Antialiasing;
    const QImage full = PaintMain().copy();
    for (const QRect& r : rects) {
      SCOPED_TRACE(std::to_string(r.x()) + "," + std::to_string(r.y()));
      EXPECT_EQ(RepaintDiffers(full, r), 0);
    }
  }
}

TEST_F(BoardViewTest, SmallRepaintsOfTinyObjectsEqualFullPaint) {
  // At a fifth of a pixel per 0.1 mm every track is a hairline drawn one
  // pixel wide, the case where shapes reach farthest beyond their bounds.
  AddMixedBoard();
  // Hairlines: their bounds are 0.02 mm wide, their stroke one pixel.
  std::mt19937 lines(9);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(lines); };
  for (int i = 0; i < 40; ++i) {
    AddTrack(uint8_t(1 + i % 7), 0.0, {{u(1, 39), -u(1, 24)}, {u(1, 39), -u(1, 24)}});
  }
  ctx.ViewZoom = 0.0005;
  ctx.MainScrollPos = {0, 0};
  std::mt19937 rnd(5);
  std::uniform_int_distribution<int> x(-5, 215);
  std::uniform_int_distribution<int> y(-5, 135);
  std::uniform_int_distribution<int> side(1, 9);
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    ctx.Antialiasing = pc.Antialiasing;
    const QImage full = PaintMain().copy();
    for (int i = 0; i < 150; ++i) {
      const QRect r(x(rnd), y(rnd), side(rnd), side(rnd));
      SCOPED_TRACE(std::to_string(r.x()) + "," + std::to_string(r.y()));
      EXPECT_EQ(RepaintDiffers(full, r), 0);
    }
  }
}

TEST_F(BoardViewTest, RepaintsInsideAndOutsideALargeRingEqualFullPaint) {
  // Rings are left out of repaints inside their hole or beyond their outer
  // edge; the pixels there must still be the full picture's, with the ring
  // on the plane's layer cutting its clearance and a selected ring's centre
  // mark in the hole.
  ctx.AutoGroundPlane[LayerC1] = true;
  options.Grid.Visible = true;
  TObjektPtr ring = NewObjekt();
  InitCircle(*ring, {200000, -125000}, 100000, 98000, LayerC1);
  ring->Clearance = 3000;
  Add(std::move(ring));
  TObjektPtr thin = NewObjekt();
  InitCircle(*thin, {150000, -100000}, 60000, 59900, LayerS1);
  thin->Spokes = 10000;
  thin->Width = 200000;
  Add(std::move(thin));
  AddTrack(LayerC1, 0.5, {{5, -5}, {35, -20}}, 0.3);
  // Rectangles just inside the big ring's hole, just outside it, across it,
  // inside the thin arc's hole, and at the selected ring's centre.
  const QRect rects[] = {QRect(196, 122, 6, 6),  QRect(105, 120, 3, 3),  QRect(290, 120, 6, 6),
                         QRect(95, 120, 4, 4),   QRect(303, 120, 3, 3),  QRect(200, 22, 2, 6),
                         QRect(140, 90, 20, 20), QRect(148, 38, 4, 4),   QRect(208, 95, 3, 3)};
  for (const TPainterCase& pc : BothPainters) {
    for (bool selected : {false, true}) {
      SCOPED_TRACE(std::string(pc.Name) + (selected ? " selected" : ""));
      ctx.Antialiasing = pc.Antialiasing;
      board.ObjektList[0]->Selected = selected;
      const QImage full = PaintMain().copy();
      for (const QRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.x()) + "," + std::to_string(r.y()));
        EXPECT_EQ(RepaintDiffers(full, r), 0);
      }
    }
  }
}

}  // namespace

// A repaint of many tiles finds each tile's objects in one walk over the
// cached bounds, one of a single tile asks the cache: after an object moved
// (its cache entry followed it) both give the same frame, with either painter
// and in the mirrored photo view (which always asks the cache).
TEST_F(BoardViewTest, RepaintOfManyTilesAfterAMoveEqualsTileByTile) {
  AddMixedBoard();
  PutTileCornerAt39And123();
  // The tiles' edges within the frame.
  std::vector<int> xs{0}, ys{0};
  for (int x = 39; x < ViewW; x += TBoardView::TilePx) xs.push_back(x);
  for (int y = 123; y < ViewH; y += TBoardView::TilePx) ys.push_back(y);
  xs.push_back(ViewW);
  ys.push_back(ViewH);
  // A pad well inside the view near the tiles' corner, to be moved by a few
  // pixels.
  TObjekt* pad = nullptr;
  for (auto& p : board.ObjektList) {
    if (p->Kind == PAD && !pad) pad = p.get();
  }
  ASSERT_NE(pad, nullptr);
  MoveObjekt(*pad, (100 + ctx.MainScrollPos.X) / ctx.ViewZoom - pad->Pos.X,
             -(150 + ctx.MainScrollPos.Y) / ctx.ViewZoom - pad->Pos.Y);
  view.Paint(ctx, options, &board);
  ASSERT_TRUE(view.Frame().rect().adjusted(20, 20, -20, -20).contains(view.ObjektScreenRect(ctx, pad)));
  for (const TPainterCase& pc : BothPainters) {
    for (const bool photo : {false, true}) {
      SCOPED_TRACE(testing::Message() << pc.Name << (photo ? ", photo view from below" : ""));
      ctx.Antialiasing = pc.Antialiasing;
      ctx.PhotoViewActive = ctx.PhotoViewBottom = photo;
      view.Paint(ctx, options, &board);
      TObjekt& moved = *pad;
      MoveObjekt(moved, 5000, -3000);
      view.ObjektChanged(ctx, &moved);
      view.PaintRect(ctx, options, &board, view.Frame().rect());
      const QImage whole = view.Frame().copy();
      for (std::size_t j = 0; j + 1 < ys.size(); ++j)
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) view.PaintRect(ctx, options, &board, QRect(QPoint(xs[i], ys[j]), QPoint(xs[i + 1] - 1, ys[j + 1] - 1)));
      EXPECT_TRUE(view.Frame() == whole);
      EXPECT_EQ(DifferFromFullPaint(), 0);
      MoveObjekt(moved, -5000, 3000);
    }
  }
  ctx.PhotoViewActive = ctx.PhotoViewBottom = false;
}
