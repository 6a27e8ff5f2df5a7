/*
 * Carries out the program's prompts with Qt's message box and file choosers. QtPrompts hands out
 * three functions that turn a request into Qt's terms, block until the user answers, and turn the
 * result back.
 */
#include "app/prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToQtIcon(TPromptIcon icon) {
  switch (icon) {
    case TPromptIcon::Warning: return QMessageBox::Warning;
    case TPromptIcon::Question: return QMessageBox::Question;
    case TPromptIcon::Error: return QMessageBox::Critical;
    default: return QMessageBox::Information;
  }
}

QMessageBox::StandardButtons ToQtButtons(TPromptButtons buttons) {
  switch (buttons) {
    case TPromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case TPromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case TPromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

TPromptAnswer FromQt(int button) {
  switch (button) {
    case QMessageBox::Yes: return TPromptAnswer::Yes;
    case QMessageBox::No: return TPromptAnswer::No;
    case QMessageBox::Ok: return TPromptAnswer::Ok;
    // Whatever is not Yes, No or Ok counts as Cancel, so an unexpected result never reads as
    // consent.
    default: return TPromptAnswer::Cancel;
  }
}

TPromptAnswer ShowMessage(QWidget* parent, const TMessageRequest& r) {
  QString text = r.Text;
  // Each "\r" becomes one break, so a text with "\r\n" would show an empty line between.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(ToQtIcon(r.Icon), r.Title, text, ToQtButtons(r.Buttons), parent);
  box.setWindowModality(Qt::ApplicationModal);
  return FromQt(box.exec());
}

QString WithDefaultExt(const QString& name, const QString& ext) {
  // An empty name means cancelled and must stay empty, or a cancel would return just the
  // extension. "board" with "kvb6" gives "board.kvb6"; "board.v2" already has a suffix and stays.
  if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
  return name + QLatin1Char('.') + ext;
}

}  // namespace

TPrompts QtPrompts() {
  TPrompts p;
  p.Message = ShowMessage;
  p.OpenFile = [](QWidget* parent, const TFileRequest& r) {
    return QFileDialog::getOpenFileName(parent, r.Title, r.Folder, r.Filter);
  };
  p.SaveFile = [](QWidget* parent, const TFileRequest& r) {
    QString start = r.Folder;
    // Qt takes the folder and the proposed name as one start path.
    if (!r.FileName.isEmpty()) start = start.isEmpty() ? r.FileName : start + "/" + r.FileName;
    return WithDefaultExt(QFileDialog::getSaveFileName(parent, r.Title, start, r.Filter), r.DefaultExt);
  };
  return p;
}
