/*
 * Exercises undo from whole-board steps down to single records. A snapshot is a deep copy of the
 * board taken before an edit; undo and redo exchange the live state with a stored one, and
 * relinking points copied pads and tracks at their copied partners. BuildLinked makes a small list
 * with links and route ends, and ExpectLinkedInto recognises its copies by position in another
 * list. Links and route ends are plain pointers, so many checks compare addresses, not contents.
 * Relinking relies on the CopyMark that CopyObjekt leaves on each source, so old marks must be
 * cleared before another batch is copied.
 */
#include "model/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "model/board_list.h"
#include "model/layers.h"

namespace {

// Looks for the very same object by address; an equal copy does not count.
bool Owns(const TObjektList& list, const TObjekt* p) {
  return std::any_of(list.begin(), list.end(), [&](const TObjektPtr& o) { return o.get() == p; });
}

// The list holds pointers, so the returned reference stays valid when later appends make the list
// grow.
TObjekt& Append(TObjektList& list, TObjektPtr o) {
  list.push_back(std::move(o));
  return *list.back();
}

// Two pads tied by a rubber band and an autorouted track between them, plus an
// unrelated circle in front so that list positions and marks differ.
struct TLinkedFixture {
  TObjekt* circle = nullptr;
  TObjekt* padA = nullptr;
  TObjekt* padB = nullptr;
  TObjekt* track = nullptr;
};

// The order of the appends is fixed: circle 0, pad A 1, pad B 2, track 3. ExpectLinkedInto and
// several tests index the list by these positions, so a new object has to go at the end and the
// expected sizes have to follow.
TLinkedFixture BuildLinked(TObjektList& list) {
  TLinkedFixture f;
  TObjektPtr c = NewObjekt();
  InitCircle(*c, {0, 0}, 5000, 0, LayerC1);
  f.circle = &Append(list, std::move(c));
  TObjektPtr a = NewObjekt();
  InitPad(*a, {100000, -100000}, LayerC2, 8000, 4000, PadRound);
  f.padA = &Append(list, std::move(a));
  TObjektPtr b = NewObjekt();
  InitSmdPad(*b, {300000, -100000}, 12000, 6000, LayerC1);
  f.padB = &Append(list, std::move(b));
  TObjektPtr t = NewObjekt();
  InitTrack(*t, 4000, LayerC2);
  AppendPoint(*t, {100000, -100000});
  AppendPoint(*t, {300000, -100000});
  t->Autorouted = true;
  t->RouteStart = f.padA;
  t->RouteEnd = f.padB;
  f.track = &Append(list, std::move(t));
  // A link must be entered on both pads, since CheckLinks rejects a list in which only one side
  // knows the other.
  f.padA->Links.push_back(f.padB);
  f.padB->Links.push_back(f.padA);
  return f;
}

// Checks the fixture's shape in a list that should hold its copies.
void ExpectLinkedInto(const TObjektList& list) {
  // A failed ASSERT leaves only this helper, not the calling test, but it keeps the indexing below
  // from running past the end of a short list.
  ASSERT_EQ(list.size(), 4u);
  const TObjekt& a = *list[1];
  const TObjekt& b = *list[2];
  const TObjekt& t = *list[3];
  ASSERT_EQ(a.Links.size(), 1u);
  ASSERT_EQ(b.Links.size(), 1u);
  EXPECT_EQ(a.Links[0], &b);
  EXPECT_EQ(b.Links[0], &a);
  EXPECT_EQ(t.RouteStart, &a);
  EXPECT_EQ(t.RouteEnd, &b);
  EXPECT_TRUE(CheckLinks(list));
}

// Gives each test a fresh context and a project with one empty board of 1600000 x 1000000. Live
// and Board look the current board up on each call, so they follow whatever undo and redo put in
// place.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { NewBoard(ctx, projekt, "Board 1", 1600000, 1000000); }

  TObjektList& Live() { return *CurrentObjektList(projekt); }
  TBoard& Board() { return *CurrentBoard(projekt); }

  // One edit as the tools make it: a snapshot, then a change.
  void EditAddTrack() {
    // The snapshot has to come before the append. It then holds the list without the new track,
    // which is the state one undo returns to.
    ASSERT_TRUE(PushUndoSnapshot(ctx, projekt));
    TObjektPtr t = NewObjekt();
    InitTrack(*t, 4000, LayerC1);
    Live().push_back(std::move(t));
  }

  TContext ctx;
  TProjekt projekt;
};

