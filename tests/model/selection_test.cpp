/*
 * Checks how objects are selected, grouped, joined into components, renumbered and measured, and
 * which repaint requests this causes. Small builders make the objects and TRecorder stands in for
 * the window, storing each requested rectangle with its target. Faster ways of computing are held
 * against simple ones: group indexes against list scans, RenumberGroups against LiteralRenumber,
 * and BauteilReferencePoint against LiteralReferencePoint, which turns the real objects. Many
 * tests name objects of SelectionFixture by index, so its order and numbers are shared by them.
 */
#include "model/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

// ------------------------------------------------------------ fixtures

TObjektPtr Track(float x0, float y0, float x1, float y1, uint8_t layer = LayerC1) {
  auto p = NewObjekt();
  InitTrack(*p, 2000, layer);
  AddPoint(*p, MakeFloatPoint(x0, y0));
  AddPoint(*p, MakeFloatPoint(x1, y1));
  return p;
}

// The position is the centre: a width of 10000 at x = 50000 covers 45000 to 55000.
TObjektPtr Smd(float x, float y, int32_t w, int32_t h, uint8_t layer = LayerC1) {
  auto p = NewObjekt();
  InitSmdPad(*p, MakeFloatPoint(x, y), w, h, layer);
  return p;
}

// The hole radius is half the outer radius r. The default layer is C2, unlike that of Track and
// Smd.
TObjektPtr Pad(float x, float y, double r, uint8_t shape = PadRound, uint8_t layer = LayerC2) {
  auto p = NewObjekt();
  InitPad(*p, MakeFloatPoint(x, y), layer, r, r / 2, shape);
  return p;
}

// A vector text with one stroke; the font is not needed here.
TObjektPtr Text(float x, float y, uint8_t layer = LayerS1) {
  auto p = NewObjekt();
  InitText(*p, MakeFloatPoint(x, y), "R1", 0, 10000, 1, 1, layer, false, false);
  // The text owns this stroke, which is selected and turned along with it. It is added by hand, so
  // the text has an extent without any font.
  p->Strokes.push_back(Track(x, y, x + 8000, y + 10000, layer));
  p->Strokes.back()->Width = 1500;
  return p;
}

TObjektPtr Label(float x, float y, bool name, bool shown, uint16_t nr) {
  auto p = Text(x, y);
  p->Form = name ? 1 : 2;
  p->Fill = shown;
  p->BauteilNr = nr;
  return p;
}

// Takes the object over and hands it back for use inside push_back. The last entry of groups is
// the one a click goes by and the one GroupSelection appends; nr 0 means no component.
TObjektPtr With(TObjektPtr p, std::vector<int32_t> groups, uint16_t nr = 0) {
  p->Groups = std::move(groups);
  p->BauteilNr = nr;
  return p;
}

// Records the repaint requests; Alt as set by the test.
struct TRecorder {
  TRecorder() {
    // Both callbacks hold a pointer to this recorder. A copy would still write into the first one,
    // which is why copying is ruled out below.
    host.Invalidate = [this](TIntRect r, int target) { rects.push_back({r, target}); };
    host.AltHeld = [this] { return alt; };
  }
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;
  std::vector<std::pair<TIntRect, int>> rects;
  bool alt = false;
  TSelectionHost host;
};

// Looks at the objects of the list only; the flags of text strokes have to be checked separately.
std::set<int> SelectedIndexes(const TObjektList& list) {
  std::set<int> s;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->Selected) s.insert(static_cast<int>(i));
  return s;
}

// Clears the flags directly, so no repaint request reaches a recorder. Strokes carry flags of
// their own and are cleared too.
void DeselectAll(TObjektList& list) {
  for (auto& p : list) {
    p->Selected = false;
    for (auto& s : p->Strokes) s->Selected = false;
  }
}

// Every field that a turn or an outline could touch, floats bit for bit.
std::string Dump(const TObjekt& p) {
  auto f = [](float v) {
    char b[32];
    // The %a format writes a float exactly in hexadecimal, so two dumps are equal only if the
    // values are, without decimal rounding hiding a small drift.
    std::snprintf(b, sizeof b, "%a ", static_cast<double>(v));
    return std::string(b);
  };
  std::string s = std::to_string(p.Kind) + ":" + f(p.Pos.X) + f(p.Pos.Y) + f(p.Size.X) +
                  f(p.Size.Y) + std::to_string(p.Width) + " " + std::to_string(p.Spokes) + " " +
                  std::to_string(p.SpokeWidth) + " " + std::to_string(p.Form) + " " +
                  std::to_string(p.Selected) + " " + std::to_string(p.CopyMark) + "[";
  for (const auto& q : p.Points) s += f(q.X) + f(q.Y);
  s += "]{";
  for (const auto& st : p.Strokes) s += Dump(*st);
  return s + "}";
}

// A selection fixture: two groups (one nested), a component with a shown name
// label and a hidden value label, a loose track and a group crossing a component.
TObjektList SelectionFixture() {
  // The largest group id is 11 and the largest component number 4, so the next free ones are 12
  // and 5. Add objects only at the end: the tests use the indexes as plain numbers.
  TObjektList l;
  l.push_back(With(Track(0, 0, 10000, 0), {7}));                    // 0 A
  l.push_back(With(Track(0, -20000, 10000, -20000), {7}));          // 1 B
  l.push_back(With(Track(0, -40000, 10000, -40000), {2, 9}));       // 2 C
  l.push_back(With(Smd(50000, -10000, 10000, 5000), {}, 3));        // 3 P1
  l.push_back(With(Smd(70000, -10000, 10000, 5000), {}, 3));        // 4 P2
  l.push_back(Label(50000, 0, true, true, 3));                      // 5 name
  l.push_back(Label(60000, 0, false, false, 3));                    // 6 hidden value
  l.push_back(Track(0, -60000, 10000, -60000));                     // 7 loose
  l.push_back(With(Track(0, -80000, 10000, -80000), {9}));          // 8 D
  l.push_back(With(Smd(100000, -10000, 5000, 5000), {11}, 4));      // 9 G1
  l.push_back(With(Track(100000, -30000, 110000, -30000), {11}));   // 10 G2
  l.push_back(With(Smd(120000, -10000, 5000, 5000), {}, 4));        // 11 G3
  return l;
}

// ------------------------------------------------------------ selection

