/*
 * Builds the main window and carries it from construction to close. The constructor runs one long
 * setup in which widgets, hooks, menus and timers must exist before the first board is made and
 * the settings are read, since both reach into them. The first show then reports start problems
 * and opens a file named on the command line, and the first paint lets the splash timer finish the
 * start. Menu actions, hooks and timers call back into the window, and they all work on one shared
 * context and board list. Closing asks about the project, locks painting, saves the settings and
 * empties the board list.
 */
#include "app/main_window.h"

#include "platform/help_viewer.h"

#include <utility>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/languages.h"
#include "app/view_paint_box.h"
#include "app/view_zoom.h"
#include "controls/scroll_box_ex.h"
#include "model/layers.h"
#include "model/render/agg_primitives.h"
#include "model/undo.h"
#include "platform/ini_file.h"
#include "platform/shell_folders.h"
#include "production/dialogs/gerber_dlg.h"
#include "production/dialogs/loch_dlg.h"

namespace {

// Poll period while the start waits for the first paint: the check runs about ten times a second
// until it succeeds.
constexpr int SplashIntervalMs = 100;
// Five minutes (300000 ms), in force until the settings supply their own interval.
constexpr int AutoSaveStartIntervalMs = 300000;
constexpr int BlinkIntervalMs = 500;
constexpr int ModusIntervalMs = 10;

// The result ends in a slash, so a file name can be appended directly: "/opt/app" gives
// "/opt/app/", while the root "/" stays as it is.
QString ApplicationFolder() {
  const QString dir = QCoreApplication::applicationDirPath();
  return dir.endsWith('/') ? dir : dir + '/';
}

}  // namespace

TStandInDialog::TStandInDialog(const QString& formName, QWidget* parent) : QDialog(parent) {
  setObjectName(formName);
  setWindowTitle(formName);
}

// The list is built on the first call and lives to the end of the program, so the returned
// reference stays valid.
const QStringList& StartFormNames() {
  static const QStringList names{
      "TTXT_Dlg",        "TPrint_Dlg",        "TGerberDlg",       "TKorrekturDlg",
      "TLinienText_Dlg", "TLochDlg",          "TVorlageDlg",      "TVielEckDlg",
      "TRealAnsichtDlg", "TAutoRouter",       "TProjektInfoDlg",  "TF_VAnzeige",
      "TUmrissDlg",      "TBTWizardDlg",      "TDRC_Dlg",         "TOptionsDlg",
      "TKachel2Dlg",     "TWertEingabeDlg",   "TGerberImport_Dlg", "TRasterDlg",
      "TBezWertDlg",     "TBTList",           "TBT_ExportDlg",    "TSelector",
      "TGerberDateinamenDlg", "TRasterHotkeysDlg", "TNeuDlg",     "TKachel_Dlg",
      "TFortschrittDlg"};
  return names;
}

std::vector<std::unique_ptr<QDialog>> CreateStartForms(QWidget* mainWindow) {
  // Forms not built yet are named stand-ins, made in the order the start
  // relies on, so that "does the dialog exist" has an answer. The built ones
  // belong to the main window, which creates them once the settings are read.
  static const QStringList built{"TGerberDlg",      "TLochDlg",   "TGerberDateinamenDlg",
                                  "TVorlageDlg",     "TNeuDlg",    "TProjektInfoDlg",
                                  "TRasterDlg",      "TRasterHotkeysDlg"};
  std::vector<std::unique_ptr<QDialog>> forms;
  for (const QString& name : StartFormNames())
    if (!built.contains(name)) forms.push_back(std::make_unique<TStandInDialog>(name, mainWindow));
  return forms;
}

// The context gets a raw pointer to agg_ during FormCreate, which is why the object is made in the
// initialiser list. The window is still hidden when the constructor returns.
TForm1::TForm1(TFormEnvironment env, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), agg_(std::make_unique<TAggState>()) {
  setObjectName("Form1");
  FormCreate();
}

TForm1::~TForm1() {
  // The boards go before the widgets: nothing that a late paint or timer
  // reaches may point into a freed list.
  for (QTimer* t : {splashTimer_, autoSaveTimer_, blinkTimer_, modusTimer_})
    if (t) t->stop();
  // The child widgets outlive this body; none may call back into members
  // that are gone by then.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
  // The scroll box's handlers are not signals, so blocking signals does not stop them and they are
  // cleared separately.
  if (scrollBox_) ScrollBoxEx1()->ClearHandlers();
  if (autoScrollTimer_) autoScrollTimer_->stop();
  ReleaseCursorClip();
  ctx_.PaintLocked = true;
  projekt_.BoardList.clear();
  projekt_.BoardIndex = -1;
  // agg_ is declared after ctx_ and is therefore destroyed first; clearing the pointer keeps the
  // context from holding a dangling one in between.
  ctx_.Agg = nullptr;
}

