/*
 * Checks the text form of board objects in both directions: an object written as a keyword record,
 * a record parsed into an object, and lists of both sent through real files. One table of
 * hand-written cases drives two tests, the first comparing what the writer gives and the second
 * parsing the same records and writing them again. The reading tests then pin defaults, tolerance
 * in spelling and layout, and rounding, while the refusal tests catch the thrown error and compare
 * its line, column and message. A context in the fixture supplies the defaults and the rotation
 * angle that the model calls share, so code that changes the angle has to put it back.
 */
#include "model/text_exchange.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "model/objekt_geometry.h"

namespace {

// The casts are needed because braces refuse a narrowing from double to float. Expected points go
// through here too, so they are rounded like the stored ones and can be compared exactly.
TFloatPoint Pt(double x, double y) { return {float(x), float(y)}; }

class TextExchange : public ::testing::Test {
 protected:
  // Parses a single record. The result can be null, so callers assert it before they look at a
  // field.
  TObjektPtr Read(std::string_view record) { return TextToObjekt(ctx, record); }

  // The error a record is refused with; fails the test when it is accepted.
  TTextExchangeError Refusal(std::string_view data) {
    try {
      TextToObjektList(ctx, data);
    } catch (const TTextExchangeError& e) {
      return e;
    }
    ADD_FAILURE() << "accepted: " << data;
    return TTextExchangeError({}, 0, 0, "");
  }

  // GoogleTest builds a new fixture for each test, so defaults changed in one test do not reach
  // the next.
  TContext ctx;
};

// The two sizes are radii, while records hold diameters: outer 8000 and drill 4000 are written as
// SIZE=16000 and DRILL=8000. Clearance is set to 4000 because a pad with that value is written
// without a CLEAR key, which keeps the expected records short.
TObjektPtr MakePad(TFloatPoint pos, double outer, double drill, uint8_t shape, uint8_t layer = 1) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, pos, layer, outer, drill, shape);
  p->Clearance = 4000;
  return p;
}

// Any kind other than TRACK gives a zone. Points are appended in the given order, which becomes
// the P0, P1, ... order of the record.
TObjektPtr MakePolyline(uint8_t kind, int32_t width, uint8_t layer,
                        const std::vector<TFloatPoint>& points) {
  TObjektPtr p = NewObjekt();
  if (kind == TRACK)
    InitTrack(*p, width, layer);
  else
    InitZone(*p, width, layer);
  // For a track 4000 is the default and leaves CLEAR out; the zone records below show CLEAR=4000
  // all the same.
  p->Clearance = 4000;
  for (const TFloatPoint& q : points) AppendPoint(*p, q);
  return p;
}

// ---- Writing ----

TEST_F(TextExchange, PadOfThePlainestKindIsOneShortRecord) {
  // The y axis points the other way in the text, so -20000 in the model is written as 20000.
  const TObjektPtr pad = MakePad(Pt(10000, -20000), 8000, 4000, PadRound);
  EXPECT_EQ(ObjektToText(ctx, *pad), "PAD,LAYER=1,POS=10000/20000,FORM=1,SIZE=16000,DRILL=8000;");
}

// Records written by hand from the key table; each object sets every optional
// key its kind has, so a key written in the wrong place or form shows here.
struct TWriteCase {
  const char* name;
  // Takes the context because turning an object reads the angle from it.
  std::function<TObjektPtr(TContext&)> make;
  std::string record;
  bool stable = true;  // an odd ring width loses a unit when read back
};

