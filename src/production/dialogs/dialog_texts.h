#pragma once
// What the export dialogs need from the program around them: captions from
// the language tables, message boxes and the folder chooser. The main window
// fills it; tests script it.

#include <QString>
#include <functional>

class QWidget;

class QDialog;

struct TDialogEnv {
  int Language = 1;
  // Caption of a control or message key; an empty answer keeps the form's own text.
  std::function<QString(const char* key)> Text;
  // An information box (title "Korvane").
  std::function<void(QWidget* parent, const QString& text)> Inform;
  // A question with OK and Cancel; true is OK.
  std::function<bool(QWidget* parent, const QString& text)> Ask;
  // The browse-for-folder dialog; empty: cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& start)> ChooseFolder;
  // Context help: the main window opens the topic of the help file.
  std::function<void(int topic)> Help;
};

// The title bar's help button and F1 open the dialog's help topic.
void InstallContextHelp(QDialog* dialog, const TDialogEnv& env, int topic);

// The caption of key, or fallback when the tables have none.
QString DialogText(const TDialogEnv& env, const char* key, const char* fallback);
