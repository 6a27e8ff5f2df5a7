/*
 * Turns the board's holes, grouped by tool, into either the text of a drill file or the rows of
 * the drill list. Both paths start with CollectDrillHoles and have to end with FreeDrillHoles. For
 * the file, the tools go into the header first; then the board is shifted to the manufacturing
 * origin, each pad is placed, mirrored and range-checked, and the finished text is saved. The
 * dialog's unit and syntax options pass through the settings functions here as plain Booleans.
 */
#include "production/excellon/drill_export.h"

#include <QLocale>

#include "model/cam_origin.h"
#include "model/drill_list.h"
#include "model/layers.h"
#include "model/selection.h"
#include "model/types.h"

namespace {

// Any other number gets the English text.
bool French(int language) { return language == 2; }

// Where a hole lands in the file: measured from the lower-left corner (after
// the shift to the manufacturing origin), mirrored for drilling from below.
struct TDrillPlacement {
  const TContext& ctx;
  TDrillSide side;
  double left = 0;   // extent of all objects, for the HPGL-style mirror
  double right = 0;

  // Reads the pad's position at the time of the call, so the origin shift must already be in
  // force. With an extent from 100 to 900, the HPGL mirror takes x = 200 to 900 - 200 + 100 = 800.
  // A Y of -BoardHeight lands at 0. Rounding comes once, after mirroring.
  TIntPoint At(const TObjekt& pad) const {
    TPadInfo info;
    GetPadInfo(pad, info);
    double x = info.X;
    if (side == TDrillSide::Bottom)
      x = ctx.CamOrigin ? -x : ctx.BoardWidth - x;
    else if (side == TDrillSide::BottomHpgl)
      x = right - x + left;
    return {RoundHalfEven(x), RoundHalfEven(double(ctx.BoardHeight) + info.Y)};
  }
};

// These limits match the 99999 steps DrillCoordinateFits allows: steps of 0.01 mm give 999.99 mm,
// steps of 0.001 inch give 99.999 inch.
QString FormatRangeText(TDrillUnit unit) {
  switch (unit) {
    case TDrillUnit::Mm32: return QStringLiteral("999.99 mm");
    case TDrillUnit::Mm33: return QStringLiteral("999.999 mm");
    case TDrillUnit::Inch24: return QStringLiteral("99.999 inch");
  }
  return {};
}

// The position is the one in the file, after shift and mirroring, and is given in mm even for the
// inch format.
QString OutOfRangeMessage(TDrillUnit unit, TIntPoint at) {
  return QStringLiteral("The hole at x = %1 mm, y = %2 mm lies beyond the range of the drill "
                        "file's format (at most %3).")
      .arg(QString::number(at.X / double(UnitsPerMm), 'f', 2),
           QString::number(at.Y / double(UnitsPerMm), 'f', 2), FormatRangeText(unit));
}

// The drill list shows diameters in the user's unit, with the locale's
// decimal separator like every length the user reads.
QString DrillListDiameter(const TContext& ctx, int32_t d) {
  if (ctx.UseMil)
    return QString::number(RoundHalfEven(d / double(UnitsPerMil))) + QStringLiteral(" mil");
  // A diameter of 10500 units gives 105 hundredths, so whole is 1 and frac is 5; the padding below
  // makes that "05", for 1.05 mm instead of 1.5.
  const int32_t hundredths = RoundHalfEven(d / 100.0);
  const int32_t whole = hundredths / 100;
  const int32_t frac = hundredths % 100;
  QString s = QString::number(whole) + QLocale().decimalPoint() +
              QString::number(frac).rightJustified(2, QLatin1Char('0'));
  return s + QStringLiteral(" mm");
}

}  // namespace

void ReadExcellonSettings(TExcellonOptions& options, const TReadSettingBool& read) {
  TExcellonFormat& f = options.Format;
  // Like the radio buttons they feed: each one read as set selects its unit,
  // so a later key wins; inch is the start value.
  f.Unit = TDrillUnit::Inch24;
  if (read("MM32", false)) f.Unit = TDrillUnit::Mm32;
  if (read("MM33", false)) f.Unit = TDrillUnit::Mm33;
  // The default is true, so a reader that finds no unit key at all ends on inch, and so does one
  // that finds MM32 set but no Zoll.
  if (read("Zoll", true)) f.Unit = TDrillUnit::Inch24;
  f.LeadingZero = read("Zero", false);
  f.MitKomma = read("Komma", false);
  f.M71 = read("M71", false);
  f.NoG90 = read("G90", false);
  f.NoComments = read("Kommentare", false);
}

// Exactly one unit key is written as true, so reading them back gives the same unit. "G90" and
// "Kommentare" are stored in the suppressing sense: true means left out.
void WriteExcellonSettings(const TExcellonOptions& options, const TWriteSettingBool& write) {
  const TExcellonFormat& f = options.Format;
  write("MM32", f.Unit == TDrillUnit::Mm32);
  write("MM33", f.Unit == TDrillUnit::Mm33);
  write("Zoll", f.Unit == TDrillUnit::Inch24);
  write("Zero", f.LeadingZero);
  write("Komma", f.MitKomma);
  write("M71", f.M71);
  write("G90", f.NoG90);
  write("Kommentare", f.NoComments);
}

