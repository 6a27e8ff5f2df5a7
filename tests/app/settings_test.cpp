/*
 * Checks that the main window's settings survive the trip through an INI file, with defaults,
 * changed values, damaged input and folders that cannot be used. The round-trip tests build or
 * load a TMainSettings, save it through TIniFile and load it from the same path in a temporary
 * folder. Problems are collected in a TSettingsReport that loading and saving append to, so tests
 * count its lines as well as compare values. KeyDefaults is the reference for two tests: the one
 * on written defaults and the one that reads the file with Python.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ini_file.h"

namespace {

// The main window's keys as the settings file holds them with no file present:
// section, key, value (documents folder "/docs/", settings folder "/data/").
struct TKeyDefault {
  // The values are kept as text because the tests compare what stands in the file, not the parsed
  // setting: a rotation angle of 45.0 degrees, for instance, is the string 450, in tenths of a
  // degree.
  const char* Section;
  const char* Key;
  const char* Value;
};
// Both users of this table also compare its size with the number of keys found, so a key added to
// or dropped from the saved settings needs the same change here.
const TKeyDefault KeyDefaults[] = {
    {"Window", "WindowMax", "1"},
    {"Optionen", "AutoSave", "0"},
    {"Optionen", "AutoSaveTime", "300000"},
    {"Optionen", "Farbschema", "0"},
    {"Optionen", "PlatinenZoom", "0"},
    {"Optionen", "Undo", "50"},
    {"Optionen", "Imax_CU", "35"},
    {"Optionen", "Imax_DT", "20"},
    {"Optionen", "Bauteil", "1"},
    {"Optionen", "BezSichtbarDefault", "1"},
    {"Optionen", "WertSichtbarDefault", "1"},
    {"Optionen", "BohrlochFarbe", "0"},
    {"Optionen", "BlinkTest", "1"},
    {"Optionen", "TestLuftlinien", "0"},
    {"Optionen", "SchrifthoeheBegrenzen", "0"},
    {"Optionen", "BezWertFlip", "1"},
    {"Optionen", "TracksOptimieren", "1"},
    {"Optionen", "NullpunktOben", "0"},
    {"Optionen", "StrgZumFangen", "1"},
    {"Optionen", "AutoMasseDunkel", "1"},
    {"Optionen", "AlleAutoMassen", "1"},
    {"Optionen", "CAM_Nullpunkt", "1"},
    {"Optionen", "FK_Diagonal", "1"},
    {"Optionen", "FK_TextBox", "1"},
    {"Optionen", "FK_TextBig", "0"},
    {"Optionen", "FK_Transparent", "1"},
    {"Optionen", "FK_TextBlack", "1"},
    {"Optionen", "AutoUpdate", "0"},
    {"Optionen", "Hotkeys", "ZLPSRQFNTCAXMVO"},
    {"Optionen", "Transparent", "0"},
    {"Optionen", "Fang", "1"},
    {"Optionen", "Gummiband", "0"},
    {"Optionen", "RasterMarkierung", "4"},
    {"Optionen", "Punktraster", "0"},
    {"Optionen", "RasterSichtbar", "1"},
    {"Optionen", "RotWinkel", "450"},
    {"Optionen", "UserRotWinkel", "225"},
    {"Optionen", "MIL", "0"},
    {"Optionen", "MakroBreite", "176"},
    {"Optionen", "MakroHoehe", "350"},
    {"Optionen", "BauteileBreite", "124"},
    {"Optionen", "Makro", "1"},
    {"Optionen", "DRC", "0"},
    {"Optionen", "Eigenschaften", "0"},
    {"Optionen", "Bauteile", "0"},
    {"Optionen", "Selector", "0"},
    {"Settings", "Track", "8000"},
    {"Settings", "Circle1", "18000"},
    {"Settings", "Circle2", "6000"},
    {"Settings", "SMDX", "9000"},
    {"Settings", "SMDY", "18000"},
    {"Ordner", "Layout", ""},
    {"Ordner", "Gerber", ""},
    {"Ordner", "Bitmap", ""},
    {"Ordner", "Vorlage", ""},
    {"Ordner", "PLT", ""},
    {"Ordner", "Layout_Last", "/docs/"},
    {"Ordner", "Gerber_Last", "/docs/"},
    {"Ordner", "Bitmap_Last", "/docs/"},
    {"Ordner", "Vorlage_Last", "/docs/"},
    {"Ordner", "PLT_Last", "/docs/"},
    {"Ordner", "EqualDir", "1"},
    {"Ordner", "Makro", "/data/Makros"},
    {"Ordner", "MakroOrdner", ""},
    {"RasterHotkeys", "1", "10002545"},
    {"RasterHotkeys", "2", "10001275"},
    {"RasterHotkeys", "3", "10006354"},
    {"RasterHotkeys", "4", "10031753"},
    {"RasterHotkeys", "5", "10158752"},
    {"RasterHotkeys", "6", "20793754"},
    {"RasterHotkeys", "7", "23968753"},
    {"RasterHotkeys", "8", "10001005"},
    {"RasterHotkeys", "9", "10000105"},
};

// The first value is the language, the other two are the settings and documents folders. Both
// folders end in a slash, and the table above holds values built from them, such as /data/Makros,
// so changing one here breaks the table.
const TSettingsEnvironment Env{0, "/data/", "/docs/"};

// Turns the key array into one comparable string. A tool without a key shows as an underscore, so
// its position stays visible: clearing index 3 of the default gives ZLP_RQFNTCAXMVO.
QString Hotkeys(const TToolHotkeys& keys) {
  QString s;
  for (QChar c : keys) s += c.isNull() ? QChar('_') : c;
  return s;
}

// GoogleTest builds a new fixture object for each test, so a test starts with its own empty folder
// and no settings file from the one before.
class SettingsTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Writes the text to the settings path and returns an ini object on it. The file is closed
  // first, so that no bytes are left in the QFile buffer when the ini object comes to the path.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  TIniFile Ini(const QByteArray& text) {
    QFile f(Path("KORVANE60.INI"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    return TIniFile(Path("KORVANE60.INI"));
  }
  QTemporaryDir dir_;
};

TEST_F(SettingsTest, DefaultsAreWrittenAsTheKeyTableSays) {
  TSettingsReport report;
  TIniFile empty(Path("KORVANE60.INI"));
  const TMainSettings s = LoadMainSettings(empty, Env, report);
  EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();
  ASSERT_TRUE(SaveMainSettings(empty, s, report));

  // A second object on the same path, so the checks do not rest on what the first one holds in
  // memory.
  const TIniFile written(Path("KORVANE60.INI"));
  // The loop over the table finds missing or wrong keys, but not surplus ones. The total over all
  // sections finds those.
  int keys = 0;
  for (const QString& section : written.ReadSections()) keys += written.ReadSection(section).size();
  for (const TKeyDefault& k : KeyDefaults) {
    SCOPED_TRACE(std::string(k.Section) + "/" + k.Key);
    EXPECT_TRUE(written.ValueExists(k.Section, k.Key));
    // The fallback text separates a missing key from one with an empty value, such as
    // Ordner/Layout, whose default is the empty string.
    EXPECT_EQ(written.ReadString(k.Section, k.Key, "<none>").toStdString(), k.Value);
  }
  // Nothing beyond the table: a maximised window writes no bounds, an empty
  // recent-files list no MRU keys, and the export and print keys are not ours.
  EXPECT_EQ(keys, static_cast<int>(std::size(KeyDefaults)));
}

// An outside reader of INI files must see the same keys and values.
TEST_F(SettingsTest, WrittenFileReadsBackInPythonsConfigParser) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "no python3";
  TIniFile ini(Path("KORVANE60.INI"));
  TSettingsReport report;
  TMainSettings s = DefaultMainSettings(Env);
  // A blank and a semicolon inside the path: the semicolon could be taken for the start of a
  // comment, which would cut the value after b.
  s.MRUList = {"/home/u/a b;c.kvb"};
  ASSERT_TRUE(SaveMainSettings(ini, s, report));
  QProcess p;
  // The strict parser raises an error on a repeated section or key, which ends Python with a
  // non-zero exit code and fails the check below. The raw parser leaves percent signs in values
  // alone.
  p.start(python, {"-c",
                   "import configparser,sys\n"
                   "c=configparser.RawConfigParser(strict=True)\n"
                   "c.read(sys.argv[1],encoding='utf-8')\n"
                   "for s in c.sections():\n"
                   "  for k,v in c.items(s): print(s+'/'+k+'='+v)\n",
                   Path("KORVANE60.INI")});
  ASSERT_TRUE(p.waitForFinished(20000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList lines =
      QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  for (const TKeyDefault& k : KeyDefaults) {
    SCOPED_TRACE(std::string(k.Section) + "/" + k.Key);
    // configparser turns key names into lower case but leaves section names as they are, so only
    // the key is lowered here. An empty value gives a line that ends in the equals sign, for
    // example Ordner/layout=.
    EXPECT_TRUE(
        lines.contains(QString("%1/%2=%3").arg(k.Section, QString(k.Key).toLower(), k.Value)));
  }
  EXPECT_TRUE(lines.contains("MRU/mru0=/home/u/a b;c.kvb"));
  // The extra line is the one recent file set above.
  EXPECT_EQ(lines.size(), static_cast<int>(std::size(KeyDefaults)) + 1);
}

TEST_F(SettingsTest, NoFileGivesTheDocumentedStart) {
  TSettingsReport report;
  const TMainSettings s = LoadMainSettings(TIniFile(), Env, report);
  EXPECT_TRUE(s.WindowMax);
  // These four bounds cannot come from the key table: the default window is maximised, and a
  // maximised window writes no bounds.
  EXPECT_EQ(s.WindowX, 10);
  EXPECT_EQ(s.WindowY, 10);
  EXPECT_EQ(s.WindowW, 600);
  EXPECT_EQ(s.WindowH, 400);
  EXPECT_DOUBLE_EQ(s.RotationAngle, 45.0);
  EXPECT_DOUBLE_EQ(s.UserRotationAngle, 22.5);
  EXPECT_TRUE(s.MRUList.isEmpty());
  struct Case {
    int language;
    const char* keys;
  };
  // Language 1 swaps two letters of the default: T moves to index 1 and L to index 8. Languages 0
  // and 2 share the other order.
  for (const Case& c :
       {Case{0, "ZLPSRQFNTCAXMVO"}, Case{1, "ZTPSRQFNLCAXMVO"}, Case{2, "ZLPSRQFNTCAXMVO"}}) {
    SCOPED_TRACE(c.language);
    const TMainSettings l = LoadMainSettings(TIniFile(), {c.language, "/data/", "/docs/"}, report);
    EXPECT_EQ(Hotkeys(l.ToolHotkeys).toStdString(), c.keys);
  }
}

TEST_F(SettingsTest, RoundTripOfChangedValues) {
  // The folder has to exist before loading, because a macro folder that is gone is replaced by the
  // default one and the comparison of MacroFolder would fail.
  QDir(dir_.path()).mkdir("macros");
  TSettingsReport report;
  TMainSettings s = DefaultMainSettings(Env);
  s.WindowMax = false;
  s.WindowX = -20;
  s.WindowW = 1280;
  s.AutoSave = true;
  s.AutoSaveTime = 120000;
  s.Farbschema = 3;
  // Zero is the lowest depth tested as valid; the test of bad values shows that a negative one is
  // refused.
  s.UndoDepth = 0;
  s.DrillHoleColor = 2;
  s.CrosshairDiagonal = false;
  s.ToolHotkeys[3] = QChar();
  s.RubberBandMode = 2;
  s.GridMarking = 7;  // checks no menu item, but is kept
  s.RotationAngle = 22.5;
  s.UserRotationAngle = 7.5;
  s.UseMil = true;
  s.TrackWidth = 2540;
  s.SmdPadHeight = 123456;
  s.GerberFolder = "/srv/gerber/";
  s.LastGerberFolder = "/srv/gerber/";
  // The comma and the blank check that a path comes back as one whole value.
  s.LastLayoutFolder = "/home/u/Boards, old/";
  s.MacroFolder = Path("macros");
  s.SelectedMacroPath = "/x/Makros/ic.mak";
  s.MRUList = {"/a.kvb", "/b.kvb"};
  s.GridHotkeys[8] = 10000254;
  s.SelectorPanelShown = true;
  TIniFile ini(Path("KORVANE60.INI"));
  ASSERT_TRUE(SaveMainSettings(ini, s, report));

  // Loading from a new ini object on the path proves that the values reached the disk. The report
  // has to stay empty, so none of the unusual values above may count as bad.
  const TMainSettings r = LoadMainSettings(TIniFile(Path("KORVANE60.INI")), Env, report);
  EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();
  EXPECT_FALSE(r.WindowMax);
  EXPECT_EQ(r.WindowX, -20);
  EXPECT_EQ(r.WindowW, 1280);
  EXPECT_TRUE(r.AutoSave);
  EXPECT_EQ(r.AutoSaveTime, 120000);
  EXPECT_EQ(r.Farbschema, 3);
  EXPECT_EQ(r.UndoDepth, 0);
  EXPECT_EQ(r.DrillHoleColor, 2);
  EXPECT_FALSE(r.CrosshairDiagonal);
  EXPECT_EQ(Hotkeys(r.ToolHotkeys).toStdString(), "ZLP_RQFNTCAXMVO");
  EXPECT_EQ(r.RubberBandMode, 2);
  EXPECT_EQ(r.GridMarking, 7);
  EXPECT_DOUBLE_EQ(r.RotationAngle, 22.5);
  EXPECT_DOUBLE_EQ(r.UserRotationAngle, 7.5);
  EXPECT_TRUE(r.UseMil);
  EXPECT_EQ(r.TrackWidth, 2540);
  EXPECT_EQ(r.SmdPadHeight, 123456);
  EXPECT_EQ(r.GerberFolder, "/srv/gerber/");
  EXPECT_EQ(r.LastLayoutFolder, "/home/u/Boards, old/");
  EXPECT_EQ(r.MacroFolder, Path("macros"));
  EXPECT_EQ(r.SelectedMacroPath, "/x/Makros/ic.mak");
  EXPECT_EQ(r.MRUList, (QStringList{"/a.kvb", "/b.kvb"}));
  EXPECT_EQ(r.GridHotkeys[8], 10000254);
  EXPECT_TRUE(r.SelectorPanelShown);
  // Reads the raw number to fix the stored unit: 22.5 degrees is written as 225 tenths. A matching
  // error in saving and loading would pass the comparison of the angles alone.
  EXPECT_EQ(TIniFile(Path("KORVANE60.INI")).ReadInteger("Optionen", "RotWinkel", 0), 225);
}

// The bounds already in the file have to survive a save made while maximised, since they are the
// size the window returns to. Saving leaves those keys untouched in that case, so the wrong X of 0
// and width of 1920 set below do not reach the file.
TEST_F(SettingsTest, ClosingMaximisedKeepsTheNormalBounds) {
  TIniFile ini = Ini("[Window]\nWindowMax=0\nWindowX=33\nWindowY=44\nWindowW=800\nWindowH=500\n");
  TSettingsReport report;
  TMainSettings s = LoadMainSettings(ini, Env, report);
  s.WindowMax = true;
  s.WindowX = 0;  // what a maximised window reports
  s.WindowW = 1920;
  ASSERT_TRUE(SaveMainSettings(ini, s, report));
  const TMainSettings r = LoadMainSettings(TIniFile(Path("KORVANE60.INI")), Env, report);
  EXPECT_TRUE(r.WindowMax);
  EXPECT_EQ(r.WindowX, 33);
  EXPECT_EQ(r.WindowY, 44);
  EXPECT_EQ(r.WindowW, 800);
  EXPECT_EQ(r.WindowH, 500);
}

// The text mixes the case of sections and keys, uses CRLF line ends and puts blanks around one
// equals sign. The hotkey value is longer than the 15 tools, and the surplus EXTRA is dropped.
TEST_F(SettingsTest, HandEditedFileIsReadWithoutRegardToCase) {
  TIniFile ini =
      Ini("[optionen]\r\nundo=7\r\nMIL = 1\r\nhotkeys=abcdefghijklmnoEXTRA\r\n"
          "[ORDNER]\r\ngerber=/fixed/\r\nGERBER_LAST=/elsewhere/\r\nlayout_last=/last/\r\n"
          "[mru]\r\nmru3=/d\r\nMRU1=/b\r\nmru4=/e\r\n");
  TSettingsReport report;
  const TMainSettings s = LoadMainSettings(ini, Env, report);
  EXPECT_EQ(s.UndoDepth, 7);
  EXPECT_TRUE(s.UseMil);
  EXPECT_EQ(Hotkeys(s.ToolHotkeys).toStdString(), "abcdefghijklmno");
  // A fixed folder wins over its last folder.
  EXPECT_EQ(s.LastGerberFolder, "/fixed/");
  EXPECT_EQ(s.LastLayoutFolder, "/last/");
  // The file has neither a fixed nor a last folder for this kind, so the documents folder is used.
  EXPECT_EQ(s.LastPltFolder, "/docs/");
  // Only numbers 0 to 3 are read, number 0 (here the lowest present) on top.
  EXPECT_EQ(s.MRUList, (QStringList{"/b", "/d"}));
}

TEST_F(SettingsTest, FiveRecentFilesAreWrittenFourReadBack) {
  TIniFile ini(Path("KORVANE60.INI"));
  TSettingsReport report;
  TMainSettings s = DefaultMainSettings(Env);
  s.MRUList = {"/0", "/1", "/2", "/3", "/4"};
  ASSERT_TRUE(SaveMainSettings(ini, s, report));
  const TIniFile written(Path("KORVANE60.INI"));
  // Saving does not cut the list to the four entries that loading takes, so the fifth stays in the
  // file but is not read back.
  EXPECT_EQ(written.ReadSection("MRU"), (QStringList{"MRU0", "MRU1", "MRU2", "MRU3", "MRU4"}));
  EXPECT_EQ(LoadMainSettings(written, Env, report).MRUList, (QStringList{"/0", "/1", "/2", "/3"}));
  // A shorter list leaves no stale entries behind.
  s.MRUList = {"/new"};
  // The same ini object still carries the five entries of the first save. Writing MRU0 alone would
  // leave MRU1 to MRU4 in place, so saving has to remove them.
  ASSERT_TRUE(SaveMainSettings(ini, s, report));
  EXPECT_EQ(TIniFile(Path("KORVANE60.INI")).ReadSection("MRU"), QStringList{"MRU0"});
}

// One bad line per case: out of range, too short, not a number or not whole. The bad key falls
// back to its default and adds one report line that names it, while the other settings compared
// keep their defaults too.
TEST_F(SettingsTest, BadValuesFallBackToDefaultsAndAreReported) {
  struct Case {
    const char* line;
    const char* what;  // the key the report must name
  };
  const Case cases[] = {
      {"Farbschema=4", "Farbschema"},
      {"Farbschema=-1", "Farbschema"},
      {"AutoSaveTime=0", "AutoSaveTime"},
      {"Undo=-5", "Undo"},
      {"Gummiband=3", "Gummiband"},
      {"BohrlochFarbe=9", "BohrlochFarbe"},
      {"Hotkeys=ZLP", "Hotkeys"},
      {"Undo=viele", "Undo"},
      {"MIL=ja", "MIL"},
      {"RotWinkel=4.5", "RotWinkel"},
  };
  const TMainSettings def = DefaultMainSettings(Env);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TSettingsReport report;
    const TMainSettings s =
        LoadMainSettings(Ini(QByteArray("[Optionen]\n") + c.line + "\n"), Env, report);
    EXPECT_EQ(s.Farbschema, def.Farbschema);
    EXPECT_EQ(s.AutoSaveTime, def.AutoSaveTime);
    EXPECT_EQ(s.UndoDepth, def.UndoDepth);
    EXPECT_EQ(s.RubberBandMode, def.RubberBandMode);
    EXPECT_EQ(s.DrillHoleColor, def.DrillHoleColor);
    EXPECT_EQ(s.ToolHotkeys, def.ToolHotkeys);
    EXPECT_EQ(s.UseMil, def.UseMil);
    EXPECT_DOUBLE_EQ(s.RotationAngle, def.RotationAngle);
    // ASSERT, because the next line reads the first entry and must not run on an empty report.
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].contains(c.what)) << report[0].toStdString();
  }
}

TEST_F(SettingsTest, CorruptedFileStartsWithDefaults) {
  QByteArray junk(4096, '\0');
  // As 37 is odd, the product modulo 256 runs through all 256 byte values before it repeats, 16
  // times over the 4096 bytes. The junk thus holds zero bytes, line ends, brackets and equals
  // signs.
  for (int i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 37) % 256);
  TSettingsReport report;
  const TMainSettings s = LoadMainSettings(Ini(junk), Env, report);
  EXPECT_FALSE(report.isEmpty());
  const TMainSettings def = DefaultMainSettings(Env);
  EXPECT_EQ(s.UndoDepth, def.UndoDepth);
  EXPECT_EQ(s.TrackWidth, def.TrackWidth);
  EXPECT_EQ(s.MacroFolder, def.MacroFolder);
}

TEST_F(SettingsTest, MacroFolderThatIsGoneFallsBack) {
  TSettingsReport report;
  const TMainSettings s = LoadMainSettings(Ini("[Ordner]\nMakro=/no/such/folder\n"), Env, report);
  // The fallback is given although nothing here creates that folder: it is the Makros folder below
  // the settings folder of Env.
  EXPECT_EQ(s.MacroFolder, "/data/Makros");
}

TEST_F(SettingsTest, UnwritableDataFolderIsReported) {
  // A file where the data folder should be: it can be neither created nor written.
  QFile blocker(Path("Korvane60"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // This only builds the path. The second folder plays no part while the first one is not empty.
  const QString data = DataFolderFrom(dir_.path(), "/prog/");
  EXPECT_EQ(data, dir_.path() + "/Korvane60/");
  TSettingsReport report;
  // One failed attempt adds one line to the report. The same report is used to the end of the
  // test, so the counts below add up: 1 after this, still 1 after loading, 2 after the failed
  // save.
  EXPECT_FALSE(EnsureDataFolder(data, report));
  EXPECT_EQ(report.size(), 1);

  // The file name is appended without a separator because the data folder ends in a slash.
  TIniFile ini(data + SettingsFileName);
  const TMainSettings s = LoadMainSettings(ini, Env, report);
  EXPECT_EQ(report.size(), 1);  // a missing file is no problem
  EXPECT_FALSE(SaveMainSettings(ini, s, report));
  EXPECT_EQ(report.size(), 2);
}

TEST_F(SettingsTest, DataFolderIsCreatedAndFallsBackToTheProgramFolder) {
  EXPECT_EQ(DataFolderFrom("", "/prog/"), "/prog/Korvane60/");
  EXPECT_EQ(DataFolderFrom("/home/u/.local/share", "/prog/"), "/home/u/.local/share/Korvane60/");
  // Neither deep nor er exists yet, so creating the data folder has to create its parents as well.
  const QString data = DataFolderFrom(dir_.path() + "/deep/er", "/prog/");
  TSettingsReport report;
  EXPECT_TRUE(EnsureDataFolder(data, report));
  EXPECT_TRUE(QDir(data).exists());
  EXPECT_TRUE(report.isEmpty());
}

TEST_F(SettingsTest, ExportAndPrintKeysAreApartFromTheCloseWrite) {
  TIniFile ini = Ini("[PRINT_CORRECTION]\nX=999000\n[Optionen]\nExportBitmapDPI=3\n");
  // X comes from the file and Y, which has no key there, from its default of 1000000.
  EXPECT_EQ(LoadPrintCorrection(ini).X, 999000);
  EXPECT_EQ(LoadPrintCorrection(ini).Y, 1000000);
  EXPECT_EQ(LoadExportBitmapSettings(ini).Dpi, 3);
  EXPECT_TRUE(LoadExportBitmapSettings(ini).Color);
  ASSERT_TRUE(SavePrintCorrection(ini, {1000001, 1000002}));
  ASSERT_TRUE(SaveExportBitmapSettings(ini, {12, false}));
  TSettingsReport report;
  // The main save runs last, on the same ini object. It must leave the print and export keys
  // alone, or the values saved just above would be lost whenever the main settings are written.
  ASSERT_TRUE(SaveMainSettings(ini, DefaultMainSettings(Env), report));
  const TIniFile again(Path("KORVANE60.INI"));
  EXPECT_EQ(LoadPrintCorrection(again).Y, 1000002);
  EXPECT_EQ(LoadExportBitmapSettings(again).Dpi, 12);
  EXPECT_FALSE(LoadExportBitmapSettings(again).Color);
}

}  // namespace