// Builds the objects lazily: a case holds a function, so each test makes its own object with its
// own context. In the expected records a key whose field has its default is mostly left out, and
// the keys stand in the writer's fixed order.
std::vector<TWriteCase> WriteCases() {
  return {
      {"pad with every option",
       [](TContext& ctx) {
         TObjektPtr p = MakePad(Pt(1000, 2000), 8000, 4000, PadRectH, 3);
         p->Clearance = 2500;
         p->SolderMask = false;
         p->Via = true;
         p->Thermal = true;
         // On a pad this flag is what THERMAL_TRACKS_INDIVIDUAL stands for in the record.
         p->Fill = true;
         // The mask is written in decimal: 0x11223344 is 287454020.
         p->Spokes = 0x11223344;
         p->SpokeWidth = 150;
         // RotateObjekt turns by the angle in the context. The scoped value sets 30 and restores
         // the former angle when the lambda ends; the record shows hundredths of a degree, hence
         // ROTATION=3000.
         const TScopedValue angle(ctx.RotationAngle, 30.0);
         RotateObjekt(ctx, *p, p->Pos);
         return p;
       },
       "PAD,LAYER=3,CLEAR=2500,SOLDERMASK=false,POS=1000/-2000,FORM=6,SIZE=16000,DRILL=8000,"
       "VIA=true,ROTATION=3000,THERMAL=true,THERMAL_TRACKS_INDIVIDUAL=true,"
       "THERMAL_TRACKS=287454020,THERMAL_TRACKS_WIDTH=150;"},
      {"pad with the top spoke bit set writes the signed value",
       [](TContext&) {
         // The fractions show the rounding after doubling: 5000.5 gives exactly 10001, while
         // 2000.25 gives 4000.5, a half that goes to the even 4000.
         TObjektPtr p = MakePad(Pt(0, 0), 5000.5, 2000.25, PadOctagon);
         p->Thermal = true;
         // As an unsigned number this is 2147483733; less 2^32 it is the -2147483563 in the
         // record.
         p->Spokes = int32_t(0x80000055u);
         return p;
       },
       "PAD,LAYER=1,POS=0/0,FORM=2,SIZE=10001,DRILL=4000,THERMAL=true,"
       "THERMAL_TRACKS_INDIVIDUAL=false,THERMAL_TRACKS=-2147483563,THERMAL_TRACKS_WIDTH=100;"},
      {"smd pad, thermal",
       [](TContext&) {
         TObjektPtr p = NewObjekt();
         InitSmdPad(*p, Pt(5000, 5000), 12000, 6000, 1);
         p->Clearance = 4000;
         // The spokes are left as InitSmdPad sets them, and the record gives them as 85, which is
         // 0x55.
         p->Thermal = true;
         p->SpokeWidth = 80;
         return p;
       },
       "SMDPAD,LAYER=1,POS=5000/-5000,SIZE_X=12000,SIZE_Y=6000,THERMAL=true,THERMAL_TRACKS=85,"
       "THERMAL_TRACKS_WIDTH=80;"},
      {"smd pad turned a quarter, without mask opening",
       [](TContext& ctx) {
         TObjektPtr p = NewObjekt();
         InitSmdPad(*p, Pt(-3000, 0), 1000, 2000, 3);
         // Zero is a real clearance and differs from the default, so CLEAR=0 has to appear instead
         // of being taken for "not set".
         p->Clearance = 0;
         p->SolderMask = false;
         const TScopedValue angle(ctx.RotationAngle, 90.0);
         // The sizes in the record stay those of the unturned pad, 1000 by 2000; the quarter turn
         // shows in ROTATION alone.
         RotateObjekt(ctx, *p, p->Pos);
         return p;
       },
       "SMDPAD,LAYER=3,CLEAR=0,SOLDERMASK=false,POS=-3000/0,SIZE_X=1000,SIZE_Y=2000,ROTATION=9000;"},
      {"track with every flag; halves round to even, y is negated",
       [](TContext&) {
         // The last point checks both rules at once: 2.5 becomes 2, and -3.5 is negated to 3.5 and
         // becomes 4.
         TObjektPtr p = MakePolyline(TRACK, 2540, 2, {Pt(0, 0), Pt(10000, -10000), Pt(2.5, -3.5)});
         p->Cutout = true;
         p->SolderMask = true;
         // Form holds two flags on a track: 3 gives a flat start and a flat end, and 2, in the
         // next case, gives the flat end alone.
         p->Form = 3;
         return p;
       },
       "TRACK,LAYER=2,CUTOUT=true,SOLDERMASK=true,WIDTH=2540,FLATSTART=true,FLATEND=true,P0=0/0,"
       "P1=10000/10000,P2=2/4;"},
      {"track with a flat end only",
       [](TContext&) {
         TObjektPtr p = MakePolyline(TRACK, 100, 1, {Pt(1, 1), Pt(2, 2)});
         p->Form = 2;
         p->Clearance = 7000;
         return p;
       },
       "TRACK,LAYER=1,CLEAR=7000,WIDTH=100,FLATEND=true,P0=1/-1,P1=2/-2;"},
      {"zone hatched with its own spacing",
       [](TContext&) {
         TObjektPtr p = MakePolyline(ZONE, 1000, 1, {Pt(0, 0), Pt(50000, 0), Pt(50000, -30000)});
         // Zones reuse pad fields: Thermal is written as HATCH and SpokeWidth as HATCH_WIDTH.
         p->Thermal = true;
         p->HatchAuto = false;
         p->SpokeWidth = 6000;
         return p;
       },
       "ZONE,LAYER=1,CLEAR=4000,WIDTH=1000,HATCH=true,HATCH_AUTO=false,HATCH_WIDTH=6000,P0=0/0,"
       "P1=50000/0,P2=50000/30000;"},
      {"zone cut-out, not hatched, fixed spacing",
       [](TContext&) {
         TObjektPtr p = MakePolyline(ZONE, 0, 6, {Pt(0, 0), Pt(1, 0), Pt(1, 1)});
         p->Cutout = true;
         p->SolderMask = true;
         // HATCH_AUTO=false is written even though the zone is not hatched, so the setting
         // survives a round trip.
         p->HatchAuto = false;
         return p;
       },
       "ZONE,LAYER=6,CLEAR=4000,CUTOUT=true,SOLDERMASK=true,WIDTH=0,HATCH_AUTO=false,P0=0/0,"
       "P1=1/0,P2=1/-1;"},
      {"arc",
       [](TContext&) {
         TObjektPtr p = NewObjekt();
         // The model keeps an outer and an inner radius, the record a mean radius and a ring
         // width: 5500 and 4500 give (5500 + 4500) / 2 = 5000 and 5500 - 4500 = 1000.
         InitCircle(*p, Pt(100, 100), 5500, 4500, 7);
         p->Clearance = 4000;
         // A circle keeps its start angle in Spokes and its stop angle in Width; the WIDTH key is
         // the ring width and has nothing to do with the Width field.
         p->Spokes = 45000;
         p->Width = 90000;
         return p;
       },
       "CIRCLE,LAYER=7,CENTER=100/-100,RADIUS=5000,WIDTH=1000,START=45000,STOP=90000;"},
      {"filled disc with odd ring width",
       [](TContext&) {
         TObjektPtr p = NewObjekt();
         // Reading this record gives an outer radius of 3000, since 1500 + 1500.5 is a half that
         // rounds to even. Writing again would then say WIDTH=3000, so the case is kept out of the
         // round trip.
         InitCircle(*p, Pt(0, 0), 3001, 0, 1);
         p->Clearance = 1000;
         p->Fill = true;
         p->Cutout = true;
         p->Width = 180000;
         return p;
       },
       // The mean radius 1500.5 rounds to even.
       "CIRCLE,LAYER=1,CLEAR=1000,CUTOUT=true,CENTER=0/0,RADIUS=1500,WIDTH=3001,STOP=180000,"
       "FILL=true;",
       false},
      {"text with every option",
       [](TContext&) {
         TObjektPtr p = NewObjekt();
         // Text rotation is in whole degrees, so 90 is written as 90, unlike the hundredths used
         // for pads.
         InitText(*p, Pt(100, 200), "Hello world", 90, 20000, 2, 0, 2, true, true);
         p->Clearance = 4000;
         p->Cutout = true;
         return p;
       },
       "TEXT,LAYER=2,CUTOUT=true,POS=100/-200,HEIGHT=20000,THICKNESS=2,STYLE=0,MIRROR_HORZ=true,"
       "MIRROR_VERT=true,ROTATION=90,TEXT=|Hello world|;"},
      {"text with defaults",
       [](TContext&) {
         TObjektPtr p = NewObjekt();
         // The string holds the characters that separate keys, values and records; between the
         // bars they are plain text. Thickness 1, style 1, no rotation and no mirroring are
         // defaults and leave no key.
         InitText(*p, Pt(0, 0), "A,B=C;", 0, 10000, 1, 1, 4, false, false);
         p->Clearance = 4000;
         return p;
       },
       "TEXT,LAYER=4,POS=0/0,HEIGHT=10000,TEXT=|A,B=C;|;"},
  };
}

