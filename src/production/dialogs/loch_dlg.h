#pragma once
// The drill file's options dialog (lives for the whole run) and the drill
// list window (lives while it is shown).

#include <QDialog>
#include <functional>

#include "model/context.h"
#include "model/objekt.h"
#include "production/dialogs/dialog_texts.h"
#include "production/excellon/drill_export.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TIniFile;

inline constexpr int LochHelpTopic = 46;

class TLochDlg : public QDialog {
 public:
  // Reads the stored options from section "Excellon".
  TLochDlg(TDialogEnv env, const TIniFile& settings, QWidget* parent = nullptr);

  TExcellonOptions Options() const;
  void SetOptions(const TExcellonOptions& o);
  void SaveSettings(TIniFile& settings) const;

  QCheckBox *CB_Bohrungen, *CB_Vias, *CB_Sortieren, *CB_LeadingZero, *cb_MitKomma, *CB_M71, *CB_NoG90,
      *CB_NoComments;
  QRadioButton *RB_Best, *RB_Kupfer, *RB_Kupfer_HPGL, *RB_MM32, *RB_MM33, *RB_Zoll;
  QPushButton *OKBtn, *Button2;

 private:
  void BuildForm();
  void ApplyLanguage();
  TDialogEnv env_;
};

class TBohrInfoDlg : public QDialog {
 public:
  explicit TBohrInfoDlg(TDialogEnv env, QWidget* parent = nullptr);

  // Fired when either selection box changes; the owner refills the memo.
  std::function<void(TBohrInfoDlg&)> OnUpdateBohrListe;
  // The owner's list of the current board with the boxes' selection.
  void ShowLines(const QStringList& lines);
  // Copies the memo to the clipboard and says so.
  void Button1Click();

  QCheckBox *CB_Bohrungen, *CB_Vias;
  QPlainTextEdit* Memo1;
  QPushButton *Button1, *OKBtn;

 private:
  TDialogEnv env_;
};
