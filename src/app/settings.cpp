/*
 * Moves the program's settings between a TIniFile and plain structs, and works out the data and
 * documents folders. The tables pair keys with pointers to TMainSettings members, and
 * LoadMainSettings and SaveMainSettings loop over the same tables, so a key added there is both
 * read and written. Loading starts from DefaultMainSettings and replaces the fields step by step,
 * noting unusable numbers and switches in the report. Saving collects its writes between
 * BeginUpdate and EndUpdate, and the result of EndUpdate decides whether it succeeded. The image
 * export and print correction values have small load and save pairs of their own.
 */
#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "model/types.h"
#include "platform/ini_file.h"
#include "platform/shell_folders.h"

namespace {

const QString Window = QStringLiteral("Window");
const QString Optionen = QStringLiteral("Optionen");
const QString SettingsSection = QStringLiteral("Settings");
const QString Ordner = QStringLiteral("Ordner");
const QString Mru = QStringLiteral("MRU");
const QString RasterHotkeys = QStringLiteral("RasterHotkeys");

// A boolean key and the field it feeds; one table serves reading and writing
// so that no key can be read and then forgotten at close.
struct TBoolKey {
  const char* Section;
  const char* Key;
  bool TMainSettings::*Field;
};
// Some of the fields are declared int and others int32_t; one member pointer type serves both
// because int32_t is int on the platforms this builds for.
struct TIntKey {
  const char* Section;
  const char* Key;
  int TMainSettings::*Field;
};

const TBoolKey BoolKeys[] = {
    {"Optionen", "AutoSave", &TMainSettings::AutoSave},
    {"Optionen", "PlatinenZoom", &TMainSettings::ShowBoardMap},
    {"Optionen", "Bauteil", &TMainSettings::PlaceMacrosAsComponents},
    {"Optionen", "BezSichtbarDefault", &TMainSettings::IdVisibleDefault},
    {"Optionen", "WertSichtbarDefault", &TMainSettings::ValueVisibleDefault},
    {"Optionen", "BlinkTest", &TMainSettings::BlinkTestEnabled},
    {"Optionen", "TestLuftlinien", &TMainSettings::TestRubberBands},
    {"Optionen", "SchrifthoeheBegrenzen", &TMainSettings::LimitTextHeight},
    {"Optionen", "BezWertFlip", &TMainSettings::FlipIdValueText},
    {"Optionen", "TracksOptimieren", &TMainSettings::OptimizeTracks},
    {"Optionen", "NullpunktOben", &TMainSettings::OriginTopLeft},
    {"Optionen", "StrgZumFangen", &TMainSettings::CtrlToCaptureSizes},
    {"Optionen", "AutoMasseDunkel", &TMainSettings::DarkGroundPlanes},
    {"Optionen", "AlleAutoMassen", &TMainSettings::AllGroundPlanes},
    {"Optionen", "CAM_Nullpunkt", &TMainSettings::CamOrigin},
    {"Optionen", "FK_Diagonal", &TMainSettings::CrosshairDiagonal},
    {"Optionen", "FK_TextBox", &TMainSettings::CrosshairTextBox},
    {"Optionen", "FK_TextBig", &TMainSettings::CrosshairTextBig},
    {"Optionen", "FK_Transparent", &TMainSettings::CrosshairTransparent},
    {"Optionen", "FK_TextBlack", &TMainSettings::CrosshairTextBlack},
    {"Optionen", "AutoUpdate", &TMainSettings::AutoUpdateOnStart},
    {"Optionen", "Transparent", &TMainSettings::Transparency},
    {"Optionen", "Fang", &TMainSettings::ObjectSnapOn},
    {"Optionen", "Punktraster", &TMainSettings::DotGrid},
    {"Optionen", "RasterSichtbar", &TMainSettings::GridVisible},
    {"Optionen", "MIL", &TMainSettings::UseMil},
    {"Optionen", "Makro", &TMainSettings::MacroPanelShown},
    {"Optionen", "DRC", &TMainSettings::DrcPanelShown},
    {"Optionen", "Eigenschaften", &TMainSettings::PropertiesPanelShown},
    {"Optionen", "Bauteile", &TMainSettings::ComponentPanelShown},
    {"Optionen", "Selector", &TMainSettings::SelectorPanelShown},
    {"Ordner", "EqualDir", &TMainSettings::EqualFolders},
};

// Integers taken as they are; those with a valid range are handled apart.
const TIntKey IntKeys[] = {
    {"Optionen", "Imax_CU", &TMainSettings::CopperThickness},
    {"Optionen", "Imax_DT", &TMainSettings::TemperatureRise},
    {"Optionen", "RasterMarkierung", &TMainSettings::GridMarking},
    {"Optionen", "MakroBreite", &TMainSettings::MacroPanelWidth},
    {"Optionen", "MakroHoehe", &TMainSettings::MacroPanelHeight},
    {"Optionen", "BauteileBreite", &TMainSettings::ComponentPanelWidth},
    {"Settings", "Track", &TMainSettings::TrackWidth},
    {"Settings", "Circle1", &TMainSettings::PadOuterDiameter},
    {"Settings", "Circle2", &TMainSettings::PadDrillDiameter},
    {"Settings", "SMDX", &TMainSettings::SmdPadWidth},
    {"Settings", "SMDY", &TMainSettings::SmdPadHeight},
};

// Integers whose value indexes something or drives a timer: out of range
// takes the default.
struct TRangedKey {
  const char* Key;
  int TMainSettings::*Field;
  // Both bounds are themselves allowed, and the largest int as Max leaves the upper end open.
  // There is no section here, because the load and save loops use [Optionen] for all of these
  // keys.
  int Min;
  int Max;
};
const TRangedKey RangedKeys[] = {
    {"AutoSaveTime", &TMainSettings::AutoSaveTime, 1, std::numeric_limits<int>::max()},
    {"Farbschema", &TMainSettings::Farbschema, 0, 3},
    {"Undo", &TMainSettings::UndoDepth, 0, std::numeric_limits<int>::max()},
    {"BohrlochFarbe", &TMainSettings::DrillHoleColor, 0, 2},
    {"Gummiband", &TMainSettings::RubberBandMode, 0, 2},
};

// Two keys for one kind of file. On loading, a fixed folder that is not empty overrules the last
// one; on saving, both are written.
struct TFolderKey {
  const char* Fixed;
  const char* Last;
  QString TMainSettings::*FixedField;
  QString TMainSettings::*LastField;
};
const TFolderKey FolderKeys[] = {
    {"Layout", "Layout_Last", &TMainSettings::LayoutFolder, &TMainSettings::LastLayoutFolder},
    {"Gerber", "Gerber_Last", &TMainSettings::GerberFolder, &TMainSettings::LastGerberFolder},
    {"Bitmap", "Bitmap_Last", &TMainSettings::BitmapFolder, &TMainSettings::LastBitmapFolder},
    {"Vorlage", "Vorlage_Last", &TMainSettings::TemplateFolder, &TMainSettings::LastTemplateFolder},
    {"PLT", "PLT_Last", &TMainSettings::PltFolder, &TMainSettings::LastPltFolder},
};

// Limits reading only. SaveMainSettings writes the whole list, so entries from the fifth on reach
// the file but do not come back at the next start.
constexpr int MruReadCount = 4;

QString L1(const char* s) { return QString::fromLatin1(s); }

// A key present with a value that is not a number of the right kind.
void CheckNumber(const TIniFile& ini, const QString& section, const char* key,
                 TSettingsReport& report) {
  // A missing key is normal and is not reported. For a present one, unreadable text makes
  // ReadInteger return the default it was given, so two different defaults expose it: "abc" reads
  // as 0 and then as 1, while "35" reads as 35 both times. A single read could not tell a stored 0
  // from a failed one.
  if (!ini.ValueExists(section, L1(key))) return;
  const int a = ini.ReadInteger(section, L1(key), 0);
  const int b = ini.ReadInteger(section, L1(key), 1);
  if (a != b)
    report << QStringLiteral("[%1] %2: \"%3\" is not a number; the default is used")
                  .arg(section, L1(key), ini.ReadString(section, L1(key), QString()));
}

void CheckBool(const TIniFile& ini, const QString& section, const char* key,
               TSettingsReport& report) {
  if (!ini.ValueExists(section, L1(key))) return;
  // The same test with opposite defaults: a readable value gives the same answer twice, an
  // unreadable one follows the default.
  if (ini.ReadBool(section, L1(key), false) != ini.ReadBool(section, L1(key), true))
    report << QStringLiteral("[%1] %2: \"%3\" is not 0 or 1; the default is used")
                  .arg(section, L1(key), ini.ReadString(section, L1(key), QString()));
}

// Angles are stored in tenths of a degree.
double ReadAngle(const TIniFile& ini, const char* key, double def, TSettingsReport& report) {
  CheckNumber(ini, Optionen, key, report);
  // The default has to be turned into tenths as well, since it takes the place of the stored
  // integer: 22.5 goes in as 225 and comes out as 22.5 again.
  return ini.ReadInteger(Optionen, L1(key), RoundHalfEven(def * 10)) / 10.0;
}

TToolHotkeys ReadHotkeys(const TIniFile& ini, int language, TSettingsReport& report) {
  const TToolHotkeys def = DefaultToolHotkeys(language);
  if (!ini.ValueExists(Optionen, QStringLiteral("Hotkeys"))) return def;
  const QString value = ini.ReadString(Optionen, QStringLiteral("Hotkeys"), QString());
  // A short string is refused as a whole, because the position of a character decides its tool and
  // the loop below reads all ToolHotkeyCount positions. Characters beyond that count are ignored.
  if (value.size() < ToolHotkeyCount) {
    report << QStringLiteral(
                  "[Optionen] Hotkeys: \"%1\" has fewer than %2 characters; the "
                  "default keys are used")
                  .arg(value)
                  .arg(ToolHotkeyCount);
    return def;
  }
  TToolHotkeys keys{};
  for (int i = 0; i < ToolHotkeyCount; ++i) keys[i] = value[i] == '_' ? QChar() : value[i];
  return keys;
}

}  // namespace