TEST_F(UndoTest, DepthBoundsTheUndoListAndTheStepAfterTheOldestDoesNothing) {
  struct Case {
    int32_t depth;
    std::size_t kept;
  };
  // The list keeps one snapshot more than the depth, and a negative depth counts as 0. So 50 keeps
  // 51, while 0 and -3 both keep one.
  const Case cases[] = {{50, 51}, {1, 2}, {0, 1}, {-3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    TContext cx;
    TProjekt pj;
    NewBoard(cx, pj, "B", 1600000, 1000000);
    cx.UndoDepth = c.depth;
    // The push in round i stores a list of i tracks, so the 60 snapshots hold 0 to 59 tracks. With
    // depth 50 the 51 newest stay, holding 9 to 59.
    for (int i = 0; i < 60; ++i) {
      PushUndoSnapshot(cx, pj);
      TObjektPtr t = NewObjekt();
      InitTrack(*t, 4000, LayerC1);
      CurrentObjektList(pj)->push_back(std::move(t));
    }
    ASSERT_EQ(CurrentBoard(pj)->UndoList.size(), c.kept);
    // Each undo goes one snapshot back. For depth 50 the last of the 51 steps restores 9 tracks,
    // which is 60 - 51.
    for (std::size_t i = 0; i < c.kept; ++i) ASSERT_TRUE(Undo(cx, pj, false));
    // Back at the oldest snapshot kept: the edits before it are out of reach.
    EXPECT_EQ(CurrentObjektList(pj)->size(), 60 - c.kept);
    // The refused step must change nothing: the board keeps its objects, and the redo list still
    // has one entry for each undo that succeeded.
    EXPECT_FALSE(Undo(cx, pj, false));
    EXPECT_EQ(CurrentObjektList(pj)->size(), 60 - c.kept);
    EXPECT_EQ(CurrentBoard(pj)->RedoList.size(), c.kept);
  }
}

TEST_F(UndoTest, LoweredDepthShrinksTheListOnTheNextPush) {
  for (int i = 0; i < 60; ++i) EditAddTrack();
  ASSERT_EQ(Board().UndoList.size(), 51u);
  // Changing the depth trims nothing by itself; the next push does. That push stores 60 tracks,
  // and the six newest snapshots hold 55 to 60, so six undos end at 55 although 61 tracks were
  // live.
  ctx.UndoDepth = 5;
  EditAddTrack();
  EXPECT_EQ(Board().UndoList.size(), 6u);
  // The newest steps are the ones kept.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Undo(ctx, projekt, false));
  EXPECT_EQ(Live().size(), 55u);
}

TEST_F(UndoTest, EditAfterUndoEmptiesRedo) {
  EditAddTrack();
  EditAddTrack();
  ASSERT_TRUE(Undo(ctx, projekt, false));
  ASSERT_TRUE(Undo(ctx, projekt, false));
  ASSERT_EQ(Board().RedoList.size(), 2u);
  ASSERT_TRUE(Redo(ctx, projekt, false));
  EXPECT_EQ(Live().size(), 1u);
  // One redo entry is still waiting here, so the check shows that a new edit discards it. It
  // described a board with two tracks reached by a different edit.
  EditAddTrack();
  EXPECT_TRUE(Board().RedoList.empty());
  EXPECT_FALSE(Redo(ctx, projekt, false));
  EXPECT_EQ(Live().size(), 2u);
}

TEST_F(UndoTest, PushMarksModifiedUndoAndRedoLeaveItAlone) {
  // Cleared first, so that the flag seen below can only come from the push.
  projekt.BoardModified = false;
  EditAddTrack();
  EXPECT_TRUE(projekt.BoardModified);
  // Both starting values are tried, because with one alone an undo that always set or always
  // cleared the flag could pass unnoticed.
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    projekt.BoardModified = before;
    ASSERT_TRUE(Undo(ctx, projekt, false));
    EXPECT_EQ(projekt.BoardModified, before);
    ASSERT_TRUE(Redo(ctx, projekt, false));
    EXPECT_EQ(projekt.BoardModified, before);
  }
}