TEST_F(TextExchange, WritesEachKeywordAsTheKeyTableSays) {
  for (const TWriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.name);
    const TObjektPtr p = c.make(ctx);
    EXPECT_EQ(ObjektToText(ctx, *p), c.record);
  }
}

// Reading a record and writing the object again gives the record back, so
// every key the writer knows is also read, into the field it came from.
TEST_F(TextExchange, ReadingAndWritingAgainGivesTheSameRecord) {
  for (const TWriteCase& c : WriteCases()) {
    // Cases that lose a unit in rounding cannot give the same record twice.
    if (!c.stable) continue;
    SCOPED_TRACE(c.name);
    const TObjektPtr p = Read(c.record);
    ASSERT_TRUE(p);
    EXPECT_EQ(ObjektToText(ctx, *p), c.record);
  }
  EXPECT_EQ(ctx.RotationAngle, 45.0);  // turned pads gave the shared angle back
}

TEST_F(TextExchange, KindsWithoutKeywordGiveNoRecord) {
  // The casts keep the list to one element type, which a braced list in a range-for needs.
  for (uint8_t kind : {LINE, TTFTEXT, uint8_t(0), uint8_t(42)}) {
    SCOPED_TRACE(int(kind));
    TObjektPtr p = NewObjekt();
    p->Kind = kind;
    EXPECT_EQ(ObjektToText(ctx, *p), "");
  }
}

TEST_F(TextExchange, SmdPadPositionIsTheCentreOfItsCorners) {
  TObjektPtr p = NewObjekt();
  InitSmdPad(*p, Pt(0, 0), 2000, 1000, 1);
  p->Clearance = 4000;
  MoveObjekt(*p, 700, -300);  // moves the corners, not Pos
  EXPECT_EQ(ObjektToText(ctx, *p), "SMDPAD,LAYER=1,POS=700/300,SIZE_X=2000,SIZE_Y=1000;");
}

