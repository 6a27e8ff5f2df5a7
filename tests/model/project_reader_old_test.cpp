// Files of every version, built here byte by byte from the layout tables, read
// into boards and objects.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/board_list.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "model/project_reader_detail.h"
#include "project_bytes.h"

using testbytes::Header;
using testbytes::TBytes;
using testbytes::TRecord;

namespace {

// The context lives only for this call, so the returned project has to stand on its own
// afterwards. Pass a result to see the version and the notices; with null, only the project comes
// back.
TProjekt Read(const TBytes& file, TLoadResult* result = nullptr) {
  TContext ctx;
  return ReadProjectBytes(ctx, file.Span(), "fixture.kvb", TLoadOptions{}, result);
}

// The reference points into p, so the project must be held in a variable for as long as the list
// is used. A missing board makes at() throw, which fails the test instead of reading past the end.
const TObjektList& Objects(const TProjekt& p, size_t board = 0) {
  return p.BoardList.at(board)->Platine.ObjektList;
}

// The size check comes first so that the loop can't index past the shorter list. ASSERT_EQ leaves
// this helper only; the calling test carries on with its next line.
void ExpectPoints(const TObjekt& p, std::vector<TFloatPoint> expected) {
  ASSERT_EQ(p.Points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(p.Points[i].X, expected[i].X) << "point " << i;
    EXPECT_FLOAT_EQ(p.Points[i].Y, expected[i].Y) << "point " << i;
  }
}

// What a pad gets when its head lacks the marker 123456789: the stored thermal fields are replaced
// by these values. The second pad of FileV6 stores marker 0 and ends up here, while the SMD pad of
// FileV5 stores the marker and keeps its own spoke width of 50.
void ExpectThermalDefaults(const TObjekt& p) {
  EXPECT_EQ(p.SpokeWidth, 100);
  EXPECT_EQ(p.ThermalMarker, 123456789);
  EXPECT_FALSE(p.Thermal);
}

// ------------------------------------------------------------ versions 0..2

TRecord HeadV2(uint8_t kind, int16_t x, int16_t y, int16_t sx, int16_t sy, int16_t width,
               uint8_t layer, uint8_t form = 0, uint16_t bauteil = 0) {
  // Fields are packed without alignment, so the 16-bit x sits at offset 1 and y at 3. Positions,
  // sizes and widths are in the old unit, 100 of the new ones: an x of 10 is read as 1000.
  TRecord h(49);
  h.U8(0, kind).I16(1, x).I16(3, y).I16(5, sx).I16(7, sy).I16(9, width);
  h.U8(11, 1).U8(12, layer).U8(13, form).U16(34, bauteil).U8(36, 9).I16(37, 45).U8(43, 0);
  return h;
}

// One of each kind in the version-2 form; groups only for version 2.
TBytes FileV2(int version) {
  // After the header come width and height, then a 16-bit object count. The 7 has to match the
  // heads appended below, including the one that is dropped on load.
  TBytes f;
  f.U32(Header(version)).I32(8000).I32(5000);
  f.I16(7);
  // Versions 0 and 1 get nothing here, not even a zero count, because their reader goes straight
  // on to the next field. Version 2 needs the count even for an object without groups, hence the
  // calls with an empty list.
  auto groups = [&](std::vector<int16_t> ids) {
    if (version != 2) return;
    f.I16(int16_t(ids.size()));
    for (int16_t id : ids) f.I16(id);
  };
  // Called for the track and the zone only. The other kinds have no stored points in this form;
  // their outline is worked out from position and size.
  auto points = [&](std::vector<std::pair<int16_t, int16_t>> pts) {
    f.I16(int16_t(pts.size()));
    for (auto [x, y] : pts) f.I16(x).I16(y);
  };
  // Shares component number 5 with the pad that follows, which is what lets the version-1 branch
  // of the test see both end up in one group.
  f.Append(HeadV2(TRACK, 0, 0, 0, 0, 25, LayerC1, 3, 5).Bytes());
  groups({3});
  points({{10, -20}, {30, -20}});
  f.Append(HeadV2(PAD, 100, -200, 40, 15, 0, LayerC2, PadRound, 5).Bytes());
  groups({});
  f.Append(HeadV2(CIRCLE, 50, -50, 30, 10, 123, LayerS1).Bytes());
  groups({});
  // A line has no point list either: its position and size fields become the two points of a
  // track, here (0, 0) and (10000, -10000).
  f.Append(HeadV2(LINE, 0, 0, 100, -100, 10, LayerS1).Bytes());
  groups({7});
  // The size of an SMD pad is its full extent: 20 by 10 around (200, -100) gives corners at 20000
  // ± 1000 and -10000 ± 500. For the round pad above, the first size is the radius.
  f.Append(HeadV2(SMDPAD, 200, -100, 20, 10, 0, LayerC1).Bytes());
  groups({});
  f.Append(HeadV2(ZONE, 0, 0, 0, 0, 5, LayerC2).Bytes());
  groups({3, 4});
  points({{0, 0}, {10, 0}, {10, -10}});
  f.Append(HeadV2(CIRCLE, 1, 1, 5, 0, 0, 0).Bytes());  // layer 0: dropped on load
  groups({});
  return f;
}

TEST(ReaderV2, EveryVersionReadsOneBoardInNewUnits) {
  // The bytes for 0 and 1 differ in the header alone, so their different results below come from
  // the version number and not from the content.
  for (int version : {0, 1, 2}) {
    SCOPED_TRACE(version);
    TLoadResult result;
    const TProjekt p = Read(FileV2(version), &result);
    EXPECT_EQ(result.Version, version);
    EXPECT_TRUE(result.ShowLayerSwapNotice);
    EXPECT_TRUE(result.ZoomToWholeBoard);
    ASSERT_EQ(p.BoardList.size(), 1u);
    const TBoard& board = *p.BoardList[0];
    // The blank at the end is added by the reader, as it is to the stored name "Main" in version
    // 3. These versions store no board name, so the default from the load options is used.
    EXPECT_EQ(board.TabText, "Board 1 ");
    EXPECT_EQ(board.Platine.Width, 800000);
    EXPECT_EQ(board.Platine.Height, 500000);
    EXPECT_EQ(board.Platine.OriginX, 0);
    // These versions store no origin. It is derived from the height: 5000 becomes 500000, and the
    // origin lies at minus that value.
    EXPECT_EQ(board.Platine.OriginY, -500000);
    EXPECT_EQ(p.BoardIndex, 0);

    const TObjektList& list = board.Platine.ObjektList;
    ASSERT_EQ(list.size(), 6u);  // the layer-0 circle is gone
    for (const auto& o : list) {
      EXPECT_FALSE(o->Selected);
      EXPECT_EQ(o->Clearance, 4000);
      EXPECT_FALSE(o->Via);
      EXPECT_TRUE(o->Links.empty());
    }

    const TObjekt& track = *list[0];
    EXPECT_EQ(track.Kind, TRACK);
    EXPECT_EQ(track.Layer, LayerC2);  // copper layers exchanged
    EXPECT_EQ(track.Width, 2500);
    EXPECT_EQ(track.Form, 0);
    ExpectPoints(track, {{1000, -2000}, {3000, -2000}});

    const TObjekt& pad = *list[1];
    EXPECT_EQ(pad.Kind, PAD);
    EXPECT_EQ(pad.Layer, LayerC1);
    EXPECT_FLOAT_EQ(pad.Pos.X, 10000);
    EXPECT_FLOAT_EQ(pad.Pos.Y, -20000);
    EXPECT_FLOAT_EQ(pad.Size.X, 4000);
    EXPECT_FLOAT_EQ(pad.Size.Y, 1500);
    // A round pad's outline: left and right of the centre at the radius.
    ExpectPoints(pad, {{6000, -20000}, {14000, -20000}});
    ExpectThermalDefaults(pad);
    // Spokes 85 on layer 1, copied to every copper layer (spokes not individual).
    EXPECT_EQ(uint32_t(pad.Spokes), 0x55555555u);
    EXPECT_FALSE(pad.Fill);
    EXPECT_TRUE(pad.SolderMask);

    const TObjekt& circle = *list[2];
    EXPECT_EQ(circle.Kind, CIRCLE);
    // The file stores a width of 123 for this circle, which is not kept, whereas its size is
    // scaled as usual: 30 to 3000 and 10 to 1000.
    EXPECT_EQ(circle.Width, 0);
    EXPECT_EQ(circle.Spokes, 0);
    EXPECT_FALSE(circle.Fill);
    EXPECT_FLOAT_EQ(circle.Size.X, 3000);
    EXPECT_FLOAT_EQ(circle.Size.Y, 1000);
    EXPECT_FALSE(circle.SolderMask);

    const TObjekt& line = *list[3];  // an old line, now a track in its place
    EXPECT_EQ(line.Kind, TRACK);
    EXPECT_EQ(line.Layer, LayerS1);
    EXPECT_EQ(line.Width, 1000);
    EXPECT_EQ(line.Clearance, 4000);
    ExpectPoints(line, {{0, 0}, {10000, -10000}});

    const TObjekt& smd = *list[4];
    EXPECT_EQ(smd.Kind, SMDPAD);
    EXPECT_EQ(smd.Layer, LayerC2);
    ExpectPoints(smd, {{19000, -9500}, {21000, -9500}, {21000, -10500}, {19000, -10500}});
    // The same 85 (0x55) as in the round pad, but in the lowest byte alone: an SMD pad doesn't get
    // the copy for the other copper layers that makes 0x55555555.
    EXPECT_EQ(smd.Spokes, 85);
    ExpectThermalDefaults(smd);

    const TObjekt& zone = *list[5];
    EXPECT_EQ(zone.Kind, ZONE);
    EXPECT_EQ(zone.Layer, LayerC1);
    EXPECT_FALSE(zone.Thermal);
    EXPECT_TRUE(zone.HatchAuto);
    // In a zone this field holds the hatch spacing. The head carries none, and 60 together with
    // HatchAuto is what the reader fills in, for version 4 as well.
    EXPECT_EQ(zone.SpokeWidth, 60);
    ExpectPoints(zone, {{0, 0}, {1000, 0}, {1000, -1000}});

    if (version == 2) {
      EXPECT_EQ(track.Groups, (std::vector<int32_t>{3}));
      EXPECT_EQ(line.Groups, (std::vector<int32_t>{7}));
      EXPECT_EQ(zone.Groups, (std::vector<int32_t>{3, 4}));
    }
    // Only version 1 turns component numbers into groups and clears them. Versions 0 and 2 take
    // the else branch and keep the 5 stored at offset 34.
    if (version == 1) {
      // Component 5 (track and pad) became one group; no number is left.
      EXPECT_EQ(track.Groups, (std::vector<int32_t>{2}));
      EXPECT_EQ(pad.Groups, (std::vector<int32_t>{2}));
      EXPECT_TRUE(zone.Groups.empty());
      for (const auto& o : list) EXPECT_EQ(o->BauteilNr, 0);
    } else {
      EXPECT_EQ(track.BauteilNr, 5);
      EXPECT_EQ(pad.BauteilNr, 5);
    }
  }
}

// ------------------------------------------------------------ version 3

TRecord PlatineV3(size_t size = 482) {
  // The two file names take 201 bytes each, from 48 to 249 and from 249 to 450, where the tail of
  // eight integers begins; 450 + 4 * 8 gives the default size of 482. Version 4 passes a larger
  // size and uses the space after it.
  TRecord r(size);
  r.I32(4, 16000).I32(8, 10000).U8(12, 1).U8(13, 0).F64(14, 127.0).F64(22, 0.1);
  r.I32(30, 11).I32(34, 22).I32(38, 3).U8(46, 1).U8(47, 0).Short(48, "a.bmp").Short(249, "");
  // Resolutions, then offsets, then colours of the two templates. The values differ from each
  // other, so a field read from its neighbour's place shows up in the test.
  const int32_t tail[] = {300, 600, 1, 2, 3, 4, 0x0000FF, 0x00FF00};
  for (size_t i = 0; i < 8; ++i) r.I32(450 + 4 * i, tail[i]);
  return r;
}

TRecord HeadV3(uint8_t kind, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
               uint8_t layer, uint8_t form = 0) {
  // Compared with version 2, coordinates are 32 bits wide, which moves the fields after them: the
  // layer goes from offset 12 to 22. The clearance 40 at offset 57 is read as 4000.
  TRecord h(74);
  h.U8(0, kind).I32(1, x).I32(5, y).I32(9, sx).I32(13, sy).I32(17, width);
  h.U8(21, 1).U8(22, layer).U8(23, form).U8(56, 1).I32(57, 40);
  return h;
}

TBytes FileV3() {
  TBytes f;
  // Order matters throughout: board count, name, board record, object count, the objects, and only
  // then the links of all pads together. The links use the objects' positions in this file,
  // counted before pads are merged.
  f.U32(Header(3)).I32(1).Short("Main", 30).Append(PlatineV3().Bytes());
  f.I32(6);
  // The loop value is the partner index, with -1 for none. The second pad names pad 0 and is put
  // on the other copper layer, so the first two are the two sides of one through pad; the last two
  // stand alone.
  for (int32_t partner : {1, 0, -1, -1}) {  // pads 0 and 1 are one pad's two sides
    f.Append(HeadV3(PAD, 100, -100, 30, 10, 0, partner == 0 ? LayerC2 : LayerC1, PadOctagon)
                 .Bytes());
    // First the group count, here zero, then the partner. Only pads have this second number.
    f.I32(0).I32(partner);
  }
  f.Append(HeadV3(TRACK, 0, 0, 0, 0, 25, LayerC1).Bytes());
  f.I32(1).I32(8);
  f.I32(2).I32(100).I32(-100).I32(300).I32(-100);
  // A TrueType text keeps its string inside the head at offset 24 and stores no strokes, so just
  // the group count follows. The reader has to build the strokes itself.
  f.Append(HeadV3(TTFTEXT, 10, -10, 60, -30, -300, LayerS1).Short(24, "AB").Bytes());
  f.I32(0);
  // Pad links, pads only: 0 -> 2; 1 -> 3 and an index beyond the list; 2 -> 0; 3 -> 1.
  f.I32(1).I32(2);
  f.I32(2).I32(3).I32(99);
  f.I32(1).I32(0);
  f.I32(1).I32(1);
  // These last twelve bytes belong to the file: EveryTruncatedPrefixIsRefused expects a read error
  // if even one of them is missing.
  f.I32(0).Zeros(8);
  return f;
}

TEST(ReaderV3, PadPairsMergeAndLayersSwap) {
  TLoadResult result;
  const TProjekt p = Read(FileV3(), &result);
  EXPECT_TRUE(result.ShowLayerSwapNotice);
  ASSERT_EQ(p.BoardList.size(), 1u);
  const TBoard& board = *p.BoardList[0];
  EXPECT_EQ(board.TabText, "Main ");
  const TPlatine& b = board.Platine;
  EXPECT_EQ(b.Width, 1600000);
  EXPECT_EQ(b.Height, 1000000);
  // The pitch grows by 100 and the zoom shrinks by 100, so their product stays as stored: 127 *
  // 0.1 and 12700 * 0.001 are both 12.7.
  EXPECT_DOUBLE_EQ(b.GridPitch, 12700.0);
  EXPECT_DOUBLE_EQ(b.Zoom, 0.001);
  EXPECT_EQ(b.ScrollX, 11);
  EXPECT_EQ(b.ScrollY, 22);
  EXPECT_EQ(b.ActiveLayer, 3);
  EXPECT_EQ(b.OriginX, 0);
  EXPECT_EQ(b.OriginY, 0);
  // The ground planes of layers 1 and 3 differed: they follow their layers.
  EXPECT_EQ(b.AutoGroundPlane[0], 0);
  EXPECT_EQ(b.AutoGroundPlane[2], 1);
  // PlatineV3 sets no visibility bytes, and the layers still come out visible. From version 4 on
  // the flags are read from the record.
  EXPECT_EQ(b.LayerVisible, (std::array<uint8_t, 7>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(b.Vorlage1Shown, 1);
  EXPECT_EQ(b.Vorlage1File, "a.bmp");
  EXPECT_EQ(b.Vorlage1Dpi, 300);
  EXPECT_EQ(b.Vorlage2OffsetY, 4);
  EXPECT_EQ(b.Vorlage1Color, 0x0000FFu);
  EXPECT_EQ(b.InnerLayers, 0);

  const TObjektList& list = b.ObjektList;
  // Pad 1 merged into pad 0; the TrueType text became a vector text at the end.
  ASSERT_EQ(list.size(), 5u);
  // Positions shift once pad 1 is gone: file index 2 is now list[1] and file index 3 is list[2].
  // Links have to be followed as pointers, since the stored numbers no longer fit the list.
  const TObjekt& through = *list[0];
  const TObjekt& pad2 = *list[1];
  const TObjekt& pad3 = *list[2];
  EXPECT_EQ(through.Kind, PAD);
  EXPECT_TRUE(through.Via);
  EXPECT_EQ(through.Layer, LayerC2);  // exchanged like every copper object
  EXPECT_FALSE(through.Fill);
  EXPECT_EQ(through.Points.size(), 8u);  // octagon outline built
  EXPECT_EQ(through.Clearance, 4000);
  // Pad 0 brings file index 2 and the merged pad 1 brings 3, in that order. The 99 that pad 1 also
  // named has no object and is dropped.
  ASSERT_EQ(through.Links.size(), 2u);  // its own link and the other side's
  EXPECT_EQ(through.Links[0], &pad2);
  EXPECT_EQ(through.Links[1], &pad3);
  EXPECT_FALSE(pad2.Via);
  ASSERT_EQ(pad2.Links.size(), 1u);
  EXPECT_EQ(pad2.Links[0], &through);
  ASSERT_EQ(pad3.Links.size(), 1u);
  EXPECT_EQ(pad3.Links[0], &through);  // it named the side that went
  EXPECT_EQ(pad3.Layer, LayerC2);

  const TObjekt& track = *list[3];
  EXPECT_EQ(track.Kind, TRACK);
  EXPECT_EQ(track.Layer, LayerC2);
  EXPECT_EQ(track.Groups, (std::vector<int32_t>{8}));
  ExpectPoints(track, {{10000, -10000}, {30000, -10000}});

  const TObjekt& text = *list[4];
  EXPECT_EQ(text.Kind, TEXT);
  EXPECT_EQ(text.Text, "AB");
  EXPECT_EQ(text.Layer, LayerS1);
  EXPECT_FALSE(text.Strokes.empty());
}

// ------------------------------------------------------------ version 4

TRecord PlatineV4() {
  // Extends the version-3 record by the origin at 482 and 486, which gives 490 bytes. Bytes 42 to
  // 45 now switch the first four layers: 1, 0, 1, 1 hides the second.
  TRecord r = PlatineV3(490);
  r.U8(42, 1).U8(43, 0).U8(44, 1).U8(45, 1).I32(482, 12340).I32(486, -5670);
  return r;
}

TRecord HeadV4(uint8_t kind, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
               uint8_t layer, uint8_t form = 0) {
  // One byte longer than version 3, with the clearance at offset 41 instead of 57; 30 is read as
  // 3000.
  TRecord h(75);
  h.U8(0, kind).I32(1, x).I32(5, y).I32(9, sx).I32(13, sy).I32(17, width);
  h.U8(21, 1).U8(22, layer).U8(23, form).I32(41, 30);
  return h;
}

TBytes FileV4() {
  TBytes f;
  // From this version on a string follows each object's head, even an empty one, and then the
  // group count. What comes next depends on the kind: a partner for pads, points for tracks and
  // zones, strokes for texts.
  f.U32(Header(4)).I32(1).Short("Top", 30).Append(PlatineV4().Bytes());
  f.I32(6);
  f.Append(HeadV4(PAD, 100, -100, 30, 10, 0, LayerC1, PadRound).Bytes()).Str("").I32(0).I32(1);
  f.Append(HeadV4(PAD, 100, -100, 30, 10, 0, LayerC2, PadRound).Bytes()).Str("").I32(0).I32(0);
  f.Append(HeadV4(SMDPAD, 500, -500, 40, 20, 0, LayerC1).Bytes()).Str("").I32(0);
  // Byte 53 marks the track as routed. Such a track has a pair of end indexes after the pad links,
  // so setting the byte without writing that pair would shift the rest of the file.
  f.Append(HeadV4(TRACK, 0, 0, 0, 0, 25, LayerC1, 2).U8(53, 1).Bytes()).Str("").I32(0);
  f.I32(2).I32(100).I32(-100).I32(500).I32(-500);
  // A vector text mirrored horizontally and turned by two quarter turns.
  f.Append(HeadV4(TEXT, 10, -10, 200, 1, 1, LayerS1, 1).U8(54, 1).I32(31, 2).Bytes());
  f.Str("Hi").I32(1).I32(4);
  f.I32(2);
  // A stroke is a head and its points, with no string and no group count in between. The second
  // one is moved by one unit in x, so its first point reads as 1100 and the strokes can be told
  // apart.
  for (int s = 0; s < 2; ++s) {
    f.Append(HeadV4(TRACK, 0, 0, 0, 0, 10, LayerS1, 3).Bytes());
    f.I32(2).I32(10 + s).I32(-10).I32(20 + s).I32(-30);
  }
  // Byte 54 is the horizontal mirroring of a text, which is kept in Thermal. On a zone it must
  // have no effect, and the test expects Thermal to stay false.
  f.Append(HeadV4(ZONE, 0, 0, 0, 0, 5, LayerC2).U8(54, 1).Bytes()).Str("").I32(0);
  f.I32(3).I32(0).I32(0).I32(10).I32(0).I32(10).I32(-10);
  // Pad links, pads and SMD pads: 0 -> smd, 1 -> smd, smd -> 0 and 1.
  f.I32(1).I32(2);
  f.I32(1).I32(2);
  f.I32(2).I32(0).I32(1);
  // The routed track starts at the side that goes and ends at the SMD pad.
  f.I32(1).I32(2);
  f.I32(0).Short("Title", 100).Short("Me", 100).Short("ACME", 100).Str("Hello");
  return f;
}

TEST(ReaderV4, UnitsOriginTextsAndTrackEnds) {
  TLoadResult result;
  const TProjekt p = Read(FileV4(), &result);
  EXPECT_FALSE(result.ShowLayerSwapNotice);
  const TPlatine& b = p.BoardList.at(0)->Platine;
  EXPECT_EQ(b.Width, 1600000);
  EXPECT_EQ(b.OriginX, 1234);  // divided by 10, not multiplied
  EXPECT_EQ(b.OriginY, -567);
  EXPECT_EQ(b.LayerVisible, (std::array<uint8_t, 7>{1, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(b.AutoGroundPlane[0], 1);  // no exchange after version 3
  EXPECT_EQ(p.Info.Title, "Title");
  EXPECT_EQ(p.Info.Author, "Me");
  EXPECT_EQ(p.Info.Company, "ACME");
  EXPECT_EQ(p.Info.Comment, "Hello");

  const TObjektList& list = b.ObjektList;
  ASSERT_EQ(list.size(), 5u);
  const TObjekt& through = *list[0];
  const TObjekt& smd = *list[1];
  const TObjekt& track = *list[2];
  const TObjekt& text = *list[3];
  const TObjekt& zone = *list[4];
  EXPECT_TRUE(through.Via);
  EXPECT_EQ(through.Layer, LayerC1);
  EXPECT_EQ(through.Clearance, 3000);
  ASSERT_EQ(through.Links.size(), 1u);  // both sides named the SMD pad: once
  EXPECT_EQ(through.Links[0], &smd);
  // The SMD pad named both sides of the through pad. After merging, the two links lead to the same
  // object and only one is left.
  ASSERT_EQ(smd.Links.size(), 1u);
  EXPECT_EQ(smd.Links[0], &through);
  ExpectPoints(smd, {{48000, -49000}, {52000, -49000}, {52000, -51000}, {48000, -51000}});
  EXPECT_TRUE(track.Autorouted);
  // The file names index 1, the side that was merged away. The reference is passed on to the pad
  // that stays instead of being lost.
  EXPECT_EQ(track.RouteStart, &through);
  EXPECT_EQ(track.RouteEnd, &smd);
  EXPECT_EQ(track.Form, 0);

  EXPECT_EQ(text.Kind, TEXT);
  EXPECT_EQ(text.Text, "Hi");
  // Texts reuse fields of other kinds: Thermal holds the horizontal mirroring, HatchAuto the byte
  // at 55, and SpokeWidth the rotation in degrees. Two quarter turns therefore give 180.
  EXPECT_TRUE(text.Thermal);
  EXPECT_FALSE(text.HatchAuto);
  EXPECT_EQ(text.SpokeWidth, 180);
  EXPECT_EQ(text.Form, 0);
  EXPECT_TRUE(text.Fill);
  EXPECT_FLOAT_EQ(text.Size.X, 20000);
  EXPECT_FLOAT_EQ(text.Size.Y, 1);  // the thickness class keeps its value
  EXPECT_EQ(text.Width, 1);         // so does the style
  EXPECT_EQ(text.Groups, (std::vector<int32_t>{4}));
  ASSERT_EQ(text.Strokes.size(), 2u);
  EXPECT_EQ(text.Strokes[1]->Width, 1000);
  EXPECT_EQ(text.Strokes[1]->Form, 0);
  EXPECT_TRUE(text.Strokes[1]->Groups.empty());
  ExpectPoints(*text.Strokes[1], {{1100, -1000}, {2100, -3000}});

  EXPECT_FALSE(zone.Thermal);
  EXPECT_TRUE(zone.HatchAuto);
  EXPECT_EQ(zone.SpokeWidth, 60);
}

// ------------------------------------------------------------ version 5

TRecord PlatineV5() {
  // The record is rearranged: pitch and zoom move to 19 and 27, and seven visibility bytes start
  // at 47, one per layer. Values are still in old units, except for the origin, which is divided
  // by 10 as in version 4.
  TRecord r(499);
  r.I32(4, 16000).I32(8, 10000).U8(12, 1).F64(19, 127.0).F64(27, 0.1).I32(43, 1);
  for (size_t i = 0; i < 7; ++i) r.U8(47 + i, 1);
  r.I32(458, 600).I32(462, 600).I32(482, 0x00FF00).I32(486, 0x00FF00);
  r.I32(490, 12340).I32(494, -5670).U8(498, 1);
  return r;
}

TRecord HeadV5(uint8_t kind, float x, float y, float sx, float sy, int32_t width, uint8_t layer,
               uint8_t form = 0) {
  // Positions and sizes are now singles, while the width stays an integer. Each head carries
  // component number 9 at offset 28, and the test expects 0 because version 5 doesn't take it
  // over.
  TRecord h(77);
  h.U8(0, kind).F32(1, x).F32(5, y).F32(9, sx).F32(13, sy).I32(17, width);
  h.U8(21, 1).U8(22, layer).U8(23, form).U16(28, 9).I32(41, 20);
  return h;
}

void FloatPoints(TBytes& f, std::vector<TFloatPoint> pts) {
  // Shared by versions 5 and 6. It writes the true number of points, so a file whose count has to
  // differ from that must write its points by hand.
  f.I32(int32_t(pts.size()));
  for (auto pt : pts) f.F32(pt.X).F32(pt.Y);
}

TBytes FileV5() {
  TBytes f;
  // Two strings follow each head now, the text and the name, before the group count. Pads no
  // longer carry a partner index; they bring their outline as points instead.
  f.U32(Header(5)).I32(1).Short("Five", 30).Append(PlatineV5().Bytes());
  f.I32(6);
  f.Append(HeadV5(PAD, 100.5f, -100, 30, 10, 0, LayerC1, PadSquare).U8(40, 1).Bytes());
  f.Str("").Str("").I32(0);
  FloatPoints(f, {{70.5f, -70}, {130.5f, -70}, {130.5f, -130}, {70.5f, -130}});
  f.Append(HeadV5(SMDPAD, 0, 0, 40, 20, 0, LayerC1)
               .I32(31, 0x11)
               .U8(50, 1)
               .I32(53, 50)
               .I32(62, 123456789)
               .Bytes());
  f.Str("").Str("J1").I32(0);
  FloatPoints(f, {{-20, 10}, {20, 10}, {20, -10}, {-20, -10}});
  // The mask-only byte of version 5 is not read: the count is the count.
  f.Append(HeadV5(ZONE, 0, 0, 0, 0, 5, LayerC1).U8(74, 1).I32(53, 25).Bytes());
  f.Str("").Str("").I32(0);
  FloatPoints(f, {{0, 0}, {10, 0}, {10, -10}});
  // The routed mark has moved from byte 53 to byte 49. As before, it calls for a pair of end
  // indexes after the pad links.
  f.Append(HeadV5(TRACK, 0, 0, 0, 0, 25, LayerC1, 3).U8(49, 1).Bytes()).Str("").Str("").I32(0);
  FloatPoints(f, {{100.5f, -100}, {0, 0}});
  f.Append(HeadV5(TEXT, 10, -10, 200, 2, 2, LayerS1, 1).Bytes()).Str("R1").Str("label");
  // No groups, then one stroke. As in version 4, the stroke itself has neither strings nor groups.
  f.I32(0).I32(1);
  f.Append(HeadV5(TRACK, 0, 0, 0, 0, 10, LayerS1).Bytes());
  FloatPoints(f, {{1, 2}, {3, 4}});
  f.Append(HeadV5(CIRCLE, std::numeric_limits<float>::quiet_NaN(), 20, 50, 40, 180, LayerS1)
               .I32(31, 90)
               .Bytes());
  f.Str("").Str("").I32(0);
  f.I32(2).I32(1).I32(-1);  // pad -> smd and a link to nothing
  f.I32(1).I32(0);          // smd -> pad
  f.I32(0).I32(7);          // track from the pad to an index beyond the list
  f.I32(0).Short("", 100).Short("", 100).Short("", 100).I32(0);
  return f;
}

TEST(ReaderV5, SinglesScaledAndThermalRule) {
  const TProjekt p = Read(FileV5());
  const TPlatine& b = p.BoardList.at(0)->Platine;
  EXPECT_EQ(b.Width, 1600000);
  EXPECT_DOUBLE_EQ(b.GridPitch, 12700.0);
  EXPECT_DOUBLE_EQ(b.Zoom, 0.001);
  EXPECT_EQ(b.OriginX, 1234);
  EXPECT_EQ(b.OriginY, -567);
  EXPECT_EQ(b.InnerLayers, 1);
  EXPECT_EQ(b.ActiveLayer, 1);

  const TObjektList& list = b.ObjektList;
  ASSERT_EQ(list.size(), 6u);
  const TObjekt& pad = *list[0];
  EXPECT_FLOAT_EQ(pad.Pos.X, 10050);
  ExpectPoints(pad, {{7050, -7000}, {13050, -7000}, {13050, -13000}, {7050, -13000}});
  EXPECT_FALSE(pad.Fill);  // spokes not individual in version 5
  ExpectThermalDefaults(pad);  // marker was not set
  EXPECT_EQ(uint32_t(pad.Spokes), 0x55555555u);
  EXPECT_EQ(pad.BauteilNr, 0);  // not read from version-5 heads
  EXPECT_EQ(pad.Clearance, 2000);
  // The pad stored two links, 1 and -1. The -1 stands for no object and leaves no null entry in
  // the list.
  ASSERT_EQ(pad.Links.size(), 1u);
  EXPECT_EQ(pad.Links[0], list[1].get());

  const TObjekt& smd = *list[1];
  EXPECT_EQ(smd.Name, "J1");
  EXPECT_EQ(smd.Spokes, 0x11);  // valid marker: kept
  EXPECT_EQ(smd.SpokeWidth, 50);
  EXPECT_TRUE(smd.Thermal);
  ExpectPoints(smd, {{-2000, 1000}, {2000, 1000}, {2000, -1000}, {-2000, -1000}});

  const TObjekt& zone = *list[2];
  EXPECT_FALSE(zone.MaskOnly);
  EXPECT_EQ(zone.Points.size(), 3u);
  EXPECT_EQ(zone.SpokeWidth, 25);  // hatch spacing stays as stored

  const TObjekt& track = *list[3];
  EXPECT_EQ(track.Form, 0);
  EXPECT_EQ(track.RouteStart, &pad);
  // Index 7 lies beyond the six objects, so the end stays open and the file is still accepted.
  EXPECT_EQ(track.RouteEnd, nullptr);

  const TObjekt& text = *list[4];
  EXPECT_EQ(text.Text, "R1");
  EXPECT_EQ(text.Name, "label");
  EXPECT_EQ(text.Form, 0);  // no component labels before version 6
  EXPECT_TRUE(text.Fill);
  ASSERT_EQ(text.Strokes.size(), 1u);
  ExpectPoints(*text.Strokes[0], {{100, 200}, {300, 400}});
  EXPECT_EQ(text.Strokes[0]->Width, 1000);

  const TObjekt& circle = *list[5];
  EXPECT_FLOAT_EQ(circle.Pos.X, 0);  // not a number: set to 0
  EXPECT_FLOAT_EQ(circle.Pos.Y, 2000);
  // In a circle, Spokes holds the start angle and Width the end angle. They are multiplied by 1000
  // rather than by the 100 used for lengths: 90 becomes 90000 and 180 becomes 180000.
  EXPECT_EQ(circle.Spokes, 90000);  // degrees of old arcs become millidegrees
  EXPECT_EQ(circle.Width, 180000);
}

// ------------------------------------------------------------ version 6

TRecord PlatineV6() {
  // Same size and offsets as version 5, but the numbers are already in new units and are read
  // unchanged, for example a width of 1600000.
  TRecord r(499);
  r.I32(4, 1600000).I32(8, 1000000).F64(19, 12700.0).F64(27, 0.001).I32(43, 3);
  const uint8_t visible[] = {1, 1, 1, 1, 0, 0, 1};
  for (size_t i = 0; i < 7; ++i) r.U8(47 + i, visible[i]);
  r.I32(458, 600).I32(462, 600).I32(490, 0).I32(494, -1000000);
  return r;
}

TRecord HeadV6(uint8_t kind, float x, float y, float sx, float sy, int32_t width, uint8_t layer,
               uint8_t form = 0) {
  // The layout of version 5 with values in new units. The marker at 62 is set by default, so a pad
  // keeps its stored thermal fields unless a caller overwrites it.
  TRecord h(77);
  h.U8(0, kind).F32(1, x).F32(5, y).F32(9, sx).F32(13, sy).I32(17, width);
  h.U8(21, 1).U8(22, layer).U8(23, form).I32(41, 4000).I32(62, 123456789);
  return h;
}

TBytes FileV6() {
  TBytes f;
  f.U32(Header(6)).I32(1).Short("Six", 30).Append(PlatineV6().Bytes());
  f.I32(6);
  // Mask-only zone of five points: the count says six.
  f.Append(HeadV6(ZONE, 0, 0, 0, 0, 100, LayerC1).U8(74, 1).Bytes()).Str("").Str("").I32(0);
  // With the mask-only byte at 74 set, the stored count is one more than the points that follow.
  // FloatPoints would write the true 5, and the reader would then take only four.
  f.I32(6);
  for (int i = 0; i < 5; ++i) f.F32(float(i * 1000)).F32(float(-i * 500));
  f.Append(HeadV6(PAD, 1000, -1000, 500, 200, 0, LayerC1, PadRound)
               .I32(31, 0x01020304)
               .U8(40, 1)
               .I32(53, 100)
               .Bytes());
  f.Str("").Str("").I32(0);
  FloatPoints(f, {{500, -1000}, {1500, -1000}});
  // Overwrites the default marker with 0, so this pad falls back to the thermal defaults while the
  // one before it keeps 0x01020304.
  f.Append(HeadV6(PAD, 3000, -1000, 500, 200, 0, LayerC1, PadRound).I32(62, 0).Bytes());
  f.Str("").Str("").I32(0);
  FloatPoints(f, {{2500, -1000}, {3500, -1000}});
  f.Append(HeadV6(CIRCLE, 0, 0, 1000, 500, 900, LayerS1).I32(31, 200).Bytes());
  f.Str("").Str("").I32(0);
  f.Append(HeadV6(TEXT, 0, 0, 20000, 1, 1, LayerS1, 1).U16(28, 1).U8(40, 1).Bytes());
  f.Str("R1").Str("").I32(1).I32(1).I32(1);  // one group id, one stroke
  f.Append(HeadV6(TRACK, 0, 0, 0, 0, 2000, LayerS1).Bytes());
  FloatPoints(f, {{0, 0}, {0, 8000}});
  // The placement data of this component label, read after its strokes: offset, centre, rotation,
  // package, comment and the placement flag. The version-5 text has form 1 too but no such block,
  // and its form is read as 0.
  f.F32(1).F32(2).U8(2).F64(90.0).Str("0805").Str("c").U8(1);
  f.Append(HeadV6(TRACK, 0, 0, 0, 0, 2000, LayerC1).U16(28, 1).U8(49, 1).Bytes());
  f.Str("").Str("").I32(0);
  FloatPoints(f, {{1000, -1000}, {3000, -1000}});
  f.I32(3).I32(2).I32(-1).I32(99);  // pad 1: pad 2, nothing, beyond the list
  // Both pads name each other, so each ends up with a single link. Objects count from 0 in file
  // order, and the zone at 0 makes the pads 1 and 2.
  f.I32(1).I32(1);                  // pad 2: pad 1
  f.I32(1).I32(-1);                 // routed track: from pad 1 to nothing
  f.I32(0).Short("T", 100).Short("", 100).Short("", 100).Str("");
  return f;
}

TEST(ReaderV6, HandMadeFileReadsAsWritten) {
  const TProjekt p = Read(FileV6());
  const TObjektList& list = Objects(p);
  ASSERT_EQ(list.size(), 6u);
  for (const auto& o : list) EXPECT_FALSE(o->Selected);
  const TObjekt& zone = *list[0];
  EXPECT_TRUE(zone.MaskOnly);
  ASSERT_EQ(zone.Points.size(), 5u);
  EXPECT_FLOAT_EQ(zone.Points[4].X, 4000);

  const TObjekt& pad1 = *list[1];
  const TObjekt& pad2 = *list[2];
  EXPECT_EQ(pad1.Spokes, 0x01020304);  // individual spokes are left alone
  ASSERT_EQ(pad1.Links.size(), 1u);
  EXPECT_EQ(pad1.Links[0], &pad2);
  ASSERT_EQ(pad2.Links.size(), 1u);
  EXPECT_EQ(pad2.Links[0], &pad1);
  ExpectThermalDefaults(pad2);
  EXPECT_EQ(uint32_t(pad2.Spokes), 0x55555555u);

  const TObjekt& arc = *list[3];
  EXPECT_EQ(arc.Spokes, 200000);  // both angles below 1000: treated as degrees
  EXPECT_EQ(arc.Width, 900000);

  const TObjekt& label = *list[4];
  EXPECT_EQ(label.Form, 1);
  EXPECT_FLOAT_EQ(label.PickOffset.X, 1);
  EXPECT_FLOAT_EQ(label.PickOffset.Y, 2);
  EXPECT_EQ(label.PickCenter, 2);
  EXPECT_DOUBLE_EQ(label.PickRotation, 90.0);
  EXPECT_EQ(label.Package, "0805");
  EXPECT_EQ(label.Comment, "c");
  EXPECT_TRUE(label.PickPlace);
  ASSERT_EQ(label.Strokes.size(), 1u);
  EXPECT_FALSE(label.Strokes[0]->Selected);

  const TObjekt& track = *list[5];
  EXPECT_EQ(track.RouteStart, &pad1);
  EXPECT_EQ(track.RouteEnd, nullptr);
  EXPECT_EQ(p.Info.Title, "T");
}

// ------------------------------------------------------------ across versions

TEST(ReaderOld, EveryTruncatedPrefixIsRefused) {
  // One file for each version from 0 to 6, so that the different object layouts are cut at every
  // possible byte.
  std::vector<std::pair<std::string, TBytes>> files = {{"v0", FileV2(0)}, {"v1", FileV2(1)},
                                                       {"v2", FileV2(2)}, {"v3", FileV3()},
                                                       {"v4", FileV4()}, {"v5", FileV5()},
                                                       {"v6", FileV6()}};
  TContext ctx;
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    // The complete file has to load first. Otherwise the errors below could come from a broken
    // fixture and would prove nothing about the cut.
    ASSERT_NO_THROW(Read(file));
    // Starts with an empty file and stops one byte short of the whole. The same context is used
    // for each attempt, so a refused load must not spoil the next one.
    for (size_t n = 0; n < file.Size(); ++n) {
      const std::span<const std::byte> prefix(file.Bytes().data(), n);
      EXPECT_THROW(ReadProjectBytes(ctx, prefix, "cut.kvb", TLoadOptions{}), TReadError) << n;
    }
  }
}

TEST(ReaderOld, AppendingAVersionOneFileKeepsItsBoardSize) {
  TContext ctx;
  TProjekt projekt;
  NewBoard(ctx, projekt, "Mine", 1600000, 1000000);
  // Cleared by hand so that the true expected further down can only come from the appending load.
  projekt.BoardModified = false;
  const TBytes file = FileV2(1);
  TLoadOptions options;
  options.AppendBoardsOnLoad = true;
  // Appending keeps the existing board at index 0, so the first new one is 1, and it also becomes
  // the active board. The context then has to follow that board, which the size and origin checks
  // below rely on.
  const TLoadResult r = LoadBoardData(ctx, projekt, file.Span(), "old.kvb", options);
  EXPECT_EQ(r.FirstNew, 1);
  ASSERT_EQ(projekt.BoardList.size(), 2u);
  EXPECT_EQ(projekt.BoardList[1]->TabText, "Board 1 ");
  EXPECT_EQ(projekt.BoardIndex, 1);
  EXPECT_TRUE(projekt.BoardModified);
  // The board's own size and origin, not those of a new board.
  EXPECT_EQ(ctx.BoardWidth, 800000);
  EXPECT_EQ(ctx.BoardHeight, 500000);
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{0, -500000}));
  EXPECT_EQ(projekt.BoardList[0]->Platine.Width, 1600000);
}

TEST(ReaderOld, ReplacingLoadUsesTheGivenBoardName) {
  TContext ctx;
  TProjekt projekt;
  TLoadOptions options;
  options.DefaultBoardName = "Carte 1";
  // Without AppendBoardsOnLoad the project's boards are replaced, and the result counts as
  // unmodified. The temporary file lives until the end of this statement, long enough for the span
  // that points into it.
  LoadBoardData(ctx, projekt, FileV2(0).Span(), "old.kvb", options);
  ASSERT_EQ(projekt.BoardList.size(), 1u);
  EXPECT_EQ(projekt.BoardList[0]->TabText, "Carte 1 ");
  EXPECT_FALSE(projekt.BoardModified);
  EXPECT_EQ(projekt.BoardIndex, 0);
}

TEST(ScaleOldObjekt, AbsurdValuesBecomeZeroBeforeScaling) {
  struct TCase {
    float in;
    float out;
  };
  // The limit of 10000000 itself is still scaled, to 1e9 in either direction; 10000001 is the
  // first whole number beyond it and gives 0. Singles hold both numbers exactly, so the edge is
  // really tested.
  const TCase cases[] = {{12.5f, 1250}, {-10000000, -1e9f}, {10000001, 0}, {-2e7f, 0},
                         {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.in);
    TObjekt p;
    p.Kind = TRACK;
    p.Pos = {c.in, c.in};
    p.Size = {c.in, c.in};
    projectfile::ScaleOldObjekt(p);
    EXPECT_FLOAT_EQ(p.Pos.X, c.out);
    EXPECT_FLOAT_EQ(p.Size.Y, c.out);
  }
  TObjekt p;
  p.Kind = ZONE;
  // The largest width that is scaled: 9999999 * 100 is 999999900 and fits into 32 bits. Unlike
  // positions, a width of exactly 10000000 is already too large, and it is kept rather than set to
  // 0, as the second call shows.
  p.Width = 9999999;
  p.Clearance = 20000000;
  projectfile::ScaleOldObjekt(p);
  EXPECT_EQ(p.Width, 999999900);
  EXPECT_EQ(p.Clearance, 0);
  p.Width = 10000000;  // too large to scale: left as it is
  projectfile::ScaleOldObjekt(p);
  EXPECT_EQ(p.Width, 10000000);
  // Width is an angle in a circle and a style in a text, so neither is scaled as a length. The
  // second size is a thickness class in a text and stays 1, but a real length in a circle and
  // becomes 100.
  for (uint8_t kind : {CIRCLE, TEXT}) {
    TObjekt q;
    q.Kind = kind;
    q.Width = 90;
    q.Size = {2, 1};
    projectfile::ScaleOldObjekt(q);
    EXPECT_EQ(q.Width, 90);
    EXPECT_FLOAT_EQ(q.Size.Y, kind == TEXT ? 1 : 100);
  }
}

TEST(ConvertObjektV4, TextRotationInQuarterTurns) {
  // Only 0 to 3 are turned into degrees. Other values give 0 and are not wrapped round: -1 would
  // otherwise come out as 270.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 90}, {2, 180}, {3, 270}, {4, 0}, {-1, 0}};
  for (auto [stored, degrees] : cases) {
    SCOPED_TRACE(stored);
    TRecord h = HeadV4(TEXT, 0, 0, 100, 1, 1, LayerS1);
    h.I32(31, stored).U8(55, 1);
    TObjekt p;
    projectfile::ConvertObjektV4(h.Bytes().data(), p);
    EXPECT_EQ(p.SpokeWidth, degrees);
    EXPECT_TRUE(p.HatchAuto);
    EXPECT_FALSE(p.SolderMask);
  }
}

// A v3 board of the given heads (pads carry a partner), without links.
TBytes FileV3Of(const std::vector<std::pair<TRecord, int32_t>>& objects) {
  // The partner is written for pads only; for other kinds the second number of the pair is
  // ignored. Tracks and zones get two fixed points, so a case differs only in its head and its
  // partner.
  TBytes f;
  f.U32(Header(3)).I32(1).Short("B", 30).Append(PlatineV3().Bytes());
  f.I32(int32_t(objects.size()));
  size_t pads = 0;
  for (const auto& [head, partner] : objects) {
    f.Append(head.Bytes()).I32(0);
    // The kind is the first byte of the head and decides what has to follow, just as it does for
    // the reader.
    const uint8_t kind = uint8_t(head.Bytes()[0]);
    if (kind == TRACK || kind == ZONE) f.I32(2).I32(0).I32(0).I32(10).I32(0);
    if (kind == PAD) {
      f.I32(partner);
      ++pads;
    }
  }
  // One empty link list per pad, after all objects. The number has to agree with the pads written
  // above, or the closing bytes would be read as links.
  for (size_t i = 0; i < pads; ++i) f.I32(0);
  f.I32(0).Zeros(8);
  return f;
}

TEST(ReaderV3, OnlyTwoPadsNamingEachOtherMerge) {
  const TRecord pad = HeadV3(PAD, 0, 0, 30, 10, 0, LayerC1, PadRound);
  const TRecord track = HeadV3(TRACK, 0, 0, 0, 0, 10, LayerC1);
  // A pad naming itself stays a pad of its own.
  TProjekt p = Read(FileV3Of({{pad, 0}}));
  ASSERT_EQ(Objects(p).size(), 1u);
  EXPECT_FALSE(Objects(p)[0]->Via);
  // A pad naming a track (whose partner index reads as 0) keeps the track.
  p = Read(FileV3Of({{pad, 1}, {track, 0}}));
  ASSERT_EQ(Objects(p).size(), 2u);
  EXPECT_FALSE(Objects(p)[0]->Via);
  // Three pads, two of which claim the same partner: one pair merges.
  p = Read(FileV3Of({{pad, 1}, {pad, 0}, {pad, 1}}));
  // Pads 0 and 1 name each other and merge. Pad 2 also names 1, but 1 answers with 0, so pad 2
  // stays and becomes the second object.
  ASSERT_EQ(Objects(p).size(), 2u);
  EXPECT_TRUE(Objects(p)[0]->Via);
  EXPECT_FALSE(Objects(p)[1]->Via);
}

TEST(ReaderV2, TrueTypeTextEndsAtAZeroByte) {
  TBytes f;
  f.U32(Header(2)).I32(100).I32(100).I16(1);
  TRecord h = HeadV2(TTFTEXT, 0, 0, 10, -10, -300, LayerS1);
  // Length byte 3, then 'A', a zero and 'B'. The stored length covers all three characters, yet
  // the text ends before the zero.
  h.U8(14, 3).U8(15, 'A').U8(16, 0).U8(17, 'B');
  f.Append(h.Bytes()).I16(0);
  const TProjekt p = Read(f);
  ASSERT_EQ(Objects(p).size(), 1u);
  EXPECT_EQ(Objects(p)[0]->Text, "A");  // as a stream string would read it back
}

TEST(ReaderOld, DamagedOldFieldsAreRefused) {
  TBytes longText;
  longText.U32(Header(2)).I32(100).I32(100).I16(1);
  longText.Append(HeadV2(TTFTEXT, 0, 0, 0, 0, 0, LayerS1).U8(14, 16).Bytes()).I16(0);
  const TBytes badLayer = FileV3Of({{HeadV3(TRACK, 0, 0, 0, 0, 10, 9), 0}});
  // 2000000 is multiplied by 100 before the check, which is why the message below speaks of
  // 200000000.
  const TBytes farAway = FileV3Of({{HeadV3(TRACK, 2000000, 0, 0, 0, 10, 1), 0}});  // 2e8 units
  TBytes noBoards;
  noBoards.U32(Header(4)).I32(0).I32(0);
  // The position is in range, the outline built from it is not.
  const TBytes bigPad = FileV3Of({{HeadV3(PAD, 999000, 0, 20000, 100, 0, LayerC1, PadRound), -1}});
  const TBytes negativeArc = FileV3Of({{HeadV3(CIRCLE, 0, 0, 10, 5, 90, LayerS1).I32(47, -1), 0}});
  const std::pair<const char*, TBytes> cases[] = {
      {"text length 16", longText},
      {"layer 9", badLayer},
      {"position x 200000000", farAway},
      {"board count 0", noBoards},
      {"built on reading reaches (101900000, 0)", bigPad},
      {"start angle -1, allowed 0 or more", negativeArc},
  };
  for (const auto& [message, file] : cases) {
    SCOPED_TRACE(message);
    // Caught by hand instead of with EXPECT_THROW because the message matters too: each file must
    // be refused for its own reason and not for some other damage. ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
      Read(file);
      ADD_FAILURE() << "accepted";
    } catch (const TReadError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