TEST_F(UndoTest, UndoAndRedoSwapSizeAndOriginWithTheObjects) {
  ctx.UserOrigin = {1000, -2000};
  EditAddTrack();  // snapshot: origin (1000, -2000), 1600000 x 1000000, no objects
  // These values are changed after the snapshot and without one of their own. Undo must carry them
  // into the redo entry, or the redo below could not bring them back.
  ctx.UserOrigin = {50, -60};
  ctx.BoardWidth = 700000;
  ctx.BoardHeight = 300000;
  ASSERT_TRUE(Undo(ctx, projekt, false));
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{1000, -2000}));
  EXPECT_EQ(ctx.BoardWidth, 1600000);
  EXPECT_EQ(ctx.BoardHeight, 1000000);
  EXPECT_TRUE(Live().empty());
  ASSERT_TRUE(Redo(ctx, projekt, false));
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{50, -60}));
  EXPECT_EQ(ctx.BoardWidth, 700000);
  EXPECT_EQ(ctx.BoardHeight, 300000);
  EXPECT_EQ(Live().size(), 1u);
}

TEST_F(UndoTest, LinksAndRouteEndsPointIntoTheLiveListThroughUndoAndRedo) {
  BuildLinked(Live());
  ASSERT_TRUE(PushUndoSnapshot(ctx, projekt));
  // The snapshot's links have to lead to its own copies. Pointers left on the live objects would
  // dangle once those are freed.
  ExpectLinkedInto(Board().UndoList.back()->ObjektList);
  // The snapshot must not share a single object with the board.
  for (const TObjektPtr& o : Board().UndoList.back()->ObjektList) EXPECT_FALSE(Owns(Live(), o.get()));

  // An edit that moves pad A on the board.
  Live()[1]->Pos = {1, 1};
  // The live state with the moved pad goes to the redo list while the snapshot becomes live, so
  // the old position shows on the board and {1, 1} in the redo entry.
  ASSERT_TRUE(Undo(ctx, projekt, false));
  ExpectLinkedInto(Live());
  EXPECT_EQ(Live()[1]->Pos, (TFloatPoint{100000, -100000}));
  // This reference is used only before the Redo below, which changes the list it refers to.
  const TObjektList& redone = Board().RedoList.back()->ObjektList;
  ExpectLinkedInto(redone);
  EXPECT_EQ(redone[1]->Pos, (TFloatPoint{1, 1}));

  ASSERT_TRUE(Redo(ctx, projekt, false));
  ExpectLinkedInto(Live());
  EXPECT_EQ(Live()[1]->Pos, (TFloatPoint{1, 1}));
  ExpectLinkedInto(Board().UndoList.back()->ObjektList);
  // After the round trip the board and the snapshot must still be separate objects, or a later
  // edit on the board would alter the history too.
  for (const TObjektPtr& o : Live()) {
    for (const TObjektPtr& u : Board().UndoList.back()->ObjektList) EXPECT_NE(o.get(), u.get());
  }
}

TEST_F(UndoTest, SnapshotsHoldUnselectedCopies) {
  TLinkedFixture f = BuildLinked(Live());
  f.padA->Selected = true;
  TObjektPtr text = NewObjekt();
  InitText(*text, {0, 0}, "AB", 0, 20000, 1, 1, LayerS1, false, false);
  TObjektPtr stroke = NewObjekt();
  InitTrack(*stroke, 1000, LayerS1);
  stroke->Selected = true;
  // The stroke is owned by the text and is not an entry of the board's list, so its selection has
  // to be cleared through the text.
  text->Strokes.push_back(std::move(stroke));
  text->Selected = true;
  Live().push_back(std::move(text));
  ASSERT_TRUE(PushUndoSnapshot(ctx, projekt));
  for (const TObjektPtr& o : Board().UndoList.back()->ObjektList) {
    EXPECT_FALSE(o->Selected);
    for (const TObjektPtr& s : o->Strokes) EXPECT_FALSE(s->Selected);
  }
  EXPECT_TRUE(f.padA->Selected);  // the board's selection is untouched
}

TEST_F(UndoTest, ToolBlockStopsUndoAndRedo) {
  EditAddTrack();
  // With the last argument true the call is refused and both the objects and the history stay as
  // they are; the same call with false then succeeds.
  EXPECT_FALSE(Undo(ctx, projekt, true));
  EXPECT_EQ(Live().size(), 1u);
  EXPECT_EQ(Board().UndoList.size(), 1u);
  ASSERT_TRUE(Undo(ctx, projekt, false));
  EXPECT_FALSE(Redo(ctx, projekt, true));
  EXPECT_TRUE(Live().empty());
  EXPECT_EQ(Board().RedoList.size(), 1u);
}

TEST_F(UndoTest, UndoClearsPaintLockAndResizesUnderIt) {
  EditAddTrack();
  bool lockedDuringResize = false;
  // The callback runs in the middle of the undo and records the lock as it stands at that moment.
  // The lock must be on there and off again once Undo has returned.
  ASSERT_TRUE(Undo(ctx, projekt, false, [&] { lockedDuringResize = ctx.PaintLocked; }));
  EXPECT_TRUE(lockedDuringResize);
  EXPECT_FALSE(ctx.PaintLocked);
}

