/*
 * Checks the board object record from creation to release: a new record starts empty but visible,
 * the initialisers for each kind overwrite what an earlier use left behind, and FreeObjektLists
 * gives back just the lists its kind owns. UsedRecord supplies a dirty record, so a field that an
 * initialiser forgets shows up as a stale value. The outline tests compare corner points and spoke
 * bits with values worked out by hand. The last test leaves the records aside and strains the
 * storage behind the point lists.
 */
#include "model/objekt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/layers.h"

namespace {

// Narrows to float, as the record stores its coordinates. The tests pass whole numbers well below
// 2^24, which a float holds exactly, so points can be compared with EXPECT_EQ.
TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

// The first operand is widened before the subtraction, so the difference is formed in double and
// not rounded to float first.
double Dist(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// Twice the signed area (shoelace): negative for a clockwise ring with y up.
double SignedArea2(std::span<const TFloatPoint> ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TFloatPoint& a = ring[i];
    // The modulo joins the last corner to the first and so closes the ring. An empty ring never
    // enters the loop, so there is no division by zero and the area is 0.
    const TFloatPoint& b = ring[(i + 1) % ring.size()];
    // For the clockwise unit square (0,0), (0,1), (1,1), (1,0) the terms are 0, -1, -1 and 0,
    // which gives -2: twice the area, with a minus for the direction.
    sum += double(a.X) * b.Y - double(b.X) * a.Y;
  }
  return sum;
}

TEST(NewObjekt, IsVisibleAndOtherwiseEmpty) {
  const TObjektPtr p = NewObjekt();
  // An assertion rather than an expectation, because the lines below dereference the pointer.
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->Visible);

  EXPECT_EQ(p->Kind, 0);
  EXPECT_EQ(p->Pos, TFloatPoint{});
  EXPECT_EQ(p->Size, TFloatPoint{});
  EXPECT_EQ(p->Width, 0);
  EXPECT_FALSE(p->Selected);
  EXPECT_EQ(p->Layer, 0);
  EXPECT_EQ(p->Form, 0);
  EXPECT_EQ(p->BauteilNr, 0);
  EXPECT_EQ(p->Mark, 0);
  EXPECT_EQ(p->Spokes, 0);
  EXPECT_EQ(p->Reserved1, 0);
  EXPECT_FALSE(p->Fill);
  EXPECT_EQ(p->Clearance, 0);
  EXPECT_FALSE(p->Autorouted);
  EXPECT_FALSE(p->Thermal);
  EXPECT_FALSE(p->HatchAuto);
  EXPECT_FALSE(p->Cutout);
  EXPECT_EQ(p->SpokeWidth, 0);
  EXPECT_FALSE(p->Via);
  EXPECT_FALSE(p->SolderMask);
  EXPECT_EQ(p->Reserved2, (std::array<uint8_t, 3>{}));
  EXPECT_EQ(p->ThermalMarker, 0);
  EXPECT_EQ(p->Reserved3, (std::array<uint8_t, 8>{}));
  EXPECT_FALSE(p->MaskOnly);
  EXPECT_EQ(p->Reserved4, (std::array<uint8_t, 2>{}));

  EXPECT_FALSE(p->Closed);
  EXPECT_EQ(p->PartnerIndex, 0);
  EXPECT_FALSE(p->PrintMode);
  EXPECT_FALSE(p->CopyMark);
  EXPECT_EQ(p->RouteStart, nullptr);
  EXPECT_EQ(p->RouteEnd, nullptr);
  EXPECT_TRUE(p->Text.empty());
  EXPECT_TRUE(p->Name.empty());
  EXPECT_EQ(p->PickOffset, TFloatPoint{});
  EXPECT_EQ(p->PickCenter, 0);
  EXPECT_EQ(p->PickRotation, 0.0);
  EXPECT_TRUE(p->Package.empty());
  EXPECT_TRUE(p->Comment.empty());
  EXPECT_FALSE(p->PickPlace);
  EXPECT_EQ(p->Outline, nullptr);
  EXPECT_EQ(p->GrownOutline, nullptr);
  EXPECT_EQ(p->ClipState, 0);
  EXPECT_FALSE(p->ViaSaved);
  EXPECT_EQ(p->DrcBounds, TIntRect{});
  EXPECT_EQ(p->DrcEnlargement, 0);