QWidget* TForm1::PaintBox() const { return paintBox_; }

namespace {

// A widget with a zero-margin box layout for others to fill.
QWidget* MakeHost(QWidget* parent, const char* name, bool vertical) {
  auto* host = new QWidget(parent);
  host->setObjectName(name);
  // The casts give both branches the common type QBoxLayout. Constructing a layout with host as
  // parent also installs it, so host->layout() returns it later.
  QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(host))
                           : static_cast<QBoxLayout*>(new QHBoxLayout(host));
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  return host;
}

}  // namespace

// From left to right: a fixed tool column, then the work area, a two by two grid of corner, rulers
// and view with the board tabs below. The member pointers set here are used by the hooks, the
// menus and the view parts, so this runs before them.
void TForm1::BuildWidgets() {
  auto* central = new QWidget(this);
  auto* outer = new QHBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  toolScrollBox_ = new QScrollArea(central);
  toolScrollBox_->setObjectName("Tool_ScrollBox");
  // The panel follows the area's width, which is why the horizontal bar can stay off; a panel
  // taller than the window scrolls vertically.
  toolScrollBox_->setWidgetResizable(true);
  toolScrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  toolScrollBox_->setFrameShape(QFrame::NoFrame);
  toolScrollBox_->setFixedWidth(97);
  toolPanel_ = MakeHost(toolScrollBox_, "ToolPanel", true);
  // The stretch takes up the free height. A widget must be inserted before it to stay packed at
  // the top; one appended after it lands at the bottom. The cast holds because MakeHost gives
  // every host a box layout.
  static_cast<QBoxLayout*>(toolPanel_->layout())->addStretch(1);
  toolScrollBox_->setWidget(toolPanel_);
  outer->addWidget(toolScrollBox_);

  auto* work = new QWidget(central);
  auto* column = new QVBoxLayout(work);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  rulerCorner_ = MakeHost(work, "RulerCorner", false);
  hRulerHost_ = MakeHost(work, "HRulerHost", false);
  vRulerHost_ = MakeHost(work, "VRulerHost", true);
  auto* box = new TScrollBoxEx(work);
  box->setObjectName("ScrollBoxEx1");
  scrollBox_ = box;
  paintBox_ = new TPaintBox(box);
  box->setViewport(paintBox_);
  // The filter lets eventFilter see the mouse leaving the view.
  paintBox_->installEventFilter(this);
  grid->addWidget(rulerCorner_, 0, 0);
  grid->addWidget(hRulerHost_, 0, 1);
  grid->addWidget(vRulerHost_, 1, 0);
  grid->addWidget(scrollBox_, 1, 1);
  // Row 1 and column 1 take all the extra space, so resizing enlarges the view while the rulers
  // keep their thickness.
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid, 1);
  tabSet_ = new QTabBar(work);
  tabSet_->setObjectName("TabSet");
  tabSet_->setShape(QTabBar::RoundedSouth);
  tabSet_->setExpanding(false);
  // A right click shows the actions that have been added to the tab bar itself, so no menu has to
  // be opened by hand.
  tabSet_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // currentChanged also fires when code adds, removes or selects tabs, not just on a click. Code
  // that rebuilds the tabs has to block the signal, or TabSetChange would run in the middle of the
  // change.
  connect(tabSet_, &QTabBar::currentChanged, this, [this](int i) { TabSetChange(i); });
  column->addWidget(tabSet_);
  outer->addWidget(work, 1);
  // Panel4 holds the work area; the start gives it the focus.
  panel4_ = central;
  panel4_->setObjectName("Panel4");
  panel4_->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(central);

  statusPanel1_ = MakeHost(this, "StatusPanel1", false);
  statusPanel2_ = MakeHost(this, "StatusPanel2", false);
  statusPanel3_ = MakeHost(this, "StatusPanel3", false);
  statusBar()->addWidget(statusPanel1_);
  statusBar()->addWidget(statusPanel2_);
  statusBar()->addWidget(statusPanel3_);
  helpLine_ = new QLabel(this);
  helpLine_->setObjectName("L_Hilfetext");
  // The stretch factor gives the help text whatever width the three panels leave.
  statusBar()->addWidget(helpLine_, 1);
}

