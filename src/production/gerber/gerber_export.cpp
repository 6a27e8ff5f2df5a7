/*
 * Writes the chosen Gerber kinds of a board as one file each. GerberExportAll checks the folder,
 * asks about existing files, shifts the board to the manufacturing origin, and then lets
 * BuildGerberLayer fill a fresh TGerberFile per kind before saving it. TLayerWriter does the
 * drawing, where order is meaning: later dark or clear shapes cover earlier ones. Kinds count from
 * 1, so slot 0 of the per-kind arrays is unused.
 */
#include "production/gerber/gerber_export.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "model/cam_origin.h"
#include "model/layer_tests.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "production/gerber/gerber_objekte.h"

namespace {

// Row k - 1 describes kind k, so the rows must stay in the order of the kind constants. The mask
// kinds name a copper layer because they are drawn from the objects lying there; Content decides
// which of them appear and how.
constexpr TGerberKindInfo KindTable[GerberKindCount] = {
    {LayerC1, "COPPER_TOP", "K1", "_copper_top.gbr", TGerberContent::Copper},
    {LayerC2, "COPPER_BOTTOM", "K2", "_copper_bottom.gbr", TGerberContent::Copper},
    {LayerS1, "SILK_TOP", "B1", "_silk_top.gbr", TGerberContent::Objects},
    {LayerS2, "SILK_BOTTOM", "B2", "_silk_bottom.gbr", TGerberContent::Objects},
    {LayerI1, "COPPER_INNER1", "I1", "_copper_inner1.gbr", TGerberContent::Copper},
    {LayerI2, "COPPER_INNER2", "I2", "_copper_inner2.gbr", TGerberContent::Copper},
    {LayerOutline, "OUTLINE", "U", "_outline.gbr", TGerberContent::Objects},
    {LayerC1, "SOLDERMASK_TOP", "LS1", "_soldermask_top.gbr", TGerberContent::SolderMask},
    {LayerC2, "SOLDERMASK_BOTTOM", "LS2", "_soldermask_bottom.gbr", TGerberContent::SolderMask},
    {LayerC1, "SMDMASK_TOP", "SMD1", "_smdmask_top.gbr", TGerberContent::SmdMask},
    {LayerC2, "SMDMASK_BOTTOM", "SMD2", "_smdmask_bottom.gbr", TGerberContent::SmdMask},
};

// Centre marks are flashed with this radius instead of the drill's.
constexpr int32_t CentreMarkRadius = 1500;
// Smallest side an SMD-mask reduction leaves.
constexpr int32_t MinSmdMaskSide = 500;

// With 10000 units to the millimetre, 0.1 mm gives 1000.
int32_t MmToUnits(double mm) { return RoundHalfEven(mm * UnitsPerMm); }

// One export file: the board, the options and the writer it goes into.
struct TLayerWriter {
  const TContext& ctx;
  TObjektList& list;
  const TGerberExportOptions& o;
  // Subtracted from the board rectangle, which is computed from the board's size and not taken
  // from the list.
  TIntPoint cam;
  uint8_t layer;
  TGerberFile& g;

  bool OnLayer(const TObjekt& p) const { return ObjektOnLayer(ctx, p, layer); }

  // Output coordinates: YOffset is not added.
  void BoardRectangle() {
    // The path returns to its first corner, so it is closed both as a drawn frame and as a filled
    // region.
    const int32_t w = ctx.BoardWidth, h = ctx.BoardHeight, ox = cam.X, oy = cam.Y;
    g.MoveTo(-ox, -oy);
    g.LineTo(w - ox, -oy);
    g.LineTo(w - ox, -h - oy);
    g.LineTo(-ox, -h - oy);
    g.LineTo(-ox, -oy);
  }

  void DarkBoard() {
    g.BeginRegion();
    BoardRectangle();
    g.EndRegion();
  }

