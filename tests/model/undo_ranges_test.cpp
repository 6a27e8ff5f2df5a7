// Lists big enough to be copied in ranges on several threads: every copy,
// link and route end must come out as a copy in one go makes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/font.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "model/undo.h"

namespace {

// Well above the size from which the copy is split.
constexpr int Blocks = 25000;

TObjekt& Add(TObjektList& list, TObjektPtr p) {
  list.push_back(std::move(p));
  return *list.back();
}

// Pads with rubber bands reaching from the end of the list to its start,
// autorouted tracks, selected objects and texts with strokes. One link and
// one route end point at an object outside the list.
void BuildBig(TObjektList& list, TObjekt& outside) {
  TContext ctx;
  std::vector<TObjekt*> pads;
  for (int b = 0; b < Blocks; ++b) {
    const float x = float(b % 200) * 6350, y = -float(b / 200) * 6350;
    TObjektPtr pad = NewObjekt();
    InitPad(*pad, {x, y}, LayerC2, 8000, 4000, PadRound);
    pad->Selected = b % 3 == 0;
    TObjekt& a = Add(list, std::move(pad));
    if (b >= Blocks / 2) {
      TObjekt* early = pads[size_t(Blocks - 1 - b)];
      a.Links.push_back(early);
      early->Links.push_back(&a);
    }
    pads.push_back(&a);
    TObjektPtr track = NewObjekt();
    InitTrack(*track, 2540, LayerC1);
    track->Points = {{x, y}, {x + 1000, y}};
    track->Autorouted = true;
    track->RouteStart = &a;
    track->RouteEnd = b == 7 ? &outside : pads[size_t(b / 2)];
    track->Selected = b % 2 == 0;
    Add(list, std::move(track));
    if (b % 50 == 0) {
      TObjektPtr text = NewObjekt();
      InitText(*text, {x, y}, "T" + std::to_string(b), 0, 10000, 1, 1, LayerS1, false, false);
      TextToStrokes(ctx, *text, false);
      text->Selected = true;
      Add(list, std::move(text));
    }
  }
  pads[3]->Links.push_back(&outside);
}

// The record as written, with the selection flags (head byte 21) left out.
std::vector<std::byte> RecordBytes(const TObjekt& p) {
  TByteWriter w;
  WriteObjekt(p, w);
  std::vector<std::byte> b = w.Bytes();
  b[21] = std::byte{0};
  return b;
}

// dest[first + i] is a copy of source[i], linked as source[i] is, with links
// leaving the list dropped.
void ExpectCopies(const TObjektList& source, const TObjektList& dest, size_t first, bool unselected) {
  ASSERT_EQ(dest.size(), first + source.size());
  std::unordered_map<const TObjekt*, size_t> srcIndex, destIndex;
  for (size_t i = 0; i < source.size(); ++i) srcIndex[source[i].get()] = i;
  for (size_t i = first; i < dest.size(); ++i) destIndex[dest[i].get()] = i - first;
  auto sameEnd = [&](const TObjekt* s, const TObjekt* d) {
    if (!s || !srcIndex.count(s)) return d == nullptr;
    return d && destIndex.count(d) && destIndex.at(d) == srcIndex.at(s);
  };
  for (size_t i = 0; i < source.size(); ++i) {
    const TObjekt& s = *source[i];
    const TObjekt& d = *dest[first + i];
    ASSERT_TRUE(s.CopyMark) << i;
    ASSERT_EQ(RecordBytes(d), RecordBytes(s)) << i;
    for (size_t k = 0; k < d.Strokes.size() && k < s.Strokes.size(); ++k)
      ASSERT_EQ(RecordBytes(*d.Strokes[k]), RecordBytes(*s.Strokes[k])) << i;
    ASSERT_EQ(d.Selected, unselected ? false : s.Selected) << i;
    ASSERT_EQ(d.Strokes.size(), s.Strokes.size()) << i;
    for (size_t k = 0; k < d.Strokes.size(); ++k)
      ASSERT_EQ(d.Strokes[k]->Selected, unselected ? false : s.Strokes[k]->Selected) << i;
    std::vector<size_t> want, got;
    for (const TObjekt* l : s.Links)
      if (srcIndex.count(l)) want.push_back(srcIndex.at(l));
    for (const TObjekt* l : d.Links) {
      ASSERT_TRUE(destIndex.count(l)) << i;
      got.push_back(destIndex.at(l));
    }
    ASSERT_EQ(got, want) << i;
    ASSERT_TRUE(sameEnd(s.RouteStart, d.RouteStart)) << i;
    ASSERT_TRUE(sameEnd(s.RouteEnd, d.RouteEnd)) << i;
  }
}

TEST(UndoRanges, BigListsCopyAsInOneGo) {
  TObjekt outside;
  TObjektList source;
  BuildBig(source, outside);
  TContext ctx;
  {
    SCOPED_TRACE("into an empty list");
    TObjektList dest;
    CopyObjektList(ctx, dest, source);
    ExpectCopies(source, dest, 0, true);
  }
  {
    SCOPED_TRACE("into used records of other kinds, some left over");
    TObjektList dest;
    TObjekt outside2;
    BuildBig(dest, outside2);
    std::reverse(dest.begin(), dest.end());
    for (int i = 0; i < 5; ++i) dest.push_back(NewObjekt());
    for (TObjektPtr& p : source) p->CopyMark = false;
    CopyObjektList(ctx, dest, source);
    ExpectCopies(source, dest, 0, true);
  }
  {
    SCOPED_TRACE("appended behind other objects");
    TObjektList dest;
    dest.push_back(NewObjekt());
    InitTrack(*dest[0], 100, LayerC1);
    for (TObjektPtr& p : source) p->CopyMark = false;
    AppendObjektCopies(dest, source);
    ExpectCopies(source, dest, 1, false);
  }
}

TEST(UndoRanges, SnapshotsOfABigBoardReuseRecordsAndStayLinked) {
  TContext ctx;
  TProjekt projekt;
  projekt.BoardList.push_back(std::make_unique<TBoard>());
  projekt.BoardIndex = 0;
  TObjekt outside;
  TObjektList& live = projekt.BoardList[0]->Platine.ObjektList;
  BuildBig(live, outside);
  for (TObjektPtr& p : live) {  // the live board links only within itself
    std::erase(p->Links, &outside);
    if (p->RouteEnd == &outside) p->RouteEnd = nullptr;
  }
  ASSERT_TRUE(CheckLinks(live));
  ctx.UndoDepth = 1;
  for (int i = 0; i < 4; ++i) {
    live[size_t(i) * 1001]->Pos.X += 1;  // an edit between snapshots
    ASSERT_TRUE(PushUndoSnapshot(ctx, projekt));
    ExpectCopies(live, projekt.BoardList[0]->UndoList.back()->ObjektList, 0, true);
  }
  ASSERT_TRUE(Undo(ctx, projekt, false));
  EXPECT_TRUE(CheckLinks(projekt.BoardList[0]->Platine.ObjektList));
}

}  // namespace
