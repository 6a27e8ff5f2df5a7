#pragma once
// The three languages and the main window's texts. Texts live in one table per
// language (resources/lang/de.txt, en.txt, fr.txt, compiled in), so that a
// translator can complete them without touching code. A text missing in French
// falls back to English, one missing in English to German (the forms' own
// texts); a key missing everywhere gives the key itself, so a gap shows.
//
// Table format, one text a line: key=text. The text is taken literally up to
// the line end, except that "\n" is a line break and "\\" a backslash; a text
// in double quotes keeps its outer blanks. Lines starting with "#" are notes.

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

enum : uint8_t {
  LanguageGerman = 0,  // the forms' own texts
  LanguageEnglish = 1,
  LanguageFrench = 2,
};

inline constexpr const char* LanguageFileName = "SPRASHE.INI";

// Reads "SPRASHE.INI" in programFolder: key "Sprache" of section "Sprache".
// A missing file or key gives 0; a number other than 0, 1, 2 gives 0 and a
// line in report.
int ReadLanguageNumber(const QString& programFolder, QStringList* report = nullptr);

// The language of the run: set once at start, before any window is built.
int LanguageNumber();
void SetLanguageNumber(int language);

// The text of key in the language of the run (or in the given one).
QString Text(const QString& key);
QString Text(const QString& key, int language);
// Whether a table of the language holds key itself (no fallback); for tests.
bool HasOwnText(const QString& key, int language);
// All keys of the German table, in file order; for tests and tools.
QStringList TextKeys();
// Replaces the table of a language by parsed text (empty: the compiled-in
// one again); for tests.
void SetTextTableForTesting(int language, const QString& text);

// Conventions for keys: a control's caption is its name ("Datei1"), its hint
// name + ".hint" ("SB_Line.hint", "short|long"), a file dialog's filter name +
// ".filter", a message "msg." + id.
inline QString Caption(const char* control) { return Text(QString::fromLatin1(control)); }
inline QString Hint(const char* control) { return Text(QString::fromLatin1(control) + ".hint"); }
inline QString Filter(const char* dialog) { return Text(QString::fromLatin1(dialog) + ".filter"); }
inline QString Msg(const char* id) { return Text("msg." + QString::fromLatin1(id)); }

// One of a text's three forms (UTF-8) for language 0 German, 1 English, 2 French.
inline QString PickText(int language, const char* de, const char* en, const char* fr) {
  return QString::fromUtf8(language == 2 ? fr : language == 1 ? en : de);
}

// A hint "short|long": the tooltip is the short part, the help line the long
// one. A hint without a bar is both.
struct THintParts {
  QString Short;
  QString Long;
};
THintParts SplitHint(const QString& hint);
// The control's hint from the tables; false (and parts untouched) when the
// tables have none for it.
bool ControlHint(const char* control, THintParts& parts);
// Tooltip and help line of a widget from its hint; nothing without one.
void SetControlHint(QWidget* w, const char* control);

// A file-dialog filter "Desc (*.a)|*.a|All (*.*)|*.*" in Qt's form
// "Desc (*.a);;All (*.*)". A description without its pattern in parentheses
// gets the pattern appended, because Qt takes the pattern from there.
QString FilterToQt(const QString& filter);

// The help line's text for a tool (TForm1.ToolHelpText); empty for tools
// without text.
struct TToolHelpState {
  uint8_t ToolMode = 0;          // the Tool* numbers of the context
  bool NodeCursorShown = false;  // the view shows cursor 3 ("CHANGER")
  bool MouseDragActive = false;
  bool MovingSelection = false;
  bool DraggingNode = false;
  bool ConnectionStartChosen = false;  // ConnectionStartIndex >= 0
};
QString ToolHelpText(const TToolHelpState& state, int language);

// The help line and the key legend (TForm1.ShowHelpHint).
struct THelpHintInput {
  bool SpinWheelDragging = false;  // a TKvbSpinEdit wheel is being dragged
  bool SpinWheelCoarse = false;    // ... on a coarse control
  bool MouseInView = false;
  QString ToolText;  // ToolHelpText of the current tool
  QString LongHint;  // the application's current long hint
  uint8_t ToolMode = 0;
  bool DraggingInEdit = false;  // ToolEdit while selected objects or a node are dragged
  bool MouseDragActive = false;
};
struct THelpHintResult {
  bool SetHelpLine = false;  // false: the help line keeps its text
  QString HelpLine;
  bool LegendVisible = false;  // KeyPanel
  QString CtrlText;            // L_Key_Strg2
  bool ShiftShown = false;     // L_Key_Shift, L_Key_Shift2
  bool SpaceShown = false;     // L_Key_Leer, L_Key_Leer2, L_Key_Leer3
};
THelpHintResult DecideHelpHint(const THelpHintInput& in, int language);
