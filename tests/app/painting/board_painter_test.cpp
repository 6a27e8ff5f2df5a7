/*
 * Checks the board painters by reading pixels back from the pictures they draw. A case typically
 * fills the fixture's board, sets ctx and options, paints into the view's frame and compares
 * single points or whole images. ctx.Antialiasing chooses between the two painters, and what must
 * hold for both is looped over BothPainters. ctx, options and board live as long as one test, so a
 * setting stays in force for later paints in it until set back. The helpers take millimetres with
 * y negative downwards, raw object fields hold 10000 units per millimetre, and the unscrolled view
 * shows 10 pixels per millimetre.
 */
#include "app/painting/board_painter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/painting/board_view.h"
#include "app/painting/paint_passes.h"
#include "model/geometry.h"
#include "model/objekt_geometry.h"
#include "model/render/agg_primitives.h"
#include "painting_fixture.h"
#include "platform/agg_renderer.h"
#include "platform/gdi_canvas.h"

using namespace painting_test;

namespace {

class BoardPainterTest : public TPaintFixture {
 protected:
  // Paints with either painter and gives the frame.
  QImage Paint(bool aa) {
    // The flag stays set after the call, so a later PaintMain in the same test uses the painter
    // chosen here.
    ctx.Antialiasing = aa;
    return PaintMain();
  }
  // Two crossing horizontal/vertical tracks on two layers; the crossing is
  // at (20 mm, -12 mm).
  void AddCrossing(uint8_t horizontal, uint8_t vertical) {
    // Both tracks are 2 mm wide, so they share the square from 19 to 21 mm and from -11 to -13 mm.
    // Cases sample slightly off its centre, at (20.05, -12.05).
    AddTrack(horizontal, 2.0, {{5, -12}, {35, -12}});
    AddTrack(vertical, 2.0, {{20, -3}, {20, -22}});
  }
};

// Which painter a case runs.
struct TPainterCase {
  const char* Name;
  bool Antialiasing;
};
// Name only goes into the failure trace, to tell which painter broke an expectation.
constexpr TPainterCase BothPainters[] = {{"anti-aliased", true}, {"plain", false}};

// Each row lists the layers from the first drawn to the last, so a later entry covers an earlier
// one. With layer 1 or 2 active, 3 comes before 1 and 4 before 2; with 3 or 4 active both pairs
// turn round. An active 5 or 6 moves behind 1 and 3 but stays below 2 and 4. Layer 7 ends every
// row.
TEST(LayerDrawOrder, ActiveSideIsDrawnLast) {
  struct TCase {
    uint8_t Active;
    std::array<uint8_t, 7> Order;
  };
  const TCase cases[] = {
      {1, {5, 6, 3, 1, 4, 2, 7}}, {2, {5, 6, 3, 1, 4, 2, 7}}, {3, {5, 6, 1, 3, 2, 4, 7}},
      {4, {5, 6, 1, 3, 2, 4, 7}}, {5, {1, 3, 6, 5, 2, 4, 7}}, {6, {1, 3, 5, 6, 2, 4, 7}},
      {7, {5, 6, 1, 3, 2, 4, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Active));
    TContext ctx;
    ctx.ActiveLayer = c.Active;
    EXPECT_EQ(GetLayerDrawOrder(ctx), c.Order);
  }
}

TEST_F(BoardPainterTest, NoBoardShowsTheBackgroundOnly) {
  ctx.LayerColors[0] = 0x204060;
  // A null board is valid input: the frame still gets its full size and the background colour,
  // entry 0 of LayerColors.
  view.Paint(ctx, options, nullptr);
  const QImage& img = view.Frame();
  ASSERT_EQ(img.size(), QSize(ViewW, ViewH));
  for (int y = 0; y < img.height(); y += 7) {
    for (int x = 0; x < img.width(); x += 7) ASSERT_EQ(PixelColor(img, x, y), 0x204060u);
  }
}

// The object list is emptied before the locked paint, so a paint that ran in spite of the lock
// would lose the track and differ from the saved picture.
TEST_F(BoardPainterTest, PaintLockedKeepsTheLastPicture) {
  AddTrack(LayerC1, 2.0, {{5, -5}, {30, -5}});
  // The deep copy keeps the reference apart from the view's own frame, which the next paint may
  // write to.
  const QImage before = PaintMain().copy();
  board.ObjektList.clear();
  ctx.PaintLocked = true;
  view.Paint(ctx, options, &board);
  EXPECT_EQ(view.Frame(), before);
}

TEST_F(BoardPainterTest, EachLayerShowsInItsOwnColour) {
  // Colours with different red and blue bytes, so that a byte-order slip shows.
  ctx.LayerColors = {0x000000, 0x1040F0, 0x2080E0, 0x30C0D0, 0x4000C0, 0x5020B0,
                     0x6060A0, 0x70A090, 0xD7D7D7, 0x18E060, 0x464646, 0xAAAAAA};
  for (uint8_t layer = 1; layer <= 7; ++layer) {
    // The tracks stand at x = 9, 14 and so on to 39 mm, 5 mm apart and 2 mm wide, so no layer
    // covers another and the drawing order plays no part.
    AddTrack(layer, 2.0, {{4.0 + 5 * layer, -5}, {4.0 + 5 * layer, -20}});
  }
  AddPad(LayerC1, 20, -22, 1.2, 0.4, true);  // through pad: plated-hole colour
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    const QImage img = Paint(pc.Antialiasing);
    for (uint8_t layer = 1; layer <= 7; ++layer) {
      SCOPED_TRACE(int(layer));
      const TColor want = ctx.LayerColors[layer];
      // The channels are compared one by one, so a failure tells at once whether red and blue have
      // been exchanged.
      const QColor q(img.pixel(PixelOf(ctx, 4.0 + 5 * layer, -12)));
      EXPECT_EQ(q.red(), ColorRed(want));
      EXPECT_EQ(q.green(), ColorGreen(want));
      EXPECT_EQ(q.blue(), ColorBlue(want));
    }
    // On the copper ring, clear of the hole.
    EXPECT_EQ(At(img, 20.9, -22), ctx.LayerColors[9]);
    // The drill radius is 0.4 mm, so the pad's centre lies in the hole and shows the background.
    // The ring point above is 0.9 mm out, between the drill and the outer radius of 1.2 mm.
    EXPECT_EQ(At(img, 20, -22), ctx.LayerColors[0]);
    EXPECT_EQ(At(img, 2, -2), ctx.LayerColors[0]);
  }
}

