/*
 * Checks the operations on a project's list of boards: creating, naming, selecting, copying,
 * deleting, moving and changing properties. The context holds the working state of the current
 * board only, and each board has a record into which that state is stored when another board is
 * selected and from which it is loaded again. Most expectations therefore compare context and
 * record around a switch, or follow raw object pointers to see that links stay within one board.
 * Hooks stand for the user interface; the tests use them to log calls, alter state or throw.
 */
#include "model/board_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/undo.h"

namespace {

// Compares addresses, not contents, so an equal copy of an object does not count as owned.
bool Owns(const TObjektList& list, const TObjekt* p) {
  return std::any_of(list.begin(), list.end(), [&](const TObjektPtr& o) { return o.get() == p; });
}

std::vector<std::string> Names(const TProjekt& p) {
  std::vector<std::string> names;
  // Goes through the board's name and not the tab text, so the blank at the end of each tab does
  // not show up in the expected lists.
  for (const TBoardPtr& b : p.BoardList) names.push_back(BoardName(*b));
  return names;
}

// Every field of the record but the object list.
void ExpectSameRecord(const TPlatine& a, const TPlatine& b) {
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.AutoGroundPlane, b.AutoGroundPlane);
  EXPECT_EQ(a.GridPitch, b.GridPitch);
  EXPECT_EQ(a.Zoom, b.Zoom);
  EXPECT_EQ(a.ScrollX, b.ScrollX);
  EXPECT_EQ(a.ScrollY, b.ScrollY);
  EXPECT_EQ(a.ActiveLayer, b.ActiveLayer);
  EXPECT_EQ(a.LayerVisible, b.LayerVisible);
  EXPECT_EQ(a.Vorlage1Shown, b.Vorlage1Shown);
  EXPECT_EQ(a.Vorlage2Shown, b.Vorlage2Shown);
  EXPECT_EQ(a.Vorlage1File, b.Vorlage1File);
  EXPECT_EQ(a.Vorlage2File, b.Vorlage2File);
  EXPECT_EQ(a.Vorlage1Dpi, b.Vorlage1Dpi);
  EXPECT_EQ(a.Vorlage2Dpi, b.Vorlage2Dpi);
  EXPECT_EQ(a.Vorlage1OffsetX, b.Vorlage1OffsetX);
  EXPECT_EQ(a.Vorlage2OffsetX, b.Vorlage2OffsetX);
  EXPECT_EQ(a.Vorlage1OffsetY, b.Vorlage1OffsetY);
  EXPECT_EQ(a.Vorlage2OffsetY, b.Vorlage2OffsetY);
  EXPECT_EQ(a.Vorlage1Color, b.Vorlage1Color);
  EXPECT_EQ(a.Vorlage2Color, b.Vorlage2Color);
  EXPECT_EQ(a.OriginX, b.OriginX);
  EXPECT_EQ(a.OriginY, b.OriginY);
  EXPECT_EQ(a.InnerLayers, b.InnerLayers);
}

// A record with no field at its new-board value.
void FillOddRecord(TPlatine& r) {
  r.Width = 1234567;
  r.Height = 765432;
  r.AutoGroundPlane = {1, 0, 1, 0, 1, 1, 0};
  r.GridPitch = 6350.0;
  r.Zoom = 0.0042;
  r.ScrollX = 321;
  r.ScrollY = 654;
  r.ActiveLayer = LayerC1;
  r.LayerVisible = {1, 0, 1, 0, 1, 1, 1};
  r.Vorlage1Shown = 1;
  r.Vorlage2Shown = 1;
  r.Vorlage1File = "top.bmp";
  r.Vorlage2File = "bottom.bmp";
  r.Vorlage1Dpi = 300;
  r.Vorlage2Dpi = 1200;
  r.Vorlage1OffsetX = 11;
  r.Vorlage2OffsetX = 12;
  r.Vorlage1OffsetY = 13;
  r.Vorlage2OffsetY = 14;
  r.Vorlage1Color = 0x0000FF;
  r.Vorlage2Color = 0xFF0000;
  r.OriginX = 5000;
  r.OriginY = -6000;
  r.InnerLayers = 1;
}