// Needs the hosts from BuildWidgets and the menus and tool bar from BuildMenus. It comes before
// the first board because restoring a board updates the controls of these parts.
void TForm1::InstallViewParts() {
  InstallZoom();
  InstallRulers();
  InstallUnits();
  InstallLayerPanel();
  InstallTemplates();
  InstallGrid();
  InstallBoardDialogs();
}

void TForm1::StartViewParts() {
  // What the settings decide once they are read; the unit sets the grid
  // button as well.
  SetUnits();
  ShowBoardMap(settings_.ShowBoardMap);
  UpdateLayerButtons();
  UpdateInnerLayerControls();
  UpdateTemplateButtons();
  UpdateBoardMap();
}

// The board functions reach the window through these callbacks. Each captures this, so the hooks
// must not be called once the window is gone.
void TForm1::MakeHooks() {
  // While the window is hidden the scroll bars have no ranges and cannot hold
  // a position: the context keeps it until they can.
  hooks_.StoreView = [this](TPlatine& board) {
    // The context first takes over the current scroll position, so that what is kept for the board
    // matches what the view shows.
    SyncScrollContext();
    StoreTemplateState(board);
  };
  hooks_.RestoreView = [this](const TPlatine& board) {
    // The size comes first because it sets the scroll ranges; a position applied against the
    // previous board's ranges could be cut short.
    UpdateViewSize();
    ApplyScrollPosition();
    SetGrid(ctx_.GridPitch);
    UpdateLayerButtons();
    RestoreTemplateState(board);
    UpdateInnerLayerControls();
    UpdateTemplateButtons();
  };
  hooks_.BoardSelected = [this](TBoard&) { UpdateBoardMap(); };
  // The tool modes are not built yet: selecting the edit tool is setting it.
  hooks_.SelectEditTool = [this] { ctx_.ToolMode = ToolEdit; };
  hooks_.Repaint = [this] { RepaintView(); };
}

// The order matters: the language is needed for the default settings and the first board's name,
// the widgets for the hooks and menus, and the timers for the settings. Values the settings also
// hold get a start value first, which stands when ReadSettings is false.
void TForm1::FormCreate() {
  QStringList report;
  language_ = env_.LanguageNumber >= 0
                  ? env_.LanguageNumber
                  : ReadLanguageNumber(env_.ProgramFolder.isEmpty() ? ApplicationFolder()
                                                                    : env_.ProgramFolder,
                                       &report);
  // Problems are collected rather than shown, because the window is not visible yet; FormShow
  // reports them.
  startProblems_ += report;
  SetLanguageNumber(language_);
  const QString settingsFolder = env_.SettingsFolder.isEmpty() ? DataFolder() : env_.SettingsFolder;
  // Plain concatenation, so a SettingsFolder given from outside must end in a slash.
  settingsFile_ = settingsFolder + SettingsFileName;
  TSettingsEnvironment senv{language_, settingsFolder, DocumentsFolder()};
  // Gives settings_ usable values even when no settings file is read.
  settings_ = DefaultMainSettings(senv);

  ctx_.Agg = agg_.get();
  ctx_.UnitText = "mm";
  BuildWidgets();
  MakeHooks();
  BuildMenus();
  InstallViewParts();
  resize(1024, 720);
  UpdateCaption();

  CreateTimers();

  ctx_.UndoDepth = 49;
  ctx_.PaintLocked = false;
  // No board is current until NewBoard has made one.
  projekt_.BoardIndex = -1;
  NewBoard(FirstBoardName(language_), 1600000, 1000000);
  ctx_.ActiveLayer = LayerC2;
  ctx_.GridPitch = 12700.0;
  ctx_.ViewZoom = 0.001;
  UpdateViewSize();

  autoSaveTimer_->stop();
  autoSaveTimer_->setInterval(AutoSaveStartIntervalMs);
  ctx_.UseMil = false;
  ctx_.GroundClearance = 4000;
  if (env_.ReadSettings) ReadMainSettings();
  // Comes after the settings are read and before StartViewParts.
  CreateExportDialogs();
  // Computed after the settings because they decide OriginTopLeft. Without it the origin lies one
  // board height below the top-left corner: a height of 1000000 gives {0, -1000000}.
  ctx_.UserOrigin = ctx_.OriginTopLeft ? TIntPoint{0, 0} : TIntPoint{0, -ctx_.BoardHeight};
  // Inverts the low 24 bits, so 0x204060 becomes 0xDFBF9F and black becomes white.
  ctx_.ContrastColor = ctx_.LayerColors[0] ^ 0xFFFFFF;
  StartViewParts();
  helpLine_->clear();
  // The timers start last; their handlers run from the event loop, when everything above is
  // complete.
  splashTimer_->start();
  blinkTimer_->start();
}

