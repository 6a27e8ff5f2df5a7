#pragma once
// The main window's keys of the settings file "KORVANE60.INI" and the folders
// the program works in. The main window reads everything once at start into a
// TMainSettings and writes it back once at close; between the two the
// program's state, not the file, is the truth.
//
// Reading never fails: a missing file or key gives the default below, and a
// value that would break the program (a colour scheme past the four, a hotkey
// string too short, ...) gives the default too. Everything that was skipped is
// added to a report (plain text lines for the log or a message box).

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TIniFile;

using TSettingsReport = QStringList;

inline constexpr const char* SettingsFileName = "KORVANE60.INI";
inline constexpr const char* DataSubFolder = "Korvane60/";

// The data folder: the user's application-data folder (or, when the desktop
// reports none, the program folder) followed by "Korvane60/".
QString DataFolder();
// The same rule on given folders, for tests.
QString DataFolderFrom(const QString& userAppData, const QString& programFolder);
// The user's documents folder, or the program folder when there is none.
QString DocumentsFolder();
// Creates the data folder when it is missing, so that the settings can be
// written at close. Returns false (and reports) when it cannot be made.
bool EnsureDataFolder(const QString& dataFolder, TSettingsReport& report);

// What the defaults depend on.
struct TSettingsEnvironment {
  int LanguageNumber = 0;   // the hotkey default differs in English
  QString SettingsFolder;   // DataFolder(); ends with "/"
  QString DocumentsFolder;  // DocumentsFolder(); ends with "/"
};

inline constexpr int ToolHotkeyCount = 15;
// One key per tool, in this order: zoom, track, pad, SMD pad, circle,
// rectangle, zone, special shapes, text, connection, autoroute, test,
// measure, photo view, solder mask. A null QChar is a tool without key
// (stored as "_").
using TToolHotkeys = std::array<QChar, ToolHotkeyCount>;
// The default keys: "ZTPSRQFNLCAXMVO" in English, "ZLPSRQFNTCAXMVO" otherwise.
TToolHotkeys DefaultToolHotkeys(int languageNumber);

// Every key that the main window reads at start and writes at close. The
// comment names the key; section names head each group.
struct TMainSettings {
  // [Window]. The bounds are those of the normal (not maximised) window; they
  // are written only when the window is not maximised at close.
  bool WindowMax = true;  // "WindowMax"
  int WindowX = 10;       // "WindowX"
  int WindowY = 10;       // "WindowY"
  int WindowW = 600;      // "WindowW"
  int WindowH = 400;      // "WindowH"

  // [Optionen]
  bool AutoSave = false;                // "AutoSave": AutoSaveTimer enabled
  int AutoSaveTime = 300000;            // "AutoSaveTime": interval in ms (> 0)
  int Farbschema = 0;                   // "Farbschema": 0 built-in, 1..3 user schemes
  bool ShowBoardMap = false;            // "PlatinenZoom"
  int UndoDepth = 50;                   // "Undo" (>= 0)
  int CopperThickness = 35;             // "Imax_CU", µm
  int TemperatureRise = 20;             // "Imax_DT", K
  bool PlaceMacrosAsComponents = true;  // "Bauteil": check box CB_Bauteil
  bool IdVisibleDefault = true;         // "BezSichtbarDefault"
  bool ValueVisibleDefault = true;      // "WertSichtbarDefault"
  int DrillHoleColor = 0;               // "BohrlochFarbe": 0 background, 1 white, 2 black
  bool BlinkTestEnabled = true;         // "BlinkTest"
  bool TestRubberBands = false;         // "TestLuftlinien"
  bool LimitTextHeight = false;         // "SchrifthoeheBegrenzen"
  bool FlipIdValueText = true;          // "BezWertFlip"
  bool OptimizeTracks = true;           // "TracksOptimieren"
  bool OriginTopLeft = false;           // "NullpunktOben"
  bool CtrlToCaptureSizes = true;       // "StrgZumFangen"
  bool DarkGroundPlanes = true;         // "AutoMasseDunkel"
  bool AllGroundPlanes = true;          // "AlleAutoMassen"
  bool CamOrigin = true;                // "CAM_Nullpunkt"
  bool CrosshairDiagonal = true;        // "FK_Diagonal"
  bool CrosshairTextBox = true;         // "FK_TextBox"
  bool CrosshairTextBig = false;        // "FK_TextBig"
  bool CrosshairTransparent = true;     // "FK_Transparent"
  bool CrosshairTextBlack = true;       // "FK_TextBlack"
  bool AutoUpdateOnStart = false;       // "AutoUpdate"
  TToolHotkeys ToolHotkeys = DefaultToolHotkeys(0);  // "Hotkeys": 15 characters
  bool Transparency = false;                         // "Transparent"
  bool ObjectSnapOn = true;                          // "Fang"
  int RubberBandMode = 0;                            // "Gummiband": 0, 1, 2
  int GridMarking = 4;                // "RasterMarkierung": 0, 2, 4, 5, 10 (others check no item)
  bool DotGrid = false;               // "Punktraster"
  bool GridVisible = true;            // "RasterSichtbar"
  double RotationAngle = 45.0;        // "RotWinkel" = degrees × 10
  double UserRotationAngle = 22.5;    // "UserRotWinkel" = degrees × 10
  bool UseMil = false;                // "MIL"
  int MacroPanelWidth = 176;          // "MakroBreite"
  int MacroPanelHeight = 350;         // "MakroHoehe"
  int ComponentPanelWidth = 124;      // "BauteileBreite"
  bool MacroPanelShown = true;        // "Makro"
  bool DrcPanelShown = false;         // "DRC"
  bool PropertiesPanelShown = false;  // "Eigenschaften"
  bool ComponentPanelShown = false;   // "Bauteile"
  bool SelectorPanelShown = false;    // "Selector"

