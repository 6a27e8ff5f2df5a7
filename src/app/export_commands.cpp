// The manufacturing output commands of the main window: Gerber files, the
// Excellon drill file and the drill list.

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>

#include "app/languages.h"
#include "app/main_window.h"
#include "platform/ini_file.h"
#include "production/dialogs/gerber_dlg.h"
#include "production/dialogs/loch_dlg.h"

namespace {
const QString MessageTitle = QStringLiteral("Korvane");
}

// Gathers what the export dialogs need from the main window. Several callbacks capture the form,
// so the result must not be used after the form is gone. Without a message prompt Inform does
// nothing and Ask answers false, the same as Cancel.
TDialogEnv TForm1::ExportDialogEnv() {
  TDialogEnv env;
  env.Language = language_;
  env.Text = [](const char* key) { return Caption(key); };
  env.Inform = [this](QWidget* parent, const QString& text) {
    if (env_.Prompts.Message) env_.Prompts.Message(parent, {MessageTitle, text, TPromptIcon::Information, TPromptButtons::Ok});
  };
  env.Ask = [this](QWidget* parent, const QString& text) {
    return env_.Prompts.Message &&
           env_.Prompts.Message(parent, {MessageTitle, text, TPromptIcon::Question, TPromptButtons::OkCancel}) ==
               TPromptAnswer::Ok;
  };
  env.Help = [this](int topic) { ShowHelp(topic); };
  env.ChooseFolder = [](QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
  };
  return env;
}

void TForm1::CreateExportDialogs() {
  // Without a settings file the dialogs start from their defaults.
  const TIniFile ini = env_.ReadSettings ? TIniFile(settingsFile_) : TIniFile();
  gerberDlg_ = new TGerberDlg(ExportDialogEnv(), ini, this);
  lochDlg_ = new TLochDlg(ExportDialogEnv(), ini, this);
}

// With EqualFolders set, exports share the folder of the layouts; otherwise they have one of their
// own. RememberExportFolder makes the same choice, and the two must stay in step, or a folder
// would be stored where it is not read.
QString TForm1::ExportFolder() const {
  return settings_.EqualFolders ? LastLayoutFolder : settings_.LastGerberFolder;
}

void TForm1::RememberExportFolder(const QString& folder) {
  if (settings_.EqualFolders) LastLayoutFolder = folder;
  else settings_.LastGerberFolder = folder;
}

void TForm1::Gerber274Xerzeugen1Click() {
  if (ctx_.ToolMode != ToolEdit) ctx_.ToolMode = ToolEdit;
  TObjektList* list = CurrentObjektList(projekt_);
  if (!list || !gerberDlg_) return;
  gerberDlg_->Prepare(ctx_, *list, ExportFolder(), BoardFileName);
  gerberDlg_->exec();
  // The dialog reports the folder it used, whatever way it was closed. An empty one leaves the
  // remembered folder as it was.
  if (!gerberDlg_->UsedFolder().isEmpty()) RememberExportFolder(gerberDlg_->UsedFolder());
  RepaintView();
}

// Only informs, and the caller carries on afterwards. No board or a count of zero shows nothing.
void TForm1::WarnDrillsOnSilkscreen() {
  const TObjektList* list = CurrentObjektList(projekt_);
  const int n = list ? CountDrillsOnSilkscreen(*list) : 0;
  if (n > 0) Message(MessageTitle, SilkscreenDrillsMessage(n, language_), TPromptIcon::Information);
}

// Goes through warning, options and file name in that order, and cancelling either dialog ends the
// command with nothing written.
void TForm1::Bohrdaten1Click() {
  if (ctx_.ToolMode != ToolEdit) ctx_.ToolMode = ToolEdit;
  TObjektList* list = CurrentObjektList(projekt_);
  if (!list || !lochDlg_) return;
  WarnDrillsOnSilkscreen();
  if (lochDlg_->exec() != QDialog::Accepted) return;
  TFileRequest req;
  const QString start = ExportFolder();
  // The Gerber folder is offered only while it exists; the layout folder always.
  if (settings_.EqualFolders || QFileInfo(start).isDir()) req.Folder = start;
  // Only the last suffix is dropped: a board file "amp.v2.lay" suggests "amp.v2".
  req.FileName = BoardFileName.isEmpty() ? QString() : QFileInfo(BoardFileName).completeBaseName();
  req.DefaultExt = QString::fromLatin1(DrillFileDefaultSuffix);
  req.Filter = DrillFileFilter(language_);
  if (!env_.Prompts.SaveFile) return;
  const QString fileName = env_.Prompts.SaveFile(this, req);
  if (fileName.isEmpty()) return;
  QString error;
  if (!WriteDrillFile(ctx_, *list, lochDlg_->Options(), fileName, error)) {
    Message(MessageTitle, error, TPromptIcon::Error);
    RepaintView();
    return;
  }
  // Reached only after a successful write, so a failed export does not change the folder offered
  // next time.
  RememberExportFolder(QFileInfo(fileName).absolutePath());
  RepaintView();
}

// Fills the list from the present state of the two check boxes. It runs once before the dialog
// opens and again on each update the dialog asks for.
void TForm1::ListDrillHoles(TBohrInfoDlg& dlg) {
  const TObjektList* list = CurrentObjektList(projekt_);
  if (!list) return;
  dlg.ShowLines(DrillListLines(ctx_, *list, dlg.CB_Bohrungen->isChecked(), dlg.CB_Vias->isChecked(), language_));
}

void TForm1::BohrungenAuflisten1Click() {
  WarnDrillsOnSilkscreen();
  TBohrInfoDlg dlg(ExportDialogEnv(), this);
  // The callback gets the dialog as an argument and captures only the form, so it holds no
  // reference to the local variable.
  dlg.OnUpdateBohrListe = [this](TBohrInfoDlg& d) { ListDrillHoles(d); };
  ListDrillHoles(dlg);
  dlg.exec();
}