TEST(SelectWithGroup, SelectsTheClickedUnit) {
  // A click takes the objects sharing the clicked object's last group id, plus those of its
  // component, and goes no further. Object 9 brings 10 by group 11 and 11 by component 4, but
  // clicking 10 does not bring 11.
  struct Case {
    int clicked;
    bool alt;
    std::set<int> expected;
  };
  const Case cases[] = {
      {0, false, {0, 1}},      // a group member brings its group
      {0, true, {0}},          // Alt: the object alone
      {2, false, {2, 8}},      // the innermost group only, not the outer one
      {3, false, {3, 4, 5}},   // a component without its hidden value label
      {5, false, {5}},         // a name label alone
      {6, false, {}},          // a hidden label never
      {7, false, {7}},         // loose
      {9, false, {9, 10, 11}}, // group and component of the clicked object
      {10, false, {9, 10}},    // group only
      {11, false, {9, 11}},    // component only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clicked " << c.clicked << " alt " << c.alt);
    // The list is built afresh for each case, so flags set by one click cannot leak into the next.
    TObjektList list = SelectionFixture();
    TContext ctx;
    TRecorder rec;
    rec.alt = c.alt;
    SelectWithGroup(ctx, rec.host, list, c.clicked, true);
    EXPECT_EQ(SelectedIndexes(list), c.expected);
    EXPECT_EQ(rec.rects.size(), c.expected.size());  // one repaint per changed object
    for (const auto& r : rec.rects) EXPECT_EQ(r.second, RepaintMainView);
    // A text's strokes follow the text.
    EXPECT_EQ(list[5]->Strokes[0]->Selected, c.expected.count(5) == 1);
    EXPECT_FALSE(list[6]->Strokes[0]->Selected);
  }
}