TEST_F(BoardPainterTest, ActiveSideLiesOnTop) {
  AddCrossing(LayerC2, LayerC1);
  // The short inner track covers the crossing as well, so three layers compete for the sampled
  // point. It must stay hidden unless its own layer is active.
  AddTrack(LayerI1, 2.0, {{20, -12}, {20, -12.5}});
  const auto state = ListState(board.ObjektList);
  struct TCase {
    uint8_t Active;
    uint8_t OnTop;
  };
  // A layer other than copper can decide the order too: active S1 lifts C1, the copper of its
  // side, while the active outline leaves C2 above C1.
  const TCase cases[] = {{LayerC1, LayerC1}, {LayerS1, LayerC1}, {LayerC2, LayerC2},
                         {LayerOutline, LayerC2}, {LayerI1, LayerI1}};
  for (const TPainterCase& pc : BothPainters) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(pc.Name) + " active " + std::to_string(c.Active));
      ctx.ActiveLayer = c.Active;
      const QImage img = Paint(pc.Antialiasing);
      EXPECT_EQ(At(img, 20.05, -12.05), ctx.LayerColors[c.OnTop]);
      // Away from the crossing each track keeps its colour.
      EXPECT_EQ(At(img, 8, -12), ctx.LayerColors[LayerC2]);
      EXPECT_EQ(At(img, 20, -20), ctx.LayerColors[LayerC1]);
    }
  }
  // Raising a layer must be a matter of drawing order alone. Sorting or changing the board's list
  // to get the effect would show here.
  EXPECT_EQ(StateDifference(ListState(board.ObjektList), state), "");
}

// With C1 or C2 active, the I1 track would normally lie under the C1 one. The selection colour at
// the crossing therefore proves that selected objects are drawn after the layers and not within
// their own.
TEST_F(BoardPainterTest, SelectedObjectLiesOverEveryLayer) {
  AddTrack(LayerC1, 2.0, {{5, -12}, {35, -12}});
  TObjekt& inner = AddTrack(LayerI1, 2.0, {{20, -3}, {20, -22}});
  inner.Selected = true;
  ctx.SelectionColor = 0xFF00FF;
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    for (uint8_t active : {LayerC1, LayerC2, LayerI2}) {
      ctx.ActiveLayer = active;
      EXPECT_EQ(At(Paint(pc.Antialiasing), 20.05, -12.05), 0xFF00FFu);
    }
  }
}

TEST_F(BoardPainterTest, HiddenLayerIsNotPainted) {
  AddTrack(LayerC2, 2.0, {{5, -12}, {35, -12}});
  // LayerVisible is indexed from 0 by layer number minus one, whereas LayerColors is indexed by
  // the layer number itself, with the background at 0.
  board.LayerVisible[LayerC2 - 1] = 0;
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    EXPECT_EQ(At(Paint(pc.Antialiasing), 20, -12), ctx.LayerColors[0]);
  }
}

TEST_F(BoardPainterTest, ClearanceCutsTheGroundPlane) {
  ctx.AutoGroundPlane[LayerC1] = true;
  // A 1 mm track with 0.5 mm clearance: copper to 0.5 mm from the axis, the
  // gap to 1 mm, the plane beyond.
  AddTrack(LayerC1, 1.0, {{5, -12}, {35, -12}}, 0.5);
  const TColor plane = GroundPlaneColor(ctx, LayerC1);
  // If plane and background had the same colour, the checks for gap and plane below could not be
  // told apart, so the test stops here.
  ASSERT_NE(plane, ctx.LayerColors[0]);
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    const QImage img = Paint(pc.Antialiasing);
    EXPECT_EQ(At(img, 20, -12), ctx.LayerColors[LayerC1]);
    // This point is 0.75 mm from the axis, in the middle of the gap between 0.5 and 1 mm. The
    // point at -13.25 is 1.25 mm away and already on the plane.
    EXPECT_EQ(At(img, 20, -12.75), ctx.LayerColors[0]);
    EXPECT_EQ(At(img, 20, -11.25), ctx.LayerColors[0]);
    EXPECT_EQ(At(img, 35.75, -12), ctx.LayerColors[0]);  // round end
    EXPECT_EQ(At(img, 36.25, -12), plane);
    EXPECT_EQ(At(img, 20, -13.25), plane);
    EXPECT_EQ(At(img, 2, -2), plane);
  }
}

TEST_F(BoardPainterTest, UpperPlaneGapShowsTheLowerPlane) {
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.AutoGroundPlane[LayerC2] = true;
  ctx.ActiveLayer = LayerC1;  // C2's plane first, C1's over it
  AddTrack(LayerC1, 1.0, {{5, -12}, {35, -12}}, 0.5);
  const TColor lower = GroundPlaneColor(ctx, LayerC2);
  const TColor upper = GroundPlaneColor(ctx, LayerC1);
  ctx.Antialiasing = true;
  QImage img = PaintMain();
  // The clearance of the C1 track cuts only the plane of its own layer. The C2 plane has no object
  // to avoid here, so it shows through the gap.
  EXPECT_EQ(At(img, 20, -12.75), lower);
  EXPECT_EQ(At(img, 20, -16), upper);
  // Only the active layer's plane, not composed: the gap shows the board.
  options.AllGroundPlanes = false;
  img = PaintMain();
  EXPECT_EQ(At(img, 20, -12.75), ctx.LayerColors[0]);
  EXPECT_EQ(At(img, 20, -16), upper);
}