TEST_F(TextExchange, BarsAndLineBreaksCannotLeaveTheTextString) {
  TObjektPtr p = NewObjekt();
  // Two bars and a CR LF pair are the bytes that would end the string or break the line. One byte
  // replaces each of them: 0xA6 for a bar, a blank for CR and another for LF.
  InitText(*p, Pt(0, 0), "a|b\r\nc;|", 0, 1000, 1, 1, 2, false, false);
  p->Clearance = 4000;
  const std::string record = ObjektToText(ctx, *p);
  // The literal is split after \xA6 because a hex escape takes in all hex digits that follow, and
  // "b" is one.
  EXPECT_EQ(record, "TEXT,LAYER=2,POS=0/0,HEIGHT=1000,TEXT=|a\xA6" "b  c;\xA6|;");
  const TObjektPtr back = Read(record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Text, "a\xA6" "b  c;\xA6");
}

TEST_F(TextExchange, ListWritesSelectedObjectsOnlyWhenAsked) {
  TObjektList list;
  list.push_back(MakePad(Pt(0, 0), 100, 50, PadRound));
  list.push_back(NewObjekt());  // kind 0: nothing written, no empty line
  list.push_back(MakePolyline(TRACK, 10, 1, {Pt(0, 0), Pt(1, -1)}));
  list[2]->Selected = true;
  // List order is kept and a CR LF follows each record, the last one included.
  EXPECT_EQ(ObjektListToText(ctx, list, false),
            "PAD,LAYER=1,POS=0/0,FORM=1,SIZE=200,DRILL=100;\r\n"
            "TRACK,LAYER=1,WIDTH=10,P0=0/0,P1=1/1;\r\n");
  EXPECT_EQ(ObjektListToText(ctx, list, true), "TRACK,LAYER=1,WIDTH=10,P0=0/0,P1=1/1;\r\n");
}

// ---- Reading ----

TEST_F(TextExchange, MissingKeysTakeTheirDefaults) {
  // Values unlike the usual ones, so that a default taken from the context can be told from a
  // fixed one.
  ctx.TrackWidth = 3333;
  ctx.ActiveLayer = 5;
  ctx.GroundClearance = 6000;

  const TObjektPtr track = Read("TRACK,P0=1/2;");
  ASSERT_TRUE(track);
  EXPECT_EQ(track->Kind, TRACK);
  EXPECT_EQ(track->Width, 3333);
  EXPECT_EQ(track->Layer, 5);
  // The ground clearance of 6000 set above does not apply to tracks.
  EXPECT_EQ(track->Clearance, 4000);
  EXPECT_EQ(track->Form, 0);
  EXPECT_FALSE(track->Cutout);
  EXPECT_FALSE(track->SolderMask);
  ASSERT_EQ(track->Points.size(), 1u);
  EXPECT_EQ(track->Points[0], Pt(1, -2));

  const TObjektPtr zone = Read("ZONE,P0=0/0,P1=1/0,P2=1/1;");
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->Width, 3333);
  EXPECT_EQ(zone->Layer, 5);
  EXPECT_EQ(zone->Clearance, 6000);  // zones fall back on the ground clearance
  EXPECT_FALSE(zone->Thermal);
  EXPECT_TRUE(zone->HatchAuto);
  // With neither WIDTH nor HATCH_WIDTH given, line width and hatch spacing both come to the track
  // width of the context.
  EXPECT_EQ(zone->SpokeWidth, 3333);
  EXPECT_TRUE(zone->Closed);

  const TObjektPtr pad = Read("PAD,SIZE=3000,DRILL=1000;");
  ASSERT_TRUE(pad);
  // Pads go to layer 1 although the active layer is 5; only the track and the zone above follow
  // the active layer.
  EXPECT_EQ(pad->Layer, 1);
  EXPECT_EQ(pad->Form, PadRound);
  EXPECT_EQ(pad->Pos, Pt(0, 0));
  // The diameters 3000 and 1000 are halved into radii on the way in.
  EXPECT_EQ(pad->Size, Pt(1500, 500));
  EXPECT_TRUE(pad->SolderMask);
  EXPECT_EQ(pad->Clearance, 4000);
  EXPECT_FALSE(pad->Thermal);
  EXPECT_EQ(pad->Spokes, DefaultPadSpokes);
  EXPECT_EQ(pad->ThermalMarker, ThermalMarkerValid);
  EXPECT_EQ(pad->Points.size(), 2u);

  const TObjektPtr smd = Read("SMDPAD,SIZE_X=300,SIZE_Y=200;");
  ASSERT_TRUE(smd);
  EXPECT_EQ(smd->Layer, 1);
  EXPECT_TRUE(smd->SolderMask);
  EXPECT_EQ(smd->Clearance, 4000);
  EXPECT_EQ(smd->Spokes, DefaultSmdSpokes);

  const TObjektPtr text = Read("TEXT,HEIGHT=20000,TEXT=|x|;");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Layer, 1);
  EXPECT_EQ(text->Size, Pt(20000, 1));
  EXPECT_EQ(text->Width, 1);
  EXPECT_EQ(text->SpokeWidth, 0);
  EXPECT_FALSE(text->Thermal);
  EXPECT_FALSE(text->HatchAuto);
  EXPECT_EQ(text->Clearance, 4000);
  EXPECT_FALSE(text->SolderMask);
  // Reading also builds the strokes, so a text that has been read can be drawn at once.
  EXPECT_FALSE(text->Strokes.empty());

  const TObjektPtr circle = Read("CIRCLE,RADIUS=1000,WIDTH=200;");
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->Layer, 1);
  EXPECT_EQ(circle->Pos, Pt(0, 0));
  EXPECT_EQ(circle->Spokes, 0);
  EXPECT_EQ(circle->Width, 0);
  EXPECT_FALSE(circle->Fill);
  EXPECT_EQ(circle->Clearance, 4000);
}