// Gives the context a working state unlike any new board's.
void SetOddWorkingState(TContext& ctx) {
  ctx.BoardWidth = 1234567;
  ctx.BoardHeight = 765432;
  // Indexed by the layer number itself, so slot 0 belongs to no layer. The seven entries of the
  // record start at layer 1, one place lower.
  ctx.AutoGroundPlane = {false, true, false, true, false, true, true, false};
  ctx.GridPitch = 6350.0;
  ctx.ViewZoom = 0.0042;
  ctx.MainScrollPos = {321, 654};
  ctx.ActiveLayer = LayerC1;
  ctx.InnerLayers = true;
  ctx.UserOrigin = {5000, -6000};
}

// Plain pointers to objects owned by the list they were added to; each is valid only until its
// object is deleted from there.
struct TLinked {
  TObjekt* padA;
  TObjekt* padB;
  TObjekt* track;
};

// Appends two pads joined by an autorouted track, with links both ways between the pads and the
// track's route ends set. Pad A is on an outer layer and pad B on an inner one, so switching the
// inner layers off breaks every kind of reference at once.
TLinked AddLinked(TObjektList& list) {
  TObjektPtr a = NewObjekt();
  InitPad(*a, {100000, -100000}, LayerC2, 8000, 4000, PadRound);
  TObjektPtr b = NewObjekt();
  InitPad(*b, {300000, -100000}, LayerI1, 8000, 4000, PadSquare);
  TObjektPtr t = NewObjekt();
  InitTrack(*t, 4000, LayerC2);
  AppendPoint(*t, {100000, -100000});
  AppendPoint(*t, {300000, -100000});
  // Taken before the owners are moved into the list; moving an owning pointer leaves the object's
  // address as it is.
  TLinked l{a.get(), b.get(), t.get()};
  t->Autorouted = true;
  t->RouteStart = l.padA;
  t->RouteEnd = l.padB;
  l.padA->Links.push_back(l.padB);
  l.padB->Links.push_back(l.padA);
  // The order matters: the copy test expects pad A at 0, pad B at 1 and the track at 2.
  list.push_back(std::move(a));
  list.push_back(std::move(b));
  list.push_back(std::move(t));
  return l;
}

class BoardListTest : public ::testing::Test {
 protected:
  // Each new board becomes the current one, so the last name given is current afterwards.
  void AddBoards(std::initializer_list<const char*> names) {
    for (const char* n : names) NewBoard(ctx, projekt, n, 1600000, 1000000);
  }

  TContext ctx;
  TProjekt projekt;
};