// At 10 pixels per millimetre the pad's radius is 5 pixels and the drill's 4.8. Unshrunk, the hole
// would leave the pixel between 4 and 5 only a fifth covered by copper.
TEST_F(BoardPainterTest, AnOneUnitLargerPadKeepsAPixelOfCopper) {
  // Outer radius 0.5 mm, drill 0.48 mm: 0.2 px of copper, the hole is
  // shrunk so that one pixel stays.
  AddPad(LayerC1, 20, -12, 0.5, 0.48, false);
  const QImage img = Paint(true);
  const QPoint c = PixelOf(ctx, 20, -12);
  EXPECT_EQ(PixelColor(img, c.x(), c.y()), ctx.LayerColors[0]);
  // The pixel just inside the pad's edge (4.5 px from the centre) is copper.
  const QColor ring(img.pixel(c.x() + 4, c.y()));
  const QColor copper = ToQColor(ctx.LayerColors[LayerC1]);
  // Anti-aliasing mixes the edge pixel with its surroundings, so only more than half of the
  // copper's blue is asked for, not the exact colour.
  EXPECT_GT(ring.blue(), copper.blue() / 2);
}

TEST_F(BoardPainterTest, MaskOnlyZoneAndThroughPadOrderDiffersBetweenPainters) {
  // The zone's left edge runs through the pad's middle.
  AddPad(LayerC1, 20, -12, 2.0, 0.3, true);
  TObjekt& zone = AddZone(LayerC1, {{20, -5}, {30, -5}, {30, -20}, {20, -20}});
  zone.MaskOnly = true;
  // Guards the setup: if the zone did not count as mask-only, the comparison below would be about
  // ordinary zones.
  ASSERT_TRUE(IsMaskOnlyZone(zone));
  const TColor pad = ctx.LayerColors[9];
  // Anti-aliased: mask-only zones after the through pads, the edge shows.
  EXPECT_NE(At(Paint(true), 20.02, -11), pad);
  // Plain: the pad covers the zone's edge.
  EXPECT_EQ(At(Paint(false), 20.02, -11), pad);
}

TEST_F(BoardPainterTest, SamePictureWhateverPartIsRepainted) {
  // A board of every kind, a plane with thermals, grid, a single selection
  // (handles), DRC marks and a hidden layer; repainting any rectangle of
  // another picture must give the full picture's pixels there.
  ctx.AutoGroundPlane[LayerC2] = true;
  ctx.ActiveLayer = LayerC2;
  options.Grid.Visible = true;
  options.Grid.Marking = 4;
  options.DrcPanelVisible = true;
  // A fixed seed repeats the board from run to run. The exact coordinates may differ between
  // standard libraries, so nothing below relies on them; the expected picture is painted from the
  // same board.
  std::mt19937 rnd(7);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rnd); };
  for (int i = 0; i < 60; ++i) {
    const uint8_t layer = uint8_t(1 + i % 7);
    AddTrack(layer, u(0.2, 1.5), {{u(1, 39), -u(1, 24)}, {u(1, 39), -u(1, 24)}, {u(1, 39), -u(1, 24)}},
             u(0, 0.6));
  }
  for (int i = 0; i < 20; ++i) {
    // Even i goes to C2 and odd i to C1. Thermals fall on multiples of 4, which are even, so they
    // land on C2, the layer that has the automatic ground plane.
    TObjekt& p = AddPad(i % 2 ? LayerC1 : LayerC2, u(2, 38), -u(2, 23), u(0.5, 1.2), 0.3, i % 3 == 0,
                        uint8_t(1 + i % 9));
    p.Clearance = 3000;
    p.Thermal = i % 4 == 0;
  }
  TObjekt& zone = AddZone(LayerC2, {{3, -3}, {15, -4}, {14, -14}, {5, -12}});
  zone.Clearance = 4000;
  TObjekt& hatched = AddZone(LayerC1, {{22, -14}, {36, -15}, {34, -23}, {24, -22}});
  hatched.Thermal = true;
  TObjekt& mask = AddZone(LayerC1, {{30, -2}, {38, -2}, {38, -8}, {30, -8}});
  mask.MaskOnly = true;
  TObjektPtr circle = NewObjekt();
  InitCircle(*circle, {250000, -60000}, 40000, 35000, LayerS1);
  circle->Spokes = 30000;
  circle->Width = 250000;
  Add(std::move(circle));
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {120000, -200000}, 20000, 30000, LayerC2);
  smd->Clearance = 3000;
  Add(std::move(smd));
  TObjektPtr text = NewObjekt();
  InitText(*text, {60000, -180000}, "Korvane 42", 0, 25000, 2500, 1, LayerS1, false, false);
  // The strokes are made from the text set by InitText, so this call has to follow it. It also has
  // to come before the move, after which the local pointer must not be used.
  TextToStrokes(ctx, *text, false);
  Add(std::move(text));
  board.ObjektList[3]->Selected = true;  // one selected track: its handles
  board.LayerVisible[LayerS2 - 1] = 0;
  TDrcError mark;
  mark.Left = 100000;
  mark.Right = 160000;
  mark.Top = -120000;
  mark.Bottom = -80000;
  mark.Layer = 1;
  // The list holds the address of a local, so mark must outlive every paint that follows. Its Top
  // is the smaller number, -120000, because y counts downwards as negative.
  options.DrcMarks = {&mark};

  // Covers the whole view, a single pixel, a one pixel column and a thin band across the full
  // width. Three rectangles reach past the frame: one on the left, one at the right and bottom,
  // one at the bottom.
  const QRect rects[] = {QRect(0, 0, 400, 250), QRect(0, 0, 1, 1),      QRect(37, 41, 48, 48),
                         QRect(120, 90, 90, 60), QRect(350, 200, 80, 80), QRect(-10, 100, 30, 30),
                         QRect(200, 0, 1, 250),  QRect(0, 125, 400, 3),   QRect(250, 240, 12, 30)};
  struct TView {
    const char* Name;
    bool Scrolled, Transparent, PhotoBottom;
  };
  const TView views[] = {{"", false, false, false},
                         {" scrolled", true, false, false},
                         {" translucent", true, true, false},
                         {" bottom photo view", true, false, true}};
  for (const TPainterCase& pc : BothPainters) {
    for (const TView& v : views) {
      const bool scrolled = v.Scrolled;
      SCOPED_TRACE(std::string(pc.Name) + v.Name);
      ctx.Antialiasing = pc.Antialiasing;
      ctx.Transparency = v.Transparent;
      ctx.PhotoViewActive = ctx.PhotoViewBottom = v.PhotoBottom;
      // The second zoom gives 23 pixels per millimetre, so together with the odd scroll position
      // object edges fall on other parts of a pixel than in the plain view.
      ctx.ViewZoom = scrolled ? 0.0023 : 0.001;
      ctx.MainScrollPos = scrolled ? TIntPoint{217, 133} : TIntPoint{0, 0};
      const QImage full = PaintMain().copy();
      TPlatine empty;
      CopyPlatineFields(empty, board);
      // A new view for each setting starts without anything kept from the previous zoom or mode.
      // It needs the same size as the first, since pixels are compared at equal positions.
      TBoardView other;
      other.SetViewSize({ViewW, ViewH});
      for (const QRect& r : rects) {
        SCOPED_TRACE(std::to_string(r.x()) + "," + std::to_string(r.y()));
        // Repeated for each rectangle: the first one covers the whole view and would otherwise
        // leave the right picture behind, so the later rectangles would pass without painting
        // anything.
        other.Paint(ctx, options, &empty);  // something else in every pixel
        other.PaintRect(ctx, options, &board, r);
        // Cuts off what lies outside the frame, where pixel() has nothing to read. For example, x
        // = -10 with width 30 becomes columns 0 to 19.
        const QRect inside = r & full.rect();
        // Counting first gives one failure per rectangle with the size of the damage, instead of
        // one for each wrong pixel.
        int differ = 0;
        // QRect's bottom() and right() are the last row and column inside, hence the comparison
        // with <=.
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
          for (int x = inside.left(); x <= inside.right(); ++x) {
            if (other.Frame().pixel(x, y) != full.pixel(x, y)) ++differ;
          }
        }
        EXPECT_EQ(differ, 0);
      }
    }
  }
}