// All four timers are children of the window. They must exist before ReadMainSettings, which sets
// and may start the auto-save timer.
void TForm1::CreateTimers() {
  splashTimer_ = new QTimer(this);
  splashTimer_->setInterval(SplashIntervalMs);
  connect(splashTimer_, &QTimer::timeout, this, [this] { SplashTimerTimer(); });
  autoSaveTimer_ = new QTimer(this);
  autoSaveTimer_->setInterval(AutoSaveStartIntervalMs);
  connect(autoSaveTimer_, &QTimer::timeout, this, [this] { AutoSaveTimerTimer(); });
  // Blinking and the delayed tool entry belong to the tools; their timers
  // exist from the start as the tools expect.
  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(BlinkIntervalMs);
  modusTimer_ = new QTimer(this);
  modusTimer_->setInterval(ModusIntervalMs);
  // Fires once for each start instead of repeating every 10 ms.
  modusTimer_->setSingleShot(true);
}

// Loads settings_ and spreads the values over the context, the view options, the timer and the
// recent-file list. It overrides the start values set in FormCreate and needs the timers and the
// recent-files menu to exist.
void TForm1::ReadMainSettings() {
  QStringList report;
  TIniFile ini(settingsFile_);
  // path() returns the folder without its closing slash, so the slash is put back.
  TSettingsEnvironment senv{language_, QFileInfo(settingsFile_).path() + '/', DocumentsFolder()};
  settings_ = LoadMainSettings(ini, senv, report);
  startProblems_ += report + ini.Problems();
  const TMainSettings& s = settings_;
  if (s.WindowMax) {
    // The flag is added to the current state. The saved rectangle is not applied in this case, so
    // the normal size stays the one FormCreate set.
    setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    setGeometry(s.WindowX, s.WindowY, s.WindowW, s.WindowH);
  }
  autoSaveTimer_->setInterval(s.AutoSaveTime);
  if (s.AutoSave) autoSaveTimer_->start();
  ctx_.UndoDepth = s.UndoDepth;
  ctx_.OriginTopLeft = s.OriginTopLeft;
  ctx_.CamOrigin = s.CamOrigin;
  ctx_.OptimizeTracks = s.OptimizeTracks;
  ctx_.DarkGroundPlanes = s.DarkGroundPlanes;
  ctx_.TestRubberBands = s.TestRubberBands;
  ctx_.Transparency = s.Transparency;
  ctx_.RotationAngle = s.RotationAngle;
  ctx_.TrackWidth = s.TrackWidth;
  viewOptions_.Grid.Visible = s.GridVisible;
  viewOptions_.Grid.Dots = s.DotGrid;
  viewOptions_.Grid.Marking = s.GridMarking;
  viewOptions_.AllGroundPlanes = s.AllGroundPlanes;
  // The cast keeps the low eight bits: a stored 300 would become 44.
  viewOptions_.DrillHoleColor = uint8_t(s.DrillHoleColor);
  ctx_.UseMil = s.UseMil;
  LoadUserGrids(ini);
  LastLayoutFolder = s.LastLayoutFolder;
  MRUList.SetEntries(s.MRUList);
  // The menu is built once with the other menus, before the entries are known, and has to be
  // rebuilt now.
  RebuildMruMenu();
}