TEST(SelectWithGroup, DeselectsUnitsAndSkipsObjectsAlreadyInState) {
  TObjektList list = SelectionFixture();
  TContext ctx;
  TRecorder rec;
  SelectWithGroupAll(ctx, rec.host, list, true);
  // All but 6, the hidden value label.
  EXPECT_EQ(SelectedIndexes(list), (std::set<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
  EXPECT_EQ(rec.rects.size(), 11u);  // each object repainted once

  // The record is emptied before each step, so the counts below belong to one call.
  rec.rects.clear();
  SelectWithGroup(ctx, rec.host, list, 1, false);
  EXPECT_EQ(SelectedIndexes(list), (std::set<int>{2, 3, 4, 5, 7, 8, 9, 10, 11}));
  EXPECT_EQ(rec.rects.size(), 2u);

  rec.rects.clear();
  SelectWithGroup(ctx, rec.host, list, 1, false);  // already deselected: nothing
  EXPECT_TRUE(rec.rects.empty());

  SelectWithGroupAll(ctx, rec.host, list, false);
  // Deselecting must reach the strokes of the name label as well as the label itself.
  EXPECT_TRUE(SelectedIndexes(list).empty());
  EXPECT_FALSE(list[5]->Strokes[0]->Selected);

  SelectWithGroup(ctx, rec.host, list, -1, true);  // out of range: nothing
  SelectWithGroup(ctx, rec.host, list, 99, true);
  EXPECT_TRUE(SelectedIndexes(list).empty());
}

TEST(SelectWithGroup, FilterOfSelectAll) {
  TObjektList list = SelectionFixture();
  TContext ctx;
  TRecorder rec;
  // Only the first group member passes, yet its whole group comes along.
  SelectWithGroupAll(ctx, rec.host, list, true, [&](const TObjekt& p) { return &p == list[0].get(); });
  EXPECT_EQ(SelectedIndexes(list), (std::set<int>{0, 1}));
}

TEST(InvalidateObjekt, DeviceRectangleOfTheMainViewGrownByFivePixels) {
  TContext ctx;
  ctx.ViewZoom = 0.002;
  ctx.MainScrollPos = {30, 40};
  // The value is arbitrary but must differ from the main view's, and it has to be the same again
  // after the call.
  ctx.ScreenMode = ScreenExportBitmap;  // whatever is being drawn, the main view is meant
  auto p = Smd(100000, -50000, 20000, 10000);
  p->Clearance = 4000;
  TRecorder rec;
  InvalidateObjekt(ctx, rec.host, *p);
  // Corners grown by 1.5 x clearance: x 84000..116000, y -61000..-39000 units;
  // device x = 0.002 x - 30, y = -0.002 y - 40.
  ASSERT_EQ(rec.rects.size(), 1u);
  // In x, 84000 gives 168 - 30 = 138 and 116000 gives 202; five pixels either way make 133 and
  // 207. In y the upper edge -39000 gives 38 and the lower one 82, hence 33 and 87.
  EXPECT_EQ(rec.rects[0].first, (TIntRect{133, 33, 207, 87}));
  EXPECT_EQ(rec.rects[0].second, RepaintMainView);
  EXPECT_EQ(ctx.ScreenMode, ScreenExportBitmap);

  TObjektList list;
  list.push_back(std::move(p));
  InvalidateObjektAt(ctx, rec.host, 0, list);
  // The list has one object, so index 1 is out of range and adds no request.
  InvalidateObjektAt(ctx, rec.host, 1, list);
  ASSERT_EQ(rec.rects.size(), 2u);
  EXPECT_EQ(rec.rects[1].first, rec.rects[0].first);

  TSelectionHost silent;  // no sink: nothing to do
  InvalidateObjekt(ctx, silent, *list[0]);
}

TEST(NormalizeRect, OrdersBothAxes) {
  TIntRect r{10, 20, -5, 3};
  NormalizeRect(r);
  EXPECT_EQ(r, (TIntRect{-5, 3, 10, 20}));
}

// ------------------------------------------------------------ groups

TEST(GroupSelection, NeedsTwoUnits) {
  // A unit is a group, a component or a loose object. Joining needs two of them, because a group
  // around a single unit would only repeat it.
  struct Case {
    const char* what;
    std::set<int> selected;
    bool grouped;
  };
  const Case cases[] = {
      {"one group", {0, 1}, false},
      {"one component", {3, 4, 5}, false},
      {"one loose object", {7}, false},
      {"two groups", {0, 1, 2, 8}, true},
      {"group and loose object", {0, 7}, true},
      {"two loose objects", {7, 3}, true},  // 3 is part of a component: a unit of its own
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjektList list = SelectionFixture();
    for (int i : c.selected) list[i]->Selected = true;
    // Asked before the call, since grouping uses this number up and a later answer would be one
    // higher.
    const int32_t next = NextFreeNumber(list, false);
    std::vector<std::vector<int32_t>> before;
    for (const auto& p : list) before.push_back(p->Groups);
    EXPECT_EQ(GroupSelection(list), c.grouped);
    for (size_t i = 0; i < list.size(); ++i) {
      std::vector<int32_t> expected = before[i];
      // The new id goes to the end of the list. Only selected objects get it: with {0, 7} object 1
      // keeps its groups although it shares group 7 with object 0.
      if (c.grouped && c.selected.count(static_cast<int>(i))) expected.push_back(next);
      EXPECT_EQ(list[i]->Groups, expected) << "object " << i;
    }
  }
}

TEST(GroupSelection, NestedGroupIsSelectedAndSplitAsOne) {
  TObjektList list = SelectionFixture();
  TContext ctx;
  TRecorder rec;
  SelectWithGroup(ctx, rec.host, list, 0, true);
  SelectWithGroup(ctx, rec.host, list, 2, true);
  // Selected are 0 and 1 by group 7 and 2 and 8 by group 9. The call puts 12 behind the ids they
  // already have.
  ASSERT_TRUE(GroupSelection(list));
  EXPECT_EQ(list[2]->Groups, (std::vector<int32_t>{2, 9, 12}));  // 11 was the largest id

  SelectWithGroupAll(ctx, rec.host, list, false);
  SelectWithGroup(ctx, rec.host, list, 8, true);
  // Object 8 now ends in 12 like the other three, so one click brings all four.
  EXPECT_EQ(SelectedIndexes(list), (std::set<int>{0, 1, 2, 8}));

  rec.rects.clear();
  // Takes away only the last id, so the earlier groups come back as they were and a click on 8
  // again brings just 2 and 8.
  UngroupSelection(ctx, rec.host, list);
  EXPECT_EQ(rec.rects.size(), 4u);
  EXPECT_EQ(list[0]->Groups, (std::vector<int32_t>{7}));
  EXPECT_EQ(list[2]->Groups, (std::vector<int32_t>{2, 9}));
  SelectWithGroupAll(ctx, rec.host, list, false);
  SelectWithGroup(ctx, rec.host, list, 8, true);
  EXPECT_EQ(SelectedIndexes(list), (std::set<int>{2, 8}));
}

TEST(NextFreeNumber, LargestPlusOneNeverBelowTwo) {
  TObjektList empty;
  // The flag picks what is counted: true for component numbers, false for group ids.
  EXPECT_EQ(NextFreeNumber(empty, true), 2);
  EXPECT_EQ(NextFreeNumber(empty, false), 2);

  TObjektList list;
  // With 1 as the largest number in use the answer is 2, the same as for an empty list.
  list.push_back(With(Track(0, 0, 1, 1), {1}, 1));
  EXPECT_EQ(NextFreeNumber(list, true), 2);
  EXPECT_EQ(NextFreeNumber(list, false), 2);
  list.push_back(With(Track(0, 0, 1, 1), {12, 4}, 9));  // an enclosing id above every innermost
  list.push_back(With(Track(0, 0, 1, 1), {5}, 65535));
  EXPECT_EQ(NextFreeNumber(list, true), 65536);  // callers storing it must check
  // All ids of an object count, not just its last one: 12 comes first in {12, 4} and still makes
  // the answer 13.
  EXPECT_EQ(NextFreeNumber(list, false), 13);
  list.push_back(With(Track(0, 0, 1, 1), {std::numeric_limits<int32_t>::max()}));
  // One more would overflow, so the answer stays at the largest value.
  EXPECT_EQ(NextFreeNumber(list, false), std::numeric_limits<int32_t>::max());
}

TEST(MakeBauteilFromSelection, NewNumberWithoutGroups) {
  TObjektList list = SelectionFixture();
  TContext ctx;
  TRecorder rec;
  list[0]->Selected = true;  // group 7 member
  list[3]->Selected = true;  // member of component 3
  list[7]->Selected = true;
  // Numbers 3 and 4 are taken. Object 3 leaves component 3 for the new one, while object 4, which
  // was not selected, stays behind.
  EXPECT_EQ(MakeBauteilFromSelection(ctx, rec.host, list), 5);
  for (int i : {0, 3, 7}) {
    EXPECT_EQ(list[i]->BauteilNr, 5);
    // Joining a component takes an object out of its groups; object 1 keeps group 7 because it was
    // not selected.
    EXPECT_TRUE(list[i]->Groups.empty());
  }
  EXPECT_EQ(list[1]->Groups, (std::vector<int32_t>{7}));
  EXPECT_EQ(list[4]->BauteilNr, 3);
  EXPECT_TRUE(rec.rects.empty());  // no label using pick-and-place: no mark

  DeselectAll(list);
  // Nothing is selected any more, and 0 says that no component was made.
  EXPECT_EQ(MakeBauteilFromSelection(ctx, rec.host, list), 0);
}

TEST(MakeBauteilFromSelection, RepaintsTheMarkOfAPickAndPlaceComponent) {
  TObjektList list;
  list.push_back(Smd(50000, -40000, 10000, 5000));
  list.push_back(Label(50000, -30000, true, true, 0));
  // Only a name label with this flag gives its component a mark to repaint. The flag is what
  // separates this case from the test before.
  list.back()->PickPlace = true;
  for (auto& p : list) p->Selected = true;
  TContext ctx;
  TRecorder rec;
  EXPECT_EQ(MakeBauteilFromSelection(ctx, rec.host, list), 2);
  ASSERT_EQ(rec.rects.size(), 1u);
  EXPECT_EQ(rec.rects[0].second, RepaintMainView);
}

TEST(MakeBauteilFromSelection, NeverWrapsToNoComponent) {
  TObjektList list;
  list.push_back(With(Track(0, 0, 1, 1), {}, 65535));
  list.push_back(With(Track(0, 0, 1, 1), {}, 2));
  list.push_back(With(Track(0, 0, 1, 1), {4}));
  list.push_back(With(Track(0, 0, 1, 1), {}, 65535));
  list[2]->Selected = true;
  list[3]->Selected = true;  // its old number still belongs to object 0
  TContext ctx;
  TSelectionHost host;
  // One above 65535 would wrap to 0 in the 16-bit field and mean no component. A free number is
  // searched instead: 2 is taken, so 3 is found, and 1 is not given out.
  EXPECT_EQ(MakeBauteilFromSelection(ctx, host, list), 3);
  EXPECT_EQ(list[2]->BauteilNr, 3);
  EXPECT_EQ(list[3]->BauteilNr, 3);

  // Every number taken: the selection is left as it was.
  TObjektList full;
  // The counter is wider than the 16-bit number on purpose. A 16-bit one would wrap from 65535 to
  // 0 and the loop would not end.
  for (uint32_t nr = 1; nr <= 65535; ++nr) full.push_back(With(std::make_unique<TObjekt>(), {}, nr));
  full.push_back(With(std::make_unique<TObjekt>(), {6}));
  full.back()->Selected = true;
  // Besides returning 0, the call must not have removed the groups before finding out that no
  // number is free.
  EXPECT_EQ(MakeBauteilFromSelection(ctx, host, full), 0);
  EXPECT_EQ(full.back()->Groups, (std::vector<int32_t>{6}));
  EXPECT_EQ(full.back()->BauteilNr, 0);
}

// The renumbering exactly as described, one id at a time.
void LiteralRenumber(TObjektList& list, bool withComponents) {
  // Step i looks for the smallest id not below i and renames it to i. With 3, 7 and 12 the steps
  // are 3 to 1, 7 to 2 and 12 to 3. Ids of 0 or less are not found and stay.
  for (int64_t i = 1;; ++i) {
    // A 64-bit marker for nothing found, so that the largest 32-bit id can still be told from it.
    int64_t n = std::numeric_limits<int64_t>::max();
    for (const auto& p : list)
      for (int32_t id : p->Groups)
        if (id >= i) n = std::min<int64_t>(n, id);
    if (n == std::numeric_limits<int64_t>::max()) break;
    if (n > i)
      for (auto& p : list)
        for (int32_t& id : p->Groups)
          if (id == n) id = static_cast<int32_t>(i);
  }
  if (!withComponents) return;
  int largest = 1;
  for (const auto& p : list) largest = std::max<int>(largest, p->BauteilNr);
  // j is the next dense number and does not run ahead of k. Renaming k to j therefore cannot hit a
  // component still to be visited: 5 and 9 become 1 and 2.
  int j = 1;
  for (int k = 1; k <= largest; ++k) {
    bool used = false;
    for (auto& p : list)
      if (p->BauteilNr == k) {
        used = true;
        if (j < k) p->BauteilNr = static_cast<uint16_t>(j);
      }
    if (used) ++j;
  }
}

TEST(RenumberGroups, DenseInOldOrder) {
  TObjektList list;
  list.push_back(With(Track(0, 0, 1, 1), {3}, 9));
  list.push_back(With(Track(0, 0, 1, 1), {12, 7}, 5));
  list.push_back(With(Track(0, 0, 1, 1), {7}));
  RenumberGroups(list, false);
  EXPECT_EQ(list[0]->Groups, (std::vector<int32_t>{1}));
  // The order of ids inside an object is kept, so {12, 7} becomes {3, 2} and is not sorted.
  EXPECT_EQ(list[1]->Groups, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(list[2]->Groups, (std::vector<int32_t>{2}));
  EXPECT_EQ(list[0]->BauteilNr, 9);  // components not asked for
  EXPECT_EQ(list[1]->BauteilNr, 5);
  RenumberGroups(list, true);
  EXPECT_EQ(list[0]->BauteilNr, 2);
  EXPECT_EQ(list[1]->BauteilNr, 1);
  // Number 0 means no component and is not renumbered.
  EXPECT_EQ(list[2]->BauteilNr, 0);
}

TEST(RenumberGroups, SameAsOneIdAtATimeOnRandomLists) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::uniform_int_distribution<int> count(0, 40);
    const int n = count(rng);
    // Sparse pools, with ids at the edges and a few that are not positive.
    std::vector<int32_t> ids{-3, 0, 1, 2, 5, 17, 40, 1000, 65536, std::numeric_limits<int32_t>::max()};
    // Zero is listed twice so that objects without a component turn up more often.
    std::vector<uint16_t> nrs{0, 0, 1, 3, 4, 200, 201, 65535};
    TObjektList a, b;
    for (int i = 0; i < n; ++i) {
      std::vector<int32_t> groups(std::uniform_int_distribution<int>(0, 3)(rng));
      for (auto& g : groups) g = ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(rng)];
      const uint16_t nr = nrs[std::uniform_int_distribution<size_t>(0, nrs.size() - 1)(rng)];
      // Both lists get equal but separate objects, since each of the two methods rewrites the
      // numbers in place.
      a.push_back(With(std::make_unique<TObjekt>(), groups, nr));
      b.push_back(With(std::make_unique<TObjekt>(), groups, nr));
    }
    // Every second round leaves components out, which also checks that they then stay unchanged.
    const bool withComponents = round % 2 == 0;
    RenumberGroups(a, withComponents);
    LiteralRenumber(b, withComponents);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(a[i]->Groups, b[i]->Groups) << "object " << i;
      EXPECT_EQ(a[i]->BauteilNr, b[i]->BauteilNr) << "object " << i;
    }
  }
}