TEST_F(BoardPainterTest, MovedObjectRepaintEqualsFullRepaint) {
  ctx.AutoGroundPlane[LayerC1] = true;
  options.Grid.Visible = true;
  // Twelve upright tracks from x = 2 to 35 mm stand in the path of the slanted one, so each move
  // changes crossings, clearance gaps and the plane around them.
  for (int i = 0; i < 12; ++i) AddTrack(LayerC1, 0.8, {{2.0 + 3 * i, -3}, {2.0 + 3 * i, -22}}, 0.4);
  TObjekt& moved = AddTrack(LayerC1, 1.0, {{4, -10}, {30, -14}}, 0.5);
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    ctx.Antialiasing = pc.Antialiasing;
    // The partial repaints need a complete picture from the same painter to build on, otherwise
    // pixels outside their rectangle would still come from the other one.
    PaintMain();
    for (int step = 0; step < 3; ++step) {
      // The old rectangle must be taken before the move, as it cannot be asked for afterwards.
      // Without it in the union, the object's former place would keep its old picture.
      const QRect before = view.ObjektScreenRect(ctx, &moved);
      ASSERT_FALSE(before.isEmpty());
      // One step is 0.7 mm to the right and 0.3 mm down, 7 by 3 pixels. The object is not put back
      // for the second painter, which goes on from where the first one stopped.
      MoveObjekt(moved, 7000, -3000);
      // The view is told of the change before it is asked for the new rectangle and before it
      // paints, so both work with the object's new position.
      view.ObjektChanged(ctx, &moved);
      view.PaintRect(ctx, options, &board, before | view.ObjektScreenRect(ctx, &moved));
      const QImage partial = view.Frame().copy();
      // The reference comes from a view that has never painted before, so stale data in the
      // long-lived view cannot slip into both pictures.
      TBoardView fresh;
      fresh.SetViewSize({ViewW, ViewH});
      fresh.Paint(ctx, options, &board);
      EXPECT_EQ(partial, fresh.Frame());
    }
  }
}