TEST_F(UndoTest, SuppressedAddNewTrackRecordsNothing) {
  ctx.TrackWidth = 2500;
  ctx.ActiveLayer = LayerC1;
  ctx.GroundClearance = 6000;
  {
    // The inner braces limit the suppression: the destructor puts the flag back at their end, and
    // the next AddNewTrack records a snapshot again.
    TUndoSuppressor suppress(ctx);
    // A new track takes its width, layer and clearance from the context and starts without points.
    TObjekt& t = AddNewTrack(ctx, projekt, Live());
    EXPECT_EQ(t.Kind, TRACK);
    EXPECT_EQ(t.Width, 2500);
    EXPECT_EQ(t.Layer, LayerC1);
    EXPECT_EQ(t.Clearance, 6000);
    EXPECT_TRUE(t.Points.empty());
    EXPECT_TRUE(Board().UndoList.empty());
  }
  EXPECT_FALSE(ctx.UndoSuppressed);
  AddNewTrack(ctx, projekt, Live());
  ASSERT_EQ(Board().UndoList.size(), 1u);
  // The one object is the track added under suppression. The second track is live but not in the
  // snapshot.
  EXPECT_EQ(Board().UndoList.back()->ObjektList.size(), 1u);  // taken before the append
  EXPECT_EQ(Live().size(), 2u);
}

