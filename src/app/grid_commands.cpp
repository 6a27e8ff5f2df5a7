/*
 * Runs the grid choice of the main window: the button with its pop-up menu, the user's own grids
 * and the digit hotkeys. InstallGrid builds and connects the controls and has to come before the
 * other methods have a menu to work on. Each way of choosing a grid decodes a tag to a pitch and
 * ends in SetGrid, which stores it and refreshes button and view. The own grids have no list
 * beside the menu: the actions in USER are the data that is loaded, changed and saved.
 */
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/grid_menu.h"
#include "app/languages.h"
#include "app/main_window.h"
#include "app/raster_dlg.h"
#include "model/grid_tag.h"
#include "platform/ini_file.h"

namespace {

const QString UserGridSection = QStringLiteral("R_POPUP");
// Own grids end at the first key holding this (or missing).
constexpr int UserGridEnd = -1;
// Hotkey pitches equal to the current one change nothing.
constexpr double SamePitchUnits = 1e-6;

// The digit keys of the view. The view's keyboard in general is handled
// elsewhere; this filter takes only 1 .. 9 without Ctrl or Alt.
class TGridKeyFilter : public QObject {
 public:
  // The form is the parent and so deletes the filter, which keeps form_ valid for as long as the
  // filter lives.
  explicit TGridKeyFilter(TForm1* form) : QObject(form), form_(form) {}

 protected:
  // Returning true stops the key here, false lets it go on to the view. Keypad digits count too,
  // as that modifier is not tested.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return form_->GridHotkeyPressed(key->key());
  }

 private:
  TForm1* form_;
};

}  // namespace

// Once the grid dialog exists its separator is used, so captions and typed values agree. Before
// that the default locale decides, with a point if it names none.
QChar TForm1::GridSeparator() const {
  if (rasterDlg_) return rasterDlg_->DecimalSeparator();
  const QString p = QLocale().decimalPoint();
  return p.isEmpty() ? QLatin1Char('.') : p[0];
}

// Needs the status panel, the tool panel and the scroll box in place, both panels with a layout.
// The grid dialog is created first because GridSeparator, used for the captions below, asks it.
void TForm1::InstallGrid() {
  TRasterDlgEnv env;
  env.Language = language_;
  env.Title = QString::fromLatin1(ProductName);
  env.Message = env_.Prompts.Message;
  env.Help = [this](int topic) { ShowHelp(topic); };
  rasterDlg_ = new TRasterDlg(env, this);
  rasterHotkeysDlg_ = new TRasterHotkeysDlg(rasterDlg_, env, this);

  const TGridMenuTexts texts{MenuText("STANDARD", "Standard"), MenuText("M_METRISCH", "Metrisch"),
                             MenuText("USER", "Benutzer"), MenuText("R_Hinzufuegen", "Raster hinzufügen..."),
                             MenuText("R_Entfernen", "Raster entfernen")};
  gridMenus_ = std::make_shared<TGridMenus>(BuildGridMenus(this, texts, ctx_.UseMil, GridSeparator()));
  gridCaptionsMil_ = ctx_.UseMil;
  TGridMenus& m = *gridMenus_;
  // Own grids are not in the menu yet; InsertUserGrid connects each of them when it is added.
  for (QAction* a : m.PitchActions())
    connect(a, &QAction::triggered, this, [this, a] { RasterPopupClick(a); });
  connect(m.R_Hinzufuegen, &QAction::triggered, this, [this] { R_HinzufuegenClick(); });
  connect(m.RasterPopup, &QMenu::aboutToShow, this, [this] { RasterPopupPopup(); });

  hotkeys1_ = new QAction(MenuText("Hotkeys1", "&Tastenkürzel..."), this);
  hotkeys1_->setObjectName(QStringLiteral("Hotkeys1"));
  connect(hotkeys1_, &QAction::triggered, this, [this] { Hotkeys1Click(); });
  m.RasterPopup->addSeparator();
  m.RasterPopup->addAction(hotkeys1_);
  if (optionsMenu_) optionsMenu_->addAction(hotkeys1_);

  sbRaster_ = new QToolButton(statusPanel2_);
  sbRaster_->setObjectName(QStringLiteral("SB_Raster"));
  SetControlHint(sbRaster_, "SB_Raster");
  statusPanel2_->layout()->addWidget(sbRaster_);
  // The menu opens on the press, as a drop-down does.
  connect(sbRaster_, &QToolButton::pressed, this, [this] { OpenRasterPopup(); });

  cbAntialias_ = new QCheckBox(MenuText("CB_Antialias", "Kantenglättung"), toolPanel_);
  cbAntialias_->setObjectName(QStringLiteral("CB_Antialias"));
  cbAntialias_->setChecked(ctx_.Antialiasing);
  // The cast is unchecked, so the tool panel's layout has to be a QBoxLayout.
  auto* tools = static_cast<QBoxLayout*>(toolPanel_->layout());
  tools->insertWidget(tools->count() - 1, cbAntialias_);  // before the closing stretch
  // clicked, unlike toggled, is not emitted by setChecked, so setting the box from code does not
  // run the handler.
  connect(cbAntialias_, &QCheckBox::clicked, this, [this] { CB_AntialiasClick(); });

  // Whichever of the two holds the focus sees the key first.
  auto* keys = new TGridKeyFilter(this);
  scrollBox_->viewport()->installEventFilter(keys);
  scrollBox_->installEventFilter(keys);
}

