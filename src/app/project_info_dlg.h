#pragma once
// The project information dialog: title, author, company and comment of the
// project file. Lives for the whole run; it puts its values back when it is
// closed other than with OK.

#include <QDialog>
#include <QString>
#include <array>

#include "model/board.h"
#include "production/dialogs/dialog_texts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

inline constexpr int ProjektInfoHelpTopic = 56;
// What the project file holds of each text.
inline constexpr int ProjektInfoLineLimit = 100;
inline constexpr int ProjektInfoCommentLimit = 2000;

// The comment between the file (8-bit, CR LF) and the memo.
QString CommentFromFile(const std::string& text);
std::string CommentToFile(const QString& text);

class TProjektInfoDlg : public QDialog {
 public:
  explicit TProjektInfoDlg(TDialogEnv env, QWidget* parent = nullptr);

  void SetInfo(const TProjektInfo& info);
  TProjektInfo Info() const;

  QLineEdit *E_Titel, *E_Autor, *E_Firma;
  QPlainTextEdit* Memo1;
  QLabel *Label1, *Label2, *Label3, *Label4;
  QPushButton *OKBtn, *CancelBtn;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LimitComment(int position, int added);
  TDialogEnv env_;
  std::array<QString, 4> remembered_;
};