  // [Settings]: sizes of new objects in units (0.1 µm).
  int32_t TrackWidth = 8000;         // "Track"
  int32_t PadOuterDiameter = 18000;  // "Circle1"
  int32_t PadDrillDiameter = 6000;   // "Circle2"
  int32_t SmdPadWidth = 9000;        // "SMDX"
  int32_t SmdPadHeight = 18000;      // "SMDY"

  // [Ordner]. Fixed folders are empty when none is set; a last folder starts
  // as its fixed folder when one is set, else as "..._Last" (default the
  // documents folder).
  QString LayoutFolder, GerberFolder, BitmapFolder, TemplateFolder,
      PltFolder;  // "Layout" ... "PLT"
  QString LastLayoutFolder, LastGerberFolder, LastBitmapFolder, LastTemplateFolder,
      LastPltFolder;          // "Layout_Last" ... "PLT_Last"
  bool EqualFolders = true;   // "EqualDir"
  QString MacroFolder;        // "Makro": settings folder + "Makros" when missing or gone
  QString SelectedMacroPath;  // "MakroOrdner"

  // [MRU]: recent files, newest first. At start "MRU0".."MRU3" are read (the
  // ones present); at close the section is erased and every entry is written.
  QStringList MRUList;

  // [RasterHotkeys] "1".."9": GridTag numbers of the number keys.
  std::array<int32_t, 9> GridHotkeys{10002545, 10001275, 10006354, 10031753, 10158752,
                                     20793754, 23968753, 10001005, 10000105};
};

// All defaults for an environment (no file).
TMainSettings DefaultMainSettings(const TSettingsEnvironment& env);
// Reads every key above; never fails.
TMainSettings LoadMainSettings(const TIniFile& ini, const TSettingsEnvironment& env,
                               TSettingsReport& report);
// Writes every key above in one batch. Returns false (and reports) when the
// file could not be written; the old file is then left as it was.
bool SaveMainSettings(TIniFile& ini, const TMainSettings& s, TSettingsReport& report);

// [Optionen] "ExportBitmapDPI"/"ExportBitmapFarbe": read and written by the
// image export, not at close.
struct TExportBitmapSettings {
  int Dpi = 6;        // "ExportBitmapDPI"
  bool Color = true;  // "ExportBitmapFarbe"
};
TExportBitmapSettings LoadExportBitmapSettings(const TIniFile& ini);
bool SaveExportBitmapSettings(TIniFile& ini, const TExportBitmapSettings& s);

// [PRINT_CORRECTION] "X"/"Y": print correction factors × 1,000,000, read in
// the second start stage and written by the print calibration.
struct TPrintCorrection {
  int X = 1000000;
  int Y = 1000000;
};
TPrintCorrection LoadPrintCorrection(const TIniFile& ini);
bool SavePrintCorrection(TIniFile& ini, const TPrintCorrection& c);