TEST_F(TextExchange, KeysAreFoundInAnyOrderCaseAndSpacing) {
  // Blanks stand around the keyword, the keys, the equals signs and the slash of the point, and
  // the value True is in mixed case.
  const TObjektPtr p = Read(" pad , drill = 8000 ,Size=16000, pos=10000 / 20000,Layer=3 , VIA = True;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Kind, PAD);
  EXPECT_EQ(p->Layer, 3);
  EXPECT_EQ(p->Pos, Pt(10000, -20000));
  EXPECT_EQ(p->Size, Pt(8000, 4000));
  EXPECT_TRUE(p->Via);
}

TEST_F(TextExchange, FirstOfEqualKeysCounts) {
  // Keys are compared without regard to case, so "layer" repeats LAYER and is ignored. The first
  // SIZE of 100 gives the radius 50.
  const TObjektPtr p = Read("PAD,SIZE=100,DRILL=50,SIZE=900,LAYER=2,layer=9;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Size.X, 50);
  EXPECT_EQ(p->Layer, 2);
}

TEST_F(TextExchange, ZoneHatchSpacingIsNotTakenForItsWidth) {
  // HATCH_WIDTH comes first on purpose: a plain search for "WIDTH=" would stop inside it and read
  // 500 as the line width.
  const TObjektPtr p = Read("ZONE,HATCH=true,HATCH_AUTO=false,HATCH_WIDTH=500,WIDTH=2000,P0=0/0;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width, 2000);
  EXPECT_EQ(p->SpokeWidth, 500);
  EXPECT_TRUE(p->Thermal);
  EXPECT_FALSE(p->HatchAuto);
}

TEST_F(TextExchange, TextStringKeepsItsCaseAndBlanksAndHidesKeys) {
  const TObjektPtr p = Read("text,height=1000,text=|Hello world, ROTATION=90|;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Text, "Hello world, ROTATION=90");
  // SpokeWidth holds the rotation of a text; it stays 0 because the ROTATION between the bars
  // belongs to the string.
  EXPECT_EQ(p->SpokeWidth, 0);
}

TEST_F(TextExchange, TextRotationIsBroughtIntoOneTurn) {
  // Whole turns are added or taken off until the angle lies in 0..359: -90 + 360 is 270, and 725 -
  // 720 is 5.
  for (auto [written, stored] : {std::pair{-90, 270}, {360, 0}, {725, 5}, {359, 359}}) {
    SCOPED_TRACE(written);
    const TObjektPtr p =
        Read("TEXT,HEIGHT=1000,ROTATION=" + std::to_string(written) + ",TEXT=|A|;");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->SpokeWidth, stored);
  }
}

TEST_F(TextExchange, EmptyTextStringStaysEmpty) {
  const TObjektPtr p = Read("TEXT,HEIGHT=1000,TEXT=||;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Text, "");
  EXPECT_FALSE(p->Strokes.empty());  // drawn as "."
}

TEST_F(TextExchange, TextBytesAreTakenAsTheyStand) {
  // "Ärger € ½" in Windows-1252.
  const std::string text = "\xC4rger \x80 \xBD";
  const TObjektPtr p = Read("TEXT,HEIGHT=1000,TEXT=|" + text + "|;");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Text, text);
  EXPECT_NE(ObjektToText(ctx, *p).find("|" + text + "|"), std::string::npos);
}

TEST_F(TextExchange, CircleRadiiRoundHalvesToEven) {
  struct TCase {
    int radius, width;
    float outer, inner;
  };
  // Half the ring is added to and taken from the mean radius. Width 1001 gives 5500.5 and 4499.5,
  // which go to 5500 and 4500; width 1003 gives 5501.5 and 4498.5, which go to 5502 and 4498.
  for (const TCase& c : {TCase{5000, 1001, 5500, 4500}, {5000, 1003, 5502, 4498},
                         {5000, 1000, 5500, 4500}, {1, 2, 2, 0}, {0, 1, 0, 0}}) {
    SCOPED_TRACE(c.width);
    const TObjektPtr p = Read("CIRCLE,RADIUS=" + std::to_string(c.radius) +
                              ",WIDTH=" + std::to_string(c.width) + ";");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Size, Pt(c.outer, c.inner));
  }
}

TEST_F(TextExchange, VerticesStopAtTheFirstGap) {
  // P1 may stand before P0, since vertices are looked up by number. P2 is absent, so the search
  // ends there and P3 is dropped without an error.
  const TObjektPtr p = Read("TRACK,P1=1/1,P0=0/0,P3=3/3;");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Points.size(), 2u);
  EXPECT_EQ(p->Points[1], Pt(1, -1));
}

TEST_F(TextExchange, SpokesReadSignedOrUnsigned) {
  // Both strings name the same 32 bits, so a mask is accepted with the top bit as a sign or as a
  // value.
  for (const char* v : {"-2147483563", "2147483733"}) {
    SCOPED_TRACE(v);
    const TObjektPtr p = Read(std::string("PAD,SIZE=10,DRILL=5,THERMAL=true,THERMAL_TRACKS=") + v + ";");
    ASSERT_TRUE(p);
    EXPECT_EQ(uint32_t(p->Spokes), 0x80000055u);
  }
}

// Pads and SMD pads turn clockwise about their position; the expected corners
// are computed here from the rectangle and the angle, not by the model.
TEST_F(TextExchange, RotationTurnsPadsClockwise) {
  const TObjektPtr smd = Read("SMDPAD,POS=1000/-2000,SIZE_X=4000,SIZE_Y=2000,ROTATION=3000;");
  ASSERT_TRUE(smd);
  const double a = 30.0 * std::numbers::pi / 180.0;
  // Half sizes, 2000 by 1000, in the order in which the pad stores its corners, starting at the
  // upper left.
  const double hx[4] = {-2000, 2000, 2000, -2000};
  const double hy[4] = {1000, 1000, -1000, -1000};
  ASSERT_EQ(smd->Points.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // A clockwise turn with y pointing up. Corner 0 at (-2000, 1000) turned by 30 degrees gives
    // 1000 - 1732.05 + 500 = -232.05 in x, and 2000 + 1000 + 866.03 = 3866.03 in y.
    EXPECT_NEAR(smd->Points[i].X, 1000 + hx[i] * std::cos(a) + hy[i] * std::sin(a), 0.01);
    EXPECT_NEAR(smd->Points[i].Y, 2000 - hx[i] * std::sin(a) + hy[i] * std::cos(a), 0.01);
  }

  // A horizontal rectangle pad of radius 5000 turned a quarter stands upright.
  const TObjektPtr pad = Read("PAD,POS=0/0,FORM=6,SIZE=10000,DRILL=2000,ROTATION=9000;");
  ASSERT_TRUE(pad);
  ASSERT_EQ(pad->Points.size(), 4u);
  // Unturned, the pad reaches 10000 sideways and 5000 up; after the quarter turn the two are
  // exchanged. Absolute values are compared, so the corner order does not matter.
  for (const TFloatPoint& q : pad->Points) {
    EXPECT_NEAR(std::fabs(q.X), 5000, 0.01);
    EXPECT_NEAR(std::fabs(q.Y), 10000, 0.01);
  }
  EXPECT_NEAR(PadRotation(*pad), 90.0, 1e-9);
  EXPECT_EQ(ctx.RotationAngle, 45.0);
}

TEST_F(TextExchange, RecordsWithoutKeywordOfTheTableAreSkipped) {
  // Four ways to be no record: an unknown keyword, no comma, an empty line and a lone semicolon.
  // They are passed over silently, unlike a known keyword with a bad value, which throws.
  const TObjektList list = TextToObjektList(ctx,
                                            "VIA,POS=0/0;\r\n"
                                            "no comma here;\r\n"
                                            "\r\n"
                                            ";\r\n"
                                            "TRACK,P0=0/0;\r\n");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Kind, TRACK);
}