bool BuildDrillFileText(TContext& ctx, TObjektList& list, const TExcellonOptions& options,
                        std::string& text, QString& error) {
  TDrillTools tools =
      CollectDrillHoles(ctx, list, options.Bohrungen, options.Vias, false, false, DrillRoundNone);
  // Tool numbers are positions in this list plus one; the body loop must walk tools in the same
  // order to match the header.
  std::vector<int32_t> diameters;
  std::size_t holes = 0;
  for (const TDrillTool& t : tools) {
    diameters.push_back(t.Diameter);
    holes += t.Pads.size();
  }
  TExcellonFile file(options.Format);
  // Only an estimate; if it is too small, the string grows by itself.
  file.Reserve(256 + 16 * tools.size() + 24 * holes);
  file.WriteHeader(diameters);
  {
    // Lives in its own block, so the board is restored before the text is handed over, and also on
    // the early return.
    TCamOriginShift shift(ctx, list);
    TDrillPlacement place{ctx, options.Side};
    if (options.Side == TDrillSide::BottomHpgl) {
      // The mirror axis comes from the extent of all objects, even in a selection-only export. The
      // bounds are taken after the shift, so they share the pads' coordinates.
      const TScopedValue<bool> allObjekts(ctx.SelectedOnly, false);
      const TIntRect b = ListBounds(ctx, list);
      place.left = b.Left;
      place.right = b.Right;
    }
    file.BeginBody();
    for (std::size_t i = 0; i < tools.size(); ++i) {
      file.SelectTool(int(i) + 1);
      for (const TObjekt* pad : tools[i].Pads) {
        const TIntPoint at = place.At(*pad);
        if (!file.Hole(at.X, at.Y)) {
          error = OutOfRangeMessage(options.Format.Unit, at);
          // The early return skips the release further down. The caller's text is still untouched
          // here.
          FreeDrillHoles(tools);
          return false;
        }
      }
    }
    file.End();
  }
  FreeDrillHoles(tools);
  text = file.Text();
  return true;
}

bool WriteDrillFile(TContext& ctx, TObjektList& list, const TExcellonOptions& options,
                    const QString& fileName, QString& error) {
  // The whole text exists before the file is touched, and the board is back
  // in place by then: a failed write cannot leave it shifted.
  std::string text;
  if (!BuildDrillFileText(ctx, list, options, text, error)) return false;
  return SaveExcellonText(text, fileName, error);
}

QString DrillFileFilter(int language) {
  return French(language) ? QString::fromUtf8("Fichiers perçage (*.drl *.DRL)")
                          : QStringLiteral("Drill files (*.drl *.DRL)");
}

int CountDrillsOnSilkscreen(const TObjektList& list) {
  int n = 0;
  for (const TObjektPtr& p : list) {
    // A Size.Y that rounds to zero or less counts as no drill.
    if (p->Kind != PAD || RoundHalfEven(p->Size.Y) <= 0) continue;
    const uint8_t l = p->Layer;
    // Tests for the layers that are not counted, so a pad on any other layer is included.
    if (l != LayerC1 && l != LayerC2 && l != LayerI1 && l != LayerI2 && l != LayerOutline) ++n;
  }
  return n;
}

QString SilkscreenDrillsMessage(int count, int language) {
  if (French(language))
    return QString::fromUtf8("Il y a %1 perçages sur la couche sérigraphie.\rCes perçages seront "
                             "ignorés.")
        .arg(count);
  return QStringLiteral(" %1 drillings on the silkscreen layer.\rThese drillings will be ignored.")
      .arg(count);
}

QStringList DrillListLines(const TContext& ctx, const TObjektList& list, bool unplated, bool plated,
                           int language) {
  TDrillTools tools = CollectDrillHoles(ctx, list, unplated, plated, false, false, DrillRoundNone);
  QStringList lines;
  qsizetype total = 0;
  for (const TDrillTool& t : tools) {
    const qsizetype count = qsizetype(t.Pads.size());
    total += count;
    // The padding does not cut: a count above 9999 or a long diameter widens its row.
    lines << QString::number(count).rightJustified(4, QLatin1Char(' ')) + QStringLiteral(" x ") +
                 DrillListDiameter(ctx, t.Diameter).rightJustified(8, QLatin1Char(' '));
  }
  // The rows already hold counts and diameters as text. With no tools, the list is just the dashes
  // and a total of 0.
  FreeDrillHoles(tools);
  lines << QString(16, QLatin1Char('-'));
  lines << QString::number(total).rightJustified(4, QLatin1Char(' ')) +
               (French(language) ? QStringLiteral(" percages") : QStringLiteral(" drilings"));
  return lines;
}

QString DrillListClipboardMessage(int language) {
  return French(language) ? QStringLiteral("Les texte sont maintenant dans le presse-papiers")
                          : QStringLiteral("The text is now in the clipboard");
}
