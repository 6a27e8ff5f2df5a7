#pragma once
// The file-name suffixes of the eleven Gerber kinds, kept in section
// "Gerber" of the settings file: read on creation, written on OK.

#include <QDialog>
#include <QString>
#include <array>

#include "production/dialogs/dialog_texts.h"
#include "production/gerber/gerber_export.h"

class QLineEdit;
class QPushButton;

class TGerberDateinamenDlg : public QDialog {
 public:
  // settingsFile empty: defaults only, nothing is ever written.
  TGerberDateinamenDlg(TDialogEnv env, QString settingsFile, QWidget* parent = nullptr);

  std::array<QString, GerberKindCount + 1> Suffixes() const;
  void LoadSuffixes();
  void SaveSuffixes();
  void B_DefaultClick();

  QLineEdit* SuffixEdit(int kind) const { return edits_[kind]; }
  QPushButton *B_OK, *B_Cancel, *B_Default;

 private:
  TDialogEnv env_;
  QString settingsFile_;
  std::array<QLineEdit*, GerberKindCount + 1> edits_{};
};