TEST_F(BoardPainterTest, PaintingLeavesTheBoardAsItWas) {
  ctx.AutoGroundPlane[LayerC1] = true;
  ctx.InnerLayers = true;
  AddTrack(LayerC1, 1.0, {{4, -10}, {30, -14}}, 0.5).Selected = true;
  // Both points are equal, a track of no length. It is the kind of object a painter could be
  // tempted to tidy up while drawing.
  AddTrack(LayerC2, 1.0, {{4, -4}, {4, -4}});
  TObjekt& pad = AddPad(LayerC1, 10, -10, 1.0, 0.4, true);
  pad.Thermal = true;
  pad.Clearance = 3000;
  AddPad(LayerC2, 14, -10, 0.4, 0.4, false);  // hole only
  TObjekt& zone = AddZone(LayerC1, {{20, -3}, {30, -4}, {28, -10}});
  zone.Thermal = true;
  AddZone(LayerC2, {{20, -13}, {30, -14}, {28, -20}}).MaskOnly = true;
  TObjektPtr arc = NewObjekt();
  InitCircle(*arc, {150000, -150000}, 30000, 26000, LayerS1);
  arc->Spokes = 10000;
  arc->Width = 200000;
  Add(std::move(arc));
  TObjektPtr text = NewObjekt();
  InitText(*text, {200000, -200000}, "AB", 30, 20000, 2000, 1, LayerS2, true, false);
  TextToStrokes(ctx, *text, false);
  Add(std::move(text));
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {300000, -100000}, 15000, 25000, LayerC1);
  smd->SolderMask = true;
  Add(std::move(smd));
  // Taken once after the setup and compared after every mode, so a change made in one mode also
  // fails the modes that follow.
  const auto state = ListState(board.ObjektList);

  struct TMode {
    const char* Name;
    bool Aa, Photo, Bottom, Mask, Transparent;
  };
  const TMode modes[] = {{"aa", true, false, false, false, false},
                         {"plain", false, false, false, false, false},
                         {"aa photo top", true, true, false, false, false},
                         {"aa photo bottom", true, true, true, false, false},
                         {"plain photo bottom", false, true, true, false, false},
                         {"mask view", true, false, false, true, false},
                         {"transparent", true, false, false, false, true}};
  for (const TMode& m : modes) {
    SCOPED_TRACE(m.Name);
    ctx.Antialiasing = m.Aa;
    ctx.PhotoViewActive = m.Photo;
    ctx.PhotoViewBottom = m.Bottom;
    ctx.SolderMaskView = m.Mask;
    ctx.Transparency = m.Transparent;
    // Some modes draw in other colours than the table's, so the table itself is checked as well as
    // the objects.
    const auto colours = ctx.LayerColors;
    PaintMain();
    // Takes the partial repaint path too, which could leave its own traces on the board.
    view.PaintRect(ctx, options, &board, QRect(50, 50, 100, 100));
    QImage target(200, 120, QImage::Format_ARGB32_Premultiplied);
    for (uint8_t mode : {ScreenMacroPreview, ScreenExportBitmap, ScreenDialogPreview}) {
      // Holds for one pass of the loop and then puts the old mode back, so the next PaintMain is
      // an ordinary view again. The images in target are not looked at, only the side effects
      // count.
      TScopedValue<uint8_t> screen(ctx.ScreenMode, mode);
      PaintView(ctx, options, &board, board.ObjektList, target);
    }
    EXPECT_EQ(StateDifference(ListState(board.ObjektList), state), "");
    EXPECT_EQ(ctx.LayerColors, colours);
  }
}

TEST_F(BoardPainterTest, BottomPhotoViewIsMirrored) {
  AddTrack(LayerC2, 2.0, {{5, -12}, {12, -12}});
  ctx.PhotoViewActive = true;
  ctx.PhotoViewBottom = true;
  ctx.LayerColors[0] = 0x167516;
  ctx.LayerColors[3] = 0x00BE00;
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    const QImage img = Paint(pc.Antialiasing);
    // Board 40 mm wide: x = 8 mm shows at 32 mm.
    EXPECT_EQ(At(img, 32, -12), ctx.PhotoCopperColor);
    // The track from 5 to 12 mm appears at 28 to 35 mm, so its unmirrored place has to be free of
    // copper. This catches a picture drawn both ways.
    EXPECT_NE(At(img, 8, -12), ctx.PhotoCopperColor);
  }
}

TEST_F(BoardPainterTest, DrcMarksOnlyWithThePanelAndOutsideThePhotoView) {
  TDrcError e;
  e.Left = 100000;
  e.Right = 200000;
  e.Top = -150000;
  e.Bottom = -50000;
  options.DrcMarks = {&e};
  ctx.LayerColors[7] = 0x00FFFF;
  auto hatched = [&](const QImage& img) {
    int n = 0;
    // The mark covers pixels 100 to 200 across and 50 to 150 down. Counting starts 10 pixels
    // inside, so the outline does not add to the hatching.
    for (int y = 60; y < 140; ++y) {
      for (int x = 110; x < 190; ++x) n += PixelColor(img, x, y) == 0x00FFFFu;
    }
    return n;
  };
  // Listing a mark is not enough: with the panel hidden nothing of it is drawn.
  EXPECT_EQ(hatched(Paint(true)), 0);
  options.DrcPanelVisible = true;
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    const QImage img = Paint(pc.Antialiasing);
    // One diagonal in eight pixels.
    EXPECT_NEAR(hatched(img), 80 * 80 / 8, 80);
    // The outline follows the rectangle, right and bottom edge left out.
    EXPECT_EQ(PixelColor(img, 100, 100), 0x00FFFFu);
    EXPECT_EQ(PixelColor(img, 199, 100), 0x00FFFFu);
    EXPECT_NE(PixelColor(img, 201, 100), 0x00FFFFu);
  }
  ctx.PhotoViewActive = true;
  // The panel is still switched on here, so it is the photo view alone that suppresses the marks.
  EXPECT_EQ(hatched(Paint(true)), 0);
}

TEST_F(BoardPainterTest, BlackWhiteRenderDrawsCopperOnly) {
  ctx.Antialiasing = false;
  ctx.BlackWhiteRender = true;
  AddPad(LayerC1, 20, -12, 1.0, 0.4, false);
  TDrcError e;
  e.Left = 0;
  e.Right = 400000;
  e.Top = -250000;
  e.Bottom = 0;
  options.DrcMarks = {&e};
  options.DrcPanelVisible = true;
  int hooks = 0;
  options.Hooks.OriginMarker = [&](TPaintScene&) { ++hooks; };
  options.Hooks.BauteilMarks = [&](TPaintScene&) { ++hooks; };
  QImage img(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied);
  // The objects are painted straight onto this canvas, so the black ground comes from the caller,
  // as does the board mapping set below.
  img.fill(Qt::black);
  {
    // The block ends the canvas's life before the pixels of img are read.
    TGdiCanvas canvas(&img);
    canvas.SetWorldTransform(painting::BoardMapping(ctx));
    PaintObjects(ctx, options, &board, board.ObjektList, canvas);
  }
  // The point lies inside the 0.4 mm drill radius, so white here means the pad was filled over its
  // hole.
  EXPECT_EQ(At(img, 20, -12), 0xFFFFFFu);  // no hole
  EXPECT_EQ(At(img, 5, -5), 0x000000u);    // no mark
  EXPECT_EQ(hooks, 0);
}