  // The clearance pass erases and the other pass draws. An object with a clearance of 2000 is
  // first cleared 2000 wider on each side, then drawn at its own size, leaving a 0.2 mm gap to the
  // plane. Without clearance nothing is cleared around it and it joins the plane. Cut-outs take
  // part in the clearance pass alone.
  void WriteObjekte(bool clearancePass) {
    for (TObjektPtr& p : list) {
      if (!OnLayer(*p) || IsMaskOnlyZone(*p)) continue;
      if (!clearancePass) {
        if (!p->Cutout) AddObjekt(ctx, g, *p, 0, false);
      } else if (p->Cutout) {
        AddObjekt(ctx, g, *p, 0, true);  // a cut-out clears exactly its own area
      } else if (p->Clearance > 0) {
        AddObjekt(ctx, g, *p, p->Clearance, true);
      }
    }
  }

  // Has to run after the clearance pass and back in dark polarity, since it puts copper into the
  // gaps just cleared. A Thermal flag on other kinds of object has no effect.
  void WriteThermals() {
    for (TObjektPtr& p : list) {
      if (!p->Thermal || !OnLayer(*p)) continue;
      if (p->Kind == PAD) AddPadThermal(g, *p, layer);
      if (p->Kind == SMDPAD) AddSmdThermal(ctx, g, *p);
    }
  }

  void WritePunchHoles() {
    g.BeginPunchLayer();
    for (TObjektPtr& p : list) {
      if (p->Kind != PAD || !OnLayer(*p)) continue;
      TPadInfo info;
      GetPadInfo(*p, info);
      // A pad without a drill gets no punch: a centre mark would clear copper
      // that is never drilled, and a zero-size flash is no mark at all.
      if (RoundHalfEven(info.DrillRadius) <= 0) continue;
      g.MoveTo(RoundHalfEven(info.X), RoundHalfEven(double(ctx.BoardHeight) + info.Y));
      // A centre mark gets the same size for every drill: 1500 doubled is 3000. Doubling comes
      // before rounding, so a radius of 400.5 gives 801 and not 800.
      const double r = o.BohrungenKoernen ? CentreMarkRadius : info.DrillRadius;
      g.SetPenwidth(RoundHalfEven(2 * r));
      g.Flash();
    }
  }

  // Fills the board and leaves the polarity clear, so the objects the mask writers add next become
  // openings. Neither of them switches back.
  void Negative() {
    DarkBoard();
    g.ClearPolarity();
  }

  void WriteSolderMask() {
    if (o.LS_Invertiert) Negative();
    for (TObjektPtr& p : list) {
      // Mask-only zones are held back for the second loop, which draws them at their own size,
      // whatever their SolderMask flag and the three LS switches say.
      if (!OnLayer(*p) || !p->SolderMask || p->Cutout || IsMaskOnlyZone(*p)) continue;
      if (p->Kind == PAD) {
        // The setting is in millimetres and applies to each side: 0.1 adds 1000 units all round.
        if (o.LS_LA) AddObjekt(ctx, g, *p, MmToUnits(o.SE_LS_LA), false);
      } else if (p->Kind == SMDPAD) {
        if (o.LS_SMD) AddObjekt(ctx, g, *p, MmToUnits(o.SE_LS_SMD), false);
      } else if (o.LS_Sonstige) {
        AddObjekt(ctx, g, *p, MmToUnits(o.SE_LS_Sonstige), false);
      }
    }
    for (TObjektPtr& p : list)
      if (OnLayer(*p) && IsMaskOnlyZone(*p)) AddRegion(g, *p);
  }

  void WriteSmdMask() {
    if (o.SMD_Invertiert) Negative();
    for (TObjektPtr& p : list) {
      if (p->Kind != SMDPAD || p->Cutout || !OnLayer(*p)) continue;
      // The amount is worked out per pad, because a reduction that suits a large pad may exceed
      // what a small one can give.
      AddObjekt(ctx, g, *p, SmdMaskAmount(o.SE_SMD, p->Size.X, p->Size.Y), false);
    }
  }