// Random boards of small groups and components, nested and crossing.
TObjektList RandomBoard(std::mt19937& rng, int n) {
  TObjektList list;
  std::uniform_int_distribution<int> coin(0, 3), id(1, 6), nr(0, 5), pos(0, 100);
  for (int i = 0; i < n; ++i) {
    const float x = 1000.0f * pos(rng);
    // The two draws within the argument list may happen in either order, so boards can differ
    // between compilers. The tests compare two methods on the same board and do not rely on
    // particular values.
    auto p = Track(x, -1000.0f * pos(rng), x + 3000, -1000.0f * pos(rng));
    std::vector<int32_t> groups;
    // A draw of 0 or 1 gives no group, 2 gives one and 3 gives two, so about half the objects are
    // ungrouped.
    for (int k = coin(rng); k > 1; --k) groups.push_back(id(rng));
    p = With(std::move(p), groups, static_cast<uint16_t>(coin(rng) == 0 ? nr(rng) : 0));
    list.push_back(std::move(p));
  }
  return list;
}

TEST(GroupMembers, IndexGivesTheSameMembersInTheSameOrder) {
  std::mt19937 rng(99);
  for (int round = 0; round < 50; ++round) {
    TObjektList list = RandomBoard(rng, 60);
    const TGroupIndex index(list);
    for (const auto& p : list) {
      const TObjektRefs scanned = GroupMembers(list, *p);
      ASSERT_FALSE(scanned.empty());
      // The object asked about comes first, wherever it stands in the list. The index must keep to
      // this, as whole lists are compared.
      EXPECT_EQ(scanned.front(), p.get());
      EXPECT_EQ(index.Members(*p), scanned);
    }
    // Runs from 0, which stands for no component, to 6, which RandomBoard does not hand out, so
    // numbers without members are compared too.
    for (uint16_t nr = 0; nr <= 6; ++nr) EXPECT_EQ(index.BauteilObjekts(nr), BauteilObjekts(list, nr));
  }
}

TEST(GroupMembers, LooseObjectAloneAndNumberZeroMatchesNothing) {
  TObjektList list = SelectionFixture();
  EXPECT_EQ(GroupMembers(list, *list[7]), (TObjektRefs{list[7].get()}));
  // Grouped but in no component: other objects without a component do not join.
  EXPECT_EQ(GroupMembers(list, *list[10]), (TObjektRefs{list[10].get(), list[9].get()}));
}