  EXPECT_TRUE(p->Points.empty());
  EXPECT_TRUE(p->Groups.empty());
  EXPECT_TRUE(p->Links.empty());
  EXPECT_TRUE(p->Strokes.empty());
  EXPECT_TRUE(p->DrcNet.empty());
}

// A record that has been used before, so that each initialiser must reset it.
TObjektPtr UsedRecord() {
  TObjektPtr p = NewObjekt();
  p->Selected = true;
  p->Autorouted = true;
  p->Cutout = true;
  p->PrintMode = true;
  p->Groups = {7, 8};
  p->Text = "old";
  p->Name = "R1";
  // Unlike the values above, this one must survive: the case loop below expects 1234 again after
  // the initialiser has run.
  p->Clearance = 1234;
  p->Points = {Pt(1, 1), Pt(2, 2), Pt(3, 3)};
  return p;
}

// One row per initialiser: the call to make and the field values it must leave. The call is a
// std::function because some of the lambdas capture the position.
struct TInitCase {
  const char* name;
  std::function<void(TObjekt&)> init;
  uint8_t kind;
  uint8_t layer;
  std::size_t points;
  bool solderMask;
  int32_t spokes;
  int32_t spokeWidth;
  int32_t marker;
  std::string text;
};

TEST(Initialisers, SetTheirKindAndResetTheCommonFields) {
  const TFloatPoint pos = Pt(5000, -3000);
  // SpokeWidth has a different use in some kinds, which is why its column varies: pads start with
  // 100, a zone puts its hatch spacing there (1500, the line width), and a text stores the 90
  // passed to InitText.
  const TInitCase cases[] = {
      {"track", [](TObjekt& p) { InitTrack(p, 2500, LayerC2); }, TRACK, LayerC2, 0, false, 0, 0, 0,
       ""},
      {"zone", [](TObjekt& p) { InitZone(p, 1500, LayerC1); }, ZONE, LayerC1, 0, false, 0, 1500, 0,
       ""},
      {"pad", [&](TObjekt& p) { InitPad(p, pos, LayerC1, 8000, 4000, PadOctagon); }, PAD, LayerC1,
       8, true, DefaultPadSpokes, 100, ThermalMarkerValid, ""},
      {"smd", [&](TObjekt& p) { InitSmdPad(p, pos, 6000, 2000, LayerC2); }, SMDPAD, LayerC2, 4, true,
       DefaultSmdSpokes, 100, ThermalMarkerValid, ""},
      {"circle", [&](TObjekt& p) { InitCircle(p, pos, 9000, 3000, LayerS1); }, CIRCLE, LayerS1, 0,
       false, 0, 0, 0, ""},
      {"text",
       [&](TObjekt& p) { InitText(p, pos, "Hello", 90, 20000, 1, 2, LayerS2, true, false); }, TEXT,
       LayerS2, 0, false, 0, 90, 0, "Hello"},
  };
  for (const TInitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dirty record for each row, so that one initialiser cannot profit from what the
    // previous one reset.
    TObjektPtr p = UsedRecord();
    c.init(*p);
    EXPECT_EQ(p->Kind, c.kind);
    EXPECT_EQ(p->Layer, c.layer);
    EXPECT_EQ(p->Points.size(), c.points);
    EXPECT_EQ(p->SolderMask, c.solderMask);
    EXPECT_EQ(p->Spokes, c.spokes);
    EXPECT_EQ(p->SpokeWidth, c.spokeWidth);
    EXPECT_EQ(p->ThermalMarker, c.marker);
    EXPECT_EQ(p->Text, c.text);
    EXPECT_TRUE(p->Name.empty());
    EXPECT_TRUE(p->Groups.empty());
    EXPECT_FALSE(p->Selected);
    EXPECT_FALSE(p->Autorouted);
    EXPECT_FALSE(p->Cutout);
    EXPECT_FALSE(p->PrintMode);
    // Text is exempt because Thermal there reflects a flag passed to InitText, so a set value is
    // not a leftover from earlier use.
    EXPECT_FALSE(p->Thermal && c.kind != TEXT);
    // The caller gives the clearance; no initialiser touches it.
    EXPECT_EQ(p->Clearance, 1234);
    EXPECT_TRUE(p->Visible);
  }
}

