// Version-6 writing and reading: byte-exact round trips, refusal of damaged
// files without any change to the open project, and the format's edge cases.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/board_list.h"
#include "model/font.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "project_bytes.h"

using testbytes::Header;
using testbytes::TBytes;

namespace {

// Moves the object into the list and returns a reference to it. The list holds pointers, so the
// reference stays valid when the list grows, which MakeProject needs for its links and route ends.
TObjekt& Add(TObjektList& list, TObjektPtr p) {
  list.push_back(std::move(p));
  return *list.back();
}

TObjekt& AddPad(TObjektList& list, float x, float y, uint8_t shape) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, {x, y}, LayerC1, 8000, 4000, shape);
  p->Clearance = 4000;
  return Add(list, std::move(p));
}

TObjekt& AddTrack(TObjektList& list, std::vector<TFloatPoint> points, uint8_t layer = LayerC1) {
  TObjektPtr p = NewObjekt();
  InitTrack(*p, 2500, layer);
  p->Points.assign(points.begin(), points.end());
  p->Clearance = 4000;
  return Add(list, std::move(p));
}

TObjekt& AddText(TObjektList& list, const std::string& text, float x, float y) {
  TContext ctx;
  TObjektPtr p = NewObjekt();
  InitText(*p, {x, y}, text, 30, 20000, 1, 1, LayerS1, false, false);
  // Strokes are generated before the object is stored, so that the written record of a text
  // contains stroke data as well as its string.
  TextToStrokes(ctx, *p, false);
  return Add(list, std::move(p));
}

// A project using every part of the format, written as the reader leaves it
// (nothing selected, thermal fields valid, groups dense).
TProjekt MakeProject() {
  TProjekt projekt;
  for (const char* name : {"Main", "Second"}) {
    auto board = std::make_unique<TBoard>();
    // The tab text carries a trailing blank, which the round trip expects back as "Main ".
    board->TabText = TabTextFor(name);
    projekt.BoardList.push_back(std::move(board));
  }
  TPlatine& b = projekt.BoardList[0]->Platine;
  b.Width = 1234500;
  b.AutoGroundPlane = {1, 0, 1, 0, 0, 0, 0};
  b.GridPitch = 6350.0;
  b.Zoom = 0.0025;
  b.ScrollX = 17;
  b.ActiveLayer = 1;
  b.Vorlage1File = "/tmp/top.bmp";
  b.Vorlage2Color = 0x123456;
  b.OriginX = -5000;
  TObjektList& list = b.ObjektList;

  // Order counts here: other tests find objects by index, with this pad at 0, the SMD pad at 1,
  // the routed track at 2 and the two texts at 6 and 7. The pad's two-letter name and two group
  // ids also enter the offsets computed in the corruption test.
  TObjekt& pad = AddPad(list, 10000, -10000, PadOctagon);
  pad.Fill = true;  // individual spokes per layer
  pad.Spokes = 0x01020304;
  pad.Groups = {1, 2};
  pad.BauteilNr = 1;
  pad.Name = "P1";
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {30000, -10000}, 6000, 3000, LayerC2);
  TObjekt& smdRef = Add(list, std::move(smd));
  smdRef.BauteilNr = 1;
  // Links are plain pointers to objects in the same list and are set in both directions. The file
  // stores them as list indexes, here 1 for the pad and 0 for the SMD pad.
  pad.Links = {&smdRef};
  smdRef.Links = {&pad};
  TObjekt& routed = AddTrack(list, {{10000, -10000}, {20000, -15000}, {30000, -10000}});
  routed.Autorouted = true;
  routed.RouteStart = &pad;
  routed.RouteEnd = &smdRef;
  routed.Form = 3;
  TObjektPtr zone = NewObjekt();
  InitZone(*zone, 1000, LayerC1);
  zone->Points = {{0, 0}, {5000, 0}, {5000, -5000}, {0, -5000}};
  zone->Thermal = true;
  Add(list, std::move(zone));
  TObjektPtr mask = NewObjekt();
  InitZone(*mask, 0, LayerC2);
  mask->MaskOnly = true;
  mask->Points = {{0, 0}, {1000, 0}, {1000, -1000}, {500, -1500}, {0, -1000}};
  Add(list, std::move(mask));
  TObjektPtr arc = NewObjekt();
  InitCircle(*arc, {50000, -50000}, 9000, 7000, LayerS1);
  arc->Spokes = 45000;
  arc->Width = 270000;
  Add(list, std::move(arc));
  TObjekt& label = AddText(list, "IC1", 10000, -20000);
  label.Form = 1;
  label.Fill = true;
  label.BauteilNr = 1;
  label.PickOffset = {1.5f, -2.5f};
  label.PickCenter = 2;
  label.PickRotation = 90.0;
  label.Package = "SO-8";
  label.Comment = "driver";
  label.PickPlace = true;
  TObjekt& value = AddText(list, "74HC00", 10000, -30000);
  value.Form = 2;
  value.BauteilNr = 1;
  // Together with the pad's 1 and 2 this uses the ids 1 to 3 without a gap, the state that
  // renumbering would leave.
  value.Groups = {3};

  TObjektList& second = projekt.BoardList[1]->Platine.ObjektList;
  AddTrack(second, {{0, 0}, {100000, 0}}, LayerC2);
  AddPad(second, 0, 0, PadRectV);

  // An index other than 0 lets the tests tell a restored current board from a default one.
  projekt.BoardIndex = 1;
  // The comment is 25 characters long, counting the line break as two. The corruption test
  // subtracts that number to find the start of the project information, so the two must change
  // together.
  projekt.Info = {"Title", "Author", "Company", "A comment\r\nover two lines"};
  return projekt;
}