// Runs for both origin settings. With the origin at the top left the record's Y is 0, otherwise it
// is minus the height, -800000 here.
TEST_F(BoardListTest, NewBoardHasTheDefaultsAndBecomesCurrentOnce) {
  int selected = 0;
  TBoardHooks hooks;
  hooks.BoardSelected = [&](TBoard&) { ++selected; };
  for (bool topLeft : {false, true}) {
    SCOPED_TRACE(topLeft);
    ctx.OriginTopLeft = topLeft;
    selected = 0;
    TBoard& b = NewBoard(ctx, projekt, "Board 1", 2000000, 800000, hooks);
    // Exactly one selection per new board, or the user interface would be refreshed twice.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(CurrentBoard(projekt), &b);
    EXPECT_EQ(b.TabText, "Board 1 ");
    EXPECT_EQ(BoardName(b), "Board 1");
    const TPlatine& r = b.Platine;
    EXPECT_EQ(r.Width, 2000000);
    EXPECT_EQ(r.Height, 800000);
    EXPECT_EQ(r.AutoGroundPlane, (std::array<uint8_t, 7>{}));
    EXPECT_EQ(r.GridPitch, 12700.0);
    EXPECT_EQ(r.Zoom, 0.001);
    EXPECT_EQ(r.ScrollX, 0);
    EXPECT_EQ(r.ScrollY, 0);
    EXPECT_EQ(r.ActiveLayer, 3);
    EXPECT_EQ(r.LayerVisible, (std::array<uint8_t, 7>{1, 1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(r.Vorlage1Dpi, 600);
    EXPECT_EQ(r.Vorlage2Color, 0x00FF00u);
    EXPECT_EQ(r.OriginX, 0);
    EXPECT_EQ(r.OriginY, topLeft ? 0 : -800000);
    EXPECT_EQ(r.InnerLayers, 0);
    EXPECT_TRUE(b.UndoList.empty() && b.RedoList.empty() && b.ZoomHistory.empty());
    // The working state is the new board's.
    EXPECT_EQ(ctx.BoardWidth, 2000000);
    EXPECT_EQ(ctx.UserOrigin, (TIntPoint{0, r.OriginY}));
    EXPECT_EQ(ctx.ActiveLayer, 3);
  }
  // Both rounds used the same name, so equal names are accepted and give separate boards.
  EXPECT_EQ(BoardCount(projekt), 2);
  EXPECT_EQ(projekt.BoardIndex, 1);
  EXPECT_FALSE(ctx.PaintLocked);
}

// Blanks and tabs are cut at both ends, and a tab text is the trimmed name plus one blank. Setting
// a name trims it first, so typed blanks do not add to that one.
TEST_F(BoardListTest, NamesAreTrimmedTabTexts) {
  EXPECT_EQ(TrimBoardName("  Board 7 \t "), "Board 7");
  EXPECT_EQ(TrimBoardName("   "), "");
  EXPECT_EQ(TabTextFor("X"), "X ");
  AddBoards({"A"});
  SetBoardName(*CurrentBoard(projekt), "  Main board  ");
  EXPECT_EQ(CurrentBoard(projekt)->TabText, "Main board ");
}

// Leaving board A must store the context into A's record, and returning must load it back. The
// stop at board B shows that its defaults really replaced the odd values, so the final match
// cannot come from a context that was never touched.
TEST_F(BoardListTest, SwitchingAwayAndBackRestoresTheWorkingState) {
  AddBoards({"A", "B"});
  ASSERT_TRUE(SelectBoard(ctx, projekt, 0));
  SetOddWorkingState(ctx);
  projekt.BoardList[0]->Platine.LayerVisible = {1, 0, 1, 1, 0, 0, 0};
  // The photo view shows every layer, but that must not unhide board A's.
  ctx.PhotoViewActive = true;
  ASSERT_TRUE(SelectBoard(ctx, projekt, 1));
  EXPECT_EQ(ctx.BoardWidth, 1600000);
  EXPECT_EQ(ctx.GridPitch, 12700.0);
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{0, -1000000}));
  EXPECT_FALSE(ctx.InnerLayers);
  ASSERT_TRUE(SelectBoard(ctx, projekt, 0));
  // A fresh context filled by the same helper serves as the expected state, so both sides use one
  // set of values.
  TContext expected;
  SetOddWorkingState(expected);
  EXPECT_EQ(ctx.BoardWidth, expected.BoardWidth);
  EXPECT_EQ(ctx.BoardHeight, expected.BoardHeight);
  EXPECT_EQ(ctx.AutoGroundPlane, expected.AutoGroundPlane);
  EXPECT_EQ(ctx.GridPitch, expected.GridPitch);
  EXPECT_EQ(ctx.ViewZoom, expected.ViewZoom);
  EXPECT_EQ(ctx.MainScrollPos, expected.MainScrollPos);
  EXPECT_EQ(ctx.ActiveLayer, expected.ActiveLayer);
  EXPECT_EQ(ctx.InnerLayers, expected.InnerLayers);
  EXPECT_EQ(ctx.UserOrigin, expected.UserOrigin);
  EXPECT_EQ(projekt.BoardList[0]->Platine.LayerVisible,
            (std::array<uint8_t, 7>{1, 0, 1, 1, 0, 0, 0}));
}

// Board B was added last and is current, so what the store hook writes has to land in the record
// at index 1 while A is being selected.
TEST_F(BoardListTest, SelectRunsTheHooksInOrderUnderThePaintLock) {
  AddBoards({"A", "B"});
  std::vector<std::string> calls;
  TBoardHooks hooks;
  hooks.ClearConnectionState = [&] { calls.push_back("clear"); };
  hooks.StoreView = [&](TPlatine& r) {
    calls.push_back("store");
    r.Vorlage1File = "kept.bmp";  // the template dialog's controls land in the record
    // This reaches the record only if the hook runs before the context is stored; in the other
    // order 77 and 88 would be missing there.
    ctx.MainScrollPos = {77, 88};  // the scroll box's positions reach the record
  };
  hooks.RestoreView = [&](const TPlatine&) { calls.push_back("restore"); };
  hooks.BoardSelected = [&](TBoard& b) {
    calls.push_back("selected " + BoardName(b) + (ctx.PaintLocked ? " locked" : ""));
  };
  // Repainting comes last and needs the lock released, whereas the selected hook still runs under
  // it.
  hooks.Repaint = [&] { calls.push_back(ctx.PaintLocked ? "paint locked" : "paint"); };
  ASSERT_TRUE(SelectBoard(ctx, projekt, 0, hooks));
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "store", "restore", "selected A locked",
                                             "paint"}));
  EXPECT_EQ(projekt.BoardList[1]->Platine.Vorlage1File, "kept.bmp");
  EXPECT_EQ(projekt.BoardList[1]->Platine.ScrollX, 77);
  EXPECT_EQ(projekt.BoardList[1]->Platine.ScrollY, 88);
  // One past the end and -1 are both refused.
  EXPECT_FALSE(SelectBoard(ctx, projekt, 2, hooks));
  EXPECT_FALSE(SelectBoard(ctx, projekt, -1, hooks));
  // An outer lock survives the selection.
  ctx.PaintLocked = true;
  SelectBoard(ctx, projekt, 1);
  EXPECT_TRUE(ctx.PaintLocked);
}