TEST(Initialisers, KindSpecificFields) {
  const TFloatPoint pos = Pt(5000, -3000);
  TObjektPtr p = UsedRecord();

  InitTrack(*p, 2500, LayerC2);
  EXPECT_EQ(p->Width, 2500);
  EXPECT_EQ(p->Form, 0);
  EXPECT_EQ(p->RouteStart, nullptr);
  EXPECT_EQ(p->RouteEnd, nullptr);

  p = UsedRecord();
  InitZone(*p, 1500, LayerC1);
  EXPECT_EQ(p->Width, 1500);
  EXPECT_TRUE(p->Closed);
  EXPECT_FALSE(p->Thermal);
  EXPECT_TRUE(p->HatchAuto);
  EXPECT_EQ(p->SpokeWidth, p->Width);  // hatch spacing follows the line width

  p = UsedRecord();
  // UsedRecord leaves these three at their defaults, so they are dirtied here; otherwise the
  // checks after InitPad would pass even if it never touched them.
  p->DrcEnlargement = 500;
  p->Via = true;
  p->Fill = true;
  InitPad(*p, pos, LayerC1, 8000, 4000, PadRound);
  EXPECT_EQ(p->Pos, pos);
  // For a pad, Size holds two radii and not a width and height: 8000 is the outer radius and 4000
  // the drill radius, as GetPadInfo reports them.
  EXPECT_EQ(p->Size, Pt(8000, 4000));
  EXPECT_EQ(p->Form, PadRound);
  EXPECT_EQ(p->DrcEnlargement, 0);
  EXPECT_FALSE(p->Via);
  EXPECT_FALSE(p->Fill);
  EXPECT_TRUE(p->Links.empty());

  p = UsedRecord();
  InitCircle(*p, pos, 9000, 3000, LayerS1);
  EXPECT_EQ(p->Pos, pos);
  // Outer radius in X, inner radius in Y. The angles of a circle sit in Spokes and Width, so those
  // two fields have no spoke or line width meaning here.
  EXPECT_EQ(p->Size, Pt(9000, 3000));
  EXPECT_EQ(p->Spokes, 0);  // start angle
  EXPECT_EQ(p->Width, 0);   // stop angle: equal, a full circle
  EXPECT_FALSE(p->Fill);
  EXPECT_EQ(p->Form, 0);

  p = UsedRecord();
  InitText(*p, pos, "AB", 270, 20000, 2, 1, LayerS1, false, true);
  EXPECT_EQ(p->Pos, pos);
  // The numbers given to InitText are spread over general fields: 20000 and 2 go to Size, 1 to
  // Width and 270 to SpokeWidth. Code that reads these fields must therefore look at Kind first.
  EXPECT_EQ(p->Size, Pt(20000, 2));
  EXPECT_EQ(p->Width, 1);
  EXPECT_EQ(p->SpokeWidth, 270);
  EXPECT_FALSE(p->Thermal);
  EXPECT_TRUE(p->HatchAuto);
  EXPECT_TRUE(p->Fill);
  EXPECT_TRUE(p->Strokes.empty());
}