TEST(SelectWithGroup, IndexedRunMatchesClickByClick) {
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    TObjektList a = RandomBoard(rng, 80);
    TObjektList b;
    for (const auto& p : a) {
      // Rebuilt from the coordinates because the list owns its objects and cannot be copied.
      auto q = Track(p->Points[0].X, p->Points[0].Y, p->Points[1].X, p->Points[1].Y);
      b.push_back(With(std::move(q), p->Groups, p->BauteilNr));
    }
    TContext ctx;
    TRecorder ra, rb;
    // Despite its name this passes objects whose x is a multiple of 2000, about half of them.
    auto odd = [](const TObjekt& p) { return static_cast<int>(p.Points[0].X) % 2000 == 0; };
    SelectWithGroupAll(ctx, ra.host, a, true, odd);
    for (size_t i = 0; i < b.size(); ++i)
      if (odd(*b[i])) SelectWithGroup(ctx, rb.host, b, static_cast<int>(i), true);
    EXPECT_EQ(SelectedIndexes(a), SelectedIndexes(b));
    // The requests must agree in order as well as in number, so a unit already selected by an
    // earlier object may not be repainted again.
    EXPECT_EQ(ra.rects, rb.rects);
  }
}

// ------------------------------------------------------------ components

TEST(SelectedBauteile, DistinctInOrderOfFirstAppearance) {
  TObjektList list;
  for (uint16_t nr : {4, 0, 2, 4, 9, 2, 7}) list.push_back(With(Track(0, 0, 1, 1), {}, nr));
  for (int i : {0, 1, 2, 3, 4, 5}) list[i]->Selected = true;
  // Number 0 is left out although its object is selected, 4 and 2 are named once each, and 7 is
  // missing because its object was not selected.
  EXPECT_EQ(SelectedBauteile(list), (std::vector<uint16_t>{4, 2, 9}));

  EXPECT_TRUE(IsBauteilSelected(list, 4));
  EXPECT_FALSE(IsBauteilSelected(list, 7));
  EXPECT_TRUE(IsBauteilSelected(list, 30));  // no objects
  const TGroupIndex index(list);
  EXPECT_TRUE(IsBauteilSelected(index, 4));
  EXPECT_FALSE(IsBauteilSelected(index, 7));
  EXPECT_TRUE(AnyBauteilSelected(list));

  list[3]->Selected = false;  // 4 partly, 2 and 9 still whole
  EXPECT_TRUE(AnyBauteilSelected(list));
  list[2]->Selected = false;
  // Object 5 stays selected, so component 2 is now partly selected just like 4, and 9 has nothing
  // selected.
  list[4]->Selected = false;
  EXPECT_FALSE(AnyBauteilSelected(list));  // only 4 touched, and not whole
  DeselectAll(list);
  EXPECT_FALSE(AnyBauteilSelected(list));
  EXPECT_TRUE(SelectedBauteile(list).empty());
}

TEST(BauteilLabel, LastNameLabelAndItsPickAndPlaceFlag) {
  TObjektList list;
  list.push_back(Label(0, 0, true, true, 3));
  list.push_back(Label(0, 0, false, true, 3));
  list.push_back(Label(0, 0, true, true, 3));
  list.back()->PickPlace = true;
  list.push_back(Label(0, 0, true, true, 4));
  TSelectionHost host;
  // Objects 0 and 2 are both name labels of component 3. The later one wins, so its flag and not
  // that of object 0 decides below.
  EXPECT_EQ(BauteilLabel(list, 3), list[2].get());
  EXPECT_EQ(BauteilLabel(list, 5), nullptr);
  EXPECT_TRUE(BauteilUsesPickPlace(host, list, 3));
  EXPECT_FALSE(BauteilUsesPickPlace(host, list, 4));
  EXPECT_FALSE(BauteilUsesPickPlace(host, list, 5));

  EXPECT_FALSE(BauteilUsesPickPlace(host, list, 0));  // no macro
  TObjektList macro;
  macro.push_back(Label(0, 0, true, true, 0));
  macro.back()->PickPlace = true;
  macro.push_back(Label(0, 0, true, true, 0));
  host.MacroObjekts = &macro;
  EXPECT_FALSE(BauteilUsesPickPlace(host, list, 0));  // the macro's last name label decides
  // The first label had the flag all along; the answer changes only now that the last one has it.
  macro.back()->PickPlace = true;
  EXPECT_TRUE(BauteilUsesPickPlace(host, list, 0));
}

TEST(IsTopSide, SilkscreenDecidesElseTheCopperOfThePads) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> objekts;  // (kind, layer)
    bool top;
  };
  const Case cases[] = {
      {"top silkscreen", {{TRACK, LayerS1}, {PAD, LayerC2}}, true},
      {"bottom silkscreen, whatever the copper", {{TRACK, LayerS2}, {SMDPAD, LayerC1}}, false},
      {"silkscreen on both sides: copper decides", {{TRACK, LayerS1}, {TRACK, LayerS2}, {PAD, LayerC2}},
       true},
      {"SMD pads on top copper", {{SMDPAD, LayerC1}, {TRACK, LayerC1}}, true},
      {"SMD pads on bottom copper", {{SMDPAD, LayerC2}}, false},
      {"through-hole pads on bottom copper", {{PAD, LayerC2}, {PAD, LayerC2}}, true},
      {"through-hole pads on top copper", {{PAD, LayerC1}}, false},
      {"copper on both sides", {{SMDPAD, LayerC1}, {PAD, LayerC2}}, false},
      {"inner layers only", {{PAD, LayerI1}}, false},
      {"nothing", {}, false},
  };
  // SMD pads sit on the side of their copper, while through-hole pads speak for the opposite side:
  // a PAD on C2 means top. If the pads lie on both outer layers the answer is false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjektList list;
    for (auto [kind, layer] : c.objekts) {
      list.push_back(std::make_unique<TObjekt>());
      list.back()->Kind = kind;
      list.back()->Layer = layer;
    }
    EXPECT_EQ(IsTopSide(list), c.top);
    TObjektRefs refs;
    for (auto& p : list) refs.push_back(p.get());
    // The overload for references must agree with the one for the list in each case.
    EXPECT_EQ(IsTopSide(refs), c.top);
  }
}