TEST_F(TextExchange, RecordsMaySpanLines) {
  // CR LF, LF and CR all count as line breaks, and a record ends at its semicolon. A break inside
  // a text string adds nothing, so "two " and "lines" join with the one blank that was already
  // there.
  const TObjektList list = TextToObjektList(ctx,
                                            "PAD,LAYER=2,\r\n"
                                            "POS=1/2,\n"
                                            "SIZE=100,\r"
                                            "  DRILL=50;   \r\n"
                                            "TEXT,HEIGHT=100,TEXT=|two \n"
                                            "lines|;\n"
                                            "TRACK,P0=0/0");  // the last one needs no ";"
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->Kind, PAD);
  EXPECT_EQ(list[0]->Layer, 2);
  EXPECT_EQ(list[0]->Size, Pt(50, 25));
  EXPECT_EQ(list[1]->Text, "two lines");
  EXPECT_EQ(list[2]->Kind, TRACK);
}

// ---- Refusals ----

struct TRefusal {
  // Line and column count from 1. The message needs to be just a part of the real one, so a case
  // can name the words that matter to it.
  const char* data;
  int line;
  int column;
  const char* message;
};

TEST_F(TextExchange, BadValuesAreRefusedNamingLineAndColumn) {
  const std::string longText(256, 'x');
  // Must outlive the table, which keeps a bare pointer into it. At 256 characters it is one over
  // the limit.
  const std::string tooLong = "TEXT,HEIGHT=100,TEXT=|" + longText + "|;";
  // A bad value is located at its first character: in "PAD,LAYER=9" the 9 is column 11. A missing
  // key has no place of its own, so the start of the record is given. For a point the column is
  // that of the faulty half, as with the x in P1=5/x. Quoted values appear in upper case, because
  // all but the text string is folded before parsing.
  const TRefusal cases[] = {
      {"PAD,LAYER=9,SIZE=100,DRILL=50;", 1, 11, "PAD: LAYER 9 is out of range, allowed 1..7"},
      {"PAD, LAYER = 0 ,SIZE=100,DRILL=50;", 1, 14, "LAYER 0 is out of range"},
      {"PAD,FORM=10,SIZE=100,DRILL=50;", 1, 10, "FORM 10 is out of range, allowed 1..9"},
      {"PAD,SIZE=100;", 1, 1, "PAD: DRILL is missing"},
      {"  PAD,DRILL=100;", 1, 3, "PAD: SIZE is missing"},
      {"PAD,SIZE=1O0,DRILL=5;", 1, 10, "SIZE \"1O0\" is not a whole number"},
      {"PAD,SIZE=12.5,DRILL=5;", 1, 10, "SIZE \"12.5\" is not a whole number"},
      {"PAD,SIZE=,DRILL=5;", 1, 10, "SIZE \"\" is not a whole number"},
      {"PAD,SIZE=-100,DRILL=5;", 1, 10, "SIZE -100 is out of range"},
      {"PAD,SIZE=99999999999999999999,DRILL=5;", 1, 10, "is out of range"},
      {"PAD,SIZE=100,DRILL=50,VIA=yes;", 1, 27, "VIA \"YES\" is neither true nor false"},
      {"PAD,SIZE=100,DRILL=50,THERMAL_TRACKS_WIDTH=-1;", 1, 44, "THERMAL_TRACKS_WIDTH -1"},
      {"SMDPAD,SIZE_X=100;", 1, 1, "SMDPAD: SIZE_Y is missing"},
      {"TRACK,WIDTH=100;", 1, 1, "TRACK: P0 is missing"},
      {"TRACK,P0=100;", 1, 10, "P0 \"100\" is not a point x/y"},
      {"TRACK,P0=100/;", 1, 10, "is not a point x/y"},
      {"TRACK,P0=/100;", 1, 10, "is not a point x/y"},
      {"TRACK,P0=0/0,P1=5/x;", 1, 19, "P1 y \"X\" is not a whole number"},
      {"TRACK,P0=200000000/0;", 1, 10, "P0 x 200000000 is out of range"},
      {"ZONE,P0=0/0,CLEAR=-1;", 1, 19, "ZONE: CLEAR -1 is out of range"},
      {"TEXT,HEIGHT=100,TEXT=|abc;", 1, 22, "TEXT: the text string has no closing \"|\""},
      {"TEXT,HEIGHT=100;", 1, 1, "the text string |...| is missing"},
      {"TEXT,TEXT=|a|;", 1, 1, "TEXT: HEIGHT is missing"},
      {"TEXT,HEIGHT=|5|,TEXT=x;", 1, 13, "HEIGHT \"||\" is not a whole number"},
      {"TEXT,HEIGHT=100,STYLE=3,TEXT=|a|;", 1, 23, "STYLE 3 is out of range, allowed 0..2"},
      {"TEXT,HEIGHT=100,THICKNESS=-1,TEXT=|a|;", 1, 27, "THICKNESS -1"},
      {tooLong.c_str(), 1, 23, "a text of 256 characters, allowed at most 255"},
      {"CIRCLE,RADIUS=100,WIDTH=300;", 1, 25, "WIDTH 300 is more than twice RADIUS 100"},
      {"CIRCLE,RADIUS=100,WIDTH=10,START=400000;", 1, 34, "START 400000 is out of range"},
      {"CIRCLE,WIDTH=10;", 1, 1, "CIRCLE: RADIUS is missing"},
      // Lines joined into one record keep their own numbers and columns.
      {"TRACK,P0=0/0;\r\n\r\nPAD,SIZE=100,\r\n DRILL=5x;", 4, 8, "DRILL \"5X\""},
      {"TRACK,P0=0/0;\nTRACK,\n\nP0=1/2,\nP1=3;", 5, 4, "P1 \"3\" is not a point"},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.data);
    const TTextExchangeError e = Refusal(c.data);
    EXPECT_EQ(e.Line, c.line);
    EXPECT_EQ(e.Column, c.column);
    EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
  }
}

