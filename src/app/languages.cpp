/*
 * Parses key=text files into three lookup tables and answers text queries from them, falling back
 * from French over English to German. The tables are built together on first use and then kept;
 * the language of the run sits in a separate static that SetLanguageNumber writes and Text reads
 * on each call. ReadLanguageNumber does not change that static, so its result has to be handed to
 * SetLanguageNumber. The two help functions at the end decide from a state struct and touch no
 * widget.
 */
#include "app/languages.h"

#include <QFile>
#include <QWidget>
#include <QHash>
#include <array>

#include "model/context.h"
#include "platform/ini_file.h"

namespace {

int& RunLanguage() {
  static int language = LanguageGerman;
  return language;
}

// Texts holds the last text given for a key, while Keys lists each key once, at its first place in
// the file.
struct TTable {
  QHash<QString, QString> Texts;
  QStringList Keys;  // file order
};

// An escape pair is consumed as a whole, so an escaped backslash followed by n stays a backslash
// and an n instead of becoming a line break. A backslash before another character, or at the very
// end, is copied unchanged.
QString Unescape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

TTable ParseTable(const QString& text) {
  TTable table;
  for (QString line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) continue;
    const qsizetype eq = line.indexOf('=');
    // Skips a line without an equals sign (-1) and one that begins with it (0). Only the first
    // sign divides: a=b=c gives the key a and the text b=c.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    QString value = line.mid(eq + 1);
    // The length test keeps a lone quote from counting as the opening and the closing one at once.
    // The quotes go before Unescape runs.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.mid(1, value.size() - 2);
    if (!table.Texts.contains(key)) table.Keys << key;
    table.Texts.insert(key, Unescape(value));
  }
  return table;
}

// The language indexes the array unchecked, so callers must pass 0 to 2. A resource that cannot be
// opened gives an empty table, and lookups then fall through to the next language.
TTable CompiledTable(int language) {
  const char* names[] = {":/lang/de.txt", ":/lang/en.txt", ":/lang/fr.txt"};
  QFile file(QString::fromLatin1(names[language]));
  return file.open(QIODevice::ReadOnly) ? ParseTable(QString::fromUtf8(file.readAll())) : TTable{};
}

std::array<TTable, 3>& Tables() {
  static std::array<TTable, 3> tables = [] {
    std::array<TTable, 3> t;
    for (int i = 0; i < 3; ++i) t[i] = CompiledTable(i);
    return t;
  }();
  return tables;
}

const TTable& Table(int language) {
  return Tables()[language >= 0 && language <= 2 ? language : 0];
}

}  // namespace

int ReadLanguageNumber(const QString& programFolder, QStringList* report) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  const TIniFile ini(folder + QString::fromLatin1(LanguageFileName));
  if (report)
    for (const QString& problem : ini.Problems())
      *report << QStringLiteral("%1: %2").arg(QString::fromLatin1(LanguageFileName), problem);
  const int language = ini.ReadInteger(QStringLiteral("Sprache"), QStringLiteral("Sprache"), 0);
  if (language < LanguageGerman || language > LanguageFrench) {
    if (report)
      *report << QStringLiteral("%1: language number %2 is unknown; German is used")
                     .arg(QString::fromLatin1(LanguageFileName))
                     .arg(language);
    return LanguageGerman;
  }
  return language;
}

int LanguageNumber() { return RunLanguage(); }

void SetLanguageNumber(int language) {
  RunLanguage() = language >= LanguageGerman && language <= LanguageFrench ? language : 0;
}

QString Text(const QString& key) { return Text(key, RunLanguage()); }

QString Text(const QString& key, int language) {
  // French falls back to English, English to the forms' own German.
  for (int l = language >= 0 && language <= 2 ? language : 0; l >= 0; --l) {
    const auto& texts = Table(l).Texts;
    const auto it = texts.constFind(key);
    if (it != texts.constEnd()) return *it;
  }
  // ControlHint recognises a missing hint by getting its own key back, so the key must be returned
  // unchanged.
  return key;
}

bool HasOwnText(const QString& key, int language) { return Table(language).Texts.contains(key); }

QStringList TextKeys() { return Table(LanguageGerman).Keys; }

void SetTextTableForTesting(int language, const QString& text) {
  if (language < 0 || language > 2) return;
  Tables()[language] = text.isEmpty() ? CompiledTable(language) : ParseTable(text);
}

THintParts SplitHint(const QString& hint) {
  // Only the first bar divides: "a|b|c" gives a as Short and b|c as Long.
  const qsizetype bar = hint.indexOf('|');
  if (bar < 0) return {hint, hint};
  return {hint.left(bar), hint.mid(bar + 1)};
}

bool ControlHint(const char* control, THintParts& parts) {
  const QString hint = Hint(control);
  if (hint == QLatin1String(control) + QLatin1String(".hint")) return false;
  parts = SplitHint(hint);
  return true;
}