TEST(InitSmdPad, CornersRunClockwiseFromTopLeft) {
  TObjektPtr p = NewObjekt();
  const TFloatPoint pos = Pt(1000, -2000);
  // Here Size is the full width and height, unlike the radii of a round pad. The corners lie 3000
  // and 1000 from the centre, so the left edge is at 1000 - 3000 = -2000 and the top at -2000 +
  // 1000 = -1000.
  InitSmdPad(*p, pos, 6000, 2000, LayerC1);
  ASSERT_EQ(p->Points.size(), 4u);
  EXPECT_EQ(p->Size, Pt(6000, 2000));
  EXPECT_EQ(p->Points[0], Pt(-2000, -1000));  // top left, y up
  EXPECT_EQ(p->Points[1], Pt(4000, -1000));
  EXPECT_EQ(p->Points[2], Pt(4000, -3000));
  EXPECT_EQ(p->Points[3], Pt(-2000, -3000));
  EXPECT_DOUBLE_EQ(SignedArea2(p->Points), -2.0 * 6000 * 2000);
  // The centre is the midpoint of corners 0 and 2.
  EXPECT_EQ(Pt((p->Points[0].X + p->Points[2].X) / 2, (p->Points[0].Y + p->Points[2].Y) / 2), pos);
}

TEST(InitPad, OutlinePointCountFollowsTheShape) {
  // Paired by index with the shapes below, so both arrays must keep the same length. Shapes 1 to 9
  // repeat the pattern 2, 8, 4; the values 0, 10 and 255 lie outside that range and must yield no
  // points rather than fail.
  const std::size_t expected[] = {0, 2, 8, 4, 2, 8, 4, 2, 8, 4, 0, 0};
  const uint8_t shapes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255};
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    SCOPED_TRACE(testing::Message() << "shape " << int(shapes[i]));
    TObjektPtr p = NewObjekt();
    InitPad(*p, Pt(0, 0), LayerC1, 5000, 2000, shapes[i]);
    EXPECT_EQ(p->Points.size(), expected[i]);
  }
}

TEST(InitPad, RoundAndSquareOutlinesLieAtTheRadius) {
  const TFloatPoint pos = Pt(12000, -7000);
  TObjektPtr round = NewObjekt();
  InitPad(*round, pos, LayerC1, 5000, 2000, PadRound);
  // A round pad stores no ring, only the two ends of its horizontal diameter: 12000 - 5000 and
  // 12000 + 5000.
  ASSERT_EQ(round->Points.size(), 2u);
  EXPECT_EQ(round->Points[0], Pt(7000, -7000));  // left of the centre
  EXPECT_EQ(round->Points[1], Pt(17000, -7000));

  TObjektPtr square = NewObjekt();
  InitPad(*square, pos, LayerC1, 5000, 2000, PadSquare);
  ASSERT_EQ(square->Points.size(), 4u);
  // Absolute offsets are used because the order of the corners does not matter here. The radius is
  // half the side, so the side is 10000 and twice the area is 2 * 10000 * 10000.
  for (const TFloatPoint& c : square->Points) {
    EXPECT_DOUBLE_EQ(std::fabs(c.X - pos.X), 5000);
    EXPECT_DOUBLE_EQ(std::fabs(c.Y - pos.Y), 5000);
  }
  EXPECT_DOUBLE_EQ(std::fabs(SignedArea2(square->Points)), 2.0 * 10000 * 10000);

  TObjektPtr oct = NewObjekt();
  InitPad(*oct, pos, LayerC1, 5000, 2000, PadOctagon);
  // The corners must lie outside the circle of radius 5000, yet no farther out than the corners of
  // the square pad, at about 7071.
  for (const TFloatPoint& c : oct->Points) {
    const double d = Dist(c, pos);
    EXPECT_GT(d, 5000);
    EXPECT_LE(d, 5000 * std::sqrt(2.0));
  }
}