TEST_F(TextExchange, ErrorTextNamesFileLineAndColumn) {
  // The message shows the file name without its folder.
  const TTextExchangeError e(QStringLiteral("/tmp/some/parts.txt"), 3, 12, "PAD: SIZE is missing");
  EXPECT_STREQ(e.what(), "parts.txt, line 3, column 12: PAD: SIZE is missing");
  EXPECT_STREQ(TTextExchangeError({}, 0, 0, "x").what(), "x");
}

// ---- Files ----

class TextExchangeFile : public TextExchange {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static QByteArray Contents(const QString& path) {
    // The file is closed when the helper returns. EXPECT is used here because ASSERT needs a
    // function returning void.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    // WriteOnly truncates what was there, and leaving the function flushes and closes the file
    // before the import opens it. A failed ASSERT ends this helper, not the test that called it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Gives each test its own folder and removes it with its contents afterwards.
  QTemporaryDir dir;
};

TEST_F(TextExchangeFile, ExportThenImportGivesTheObjectsBack) {
  TObjektList list;
  list.push_back(MakePad(Pt(10000, -20000), 8000, 4000, PadRound));
  TObjektPtr text = NewObjekt();
  InitText(*text, Pt(0, 0), "\xC4rger \x80", 0, 5000, 1, 1, 2, false, false);
  text->Clearance = 4000;
  list.push_back(std::move(text));

  const QString path = Path("board.txt");
  // An existing longer or shorter file must be replaced completely, with no old bytes left over.
  Write(path, "old contents");
  QString error;
  ASSERT_TRUE(ExportTextFile(ctx, list, false, path, error)) << error.toStdString();
  // The comparison is by bytes: 0xC4 and 0x80 stay single bytes and are not turned into UTF-8.
  EXPECT_EQ(Contents(path), QByteArray("PAD,LAYER=1,POS=10000/20000,FORM=1,SIZE=16000,DRILL=8000;\r\n"
                                       "TEXT,LAYER=2,POS=0/0,HEIGHT=5000,TEXT=|\xC4rger \x80|;\r\n"));

  const TObjektList back = ImportTextFile(ctx, path);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->Kind, PAD);
  EXPECT_EQ(back[1]->Text, "\xC4rger \x80");
}