// The first offset where two byte strings differ, or -1.
long FirstDifference(const std::vector<std::byte>& a, const std::vector<std::byte>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return long(i);
  // When one string is a prefix of the other, the difference is at the shorter length: 8 bytes
  // against 10 gives 8.
  return a.size() == b.size() ? -1 : long(n);
}

// Uses ReadProjectBytes directly, so the project is returned as read, with no open project to
// replace or extend.
TProjekt ReadBack(const std::vector<std::byte>& bytes) {
  TContext ctx;
  return ReadProjectBytes(ctx, bytes, "round.kvb6", TLoadOptions{});
}

// Collects the bytes in an unsigned value and converts at the end, so FF FF FF FF becomes -1. An
// offset past the end throws through at().
int32_t I32At(const std::vector<std::byte>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b.at(at + size_t(i)))) << (8 * i);
  return int32_t(v);
}

// Header, board count, name and record put the first board's object count here.
constexpr size_t ObjectCountAt = 4 + 4 + 31 + 499;
// The count sits at 538, so the head of the first object starts at 542. This holds for any written
// file, since nothing of variable length comes before it.
constexpr size_t FirstHeadAt = ObjectCountAt + 4;

// Comparing two written files catches a field that the reader loses or changes. A field the writer
// drops would be missing from both and go unnoticed, which is why the values read back are checked
// as well.
TEST(ProjectFile, WriteReadWriteGivesTheSameBytes) {
  const std::vector<std::byte> first = ProjectFileBytes(MakeProject());
  const TProjekt back = ReadBack(first);
  const std::vector<std::byte> second = ProjectFileBytes(back);
  EXPECT_EQ(FirstDifference(first, second), -1);

  // Spot checks that the bytes mean what they should.
  EXPECT_EQ(uint32_t(I32At(first, 0)), 0xFFAA3306u);
  EXPECT_EQ(I32At(first, 4), 2);
  ASSERT_EQ(back.BoardList.size(), 2u);
  EXPECT_EQ(back.BoardList[0]->TabText, "Main ");
  EXPECT_EQ(back.BoardIndex, 1);
  EXPECT_EQ(back.Info.Comment, "A comment\r\nover two lines");
  const TPlatine& b = back.BoardList[0]->Platine;
  EXPECT_EQ(b.Width, 1234500);
  EXPECT_EQ(b.Vorlage1File, "/tmp/top.bmp");
  EXPECT_EQ(b.Vorlage2Color, 0x123456u);
  const TObjektList& list = b.ObjektList;
  ASSERT_EQ(list.size(), 8u);
  // Compared by address: the stored indexes must have become pointers to the newly read objects of
  // this same list.
  EXPECT_EQ(list[0]->Links, (std::vector<TObjekt*>{list[1].get()}));
  EXPECT_EQ(list[1]->Links, (std::vector<TObjekt*>{list[0].get()}));
  EXPECT_EQ(list[2]->RouteStart, list[0].get());
  EXPECT_EQ(list[2]->RouteEnd, list[1].get());
  EXPECT_EQ(list[0]->Groups, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list[6]->Package, "SO-8");
  EXPECT_EQ(list[6]->Strokes.size(), MakeProject().BoardList[0]->Platine.ObjektList[6]->Strokes.size());
}

