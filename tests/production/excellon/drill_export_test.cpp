/*
 * Checks the drill export against texts worked out by hand and then lets the external program
 * gerbv read written files back as a second opinion. Tests put pads into the fixture's list, set
 * context and options, and pass all three to BuildDrillFileText for the text or to WriteDrillFile
 * for a file. Since the export works on the caller's own objects, several tests compare positions
 * before and after it, on success as well as on failure. The drill list, the silkscreen warning
 * and the stored settings are tested with small inputs of their own.
 */
#include "production/excellon/drill_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/layers.h"

namespace {

// A 160 x 100 mm board whose holes are easy to reckon by hand: y of the board
// runs from -BoardHeight up to 0, and the file measures from the lower-left
// corner.
struct DrillBoard : testing::Test {
  // The board size is left at the context's defaults, so the expected coordinates in these tests
  // depend on them. At 10000 units per mm the lower-left corner is at y = -1000000.
  TContext ctx;
  TObjektList list;

  // Takes the position in board units and the radius, not the diameter, of the drill: 4000 gives a
  // 0.8 mm hole. Without an outer radius the copper ring is 4000 units wide. plated goes into Via,
  // the flag by which the options Vias and Bohrungen select holes. The list owns the pad; the
  // returned pointer is only a view of it.
  TObjekt* Pad(double x, double y, double drillRadius, bool plated = true, uint8_t layer = LayerC2,
               double outerRadius = 0) {
    auto p = NewObjekt();
    InitPad(*p, MakeFloatPoint(x, y), layer, outerRadius > 0 ? outerRadius : drillRadius + 4000,
            drillRadius, PadRound);
    p->Via = plated;
    p->Clearance = 0;
    list.push_back(std::move(p));
    return list.back().get();
  }
  // Tool 1, 0.8 mm: at (10, 10) mm and (25.4, 25.4) mm; tool 2, 1.0 mm, an
  // unplated hole at (125, 12.5) mm.
  void ThreeHoles() {
    // The far hole is added before the near one and the other tool between them, so the expected
    // texts also show grouping by tool and the order within a tool. Here y is -746000 + 1000000 =
    // 254000 units, or 25.4 mm from the lower edge.
    Pad(254000, -746000, 4000);
    Pad(1250000, -875000, 5000, false);
    Pad(100000, -900000, 4000);
  }
  // A refused export fails the calling test but does not stop it; the comparison that follows then
  // works on whatever text was left.
  std::string Text(const TExcellonOptions& o) {
    std::string text;
    QString error;
    EXPECT_TRUE(BuildDrillFileText(ctx, list, o, text, error)) << error.toStdString();
    return text;
  }
  // Copies the positions, so that a later call can be compared exactly with the state before an
  // export.
  std::vector<TFloatPoint> Positions() const {
    std::vector<TFloatPoint> r;
    for (const TObjektPtr& p : list) r.push_back(p->Pos);
    return r;
  }
};

TEST_F(DrillBoard, GoldenTextForEachFormatOption) {
  ThreeHoles();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each one changes a
    // fresh set of default options.
    void (*set)(TExcellonOptions&);
    const char* text;
  };
  // Inch coordinates are rounded to whole mils and then written with four decimals, so the last
  // digit is 0: 10 mm is 393.7 mil, becomes 394 and is written 003940; 125 mm is 4921.26 mil and
  // becomes 049210. Tool diameters keep all four decimals: 0.8 mm is 0.0315 inch. Metric files
  // need no such conversion, and 25.4 mm is 02540 in 3.2 and 025400 in 3.3.
  const Case cases[] = {
      {"inch 2.4 (start values)", [](TExcellonOptions&) {},
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\n"
       "M30\r\n"},
      {"mm 3.2", [](TExcellonOptions& o) { o.Format.Unit = TDrillUnit::Mm32; },
       "; Drill file\r\n; Format: 3.2 (000.00)\r\nM48\r\nMETRIC\r\nT01C0.8\r\nT02C1.0\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX01000Y01000\r\nX02540Y02540\r\nT02\r\nX12500Y01250\r\nM30\r\n"},
      {"mm 3.3", [](TExcellonOptions& o) { o.Format.Unit = TDrillUnit::Mm33; },
       "; Drill file\r\n; Format: 3.3 (000.000)\r\nM48\r\nMETRIC\r\nT01C0.8\r\nT02C1.0\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX010000Y010000\r\nX025400Y025400\r\nT02\r\nX125000Y012500\r\n"
       "M30\r\n"},
      {"leading zeros suppressed", [](TExcellonOptions& o) { o.Format.LeadingZero = true; },
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX3940Y3940\r\nX10000Y10000\r\nT02\r\nX49210Y4920\r\nM30\r\n"},
      {"decimal point", [](TExcellonOptions& o) { o.Format.MitKomma = true; },
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX00.3940Y00.3940\r\nX01.0000Y01.0000\r\n"
       "T02\r\nX04.9210Y00.4920\r\nM30\r\n"},
      {"mm 3.2, no zeros, point",
       [](TExcellonOptions& o) {
         o.Format.Unit = TDrillUnit::Mm32;
         // LeadingZero set to true drops the leading zeros, it does not keep them: 010.00 becomes
         // 10.00, while the zeros after the point stay.
         o.Format.LeadingZero = o.Format.MitKomma = true;
       },
       "; Drill file\r\n; Format: 3.2 (000.00)\r\nM48\r\nMETRIC\r\nT01C0.8\r\nT02C1.0\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX10.00Y10.00\r\nX25.40Y25.40\r\nT02\r\nX125.00Y12.50\r\nM30\r\n"},
      {"M72", [](TExcellonOptions& o) { o.Format.M71 = true; },
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nM72\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\n"
       "M30\r\n"},
      {"M71",
       [](TExcellonOptions& o) {
         // The flag M71 only replaces the unit word in the header; which code appears follows from
         // the unit, M71 for metric and M72 for inch.
         o.Format.M71 = true;
         o.Format.Unit = TDrillUnit::Mm33;
       },
       "; Drill file\r\n; Format: 3.3 (000.000)\r\nM48\r\nM71\r\nT01C0.8\r\nT02C1.0\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX010000Y010000\r\nX025400Y025400\r\nT02\r\nX125000Y012500\r\n"
       "M30\r\n"},
      {"no G90", [](TExcellonOptions& o) { o.Format.NoG90 = true; },
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nT01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\nM30\r\n"},
      {"no comments", [](TExcellonOptions& o) { o.Format.NoComments = true; },
       "M48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\n"
       "M30\r\n"},
      {"sorting off changes nothing", [](TExcellonOptions& o) { o.Sortieren = false; },
       "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\n"
       "%\r\nG05\r\nG90\r\nT01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\n"
       "M30\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExcellonOptions o;
    c.set(o);
    EXPECT_EQ(Text(o), c.text);
  }
}

TEST_F(DrillBoard, SelectionOfHoleKinds) {
  ThreeHoles();
  const std::string header = "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\n";
  TExcellonOptions o;
  // Bohrungen stands for the unplated holes and Vias for the plated ones, so the 1.0 mm hole drops
  // out.
  o.Bohrungen = false;  // plated only
  EXPECT_EQ(Text(o), header + "T01C0.0315\r\n%\r\nG05\r\nG90\r\nT01\r\nX003940Y003940\r\n"
                              "X010000Y010000\r\nM30\r\n");
  o.Bohrungen = true;
  // Tools are numbered after the selection, so the numbers in a file start at T01 without gaps.
  o.Vias = false;  // the unplated hole becomes tool 1
  EXPECT_EQ(Text(o),
            header + "T01C0.0394\r\n%\r\nG05\r\nG90\r\nT01\r\nX049210Y004920\r\nM30\r\n");
  o.Bohrungen = false;
  // With nothing selected the result is still a complete file: header, separator and end code, but
  // no tool.
  EXPECT_EQ(Text(o), header + "%\r\nG05\r\nG90\r\nM30\r\n");
}

TEST_F(DrillBoard, BoardWithoutHoles) {
  // A drill radius of 0 means no hole, so the pad yields neither a tool nor a coordinate.
  Pad(100000, -900000, 0);  // a pad without drill
  EXPECT_EQ(Text({}),
            "; Drill file\r\n; Format: 2.4 (00.0000)\r\nM48\r\nINCH\r\n%\r\nG05\r\nG90\r\nM30\r\n");
}

TEST_F(DrillBoard, SilkscreenHolesAreCountedAndLeftOut) {
  ThreeHoles();
  // This hole has the diameter of tool 1, so if it were not left out it would show up as a third
  // position under T01.
  Pad(500000, -500000, 4000, true, LayerS1);
  Pad(600000, -500000, 6000, false, LayerS2);
  Pad(700000, -500000, 0.4, true, LayerS1);  // rounds to no drill
  // Only the silkscreen layers are excluded. The hole on the outline layer becomes the third tool,
  // 1.2 mm or 0.0472 inch, at x = 80 mm = 3149.6 mil, written 031500.
  Pad(800000, -500000, 6000, true, LayerOutline);  // drilled
  EXPECT_EQ(CountDrillsOnSilkscreen(list), 2);
  // The last argument is the language: 1 gives English and 2 French.
  EXPECT_EQ(SilkscreenDrillsMessage(2, 1),
            " 2 drillings on the silkscreen layer.\rThese drillings will be ignored.");
  EXPECT_EQ(SilkscreenDrillsMessage(2, 2),
            QString::fromUtf8("Il y a 2 perçages sur la couche sérigraphie.\rCes perçages seront "
                              "ignorés."));
  TExcellonOptions o;
  o.Format.NoComments = true;
  EXPECT_EQ(Text(o),
            "M48\r\nINCH\r\nT01C0.0315\r\nT02C0.0394\r\nT03C0.0472\r\n%\r\nG05\r\nG90\r\n"
            "T01\r\nX003940Y003940\r\nX010000Y010000\r\nT02\r\nX049210Y004920\r\n"
            "T03\r\nX031500Y019690\r\nM30\r\n");
}

// Mirroring for drilling from below, with the manufacturing origin in a
// corner of its own: the user origin at (20, 20) mm from the lower-left corner.
TEST_F(DrillBoard, MirroringAndManufacturingOrigin) {
  // One hole is enough, because each case differs only in how its position is turned into file
  // coordinates.
  Pad(100000, -900000, 4000);  // (10, 10) mm from the corner
  // A filled silkscreen rectangle from x = -2 mm to 20 mm only widens the extent.
  auto zone = NewObjekt();
  InitZone(*zone, 0, LayerS1);
  zone->Fill = true;
  zone->Closed = true;
  // The first element names std::pair and so fixes the type of the list; the others can then be
  // plain braces.
  for (const auto& [x, y] : {std::pair{-20000, -950000}, {200000, -950000}, {200000, -850000},
                             {-20000, -850000}})
    AppendPoint(*zone, MakeFloatPoint(x, y));
  list.push_back(std::move(zone));
  struct Case {
    const char* name;
    bool camOrigin;
    TIntPoint origin;
    TDrillSide side;
    const char* hole;
  };
  // Both origins are in board units: corner is the lower-left corner itself, and inside lies 20 mm
  // to the right of it and 20 mm above it.
  const TIntPoint corner{0, -1000000};
  const TIntPoint inside{200000, -800000};
  // From the inner origin the hole is at 10 - 20 = -10 mm on both axes, which gives
  // X-003940Y-003940; the sign comes before the full set of digits. Mirroring changes only x, so
  // the bottom case has +003940 there and keeps the negative y. With camOrigin false the origin
  // has no effect and the corner counts.
  const Case cases[] = {
      {"top", true, corner, TDrillSide::Top, "X003940Y003940"},
      {"top, origin inside", true, inside, TDrillSide::Top, "X-003940Y-003940"},
      {"top, origin ignored", false, inside, TDrillSide::Top, "X003940Y003940"},
      // With the origin: x := -x.
      {"bottom", true, corner, TDrillSide::Bottom, "X-003940Y003940"},
      {"bottom, origin inside", true, inside, TDrillSide::Bottom, "X003940Y-003940"},
      // Without: x := board width - x = 150 mm.
      {"bottom, no origin", false, inside, TDrillSide::Bottom, "X059060Y003940"},
      // About the extent of all objects: x := R - x + L = 20 - 10 - 2 = 8 mm.
      {"bottom HPGL", true, corner, TDrillSide::BottomHpgl, "X003150Y003940"},
      // After the shift by -20 mm: 0 + 10 - 22 = -12 mm.
      {"bottom HPGL, origin inside", true, inside, TDrillSide::BottomHpgl, "X-004720Y-003940"},
      {"bottom HPGL, no origin", false, inside, TDrillSide::BottomHpgl, "X003150Y003940"},
  };
  const std::vector<TFloatPoint> before = Positions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context is shared by all cases, so each one sets every field it depends on.
    ctx.CamOrigin = c.camOrigin;
    ctx.UserOrigin = c.origin;
    ctx.SelectedOnly = true;  // the extent takes every object all the same
    TExcellonOptions o;
    o.Side = c.side;
    o.Format.NoComments = true;
    EXPECT_EQ(Text(o), std::string("M48\r\nINCH\r\nT01C0.0315\r\n%\r\nG05\r\nG90\r\nT01\r\n") +
                           c.hole + "\r\nM30\r\n");
    // The export must hand the flag back as it found it, even though it does not limit the extent
    // to selected objects.
    EXPECT_TRUE(ctx.SelectedOnly);
    EXPECT_EQ(Positions(), before);
  }
}

TEST_F(DrillBoard, WritesTheFileAndReplacesAnOldOne) {
  ThreeHoles();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("board.drl");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Much longer than the new text, so a write that did not cut the old file off would leave
    // semicolons at the end.
    old.write(std::string(4000, ';').c_str());
  }
  QString error;
  ASSERT_TRUE(WriteDrillFile(ctx, list, {}, path, error)) << error.toStdString();
  QFile back(path);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  // Read without text mode, so the line ends are compared byte for byte too.
  EXPECT_EQ(back.readAll().toStdString(), Text({}));
}

// Every failure leaves the board where it was, an old file as it was, and no
// half-written file: the shift is real here (origin inside the board).
TEST_F(DrillBoard, FailuresLeaveBoardAndFilesAlone) {
  ThreeHoles();
  // This origin lies 12.3456 mm and 23.4568 mm from the corner. With such uneven values, positions
  // that were shifted and shifted back inexactly would not compare equal.
  ctx.UserOrigin = {123456, -765432};
  const std::vector<TFloatPoint> before = Positions();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString oldPath = dir.filePath("old.drl");
  {
    QFile old(oldPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\r\n");
  }
  QDir().mkdir(dir.filePath("folder.drl"));
  // Taken after the old file and the folder exist, so a temporary file left behind by a failed
  // write would show as a new entry.
  const QStringList entries = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

  struct Case {
    const char* name;
    QString path;
    // In board units: 30000000 is 3000 mm, about 118 inch, and even after the origin is subtracted
    // it is beyond the two digits before the point.
    int32_t farX;  // 0: no far hole
  };
  const Case cases[] = {
      {"missing folder", dir.filePath("missing/board.drl"), 0},
      {"target is a folder", dir.filePath("folder.drl"), 0},
      {"hole beyond 99.999 inch", oldPath, 30000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The far hole stays in the list until the end of the test, so its case has to be the last
    // one; a case after it would fail because of the hole and not for its own reason.
    if (c.farX != 0) Pad(c.farX, -500000, 4000);
    // Taken anew for each case, since the added pad changes the number of positions.
    const std::vector<TFloatPoint> start = Positions();
    QString error;
    EXPECT_FALSE(WriteDrillFile(ctx, list, {}, c.path, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Positions(), start);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
    QFile old(oldPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents\r\n"));
  }
  // Removes the far hole, so the list can be compared with the state before the first case.
  list.pop_back();
  EXPECT_EQ(Positions(), before);
}

TEST_F(DrillBoard, HoleBeyondTheFormatIsRefusedWithItsPosition) {
  Pad(10000000, -900000, 4000);  // 1000 mm from the corner
  TExcellonOptions o;
  // Three digits before the point end at 999.99 mm, so 1000 mm does not fit. The message has to
  // name the coordinate in the file's unit, so the user can find the hole.
  o.Format.Unit = TDrillUnit::Mm32;
  std::string text;
  QString error;
  EXPECT_FALSE(BuildDrillFileText(ctx, list, o, text, error));
  EXPECT_TRUE(error.contains("1000.00")) << error.toStdString();
  // 39.37 inch fit the inch format.
  o.Format.Unit = TDrillUnit::Inch24;
  EXPECT_TRUE(BuildDrillFileText(ctx, list, o, text, error));
}

// Swaps the roles of comma and point and groups digits by three, so a number written through an
// ordinary stream would change visibly: 125000 would become 125.000.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Switches the C++, Qt and C locales together, since number formatting may go through any of the
// three, and expects the same bytes as before.
TEST_F(DrillBoard, CommaLocaleChangesNoByte) {
  ThreeHoles();
  TExcellonOptions o;
  o.Format.Unit = TDrillUnit::Mm33;
  o.Format.MitKomma = true;
  const std::string plain = Text(o);
  // The new locale takes ownership of the facet; the call returns the former global locale, which
  // is needed to restore it.
  const std::locale oldGlobal =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // A default-constructed QLocale takes the current default, so it has to be made before
  // setDefault.
  const QLocale oldQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Copied into a string, because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  // The first locale that is installed is used. If there is none, the C locale stays as it was and
  // the other two are still tested.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name)) break;
  const std::string comma = Text(o);
  // All three are restored before the checks, so neither their messages nor later tests run under
  // the foreign locale.
  std::setlocale(LC_ALL, oldC.c_str());
  QLocale::setDefault(oldQt);
  std::locale::global(oldGlobal);
  EXPECT_EQ(comma, plain);
  EXPECT_NE(comma.find("X125.000Y012.500\r\n"), std::string::npos);
  EXPECT_NE(comma.find("T01C0.8\r\n"), std::string::npos);
}

TEST_F(DrillBoard, DrillListRows) {
  ThreeHoles();
  Pad(300000, -300000, 4025);  // 0.805 mm: to the even 0.80
  Pad(400000, -300000, 4075);  // 0.815 mm: to the even 0.82
  const QStringList mm = DrillListLines(ctx, list, true, true, 1);
  // Rows are formed by the real diameter, not by the printed one: the 0.805 mm hole is also shown
  // as 0.80 but keeps a row of its own beside the two holes of 0.8 mm. The total counts holes, not
  // rows.
  EXPECT_EQ(mm, (QStringList{"   2 x  0.80 mm", "   1 x  0.80 mm", "   1 x  0.82 mm",
                             "   1 x  1.00 mm", "----------------", "   5 drilings"}));
  // From here diameters are shown in whole mils: 1.0 mm is 39.37 mil and appears as 39. With the
  // second of the two selection flags off, only the unplated hole is left.
  ctx.UseMil = true;
  EXPECT_EQ(DrillListLines(ctx, list, true, false, 2),
            (QStringList{"   1 x   39 mil", "----------------", "   1 percages"}));
  EXPECT_EQ(DrillListLines(ctx, list, false, false, 1),
            (QStringList{"----------------", "   0 drilings"}));
  EXPECT_EQ(DrillListClipboardMessage(1), "The text is now in the clipboard");
  EXPECT_EQ(DrillFileFilter(1), "Drill files (*.drl *.DRL)");
}

TEST(ExcellonSettings, KeysDefaultsAndRoundTrip) {
  // A map takes the place of the settings file, so the test can see exactly which keys are
  // written.
  std::map<std::string, bool> ini;
  const TReadSettingBool read = [&](std::string_view key, bool def) {
    // A missing key returns the default passed by the reader, as in a settings file without that
    // entry.
    const auto it = ini.find(std::string(key));
    return it == ini.end() ? def : it->second;
  };
  const TWriteSettingBool write = [&](std::string_view key, bool v) { ini[std::string(key)] = v; };

  TExcellonOptions o;
  // Set away from the defaults first, so the checks show that reading an empty file resets these
  // options and does not merely leave them alone.
  o.Format.Unit = TDrillUnit::Mm32;
  o.Format.LeadingZero = o.Format.M71 = true;
  ReadExcellonSettings(o, read);  // empty file: the defaults
  EXPECT_EQ(o.Format.Unit, TDrillUnit::Inch24);
  EXPECT_FALSE(o.Format.LeadingZero || o.Format.MitKomma || o.Format.M71 || o.Format.NoG90 ||
               o.Format.NoComments);

  for (TDrillUnit unit : {TDrillUnit::Mm32, TDrillUnit::Mm33, TDrillUnit::Inch24}) {
    TExcellonOptions out;
    out.Format.Unit = unit;
    out.Format.MitKomma = out.Format.NoG90 = true;
    out.Bohrungen = false;
    out.Side = TDrillSide::Bottom;
    ini.clear();
    WriteExcellonSettings(out, write);
    // One key for each of the three units and one for each of the five format flags. They are
    // written even when false, so an earlier choice of unit cannot remain set in the file.
    EXPECT_EQ(ini.size(), 8u);
    EXPECT_EQ(ini.count("Bohrungen"), 0u);
    TExcellonOptions in;
    ReadExcellonSettings(in, read);
    EXPECT_EQ(in.Format.Unit, unit);
    EXPECT_TRUE(in.Format.MitKomma && in.Format.NoG90);
    EXPECT_FALSE(in.Format.LeadingZero || in.Format.M71 || in.Format.NoComments);
    EXPECT_TRUE(in.Bohrungen);  // not stored
    // Side was set to Bottom before writing, but it is not stored, so a fresh options object keeps
    // its default.
    EXPECT_EQ(in.Side, TDrillSide::Top);
  }
  // Fixes the names of the stored keys. G90 and Kommentare read the other way round from what they
  // say: true leaves the command or the comments out.
  ini = {{"Zero", true}, {"Komma", true}, {"M71", true}, {"G90", true}, {"Kommentare", true}};
  ReadExcellonSettings(o, read);
  EXPECT_TRUE(o.Format.LeadingZero && o.Format.MitKomma && o.Format.M71 && o.Format.NoG90 &&
              o.Format.NoComments);
}

// --- Outside judge: gerbv reads the file back. ---

struct TJudgedHole {
  double X = 0, Y = 0;  // mm
};
// Diameters and Holes share one index per tool. Errors stays empty when gerbv ran without
// complaint and its output could be read.
struct TReadBack {
  std::vector<double> Diameters;               // mm, gerbv's own tool order
  std::vector<std::vector<TJudgedHole>> Holes;  // per tool
  QString Errors;
};

// gerbv's drill export is INCH with leading zeros kept and four decimals,
// whatever it read; a project file states the format where our header does
// not (metric without a decimal point: gerbv would guess four decimals).
TReadBack ReadWithGerbv(const QString& gerbv, const QTemporaryDir& dir, const QString& drill,
                        const TExcellonFormat& f) {
  TReadBack r;
  QStringList args;
  // Inch files and files with a decimal point are passed to gerbv directly; the others go through
  // a project file that switches detection off and gives the number of decimals, 2 for 3.2 and 3
  // for 3.3.
  if (f.Unit != TDrillUnit::Inch24 && !f.MitKomma) {
    const QString project = dir.filePath("judge.gvp");
    QFile p(project);
    p.open(QIODevice::WriteOnly);
    // The temporary stream flushes when the statement ends, and so before the file is closed.
    QTextStream(&p) << "(gerbv-file-version! \"2.0A\")\n"
                    << "(define-layer! 0 (cons 'filename \"" << drill << "\") (cons 'attribs (list "
                    << "(list 'autodetect 'Boolean 0) (list 'zero_supression 'Enum 1) "
                    << "(list 'units 'Enum 1) (list 'digits 'Integer "
                    << (f.Unit == TDrillUnit::Mm32 ? 2 : 3) << "))))\n";
    p.close();
    args << "-p" << project;
  } else {
    args << drill;
  }
  const QString out = dir.filePath("judged.drl");
  // The folder is reused for every case, so an old result must go first; otherwise a run that
  // wrote nothing would be judged by the output of the case before.
  QFile::remove(out);
  args << "-x" << "drill" << "-o" << out;
  QProcess run;
  run.start(gerbv, args);
  // A program that cannot be started also makes the wait return false, so it ends up here too.
  if (!run.waitForFinished(30000) || run.exitCode() != 0) {
    r.Errors = "gerbv did not finish";
    return r;
  }
  // gerbv reports trouble on stderr and exits 0 all the same.
  const QString err = QString::fromUtf8(run.readAllStandardError());
  if (err.contains("CRITICAL") || err.contains("WARNING")) r.Errors = err;
  QFile in(out);
  if (!in.open(QIODevice::ReadOnly)) {
    // Appended, so that a complaint already taken from gerbv is kept.
    r.Errors += "no output";
    return r;
  }
  // A line starting with T means two things: before the percent sign it defines a tool and its
  // diameter, after it the line selects the tool for the holes that follow.
  bool body = false;
  for (const QByteArray& raw : in.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line == "%") body = true;
    // For example T01C0.0315 gives 0.0315 * 25.4, or about 0.8 mm.
    if (!body && line.startsWith('T') && line.contains('C'))
      r.Diameters.push_back(line.mid(line.indexOf('C') + 1).toDouble() * 25.4);
    // Every selection opens a new list, so Holes matches Diameters by index only as long as the
    // body uses the tools in the order of the header, once each.
    if (body && line.startsWith('T')) r.Holes.emplace_back();
    if (body && line.startsWith('X') && !r.Holes.empty()) {
      // The digits between X and Y are ten-thousandths of an inch: X010000 is 1 inch, so 25.4 mm.
      // A minus sign is read along with the digits.
      const int y = line.indexOf('Y');
      r.Holes.back().push_back({line.mid(1, y - 1).toInt() / 10000.0 * 25.4,
                                line.mid(y + 1).toInt() / 10000.0 * 25.4});
    }
  }
  return r;
}

TEST_F(DrillBoard, GerbvPutsEveryHoleInPlaceWithItsTool) {
  const QString gerbv = QStandardPaths::findExecutable("gerbv");
  if (gerbv.isEmpty()) GTEST_SKIP() << "gerbv is not installed";
  // Positions in mm from the lower-left corner, three tools; the user origin
  // inside the board makes the first hole negative.
  struct TFixtureHole {
    // Position in mm but radius in board units, as Pad expects it.
    double x, y, drillRadius;
  };
  const TFixtureHole fixture[] = {{0.5, 0.7, 4000},    {10, 10, 4000},       {25.4, 25.4, 4000},
                                  {3.21, 97.65, 5000}, {80.123, 50.5, 5000}, {150.05, 2.33, 6500},
                                  {99.99, 88.88, 6500}};
  // Holes right of x = 50 mm are plated and the others are not. The 5000 radius occurs in both
  // groups, so the three expected tools also show that plating does not split a tool.
  for (const TFixtureHole& h : fixture)
    Pad(h.x * UnitsPerMm, h.y * UnitsPerMm - ctx.BoardHeight, h.drillRadius, h.x > 50);
  ctx.UserOrigin = {123456, -765432};
  // The same origin in mm: 123456 / 10000, and (1000000 - 765432) / 10000. The first hole is then
  // at x = 0.5 - 12.3456 = -11.8456 mm.
  const double originX = 12.3456, originY = 23.4568;  // mm from the corner
  const double diameters[] = {0.8, 1.0, 1.3};

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("board.drl");
  struct Case {
    TDrillUnit unit;
    bool noZeros, point;
    // The defaults let the twelve combinations of unit, zeros and point leave out side and m71.
    TDrillSide side = TDrillSide::Top;
    bool m71 = false;
  };
  std::vector<Case> cases;
  for (TDrillUnit u : {TDrillUnit::Mm32, TDrillUnit::Mm33, TDrillUnit::Inch24})
    for (bool noZeros : {false, true})
      for (bool point : {false, true}) cases.push_back({u, noZeros, point});
  // These two cover what the loops do not: drilling from below, and the M72 and M71 headers, one
  // in inch and one in metric.
  cases.push_back({TDrillUnit::Inch24, false, false, TDrillSide::Bottom, true});
  cases.push_back({TDrillUnit::Mm33, false, true, TDrillSide::Bottom, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << (c.noZeros ? " no zeros" : "")
                                    << (c.point ? " point" : "")
                                    << (c.m71 ? " M71/M72 bottom" : ""));
    TExcellonOptions o;
    o.Format.Unit = c.unit;
    o.Format.LeadingZero = c.noZeros;
    o.Format.MitKomma = c.point;
    o.Format.M71 = c.m71;
    o.Side = c.side;
    QString error;
    // Without a written file there is nothing to read back, so a failure here ends the test.
    ASSERT_TRUE(WriteDrillFile(ctx, list, o, path, error)) << error.toStdString();
    const TReadBack back = ReadWithGerbv(gerbv, dir, path, o.Format);
    EXPECT_TRUE(back.Errors.isEmpty()) << back.Errors.toStdString();
    // The sizes must be certain before the loop uses the tool number as an index.
    ASSERT_EQ(back.Diameters.size(), 3u);
    ASSERT_EQ(back.Holes.size(), 3u);
    // Half the file's resolution, plus the rounding of gerbv's own output.
    const double tolerance = (c.unit == TDrillUnit::Inch24 ? 0.0127 : 0.005) + 0.0013 + 1e-6;
    // In the tolerance, 0.0127 mm is half a mil, 0.005 mm is half the 0.01 mm step of the 3.2
    // format, and 0.0013 mm is about half of gerbv's last digit of 0.0001 inch.
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE(testing::Message() << "tool " << t + 1);
      // Allows 0.0006 inch, about 0.015 mm, because the diameters were rounded to four decimals of
      // an inch on the way.
      EXPECT_NEAR(back.Diameters[t], diameters[t], 0.0006 * 25.4);
      std::vector<TJudgedHole> expected;
      for (const TFixtureHole& h : fixture)
        if (std::fabs(2 * h.drillRadius / UnitsPerMm - diameters[t]) < 1e-9) {
          // Measured from the origin, the hole at x = 10 mm is at -2.3456 mm; from below the sign
          // turns and it is expected at +2.3456 mm.
          const double x = h.x - originX;
          expected.push_back({c.side == TDrillSide::Bottom ? -x : x, h.y - originY});
        }
      std::vector<TJudgedHole> got = back.Holes[t];
      ASSERT_EQ(got.size(), expected.size());
      for (const TJudgedHole& e : expected) {
        const auto match = std::find_if(got.begin(), got.end(), [&](const TJudgedHole& g) {
          return std::fabs(g.X - e.X) <= tolerance && std::fabs(g.Y - e.Y) <= tolerance;
        });
        EXPECT_NE(match, got.end()) << "no hole at " << e.X << ", " << e.Y;
        // A matched hole is taken out, so one hole read back cannot serve for two expected ones.
        // As the counts are equal, a stray hole means that some expected one finds no match.
        if (match != got.end()) got.erase(match);
      }
    }
  }
}

}  // namespace
