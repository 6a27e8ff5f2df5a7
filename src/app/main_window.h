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
#include "controls/scroll_box_ex.h"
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

// The scroll box's client area that shows the board view (view_paint_box.h).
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
  // The new-board dialog; no answer is a cancel. Empty: the real dialog.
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
  TScrollBoxEx* ScrollBox() const { return scrollBox_; }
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
  // A button of the tool bar: its hint's short part as text (fallback without
  // one), the long part on the help line.
  QAction* AddToolButton(const char* name, const char* fallback);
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
  TScrollBoxEx* scrollBox_ = nullptr;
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

  // ---- zoom and scrolling (zoom_commands.cpp, zoom_cursor.cpp; arithmetic in view_zoom.cpp)
 public:
  // Builds the zoom menu items and connects the scroll box.
  void InstallZoom();
  // Centre in units from the board's top-left corner, y downwards; (-1, -1): the view centre.
  void ZoomAt(int x, int y, double zoom);
  void CenterViewOn(int x, int y);
  void PushZoom();
  void PopZoom();
  // Paint box bounds and scroll ranges after loading, undo, board switch, size change.
  void UpdateViewSize();

  // The zooming scroll box (what ScrollBox() shows) and its virtual paint box.
  TScrollBoxEx* ScrollBoxEx1() const { return scrollBox_; }
  QSize PaintBoxSize() const;
  // Zooming about the mouse cursor; nothing when it is off the paint box or at the limit.
  void ZoomInAtCursor(double factor);
  void ZoomOutAtCursor(double factor);
  // The scroll box's wheel: true when handled. delta in eighths of a degree (120 a notch).
  bool FormMouseWheel(class QWheelEvent* event);
  bool FormMouseWheelUp(QPoint globalMouse, int delta = 120);
  bool FormMouseWheelDown(QPoint globalMouse, int delta = 120);
  void ScrollBoxEx1ZoomUp();
  void ScrollBoxEx1ZoomDown();
  void ScrollBoxEx1Scroll(uint16_t code, bool horz);
  void ScrollBoxEx1Resize();
  void ZoomToBoard();
  void ZoomToObjects();
  void ZoomToSelection(int percent);
  void Zoomalles1Click();
  void ZoomalleObjekte1Click();
  void ZoomaufMarkierung1Click();
  void Zoomvorher2Click();
  // While dragging: scrolls by one increment when the point (paint-box
  // pixels) lies in an edge band; at most one step per 30 ms. True when it scrolled.
  bool AutoScrollAt(int x, int y);
  // How far AutoScrollAt has scrolled during the current drag (the mouse handling resets them).
  int32_t DragScrollOffsetX = 0;
  int32_t DragScrollOffsetY = 0;
  // The view is being panned with the middle button: the wheel does nothing.
  bool MiddleButtonPanning = false;
  // Percent that positions given to the set-cursor call are scaled by.
  int MeasureCursorScale();
  int CursorScale() const { return cursorScale_; }
  // Moves the mouse cursor (global position), scaled by the cursor scale.
  void SetCursorPosScaled(QPoint global);
  // Keeps the mouse cursor inside the scroll box's client area until a button
  // is released (or ReleaseCursorClip).
  void ClipCursorToView();
  void ReleaseCursorClip();
  bool CursorClipped() const;
  void Tool_ScrollBoxResize();
  void FormResize();
  // The high-resolution clock of the wheel's rate limit and the auto-scroll
  // steps, in nanoseconds; tests give their own.
  std::function<int64_t()> ZoomClock;

 private:
  void InstallScrollBox();
  void InstallZoomMenu();
  // The scroll position: the bars' once shown, before that the board's.
  QPoint CurrentScroll() const;
  // The context follows the bars (scroll position, paint box origin).
  void SyncScrollContext();
  // Paints the view now, or (while the wheel zooms) at the next paint.
  void RepaintViewAtOnce();
  void UpdateZoomCommands();
  bool CursorOnPaintBox(QPoint& client) const;
  // The board point (units, y upwards) under a client point, through the world mapping.
  QPointF BoardPointAt(QPoint client);
  void MoveCursorToBoardPoint(QPointF board);
  bool WheelZoom(QPoint globalMouse, int delta);
  void ZoomInAtCursorTo(double zoom);
  void ZoomOutAtCursorTo(double zoom);
  void AutoScrollRepeat();
  int64_t ZoomNow() const;

  int cursorScale_ = 100;
  int64_t wheelTime_ = 0;
  bool wheelTimeSet_ = false;
  int64_t autoScrollTime_ = 0;
  bool autoScrollTimeSet_ = false;
  bool deferViewPaint_ = false;
  // What the view's frame holds: painted at this scroll, zoom and size.
  bool frameValid_ = false;
  bool repaintAll_ = true;
  TIntPoint frameScroll_{};
  double frameZoom_ = 0;
  QSize frameClient_;
  QSize frameBox_;
  std::unique_ptr<class TWheelZoom> wheelZoom_;
  class TCursorConfine* cursorConfine_ = nullptr;
  QTimer* autoScrollTimer_ = nullptr;
  QAction* zoomBackAction_ = nullptr;
  QAction* zoomBackPopupAction_ = nullptr;

  // ---- rulers and board map (rulers.cpp, board_map.cpp)
 public:
  void InstallRulers();
  void RepaintRuler(bool horizontal);
  void UpdateBoardMap();
  void UpdateBoardMapFrame();
  void ShowBoardMap(bool visible);
  // Units per map pixel of the board map; 0 while the board has no size.
  double BoardMapScale() const { return boardMapScale_; }

 private:
  void HScalePaintBoxPaint(class QPainter& painter);
  void VScalePaintboxPaint(class QPainter& painter);
  // The view's client edge in a ruler's own coordinates.
  QPoint ViewEdgeIn(const QWidget* ruler) const;
  void InstallBoardMap();
  void SH_ZoomMouseDown(class QMouseEvent* event);
  void SH_ZoomMouseMove(class QMouseEvent* event);
  void SH_ZoomMouseUp(class QMouseEvent* event);

  class TRulerBox* hScalePaintBox_ = nullptr;  // "HScalePaintBox"
  class TRulerBox* vScalePaintbox_ = nullptr;  // "VScalePaintbox"
  QFont hRulerFont_;
  QFont vRulerFont_;
  class QFrame* bvPlatinenZoom_ = nullptr;   // "BV_PlatinenZoom": the map's place in the tool panel
  class QFrame* bvPlatine_ = nullptr;        // "BV_Platine": one pixel round the map
  class QWidget* shPlatine_ = nullptr;       // "SH_Platine": the board
  class TBoardMapFrame* shZoom_ = nullptr;   // "SH_Zoom": what the view shows
  double boardMapScale_ = 0;
  QPoint mapDragStart_;      // where the frame was grabbed, inside the frame
  bool mapDragMoved_ = false;

  // ---- units switch (units.cpp)
 public:
  void InstallUnits();
  void SetUnits();
  void SB_EinheitClick();
  // Sizes of new objects, in units, as the size edits show them; read back
  // from the edits whenever the unit changes.
  int32_t ToolTrackWidth = 8000;  // the default track width
  double ToolPadOuter = 18000;    // diameters
  double ToolPadDrill = 6000;
  int32_t ToolSmdWidth = 9000;
  int32_t ToolSmdHeight = 18000;
  // Set while the program writes the size edits: their change handlers then
  // do nothing.
  bool SizeEditsLocked = false;

 private:
  // The edits take the sizes of the settings (once, after they are read).
  void LoadSizeEdits();
  // Every size edit the unit switch converts, in its order; null until built.
  std::vector<class TKvbSpinEdit*> SizeEdits() const;
  class QToolButton* sbEinheit_ = nullptr;        // "SB_Einheit"
  class TKvbSpinEdit* seBreite_ = nullptr;        // "SE_Breite": track width
  class TKvbSpinEdit* seAussen_ = nullptr;        // "SE_Aussen": pad outer diameter
  class TKvbSpinEdit* seInnen_ = nullptr;         // "SE_Innen": pad drill
  class TKvbSpinEdit* seSmdPadX_ = nullptr;       // "SE_SMDPad_X"
  class TKvbSpinEdit* seSmdPadY_ = nullptr;       // "SE_SMDPad_Y"
  class TKvbSpinEdit* seFreistanzOffset_ = nullptr;  // "SE_FreistanzOffset": ground-plane clearance
  bool sizeEditsLoaded_ = false;

  // ---- active and visible layers, transparency (layer_panel.cpp)
 public:
  void InstallLayerPanel();
  void SetActiveLayer(uint8_t layer);
  void SetViewLayer(uint8_t layer);
  void UpdateLayerButtons();
  void UpdateInnerLayerControls();
  // The panel's shared handlers; the layer is the sender's Tag.
  void RB_K1Click(uint8_t layer);
  void SB_K1Click(uint8_t layer);
  void TB_TransparentClick(bool down);
  void SizeLayerButtonGlyphs();
  void CreateSplitterGrips();

 private:
  // Buttons index 1..7 by layer; [0] unused.
  std::array<class QRadioButton*, 8> layerRadio_{};
  std::array<class QToolButton*, 8> layerButton_{};
  QWidget* gpLayer_ = nullptr;
  class QToolButton* layerInfoButton_ = nullptr;
  QAction* transparentAction_ = nullptr;
  QSize layerGlyphSize_;
  // The panel's width is where the inner-layer controls' state is read from.
  int layerPanelWidth_ = 0;
  std::array<int, 7> layerColumnWidth_{};
  void PlaceLayerColumns();

  // ---- template images (template_commands.cpp)
 public:
  void InstallTemplates();
  // The board record <-> the template dialog (board store and restore).
  void StoreTemplateState(TPlatine& board);
  void RestoreTemplateState(const TPlatine& board);
  void UpdateTemplateButtons();
  // Menu item "Vorlage1", tool button "TB_Vorlage".
  void Vorlage1Click();
  // The view painter's template hook.
  void PaintTemplateImage(TPaintScene& scene);
  // The status-bar hold buttons, left button only.
  void SB_NurVorlageMouseDown();
  void SB_NurVorlageMouseUp();
  void SB_HideVorlageMouseDown();
  void SB_HideVorlageMouseUp();
  class TVorlageDlg* VorlageDlg() const { return vorlageDlg_; }

 private:
  void InvertTemplateShown();
  // The view painted at once (a hold shows its picture before the state returns).
  void PaintTemplateViewNow();
  TVorlageDlg* vorlageDlg_ = nullptr;
  class THoldButton* sbNurVorlage_ = nullptr;
  THoldButton* sbHideVorlage_ = nullptr;
  // Elements-only is held: the dialog's check boxes show the inverse of the
  // board's state.
  bool hideVorlageHeld_ = false;
  // Unhooks the hold buttons when the window's members go: the buttons
  // outlive them and may still see a release while the window is destroyed.
  struct TTemplateHoldGuard {
    ~TTemplateHoldGuard();
    THoldButton* Buttons[2]{};
  } templateHoldGuard_;

  // ---- grid pitch and grid dialogs (grid_commands.cpp)
 public:
  void InstallGrid();
  void SetGrid(double pitch);
  // Own grids: section "R_POPUP" of the settings (read at start, written at close).
  void LoadUserGrids(const TIniFile& ini);
  void SaveUserGrids(TIniFile& ini);
  // The grid menu: built-in and own pitches, deleting and adding own ones,
  // the check marks before it opens.
  void RasterPopupClick(QAction* item);
  void UserGridClick(QAction* item);
  void DeleteUserGridClick(QAction* item);
  void R_HinzufuegenClick();
  void RasterPopupPopup();
  void Hotkeys1Click();
  void CB_AntialiasClick();
  // Keys 1 .. 9 on the view: the pitch of that grid hotkey. False for keys
  // that are none of them.
  bool GridHotkeyPressed(int key);
  const struct TGridMenus& GridMenus() const { return *gridMenus_; }
  class TRasterDlg* RasterDlg() const { return rasterDlg_; }
  class TRasterHotkeysDlg* RasterHotkeysDlg() const { return rasterHotkeysDlg_; }

 private:
  void OpenRasterPopup();
  QChar GridSeparator() const;
  QAction* InsertUserGrid(int32_t tag, QAction* before);
  void RemoveUserGrids();
  // Held through a shared pointer: its deleter is made where the type is known.
  std::shared_ptr<struct TGridMenus> gridMenus_;
  QAction* hotkeys1_ = nullptr;
  class QToolButton* sbRaster_ = nullptr;
  class QCheckBox* cbAntialias_ = nullptr;
  class TRasterDlg* rasterDlg_ = nullptr;
  class TRasterHotkeysDlg* rasterHotkeysDlg_ = nullptr;
  int gridCaptionsMil_ = -1;  // the unit of the pitch captions: 0 mm, 1 mil, -1 none yet

  // ---- new-board and project-info dialogs (board_dialogs.cpp)
 public:
  void InstallBoardDialogs();
  // The new-board commands ask the real dialog (the default with real prompts).
  void UseNewBoardDialog();
  // Tool button TB_Info and the menu item Projektinfo1.
  void TB_InfoClick();
  class TNeuDlg* NeuDlg() const { return neuDlg_; }
  class TProjektInfoDlg* ProjektInfoDlg() const { return projektInfoDlg_; }

 private:
  class TNeuDlg* neuDlg_ = nullptr;
  class TProjektInfoDlg* projektInfoDlg_ = nullptr;
  // The board a new-board request asks for, current, with its outline.
  void NewBoardFromRequest(const TNewBoardRequest& request);
};