QString DataFolderFrom(const QString& userAppData, const QString& programFolder) {
  const QString base = userAppData.isEmpty() ? programFolder : userAppData;
  // The slash is added to the base only, as DataSubFolder brings its own. The result therefore
  // ends with "/", which DefaultMainSettings needs when it appends a folder name.
  return WithTrailingSlash(base) + L1(DataSubFolder);
}

QString DataFolder() { return DataFolderFrom(UserAppDataFolder(), ProgramFolder()); }

QString DocumentsFolder() {
  const QString documents = UserDocumentsFolder();
  return documents.isEmpty() ? ProgramFolder() : documents;
}

bool EnsureDataFolder(const QString& dataFolder, TSettingsReport& report) {
  const QFileInfo info(dataFolder);
  if (info.isDir()) return true;
  // Something that exists here is not a folder, for example a file of the same name, so creating
  // the folder is not even tried. mkpath also makes missing parent folders.
  if (info.exists() || !QDir().mkpath(dataFolder)) {
    report << QStringLiteral("The data folder %1 could not be created; settings will not be saved")
                  .arg(QDir::toNativeSeparators(dataFolder));
    return false;
  }
  return true;
}

TToolHotkeys DefaultToolHotkeys(int languageNumber) {
  // The two strings differ only at index 1 (track) and index 8 (text), where T and L change
  // places. Both must keep at least ToolHotkeyCount characters, because the loop indexes them
  // without looking for the end.
  const char* keys = languageNumber == 1 ? "ZTPSRQFNLCAXMVO" : "ZLPSRQFNTCAXMVO";
  TToolHotkeys out{};
  for (int i = 0; i < ToolHotkeyCount; ++i) out[i] = QChar::fromLatin1(keys[i]);
  return out;
}