TEST_F(UndoTest, SuppressorRestoresTheFlagWhenAnExceptionLeavesTheScope) {
  // The exception has to be caught here, so that the stack unwinds through the suppressor's
  // destructor before the flag is read.
  try {
    TUndoSuppressor suppress(ctx);
    throw std::runtime_error("stroke generation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(ctx.UndoSuppressed);
  // Nested use keeps the outer suppression.
  {
    TUndoSuppressor outer(ctx);
    { TUndoSuppressor inner(ctx); }
    // The inner suppressor found the flag already set and puts that value back. If it simply
    // cleared the flag, recording would resume while the outer one is still alive.
    EXPECT_TRUE(ctx.UndoSuppressed);
  }
  EXPECT_FALSE(ctx.UndoSuppressed);
}

// Should the flag ever stay set, undo still swaps whole lists instead of
// freeing the snapshot and keeping nothing.
TEST_F(UndoTest, UndoKeepsHistoryEvenWithTheSuppressionFlagLeftOn) {
  BuildLinked(Live());
  EditAddTrack();  // snapshot holds the four linked objects
  ctx.UndoSuppressed = true;
  // CopyObjektList does nothing while the flag is set, so an undo that copied would lose the
  // objects. Exchanging the lists leaves four objects live and the five from before in the redo
  // entry.
  ASSERT_TRUE(Undo(ctx, projekt, false));
  ExpectLinkedInto(Live());
  ASSERT_EQ(Board().RedoList.size(), 1u);
  EXPECT_EQ(Board().RedoList.back()->ObjektList.size(), 5u);
  ASSERT_TRUE(Redo(ctx, projekt, false));
  EXPECT_EQ(Live().size(), 5u);
  EXPECT_TRUE(CheckLinks(Live()));
}

TEST_F(UndoTest, DropRemovesOnlyTheNewestSnapshot) {
  // On an empty undo list the call must simply return.
  DropUndoSnapshot(projekt);  // nothing to drop
  EditAddTrack();
  EditAddTrack();
  DropUndoSnapshot(projekt);
  ASSERT_EQ(Board().UndoList.size(), 1u);
  // The first snapshot was taken before any track existed and the second one held a track. An
  // empty list therefore shows that the newer one was dropped.
  EXPECT_TRUE(Board().UndoList.back()->ObjektList.empty());
}

TEST_F(UndoTest, NothingIsRecordedWithoutACurrentBoard) {
  // An index of -1 selects no board; push, undo and redo then report false.
  projekt.BoardIndex = -1;
  EXPECT_FALSE(PushUndoSnapshot(ctx, projekt));
  EXPECT_FALSE(Undo(ctx, projekt, false));
  EXPECT_FALSE(Redo(ctx, projekt, false));
}

TEST(CopyObjektTest, CopiesTheRecordDeeplyAndResetsWorkingFields) {
  TObjektPtr text = NewObjekt();
  InitText(*text, {10, 20}, "R12", 90, 15000, 2, 1, LayerS1, true, false);
  text->Form = 1;  // a component's name label
  text->Name = "label";
  text->BauteilNr = 7;
  text->Mark = 3;
  text->Clearance = 4000;
  text->PickOffset = {1.5f, -2.5f};
  text->PickCenter = 2;
  text->PickRotation = 270.0;
  text->Package = "0805";
  text->Comment = "10k";
  text->PickPlace = true;
  // Set on the source so that the check below can tell a reset field from one that was merely
  // copied.
  text->PrintMode = true;
  AddGroupId(*text, 4);
  AddGroupId(*text, 9);
  TObjektPtr stroke = NewObjekt();
  InitTrack(*stroke, 1500, LayerS1);
  AppendPoint(*stroke, {0, 0});
  AppendPoint(*stroke, {0, 15000});
  text->Strokes.push_back(std::move(stroke));

  TObjektPtr copy = NewObjekt();
  CopyObjekt(*text, *copy);
  // The mark goes on the source, not on the copy. Relinking later uses the marked sources to find
  // which copy belongs to which object.
  EXPECT_TRUE(text->CopyMark);
  EXPECT_FALSE(copy->CopyMark);
  EXPECT_FALSE(copy->PrintMode);
  EXPECT_TRUE(copy->Visible);
  EXPECT_EQ(copy->Kind, TEXT);
  EXPECT_EQ(copy->Pos, text->Pos);
  EXPECT_EQ(copy->Size, text->Size);
  // A text keeps the 90 given to InitText in SpokeWidth and the first true in Thermal, so the copy
  // must carry these fields for texts as well.
  EXPECT_EQ(copy->SpokeWidth, 90);
  EXPECT_TRUE(copy->Thermal);
  EXPECT_EQ(copy->Text, "R12");
  EXPECT_EQ(copy->Name, "label");
  EXPECT_EQ(copy->BauteilNr, 7);
  EXPECT_EQ(copy->Mark, 3);
  EXPECT_EQ(copy->Clearance, 4000);
  EXPECT_EQ(copy->Groups, (std::vector<int32_t>{4, 9}));
  EXPECT_EQ(copy->PickOffset, (TFloatPoint{1.5f, -2.5f}));
  EXPECT_EQ(copy->PickCenter, 2);
  EXPECT_EQ(copy->PickRotation, 270.0);
  EXPECT_EQ(copy->Package, "0805");
  EXPECT_EQ(copy->Comment, "10k");
  EXPECT_TRUE(copy->PickPlace);
  ASSERT_EQ(copy->Strokes.size(), 1u);
  // Strokes are copied deeply: another object with the same points and width. A shared stroke
  // would change in both texts at once.
  EXPECT_NE(copy->Strokes[0].get(), text->Strokes[0].get());
  EXPECT_EQ(copy->Strokes[0]->Points, text->Strokes[0]->Points);
  EXPECT_EQ(copy->Strokes[0]->Width, 1500);

  // Pick-and-place data belongs to name labels only.
  text->Form = 2;  // value label
  // Package and PickPlace are still filled in the source; only Form has changed. The copy must
  // leave them out because of the form alone.
  TObjektPtr valueCopy = NewObjekt();
  CopyObjekt(*text, *valueCopy);
  EXPECT_TRUE(valueCopy->Package.empty());
  EXPECT_FALSE(valueCopy->PickPlace);
}

TEST(CopyObjektTest, ZonesComeOutClosedAndPadsKeepTheirPartners) {
  TObjektPtr zone = NewObjekt();
  InitZone(*zone, 3000, LayerC1);
  zone->Closed = false;  // still being drawn
  AppendPoint(*zone, {0, 0});
  AppendPoint(*zone, {10, 0});
  AppendPoint(*zone, {10, -10});
  TObjektPtr zc = NewObjekt();
  CopyObjekt(*zone, *zc);
  // The copy is closed although the source is not, so a zone caught half drawn comes back from a
  // snapshot as a finished one.
  EXPECT_TRUE(zc->Closed);
  EXPECT_EQ(zc->Points, zone->Points);

  TObjektPtr partner = NewObjekt();
  TObjektPtr pad = NewObjekt();
  InitPad(*pad, {5, 5}, LayerC1, 8000, 4000, PadOctagon);
  pad->Links.push_back(partner.get());
  TObjektPtr pc = NewObjekt();
  CopyObjekt(*pad, *pc);
  EXPECT_EQ(pc->Points, pad->Points);
  ASSERT_EQ(pc->Links.size(), 1u);
  // CopyObjekt sees a single object and cannot know where the partner's copy will be, so the link
  // still names the source's partner. Whoever copies a list must relink afterwards.
  EXPECT_EQ(pc->Links[0], partner.get());  // re-pointed by the relink, not here
}

// Every field, memory-only ones included; links compared by list position.
void ExpectSameObjekt(const TObjekt& a, const TObjekt& b, const TObjektList& la,
                      const TObjektList& lb) {
  // Turns a pointer into its list position, so that links in two separate lists can be compared.
  // Null gives -1 and an object outside the list -2, which keeps a missing link apart from a stray
  // one.
  const auto pos = [](const TObjektList& l, const TObjekt* p) -> long {
    if (!p) return -1;
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].get() == p) return static_cast<long>(i);
    return -2;
  };
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Pos, b.Pos);
  EXPECT_EQ(a.Size, b.Size);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Selected, b.Selected);
  EXPECT_EQ(a.Layer, b.Layer);
  EXPECT_EQ(a.Form, b.Form);
  EXPECT_EQ(a.Points, b.Points);
  EXPECT_EQ(a.BauteilNr, b.BauteilNr);
  EXPECT_EQ(a.Mark, b.Mark);
  EXPECT_EQ(a.Spokes, b.Spokes);
  EXPECT_EQ(a.Groups, b.Groups);
  EXPECT_EQ(a.Reserved1, b.Reserved1);
  EXPECT_EQ(a.Fill, b.Fill);
  EXPECT_EQ(a.Clearance, b.Clearance);
  // An assertion, because the loop indexes both link lists by the same counter.
  ASSERT_EQ(a.Links.size(), b.Links.size());
  for (std::size_t i = 0; i < a.Links.size(); ++i)
    EXPECT_EQ(pos(la, a.Links[i]), pos(lb, b.Links[i]));
  EXPECT_EQ(a.Autorouted, b.Autorouted);
  EXPECT_EQ(a.Thermal, b.Thermal);
  EXPECT_EQ(a.HatchAuto, b.HatchAuto);
  EXPECT_EQ(a.Cutout, b.Cutout);
  EXPECT_EQ(a.SpokeWidth, b.SpokeWidth);
  EXPECT_EQ(a.Via, b.Via);
  EXPECT_EQ(a.SolderMask, b.SolderMask);
  EXPECT_EQ(a.Reserved2, b.Reserved2);
  EXPECT_EQ(a.ThermalMarker, b.ThermalMarker);
  EXPECT_EQ(a.Reserved3, b.Reserved3);
  EXPECT_EQ(a.MaskOnly, b.MaskOnly);
  EXPECT_EQ(a.Reserved4, b.Reserved4);
  EXPECT_EQ(a.Closed, b.Closed);
  EXPECT_EQ(a.PartnerIndex, b.PartnerIndex);
  EXPECT_EQ(a.PrintMode, b.PrintMode);
  EXPECT_EQ(a.CopyMark, b.CopyMark);
  EXPECT_EQ(pos(la, a.RouteStart), pos(lb, b.RouteStart));
  EXPECT_EQ(pos(la, a.RouteEnd), pos(lb, b.RouteEnd));
  EXPECT_EQ(a.Text, b.Text);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.PickOffset, b.PickOffset);
  EXPECT_EQ(a.PickCenter, b.PickCenter);
  EXPECT_EQ(a.PickRotation, b.PickRotation);
  EXPECT_EQ(a.Package, b.Package);
  EXPECT_EQ(a.Comment, b.Comment);
  EXPECT_EQ(a.PickPlace, b.PickPlace);
  // For the net only the size is compared, and for the outlines below only whether they exist.
  EXPECT_EQ(a.DrcNet.size(), b.DrcNet.size());
  EXPECT_EQ(a.Outline == nullptr, b.Outline == nullptr);
  EXPECT_EQ(a.OutlineKey, b.OutlineKey);
  EXPECT_EQ(a.GrownOutline == nullptr, b.GrownOutline == nullptr);
  EXPECT_EQ(a.ClipState, b.ClipState);
  EXPECT_EQ(a.ViaSaved, b.ViaSaved);
  EXPECT_EQ(a.Visible, b.Visible);
  EXPECT_EQ(a.DrcBounds, b.DrcBounds);
  EXPECT_EQ(a.DrcEnlargement, b.DrcEnlargement);
  ASSERT_EQ(a.Strokes.size(), b.Strokes.size());
  // Strokes are compared by the same rules, with the stroke lists passed in so that positions are
  // looked up among the strokes.
  for (std::size_t i = 0; i < a.Strokes.size(); ++i)
    ExpectSameObjekt(*a.Strokes[i], *b.Strokes[i], a.Strokes, b.Strokes);
}