TEST(InitPad, SpokesPointAlongTheFourAxesOnEveryCopperLayer) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, Pt(0, 0), LayerC1, 5000, 2000, PadRound);
  // Unsigned, so that shifting down a value with its top bit set does not drag the sign into the
  // upper bytes.
  const uint32_t spokes = uint32_t(p->Spokes);
  // Bytes 0..3 belong to layers 1, 3, 5 and 6.
  for (int byte = 0; byte < 4; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte " << byte);
    const uint8_t b = uint8_t(spokes >> (8 * byte));
    std::vector<int> directionsDeg;
    for (int bit = 0; bit < 8; ++bit) {
      // Each bit is a step of 45 degrees. The expected list 0, 90, 180, 270 means bits 0, 2, 4 and
      // 6, which is the byte 0x55.
      if (b & (1 << bit)) directionsDeg.push_back(45 * bit);  // clockwise from +y
    }
    EXPECT_EQ(directionsDeg, (std::vector<int>{0, 90, 180, 270}));
  }

  TObjektPtr smd = NewObjekt();
  InitSmdPad(*smd, Pt(0, 0), 1000, 1000, LayerC1);
  EXPECT_EQ(smd->Spokes & 0xFF, 0x55);
  // An SMD pad starts with spokes in the lowest byte alone; the bytes of the other layers stay
  // zero, unlike those of the pad above.
  EXPECT_EQ(uint32_t(smd->Spokes) >> 8, 0u);
}

TEST(Points, AppendAndAddKeepTheOrder) {
  TObjektPtr p = NewObjekt();
  InitTrack(*p, 1000, LayerC1);
  EXPECT_EQ(AddPoint(*p, Pt(1, 2)), 0);
  // AppendPoint returns a reference where AddPoint returns an index. The reference is used before
  // the next point is added, since growing the list may move its storage.
  TFloatPoint& second = AppendPoint(*p, Pt(3, 4));
  EXPECT_EQ(second, Pt(3, 4));
  second.X = 30;  // the reference is the stored point
  // The index is 2 because the point from AppendPoint took index 1.
  EXPECT_EQ(AddPoint(*p, Pt(5, 6)), 2);
  EXPECT_EQ(p->Points, (TPointList{Pt(1, 2), Pt(30, 4), Pt(5, 6)}));

  AddGroupId(*p, 17);
  AddGroupId(*p, 4);  // innermost last
  EXPECT_EQ(p->Groups, (std::vector<int32_t>{17, 4}));
}

// Which lists FreeObjektLists gives back, per kind.
struct TFreeCase {
  // True means the list must be empty after the call, false that it must still hold its entries.
  // Group ids have no column because they are expected to go for each kind listed.
  uint8_t kind;
  bool points;
  bool links;
  bool strokes;
};

TEST(FreeObjektLists, FreesWhatTheKindOwns) {
  const TFreeCase cases[] = {
      {PAD, true, true, false},     {SMDPAD, true, true, false}, {ZONE, true, false, false},
      {TRACK, true, false, false},  {CIRCLE, false, false, false}, {TEXT, false, false, true},
      {TTFTEXT, false, false, false},
  };
  for (const TFreeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
    TObjektPtr partner = NewObjekt();
    TObjektPtr p = NewObjekt();
    // Set directly instead of through an initialiser, so that the lists filled below include ones
    // this kind does not own. That is how the test sees that foreign lists are left alone.
    p->Kind = c.kind;
    p->Points = {Pt(1, 1), Pt(2, 2)};
    p->Groups = {1, 2, 3};
    // Links holds plain pointers that own nothing; the partner belongs to its own TObjektPtr.
    p->Links = {partner.get()};
    p->Strokes.push_back(NewObjekt());
    FreeObjektLists(*p);
    EXPECT_TRUE(p->Groups.empty());
    // An empty list can still hold its memory, as after clear() alone. Zero capacity shows that
    // the memory went back too.
    EXPECT_EQ(p->Groups.capacity(), 0u);
    EXPECT_EQ(p->Points.empty(), c.points);
    EXPECT_EQ(p->Links.empty(), c.links);
    EXPECT_EQ(p->Strokes.empty(), c.strokes);
    if (c.points) {
      EXPECT_EQ(p->Points.capacity(), 0u);
    }
    // A partner is never freed with the link.
    EXPECT_TRUE(partner->Visible);
  }
}