TMainSettings DefaultMainSettings(const TSettingsEnvironment& env) {
  TMainSettings s;
  s.ToolHotkeys = DefaultToolHotkeys(env.LanguageNumber);
  // Only the last folders get a start value. The fixed ones stay empty, which means that none is
  // set.
  for (const TFolderKey& k : FolderKeys) s.*k.LastField = env.DocumentsFolder;
  s.MacroFolder = env.SettingsFolder + QStringLiteral("Makros");
  return s;
}

TMainSettings LoadMainSettings(const TIniFile& ini, const TSettingsEnvironment& env,
                               TSettingsReport& report) {
  for (const QString& problem : ini.Problems())
    report << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(ini.FileName()), problem);

  TMainSettings s = DefaultMainSettings(env);
  // An untouched copy of the defaults, so that the steps below can fall back on them however much
  // of s is already overwritten.
  const TMainSettings def = s;

  CheckBool(ini, Window, "WindowMax", report);
  s.WindowMax = ini.ReadBool(Window, QStringLiteral("WindowMax"), def.WindowMax);
  const std::pair<const char*, int TMainSettings::*> bounds[] = {
      {"WindowX", &TMainSettings::WindowX},
      {"WindowY", &TMainSettings::WindowY},
      {"WindowW", &TMainSettings::WindowW},
      {"WindowH", &TMainSettings::WindowH}};
  for (const auto& [key, field] : bounds) {
    CheckNumber(ini, Window, key, report);
    s.*field = ini.ReadInteger(Window, L1(key), def.*field);
  }

  for (const TBoolKey& k : BoolKeys) {
    CheckBool(ini, L1(k.Section), k.Key, report);
    s.*k.Field = ini.ReadBool(L1(k.Section), L1(k.Key), def.*k.Field);
  }
  for (const TIntKey& k : IntKeys) {
    CheckNumber(ini, L1(k.Section), k.Key, report);
    s.*k.Field = ini.ReadInteger(L1(k.Section), L1(k.Key), def.*k.Field);
  }
  for (const TRangedKey& k : RangedKeys) {
    CheckNumber(ini, Optionen, k.Key, report);
    // Text that is not a number gives the default here, and the defaults lie within their ranges,
    // so such a value is reported once by CheckNumber and not a second time as out of range.
    const int value = ini.ReadInteger(Optionen, L1(k.Key), def.*k.Field);
    if (value < k.Min || value > k.Max) {
      report << QStringLiteral("[Optionen] %1: %2 is out of range; the default %3 is used")
                    .arg(L1(k.Key))
                    .arg(value)
                    .arg(def.*k.Field);
      s.*k.Field = def.*k.Field;
    } else {
      s.*k.Field = value;
    }
  }
  s.RotationAngle = ReadAngle(ini, "RotWinkel", def.RotationAngle, report);
  s.UserRotationAngle = ReadAngle(ini, "UserRotWinkel", def.UserRotationAngle, report);
  s.ToolHotkeys = ReadHotkeys(ini, env.LanguageNumber, report);

  for (const TFolderKey& k : FolderKeys) {
    s.*k.FixedField = ini.ReadString(Ordner, L1(k.Fixed), QString());
    // With a fixed folder set, the "_Last" key is not read at all: every start begins in the fixed
    // folder, wherever the previous session ended. Without one, the last folder is taken, or the
    // documents folder when that key is missing too.
    s.*k.LastField = (s.*k.FixedField).isEmpty()
                         ? ini.ReadString(Ordner, L1(k.Last), def.*k.LastField)
                         : s.*k.FixedField;
  }
  s.MacroFolder = ini.ReadString(Ordner, QStringLiteral("Makro"), def.MacroFolder);
  // The macro folder may have been moved or deleted since the last run. The default then takes its
  // place without a report, and SaveMainSettings writes that default back unless the field has
  // changed by then. Whether the default folder exists is not checked here.
  if (!QFileInfo(s.MacroFolder).isDir()) s.MacroFolder = def.MacroFolder;
  s.SelectedMacroPath = ini.ReadString(Ordner, QStringLiteral("MakroOrdner"), QString());

  // Oldest first, each on top of the ones before, so that "MRU0" ends on top.
  for (int i = MruReadCount - 1; i >= 0; --i) {
    const QString key = QStringLiteral("MRU%1").arg(i);
    // Gaps are closed: with only "MRU0" and "MRU2" present the list gets two entries, which are
    // stored as "MRU0" and "MRU1" at the next save.
    if (ini.ValueExists(Mru, key)) s.MRUList.prepend(ini.ReadString(Mru, key, QString()));
  }

  for (int i = 0; i < static_cast<int>(s.GridHotkeys.size()); ++i) {
    // The keys count from 1 and the array from 0, so key "1" fills GridHotkeys[0]. The byte array
    // needs a name of its own, since constData() points into it and is used on both lines below.
    const QByteArray key = QByteArray::number(i + 1);
    CheckNumber(ini, RasterHotkeys, key.constData(), report);
    s.GridHotkeys[i] = ini.ReadInteger(RasterHotkeys, L1(key.constData()), def.GridHotkeys[i]);
  }
  return s;
}

