// Repairs and conversions on object lists after reading old or odd files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/outline.h"
#include "model/repairs.h"

namespace {

// The returned reference stays valid while the list grows, because the list holds pointers and the
// objects do not move. It dangles once a repair removes the object.
TObjekt& Push(TObjektList& list, uint8_t kind, uint8_t layer, size_t points = 0) {
  TObjektPtr p = NewObjekt();
  p->Kind = kind;
  p->Layer = layer;
  for (size_t i = 0; i < points; ++i) p->Points.push_back({float(i), 0});
  list.push_back(std::move(p));
  return *list.back();
}

// Each stroke is a track of its own with two points, owned by the text. With strokes = 0 the text
// has nothing to draw, which is what the clean-up looks for.
TObjekt& PushText(TObjektList& list, uint8_t layer, size_t strokes) {
  TObjekt& t = Push(list, TEXT, layer);
  for (size_t i = 0; i < strokes; ++i) {
    TObjektPtr s = NewObjekt();
    InitTrack(*s, 100, layer);
    s->Points = {{0, 0}, {1, 1}};
    t.Strokes.push_back(std::move(s));
  }
  return t;
}

std::vector<uint8_t> Kinds(const TObjektList& list) {
  std::vector<uint8_t> k;
  for (const auto& p : list) k.push_back(p->Kind);
  return k;
}

// ------------------------------------------------------------ clean-up

TEST(CleanupObjects, RemovesDegenerateObjectsOnceAndKeepsNeighbours) {
  // The objects get indexes 0 to 8 in the order of the calls, and those at 0, 2, 7 and 8 survive.
  // The links and route ends set below mix both sorts.
  TObjektList list;
  Push(list, PAD, LayerC1, 2);
  TObjekt& keptPad = *list.back();
  Push(list, TRACK, 0, 1);     // one point and layer 0: removed once
  Push(list, TRACK, LayerC1, 2);
  Push(list, ZONE, LayerC2, 1);  // too few points
  Push(list, 0, LayerC1);        // no kind
  Push(list, CIRCLE, 0);         // no layer
  PushText(list, LayerS1, 0);    // no strokes
  PushText(list, LayerS1, 1);
  Push(list, SMDPAD, LayerC1, 4);
  // A link to a removed object must not dangle.
  keptPad.Links = {list[1].get(), list[8].get()};
  list[2]->Autorouted = true;
  // The start is the zone at index 3, which goes, and the end is the pad at index 0, which stays.
  // Only the start may be cleared.
  list[2]->RouteStart = list[3].get();
  list[2]->RouteEnd = list[0].get();
  EXPECT_TRUE(CleanupObjects(list));
  // Order matters here: after the removal the SMD pad formerly at 8 is list[3], the object the
  // pad's remaining link must point to.
  EXPECT_EQ(Kinds(list), (std::vector<uint8_t>{PAD, TRACK, TEXT, SMDPAD}));
  EXPECT_EQ(keptPad.Links, (std::vector<TObjekt*>{list[3].get()}));
  EXPECT_EQ(list[1]->RouteStart, nullptr);
  EXPECT_EQ(list[1]->RouteEnd, &keptPad);
  // A second run finds nothing more to remove and says so.
  EXPECT_FALSE(CleanupObjects(list));
}

TEST(CleanupObjects, MendsRingsAndViasOnSilkscreen) {
  TObjektList list;
  TObjekt& ring = Push(list, CIRCLE, LayerS1);
  // X is smaller than Y here, the wrong way round for a ring. The mean of 5000 and 7000 is 6000,
  // and the mended sizes lie one unit to either side of it, X being the larger.
  ring.Size = {5000, 7000};
  TObjekt& fine = Push(list, CIRCLE, LayerS1);
  fine.Size = {7000, 5000};
  for (uint8_t layer : {LayerS1, LayerS2, LayerC1}) Push(list, PAD, layer, 2).Via = true;
  // The result tells only about removed objects, so mending sizes and clearing vias still gives
  // false.
  EXPECT_FALSE(CleanupObjects(list));
  EXPECT_FLOAT_EQ(ring.Size.X, 6001);
  EXPECT_FLOAT_EQ(ring.Size.Y, 5999);
  EXPECT_FLOAT_EQ(fine.Size.X, 7000);
  EXPECT_FALSE(list[2]->Via);
  EXPECT_FALSE(list[3]->Via);
  EXPECT_TRUE(list[4]->Via);
}

// ------------------------------------------------------------ pads and arcs

TEST(NormalizePadSettings, CopperOnlyAndSpokesCopiedUnlessIndividual) {
  TObjektList list;
  TObjekt& silk = Push(list, PAD, LayerS2, 2);
  silk.Via = true;
  silk.Thermal = true;
  // Only the lowest byte is filled. It must end up in all four bytes even though the pad loses its
  // thermal flag for being on silkscreen.
  silk.Spokes = 0x000000A1;
  TObjekt& shared = Push(list, PAD, LayerC1, 2);
  shared.Via = true;
  shared.Thermal = true;
  shared.Spokes = 0x12345678;
  TObjekt& individual = Push(list, PAD, LayerC1, 2);
  // Fill marks a pad whose spokes are set one by one, so its value is left alone, while the same
  // value in the shared pad becomes 0x78 four times.
  individual.Fill = true;
  individual.Spokes = 0x12345678;
  TObjekt& smdSilk = Push(list, SMDPAD, LayerS1, 4);
  smdSilk.Thermal = true;
  TObjekt& smdCopper = Push(list, SMDPAD, LayerI1, 4);
  smdCopper.Thermal = true;
  NormalizePadSettings(list);
  EXPECT_FALSE(silk.Via);
  EXPECT_FALSE(silk.Thermal);
  // Compared as unsigned because 0xA1A1A1A1 is negative in a signed 32-bit field.
  EXPECT_EQ(uint32_t(silk.Spokes), 0xA1A1A1A1u);
  EXPECT_TRUE(shared.Via);
  EXPECT_TRUE(shared.Thermal);
  EXPECT_EQ(uint32_t(shared.Spokes), 0x78787878u);
  EXPECT_EQ(individual.Spokes, 0x12345678);
  EXPECT_FALSE(smdSilk.Thermal);
  EXPECT_TRUE(smdCopper.Thermal);
}

TEST(ScaleOldArcAngles, BothAnglesBelowAThousandBecomeMillidegrees) {
  struct TCase {
    int32_t start, stop, start1, stop1;
  };
  // A thousand times this value does not fit in 32 bits. Being negative it also counts as below a
  // thousand, so it does get scaled.
  const int32_t big = std::numeric_limits<int32_t>::min();
  const TCase cases[] = {
      {200, 900, 200000, 900000},       // 0.2 to 0.9 degrees in a new file changes too
      {0, 0, 0, 0},                     // full circle
      {999, 999, 999000, 999000},
      {999, 1000, 999, 1000},           // one angle in millidegrees: left alone
      {45000, 90, 45000, 90},
      {-5, 10, -5000, 10000},           // signed comparison
      {big, 0, big, 0},                 // saturates instead of wrapping
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.start);
    TObjektList list;
    TObjekt& arc = Push(list, CIRCLE, LayerS1);
    // A circle keeps its start angle in Spokes and its stop angle in Width.
    arc.Spokes = c.start;
    arc.Width = c.stop;
    // The width of 100 is below a thousand as well, but a track's Width is no angle and must not
    // be scaled.
    TObjekt& track = Push(list, TRACK, LayerC1, 2);
    track.Width = 100;
    ScaleOldArcAngles(list);
    EXPECT_EQ(arc.Spokes, c.start1);
    EXPECT_EQ(arc.Width, c.stop1);
    EXPECT_EQ(track.Width, 100);
  }
}