TEST(FreeObjektLists, TextFreesEveryStrokeWithItsLists) {
  TObjektPtr text = NewObjekt();
  InitText(*text, Pt(0, 0), "AB", 0, 20000, 1, 1, LayerS1, false, false);
  AddGroupId(*text, 5);
  for (int i = 0; i < 3; ++i) {
    TObjektPtr stroke = NewObjekt();
    InitTrack(*stroke, 1000, LayerS1);
    AddPoint(*stroke, Pt(i, 0));
    AddPoint(*stroke, Pt(i, 100));
    AddGroupId(*stroke, 5);
    // The text takes over ownership of the stroke, so emptying Strokes also ends the stroke
    // records with their points and groups.
    text->Strokes.push_back(std::move(stroke));
  }
  FreeObjektLists(*text);
  EXPECT_TRUE(text->Strokes.empty());
  EXPECT_EQ(text->Strokes.capacity(), 0u);
  EXPECT_TRUE(text->Groups.empty());
  // The strings stay until the record itself goes.
  EXPECT_EQ(text->Text, "AB");
}

TEST(PadAndTrackInfo, CopyTheMainValues) {
  TObjektPtr pad = NewObjekt();
  InitPad(*pad, Pt(1500, -2500), LayerC2, 8000, 3000, PadRectV);
  pad->Clearance = 4000;
  pad->Via = true;
  TPadInfo info;
  GetPadInfo(*pad, info);
  EXPECT_EQ(info.X, 1500.0f);
  EXPECT_EQ(info.Y, -2500.0f);
  EXPECT_EQ(info.OuterRadius, 8000.0);
  EXPECT_EQ(info.DrillRadius, 3000.0);
  EXPECT_EQ(info.Form, PadRectV);
  EXPECT_EQ(info.Layer, LayerC2);
  EXPECT_EQ(info.Clearance, 4000);
  EXPECT_EQ(info.Via, 1);

  TObjektPtr track = NewObjekt();
  InitTrack(*track, 2540, LayerC1);
  track->Clearance = 3000;
  AddPoint(*track, Pt(0, 0));
  AddPoint(*track, Pt(10, 0));
  // The info refers to the point list of the track by address, so it is usable only as long as the
  // track exists.
  TTrackInfo t;
  GetTrackInfo(*track, t);
  EXPECT_EQ(t.Width, 2540);
  EXPECT_EQ(t.Layer, LayerC1);
  EXPECT_EQ(t.Clearance, 3000);
  EXPECT_EQ(t.Points, &track->Points);  // shared, not copied
}

}  // namespace

// Point lists come from pools for short lists and from the heap for long
// ones: a list that grows across that line, is copied and shrinks again keeps
// every point, and so do many short lists freed in another order.
TEST(PointLists, KeepTheirPointsAcrossPoolAndHeap) {
  TPointList grown;
  for (int i = 0; i < 2000; ++i) {
    grown.push_back(Pt(i, -i));
    // Copies are taken at sizes 1, 98, 195 and so on, so short and long lists both go through the
    // copy path while the original keeps growing.
    if (i % 97 == 0) {
      const TPointList copy = grown;
      ASSERT_EQ(copy, grown);
    }
  }
  grown.resize(3);
  // Shrinking the size leaves the large block in place; this call asks for one that fits three
  // points, which moves them again.
  grown.shrink_to_fit();
  EXPECT_EQ(grown, (TPointList{Pt(0, 0), Pt(1, -1), Pt(2, -2)}));

  std::vector<TPointList> many;
  // List i gets 1 + i % 40 points, each equal to (i, i). List 41, for example, holds two points
  // (41, 41), so a point that strays into another list is recognised by its value.
  for (int i = 0; i < 500; ++i) many.emplace_back(std::size_t(1 + i % 40), Pt(i, i));
  // Releasing the even lists leaves gaps between blocks still in use. The loop after this one
  // checks that the odd lists were not disturbed.
  for (std::size_t i = 0; i < many.size(); i += 2) {
    many[i].clear();
    many[i].shrink_to_fit();
  }
  for (std::size_t i = 1; i < many.size(); i += 2) {
    ASSERT_EQ(many[i].size(), 1 + i % 40);
    for (const TFloatPoint& q : many[i]) ASSERT_EQ(q, Pt(double(i), double(i)));
  }
}
