#pragma once
// The Gerber export: the current board into up to eleven files, one per
// output kind (copper layers, silkscreens, outline, solder and SMD masks).
// Widget-free: the export dialog fills TGerberExportOptions, answers the
// overwrite question through a function and shows the log and the error.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "model/context.h"
#include "model/objekt.h"
#include "production/gerber/gerber_file.h"

// Output kinds, in the order they are written.
enum : uint8_t {
  GerberK1 = 1,    // copper top
  GerberK2 = 2,    // copper bottom
  GerberB1 = 3,    // silkscreen top
  GerberB2 = 4,    // silkscreen bottom
  GerberI1 = 5,    // inner copper 1
  GerberI2 = 6,    // inner copper 2
  GerberU = 7,     // outline
  GerberLS1 = 8,   // solder mask top
  GerberLS2 = 9,   // solder mask bottom
  GerberSMD1 = 10, // SMD mask top
  GerberSMD2 = 11, // SMD mask bottom
};
inline constexpr int GerberKindCount = 11;

enum class TGerberContent : uint8_t { Copper, Objects, SolderMask, SmdMask };

struct TGerberKindInfo {
  uint8_t Layer;
  const char* LayerName;      // written into the file's %LN
  const char* SuffixKey;      // key in settings section "Gerber"
  const char* DefaultSuffix;  // file-name suffix without a setting
  TGerberContent Content;
};
// kind 1..11.
const TGerberKindInfo& GerberKindInfo(int kind);

// What the dialog's controls say. Arrays are indexed by kind 1..11.
struct TGerberExportOptions {
  std::array<bool, GerberKindCount + 1> Kinds{};        // CB_K1 … CB_SMD2
  QString Folder;                                        // L_Dir
  std::array<QString, GerberKindCount + 1> FileNames{};  // E_K1 …: prefix + suffix
  bool Spiegeln = false;              // mirror in x
  bool Rahmen = false;                // board frame
  bool BohrungenFreistanzen = false;  // punch drill holes into copper
  bool BohrungenKoernen = false;      // only a 0.3 mm centre mark
  bool LS_Invertiert = false;         // solder masks as a negative
  bool LS_LA = true;                  // pad openings, enlarged by SE_LS_LA mm
  double SE_LS_LA = 0.30;
  bool LS_SMD = true;                 // SMD pad openings
  double SE_LS_SMD = 0.10;
  bool LS_Sonstige = true;            // other openings
  double SE_LS_Sonstige = 0.10;
  bool SMD_Invertiert = false;        // SMD masks as a negative
  double SE_SMD = 0.0;                // change of SMD-mask openings, mm, may be negative
  int Language = 1;                   // 2 French, else English
};

// Each kind's file name: prefix + suffix.
void SetGerberFileNames(TGerberExportOptions& o, const QString& prefix,
                        const std::array<QString, GerberKindCount + 1>& suffixes);
std::array<QString, GerberKindCount + 1> DefaultGerberSuffixes();

// Which kinds have anything to write on this board (the dialog enables only those).
std::array<bool, GerberKindCount + 1> GerberKindsAvailable(const TContext& ctx, const TObjektList& list);

// True: replace the file. Null: replace without asking.
using TGerberConfirmFn = std::function<bool(const QString& path, const QString& question)>;

QString GerberOverwriteQuestion(const QString& path, int language);
QString GerberFolderMissingMessage(const QString& folder, int language);

struct TGerberExportResult {
  bool FolderMissing = false;  // nothing written; Error holds the message
  bool Failed = false;         // a file could not be written; the run stopped there
  QString Error;
  int FileCount = 0;
  QStringList Files;  // written, in order
};

// Saves one finished writer; the default is TGerberFile::SaveFile. A seam for
// other targets (and for tests that need a write to fail or throw).
using TGerberSaveFn = std::function<bool(const TGerberFile& g, QString& error)>;

// Writes every checked kind into o.Folder. The board is shifted to the
// manufacturing origin meanwhile and always put back, also when a write fails
// or something throws (which then propagates). log gets the run's lines.
// The overwrite questions are all asked before the board moves, so that no
// nested event loop can save or paint a displaced board.
TGerberExportResult GerberExportAll(TContext& ctx, TObjektList& list, const TGerberExportOptions& o,
                                    const TGerberConfirmFn& confirm, QStringList& log,
                                    const QDateTime& now = QDateTime::currentDateTime(),
                                    const TGerberSaveFn& save = {});

// The lines of one kind into a fresh writer, without saving; the caller has
// shifted the board (camOrigin as GetCamOrigin gives it).
void BuildGerberLayer(const TContext& ctx, TObjektList& list, const TGerberExportOptions& o, int kind,
                      TIntPoint camOrigin, TGerberFile& g);

// SMD-mask change of one pad: a reduction stops where a side of the opening
// reaches 500 units.
int32_t SmdMaskAmount(double seSmdMm, double width, double height);