  // The order builds the result: fill the board, clear the gaps, add thermals, draw the copper,
  // punch the holes. Punching earlier would let the copper cover the holes again. IsValidLayer
  // comes first because layer indexes AutoGroundPlane.
  void WriteCopper() {
    if (IsValidLayer(layer) && ctx.AutoGroundPlane[layer]) {
      DarkBoard();
      g.ClearPolarity();
      WriteObjekte(true);
      g.DarkPolarity();
      WriteThermals();
    }
    WriteObjekte(false);
    if (o.BohrungenFreistanzen) WritePunchHoles();
  }
};

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The folder with one trailing separator.
QString FolderPath(const QString& folder) {
  // An empty folder stays empty; a separator added to it would point to the root directory.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

// Appends the count line when the run ends, however it ends.
class TCountLine {
 public:
  // Keeps references, so log and result must outlive it, and the destructor sees the count as it
  // stands at the end of the run, not at construction.
  TCountLine(QStringList& log, const TGerberExportResult& r, int language)
      : log_(log), r_(r), language_(language) {}
  ~TCountLine() {
    log_.append(QString::number(r_.FileCount) +
                (language_ == 2 ? QStringLiteral(" fichiers créés.") : QStringLiteral(" files created.")));
  }
  // A copy would append the line a second time.
  TCountLine(const TCountLine&) = delete;
  TCountLine& operator=(const TCountLine&) = delete;

 private:
  QStringList& log_;
  const TGerberExportResult& r_;
  int language_;
};

}  // namespace

const TGerberKindInfo& GerberKindInfo(int kind) {
  // A kind out of range falls back to the first one, so the index below stays inside the table: 0
  // and 12 both give row 0.
  if (kind < 1 || kind > GerberKindCount) kind = 1;
  return KindTable[kind - 1];
}

std::array<QString, GerberKindCount + 1> DefaultGerberSuffixes() {
  std::array<QString, GerberKindCount + 1> s{};
  for (int k = 1; k <= GerberKindCount; ++k) s[k] = QString::fromLatin1(KindTable[k - 1].DefaultSuffix);
  return s;
}

// Prefix and suffix are joined as they are: "board" and "_copper_top.gbr" give
// "board_copper_top.gbr". The folder is added at export.
void SetGerberFileNames(TGerberExportOptions& o, const QString& prefix,
                        const std::array<QString, GerberKindCount + 1>& suffixes) {
  for (int k = 1; k <= GerberKindCount; ++k) o.FileNames[k] = prefix + suffixes[k];
}

// One matching object is enough to make a kind available. Cut-outs count too, although some kinds
// draw nothing for them.
std::array<bool, GerberKindCount + 1> GerberKindsAvailable(const TContext& ctx, const TObjektList& list) {
  std::array<bool, GerberKindCount + 1> a{};
  for (const TObjektPtr& p : list) {
    // Stops at GerberU because the mask rows repeat the copper layers; layer alone would mark them
    // available without any mask object.
    for (int k = GerberK1; k <= GerberU; ++k)
      if (ObjektOnLayer(ctx, *p, KindTable[k - 1].Layer)) a[k] = true;
    if (p->SolderMask && ObjektOnLayer(ctx, *p, LayerC1)) a[GerberLS1] = true;
    if (p->SolderMask && ObjektOnLayer(ctx, *p, LayerC2)) a[GerberLS2] = true;
    if (p->Kind == SMDPAD && p->Layer == LayerC1) a[GerberSMD1] = true;
    if (p->Kind == SMDPAD && p->Layer == LayerC2) a[GerberSMD2] = true;
  }
  return a;
}

QString GerberOverwriteQuestion(const QString& path, int language) {
  if (language == 2)
    return QStringLiteral("Le fichier ") + Quoted(path) + QStringLiteral(" existe déja.\r\rDoit on écrire par dessus ?");
  return QStringLiteral("The file ") + Quoted(path) + QStringLiteral(" already exists.\r\rOverwrite?");
}

QString GerberFolderMissingMessage(const QString& folder, int language) {
  if (language == 2)
    return QStringLiteral("Le répertoire: ") + Quoted(folder) +
           QStringLiteral(" n’existe pas.\r\rSélectionnez s’il vous plait un autre répertoire de sortie.");
  return QStringLiteral("The directory: ") + Quoted(folder) +
         QStringLiteral(" does not exist.\r\rPlease select a new output folder.");
}

// The amount is per side, and a reduction is limited so that the shorter side keeps 500 units. For
// -0.1 mm and a pad of 2000 x 1500, a starts at -1000; the width test makes it -750, and the
// height test, using that value, -500. The result is 1000 x 500. Zero and positive amounts pass
// unchanged.
int32_t SmdMaskAmount(double seSmdMm, double width, double height) {
  int32_t a = MmToUnits(seSmdMm);
  if (a < 0) {
    if (2.0 * a + width <= MinSmdMaskSide) a = -RoundHalfEven((width - MinSmdMaskSide) / 2);
    if (2.0 * a + height <= MinSmdMaskSide) a = -RoundHalfEven((height - MinSmdMaskSide) / 2);
  }
  return a;
}

// Expects the list already shifted and camOrigin to be the origin of that shift.
void BuildGerberLayer(const TContext& ctx, TObjektList& list, const TGerberExportOptions& o, int kind,
                      TIntPoint camOrigin, TGerberFile& g) {
  const TGerberKindInfo& info = GerberKindInfo(kind);
  g.Mirror = o.Spiegeln;
  // The same axis as for drilling from the bottom: x becomes -x when measured from the
  // manufacturing origin, otherwise BoardWidth - x.
  g.MirrorAxis = ctx.CamOrigin ? 0 : ctx.BoardWidth;
  g.YOffset = ctx.BoardHeight;
  g.WriteHeader(info.LayerName);
  TLayerWriter w{ctx, list, o, camOrigin, info.Layer, g};
  if (o.Rahmen) {
    g.SetPenwidth(20);
    w.BoardRectangle();
  }
  switch (info.Content) {
    case TGerberContent::Copper: w.WriteCopper(); break;
    case TGerberContent::SolderMask: w.WriteSolderMask(); break;
    case TGerberContent::SmdMask: w.WriteSmdMask(); break;
    case TGerberContent::Objects: w.WriteObjekte(false); break;
  }
}

TGerberExportResult GerberExportAll(TContext& ctx, TObjektList& list, const TGerberExportOptions& o,
                                    const TGerberConfirmFn& confirm, QStringList& log,
                                    const QDateTime& now, const TGerberSaveFn& save) {
  TGerberExportResult r;
  // Checked first, so a missing folder leaves the log as it was and asks no questions.
  if (!QFileInfo(o.Folder).isDir()) {
    r.FolderMissing = true;
    r.Error = GerberFolderMissingMessage(o.Folder, o.Language);
    return r;
  }
  const QString folder = FolderPath(o.Folder);
  const QLocale loc = QLocale::system();
  log.append(QString());
  log.append(loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
             loc.toString(now.time(), QLocale::LongFormat));
  log.append(QString(48, QLatin1Char('-')));

  // Declared after the folder check, so a missing folder gets no count line, while a failed save
  // does.
  TCountLine countLine(log, r, o.Language);
  // Cancel skips a kind: not written, not logged, not counted.
  std::array<bool, GerberKindCount + 1> write{};
  // All questions are asked before the shift, so the board is in its normal place while confirm
  // waits for an answer. Without a confirm function, existing files are overwritten.
  for (int k = 1; k <= GerberKindCount; ++k) {
    if (!o.Kinds[k]) continue;
    const QString path = folder + o.FileNames[k];
    write[k] = !QFileInfo::exists(path) || !confirm || confirm(path, GerberOverwriteQuestion(path, o.Language));
  }

  // Stays in force over all files and ends with the function, also after a failed save.
  TCamOriginShift shift(ctx, list);
  const TIntPoint cam = GetCamOrigin(ctx);
  for (int k = 1; k <= GerberKindCount; ++k) {
    if (!write[k]) continue;
    const QString path = folder + o.FileNames[k];
    // New for each kind, so no mirror setting, polarity or text carries over from the previous
    // file.
    TGerberFile g;
    g.FileName = path;
    BuildGerberLayer(ctx, list, o, k, cam, g);
    QString error;
    // The first failure ends the run; files saved before it stay. If the third of five fails,
    // Files holds two paths, FileCount is 2 and Failed is set.
    if (!(save ? save(g, error) : g.SaveFile(error))) {
      r.Failed = true;
      r.Error = error;
      break;
    }
    log.append(QStringLiteral("-> ") + path);
    r.Files.append(path);
    ++r.FileCount;
  }
  return r;
}