// The copy is compared field by field, then its objects are checked by address. A plain copy of
// the pointers would look right but tie the new board to the source's objects.
TEST_F(BoardListTest, CopyIsAnIdenticalBoardWhoseLinksStayInsideIt) {
  AddBoards({"Main", "Other"});
  ASSERT_TRUE(SelectBoard(ctx, projekt, 0));
  TBoard& source = *projekt.BoardList[0];
  FillOddRecord(source.Platine);
  RestoreBoardState(ctx, projekt);  // the record's values become the working state
  TLinked l = AddLinked(source.Platine.ObjektList);
  l.padB->Selected = true;
  // Gives the source a history, so the empty undo list of the copy means that the history was left
  // behind.
  PushUndoSnapshot(ctx, projekt);
  ASSERT_FALSE(source.UndoList.empty());
  // Cleared so that the flag seen below can only come from the copying.
  projekt.BoardModified = false;

  TBoard* copy = CopyBoard(ctx, projekt, BoardCopyPrefix(1));
  ASSERT_NE(copy, nullptr);
  // The copy goes to the end of the list, not next to its source.
  EXPECT_EQ(Names(projekt), (std::vector<std::string>{"Main", "Other", "Copy of Main"}));
  EXPECT_EQ(CurrentBoard(projekt), copy);
  EXPECT_TRUE(projekt.BoardModified);
  EXPECT_FALSE(ctx.PaintLocked);
  ExpectSameRecord(copy->Platine, source.Platine);
  EXPECT_EQ(ctx.BoardWidth, 1234567);
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{5000, -6000}));
  EXPECT_EQ(ctx.GridPitch, 6350.0);
  EXPECT_TRUE(copy->UndoList.empty() && copy->RedoList.empty() && copy->ZoomHistory.empty());

  const TObjektList& objs = copy->Platine.ObjektList;
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_TRUE(CheckLinks(objs));
  for (const TObjektPtr& o : objs) {
    // No object is shared between the boards, and every link of a copied object leads to an object
    // of the copy.
    EXPECT_FALSE(Owns(source.Platine.ObjektList, o.get()));
    for (const TObjekt* link : o->Links) EXPECT_TRUE(Owns(objs, link));
  }
  // The route ends are mapped to the copied pads, which keep the places their originals have in
  // the source's list.
  EXPECT_EQ(objs[2]->RouteStart, objs[0].get());
  EXPECT_EQ(objs[2]->RouteEnd, objs[1].get());
  EXPECT_TRUE(objs[1]->Selected);  // a board copy keeps the selection
  // The source is untouched.
  EXPECT_EQ(l.padA->Links, (std::vector<TObjekt*>{l.padB}));
  EXPECT_EQ(l.track->RouteStart, l.padA);
  EXPECT_EQ(source.UndoList.size(), 1u);
}

TEST_F(BoardListTest, CopyPrefixesPerLanguage) {
  AddBoards({"Main"});
  TBoard* fr = CopyBoard(ctx, projekt, BoardCopyPrefix(2));
  ASSERT_NE(fr, nullptr);
  EXPECT_EQ(BoardName(*fr), "Copie de Main");
  EXPECT_EQ(BoardCopyPrefix(1), "Copy of ");
  // With no current board there is nothing to copy, and the result is null.
  projekt.BoardIndex = -1;
  EXPECT_EQ(CopyBoard(ctx, projekt, "x"), nullptr);
}

