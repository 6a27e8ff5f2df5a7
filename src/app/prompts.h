#pragma once
// Message boxes and file choosers, reached through one small set of calls so
// that tests can script the answers. QtPrompts() is what the program uses.

#include <QString>
#include <functional>

class QWidget;

enum class TPromptIcon { Information, Warning, Question, Error };
enum class TPromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TPromptAnswer { Ok, Cancel, Yes, No };

struct TMessageRequest {
  QString Title;
  QString Text;  // "\r" is a line break
  TPromptIcon Icon = TPromptIcon::Information;
  TPromptButtons Buttons = TPromptButtons::Ok;
};

struct TFileRequest {
  QString Title;
  QString Folder;      // initial folder; empty: the toolkit's choice
  QString FileName;    // proposed name (save), without folder
  QString DefaultExt;  // without dot, appended when the user types none
  QString Filter;      // Qt form "Desc (*.a);;All (*)"
};

struct TPrompts {
  std::function<TPromptAnswer(QWidget* parent, const TMessageRequest&)> Message;
  // Empty result: cancelled.
  std::function<QString(QWidget* parent, const TFileRequest&)> OpenFile;
  std::function<QString(QWidget* parent, const TFileRequest&)> SaveFile;
};

TPrompts QtPrompts();
