#pragma once
// Context help: the help file is opened with whatever viewer the desktop has
// for it. The viewer sits behind a small interface so that tests (and a later
// built-in viewer) can take its place.

#include <QString>
#include <memory>

class THelpViewer {
 public:
  virtual ~THelpViewer() = default;
  // Opens helpFile at a topic number (the context command).
  virtual bool ShowContext(const QString& helpFile, int topic) = 0;
  // Opens helpFile at its start page (the display-topic command).
  virtual bool ShowStart(const QString& helpFile) = 0;
};

// Opens the file with the desktop's program for it, when the desktop has one.
// A desktop viewer cannot be told a topic; when the help is also shipped as
// pages "help/<topic>.html" beside the help file, a topic opens its page.
class TDesktopHelpViewer : public THelpViewer {
 public:
  bool ShowContext(const QString& helpFile, int topic) override;
  bool ShowStart(const QString& helpFile) override;
  // The page of a topic, or empty when there is none.
  static QString TopicPage(const QString& helpFile, int topic);
};

// The viewer in use; TDesktopHelpViewer unless replaced.
THelpViewer& HelpViewer();
// Replaces the viewer (nullptr restores the desktop one); for tests.
void SetHelpViewer(std::unique_ptr<THelpViewer> viewer);

// The help file's name, beside the program.
inline constexpr const char* HelpFileName = "Korvane.CHM";

enum class THelpResult {
  Shown,
  NoHelpFile,  // the file is not in the program folder
  NoViewer,    // the desktop has nothing that opens it
};

// The main window's help commands: a topic sent by a dialog, and the index.
// programFolder holds the help file (ProgramFolder() in the program).
THelpResult ShowHelpTopic(const QString& programFolder, int topic);
THelpResult ShowHelpIndex(const QString& programFolder);