// Copying and selecting both restore the view under the paint lock. If an exception left the lock
// set, the board would stay unpainted, so it has to be released on that way out too.
TEST_F(BoardListTest, PaintLockIsClearedWhenAHookThrows) {
  AddBoards({"Main"});
  TBoardHooks hooks;
  hooks.RestoreView = [](const TPlatine&) { throw std::runtime_error("template missing"); };
  EXPECT_THROW(CopyBoard(ctx, projekt, "Copy of ", hooks), std::runtime_error);
  EXPECT_FALSE(ctx.PaintLocked);
  EXPECT_THROW(SelectBoard(ctx, projekt, 0, hooks), std::runtime_error);
  EXPECT_FALSE(ctx.PaintLocked);
}

// Deleting the current board selects the one that moves into its place, or the new last one if
// there is none. Deleting another keeps the current board, even when its index drops: with C
// current at 2, removing A leaves C at 1.
TEST_F(BoardListTest, DeleteSelectsTheBoardTheTabBarShows) {
  struct Case {
    int current;
    int deleted;
    std::vector<std::string> left;
    std::string nowCurrent;
  };
  const Case cases[] = {
      {0, 0, {"B", "C"}, "B"},  // the right neighbour moves into place
      {1, 1, {"A", "C"}, "C"},
      {2, 2, {"A", "B"}, "B"},  // the last tab: the new last one
      {2, 0, {"B", "C"}, "C"},  // another board: the current one stays
      {0, 2, {"A", "B"}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " del " << c.deleted);
    TContext cx;
    TProjekt pj;
    for (const char* n : {"A", "B", "C"}) NewBoard(cx, pj, n, 1600000, 1000000);
    SelectBoard(cx, pj, c.current);
    // Written to the context alone, after the selection, so the board's record does not have it
    // yet. If deleting another board reloaded the current one from its record, this value would be
    // lost.
    cx.GridPitch = 2540.0;  // unsaved working state of the current board
    PushUndoSnapshot(cx, pj);
    pj.BoardModified = false;
    int editTool = 0;
    TBoardHooks hooks;
    hooks.SelectEditTool = [&] { ++editTool; };
    ASSERT_TRUE(DeleteBoard(cx, pj, c.deleted, hooks));
    EXPECT_EQ(Names(pj), c.left);
    ASSERT_NE(CurrentBoard(pj), nullptr);
    EXPECT_EQ(BoardName(*CurrentBoard(pj)), c.nowCurrent);
    EXPECT_TRUE(pj.BoardModified);
    // The edit tool is chosen once per deletion, whether or not the current board was the one
    // deleted.
    EXPECT_EQ(editTool, 1);
    if (c.current != c.deleted) {
      EXPECT_EQ(cx.GridPitch, 2540.0);
    }
  }
}

// While the project closes, boards are removed one by one without selecting a neighbour, so
// neither hook may run. Once the list is empty the index is -1, the object list is null and a
// further deletion is refused.
TEST_F(BoardListTest, DeleteWhileClosingSelectsNothing) {
  AddBoards({"A", "B"});
  projekt.ClosingProject = true;
  int calls = 0;
  TBoardHooks hooks;
  hooks.SelectEditTool = [&] { ++calls; };
  hooks.BoardSelected = [&](TBoard&) { ++calls; };
  while (BoardCount(projekt) > 0) ASSERT_TRUE(DeleteBoard(ctx, projekt, 0, hooks));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(projekt.BoardIndex, -1);
  EXPECT_EQ(CurrentObjektList(projekt), nullptr);
  EXPECT_FALSE(DeleteBoard(ctx, projekt, 0, hooks));
}

// This check guards the command only and needs at least two boards; the deletion itself does
// remove the last board while a project closes.
TEST_F(BoardListTest, TheLastBoardCannotBeDeletedByTheCommand) {
  AddBoards({"A"});
  EXPECT_FALSE(CanDeleteBoard(projekt));
  AddBoards({"B"});
  EXPECT_TRUE(CanDeleteBoard(projekt));
}