TEST(BuildPadOutlines, SmdCornersRoundedAndPadOutlinesBuilt) {
  TObjektList list;
  TObjekt& smd = Push(list, SMDPAD, LayerC1);
  // Halves go to the even neighbour: -50 + 166.5 = 116.5 gives 116 and -50 - 166.5 = -216.5 gives
  // -216. In x, -400.1 and 600.9 give -400 and 601.
  smd.Pos = {100.4f, -50};
  smd.Size = {1001, 333};
  struct TShape {
    uint8_t form;
    size_t points;
  };
  // Round and oval forms are kept as two points, octagons as eight and rectangles as four,
  // whichever way the pad is stretched.
  const TShape shapes[] = {{PadRound, 2}, {PadOctagon, 8}, {PadSquare, 4}, {PadOvalH, 2},
                           {PadOctagonH, 8}, {PadRectH, 4}, {PadOvalV, 2}, {PadOctagonV, 8},
                           {PadRectV, 4}};
  for (const TShape& s : shapes) {
    TObjekt& pad = Push(list, PAD, LayerC1);
    pad.Form = s.form;
    pad.Pos = {1000, 1000};
    pad.Size = {400, 100};
  }
  BuildPadOutlines(list);
  // Half sizes 500.5 and 166.5 about (100.4, -50), each corner to the nearest unit.
  const std::vector<TFloatPoint> corners = {{-400, 116}, {601, 116}, {601, -216}, {-400, -216}};
  ASSERT_EQ(smd.Points.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(smd.Points[i].X, corners[i].X) << i;
    EXPECT_FLOAT_EQ(smd.Points[i].Y, corners[i].Y) << i;
  }
  // The SMD pad is at index 0, so the pad of shape i is at i + 1 and the square one, shape 2, at
  // list[3].
  for (size_t i = 0; i < std::size(shapes); ++i)
    EXPECT_EQ(list[i + 1]->Points.size(), shapes[i].points) << int(shapes[i].form);
  // Square pad: corners at the radius.
  const TObjekt& square = *list[3];
  EXPECT_FLOAT_EQ(square.Points[0].X, 600);
  EXPECT_FLOAT_EQ(square.Points[0].Y, 1400);
  EXPECT_FLOAT_EQ(square.Points[2].X, 1400);
  EXPECT_FLOAT_EQ(square.Points[2].Y, 600);
}

