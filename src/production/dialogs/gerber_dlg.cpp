/*
 * Builds the Gerber export form in code, keeps its controls consistent with one another and turns
 * their state into the options of one export run. Construction creates the controls, captions them
 * by object name, loads the mask offsets and finally creates the suffix dialog. Prepare must then
 * supply the board before OKBtnClick will export anything. Changes to a kind, the prefix or the
 * punch option go through UpdateFileNames, which works out names and enabled states again from the
 * check marks. The widgets themselves hold the choices, and Options reads them at the moment of
 * the run.
 */
#include "production/dialogs/gerber_dlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "controls/kvb_spin_edit.h"
#include "model/geometry.h"
#include "model/types.h"
#include "platform/ini_file.h"
#include "production/dialogs/gerber_names_dlg.h"

namespace {

// Indexed by kind number, which starts at 1, so slot 0 is an empty filler. The names serve both as
// object names and as the tail of the caption keys, and BuildForm derives the names of each kind's
// edit and colour panel from them.
const char* const KindControls[GerberKindCount + 1] = {
    "",       "CB_K1",  "CB_K2",  "CB_B1",  "CB_B2",   "CB_I1",
    "CB_I2",  "CB_U",   "CB_LS1", "CB_LS2", "CB_SMD1", "CB_SMD2"};
const char* const KindFallbacks[GerberKindCount + 1] = {
    "", "C1 - Copper Top", "C2 - Copper Bottom", "S1 - Silkscreen Top", "S2 - Silkscreen Bottom",
    "I1 - Copper Inner 1", "I2 - Copper Inner 2", "O - Outline", "C1 - Solder mask",
    "C2 - Solder mask", "C1 - SMD mask", "C2 - SMD mask"};

// CB_Rahmen becomes GerberDlg.CB_Rahmen. The prefix keeps dialogs apart in the tables, since a
// control name such as Form is used by the suffix dialog too.
QString Key(const char* control) { return QStringLiteral("GerberDlg.") + QLatin1String(control); }

// The upper limit is the same for all masks; the lower one is the caller's, as the solder mask
// offsets start at 0 while the SMD offset may shrink the mask down to -9.99.
TKvbSpinEdit* MaskSpin(QWidget* parent, const char* name, float min, float value) {
  auto* s = new TKvbSpinEdit(parent);
  s->setObjectName(name);
  s->SetMin(min);
  s->SetMax(9.99f);
  s->SetStep(0.01f);
  s->SetNachkommaStellen(2);
  s->SetValue(value);
  return s;
}

QCheckBox* Box(QWidget* parent, const char* name) {
  auto* b = new QCheckBox(parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// The order matters: ApplyLanguage finds the controls by the object names BuildForm gives them,
// and the offsets need their spin edits to exist.
TGerberDlg::TGerberDlg(TDialogEnv env, const TIniFile& settings, QWidget* parent)
    : QDialog(parent), env_(std::move(env)) {
  setObjectName("GerberDlg");
  InstallContextHelp(this, env_, GerberHelpTopic);
  BuildForm();
  ApplyLanguage();
  const QString s = QString::fromLatin1(GerberSettingsSection);
  // Offsets are stored as whole hundredths: the default 30 becomes 30 / 100.0 = 0.30. The divisor
  // is a double because an integer division would give 0.
  SE_LS_LA->SetValue(float(settings.ReadInteger(s, "LS_Offset_LA", 30) / 100.0));
  SE_LS_SMD->SetValue(float(settings.ReadInteger(s, "LS_Offset_SMD", 10) / 100.0));
  SE_LS_Sonstige->SetValue(float(settings.ReadInteger(s, "LS_Offset_Sonstige", 10) / 100.0));
  SE_SMD->SetValue(float(settings.ReadInteger(s, "SMD_Maske_Offset", 0) / 100.0));
  // Gets the file's name instead of settings because it opens the file itself to load and save the
  // suffixes. Until this pointer is set, UpdateFileNames returns at once.
  namesDlg_ = new TGerberDateinamenDlg(env_, settings.FileName(), this);
}

void TGerberDlg::BuildForm() {
  auto* top = new QVBoxLayout(this);
  auto* kindsBox = new QGroupBox(this);
  kindsBox->setObjectName("GroupBox3");
  auto* kindGrid = new QGridLayout(kindsBox);
  for (int k = 1; k <= GerberKindCount; ++k) {
    kinds_[k] = Box(kindsBox, KindControls[k]);
    names_[k] = new QLineEdit(kindsBox);
    // Only the first two letters are replaced: CB_K1 gives E_K1 here and P_K1 for the panel below.
    names_[k]->setObjectName(QString::fromLatin1(KindControls[k]).replace(0, 2, "E"));
    names_[k]->setReadOnly(true);
    panels_[k] = new QFrame(kindsBox);
    panels_[k]->setObjectName(QString::fromLatin1(KindControls[k]).replace(0, 2, "P"));
    panels_[k]->setFixedSize(14, 14);
    panels_[k]->setFrameShape(QFrame::Box);
    // Without this the window colour that Prepare puts into the palette would not be painted.
    panels_[k]->setAutoFillBackground(true);
    kindGrid->addWidget(panels_[k], k, 0);
    kindGrid->addWidget(kinds_[k], k, 1);
    kindGrid->addWidget(names_[k], k, 2);
    // The signal also comes when code changes the mark, so a kind cleared by Prepare updates the
    // form just as a click does.
    connect(kinds_[k], &QCheckBox::toggled, this, [this] { UpdateFileNames(); });
  }
  top->addWidget(kindsBox);

  auto* options = new QGroupBox(this);
  options->setObjectName("GroupBox5");
  auto* ol = new QVBoxLayout(options);
  CB_Spiegeln = Box(options, "CB_Spiegeln");
  CB_Rahmen = Box(options, "CB_Rahmen");
  CB_BohrungenFreistanzen = Box(options, "CB_BohrungenFreistanzen");
  CB_BohrungenKoernen = Box(options, "CB_BohrungenKoernen");
  for (QCheckBox* b : {CB_Spiegeln, CB_Rahmen, CB_BohrungenFreistanzen, CB_BohrungenKoernen}) ol->addWidget(b);
  connect(CB_BohrungenFreistanzen, &QCheckBox::toggled, this, [this] { UpdateFileNames(); });
  top->addWidget(options);

  auto* ls = new QGroupBox(this);
  ls->setObjectName("GB_Loetstop");
  auto* lsl = new QGridLayout(ls);
  CB_LS_Invertiert = Box(ls, "CB_LS_Invertiert");
  CB_LS_LA = Box(ls, "CB_LS_LA");
  CB_LS_SMD = Box(ls, "CB_LS_SMD");
  CB_LS_Sonstige = Box(ls, "CB_LS_Sonstige");
  SE_LS_LA = MaskSpin(ls, "SE_LS_LA", 0, 0.30f);
  SE_LS_SMD = MaskSpin(ls, "SE_LS_SMD", 0, 0.10f);
  SE_LS_Sonstige = MaskSpin(ls, "SE_LS_Sonstige", 0, 0.10f);
  for (QCheckBox* b : {CB_LS_LA, CB_LS_SMD, CB_LS_Sonstige}) b->setChecked(true);
  lsl->addWidget(CB_LS_Invertiert, 0, 0, 1, 2);
  lsl->addWidget(CB_LS_LA, 1, 0);
  lsl->addWidget(SE_LS_LA, 1, 1);
  lsl->addWidget(CB_LS_SMD, 2, 0);
  lsl->addWidget(SE_LS_SMD, 2, 1);
  lsl->addWidget(CB_LS_Sonstige, 3, 0);
  lsl->addWidget(SE_LS_Sonstige, 3, 1);
  top->addWidget(ls);

  auto* smd = new QGroupBox(this);
  smd->setObjectName("GB_SMD");
  auto* sl = new QHBoxLayout(smd);
  CB_SMD_Invertiert = Box(smd, "CB_SMD_Invertiert");
  SE_SMD = MaskSpin(smd, "SE_SMD", -9.99f, 0);
  sl->addWidget(CB_SMD_Invertiert);
  sl->addWidget(SE_SMD);
  top->addWidget(smd);

  auto* files = new QGridLayout;
  auto* label1 = new QLabel(this);
  label1->setObjectName("Label1");
  L_Dir = new QLabel(this);
  L_Dir->setObjectName("L_Dir");
  SB_ChangeDir = new QPushButton(this);
  SB_ChangeDir->setObjectName("SB_ChangeDir");
  auto* label6 = new QLabel(this);
  label6->setObjectName("Label6");
  E_Prefix = new QLineEdit(this);
  E_Prefix->setObjectName("E_Prefix");
  files->addWidget(label1, 0, 0);
  files->addWidget(L_Dir, 0, 1);
  files->addWidget(SB_ChangeDir, 0, 2);
  files->addWidget(label6, 1, 0);
  files->addWidget(E_Prefix, 1, 1, 1, 2);
  top->addLayout(files);
  connect(E_Prefix, &QLineEdit::textChanged, this, [this] { UpdateFileNames(); });
  connect(SB_ChangeDir, &QPushButton::clicked, this, [this] { B_ChangeDirClick(); });
  B_Dateinamen = new QPushButton(this);
  B_Dateinamen->setObjectName("B_Dateinamen");
  files->addWidget(B_Dateinamen, 2, 2);
  connect(B_Dateinamen, &QPushButton::clicked, this, [this] { B_DateinamenClick(); });

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  top->addWidget(Memo1);
  auto* label3 = new QLabel(this);
  label3->setObjectName("Label3");
  top->addWidget(label3);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(this);
  OKBtn->setObjectName("OKBtn");
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the
  // prefix field could then start an export.
  OKBtn->setAutoDefault(false);
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

// Captions are assigned by object name, so a control renamed in BuildForm must be renamed in this
// table too. A name that finds no widget is passed over, since qobject_cast of a null pointer
// gives null.
void TGerberDlg::ApplyLanguage() {
  struct TCaption {
    const char* Control;
    const char* Fallback;
  };
  static const TCaption captions[] = {
      {"GroupBox3", "Layers"},
      {"GroupBox5", "Options"},
      {"CB_Spiegeln", "Mirror"},
      {"CB_Rahmen", "Include frame (board size)"},
      {"CB_BohrungenFreistanzen", "Punch drill holes"},
      {"CB_BohrungenKoernen", "Centre punch only (0.15 mm radius)"},
      {"GB_Loetstop", "Offset of solder mask"},
      {"CB_LS_Invertiert", "&Inverted output"},
      {"CB_LS_LA", "&Pads"},
      {"CB_LS_SMD", "SMD-Pads"},
      {"CB_LS_Sonstige", "Others"},
      {"GB_SMD", "Offset of SMD mask"},
      {"CB_SMD_Invertiert", "&Inverted output"},
      {"Label1", "Output-Directory:"},
      {"Label6", "Filename:"},
      {"SB_ChangeDir", "Change..."},
      {"B_Dateinamen", "File extensions..."},
      {"OKBtn", "Create Gerber files..."},
      {"CancelBtn", "&Close"},
      {"Label3", "Korvane exports Extended-Gerber-Format RS-274X."},
  };
  auto text = [this](const char* control, const char* fallback) {
    // The named array keeps the bytes alive while DialogText works with the pointer into it.
    const QByteArray key = Key(control).toLatin1();
    return DialogText(env_, key.constData(), fallback);
  };
  setWindowTitle(text("Form", "Gerber Export"));
  for (const TCaption& c : captions) {
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(c.Control));
    const QString t = text(c.Control, c.Fallback);
    // QAbstractButton covers the check boxes as well as the push buttons.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  }
  for (int k = 1; k <= GerberKindCount; ++k) kinds_[k]->setText(text(KindControls[k], KindFallbacks[k]));
}

// Keeps only the addresses of ctx and list, so both must outlive every OKBtnClick made before the
// next Prepare. Choices from an earlier run stay, apart from the folder, the prefix and the marks
// of kinds no longer available.
void TGerberDlg::Prepare(TContext& ctx, TObjektList& list, const QString& folder, const QString& projectFile) {
  ctx_ = &ctx;
  list_ = &list;
  usedFolder_.clear();
  for (TKvbSpinEdit* s : {SE_LS_LA, SE_LS_SMD, SE_LS_Sonstige, SE_SMD}) s->SetMIL(ctx.UseMil);
  const auto available = GerberKindsAvailable(ctx, list);
  for (int k = 1; k <= GerberKindCount; ++k) {
    QPalette pal = panels_[k]->palette();
    pal.setColor(QPalette::Window, ToQColor(LayerColor(ctx, GerberKindInfo(k).Layer)));
    panels_[k]->setPalette(pal);
    // A kind that becomes available again is enabled but stays unchecked until it is chosen anew.
    kinds_[k]->setEnabled(available[k]);
    // A kind whose layer went empty since the last run is not written again.
    if (!available[k]) kinds_[k]->setChecked(false);
  }
  L_Dir->setText(folder);
  // Drops the path and only the last extension, so board.v2.xyz gives the prefix board.v2.
  E_Prefix->setText(projectFile.isEmpty() ? QString() : QFileInfo(projectFile).completeBaseName());
  // Called outright because the setters above emit no signal when the text or mark is already the
  // same.
  UpdateFileNames();
  // Only an empty log gets the heading; later openings carry on below the lines already there.
  if (Memo1->toPlainText().isEmpty())
    Memo1->setPlainText(env_.Language == 2 ? QStringLiteral("Fichiers créés:")
                                           : QStringLiteral("Created files:"));
}

void TGerberDlg::UpdateFileNames() {
  if (!namesDlg_) return;  // still building the form
  bool any = false;
  for (int k = 1; k <= GerberKindCount; ++k) {
    names_[k]->setText(E_Prefix->text() + namesDlg_->SuffixEdit(k)->text());
    names_[k]->setVisible(kinds_[k]->isChecked());
    any = any || kinds_[k]->isChecked();
  }
  auto on = [this](int k) { return kinds_[k]->isChecked(); };
  // This box is set first because the next statement reads its state back: with GerberK1 and
  // GerberK2 both unchecked, CB_BohrungenKoernen is disabled even if CB_BohrungenFreistanzen is
  // still checked. Disabling leaves the marks alone, so the choice is there again when the kind
  // returns.
  CB_BohrungenFreistanzen->setEnabled(on(GerberK1) || on(GerberK2));
  CB_BohrungenKoernen->setEnabled(CB_BohrungenFreistanzen->isEnabled() &&
                                  CB_BohrungenFreistanzen->isChecked());
  const bool ls = on(GerberLS1) || on(GerberLS2);
  for (QWidget* w : std::initializer_list<QWidget*>{CB_LS_LA, CB_LS_SMD, CB_LS_Sonstige, CB_LS_Invertiert,
                                                    SE_LS_LA, SE_LS_SMD, SE_LS_Sonstige})
    w->setEnabled(ls);
  const bool smd = on(GerberSMD1) || on(GerberSMD2);
  CB_SMD_Invertiert->setEnabled(smd);
  SE_SMD->setEnabled(smd);
  // With no kind checked there is nothing to write.
  OKBtn->setEnabled(any);
}

TGerberExportOptions TGerberDlg::Options() const {
  TGerberExportOptions o;
  // A disabled box writes nothing, whatever its check mark says.
  for (int k = 1; k <= GerberKindCount; ++k) o.Kinds[k] = kinds_[k]->isEnabled() && kinds_[k]->isChecked();
  o.Folder = L_Dir->text();
  SetGerberFileNames(o, E_Prefix->text(), namesDlg_->Suffixes());
  o.Spiegeln = CB_Spiegeln->isChecked();
  o.Rahmen = CB_Rahmen->isChecked();
  // Both drill options need the enabled test as well, since UpdateFileNames disables them without
  // clearing their marks. The mask options below are passed on as they stand.
  o.BohrungenFreistanzen = CB_BohrungenFreistanzen->isEnabled() && CB_BohrungenFreistanzen->isChecked();
  o.BohrungenKoernen = CB_BohrungenKoernen->isEnabled() && CB_BohrungenKoernen->isChecked();
  o.LS_Invertiert = CB_LS_Invertiert->isChecked();
  o.LS_LA = CB_LS_LA->isChecked();
  o.SE_LS_LA = SE_LS_LA->Value();
  o.LS_SMD = CB_LS_SMD->isChecked();
  o.SE_LS_SMD = SE_LS_SMD->Value();
  o.LS_Sonstige = CB_LS_Sonstige->isChecked();
  o.SE_LS_Sonstige = SE_LS_Sonstige->Value();
  o.SMD_Invertiert = CB_SMD_Invertiert->isChecked();
  o.SE_SMD = SE_SMD->Value();
  o.Language = env_.Language;
  return o;
}

// True does not mean success: an export that failed or threw also returns true, after its error
// has been shown.
bool TGerberDlg::OKBtnClick() {
  if (!ctx_ || !list_) return false;
  const TGerberExportOptions o = Options();
  TGerberConfirmFn confirm;
  // Without an Ask callback confirm stays empty. Its first string is dropped, as Ask takes only a
  // parent and a text.
  if (env_.Ask) confirm = [this](const QString&, const QString& q) { return env_.Ask(this, q); };
  // Declared outside the try and filled by reference, so lines logged before an exception still
  // reach Memo1.
  QStringList log;
  TGerberExportResult r;
  try {
    r = GerberExportAll(*ctx_, *list_, o, confirm, log);
  } catch (const std::exception& e) {
    // The board is back in place; what was logged so far stays, the error is told.
    r.Failed = true;
    r.Error = QString::fromLocal8Bit(e.what());
  }
  // Tested before the log is shown and usedFolder_ is set, so a run that finds no folder leaves
  // UsedFolder as it was.
  if (r.FolderMissing) {
    if (env_.Inform) env_.Inform(this, r.Error);
    return false;
  }
  for (const QString& line : log) Memo1->appendPlainText(line);
  usedFolder_ = o.Folder;
  if (r.Failed && env_.Inform) env_.Inform(this, r.Error);
  return true;
}

void TGerberDlg::B_DateinamenClick() {
  if (namesDlg_->exec() == QDialog::Accepted) UpdateFileNames();
}

void TGerberDlg::B_ChangeDirClick() {
  if (!env_.ChooseFolder) return;
  const QString title = env_.Language == 2 ? QStringLiteral("Sélectionnez un répertoire")
                                           : QStringLiteral("Please select a folder.");
  const QString chosen = env_.ChooseFolder(this, title, L_Dir->text());
  // The label is the only store of the folder: Options reads it from here, and the next Prepare
  // overwrites it.
  if (!chosen.isEmpty()) L_Dir->setText(chosen);
}

// Writes the offsets only; the suffixes are saved by their own dialog.
void TGerberDlg::SaveSettings(TIniFile& settings) const {
  const QString s = QString::fromLatin1(GerberSettingsSection);
  settings.BeginUpdate();
  // Rounded, not cut, because the value is a float: 0.29f lies slightly below 0.29, so times 100
  // it would be cut to 28. Rounding gives 29, which the constructor reads back as 0.29.
  settings.WriteInteger(s, "LS_Offset_LA", RoundHalfEven(double(SE_LS_LA->Value()) * 100));
  settings.WriteInteger(s, "LS_Offset_SMD", RoundHalfEven(double(SE_LS_SMD->Value()) * 100));
  settings.WriteInteger(s, "LS_Offset_Sonstige", RoundHalfEven(double(SE_LS_Sonstige->Value()) * 100));
  settings.WriteInteger(s, "SMD_Maske_Offset", RoundHalfEven(double(SE_SMD->Value()) * 100));
  settings.EndUpdate();
}