TEST(ProjectFile, WriteObjektIsTheRecordOfTheBoardList) {
  TProjekt projekt = MakeProject();
  TObjekt& label = *projekt.BoardList[0]->Platine.ObjektList[6];
  // Must happen before the file is built, since the records written below are compared with it.
  // The name is cut to 255 characters in both.
  label.Name = std::string(300, 'x');  // cut like any stream string
  const std::vector<std::byte> file = ProjectFileBytes(projekt);
  const TObjektList& list = projekt.BoardList[0]->Platine.ObjektList;
  // Records lie back to back with no table of offsets, so the position of a record is known only
  // after adding the sizes of those before it.
  size_t at = FirstHeadAt;
  for (size_t i = 0; i < 7; ++i) {
    TByteWriter w;
    WriteObjekt(*list[i], w);
    // Stops the test before std::equal, which is given no end for the file and would read beyond
    // it if the record were longer than what is left.
    ASSERT_LE(at + w.Size(), file.size());
    EXPECT_TRUE(std::equal(w.Bytes().begin(), w.Bytes().end(), file.begin() + long(at))) << i;
    if (i == 6) {
      // Its name is written as WriteStreamString writes it.
      TByteWriter name;
      WriteStreamString(name, label.Name);
      // 77 bytes of head, 4 of text length and the 3 letters of "IC1" put the name 84 bytes into
      // the record.
      const size_t nameAt = at + 77 + 4 + label.Text.size();
      EXPECT_TRUE(std::equal(name.Bytes().begin(), name.Bytes().end(), file.begin() + long(nameAt)));
    }
    at += w.Size();
  }
}

TEST(ProjectFile, MaskOnlyZoneCountsOnePointMore) {
  TProjekt projekt;
  projekt.BoardList.push_back(std::make_unique<TBoard>());
  TObjektPtr mask = NewObjekt();
  InitZone(*mask, 0, LayerC1);
  mask->MaskOnly = true;
  mask->Points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}};
  projekt.BoardList[0]->Platine.ObjektList.push_back(std::move(mask));
  const std::vector<std::byte> bytes = ProjectFileBytes(projekt);
  // Head, two empty strings, no group ids, then the count.
  const size_t countAt = FirstHeadAt + 77 + 4 + 4 + 4;
  // The count field says 6 although five points of 8 bytes follow. With the count at 631 the file
  // size must be 631 + 4 + 40 + 4 + 303 + 4 = 986; a sixth point would add 8.
  EXPECT_EQ(I32At(bytes, countAt), 6);
  // Five points follow, then the (empty) link sections and the trailer.
  EXPECT_EQ(bytes.size(), countAt + 4 + 5 * 8 + 4 + 3 * 101 + 4);
  const TProjekt back = ReadBack(bytes);
  EXPECT_EQ(back.BoardList[0]->Platine.ObjektList[0]->Points.size(), 5u);
}

TEST(ProjectFile, LongStringsAreCut) {
  TProjekt projekt = MakeProject();
  TObjekt& pad = *projekt.BoardList[0]->Platine.ObjektList[0];
  pad.Name = std::string(300, 'n');
  // Leading blanks are dropped before the cut to 30 characters, and one blank ends the tab text
  // after reading. That is why 30 letters and a blank come back, not 28 letters.
  projekt.BoardList[0]->TabText = "  " + std::string(40, 'b') + " ";
  projekt.Info.Title = std::string(150, 't');
  projekt.Info.Comment = std::string(2500, 'c');
  projekt.BoardList[0]->Platine.Vorlage1File = std::string(250, 'f');
  const TProjekt back = ReadBack(ProjectFileBytes(projekt));
  // Each string has its own limit: 255 for an object name, 30 for a tab, 100 for the title, 2000
  // for the project comment and 200 for a template file name. Longer text is shortened without an
  // error.
  EXPECT_EQ(back.BoardList[0]->Platine.ObjektList[0]->Name, std::string(255, 'n'));
  EXPECT_EQ(back.BoardList[0]->TabText, std::string(30, 'b') + " ");
  EXPECT_EQ(back.Info.Title, std::string(100, 't'));
  EXPECT_EQ(back.Info.Comment, std::string(2000, 'c'));
  EXPECT_EQ(back.BoardList[0]->Platine.Vorlage1File, std::string(200, 'f'));
}

