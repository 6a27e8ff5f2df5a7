#pragma once
// The main window TForm1: the project, its boards and tabs, the board view,
// the file and board commands, the timers, and the program's start and end.
// The members are defined in three files: main_window.cpp (life cycle),
// project_commands.cpp (file commands) and board_tabs.cpp (boards and tabs).

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/board_tabs.h"
#include "app/painting/board_view.h"
#include "app/painting/paint_scene.h"
#include "app/project_commands.h"
#include "app/prompts.h"
#include "app/settings.h"
#include "model/board.h"
#include "model/board_list.h"
#include "model/context.h"

class QLabel;
class QMenu;
class QScrollArea;
class QTabBar;
class QTimer;
class QToolBar;
class TIniFile;
struct TAggState;
class TBohrInfoDlg;
class TGerberDlg;
class TLochDlg;
struct TDialogEnv;

// A caption from the language tables, or fallback while the tables lack it.
QString MenuText(const char* control, const char* fallback);
// A file dialog's filter in Qt's form, from the language tables.
QString DialogFilter(const char* dialog, int language);

inline constexpr const char* ProductName = "Korvane 6.0";

// A form whose own part is not built yet: an empty dialog carrying the form's
// name, so that the start creates every form in its order and code can ask
// whether a form exists.
class TStandInDialog : public QDialog {
 public:
  TStandInDialog(const QString& formName, QWidget* parent);
};

// The forms the program creates after the main window, in this order.
const QStringList& StartFormNames();
// Creates them (owned by the caller, living to the end of the program).
std::vector<std::unique_ptr<QDialog>> CreateStartForms(QWidget* mainWindow);

// The drawing surface inside the scroll box: board-sized, it paints the
// visible part of the board view's frame.
class TPaintBox;