void SetControlHint(QWidget* w, const char* control) {
  THintParts parts;
  if (!ControlHint(control, parts)) return;
  w->setToolTip(parts.Short);
  w->setStatusTip(parts.Long);
}

// Takes the parts in pairs of description and pattern; a last part without a partner is dropped.
// "Boards|*.a;*.b" becomes "Boards (*.a *.b)", since Qt separates patterns by blanks. A
// description that already has an opening parenthesis is kept, and its pattern part goes unused.
QString FilterToQt(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    if (!description.contains('(')) description += QStringLiteral(" (%1)").arg(pattern);
    out << description;
  }
  return out.join(QStringLiteral(";;"));
}

QString ToolHelpText(const TToolHelpState& st, int language) {
  const char* key = nullptr;
  switch (st.ToolMode) {
    // The node cursor decides first. During a drag, only a moving selection without a dragged node
    // keeps the plain edit text; other drags get the frame text.
    case ToolEdit:
      if (st.NodeCursorShown)
        key = "tool.Edit.node";
      else if (!st.MouseDragActive || (st.MovingSelection && !st.DraggingNode))
        key = "tool.Edit";
      else
        key = "tool.Edit.frame";
      break;
    case ToolTrack:
      key = st.MouseDragActive ? "tool.Track.drawing" : "tool.Track";
      break;
    case ToolPad:
      key = "tool.Pad";
      break;
    case ToolZoom:
      key = "tool.Zoom";
      break;
    case ToolZone:
      key = st.MouseDragActive ? "tool.Zone.drawing" : "tool.Zone";
      break;
    case ToolCircle:
      key = "tool.Circle";
      break;
    case ToolText:
      key = "tool.Text";
      break;
    case ToolTest:
      key = "tool.Test";
      break;
    case ToolConnections:
      key = st.ConnectionStartChosen ? "tool.Connections.second" : "tool.Connections";
      break;
    case ToolAutoroute:
      key = "tool.Autoroute";
      break;
    case ToolPaste:
      key = "tool.Paste";
      break;
    case ToolMeasure:
      key = "tool.Measure";
      break;
    case ToolSmdPad:
      key = "tool.SmdPad";
      break;
    case ToolSolderMask:
      key = "tool.SolderMask";
      break;
    case ToolRectangle:
      key = "tool.Rectangle";
      break;
    default:
      return QString();
  }
  return Text(QString::fromLatin1(key), language);
}

// The branches run by priority: a dragged wheel comes before the pointer in the view, and that
// before the long hint. KVBSPINEDIT is a marker that is replaced by a real text, and a hint
// starting with %%% leaves the help line as it was.
THelpHintResult DecideHelpHint(const THelpHintInput& in, int language) {
  THelpHintResult r;
  if (in.SpinWheelDragging) {
    r.SetHelpLine = true;
    r.HelpLine = Text(QStringLiteral("hint.WheelDrag"), language);
  } else if (in.MouseInView) {
    r.SetHelpLine = true;
    r.HelpLine = in.ToolText;
  } else if (in.LongHint == QLatin1String("KVBSPINEDIT")) {
    r.SetHelpLine = true;
    r.HelpLine = Text(QStringLiteral("hint.WheelClick"), language);
  } else if (!in.LongHint.startsWith(QLatin1String("%%%")) && !in.LongHint.isEmpty()) {
    // An empty hint is the pointer over an area without one: the last text stays.
    r.SetHelpLine = true;
    r.HelpLine = in.LongHint;
  }

  bool legendTool = false;
  switch (in.ToolMode) {
    case ToolEdit:
      legendTool = in.DraggingInEdit;
      break;
    case ToolTrack:
    case ToolPad:
    case ToolZone:
    case ToolCircle:
    case ToolText:
    case ToolSpecialForm:
    case ToolPaste:
    case ToolMeasure:
    case ToolSmdPad:
    case ToolRectangle:
      legendTool = true;
      break;
    default:
      break;
  }
  const bool coarseWheel = in.SpinWheelDragging && in.SpinWheelCoarse;
  r.LegendVisible = (in.MouseInView && legendTool) || coarseWheel;
  // The fields not yet set keep their defaults, so a hidden legend comes with an empty CtrlText
  // and neither Shift nor Space.
  if (!r.LegendVisible) return r;
  if (in.SpinWheelDragging) {
    r.CtrlText = Text(QStringLiteral("L_Key_Strg2.fine"), language);
    return r;
  }
  r.CtrlText = Text(QStringLiteral("L_Key_Strg2"), language);
  r.ShiftShown = true;
  r.SpaceShown = (in.ToolMode == ToolTrack || in.ToolMode == ToolZone) && in.MouseDragActive;
  return r;
}