TEST_F(BoardPainterTest, ExportPictureIsTheViewsWithoutGrid) {
  ctx.AutoGroundPlane[LayerC2] = true;
  ctx.ActiveLayer = LayerC2;
  options.Grid.Visible = true;
  AddTrack(LayerC2, 1.5, {{5, -5}, {30, -20}}, 0.5);
  AddPad(LayerC2, 20, -10, 1.0, 0.4, true).Clearance = 2000;
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    ctx.Antialiasing = pc.Antialiasing;
    QImage exported(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied);
    {
      // The mode must be back to normal before the PaintMain calls below, hence the block. The
      // grid is on during the export, which has to leave it out by itself.
      TScopedValue<uint8_t> screen(ctx.ScreenMode, ScreenExportBitmap);
      PaintView(ctx, options, &board, board.ObjektList, exported);
    }
    options.Grid.Visible = false;
    const QImage viewed = PaintMain().copy();
    options.Grid.Visible = true;
    const QImage gridded = PaintMain().copy();
    // The plain painter's board margin is 2 px on the view, 1 unit elsewhere.
    const QRect inner(0, 0, ViewW - 2, ViewH - 2);
    // The view is painted tile by tile, the export in one piece: where an
    // anti-aliased edge runs across a tile's edge, the rasteriser's clipping
    // may move it by a 256th of a pixel, a level of one channel at most.
    int worst = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
      for (int x = inner.left(); x <= inner.right(); ++x) {
        const QRgb a = exported.pixel(x, y);
        const QRgb b = viewed.pixel(x, y);
        // Keeps the largest difference found in any colour channel; alpha is not compared.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    }
    EXPECT_LE(worst, pc.Antialiasing ? 1 : 0);
    // Makes sure the grid can be seen in the view at all. Otherwise an export with the grid in it
    // would match just as well.
    EXPECT_NE(gridded, viewed);
  }
}

TEST_F(BoardPainterTest, DialogPreviewIsShiftedAndHasNoGroundPlane) {
  ctx.AutoGroundPlane[LayerC1] = true;
  AddTrack(LayerC1, 2.0, {{10, -10}, {20, -10}});
  ctx.ScreenOffset = {50, 40};
  QImage preview(200, 120, QImage::Format_ARGB32_Premultiplied);
  TScopedValue<uint8_t> screen(ctx.ScreenMode, ScreenDialogPreview);
  PaintObjects(ctx, options, &board, board.ObjektList, preview);
  // (15 mm, -10 mm) is pixel (150, 100) of the board, (100, 60) here.
  EXPECT_EQ(PixelColor(preview, 100, 60), ctx.LayerColors[LayerC1]);
  // With the offset this is board pixel (60, 50), or (6 mm, -5 mm), clear of the track. The
  // background there shows that the automatic plane switched on above is left out.
  EXPECT_EQ(PixelColor(preview, 10, 10), ctx.LayerColors[0]);
}

TEST_F(BoardPainterTest, MacroPreviewShowsHiddenLayers) {
  board.LayerVisible[LayerS1 - 1] = 0;
  AddTrack(LayerS1, 2.0, {{10, -10}, {20, -10}});
  QImage preview(300, 200, QImage::Format_ARGB32_Premultiplied);
  TScopedValue<uint8_t> screen(ctx.ScreenMode, ScreenMacroPreview);
  PaintObjects(ctx, options, &board, board.ObjektList, preview);
  // The middle of the track, (15 mm, -10 mm), without any offset. The view would leave this hidden
  // layer out.
  EXPECT_EQ(PixelColor(preview, 150, 100), ctx.LayerColors[LayerS1]);
}

TEST_F(BoardPainterTest, TranslucentLayersAddUpOnADarkBackground) {
  ctx.Transparency = true;
  ctx.LayerColors[1] = 0x000080;
  ctx.LayerColors[3] = 0x0000A0;
  AddCrossing(LayerC2, LayerC1);
  const QImage img = Paint(true);
  // The sum is 0x120, more than a byte holds. It must stop at 0xFF and not wrap or carry into the
  // next channel.
  EXPECT_EQ(At(img, 20.05, -12.05), 0x0000FFu);  // 0x80 + 0xA0, saturated
  EXPECT_EQ(At(img, 8, -12), 0x0000A0u);
}

TEST_F(BoardPainterTest, HooksRunInPaintOrder) {
  std::vector<std::string> calls;
  options.Hooks.TemplateImage = [&](TPaintScene&) { calls.push_back("template"); };
  options.Hooks.RubberBands = [&](TPaintScene&) { calls.push_back("bands"); };
  options.Hooks.BauteilMarks = [&](TPaintScene&) { calls.push_back("marks"); };
  options.Hooks.MillingContours = [&](TPaintScene&) { calls.push_back("milling"); };
  options.Hooks.OriginMarker = [&](TPaintScene&) { calls.push_back("origin"); };
  // The view is painted tile by tile; each tile runs the hooks in the order.
  auto tileByTile = [&](const std::vector<std::string>& order) {
    // An empty list fails, as no hook would have run at all. So does a count that is not a
    // multiple of the order's length, which means some tile skipped or repeated a hook.
    if (calls.empty() || calls.size() % order.size() != 0) return false;
    for (size_t i = 0; i < calls.size(); ++i) {
      // Wraps round at the end of the order: with five hooks, call 5 must be the first hook again,
      // for the second tile.
      if (calls[i] != order[i % order.size()]) return false;
    }
    return true;
  };
  Paint(true);
  EXPECT_TRUE(tileByTile({"template", "marks", "bands", "milling", "origin"}));
  calls.clear();
  Paint(false);
  // The plain painter draws the origin before the rubber bands and milling contours, the
  // anti-aliased one after both.
  EXPECT_TRUE(tileByTile({"template", "marks", "origin", "bands", "milling"}));
}