// Copies back the values that can change outside settings_ and then writes the whole structure;
// fields not copied here are written as settings_ holds them.
void TForm1::WriteMainSettings() {
  TMainSettings& s = settings_;
  s.WindowMax = isMaximized();
  // Maximised or minimised, the current rectangle is not the normal one, so the last stored one is
  // kept. geometry() leaves out the window frame, which matches setGeometry at the next start.
  if (!isMaximized() && !isMinimized()) {
    s.WindowX = geometry().x();
    s.WindowY = geometry().y();
    s.WindowW = geometry().width();
    s.WindowH = geometry().height();
  }
  s.AutoSave = autoSaveTimer_->isActive();
  s.AutoSaveTime = autoSaveTimer_->interval();
  s.UndoDepth = ctx_.UndoDepth;
  s.UseMil = ctx_.UseMil;
  s.LastLayoutFolder = LastLayoutFolder;
  s.MRUList = MRUList.Entries();
  QStringList report;
  TIniFile ini(settingsFile_);
  // The folder may not exist yet on a first run, so it is ensured before anything is written.
  EnsureDataFolder(QFileInfo(settingsFile_).path() + '/', report);
  bool saved = SaveMainSettings(ini, s, report);
  if (gerberDlg_) gerberDlg_->SaveSettings(ini);
  if (lochDlg_) lochDlg_->SaveSettings(ini);
  SaveUserGrids(ini);
  saved = saved && ini.LastWriteError().isEmpty();
  if (!saved || !report.isEmpty()) ReportSettingsProblems(report, true);
}

// A missing help file and a missing viewer each get a message of their own; success shows nothing
// further.
void TForm1::ShowHelp(int topic) {
  const QString folder = env_.ProgramFolder.isEmpty() ? ApplicationFolder() : env_.ProgramFolder;
  switch (ShowHelpTopic(folder, topic)) {
    case THelpResult::Shown: break;
    case THelpResult::NoHelpFile: Message(ProductName, Msg("HelpNoFile"), TPromptIcon::Information); break;
    case THelpResult::NoViewer: Message(ProductName, Msg("HelpNoViewer"), TPromptIcon::Information); break;
  }
}

// The writing flag picks the heading, and the lines follow it, separated by carriage returns. An
// empty list shows nothing, so FormShow can call this after a start without problems.
void TForm1::ReportSettingsProblems(const QStringList& lines, bool writing) {
  if (lines.isEmpty()) return;
  const QString saved = PickText(language_, "Die Einstellungen konnten nicht gespeichert werden:",
                                 "The settings could not be saved:",
                                 "Les réglages n'ont pas pu être enregistrés :");
  const QString read = PickText(
      language_, "Einige Einstellungen konnten nicht gelesen werden; es gelten die Vorgaben:",
      "Some settings could not be read; defaults are used:",
      "Certains réglages n'ont pas pu être lus ; les valeurs par défaut sont utilisées :");
  const QString& head = writing ? saved : read;
  Message(ProductName, head + QLatin1Char('\r') + lines.join(QLatin1Char('\r')), TPromptIcon::Warning);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends show events again, for example after the window was minimised, but FormShow must run
  // once. The flag is set before the call because FormShow can open message boxes, whose event
  // loops may deliver another show event.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  // The zoom of a new view, about the view's centre.
  ZoomAt(-1, -1, 0.001);
  // exchange empties the list as it hands it over, so the same problems are not reported twice.
  ReportSettingsProblems(std::exchange(startProblems_, {}), false);
  // An unquoted path with spaces arrives as several words; "My" and "board" become "My board"
  // again. No words, or a name that does not exist, leave the new project open without a message.
  const QString word = commandLine_.join(QLatin1Char(' '));
  if (word.isEmpty() || !QFileInfo::exists(word)) return;
  // The project is bound to a full path, whatever folder the program was
  // started in.
  const QString name = QFileInfo(word).absoluteFilePath();
  if (name.size() > MaxBoardFileNameLength) {
    Message(ProductName, TProjectTexts::NameTooLong(name, language_), TPromptIcon::Warning);
    return;
  }
  // The version is checked first, so a file that is refused leaves the current project open. A
  // false from CloseProject also ends the opening.
  if (!CheckFileVersion(name) || !CloseProject()) return;
  OpenBoundFile(name, true);
}

// Polls until PaintBox1Paint has set painted_, then stops its own timer, so the part after the
// test runs once.
void TForm1::SplashTimerTimer() {
  // The second stage waits for the first picture of the view.
  if (!painted_) return;
  panel4_->setFocus();
  splashTimer_->stop();
  RepaintView();
  started_ = true;
}