TEST(IsSmdBauteil, SmdPadsAtLeastAsManyAsPadsOnTheOuterCopper) {
  struct Case {
    std::vector<std::pair<uint8_t, uint8_t>> objekts;
    bool smd;
  };
  const Case cases[] = {
      {{{SMDPAD, LayerC1}, {SMDPAD, LayerC1}, {PAD, LayerC2}}, true},
      {{{SMDPAD, LayerC1}, {PAD, LayerC2}, {PAD, LayerC1}}, false},
      {{{SMDPAD, LayerC2}, {PAD, LayerC1}}, true},
      {{{PAD, LayerI1}, {TRACK, LayerC1}}, true},  // inner pads do not count
      {{{PAD, LayerC1}}, false},
  };
  // A tie counts as SMD, so one pad of each sort gives true, and so does a component without pads
  // on outer copper, where 0 stands against 0.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    TObjektList list;
    for (auto [kind, layer] : cases[i].objekts) {
      list.push_back(std::make_unique<TObjekt>());
      list.back()->Kind = kind;
      list.back()->Layer = layer;
    }
    EXPECT_EQ(IsSmdBauteil(list), cases[i].smd);
  }
}

// ------------------------------------------------------------ reference point

// Two SMD pads whose corners lie on multiples of 625 units, so that their
// bounds survive the fixed-point outline exactly: x 45000..75000, y
// -42500..-37500. The name label (silkscreen) is not measured.
TObjektList ExactComponent(uint16_t nr) {
  TObjektList l;
  l.push_back(With(Smd(50000, -40000, 10000, 5000), {}, nr));
  l.push_back(With(Smd(70000, -40000, 10000, 5000), {}, nr));
  l.push_back(Label(0, 0, true, true, nr));
  // The measured centre is (60000, -40000). With this offset the reference point comes to (61250,
  // -42500), as y is subtracted.
  l.back()->PickOffset = MakeFloatPoint(1250, 2500);
  l.back()->PickPlace = true;
  return l;
}

// A component of every kind on copper and silkscreen, with a thermal pad, and
// an unrelated object.
TObjektList TurningFixture(double rotation, uint8_t pickCenter) {
  TObjektList l;
  l.push_back(With(Pad(20000, -30000, 8000), {}, 5));
  l.push_back(With(Pad(45000, -30000, 8000, PadOctagonH), {}, 5));
  l.back()->Thermal = true;
  l.push_back(With(Smd(70000, -25000, 12000, 6000), {}, 5));
  // A pad caught while grown: its outline depends on the grow it was built with.
  l.push_back(With(Pad(80000, -40000, 5000, PadOvalV), {}, 5));
  RebuildPadOutline(*l.back(), -1, 1500);
  auto arc = NewObjekt();
  InitCircle(*arc, MakeFloatPoint(45000, -50000), 30000, 28000, LayerS1);
  // An arc from 30 to 150 degrees rather than a full circle, so that a turn changes its angles and
  // one left behind would show up in the dump.
  arc->Spokes = 30000;
  arc->Width = 150000;
  l.push_back(With(std::move(arc), {}, 5));
  auto zone = NewObjekt();
  InitZone(*zone, 1000, LayerS1);
  for (auto [x, y] : {std::pair{10000, -60000}, {30000, -70000}, {15000, -75000}})
    AddPoint(*zone, MakeFloatPoint(x, y));
  l.push_back(With(std::move(zone), {}, 5));
  l.push_back(With(Track(5000, -5000, 90000, -8000, LayerS1), {}, 5));
  l.push_back(With(Text(60000, -60000, LayerS1), {}, 5));
  l.push_back(Label(30000, -10000, true, true, 5));
  l.back()->PickRotation = rotation;
  l.back()->PickCenter = pickCenter;
  l.back()->PickOffset = MakeFloatPoint(1500, -2500);
  l.back()->PickPlace = true;
  // Far away and in another component, so a measurement that wrongly took it in would be off by a
  // wide margin.
  l.push_back(With(Smd(500000, -500000, 5000, 5000), {}, 6));
  return l;
}

TContext GroundPlaneContext() {
  TContext ctx;
  ctx.ActiveLayer = LayerC2;
  ctx.AutoGroundPlane[LayerC2] = true;  // the thermal pad has spokes unless they are left out
  // An unusual value, so that a turn which fails to put the context's angle back is noticed.
  ctx.RotationAngle = 45.0;
  return ctx;
}

// The reference point as described: turn the live objects, measure, turn back.
TFloatPoint LiteralReferencePoint(TContext& ctx, const TObjektList& list, uint16_t nr) {
  TObjektRefs candidates;
  for (const auto& p : list)
    if (p->BauteilNr == nr) candidates.push_back(p.get());
  // No break in the loop below: the last name label is the one that counts, as in BauteilLabel.
  TObjekt* label = nullptr;
  for (TObjekt* p : candidates)
    if (IsBauteilName(*p)) label = p;
  if (label == nullptr) return {};
  TObjektRefs chosen;
  for (TObjekt* p : candidates) {
    const uint8_t l = p->Layer;
    const bool copper = l == 1 || l == 3 || l == 5 || l == 6, silk = l == 2 || l == 4;
    const bool match = label->PickCenter == 0   ? copper
                       : label->PickCenter == 1 ? silk
                       : label->PickCenter == 2 ? copper || silk
                                                : false;
    // Vector texts are not chosen even if their layer matches, because labels and other lettering
    // should not shift the centre. If nothing is left, all candidates are measured, texts
    // included.
    if (p->Kind != TEXT && match) chosen.push_back(p);
  }
  if (chosen.empty()) chosen = candidates;
  // Whole quarter turns map a bounding box onto another one with the matching centre, so only the
  // rest matters. The remainder keeps its sign: 120 gives -30, -135 gives 45, and 90 gives 0.
  const int a = -(RoundHalfEven(label->PickRotation) % 90);
  const double saved = ctx.RotationAngle;
  auto turn = [&](double angle) {
    // RotateObjekt reads its angle from the context, so the angle is set for the loop and put back
    // afterwards.
    ctx.RotationAngle = angle;
    for (TObjekt* p : chosen) RotateObjekt(ctx, *p, TFloatPoint{});
    ctx.RotationAngle = saved;
  };
  if (a != 0) turn(a);
  // Set only while measuring: thermal spokes widen a pad's outline and would move the centre.
  ctx.OmitThermalSpokes = true;
  TIntRect b{};
  auto empty = [](const TIntRect& r) { return !(r.Left < r.Right && r.Top < r.Bottom); };
  for (TObjekt* p : chosen) {
    const TIntRect o = ObjektBounds(ctx, *p);
    // An empty start is replaced rather than joined, as joining would pull the origin into the
    // bounds.
    if (empty(b)) {
      b = o;
    } else if (!empty(o)) {
      b = {std::min(b.Left, o.Left), std::min(b.Top, o.Top), std::max(b.Right, o.Right),
           std::max(b.Bottom, o.Bottom)};
    }
  }
  ctx.OmitThermalSpokes = false;
  // Worked in double because the difference of two 32-bit bounds may overflow.
  TFloatPoint c = MakeFloatPoint(b.Left + (double(b.Right) - b.Left) / 2,
                                 b.Bottom - std::abs(double(b.Bottom) - b.Top) / 2);
  if (a != 0) {
    // The objects go back by -a, but the centre below goes back by a itself. TurnedBackTheRightWay
    // fixes this sense for the real function.
    turn(-a);
    c = RotatePoint(c, TFloatPoint{}, a);
  }
  return MakeFloatPoint(double(c.X) + label->PickOffset.X, double(c.Y) - label->PickOffset.Y);
}