// Where the main window finds its outside: prompts, settings folder, program
// folder, language. Tests give their own.
struct TFormEnvironment {
  TPrompts Prompts = QtPrompts();
  QString SettingsFolder;  // empty: DataFolder()
  QString ProgramFolder;   // empty: the application's folder
  int LanguageNumber = -1; // -1: read from the language file
  bool ReadSettings = true;
  // Resolution that old TrueType text heights are converted with; 0: the screen's.
  double ScreenDpi = 0;
  // The new-board dialog; no answer is a cancel. Not built yet: the command
  // then does nothing.
  std::function<std::optional<TNewBoardRequest>(QWidget*)> NewBoardDialog;
};

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(TFormEnvironment env = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Words given on the command line, joined at the first show.
  void SetCommandLine(const QStringList& args) { commandLine_ = args; }

  TContext& Context() { return ctx_; }
  TProjekt& Projekt() { return projekt_; }
  int Language() const { return language_; }
  TPrompts& Prompts() { return env_.Prompts; }
  const TBoardHooks& Hooks() const { return hooks_; }
  QTabBar* TabSet() const { return tabSet_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  QLabel* HelpLine() const { return helpLine_; }
  QTimer* AutoSaveTimer() const { return autoSaveTimer_; }
  QTimer* SplashTimer() const { return splashTimer_; }
  QMenu* MruMenu() const { return mruMenu_; }
  QWidget* PaintBox() const;
  bool Started() const { return started_; }
  TMainSettings& Settings() { return settings_; }

  // ---- project commands
  QString BoardFileName;
  QString LastLayoutFolder;
  bool SaveSucceeded = false;
  bool AppendBoardsOnLoad = false;
  bool AutoSaving = false;
  bool MacroPreviewLocked = false;
  TMruList MRUList;

  void SB_NeuClick();
  void SB_LoadClick();
  void Platinennachladen1Click();
  void SB_SaveClick();
  void Speichernals1Click() { SaveBoardFileAs(); }
  void SaveBoardFileAs();
  void Datei1Click();
  void MRUListClick(const QString& fileName);
  void AutoSaveTimerTimer();
  bool CloseProject();
  void UpdateCaption();
  QString ChangeToCurrentExtension(const QString& fileName);
  void FreeMillingContours();
  // The reader and writer with their messages.
  bool CheckFileVersion(const QString& fileName);
  bool LoadBoardFile(const QString& fileName);
  bool SaveBoardFile(const QString& fileName);

  // ---- boards and tabs
  TBoard& NewBoard(const QString& name, int32_t width, int32_t height);
  void SelectBoard(int index);
  void DeleteBoard(int index);
  void TabSetChange(int index);
  void NeuePlatine1Click();
  void Platinekopieren1Click();
  void Platinelschen1Click();
  void Platinenachlinks1Click() { MoveCurrentBoard(TBoardMove::ToStart); }
  void Platineeinsnachlinks1Click() { MoveCurrentBoard(TBoardMove::Left); }
  void Platineeinsnachrechts1Click() { MoveCurrentBoard(TBoardMove::Right); }
  void Platinenachrechts1Click() { MoveCurrentBoard(TBoardMove::ToEnd); }
  void Platinengrsse1Click();
  // The properties panel's board-changed and backup events, and its refresh.
  void ApplyBoardProperties(const TBoardProperties& props);
  void SaveUndoStateForPanel();
  void RefreshPropertiesPanel();
  // The first board's name in the language of the run.
  static QString FirstBoardName(int language);
  // Tabs from the board list, with the change signal blocked.
  void SyncTabs();
  // The paint box takes the board's size at the zoom; the view repaints.
  void ResizeView();
  // The scroll bars take the context's scroll position, as far as they can.
  void ApplyScrollPosition();
  void RepaintView();

  // Removes every pending overlay of the tools from the view (rubber frame,
  // connection line); set by the tools. Runs when the mouse leaves the view
  // and before a file chooser covers it.
  std::function<void()> EraseOverlays;

  // ---- manufacturing output
  void Gerber274Xerzeugen1Click();
  void Bohrdaten1Click();
  void BohrungenAuflisten1Click();
  void ListDrillHoles(TBohrInfoDlg& dlg);
  void WarnDrillsOnSilkscreen();
  TGerberDlg* GerberDlg() const { return gerberDlg_; }
  TLochDlg* LochDlg() const { return lochDlg_; }

  // ---- life cycle
  void FormShow();
  void SplashTimerTimer();
  void Beenden1Click() { close(); }
  // The last picture of the board view.
  const QImage& ViewFrame() const { return view_.Frame(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPaintBox;
  void FormCreate();
  void FormClose();
  void BuildWidgets();
  // The view's parts: their widgets (before the first board), then what the
  // settings decide (after they are read).
  void InstallViewParts();
  void StartViewParts();
  void CreateTimers();
  void BuildMenus();
  void BuildBoardMenu(QMenu* menu);
  void ReadMainSettings();
  void WriteMainSettings();
  void MakeHooks();
  void PaintBox1Paint(class QPainter& painter);
  void MoveCurrentBoard(TBoardMove move);
  void RebuildMruMenu();
  void AddToMru(const QString& fileName);
  void OpenBoundFile(const QString& fileName, bool addToMru);
  void GiveEmptyProjectDefaultBoard();
  void Message(const QString& title, const QString& text, TPromptIcon icon);
  // Writes the project under a current-extension name and then removes the
  // file with the old extension when the user chose not to keep it.
  bool WriteProject(const QString& fileName);
  bool AcceptFileNameLength(const QString& fileName);
  QString DialogFolder() const;
  double ScreenDpi() const;
  void CreateExportDialogs();
  TDialogEnv ExportDialogEnv();
  // The folder the exports start in, and where they leave the one they used.
  QString ExportFolder() const;
  void RememberExportFolder(const QString& folder);

  TFormEnvironment env_;
  int language_ = 0;
  TContext ctx_;
  TProjekt projekt_;
  std::unique_ptr<TAggState> agg_;
  TBoardView view_;
  TViewOptions viewOptions_;
  TBoardHooks hooks_;
  TMainSettings settings_;
  QString settingsFile_;
  QStringList commandLine_;
  // What could not be read at start; told once the window shows.
  QStringList startProblems_;
  void ReportSettingsProblems(const QStringList& lines, bool writing);
  // A dialog's context help: the topic of the help file, or why it cannot be shown.
  void ShowHelp(int topic);
  QString oldFileToDelete_;  // set by ChangeToCurrentExtension, used by WriteProject
  bool shown_ = false;
  bool painted_ = false;
  bool scrollPlaced_ = false;
  bool started_ = false;
  bool closed_ = false;

  QTabBar* tabSet_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
  TPaintBox* paintBox_ = nullptr;
  QLabel* helpLine_ = nullptr;
  QWidget* panel4_ = nullptr;
  QMenu* mruMenu_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QTimer* splashTimer_ = nullptr;
  QTimer* autoSaveTimer_ = nullptr;
  QTimer* blinkTimer_ = nullptr;
  QTimer* modusTimer_ = nullptr;
  TGerberDlg* gerberDlg_ = nullptr;
  TLochDlg* lochDlg_ = nullptr;

  // Where the view's parts put their widgets. Each host has a zero-margin box
  // layout of its own.
  QScrollArea* toolScrollBox_ = nullptr;  // "Tool_ScrollBox" at the left
  QWidget* toolPanel_ = nullptr;          // its contents, top to bottom
  QWidget* rulerCorner_ = nullptr;        // above the vertical ruler
  QWidget* hRulerHost_ = nullptr;         // above the view
  QWidget* vRulerHost_ = nullptr;         // left of the view
  QWidget* statusPanel1_ = nullptr;       // layer panel
  QWidget* statusPanel2_ = nullptr;       // unit and grid buttons
  QWidget* statusPanel3_ = nullptr;       // template hold buttons
  QToolBar* toolBar_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QMenu* extrasMenu_ = nullptr;

#include "app/form_parts/zoom.inc"
#include "app/form_parts/rulers.inc"
#include "app/form_parts/units.inc"
#include "app/form_parts/layers.inc"
#include "app/form_parts/templates.inc"
#include "app/form_parts/grid.inc"
#include "app/form_parts/board_dialogs.inc"
};