TEST(ProjectFile, LinkToAnObjectOutsideTheListIsWrittenAsMinusOne) {
  TProjekt projekt;
  projekt.BoardList.push_back(std::make_unique<TBoard>());
  TObjektList& list = projekt.BoardList[0]->Platine.ObjektList;
  // Stays alive to the end of the test, so the pointers into it remain valid while the file is
  // written; its object merely has no index in the board's list.
  TObjektList elsewhere;
  TObjekt& gone = AddPad(elsewhere, 0, 0, PadRound);
  TObjekt& pad = AddPad(list, 0, 0, PadRound);
  TObjekt& other = AddPad(list, 5000, 0, PadRound);
  pad.Links = {&gone, &other};
  TObjekt& track = AddTrack(list, {{0, 0}, {5000, 0}});
  track.Autorouted = true;
  track.RouteStart = &gone;
  track.RouteEnd = &other;
  const std::vector<std::byte> bytes = ProjectFileBytes(projekt);
  // Each pad record: head, two empty strings, no groups, count and 2 points.
  const size_t padRecord = 77 + 4 + 4 + 4 + 4 + 2 * 8;
  const size_t trackRecord = 77 + 4 + 4 + 4 + 4 + 2 * 8;
  // The link data follows the last object record. Two pads and a track of 109 bytes each, starting
  // at 542, put it at 869.
  const size_t links = FirstHeadAt + 2 * padRecord + trackRecord;
  // A pad's links start with their number. The foreign one still counts and keeps its place, so
  // the entry reads 2, -1, 1.
  EXPECT_EQ(I32At(bytes, links), 2);
  EXPECT_EQ(I32At(bytes, links + 4), -1);
  EXPECT_EQ(I32At(bytes, links + 8), 1);
  EXPECT_EQ(I32At(bytes, links + 12), 0);  // the second pad has no links
  // The autorouted track stores its start and end as two indexes without a count in front.
  EXPECT_EQ(I32At(bytes, links + 16), -1);
  EXPECT_EQ(I32At(bytes, links + 20), 1);
  const TProjekt back = ReadBack(bytes);
  const TObjektList& read = back.BoardList[0]->Platine.ObjektList;
  // On reading, -1 is handled in two ways: it disappears from a list of links, but becomes a null
  // pointer for a route end.
  EXPECT_EQ(read[0]->Links, (std::vector<TObjekt*>{read[1].get()}));
  EXPECT_EQ(read[2]->RouteStart, nullptr);
  EXPECT_EQ(read[2]->RouteEnd, read[1].get());
}

// ------------------------------------------------------------ refusals

// Loads into an open project and checks that a refusal left it as it was.
void ExpectRefusedUnchanged(std::span<const std::byte> data, bool append, const char* what) {
  SCOPED_TRACE(what);
  TContext ctx;
  TProjekt open = MakeProject();
  // Replacing the project with the written file would make board 1 current and clear the modified
  // flag. Starting from 0 and true makes either change visible after a refusal.
  open.BoardIndex = 0;
  open.BoardModified = true;
  const std::vector<std::byte> before = ProjectFileBytes(open);
  TLoadOptions options;
  options.AppendBoardsOnLoad = append;
  EXPECT_THROW(LoadBoardData(ctx, open, data, "bad.kvb6", options), TReadError);
  EXPECT_EQ(FirstDifference(ProjectFileBytes(open), before), -1);
  EXPECT_EQ(open.BoardIndex, 0);
  EXPECT_TRUE(open.BoardModified);
  // The refusal leaves by an exception, and painting must not stay locked after it.
  EXPECT_FALSE(ctx.PaintLocked);
}

TEST(ProjectFile, EveryTruncatedPrefixIsRefusedAndChangesNothing) {
  const std::vector<std::byte> bytes = ProjectFileBytes(MakeProject());
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appending" : "replacing");
    TContext ctx;
    // One project serves for all prefixes, so a change made by any refused load would still be
    // there at the next comparison.
    TProjekt open = MakeProject();
    open.BoardIndex = 0;
    open.BoardModified = true;
    const std::vector<std::byte> before = ProjectFileBytes(open);
    const TContext ctxBefore = ctx;
    TLoadOptions options;
    options.AppendBoardsOnLoad = append;
    // Runs from an empty file to one byte short; the full length is left out because that file is
    // valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
      try {
        LoadBoardData(ctx, open, std::span(bytes.data(), n), "cut.kvb6", options);
        ADD_FAILURE() << "prefix of " << n << " bytes was accepted";
        // An accepted load has already altered the open project, so the comparisons for further
        // prefixes would mean nothing.
        break;
      } catch (const TReadError& e) {
        // The reported position may be the end of the data but never beyond it.
        EXPECT_LE(e.Offset, n);
      }
      ASSERT_EQ(FirstDifference(ProjectFileBytes(open), before), -1) << n;
      ASSERT_EQ(open.BoardIndex, 0) << n;
      ASSERT_TRUE(open.BoardModified) << n;
      ASSERT_FALSE(ctx.PaintLocked) << n;
    }
    EXPECT_EQ(FirstDifference(ProjectFileBytes(open), before), -1);
    // A successful load copies the current board's working values into the context. After a
    // refusal they must still be the ones from before.
    EXPECT_EQ(ctx.BoardWidth, ctxBefore.BoardWidth);
    EXPECT_EQ(ctx.ActiveLayer, ctxBefore.ActiveLayer);
    EXPECT_EQ(ctx.AutoGroundPlane, ctxBefore.AutoGroundPlane);
  }
}