TEST_F(TextExchangeFile, FailedExportReportsAndLeavesNoFile) {
  TObjektList list;
  list.push_back(MakePad(Pt(0, 0), 100, 50, PadRound));
  // The export does not create missing folders, so opening the target has to fail.
  const QString path = Path("missing/folder/board.txt");
  QString error;
  EXPECT_FALSE(ExportTextFile(ctx, list, false, path, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(path));

  // A folder in the way of the file.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
  // Cleared so that the message of the first failure cannot satisfy the second check.
  error.clear();
  EXPECT_FALSE(ExportTextFile(ctx, list, false, Path("taken"), error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(TextExchangeFile, BadRecordRefusesTheWholeFile) {
  const QString path = Path("bad.txt");
  Write(path, "TRACK,P0=0/0;\r\nTRACK,P0=1/1;\r\nPAD,SIZE=100;\r\nTRACK,P0=2/2;\r\n");
  try {
    ImportTextFile(ctx, path);
    FAIL() << "accepted";
  } catch (const TTextExchangeError& e) {
    // The error keeps the full path, though its text shows the bare file name.
    EXPECT_EQ(e.Path, path);
    EXPECT_EQ(e.Line, 3);
    EXPECT_STREQ(e.what(), "bad.txt, line 3, column 1: PAD: DRILL is missing");
  }
}

TEST_F(TextExchangeFile, ImportWithoutValidDataGivesNothing) {
  const QString path = Path("junk.txt");
  // The first two lines join into one record without a comma, and VIA is no keyword of the table.
  // Neither is an error, so the result is an empty list.
  Write(path, "hello\r\nworld;\r\nVIA,X=1;");
  EXPECT_TRUE(ImportTextFile(ctx, path).empty());
  Write(path, "");
  EXPECT_TRUE(ImportTextFile(ctx, path).empty());
}

TEST_F(TextExchangeFile, UnreadableFileIsRefused) {
  try {
    ImportTextFile(ctx, Path("nothing.txt"));
    FAIL() << "accepted";
  } catch (const TTextExchangeError& e) {
    EXPECT_EQ(e.Line, 0);
    EXPECT_NE(e.Message.find("cannot be opened"), std::string::npos);
  }
}

}  // namespace
