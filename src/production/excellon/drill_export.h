#pragma once
// The board's holes as an Excellon drill file, and the drill list window's
// rows. The main window does the rest of the export around WriteDrillFile:
// the edit tool, the silkscreen warning, the options and save dialogs, and
// the remembered folder afterwards.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/context.h"
#include "model/objekt.h"
#include "production/excellon/excellon_file.h"

// Which way the board is drilled.
enum class TDrillSide : uint8_t {
  Top = 0,         // RB_Best: x as on the board
  Bottom = 1,      // RB_Kupfer: mirrored like the Gerber output
  BottomHpgl = 2,  // RB_Kupfer_HPGL: mirrored about the middle of the objects' extent
};

// What the drill dialog sets; it lives for the whole run.
struct TExcellonOptions {
  bool Bohrungen = true;  // CB_Bohrungen: simple drillings (pads without the via flag)
  bool Vias = true;       // CB_Vias: through-hole pads
  TDrillSide Side = TDrillSide::Top;
  // CB_Sortieren: shown, but the holes always come in drill-list order.
  bool Sortieren = true;
  TExcellonFormat Format;
};

// Section "Excellon" of the settings file: the unit and the syntax options as
// Booleans ("MM32", "MM33", "Zoll", "Zero", "Komma", "M71", "G90",
// "Kommentare"); the selection, the side and the sorting are not stored.
inline constexpr std::string_view ExcellonSettingsSection = "Excellon";
using TReadSettingBool = std::function<bool(std::string_view key, bool defaultValue)>;
using TWriteSettingBool = std::function<void(std::string_view key, bool value)>;
void ReadExcellonSettings(TExcellonOptions& options, const TReadSettingBool& read);
void WriteExcellonSettings(const TExcellonOptions& options, const TWriteSettingBool& write);

// The whole file text; false with a message when a hole lies beyond the
// range of the format. Every object is back in place on return.
bool BuildDrillFileText(TContext& ctx, TObjektList& list, const TExcellonOptions& options,
                        std::string& text, QString& error);
// Writes the file as a whole: on any failure nothing of the new file is left,
// an existing file stays as it was, error says why, and the board is
// unchanged.
bool WriteDrillFile(TContext& ctx, TObjektList& list, const TExcellonOptions& options,
                    const QString& fileName, QString& error);

// Save dialog of the drill file. The filter lists both cases: file names on
// Linux are case-sensitive.
inline constexpr std::string_view DrillFileDefaultSuffix = "drl";
QString DrillFileFilter(int language);

// Pads that carry a drill on a layer that is never drilled (the silkscreens).
int CountDrillsOnSilkscreen(const TObjektList& list);
// The notice about them, lines separated by a CR.
QString SilkscreenDrillsMessage(int count, int language);

// The drill list window: one line per tool ("  12 x  0.80 mm"), a line of
// dashes and the total.
QStringList DrillListLines(const TContext& ctx, const TObjektList& list, bool unplated, bool plated,
                           int language);
// Shown after the list went to the clipboard.
QString DrillListClipboardMessage(int language);