// One way of damaging a good file: a few bytes are overwritten in place, so the length and the
// position of everything else stay the same and the refusal must come from the value itself.
struct TCorruption {
  const char* name;
  size_t at;                  // offset into a written file
  std::vector<uint8_t> bytes;  // written over it
  const char* message;        // part of the error message
};

// Low byte first, as in the file. Negative counts are passed as uint32_t, so -2 becomes FE FF FF
// FF.
std::vector<uint8_t> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
std::vector<uint8_t> LeF(float v) { return Le32(std::bit_cast<uint32_t>(v)); }

TEST(ProjectFile, CorruptedFieldsAreRefusedWithTheirName) {
  // The first object of the first board is the octagon pad.
  const std::vector<std::byte> good = ProjectFileBytes(MakeProject());
  const size_t h = FirstHeadAt;
  const size_t nameAt = h + 77;            // its text is empty, then its name "P1"
  // Skips the empty text's length, the name's length and the two letters of "P1": 619 + 4 + 4 + 2
  // = 629. The points' count follows after the group count and two ids, at 641.
  const size_t groupsAt = nameAt + 4 + 4 + 2;
  const size_t pointsAt = groupsAt + 4 + 8;
  // Counted from the end: three fields of 101 bytes, the comment's length and its 25 characters
  // are the last 332 bytes of the file.
  const size_t infoAt = good.size() - (3 * 101 + 4 + 25);
  // In the board cases, 8 + 31 is the start of the first board's record, after header, board count
  // and name field, and the number added is the offset in that record. Messages are matched in
  // part, but most include the refused value, so a refusal for another reason fails the case.
  const TCorruption cases[] = {
      {"version 7", 0, {0x07, 0x33, 0xAA, 0xFF}, "not a project file"},
      {"board count 0", 4, Le32(0), "board count 0"},
      {"board count huge", 4, Le32(100000), "board count 100000"},
      {"board count negative", 4, Le32(uint32_t(-1)), "board count -1"},
      {"board name too long", 8, {31}, "board name length 31"},
      {"board width 0", 8 + 31 + 4, Le32(0), "board size 0"},
      {"grid not a number", 8 + 31 + 19, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}, "grid pitch"},
      {"zoom 0", 8 + 31 + 27, {0, 0, 0, 0, 0, 0, 0, 0}, "zoom 0"},
      {"active layer 9", 8 + 31 + 43, {9}, "active layer 9"},
      {"template name too long", 8 + 31 + 56, {201}, "template file name length 201"},
      {"object count huge", ObjectCountAt, Le32(50000000), "object count 50000000"},
      {"kind 9", h, {9}, "kind 9"},
      {"layer 8", h + 22, {8}, "layer 8, allowed 1..7"},
      {"pad shape 0", h + 23, {0}, "pad shape 0, allowed 1..9"},
      {"pad shape 10", h + 23, {10}, "pad shape 10"},
      {"position not a number", h + 1, LeF(std::numeric_limits<float>::quiet_NaN()), "position x nan"},
      {"position infinite", h + 5, LeF(std::numeric_limits<float>::infinity()), "position y inf"},
      {"position huge", h + 1, LeF(5e8f), "position x 500000000, allowed -1e8..1e8"},
      {"size huge", h + 9, LeF(-2e9f), "size x"},
      {"clearance huge", h + 41, Le32(2000000000), "clearance 2000000000"},
      {"name too long", nameAt + 4, Le32(300), "name:"},
      {"group count huge", groupsAt, Le32(1u << 30), "group count 1073741824"},
      {"point count huge", pointsAt, Le32(1u << 29), "point count 536870912"},
      {"point count negative", pointsAt, Le32(uint32_t(-2)), "point count -2"},
      {"pad with too few points", pointsAt, Le32(7), "outline points, allowed 8"},
      {"point not a number", pointsAt + 4, LeF(std::numeric_limits<float>::quiet_NaN()), "point 0 x"},
      {"comment too long", infoAt + 3 * 101, Le32(2001), "project comment length 2001"},
      {"title too long", infoAt, {101}, "project title length 101"},
  };
  for (const TCorruption& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> bad = good;
    for (size_t i = 0; i < c.bytes.size(); ++i) bad.at(c.at + i) = std::byte(c.bytes[i]);
    TContext ctx;
    try {
      ReadProjectBytes(ctx, bad, "/some/folder/bad.kvb6", TLoadOptions{});
      ADD_FAILURE() << "accepted";
    } catch (const TReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind with position 0 matches at the beginning only, so the message must start with the
      // bare file name and the byte offset. The exception's File member keeps the whole path.
      EXPECT_EQ(std::string(e.what()).rfind("bad.kvb6, byte ", 0), 0u) << e.what();
      EXPECT_EQ(e.File, "/some/folder/bad.kvb6");
    }
    // The same damage goes through LoadBoardData in append mode, where the boards already open
    // must survive.
    ExpectRefusedUnchanged(bad, true, c.name);
  }
}