TEST_F(BoardPainterTest, SingleSelectionFollowsThePaintedList) {
  AddTrack(LayerC1, 1.0, {{5, -5}, {30, -5}}).Selected = true;
  TObjekt& second = AddTrack(LayerC1, 1.0, {{5, -15}, {30, -15}});
  // Set to the opposite of what is expected, so that the true value can only come from the paint.
  ctx.SingleSelection = false;
  Paint(true);
  EXPECT_TRUE(ctx.SingleSelection);
  second.Selected = true;
  view.ObjektChanged(ctx, &second);
  // The repainted corner touches neither track. The flag must still follow the whole list and not
  // just what lies in the rectangle.
  view.PaintRect(ctx, options, &board, QRect(0, 0, 10, 10));
  EXPECT_FALSE(ctx.SingleSelection);
}

TEST_F(BoardPainterTest, SnapshotIsAFrameCopyUntilTheNextPaint) {
  AddTrack(LayerC1, 2.0, {{5, -5}, {30, -5}});
  PaintMain();
  EXPECT_FALSE(view.HasViewSnapshot());
  const QImage& snap = view.CaptureView();
  EXPECT_EQ(snap, view.Frame());
  // Comparing addresses, not contents, shows that the second call hands out the same image.
  EXPECT_EQ(&view.CaptureView(), &snap);  // kept, not taken again
  PaintMain();
  EXPECT_FALSE(view.HasViewSnapshot());
}

TEST_F(BoardPainterTest, SampleBoardPicture) {
  // Every kind of object on a board with a ground plane, for a person to
  // look at: board_painter_sample.png in the test's working folder.
  ctx.AutoGroundPlane[LayerC2] = true;
  ctx.ActiveLayer = LayerC2;
  options.Grid.Visible = true;
  AddTrack(LayerC2, 0.8, {{3, -3}, {12, -3}, {16, -7}, {16, -12}}, 0.4);
  AddTrack(LayerC1, 0.5, {{3, -20}, {20, -20}, {24, -16}}, 0.3).Autorouted = true;
  TObjekt& flat = AddTrack(LayerC2, 1.2, {{26, -3}, {36, -3}}, 0.4);
  flat.Form = 3;  // flat ends
  // The pads stand at x = 5, 8, 11 and 14 mm and take 1, 3, 5 and 7 as their last argument; only
  // the second one gets a thermal.
  for (int i = 0; i < 4; ++i) {
    TObjekt& p = AddPad(LayerC2, 5.0 + 3 * i, -9, 0.9, 0.4, true, uint8_t(1 + 2 * i));
    p.Clearance = 3000;
    p.Thermal = i == 1;
  }
  AddPad(LayerC2, 18, -9, 0.4, 0.4, false);  // hole without copper
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {240000, -100000}, 15000, 25000, LayerC2);
  smd->Clearance = 3000;
  Add(std::move(smd));
  AddZone(LayerC2, {{26, -6}, {36, -6}, {36, -12}, {26, -12}}).Clearance = 5000;
  TObjekt& hatch = AddZone(LayerC1, {{27, -14}, {37, -14}, {37, -22}, {27, -22}});
  hatch.Thermal = true;
  AddZone(LayerC1, {{20, -22}, {25, -22}, {25, -24}, {20, -24}}).MaskOnly = true;
  TObjektPtr ring = NewObjekt();
  InitCircle(*ring, {80000, -160000}, 25000, 21000, LayerS1);
  Add(std::move(ring));
  TObjektPtr arc = NewObjekt();
  InitCircle(*arc, {140000, -160000}, 25000, 22000, LayerOutline);
  arc->Spokes = 0;
  arc->Width = 180000;
  Add(std::move(arc));
  TObjektPtr text = NewObjekt();
  InitText(*text, {30000, -240000}, "Korvane", 0, 25000, 2500, 1, LayerS1, false, false);
  TextToStrokes(ctx, *text, false);
  Add(std::move(text));
  TObjekt& selected = AddTrack(LayerC2, 0.6, {{20, -12}, {24, -14}}, 0.3);
  selected.Selected = true;

  const QImage img = Paint(true);
  const QString path = QDir::current().absoluteFilePath("board_painter_sample.png");
  // Only the saving is checked, for instance that the folder can be written to. What the pictures
  // show is left to the eye.
  ASSERT_TRUE(img.save(path));
  EXPECT_TRUE(QFileInfo::exists(path));
  const QImage plain = Paint(false);
  ASSERT_TRUE(plain.save(QDir::current().absoluteFilePath("board_painter_sample_plain.png")));
  std::printf("sample pictures in %s\n", qPrintable(QDir::currentPath()));
}


TEST_F(BoardPainterTest, PlainPhotoViewUsesThePanelColours) {
  ctx.Antialiasing = false;
  ctx.PhotoViewActive = true;
  options.Photo.BoardColor = 0x167516;
  ctx.PhotoCopperColor = 0x00BE00;
  ctx.PhotoFinishColor = 0x14AADC;
  AddTrack(LayerC1, 2.0, {{5, -5}, {15, -5}});   // near copper, under the resist
  AddTrack(LayerC2, 2.0, {{5, -10}, {15, -10}});  // far copper, X-ray
  AddTrack(LayerS1, 2.0, {{5, -15}, {15, -15}});  // near silkscreen
  AddTrack(LayerOutline, 2.0, {{5, -20}, {15, -20}});
  AddPad(LayerC1, 25, -10, 1.5, 0.5, false);  // exposed finish, white hole
  const auto colours = ctx.LayerColors;
  const QImage img = PaintMain();
  EXPECT_EQ(At(img, 2, -2), 0x167516u);
  EXPECT_EQ(At(img, 10, -5), 0x00BE00u);
  // Each channel of the board colour is lowered by 20: 0x16, 0x75 and 0x16 become 2, 97 and 2.
  EXPECT_EQ(At(img, 10, -10), MakeColor(0x16 - 20, 0x75 - 20, 0x16 - 20));  // the board shade
  EXPECT_EQ(At(img, 10, -15), options.Photo.SilkColor);
  EXPECT_EQ(At(img, 10, -20), 0x000000u);
  EXPECT_EQ(At(img, 26, -10), 0x14AADCu);
  EXPECT_EQ(At(img, 25, -10), 0xFFFFFFu);
  // The photo colours must not be left behind in the layer table, or the next normal view would
  // use them.
  EXPECT_EQ(ctx.LayerColors, colours);
  // Without X-ray and silkscreen the far side and the print are gone.
  options.Photo.XRay = false;
  options.Photo.Silkscreen = false;
  const QImage bare = PaintMain();
  EXPECT_EQ(At(bare, 10, -10), 0x167516u);
  EXPECT_EQ(At(bare, 10, -15), 0x167516u);
}