TEST(ConvertOldLines, LineBecomesTrackInPlaceAndLinksFollow) {
  TObjektList list;
  TObjekt& pad = Push(list, PAD, LayerC1, 2);
  TObjekt& line = Push(list, LINE, LayerS1);
  // A line keeps its two ends in Pos and Size, so Size is a point here and not an extent. They
  // become the two points of the track.
  line.Pos = {10, 20};
  line.Size = {30, 40};
  line.Width = 500;
  line.Clearance = 123;
  line.BauteilNr = 4;
  line.Groups = {2, 5};
  // A further object behind the line shows that the track takes the line's place and is not
  // appended.
  Push(list, TRACK, LayerC1, 2);
  pad.Links = {&line};
  // The reference to the line is not used after this call. The checks go through list[1], which
  // holds whether the object was replaced or altered.
  ConvertOldLines(list);
  ASSERT_EQ(Kinds(list), (std::vector<uint8_t>{PAD, TRACK, TRACK}));
  const TObjekt& t = *list[1];
  EXPECT_EQ(t.Width, 500);
  EXPECT_EQ(t.Layer, LayerS1);
  EXPECT_EQ(t.Clearance, 123);
  EXPECT_EQ(t.BauteilNr, 4);
  EXPECT_EQ(t.Groups, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(t.Points, (TPointList{{10, 20}, {30, 40}}));
  EXPECT_EQ(pad.Links, (std::vector<TObjekt*>{list[1].get()}));
}

TEST(SwapCopperLayers, OnlyOuterCopperExchanges) {
  TObjektList list;
  for (uint8_t layer = 1; layer <= 7; ++layer) Push(list, TRACK, layer, 2);
  // Layers 1 and 3 trade places; the other five numbers come out as they went in.
  SwapCopperLayers(list);
  std::vector<uint8_t> layers;
  for (const auto& p : list) layers.push_back(p->Layer);
  EXPECT_EQ(layers, (std::vector<uint8_t>{3, 2, 1, 4, 5, 6, 7}));
}

// ------------------------------------------------------------ groups and labels

TEST(BauteileToGroups, EachComponentBecomesOneGroup) {
  TObjektList list;
  // Component 3 is met first and gets group 5, one above the existing 4. Component 6 follows with
  // group 6, and component 9 gets none since one object makes no group.
  for (int i = 0; i < 4; ++i) Push(list, TRACK, LayerC1, 2).BauteilNr = 3;
  Push(list, PAD, LayerC1, 2).BauteilNr = 9;  // a component of one object
  Push(list, TRACK, LayerC1, 2).Groups = {4};
  TObjekt& mixed = Push(list, PAD, LayerC1, 2);
  mixed.BauteilNr = 6;
  // Set beforehand so that the last loop can tell that the conversion leaves nothing selected.
  mixed.Selected = true;
  Push(list, ZONE, LayerC1, 3).BauteilNr = 6;
  BauteileToGroups(list);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[size_t(i)]->Groups, (std::vector<int32_t>{5}));
  EXPECT_TRUE(list[4]->Groups.empty());
  EXPECT_EQ(list[5]->Groups, (std::vector<int32_t>{4}));
  EXPECT_EQ(list[6]->Groups, (std::vector<int32_t>{6}));
  EXPECT_EQ(list[7]->Groups, (std::vector<int32_t>{6}));
  for (const auto& p : list) {
    EXPECT_EQ(p->BauteilNr, 0);
    EXPECT_FALSE(p->Selected);
  }
}