TEST(ProjectFile, ErrorsNameBoardObjectAndOffset) {
  std::vector<std::byte> bad = ProjectFileBytes(MakeProject());
  bad.at(FirstHeadAt + 22) = std::byte{8};
  TContext ctx;
  try {
    ReadProjectBytes(ctx, bad, "x.kvb6", TLoadOptions{});
    FAIL();
  } catch (const TReadError& e) {
    // Offset 564 is the layer byte itself, 22 bytes into the head at 542, not the start of the
    // object or the place where reading stopped.
    EXPECT_EQ(e.Offset, FirstHeadAt + 22);
    EXPECT_EQ(e.BoardIndex, 0);
    EXPECT_EQ(e.ObjectIndex, 0);
    EXPECT_STREQ(e.what(),
                 ("x.kvb6, byte " + std::to_string(FirstHeadAt + 22) +
                  ": board 0: object 0: layer 8, allowed 1..7 (0 is dropped)")
                     .c_str());
  }
}

TEST(ProjectFile, StrokesMustBeTracksAndSmdPadsHaveFourCorners) {
  TProjekt projekt;
  projekt.BoardList.push_back(std::make_unique<TBoard>());
  TObjektList& list = projekt.BoardList[0]->Platine.ObjektList;
  AddText(list, "A", 0, 0);
  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, {0, 0}, 100, 100, LayerC1);
  // The writer stores three corners without complaint; it is the reader that insists on four.
  smd->Points.pop_back();
  list.push_back(std::move(smd));
  std::vector<std::byte> bytes = ProjectFileBytes(projekt);
  TContext ctx;
  EXPECT_THROW(
      {
        try {
          ReadProjectBytes(ctx, bytes, "s.kvb6", TLoadOptions{});
        } catch (const TReadError& e) {
          EXPECT_NE(std::string(e.what()).find("SMD pad with 3 corners, allowed 4"), std::string::npos)
              << e.what();
          // Thrown again after the message was checked, because EXPECT_THROW has to see the
          // exception leave the block.
          throw;
        }
      },
      TReadError);
  // The text's first stroke head follows its head, strings, groups and count.
  bytes.at(FirstHeadAt + 77 + 4 + 1 + 4 + 4 + 4) = std::byte{PAD};
  EXPECT_THROW(ReadProjectBytes(ctx, bytes, "s.kvb6", TLoadOptions{}), TReadError);
}

// ------------------------------------------------------------ version test

TEST(FileVersion, HeaderWordDecides) {
  struct TCase {
    uint32_t header;
    TFileCheck result;
    int version;
  };
  std::vector<TCase> cases;
  for (int d = 0; d <= 6; ++d) cases.push_back({Header(d), TFileCheck::Accepted, d});
  // Versions 7 to 11 are recognised as newer files and keep their number for the message.
  for (int d = 7; d <= 11; ++d) cases.push_back({Header(d), TFileCheck::NewerVersion, d});
  // The first two values lie just outside the accepted words: 0xFFAA330C would be version 12 and
  // 0xFFAA32FF is one below version 0. Both count as foreign files, with version -1.
  for (uint32_t h : {0xFFAA330Cu, 0xFFAA32FFu, 0u, 0xFFFFFFFFu, 0x12345678u})
    cases.push_back({h, TFileCheck::NotProjectFile, -1});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.header);
    TBytes b;
    b.U32(c.header).U8(0);
    const TFileVersionResult r = CheckFileVersion(b.Span());
    EXPECT_EQ(r.Result, c.result);
    EXPECT_EQ(r.Version, c.version);
  }
  // Three bytes of a valid version 6 header. With less than the full word the answer is TooShort,
  // not that the file is foreign.
  TBytes three;
  three.U8(6).U8(0x33).U8(0xAA);
  EXPECT_EQ(CheckFileVersion(three.Span()).Result, TFileCheck::TooShort);
}