std::vector<std::string> Dumps(const TObjektList& list) {
  std::vector<std::string> d;
  for (const auto& p : list) d.push_back(Dump(*p));
  return d;
}

TEST(BauteilReferencePoint, CentreOfTheChosenObjectsPlusOffset) {
  TObjektList list = ExactComponent(3);
  TContext ctx;
  TSelectionHost host;
  bool pickPlace = false;
  const TFloatPoint p = BauteilReferencePoint(ctx, host, list, 3, &pickPlace);
  EXPECT_EQ(p, MakeFloatPoint(60000 + 1250, -40000 - 2500));
  EXPECT_TRUE(pickPlace);

  // Silkscreen only: the label is a vector text, so nothing is chosen and
  // every candidate counts, the label included.
  list[2]->PickCenter = 1;
  const TIntRect all = ListBounds(ctx, list);
  const TFloatPoint q = BauteilReferencePoint(ctx, host, list, 3);
  EXPECT_FLOAT_EQ(q.X, all.Left + (all.Right - all.Left) / 2.0f + 1250);
}

TEST(BauteilReferencePoint, NoLabelNoPoint) {
  TObjektList list = ExactComponent(3);
  // Removes the name label, which comes last in the fixture and carries the centre, rotation and
  // offset settings.
  list.pop_back();
  TContext ctx;
  TSelectionHost host;
  // Starts as true so that the check below proves the call writes false when there is no label.
  bool pickPlace = true;
  EXPECT_EQ(BauteilReferencePoint(ctx, host, list, 3, &pickPlace), TFloatPoint{});
  EXPECT_FALSE(pickPlace);
  EXPECT_EQ(BauteilReferencePoint(ctx, host, list, 0), TFloatPoint{});  // no macro shown
}

TEST(BauteilReferencePoint, TurnedBackTheRightWay) {
  // A square pad turned about the origin and back must land where it was: the
  // wrong sense of the inverse turn would move it by twice the angle.
  for (double rotation : {30.0, -30.0, 60.0, 89.0, -89.0}) {
    SCOPED_TRACE(rotation);
    TObjektList list;
    list.push_back(With(Smd(200000, -100000, 10000, 10000), {}, 1));
    list.push_back(Label(200000, -80000, true, true, 1));
    list.back()->PickRotation = rotation;
    TContext ctx;
    TSelectionHost host;
    const TFloatPoint p = BauteilReferencePoint(ctx, host, list, 1);
    // A square's turned bounds keep its centre, so only rounding remains and 2 units are enough.
    // Turning back the wrong way by 30 degrees would miss by far more.
    EXPECT_NEAR(p.X, 200000, 2);
    EXPECT_NEAR(p.Y, -100000, 2);
  }
}

TEST(BauteilReferencePoint, SameAsTurningTheLiveObjectsWhichStayUntouched) {
  // The angles cover both signs, whole quarter turns, values above 360 and halves, which round to
  // even: 45.5 to 46 and 44.5 to 44. At -0.4 nothing is left to turn.
  for (double rotation : {0.0, 30.0, -30.0, 120.0, 90.0, 45.5, 44.5, -135.0, 400.4, -0.4}) {
    for (uint8_t pickCenter : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "rotation " << rotation << " centre " << int(pickCenter));
      TObjektList mine = TurningFixture(rotation, pickCenter);
      // A second equal fixture is needed because the literal method really turns its objects and
      // may leave rounding traces in them.
      TObjektList literal = TurningFixture(rotation, pickCenter);
      const std::vector<std::string> before = Dumps(mine);
      TContext ctx = GroundPlaneContext();
      TContext literalCtx = GroundPlaneContext();
      TSelectionHost host;
      const TFloatPoint p = BauteilReferencePoint(ctx, host, mine, 5);
      const TFloatPoint q = LiteralReferencePoint(literalCtx, literal, 5);
      // Compared exactly, without a tolerance: both ways have to take the same steps in the same
      // order.
      EXPECT_EQ(p.X, q.X);
      EXPECT_EQ(p.Y, q.Y);
      EXPECT_EQ(Dumps(mine), before);
      EXPECT_FALSE(ctx.OmitThermalSpokes);
      EXPECT_EQ(ctx.RotationAngle, 45.0);
      const TGroupIndex index(mine);
      // The overload working from an index must give the same point as the one scanning the list.
      EXPECT_EQ(BauteilReferencePoint(ctx, index, 5), p);
    }
  }
}

TEST(BauteilReferencePoint, ThermalSpokesLeftOut) {
  TContext ctx = GroundPlaneContext();
  TSelectionHost host;
  for (double rotation : {30.0, 0.0}) {  // measured on copies, and on the objects themselves
    SCOPED_TRACE(rotation);
    TObjektList with = TurningFixture(rotation, 0);
    TObjektList without = TurningFixture(rotation, 0);
    without[1]->Thermal = false;
    // The spokes do widen the pad's outline, so leaving them out is seen.
    const TIntRect spoked = ObjektBounds(ctx, *with[1]);
    // Without this difference the comparison below would pass even if the spokes were measured.
    ASSERT_NE(spoked, ObjektBounds(ctx, *without[1]));
    EXPECT_EQ(BauteilReferencePoint(ctx, host, with, 5),
              BauteilReferencePoint(ctx, host, without, 5));
    EXPECT_EQ(ObjektBounds(ctx, *with[1]), spoked);  // no outline without spokes left behind
  }
  TObjektList with = TurningFixture(30, 0);
  // A flag already set by the caller stays set.
  ctx.OmitThermalSpokes = true;
  BauteilReferencePoint(ctx, host, with, 5);
  EXPECT_TRUE(ctx.OmitThermalSpokes);
}