// A list of every kind, with working fields set as painting, checks and tools
// leave them.
void BuildVaried(TObjektList& list, int strokes, bool dirty) {
  // The result is kept for padA, which the dirty records use as a net entry below.
  TLinkedFixture f = BuildLinked(list);
  TObjektPtr zone = NewObjekt();
  InitZone(*zone, 2000, LayerC1);
  AppendPoint(*zone, {0, 0});
  AppendPoint(*zone, {5, 5});
  list.push_back(std::move(zone));
  TObjektPtr text = NewObjekt();
  InitText(*text, {3, 4}, "a text longer than the short-string buffer", 45, 9000, 1, 1, LayerS2,
           false, true);
  // Form 1 makes this a name label, the kind whose Package is carried into a copy.
  text->Form = 1;
  text->Package = "SOT-23";
  for (int i = 0; i < strokes; ++i) {
    TObjektPtr s = NewObjekt();
    InitTrack(*s, 900, LayerS2);
    AppendPoint(*s, {float(i), 0});
    AppendPoint(*s, {float(i), 9});
    s->Selected = dirty;
    text->Strokes.push_back(std::move(s));
  }
  list.push_back(std::move(text));
  // A clean list ends here. The fields set below are leftovers that a reused record has to lose
  // when it is filled again.
  if (!dirty) return;
  for (TObjektPtr& o : list) {
    o->Selected = true;
    o->PrintMode = true;
    o->CopyMark = true;
    o->PartnerIndex = 17;
    o->ClipState = 1;
    o->ViaSaved = true;
    o->Visible = false;
    o->DrcBounds = {1, 2, 3, 4};
    o->DrcEnlargement = 55;
    o->OutlineKey = 99;
    o->Outline = std::make_unique<TPolygon32>();
    o->GrownOutline = std::make_unique<TPolygon32>();
    // This points into the old list, so an entry surviving in a reused record could refer to an
    // object that is replaced or freed.
    o->DrcNet.push_back(f.padA);
    o->Package = "leftover";
    o->Comment = "leftover";
    o->PickPlace = true;
  }
}