// A board at the edge cannot move further: the call returns false and leaves order, index and
// modified flag alone. Otherwise the boards between close up, so B sent from 1 to the end gives A,
// C, D, B with index 3.
TEST_F(BoardListTest, MoveTable) {
  struct Case {
    int current;
    TBoardMove move;
    bool moved;
    std::vector<std::string> order;
    int index;
  };
  const Case cases[] = {
      {0, TBoardMove::ToStart, false, {"A", "B", "C", "D"}, 0},
      {0, TBoardMove::Left, false, {"A", "B", "C", "D"}, 0},
      {3, TBoardMove::Right, false, {"A", "B", "C", "D"}, 3},
      {3, TBoardMove::ToEnd, false, {"A", "B", "C", "D"}, 3},
      {2, TBoardMove::ToStart, true, {"C", "A", "B", "D"}, 0},
      {2, TBoardMove::Left, true, {"A", "C", "B", "D"}, 1},
      {1, TBoardMove::Right, true, {"A", "C", "B", "D"}, 2},
      {1, TBoardMove::ToEnd, true, {"A", "C", "D", "B"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " move " << int(c.move));
    TContext cx;
    TProjekt pj;
    for (const char* n : {"A", "B", "C", "D"}) NewBoard(cx, pj, n, 1600000, 1000000);
    SelectBoard(cx, pj, c.current);
    PushUndoSnapshot(cx, pj);  // the history travels with its board
    // Kept to show that the index follows the same board object and not merely one of the same
    // name.
    TBoard* current = CurrentBoard(pj);
    pj.BoardModified = false;
    EXPECT_EQ(MoveBoard(pj, c.move), c.moved);
    EXPECT_EQ(Names(pj), c.order);
    EXPECT_EQ(pj.BoardIndex, c.index);
    EXPECT_EQ(CurrentBoard(pj), current);
    EXPECT_EQ(CurrentBoard(pj)->UndoList.size(), 1u);
    EXPECT_EQ(pj.BoardModified, c.moved);
  }
}

TEST_F(BoardListTest, InnerLayersOffDeletesTheCurrentBoardsInnerObjectsOnly) {
  AddBoards({"Other", "Main"});
  // This board also has a pad on inner layer 1, which must survive since only the current board is
  // cleared.
  TLinked other = AddLinked(projekt.BoardList[0]->Platine.ObjektList);
  ctx.InnerLayers = true;
  ctx.AutoGroundPlane[LayerI1] = ctx.AutoGroundPlane[LayerI2] = true;
  TObjektList& list = *CurrentObjektList(projekt);
  TLinked l = AddLinked(list);  // pad B sits on inner layer 1
  TObjektPtr zone = NewObjekt();
  InitZone(*zone, 1000, LayerI2);
  list.push_back(std::move(zone));
  projekt.BoardModified = false;

  // Sizes are given in millimetres and stored as 10000 units each, so 160.0 by 100.0 equals the
  // present 1600000 by 1000000 and does not count as a change.
  const TBoardPropertiesResult r = ApplyBoardProperties(
      ctx, projekt, {"  Renamed ", 160.0, 100.0, false});
  EXPECT_FALSE(r.SizeChanged);
  EXPECT_TRUE(r.InnerLayersChanged);
  // Pad B and the zone go, which leaves two of the four objects. The track stays, as it lies on an
  // outer layer.
  EXPECT_EQ(r.DeletedObjekts, 2);
  ASSERT_EQ(list.size(), 2u);
  // What remains must not point to the deleted pad: pad A loses its link and the track its end,
  // while the start at pad A is kept.
  EXPECT_TRUE(l.padA->Links.empty());
  EXPECT_EQ(l.track->RouteStart, l.padA);
  EXPECT_EQ(l.track->RouteEnd, nullptr);
  EXPECT_TRUE(CheckLinks(list));
  EXPECT_FALSE(ctx.InnerLayers);
  EXPECT_FALSE(ctx.AutoGroundPlane[LayerI1] || ctx.AutoGroundPlane[LayerI2]);
  EXPECT_EQ(CurrentBoard(projekt)->TabText, "Renamed ");
  EXPECT_TRUE(projekt.BoardModified);
  EXPECT_EQ(projekt.BoardList[0]->Platine.ObjektList.size(), 3u);
  EXPECT_EQ(other.padB->Links, (std::vector<TObjekt*>{other.padA}));

  // Switching them back on shows layers 5 and 6 and deletes nothing.
  const TBoardPropertiesResult on =
      ApplyBoardProperties(ctx, projekt, {"Renamed", 80.5, 100.0, true});
  EXPECT_TRUE(on.SizeChanged);
  // 80.5 mm times 10000 gives 805000.
  EXPECT_EQ(ctx.BoardWidth, 805000);
  EXPECT_TRUE(ctx.InnerLayers);
  // The record's array starts at layer 1, hence the layer number less one.
  EXPECT_EQ(CurrentBoard(projekt)->Platine.LayerVisible[LayerI1 - 1], 1);
  EXPECT_EQ(CurrentBoard(projekt)->Platine.LayerVisible[LayerI2 - 1], 1);
}

}  // namespace