TEST(BauteilReferencePoint, ComponentZeroIsTheMacroShown) {
  TObjektList macro = TurningFixture(-30, 2);
  for (auto& p : macro) p->BauteilNr = 0;
  TObjektList literal = TurningFixture(-30, 2);
  for (auto& p : literal) p->BauteilNr = 0;
  TObjektList board = ExactComponent(0);  // loose board objects are no component 0
  TContext ctx = GroundPlaneContext();
  TSelectionHost host;
  host.MacroObjekts = &macro;
  const TFloatPoint q = LiteralReferencePoint(ctx, literal, 0);
  // The board holds objects numbered 0 with a label of their own. They must be passed over in
  // favour of the macro's.
  EXPECT_EQ(BauteilReferencePoint(ctx, host, board, 0), q);
}

// ------------------------------------------------------------ marks

TEST(InvalidateBauteilMark, SquareAboutTheReferencePointGrownByTwoPixels) {
  TObjektList list = ExactComponent(3);
  TContext ctx;  // zoom 0.001, no scrolling
  TRecorder rec;
  InvalidateBauteilMark(ctx, rec.host, list, 3);
  // Reference point (61250, -42500); +-10000 units are x 51.25..71.25 and y
  // 32.5..52.5 pixels, rounded half to even.
  ASSERT_EQ(rec.rects.size(), 1u);
  // In x, 51.25 and 71.25 round to 51 and 71, and two pixels more make 49 and 73. In y, 32.5 and
  // 52.5 go to the even 32 and 52, giving 30 and 54.
  EXPECT_EQ(rec.rects[0].first, (TIntRect{49, 30, 73, 54}));
  EXPECT_EQ(rec.rects[0].second, RepaintMainView);
  EXPECT_EQ(BauteilMarkRect(MakeFloatPoint(61250, -42500)),
            (TIntRect{51250, -52500, 71250, -32500}));

  rec.rects.clear();
  // Without pick-and-place no mark is drawn, so there is nothing to repaint.
  list[2]->PickPlace = false;
  InvalidateBauteilMark(ctx, rec.host, list, 3);
  EXPECT_TRUE(rec.rects.empty());
}

TEST(InvalidateBauteilMark, MacroMarkGoesToThePreviewWithItsMapping) {
  TObjektList macro = ExactComponent(0);
  TObjektList board;
  TContext ctx;
  TRecorder rec;
  rec.host.MacroObjekts = &macro;
  rec.host.MacroZoom = 0.01;
  rec.host.MacroOffset = {100, 200};
  InvalidateBauteilMark(ctx, rec.host, board, 0);
  ASSERT_EQ(rec.rects.size(), 1u);
  // With zoom 0.01 and the offset, x becomes 512.5 - 100 = 412.5, rounded to 412, and 612.5,
  // rounded to 612. In y the edges are 125 and 325. Two pixels are added on each side.
  EXPECT_EQ(rec.rects[0].first, (TIntRect{410, 123, 614, 327}));
  EXPECT_EQ(rec.rects[0].second, RepaintMacroPreview);
  // The preview's zoom and offset may be in force only during the call; the main view's mapping
  // has to be back afterwards.
  EXPECT_EQ(ctx.ViewZoom, 0.001);
  EXPECT_EQ(ctx.ScreenOffset, TIntPoint{});
}

TEST(InvalidateSelectedBauteilMarks, OneRequestPerMarkedComponent) {
  TObjektList list = ExactComponent(3);
  TObjektList other = ExactComponent(4);
  other[2]->PickPlace = false;
  for (auto& p : other) list.push_back(std::move(p));
  TObjektList marked = ExactComponent(7);
  for (auto& p : marked) list.push_back(std::move(p));
  // Components 3 and 4 are touched by the selection, but 4 has no mark. Component 7 has one and is
  // not selected, so a single request remains.
  list[0]->Selected = true;  // one object is enough to name its component
  list[3]->Selected = true;
  TContext ctx;
  TRecorder rec;
  InvalidateSelectedBauteilMarks(ctx, rec.host, list);
  ASSERT_EQ(rec.rects.size(), 1u);
  EXPECT_EQ(rec.rects[0].first, (TIntRect{49, 30, 73, 54}));
}

// ------------------------------------------------------------ bounds

TEST(SelectionBounds, UnionOfTheSelectedObjects) {
  TObjektList list = ExactComponent(3);
  list.push_back(Smd(900000, -900000, 10000, 10000));
  TContext ctx;
  // An empty selection gives a zero rectangle and the origin, which callers cannot tell from a
  // result lying there.
  EXPECT_EQ(SelectionBounds(ctx, list), TIntRect{});
  EXPECT_EQ(SelectionCenter(ctx, list), TFloatPoint{});
  list[0]->Selected = true;
  list[1]->Selected = true;
  EXPECT_EQ(SelectionBounds(ctx, list), (TIntRect{45000, -42500, 75000, -37500}));
  EXPECT_EQ(SelectionCenter(ctx, list), MakeFloatPoint(60000, -40000));

  EXPECT_EQ(ListBounds(ctx, list), AllObjektsBounds(ctx, list));
  EXPECT_EQ(ListBounds(ctx, list).Right, 905000);
  // This flag narrows ListBounds to selected objects and stays set for the references below. There
  // list[3], the far pad, is not selected, so only list[1] is measured.
  ctx.SelectedOnly = true;
  EXPECT_EQ(ListBounds(ctx, list), SelectionBounds(ctx, list));
  TObjektRefs refs{list[1].get(), list[3].get()};
  EXPECT_EQ(ListBounds(ctx, refs), (TIntRect{65000, -42500, 75000, -37500}));
}

TEST(SelectionBounds, EmptyBoundsOfHiddenLabels) {
  // A hidden label has empty bounds (0, 0, 0, 0): an empty start is replaced
  // and empty bounds add nothing, except to the first object of
  // AllObjektsBounds, which is taken as it is.
  TContext ctx;
  const TIntRect pad{45000, -42500, 55000, -37500};
  TObjektList labelFirst;
  labelFirst.push_back(Label(0, 0, false, false, 3));
  labelFirst.push_back(Smd(50000, -40000, 10000, 5000));
  EXPECT_EQ(ListBounds(ctx, labelFirst), pad);
  // The label's zero rectangle is the start and is joined with the pad, which stretches the result
  // to x = 0 and y = 0.
  EXPECT_EQ(AllObjektsBounds(ctx, labelFirst), (TIntRect{0, -42500, 55000, 0}));

  TObjektList labelLast;
  labelLast.push_back(Smd(50000, -40000, 10000, 5000));
  labelLast.push_back(Label(0, 0, false, false, 3));
  EXPECT_EQ(ListBounds(ctx, labelLast), pad);
  // With the label last its empty bounds are skipped, so here the order of the objects decides the
  // result.
  EXPECT_EQ(AllObjektsBounds(ctx, labelLast), pad);
  EXPECT_EQ(AllObjektsBounds(ctx, TObjektList{}), TIntRect{});
}

}  // namespace
