/*
 * Checks that a whole board can be moved so that its chosen origin lies on the lower left corner,
 * and put back without change. The fixture builds one board with a pad, an SMD pad, a track and a
 * text that owns a stroke. The tests call ShiftToCamOrigin and ShiftFromCamOrigin directly, or let
 * a TCamOriginShift do both: its constructor shifts and its destructor restores, so the restored
 * state can be checked only after its block has ended.
 */
#include "model/cam_origin.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"

namespace {

class CamOrigin : public ::testing::Test {
 protected:
  CamOrigin() {
    ctx.BoardWidth = 1000000;
    ctx.BoardHeight = 800000;
    // The expected shift is the lower left corner minus this origin: (0 - 100000, -800000 +
    // 300000) = (-100000, -500000). Board coordinates have y = 0 at the top edge and negative
    // values below it.
    ctx.UserOrigin = {100000, -300000};
    auto pad = NewObjekt();
    InitPad(*pad, MakeFloatPoint(100000, -300000), LayerC1, 8000, 4000, PadSquare);
    list.push_back(std::move(pad));
    auto smd = NewObjekt();
    InitSmdPad(*smd, MakeFloatPoint(200000, -250000), 10000, 6000, LayerC1);
    list.push_back(std::move(smd));
    auto track = NewObjekt();
    InitTrack(*track, 2000, LayerC2);
    AddPoint(*track, MakeFloatPoint(150000, -310000));
    AddPoint(*track, MakeFloatPoint(12345.678f, -98765.43f));  // off the unit grid
    list.push_back(std::move(track));
    auto text = NewObjekt();
    InitText(*text, MakeFloatPoint(300000, -400000), "A", 0, 10000, 1, 1, LayerS1, false, false);
    auto stroke = NewObjekt();
    InitTrack(*stroke, 1500, LayerS1);
    AddPoint(*stroke, MakeFloatPoint(300000, -400000));
    AddPoint(*stroke, MakeFloatPoint(303333.3f, -390000));
    text->Strokes.push_back(std::move(stroke));
    list.push_back(std::move(text));
  }
  // Every coordinate of the board, strokes included, bit for bit.
  std::vector<TFloatPoint> Coordinates() const {
    std::vector<TFloatPoint> r;
    // A lambda with a deduced type cannot name itself, so it is handed in as self to reach nested
    // strokes.
    auto add = [&](const TObjekt& p, auto&& self) -> void {
      r.push_back(p.Pos);
      r.push_back(p.Size);
      r.insert(r.end(), p.Points.begin(), p.Points.end());
      for (const auto& s : p.Strokes) self(*s, self);
    };
    for (const auto& p : list) add(*p, add);
    return r;
  }
  TContext ctx;
  TObjektList list;
};

TEST_F(CamOrigin, OriginIsTheUserOriginOrTheLowerLeftCorner) {
  EXPECT_EQ(GetCamOrigin(ctx), (TIntPoint{100000, -300000}));
  ctx.CamOrigin = false;
  EXPECT_EQ(GetCamOrigin(ctx), (TIntPoint{0, -800000}));
}

TEST_F(CamOrigin, ShiftPutsTheUserOriginOnTheLowerLeftCorner) {
  ShiftToCamOrigin(ctx, list);
  // The pad sat on the user origin.
  EXPECT_EQ(list[0]->Pos, MakeFloatPoint(0, -800000));
  // The corner 8000 left of and above the centre is stored as an absolute point, so it has to move
  // along with Pos.
  EXPECT_EQ(list[0]->Points[0], MakeFloatPoint(-8000, -800000 + 8000));
  EXPECT_EQ(ObjektCenter(ctx, *list[1]), MakeFloatPoint(100000, -750000));
  EXPECT_EQ(list[2]->Points[0], MakeFloatPoint(50000, -810000));
  EXPECT_EQ(list[3]->Pos, MakeFloatPoint(200000, -900000));
  EXPECT_EQ(list[3]->Strokes[0]->Points[0], MakeFloatPoint(200000, -900000));
  ShiftFromCamOrigin(ctx, list);
  EXPECT_EQ(list[0]->Pos, MakeFloatPoint(100000, -300000));
  EXPECT_EQ(list[3]->Strokes[0]->Points[0], MakeFloatPoint(300000, -400000));
}

TEST_F(CamOrigin, NothingMovesWithoutTheSetting) {
  ctx.CamOrigin = false;
  const auto before = Coordinates();
  ShiftToCamOrigin(ctx, list);
  EXPECT_EQ(Coordinates(), before);
  {
    TCamOriginShift shift(ctx, list);
    EXPECT_EQ(Coordinates(), before);
  }
  EXPECT_EQ(Coordinates(), before);
}

TEST_F(CamOrigin, GuardPutsEverythingBackExactlyAlsoWhenTheOutputThrows) {
  const auto before = Coordinates();
  try {
    TCamOriginShift shift(ctx, list);
    EXPECT_EQ(list[0]->Pos, MakeFloatPoint(0, -800000));
    // Unwinding destroys the guard before the handler is entered, so the comparison after the
    // catch sees the restored board.
    throw std::runtime_error("disk full");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Coordinates(), before);
  // A large origin: moving off the unit grid there and back would round.
  ctx.UserOrigin = {7654321, -3210987};
  {
    // The shift is now (-7654321, 2410987). The track's x of 12345.678 becomes about -7641975.3,
    // where floats lie 0.5 apart, so adding the shift back could not return the old value.
    TCamOriginShift shift(ctx, list);
    EXPECT_NE(Coordinates(), before);
  }
  EXPECT_EQ(Coordinates(), before);
}

}  // namespace

namespace {

// Timers look at TemporaryChanges before they save or paint.
TEST(CamOriginShiftMark, MarksTheBoardWhileShifted) {
  TContext ctx;
  TObjektList list;
  {
    // An empty list is enough here, because the mark follows the life of the guard and not the
    // objects moved.
    TCamOriginShift shift(ctx, list);
    EXPECT_EQ(ctx.TemporaryChanges, 1);
  }
  EXPECT_EQ(ctx.TemporaryChanges, 0);
}

}  // namespace