TEST_F(BoardPainterTest, AntiAliasedPhotoViewShowsTheFarSideDarker) {
  ctx.PhotoViewActive = true;
  // The colour table of the photo view, top side.
  ctx.LayerColors[0] = 0x167516;
  ctx.LayerColors[1] = 0x00BE00;
  ctx.LayerColors[2] = 0xE6E6E6;
  ctx.LayerColors[3] = ctx.LayerColors[4] = ctx.LayerColors[5] = ctx.LayerColors[6] = 0x191919;
  ctx.LayerColors[7] = 0x000000;
  AddTrack(LayerC2, 2.0, {{5, -10}, {15, -10}});
  // At (10, -10) both tracks lie over each other. Darkening once per track would give 0x43 in the
  // middle channel instead of 0x5C.
  AddTrack(LayerC2, 2.0, {{10, -6}, {10, -14}});  // overlapping: still one shade
  AddTrack(LayerC1, 2.0, {{5, -3}, {15, -3}});
  const QImage img = Paint(true);
  // Board minus the hidden-side colour, channel by channel, not below 0.
  const TColor shade = MakeColor(0, 0x75 - 0x19, 0);
  EXPECT_EQ(At(img, 7, -10), shade);
  EXPECT_EQ(At(img, 10, -10), shade);
  EXPECT_EQ(At(img, 10, -3), 0x00BE00u);
  options.Photo.XRay = false;
  EXPECT_EQ(At(Paint(true), 7, -10), 0x167516u);
}


// The dirty repaint rests on this: an output clip changes which pixels are
// written, never their values.
TEST(AggOutputClip, WritesOnlyInsideWithTheUnclippedCoverage) {
  QImage whole(64, 48, QImage::Format_ARGB32_Premultiplied);
  QImage cut = whole;
  whole.fill(Qt::black);
  // A deep copy gives the second image pixels of its own, so drawing into one cannot reach the
  // other.
  cut = whole.copy();
  TAggPath path;
  path.MoveTo(3.3, 40.7);
  path.LineTo(60.1, 5.2);
  path.LineTo(20.6, 2.9);
  path.AddCircle(31.7, 25.1, 13.3);
  const QRect clip(17, 11, 19, 23);
  for (QImage* image : {&whole, &cut}) {
    TAggRenderer r;
    ASSERT_TRUE(r.Attach(*image));
    // The right and bottom limits are exclusive, but QRect's right() and bottom() are the last
    // pixels inside, so 1 is added: 35 and 33 become 36 and 34.
    if (image == &cut) r.SetOutputClip(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
    r.AddStroke(path, 2.7);
    r.Render({200, 90, 40, 255});
    // The second fill is half transparent and lies over the stroke, so blending with pixels
    // already written is compared too.
    r.FillNow(path, {10, 200, 90, 128});
  }
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Outside the clip the black fill must be untouched. Inside, edge pixels must match exactly,
      // which fails if shapes are cut before their coverage is worked out.
      const QRgb want = clip.contains(x, y) ? whole.pixel(x, y) : qRgb(0, 0, 0);
      ASSERT_EQ(cut.pixel(x, y), want) << x << "," << y;
    }
  }
  // An empty clip writes nothing.
  QImage none(8, 8, QImage::Format_ARGB32_Premultiplied);
  none.fill(Qt::black);
  TAggRenderer r;
  r.Attach(none);
  // Left and right are both 4, so the clip has no width although it is 4 pixels high.
  r.SetOutputClip(4, 4, 4, 8);
  TAggPath all;
  all.AddRect(0, 0, 8, 8);
  r.FillNow(all, {255, 255, 255, 255});
  EXPECT_EQ(none.pixel(4, 4), qRgb(0, 0, 0));
  r.ResetOutputClip();
  // The same fill now reaches the same pixel, which proves that the clip had held it back and that
  // resetting lifts it.
  r.FillNow(all, {255, 255, 255, 255});
  EXPECT_EQ(none.pixel(4, 4), qRgb(255, 255, 255));
}


TEST_F(BoardPainterTest, TrueTypeTextShowsInBothPainters) {
  TObjektPtr t = NewObjekt();
  t->Kind = TTFTEXT;
  t->Layer = LayerS1;
  t->Pos = {50000, -50000};
  t->Size = {300000, -100000};
  t->Width = 40000;  // 4 mm, 40 pixels
  t->Text = "HHHHHH";
  Add(std::move(t));
  for (const TPainterCase& pc : BothPainters) {
    SCOPED_TRACE(pc.Name);
    const QImage img = Paint(pc.Antialiasing);
    int ink = 0;
    for (int y = 40; y < 110; ++y) {
      // Only pixels in the full layer colour count; softened edges do not. The limit of 200 is low
      // for six letters 40 pixels high, because the glyphs depend on the font at hand.
      for (int x = 40; x < 320; ++x) ink += PixelColor(img, x, y) == ctx.LayerColors[LayerS1];
    }
    EXPECT_GT(ink, 200);
  }
}

}  // namespace