// Form 1 is a name label, 2 a value label and 0 a plain text; Fill says whether the label is
// shown.
TObjekt& PushLabel(TObjektList& list, uint8_t form, bool shown, uint16_t nr) {
  TObjekt& t = PushText(list, LayerS1, 1);
  t.Form = form;
  t.Fill = shown;
  t.BauteilNr = nr;
  return t;
}

TEST(RemoveOrphanParts, LabelsWithoutTheirComponent) {
  TObjektList list;
  PushLabel(list, 1, true, 1);   // component 1 has a pad: kept
  Push(list, PAD, LayerC1, 2).BauteilNr = 1;
  PushLabel(list, 2, false, 1);  // hidden, but its component has members: kept
  PushLabel(list, 1, true, 2);   // component 2 is only labels
  PushLabel(list, 2, false, 2);
  PushLabel(list, 1, false, 0);  // no component at all
  PushLabel(list, 2, true, 0);
  PushText(list, LayerS1, 1).BauteilNr = 2;  // a plain text is a member
  RemoveOrphanParts(list);
  // Eight objects went in and only the hidden label without a component goes. The shown one after
  // it moves from index 6 to 5.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0]->Form, 1);
  EXPECT_EQ(list[2]->Form, 2);
  // Component 2 has a plain text as member, so its labels stay labels.
  EXPECT_EQ(list[3]->Form, 1);
  EXPECT_EQ(list[4]->Form, 2);
  EXPECT_EQ(list[5]->Form, 0);  // shown label without component: plain text
  EXPECT_EQ(list[5]->BauteilNr, 0);
}

TEST(RemoveOrphanParts, LoneLabelsGoOrBecomeText) {
  TObjektList list;
  PushLabel(list, 1, true, 5);
  PushLabel(list, 2, false, 5);
  // Component 5 has no members besides its two labels. The hidden one is removed and the shown one
  // stays as a plain text.
  RemoveOrphanParts(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Form, 0);
}

// ------------------------------------------------------------ TrueType texts

TEST(IsEmptyText, AnyStrokeWithAPointCounts) {
  TObjekt t;
  t.Kind = TEXT;
  EXPECT_TRUE(IsEmptyText(t));
  t.Strokes.push_back(NewObjekt());  // the pen-up of a blank: no points
  EXPECT_TRUE(IsEmptyText(t));
  t.Strokes.push_back(NewObjekt());
  t.Strokes.back()->Points = {{1, 1}};
  EXPECT_FALSE(IsEmptyText(t));
}

// Bounds of the strokes as capsules: points grown by half the stroke width.
TFloatRect StrokeBounds(const TObjekt& t) {
  // Starts inside out so that the first point replaces all four sides. Top holds the smaller y and
  // Bottom the larger, since y points up.
  TFloatRect r{1e30, 1e30, -1e30, -1e30};  // left, lower, right, upper
  for (const auto& s : t.Strokes)
    for (TFloatPoint pt : s->Points) {
      const double h = s->Width / 2.0;
      r.Left = std::min(r.Left, pt.X - h);
      r.Top = std::min(r.Top, pt.Y - h);
      r.Right = std::max(r.Right, pt.X + h);
      r.Bottom = std::max(r.Bottom, pt.Y + h);
    }
  return r;
}

TObjekt& PushTrueType(TObjektList& list, const std::string& text, int32_t angle) {
  TObjekt& t = Push(list, TTFTEXT, LayerS2);
  t.Text = text;
  t.Pos = {100000, -200000};
  t.Size = {150000, -230000};
  // The font height is negative as in the usual case; HeightFollowsTheScreenResolution shows what
  // a positive one leads to.
  t.Width = -30000;
  t.Spokes = angle;
  t.Groups = {7};
  return t;
}

