/*
 * Builds a modal form for the project's four texts and carries them between the file's 8-bit
 * strings and the edit fields. SetInfo converts and fills the fields, and Info converts whatever
 * they hold at that moment. In between, showEvent remembers the shown texts and done puts them
 * back unless the result is Accepted, so SetInfo has to run before the dialog is shown for its
 * values to be the ones a cancel returns to. The comment's limit is counted in file characters,
 * where a line break takes two, and LimitComment applies it on document changes.
 */
#include "app/project_info_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/board_tabs.h"
#include "app/languages.h"

namespace {

// Characters the memo's text takes in the file: each line break is two.
int FileLength(const QString& text) { return int(text.size() + text.count(QLatin1Char('\n'))); }

}  // namespace

QString CommentFromFile(const std::string& text) {
  QString s = BoardNameFromFile(text);
  // CR LF goes first: if single CRs were replaced before it, each CR LF would turn into two line
  // breaks. "a\r\nb\rc" becomes "a\nb\nc".
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

std::string CommentToFile(const QString& text) {
  QString s = text;
  // Expects bare "\n", which is what toPlainText delivers; a text that already has CR LF would
  // come out with CR CR LF.
  s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return BoardNameToFile(s);
}

TProjektInfoDlg::TProjektInfoDlg(TDialogEnv env, QWidget* parent)
    : QDialog(parent), env_(std::move(env)) {
  setObjectName("TProjektInfoDlg");
  setModal(true);
  const int lang = env_.Language;
  setWindowTitle(PickText(lang, "Projekt-Info", "Project info", "Infos Projet"));
  auto* outer = new QVBoxLayout(this);
  auto* g = new QGridLayout();
  const auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(ProjektInfoLineLimit);
    return e;
  };
  Label1 = label("Label1", PickText(lang, "Titel:", "Title:", "Titre:"));
  Label2 = label("Label2", PickText(lang, "Autor:", "Author:", "Auteur:"));
  Label3 = label("Label3", PickText(lang, "Firma:", "Company:", "Société:"));
  Label4 = label("Label4", PickText(lang, "Kommentar:", "Comment:", "Commentaires:"));
  E_Titel = edit("E_Titel");
  E_Autor = edit("E_Autor");
  E_Firma = edit("E_Firma");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  g->addWidget(Label1, 0, 0);
  g->addWidget(E_Titel, 0, 1);
  g->addWidget(Label2, 1, 0);
  g->addWidget(E_Autor, 1, 1);
  g->addWidget(Label3, 2, 0);
  g->addWidget(E_Firma, 2, 1);
  g->addWidget(Label4, 3, 0, Qt::AlignTop);
  g->addWidget(Memo1, 3, 1);
  outer->addLayout(g, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(PickText(lang, "Abbrechen", "Cancel", "Annuler"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Listens to the document rather than to keys, so that pasted text is limited as well as typed
  // text.
  connect(Memo1->document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { LimitComment(position, added); });
  InstallContextHelp(this, env_, ProjektInfoHelpTopic);
  resize(420, 300);
}

void TProjektInfoDlg::LimitComment(int position, int added) {
  const int excess = FileLength(Memo1->toPlainText()) - ProjektInfoCommentLimit;
  if (excess <= 0 || added <= 0) return;
  // What was just typed or pasted is cut, as far as it goes over the limit;
  // a line break counts twice, so cut characters until the text fits.
  QTextCursor c(Memo1->document());
  int end = position + added;
  int cut = 0;
  QString text = Memo1->toPlainText();
  int over = excess;
  // Walks back from the end of the inserted text and never past its start, so text that was there
  // before stays. With 3 over and an insertion ending in "x\ny", the "y" takes off 1 and the break
  // 2, so two characters are cut. A break cut when only 1 is over leaves the comment one below the
  // limit.
  while (over > 0 && end - cut > position) {
    over -= text.at(end - cut - 1) == QLatin1Char('\n') ? 2 : 1;
    ++cut;
  }
  c.setPosition(end - cut);
  c.setPosition(end, QTextCursor::KeepAnchor);
  // Removing text raises contentsChange again and so re-enters LimitComment, which returns at once
  // when the text fits.
  c.removeSelectedText();
}

void TProjektInfoDlg::SetInfo(const TProjektInfo& info) {
  // setText obeys the maximum length set in the constructor, so a longer title, author or company
  // is shown cut to ProjektInfoLineLimit.
  E_Titel->setText(BoardNameFromFile(info.Title));
  E_Autor->setText(BoardNameFromFile(info.Author));
  E_Firma->setText(BoardNameFromFile(info.Company));
  Memo1->setPlainText(CommentFromFile(info.Comment));
}

TProjektInfo TProjektInfoDlg::Info() const {
  return {BoardNameToFile(E_Titel->text()), BoardNameToFile(E_Autor->text()),
          BoardNameToFile(E_Firma->text()), CommentToFile(Memo1->toPlainText())};
}

void TProjektInfoDlg::showEvent(QShowEvent* event) {
  remembered_ = {E_Titel->text(), E_Autor->text(), E_Firma->text(), Memo1->toPlainText()};
  QDialog::showEvent(event);
}

void TProjektInfoDlg::done(int result) {
  // OK, Cancel, Escape and the window's close button all end here. The old texts go back before
  // the base class finishes the dialog, so a caller that reads Info after a cancel gets the values
  // from before the dialog was shown.
  if (result != QDialog::Accepted) {
    E_Titel->setText(remembered_[0]);
    E_Autor->setText(remembered_[1]);
    E_Firma->setText(remembered_[2]);
    Memo1->setPlainText(remembered_[3]);
  }
  QDialog::done(result);
}