// Expects the pitch in units of 1/10000 mm. The captions are rebuilt only if the unit has changed
// since they were made, so after a change of unit a call with the same pitch is enough to refresh
// them.
void TForm1::SetGrid(double pitch) {
  ctx_.GridPitch = pitch;
  const QChar sep = GridSeparator();
  if (gridMenus_ && gridCaptionsMil_ != int(ctx_.UseMil)) {
    RebuildGridCaptions(*gridMenus_, ctx_.UseMil, sep);
    gridCaptionsMil_ = ctx_.UseMil;
  }
  if (sbRaster_) {
    sbRaster_->setText(GridButtonText(pitch, ctx_.UseMil, sep));
    sbRaster_->update();
  }
  RepaintView();
}

void TForm1::OpenRasterPopup() {
  if (!gridMenus_ || !sbRaster_) return;
  gridMenus_->RasterPopup->popup(sbRaster_->mapToGlobal(QPoint(0, 0)));
}

void TForm1::RasterPopupClick(QAction* item) {
  const std::optional<double> mm = TryDecodeGridTag(ActionTag(item));
  // A decoded value of 1.27 gives a pitch of 12700. A tag that does not decode leaves the grid
  // alone.
  if (mm) SetGrid(*mm * 10000);
}

void TForm1::UserGridClick(QAction* item) { RasterPopupClick(item); }

// Without a place given, the action goes before the first command, which is the end of the own
// grids. They must stay in front of the commands, since UserGridActions stops at the first
// command. gridMenus_ must exist.
QAction* TForm1::InsertUserGrid(int32_t tag, QAction* before) {
  TGridMenus& m = *gridMenus_;
  QAction* a = NewGridAction(m.USER, tag, ctx_.UseMil, GridSeparator());
  connect(a, &QAction::triggered, this, [this, a] { UserGridClick(a); });
  m.USER->insertAction(before ? before : m.FirstUserCommand(), a);
  return a;
}

void TForm1::RemoveUserGrids() {
  // The loop runs over a copy of the list, so taking actions out of the menu does not disturb it.
  for (QAction* a : gridMenus_->UserGridActions()) {
    gridMenus_->USER->removeAction(a);
    a->deleteLater();
  }
}

// The clicked item is a copy in the remove menu, so the own grid is found by its tag. Should the
// settings hold a tag twice, only the first one goes.
void TForm1::DeleteUserGridClick(QAction* item) {
  if (!gridMenus_) return;
  const int32_t tag = ActionTag(item);
  for (QAction* a : gridMenus_->UserGridActions()) {
    if (ActionTag(a) != tag) continue;
    gridMenus_->USER->removeAction(a);
    a->deleteLater();
    break;
  }
  // The menu has closed on the click; it opens again once that is done.
  QTimer::singleShot(0, this, [this] { OpenRasterPopup(); });
}

