#pragma once
// The Gerber export dialog: which kinds, the folder, the file-name prefix
// and the options; OK writes the files and the dialog stays open with its log.
// Lives for the whole run, so the choices and the log carry over.

#include <QDialog>
#include <QString>
#include <array>

#include "model/context.h"
#include "model/objekt.h"
#include "production/dialogs/dialog_texts.h"
#include "production/gerber/gerber_export.h"

class QCheckBox;
class QLabel;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TIniFile;
class TGerberDateinamenDlg;
class TKvbSpinEdit;

inline constexpr const char* GerberSettingsSection = "Gerber";

inline constexpr int GerberHelpTopic = 45;

class TGerberDlg : public QDialog {
 public:
  // Reads the mask offsets and the file-name suffixes from settings.
  TGerberDlg(TDialogEnv env, const TIniFile& settings, QWidget* parent = nullptr);

  // The board the next export writes, and what the form shows on opening:
  // kinds enabled by the board's content, folder, prefix from the project name.
  void Prepare(TContext& ctx, TObjektList& list, const QString& folder, const QString& projectFile);
  void UpdateFileNames();
  // Runs the export (the dialog stays open); true when the folder existed.
  bool OKBtnClick();
  // The mask offsets in 1/100 mm.
  void SaveSettings(TIniFile& settings) const;

  TGerberExportOptions Options() const;
  // The folder of the last run since Prepare that found its folder; else empty.
  const QString& UsedFolder() const { return usedFolder_; }

  QCheckBox* KindBox(int kind) const { return kinds_[kind]; }
  QLineEdit* FileNameEdit(int kind) const { return names_[kind]; }
  QCheckBox *CB_Spiegeln, *CB_Rahmen, *CB_BohrungenFreistanzen, *CB_BohrungenKoernen;
  QCheckBox *CB_LS_Invertiert, *CB_LS_LA, *CB_LS_SMD, *CB_LS_Sonstige, *CB_SMD_Invertiert;
  TKvbSpinEdit *SE_LS_LA, *SE_LS_SMD, *SE_LS_Sonstige, *SE_SMD;
  QLineEdit* E_Prefix;
  QLabel* L_Dir;
  QPlainTextEdit* Memo1;
  QPushButton *OKBtn, *CancelBtn, *SB_ChangeDir, *B_Dateinamen;
  TGerberDateinamenDlg* DateinamenDlg() const { return namesDlg_; }
  // Shows the suffix dialog; on OK the file names follow.
  void B_DateinamenClick();

 private:
  void BuildForm();
  void ApplyLanguage();
  void B_ChangeDirClick();

  TDialogEnv env_;
  TContext* ctx_ = nullptr;
  TObjektList* list_ = nullptr;
  std::array<QCheckBox*, GerberKindCount + 1> kinds_{};
  std::array<QLineEdit*, GerberKindCount + 1> names_{};
  std::array<QFrame*, GerberKindCount + 1> panels_{};  // the layer colour of each kind
  TGerberDateinamenDlg* namesDlg_ = nullptr;
  QString usedFolder_;
};