TEST(FileVersion, MessagesAsQuoted) {
  const TFileVersionResult newer{TFileCheck::NewerVersion, 9};
  const TFileVersionResult foreign{TFileCheck::NotProjectFile, -1};
  // The blank and the folders matter: messages quote the file name without its path and must not
  // split it at the blank.
  const QString file = "/home/u/my board.kvb6";
  EXPECT_EQ(FileVersionMessage(foreign, file, 1).Title, "Open");
  EXPECT_EQ(FileVersionMessage(foreign, file, 1).Text, "\"my board.kvb6\" is not a Korvane file.");
  EXPECT_EQ(FileVersionMessage(foreign, file, 2).Title, "Ouvrir");
  // Texts are compared character by character, accents and apostrophes included. The two French
  // messages use different apostrophes, U+00B4 here and U+2019 below.
  EXPECT_EQ(FileVersionMessage(foreign, file, 2).Text,
            QString::fromUtf8("\"my board.kvb6\" n\u00b4est pas un fichier Korvane."));
  EXPECT_EQ(FileVersionMessage(newer, file, 1).Text,
            "\"my board.kvb6\" was created with a newer version of Korvane (Version 9).\r"
            "Your version of Korvane is not able to open this file.");
  EXPECT_EQ(FileVersionMessage(newer, file, 2).Text,
            QString::fromUtf8("\"my board.kvb6\" a \u00e9t\u00e9 cr\u00e9e avec une version plus "
                              "r\u00e9cente de Korvane (Version 9).\rVotre version de Korvane "
                              "n\u2019est pas capable d\u2019ouvrir ce fichier."));
  EXPECT_FALSE(FileVersionMessage(newer, file, 0).Text.isEmpty());
}

TEST(FileVersion, ReadsTheFileOnDisk) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("with spaces.kvb6");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Header word of version 8, low byte first. The length is given explicitly, so exactly these
  // four bytes are written.
  f.write("\x08\x33\xAA\xFF", 4);
  // Closing flushes the buffered bytes to disk before the file is opened again for the check.
  f.close();
  const TFileVersionResult r = CheckFileVersionOfFile(path);
  EXPECT_EQ(r.Result, TFileCheck::NewerVersion);
  EXPECT_EQ(r.Version, 8);
  EXPECT_EQ(CheckFileVersionOfFile(dir.filePath("missing")).Result, TFileCheck::CannotOpen);
}

// ------------------------------------------------------------ saving and loading