bool SaveMainSettings(TIniFile& ini, const TMainSettings& s, TSettingsReport& report) {
  // Everything up to EndUpdate belongs to one batch. A return added in between would leave the
  // batch open and its outcome unchecked.
  ini.BeginUpdate();
  ini.WriteBool(Window, QStringLiteral("WindowMax"), s.WindowMax);
  // A maximised window keeps the bounds it had in the normal state.
  if (!s.WindowMax) {
    ini.WriteInteger(Window, QStringLiteral("WindowX"), s.WindowX);
    ini.WriteInteger(Window, QStringLiteral("WindowY"), s.WindowY);
    ini.WriteInteger(Window, QStringLiteral("WindowW"), s.WindowW);
    ini.WriteInteger(Window, QStringLiteral("WindowH"), s.WindowH);
  }
  for (const TBoolKey& k : BoolKeys) ini.WriteBool(L1(k.Section), L1(k.Key), s.*k.Field);
  for (const TIntKey& k : IntKeys) ini.WriteInteger(L1(k.Section), L1(k.Key), s.*k.Field);
  for (const TRangedKey& k : RangedKeys) ini.WriteInteger(Optionen, L1(k.Key), s.*k.Field);
  // The counterpart of ReadAngle: 22.5 is written as 225. Anything finer than a tenth of a degree
  // is lost, so 22.54 also becomes 225.
  ini.WriteInteger(Optionen, QStringLiteral("RotWinkel"), RoundHalfEven(s.RotationAngle * 10));
  ini.WriteInteger(Optionen, QStringLiteral("UserRotWinkel"),
                   RoundHalfEven(s.UserRotationAngle * 10));
  QString hotkeys;
  // The placeholder keeps each key at its position. If a tool without a key were left out, the
  // following keys would move up by one and the string would be too short for ReadHotkeys, which
  // would then drop all of them for the defaults.
  for (QChar c : s.ToolHotkeys) hotkeys += c.isNull() ? QChar('_') : c;
  ini.WriteString(Optionen, QStringLiteral("Hotkeys"), hotkeys);

  for (const TFolderKey& k : FolderKeys) {
    ini.WriteString(Ordner, L1(k.Fixed), s.*k.FixedField);
    // Written even when a fixed folder overrules it, so that there is a folder to start from once
    // the fixed one is cleared.
    ini.WriteString(Ordner, L1(k.Last), s.*k.LastField);
  }
  ini.WriteString(Ordner, QStringLiteral("Makro"), s.MacroFolder);
  ini.WriteString(Ordner, QStringLiteral("MakroOrdner"), s.SelectedMacroPath);

  // Without this, a list that has become shorter would leave old entries behind: after going from
  // three files to one, "MRU1" and "MRU2" would still be there and be read at the next start.
  ini.EraseSection(Mru);
  for (int i = 0; i < s.MRUList.size(); ++i)
    ini.WriteString(Mru, QStringLiteral("MRU%1").arg(i), s.MRUList[i]);

  for (int i = 0; i < static_cast<int>(s.GridHotkeys.size()); ++i)
    ini.WriteInteger(RasterHotkeys, QString::number(i + 1), s.GridHotkeys[i]);

  // The single write calls are not checked one by one; a failure shows up here, and LastWriteError
  // gives the reason for the report.
  if (!ini.EndUpdate()) {
    report << QStringLiteral("The settings could not be saved: %1").arg(ini.LastWriteError());
    return false;
  }
  return true;
}