void TForm1::R_HinzufuegenClick() {
  if (!gridMenus_ || !rasterDlg_ || rasterDlg_->exec() != QDialog::Accepted) return;
  const int32_t tag = rasterDlg_->GridTag();
  const std::vector<QAction*> own = gridMenus_->UserGridActions();
  std::vector<int32_t> tags;
  for (const QAction* a : own) tags.push_back(ActionTag(a));
  const TUserGridPlace place = PlaceUserGrid(tags, tag);
  if (place.InsertAt >= 0) {
    // With three own grids, InsertAt 1 puts the new one before the second, and InsertAt 3 gives
    // nullptr, which appends it.
    QAction* before = place.InsertAt < int(own.size()) ? own[size_t(place.InsertAt)] : nullptr;
    UserGridClick(InsertUserGrid(tag, before));
  } else if (place.EqualAt >= 0) {
    // The grid is there already, so it is selected instead of being added again.
    UserGridClick(own[size_t(place.EqualAt)]);
  }
}

void TForm1::RasterPopupPopup() {
  if (!gridMenus_) return;
  TGridMenus& m = *gridMenus_;
  // Has to come before the copies are made, because they take over the check marks.
  MarkCurrentGrid(m, ctx_.GridPitch);
  // The remove menu is built afresh on every opening, so it cannot fall behind the own grids,
  // their captions or the unit.
  for (QAction* a : m.R_Entfernen->actions()) {
    m.R_Entfernen->removeAction(a);
    a->deleteLater();
  }
  for (const QAction* own : m.UserGridActions()) {
    QAction* d = NewGridAction(m.R_Entfernen, ActionTag(own), ctx_.UseMil, GridSeparator());
    d->setText(own->text());
    d->setChecked(own->isChecked());
    connect(d, &QAction::triggered, this, [this, d] { DeleteUserGridClick(d); });
    m.R_Entfernen->addAction(d);
  }
  m.R_Entfernen->menuAction()->setVisible(!m.R_Entfernen->actions().isEmpty());
}

// Replaces the own grids by those read from T0, T1 and so on, in file order. With valid T0 and T2
// and a T1 of -5, two grids are loaded and one problem is noted; a missing T1 would end the list
// after T0.
void TForm1::LoadUserGrids(const TIniFile& ini) {
  if (!gridMenus_) return;
  RemoveUserGrids();
  for (int i = 0;; ++i) {
    const int tag = ini.ReadInteger(UserGridSection, QStringLiteral("T%1").arg(i), UserGridEnd);
    if (tag == UserGridEnd) break;
    // A value that is no pitch would be a grid of nothing: it is passed over
    // and told at start with the other settings problems.
    if (tag >= 0 && TryDecodeGridTag(tag))
      InsertUserGrid(tag, nullptr);
    else
      startProblems_ << QStringLiteral("[%1] T%2: %3 is no grid pitch; it is left out")
                            .arg(UserGridSection)
                            .arg(i)
                            .arg(tag);
  }
}

void TForm1::SaveUserGrids(TIniFile& ini) {
  if (!gridMenus_) return;
  ini.BeginUpdate();
  // The old keys must go first: after a save of three grids, saving two would otherwise leave T2
  // behind, and the next load would bring it back.
  ini.EraseSection(UserGridSection);
  int i = 0;
  for (const QAction* a : gridMenus_->UserGridActions())
    ini.WriteInteger(UserGridSection, QStringLiteral("T%1").arg(i++), ActionTag(a));
  ini.EndUpdate();
}

void TForm1::Hotkeys1Click() {
  if (!rasterHotkeysDlg_) return;
  rasterHotkeysDlg_->Load(settings_.GridHotkeys, ctx_.UseMil);
  // The dialog works on what Load gave it, so a cancel leaves the stored hotkeys unchanged.
  if (rasterHotkeysDlg_->exec() == QDialog::Accepted) settings_.GridHotkeys = rasterHotkeysDlg_->Tags();
}

void TForm1::CB_AntialiasClick() {
  if (!cbAntialias_) return;
  ctx_.Antialiasing = cbAntialias_->isChecked();
  RepaintView();
}

// Key 3 reads entry 2. A digit counts as handled even if its entry holds no pitch or the grid is
// already set, so it never reaches the view.
bool TForm1::GridHotkeyPressed(int key) {
  if (key < Qt::Key_1 || key > Qt::Key_9) return false;
  const std::optional<double> mm = TryDecodeGridTag(settings_.GridHotkeys[size_t(key - Qt::Key_1)]);
  if (mm && std::fabs(*mm * 10000 - ctx_.GridPitch) > SamePitchUnits) SetGrid(*mm * 10000);
  return true;
}