// Watches events without consuming them: every path ends in the base class. The pointer tests
// cover events that arrive while the widgets are still being built.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Qt has no idle turn to poll the mouse from: leaving the view is the
  // moment the overlays go.
  if (paintBox_ && watched == paintBox_ && event->type() == QEvent::Leave && EraseOverlays)
    EraseOverlays();
  if (watched == this && event->type() == QEvent::Resize) FormResize();
  if (toolScrollBox_ && (watched == toolScrollBox_ || watched == toolPanel_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    Tool_ScrollBoxResize();
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // After a completed close, a further close event is accepted without asking about the project
  // again.
  if (closed_) {
    event->accept();
    return;
  }
  if (!CloseProject()) {
    // CloseProject has refused, so the window stays open with nothing torn down.
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TForm1::FormClose() {
  closed_ = true;
  ctx_.PaintLocked = true;
  for (QTimer* t : {splashTimer_, autoSaveTimer_, blinkTimer_, modusTimer_}) t->stop();
  // A settings file that cannot be written must not keep the program open.
  try {
    if (env_.ReadSettings) WriteMainSettings();
  } catch (...) {
  }
  // The boards are freed after painting is locked, so a paint that still arrives finds no board
  // and draws the last picture.
  projekt_.BoardList.clear();
  projekt_.BoardIndex = -1;
}

void TForm1::ApplyScrollPosition() {
  if (!scrollBox_) return;
  ScrollBoxEx1()->SetPosition(QPoint(ctx_.MainScrollPos.X, ctx_.MainScrollPos.Y));
  // The bars may accept less than was asked for, so the context reads back what they really hold.
  SyncScrollContext();
}

// Schedules a paint rather than painting now. repaintAll_ rules out the scroll shortcut, which
// would otherwise shift a picture whose content is out of date.
void TForm1::RepaintView() {
  repaintAll_ = true;
  if (paintBox_) paintBox_->update();
}

// Draws into the frame kept by view_ and then copies that frame to the widget. The frame fields
// record the scroll, zoom and sizes it was made for, and the next paint compares against them.
void TForm1::PaintBox1Paint(QPainter& painter) {
  painted_ = true;
  TScrollBoxEx* box = ScrollBoxEx1();
  if (!scrollPlaced_) {
    // The first paint after the window got its size: the bars can now take
    // the board's position.
    scrollPlaced_ = true;
    ApplyScrollPosition();
  }
  SyncScrollContext();
  const QSize client = box->ClientSize();
  view_.SetViewSize(client, box->PaintBoxSize());
  TBoard* board = CurrentBoard(projekt_);
  TPlatine* platine = board ? &board->Platine : nullptr;
  // No board (between closing a project and its next board): the view keeps
  // its background. Objects grown or moved for a job are not shown: the last
  // picture stays until they are back.
  if (ctx_.TemporaryChanges == 0 && !ctx_.PaintLocked) {
    // A scroll alone shifts the last picture and paints the uncovered strips.
    const bool shiftOnly = frameValid_ && !repaintAll_ && frameZoom_ == ctx_.ViewZoom &&
                           frameClient_ == client && frameBox_ == box->PaintBoxSize() &&
                           frameScroll_ != ctx_.MainScrollPos;
    // If the scroll position alone went from (0, 0) to (0, 40), the old frame is shifted. A
    // changed zoom or size, a requested repaint or an unchanged position all lead to a full paint.
    // frameScroll_ still holds the old position here.
    if (shiftOnly)
      view_.ScrollTo(ctx_, viewOptions_, platine, frameScroll_);
    else
      view_.Paint(ctx_, viewOptions_, platine);
    // Updated together and just after a real paint. While painting is held back they stay as they
    // are, so a requested full repaint remains pending.
    frameValid_ = true;
    repaintAll_ = false;
    frameScroll_ = ctx_.MainScrollPos;
    frameZoom_ = ctx_.ViewZoom;
    frameClient_ = client;
    frameBox_ = box->PaintBoxSize();
  }
  const QImage& frame = view_.Frame();
  // Nothing has been painted into the frame yet, for example when the first paint comes while
  // painting is locked.
  if (frame.isNull()) return;
  painter.drawImage(QPoint(0, 0), frame);
}

// A value from the environment wins, then the window's screen; 96 is used when there is no screen.
double TForm1::ScreenDpi() const {
  if (env_.ScreenDpi > 0) return env_.ScreenDpi;
  const QScreen* s = screen();
  return s ? s->logicalDotsPerInch() : 96.0;
}

void TForm1::Message(const QString& title, const QString& text, TPromptIcon icon) {
  // With no message function set, the text is dropped silently.
  if (env_.Prompts.Message) env_.Prompts.Message(this, {title, text, icon, TPromptButtons::Ok});
}

// Caption hands back the control's own name when the tables have no entry, so equality with the
// name means missing.
QString MenuText(const char* control, const char* fallback) {
  const QString text = Caption(control);
  return text == QLatin1String(control) ? QString::fromUtf8(fallback) : text;
}

// Runs before InstallViewParts, so the view and options menus are still empty when it ends. The
// order of the addMenu calls is the order on the menu bar.
void TForm1::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(MenuText("Datei1", "&File"));
  fileMenu_->setObjectName("Datei1");
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] { Datei1Click(); });
  // The one name serves as caption key and as object name, so the action can be found by the same
  // name as its text.
  auto add = [this](QMenu* menu, const char* name, const char* fallback, auto slot) {
    QAction* a = menu->addAction(MenuText(name, fallback));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(fileMenu_, "Neu1", "&New", [this] { SB_NeuClick(); });
  add(fileMenu_, "ffnen1", "&Open...", [this] { SB_LoadClick(); });
  add(fileMenu_, "Platinennachladen1", "&Append boards...", [this] { Platinennachladen1Click(); });
  add(fileMenu_, "Speichern1", "&Save", [this] { SB_SaveClick(); });
  add(fileMenu_, "Speichernals1", "Save &as...", [this] { Speichernals1Click(); });
  QMenu* exportMenu = fileMenu_->addMenu(MenuText("Exportieren1", "E&xport"));
  exportMenu->setObjectName("Exportieren1");
  add(exportMenu, "GerberFormat1", "&Gerber format...", [this] { Gerber274Xerzeugen1Click(); });
  add(exportMenu, "BohrDatenExcellon1", "&Drill data (Excellon)...", [this] { Bohrdaten1Click(); });
  fileMenu_->addSeparator();
  mruMenu_ = fileMenu_->addMenu(MenuText("MRUList", "&Recent files"));
  mruMenu_->setObjectName("MRUList");
  fileMenu_->addSeparator();
  add(fileMenu_, "Beenden1", "E&xit", [this] { Beenden1Click(); });
  // Needs mruMenu_, which is set just above.
  RebuildMruMenu();

  viewMenu_ = menuBar()->addMenu(MenuText("Ansicht1", "&View"));
  viewMenu_->setObjectName("Ansicht1");
  optionsMenu_ = menuBar()->addMenu(MenuText("Optionen1", "&Options"));
  optionsMenu_->setObjectName("Optionen1");

  QToolBar* toolBar = addToolBar(QStringLiteral("ToolBar1"));
  // AddToolButton adds to this member, so it must be set before the first button.
  toolBar_ = toolBar;
  toolBar->setObjectName("ToolBar1");
  toolBar->setMovable(false);
  connect(AddToolButton("TB_Neu", "New"), &QAction::triggered, this, [this] { SB_NeuClick(); });
  connect(AddToolButton("TB_Open", "Open"), &QAction::triggered, this, [this] { SB_LoadClick(); });
  connect(AddToolButton("TB_Save", "Save"), &QAction::triggered, this, [this] { SB_SaveClick(); });

  QMenu* boardMenu = menuBar()->addMenu(MenuText("Platine1", "&Board"));
  boardMenu->setObjectName("Platine1");
  BuildBoardMenu(boardMenu);

  extrasMenu_ = menuBar()->addMenu(MenuText("Extras1", "&Extras"));
  extrasMenu_->setObjectName("Extras1");
  add(extrasMenu_, "BohrungenAuflisten1", "&List drill holes...", [this] { BohrungenAuflisten1Click(); });
}

QAction* TForm1::AddToolButton(const char* name, const char* fallback) {
  // The hint starts with the fallback as its short part, which stays the button's text if
  // ControlHint supplies none.
  THintParts hint{QString::fromUtf8(fallback), QString()};
  ControlHint(name, hint);
  QAction* a = toolBar_->addAction(hint.Short);
  a->setObjectName(name);
  a->setStatusTip(hint.Long);
  return a;
}

QString DialogFilter(const char* dialog, int language) {
  const QString key = QString::fromLatin1(dialog) + ".filter";
  const QString filter = Text(key);
  // Text returns the key itself when there is no entry; a dialog named "Open" looks up
  // "Open.filter". A found entry is converted to Qt's form, while the built-in filter is returned
  // as it comes.
  return filter == key ? TProjectTexts::FileFilter(language) : FilterToQt(filter);
}