TEST(ProjectFile, SaveWritesThroughATemporaryFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("board with spaces.kvb6");
  TProjekt projekt = MakeProject();
  projekt.BoardModified = true;
  TSaveResult r = SaveBoardFile(projekt, path, true, 1);  // auto-save keeps the flag
  ASSERT_TRUE(r.Succeeded) << r.ErrorText.toStdString();
  EXPECT_TRUE(projekt.BoardModified);
  r = SaveBoardFile(projekt, path, false, 1);
  ASSERT_TRUE(r.Succeeded);
  EXPECT_FALSE(projekt.BoardModified);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray disk = f.readAll();
  const std::vector<std::byte> expected = ProjectFileBytes(projekt);
  // Has to hold before memcmp, which would otherwise read past the end of the shorter buffer.
  ASSERT_EQ(size_t(disk.size()), expected.size());
  EXPECT_EQ(std::memcmp(disk.constData(), expected.data(), expected.size()), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left
}

TEST(ProjectFile, PrepareForSaveTidiesTheCurrentBoardOnly) {
  for (bool autoSaving : {false, true}) {
    SCOPED_TRACE(autoSaving);
    TContext ctx;
    TProjekt projekt;
    NewBoard(ctx, projekt, "A", 1000000, 1000000);
    // The board added last becomes the current one, so "B" is expected to be tidied and "A" left
    // alone.
    NewBoard(ctx, projekt, "B", 1000000, 1000000);
    for (auto& board : projekt.BoardList) {
      TObjektList& list = board->Platine.ObjektList;
      AddTrack(list, {{0, 0}, {1, 1}}).Groups = {40};
      AddTrack(list, {{0, 0}}).Groups = {7};  // one point: cleaned away unless auto-saving
    }
    // Set in the context alone; the preparation has to carry it over into the board, as the width
    // check below shows.
    ctx.BoardWidth = 777777;  // working state of the current board "B"
    PrepareProjectForSave(ctx, projekt, autoSaving);
    const TObjektList& current = projekt.BoardList[1]->Platine.ObjektList;
    ASSERT_EQ(current.size(), autoSaving ? 2u : 1u);
    // Group ids are renumbered from 1 in ascending order of those still in use. Normally the
    // one-point track goes first and takes 7 with it, so 40 becomes 1; when auto-saving it stays,
    // so 7 becomes 1 and 40 becomes 2.
    EXPECT_EQ(current[0]->Groups, (std::vector<int32_t>{autoSaving ? 2 : 1}));
    EXPECT_EQ(projekt.BoardList[1]->Platine.Width, 777777);
    EXPECT_EQ(projekt.BoardList[0]->Platine.ObjektList.size(), 2u);
    EXPECT_EQ(projekt.BoardList[0]->Platine.ObjektList[0]->Groups, (std::vector<int32_t>{40}));
  }
}

TEST(ProjectFile, FailedSaveReportsAndChangesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder does not exist, so no file can be created there.
  const QString path = dir.filePath("no such folder/board.kvb6");
  TProjekt projekt = MakeProject();
  projekt.BoardModified = true;
  const TSaveResult r = SaveBoardFile(projekt, path, false, 1);
  EXPECT_FALSE(r.Succeeded);
  EXPECT_EQ(r.ErrorText, QString("The file \"%1\" can not be written.").arg(path));
  // Nothing was stored, so the project must still count as modified.
  EXPECT_TRUE(projekt.BoardModified);
  EXPECT_EQ(SaveBoardFile(projekt, path, false, 2).ErrorText,
            QString::fromUtf8("Le fichier \"%1\" n\u00b4a pas pu \u00eatre sauv\u00e9.").arg(path));
}

TEST(ProjectFile, LoadReplacesOrAppends) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.kvb6");
  TProjekt saved = MakeProject();
  ASSERT_TRUE(SaveBoardFile(saved, path, false, 1).Succeeded);

  TContext ctx;
  TProjekt projekt;
  TLoadResult r = LoadBoardFile(ctx, projekt, path, TLoadOptions{});
  EXPECT_EQ(r.Version, 6);
  // FirstNew is the index of the first board that came from the file: 0 when replacing, 2 when two
  // boards were already open.
  EXPECT_EQ(r.FirstNew, 0);
  ASSERT_EQ(projekt.BoardList.size(), 2u);
  EXPECT_EQ(projekt.BoardIndex, 1);  // the board that was current
  EXPECT_FALSE(projekt.BoardModified);
  EXPECT_EQ(projekt.Info.Title, "Title");
  EXPECT_FALSE(ctx.PaintLocked);

  // Appending: the file's boards follow, the last one is current, the project
  // counts as modified and keeps its own information.
  projekt.Info.Title = "Mine";
  r = LoadBoardFile(ctx, projekt, path, TLoadOptions{true});
  EXPECT_EQ(r.FirstNew, 2);
  ASSERT_EQ(projekt.BoardList.size(), 4u);
  EXPECT_EQ(projekt.BoardIndex, 3);
  EXPECT_TRUE(projekt.BoardModified);
  EXPECT_EQ(projekt.Info.Title, "Mine");
  EXPECT_EQ(projekt.BoardList[2]->TabText, "Main ");
  // The context must hold the working values of the board that became current, here the last one
  // appended.
  EXPECT_EQ(ctx.BoardWidth, projekt.BoardList[3]->Platine.Width);

  // A file that cannot be opened is reported by the same exception type as a damaged one, and the
  // four boards stay.
  EXPECT_THROW(LoadBoardFile(ctx, projekt, dir.filePath("missing.kvb6"), TLoadOptions{}),
               TReadError);
  EXPECT_EQ(projekt.BoardList.size(), 4u);
}

TEST(ProjectFile, LoadTidiesTheCurrentBoard) {
  TProjekt saved = MakeProject();
  // Makes the first board current; tidying after a load applies to that board.
  saved.BoardIndex = 0;
  saved.BoardList[0]->Platine.InnerLayers = 1;
  TObjektList& list = saved.BoardList[0]->Platine.ObjektList;
  for (auto& p : list)
    for (int32_t& g : p->Groups) g *= 10;  // groups 10, 20, 30
  // Objects with number 0 belong to no component and keep it. The others move from 1 to 7, so that
  // the load has a gap to close.
  for (auto& p : list)
    if (p->BauteilNr) p->BauteilNr = 7;
  const std::vector<std::byte> bytes = ProjectFileBytes(saved);
  TContext ctx;
  TProjekt projekt;
  LoadBoardData(ctx, projekt, bytes, "p.kvb6", TLoadOptions{});
  const TPlatine& b = projekt.BoardList[0]->Platine;
  // The ids 10, 20 and 30 are numbered anew over the whole board, not object by object: the pad
  // gets 1 and 2, the second text gets 3.
  EXPECT_EQ(b.ObjektList[0]->Groups, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(b.ObjektList[7]->Groups, (std::vector<int32_t>{3}));
  EXPECT_EQ(b.ObjektList[0]->BauteilNr, 1);
  // The visibility of the inner layers follows the inner-layer switch.
  EXPECT_EQ(b.LayerVisible[4], 1);
  EXPECT_EQ(b.LayerVisible[5], 1);
  // The second board has its inner-layer switch off and is not current, so its inner layers stay
  // hidden.
  EXPECT_EQ(projekt.BoardList[1]->Platine.LayerVisible[4], 0);
}

}  // namespace