TExportBitmapSettings LoadExportBitmapSettings(const TIniFile& ini) {
  TExportBitmapSettings s;
  // Each field hands in its own initial value as the default, so a missing key leaves it as the
  // struct sets it. Nothing is reported here, unlike in LoadMainSettings.
  s.Dpi = ini.ReadInteger(Optionen, QStringLiteral("ExportBitmapDPI"), s.Dpi);
  s.Color = ini.ReadBool(Optionen, QStringLiteral("ExportBitmapFarbe"), s.Color);
  return s;
}

// These two keys share [Optionen] with the main settings but are in none of the tables, and
// SaveMainSettings does not erase that section, so neither save writes the other's keys. A failure
// is told only by the return value.
bool SaveExportBitmapSettings(TIniFile& ini, const TExportBitmapSettings& s) {
  ini.BeginUpdate();
  ini.WriteInteger(Optionen, QStringLiteral("ExportBitmapDPI"), s.Dpi);
  ini.WriteBool(Optionen, QStringLiteral("ExportBitmapFarbe"), s.Color);
  return ini.EndUpdate();
}

TPrintCorrection LoadPrintCorrection(const TIniFile& ini) {
  TPrintCorrection c;
  // The integers stand for factors times 1,000,000: a stored 1002500 means 1.0025, and a missing
  // key gives 1000000, which is no correction. The conversion is left to the caller.
  c.X = ini.ReadInteger(QStringLiteral("PRINT_CORRECTION"), QStringLiteral("X"), c.X);
  c.Y = ini.ReadInteger(QStringLiteral("PRINT_CORRECTION"), QStringLiteral("Y"), c.Y);
  return c;
}

bool SavePrintCorrection(TIniFile& ini, const TPrintCorrection& c) {
  ini.BeginUpdate();
  ini.WriteInteger(QStringLiteral("PRINT_CORRECTION"), QStringLiteral("X"), c.X);
  ini.WriteInteger(QStringLiteral("PRINT_CORRECTION"), QStringLiteral("Y"), c.Y);
  return ini.EndUpdate();
}