TEST(CopyObjektListTest, ReusedRecordsGiveTheSameCopiesAsNewOnes) {
  TContext ctx;
  TObjektList source;
  BuildVaried(source, 3, false);
  source[4]->Closed = false;  // a zone still open in the source
  TObjektList fresh;
  // Copying into an empty list creates new records, and these serve as the standard for the reused
  // ones.
  CopyObjektList(ctx, fresh, source);
  struct Case {
    const char* name;
    int strokes;
    std::size_t extraRecords;
  };
  // The source text has three strokes, so the first case must add strokes to its records and the
  // second must drop some. An extra record here means a whole further BuildVaried list of six
  // objects: 6 + 3 * 6 = 24 old records for six copies.
  const Case cases[] = {{"fewer strokes in the old records", 1, 0},
                        {"more strokes and surplus records", 8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old records of other kinds at every position, full of working state.
    TObjektList used;
    BuildVaried(used, c.strokes, true);
    // Reversing puts another kind of object at each position: the circle is copied into an old
    // text, pad A into a zone, the track into an SMD pad.
    std::reverse(used.begin(), used.end());
    for (std::size_t i = 0; i < c.extraRecords; ++i) BuildVaried(used, 2, true);
    // Surplus records must go and the links must lead to the reused records, so size, fields and
    // links are all compared with the fresh copy.
    CopyObjektList(ctx, used, source);
    ASSERT_EQ(used.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameObjekt(*fresh[i], *used[i], fresh, used);
    }
    EXPECT_TRUE(CheckLinks(used));
  }
}

TEST(CopyObjektListTest, DoesNothingWhileSuppressed) {
  TContext ctx;
  TObjektList source;
  BuildLinked(source);
  TObjektList dest;
  {
    // The suppression covers plain list copies too, not just pushes. Once the scope ends the same
    // call fills the list.
    TUndoSuppressor suppress(ctx);
    CopyObjektList(ctx, dest, source);
  }
  EXPECT_TRUE(dest.empty());
  CopyObjektList(ctx, dest, source);
  ExpectLinkedInto(dest);
  // A second copy replaces the first.
  CopyObjektList(ctx, dest, source);
  ExpectLinkedInto(dest);
}

// A selection copy: only the marked sources have copies, appended after what
// the target list already holds.
TEST(RelinkTest, PartialBatchMapsByMarkRankAndDropsLinksLeavingTheBatch) {
  TObjektList source;
  TLinkedFixture f = BuildLinked(source);
  TObjektList target;
  TObjektPtr existing = NewObjekt();
  InitCircle(*existing, {0, 0}, 100, 0, LayerC1);
  target.push_back(std::move(existing));
  // Copies start behind the existing circle, so the relink has to add this offset to a copy's rank
  // in the batch.
  const std::size_t first = target.size();

  struct Case {
    const char* name;
    std::vector<TObjekt*> batch;
  };
  // The n-th marked source belongs to target[first + n], so the batches are listed in source
  // order. For pad A and the track, the copies are target[1] and target[2]: the track's start
  // becomes target[1], while its end and the pad's link are dropped because pad B was not copied.
  const Case cases[] = {
      {"pad A and the track", {f.padA, f.track}},
      {"both pads and the track", {f.padA, f.padB, f.track}},
      {"the track alone", {f.track}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the copies of the previous case and leaves only the circle.
    target.resize(first);
    // Marks left from the previous case would shift the ranks and pair copies with the wrong
    // sources.
    for (TObjektPtr& o : source) o->CopyMark = false;
    for (TObjekt* s : c.batch) {
      TObjektPtr d = NewObjekt();
      CopyObjekt(*s, *d);
      target.push_back(std::move(d));
    }
    RelinkPadConnections(source, target, first);
    RelinkTrackEnds(source, target, first);
    // Finds the expected copy from the batch order alone, without using CopyMark, so the check
    // does not repeat the method it tests.
    const auto copyOf = [&](const TObjekt* s) -> const TObjekt* {
      auto it = std::find(c.batch.begin(), c.batch.end(), s);
      return it == c.batch.end() ? nullptr : target[first + (it - c.batch.begin())].get();
    };
    for (std::size_t i = 0; i < c.batch.size(); ++i) {
      const TObjekt& copy = *target[first + i];
      const TObjekt& src = *c.batch[i];
      std::vector<const TObjekt*> expected;
      for (const TObjekt* l : src.Links)
        if (const TObjekt* m = copyOf(l)) expected.push_back(m);
      // The links that remain must also keep the order they have in the source.
      EXPECT_EQ(std::vector<const TObjekt*>(copy.Links.begin(), copy.Links.end()), expected);
      EXPECT_EQ(copy.RouteStart, src.RouteStart ? copyOf(src.RouteStart) : nullptr);
      EXPECT_EQ(copy.RouteEnd, src.RouteEnd ? copyOf(src.RouteEnd) : nullptr);
    }
    EXPECT_TRUE(CheckLinks(target));
  }
}

TEST(RelinkTest, RouteEndsOfAnyObjectNeverKeepPointingIntoTheSource) {
  TObjektList source;
  TLinkedFixture f = BuildLinked(source);
  f.track->Autorouted = false;  // ends left over on a track no longer autorouted
  TObjektList dest;
  TContext ctx;
  CopyObjektList(ctx, dest, source);
  // The ends are mapped although Autorouted is off. Skipping such a track would leave pointers
  // into the source list, which may be freed before the copy.
  EXPECT_EQ(dest[3]->RouteStart, dest[1].get());
  EXPECT_EQ(dest[3]->RouteEnd, dest[2].get());
  EXPECT_TRUE(CheckLinks(dest));
}

TEST(CheckLinksTest, FindsOneSidedAndForeignLinks) {
  TObjektList list;
  TLinkedFixture f = BuildLinked(list);
  EXPECT_TRUE(CheckLinks(list));
  // Pad A still links to pad B, but no longer the other way round.
  f.padB->Links.clear();
  EXPECT_FALSE(CheckLinks(list));
  // Restores the pair, so that the next failure can only come from the track's end.
  f.padB->Links.push_back(f.padA);
  TObjektPtr stranger = NewObjekt();
  // The object exists but is not in the list, and that is enough for the check to fail.
  f.track->RouteEnd = stranger.get();
  EXPECT_FALSE(CheckLinks(list));
}

TEST(ObjektListTest, FreeAndClearEmptyTheList) {
  TObjektList list;
  BuildLinked(list);
  ClearObjektList(list);
  EXPECT_TRUE(list.empty());
  BuildLinked(list);
  FreeObjektList(list);
  EXPECT_TRUE(list.empty());
  // Freeing gives back the list's storage as well, whereas for ClearObjektList only emptiness is
  // checked.
  EXPECT_EQ(list.capacity(), 0u);
}

}  // namespace