TEST(ConvertOldTexts, CornerOfTheNewTextLandsOnTheOldPosition) {
  struct TCase {
    int32_t angle;
    bool right, upper;  // which edges meet the old position
  };
  const TCase cases[] = {{0, false, true}, {90, true, true}, {180, true, false}, {270, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.angle);
    TContext ctx;
    TObjektList list;
    Push(list, TRACK, LayerC1, 2);
    PushTrueType(list, "Hello", c.angle);
    Push(list, PAD, LayerC1, 2);
    ConvertOldTexts(ctx, list, 96.0);
    // Unlike a converted line, the new text goes to the end of the list, behind the pad that
    // followed the old one.
    ASSERT_EQ(Kinds(list), (std::vector<uint8_t>{TRACK, PAD, TEXT}));
    const TObjekt& t = *list[2];
    EXPECT_EQ(t.Text, "Hello");
    EXPECT_EQ(t.SpokeWidth, c.angle);
    EXPECT_EQ(t.Layer, LayerS2);
    EXPECT_EQ(t.Groups, (std::vector<int32_t>{7}));
    EXPECT_FLOAT_EQ(t.Size.X, 20000);  // 30000 / 96 * 72 / 10000 * 0.9 = 2.025 mm, shown as 2.0
    EXPECT_FLOAT_EQ(t.Size.Y, 2);      // bold
    EXPECT_EQ(t.Width, 1);             // normal style
    EXPECT_FALSE(t.Thermal);
    EXPECT_FALSE(t.HatchAuto);
    const TFloatRect b = StrokeBounds(t);
    const double tolerance = 1.5;  // bounds come from the 16.16 mm outline, in whole units
    // Bottom is the larger y in these bounds, so the upper edge is read from it and the lower edge
    // from Top.
    EXPECT_NEAR(c.right ? b.Right : b.Left, 100000, tolerance);
    EXPECT_NEAR(c.upper ? b.Bottom : b.Top, -200000, tolerance);
  }
}

TEST(ConvertOldTexts, HeightFollowsTheScreenResolution) {
  struct TCase {
    double dpi;
    int32_t fontHeight;
    float height;
  };
  const TCase cases[] = {
      {120, -30000, 16000},    // 1.62 mm shown as 1.6
      {96, 30000, 1000},       // a positive font height: clamped to 0.1 mm
      {96, -2000000, 500000},  // at most 50 mm
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.dpi);
    TContext ctx;
    TObjektList list;
    // Uses 10000 units per millimetre: 30000 / 120 * 72 / 10000 * 0.9 = 1.62 mm. The last case
    // would come to 135 mm and is cut to 50.
    PushTrueType(list, "X", 45).Width = c.fontHeight;
    ConvertOldTexts(ctx, list, c.dpi);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0]->Size.X, c.height);
    EXPECT_EQ(list[0]->SpokeWidth, 0);  // not a quarter turn
  }
}

TEST(ConvertOldTexts, TextStartingWithABlankSurvives) {
  TContext ctx;
  TObjektList list;
  PushTrueType(list, " R12", 0);
  PushTrueType(list, "", 0);
  ConvertOldTexts(ctx, list, 96.0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Text, " R12");
  // The blank's stroke has no points, so a test of the first stroke alone would take the whole
  // text for empty and lose it.
  EXPECT_FALSE(IsEmptyText(*list[0]));
  EXPECT_EQ(list[1]->Text, "");  // drawn as "."
}

TEST(ConvertOldTextsAllBoards, EveryBoardFromTheFirstGiven) {
  TContext ctx;
  TProjekt projekt;
  for (int i = 0; i < 3; ++i) {
    projekt.BoardList.push_back(std::make_unique<TBoard>());
    PushTrueType(projekt.BoardList.back()->Platine.ObjektList, "A", 0);
    // A hidden label without a component. It disappears from boards 1 and 2, so the call also
    // clears orphaned labels there, while board 0 keeps both objects.
    PushLabel(projekt.BoardList.back()->Platine.ObjektList, 1, false, 0);
  }
  ConvertOldTextsAllBoards(ctx, projekt, 96.0, 1);
  EXPECT_EQ(Kinds(projekt.BoardList[0]->Platine.ObjektList), (std::vector<uint8_t>{TTFTEXT, TEXT}));
  EXPECT_EQ(Kinds(projekt.BoardList[1]->Platine.ObjektList), (std::vector<uint8_t>{TEXT}));
  EXPECT_EQ(Kinds(projekt.BoardList[2]->Platine.ObjektList), (std::vector<uint8_t>{TEXT}));
}

TEST(LayerSwapNotice, Texts) {
  EXPECT_EQ(LayerSwapNotice(1).Text,
            "This layout was create with an older version.\r\rThe elements on the copper-layer C1 "
            "and C2 will be exchanged,\rbecause of the new layer-structure.");
  EXPECT_EQ(LayerSwapNotice(2).Text,
            QString::fromUtf8("Ce trac\u00e9 a \u00e9t\u00e9 cr\u00e9e avec une ancienne "
                              "version.\r\rLes \u00e9l\u00e9ments des couches cuivres C1 et C2 "
                              "seront interchang\u00e9s\ren raison de la nouvelle structure des "
                              "couches."));
  // The number picks the language; one other than the two above must still give a text to show.
  EXPECT_FALSE(LayerSwapNotice(0).Text.isEmpty());
}

}  // namespace
