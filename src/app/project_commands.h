#pragma once
// What the file commands of the main window decide without a window: the
// close question's condition, the current extension, the auto-save target,
// their texts, and the recently-used-files list. The commands themselves are
// members of TForm1 (project_commands.cpp).

#include <QString>
#include <QStringList>

#include "model/board.h"

inline constexpr const char* CurrentExtension = "kvb6";
// Longest project file name we bind a project to; a longer one is refused
// rather than cut, since a cut name would read or write another file.
inline constexpr int MaxBoardFileNameLength = 255;

// Closing asks only when there is something to lose: the project is modified
// and the current board has objects or there is more than one board.
bool ProjectNeedsSaveQuestion(const TProjekt& projekt);

// ".kvb6" in any letter case.
bool HasCurrentExtension(const QString& fileName);
// The name with its last extension replaced by ".kvb6" (added when it has none).
QString WithCurrentExtension(const QString& fileName);
// Where the auto-save of a project file goes: its name with ".kvb6" and then
// ".bak" (board.kvb -> board.kvb6.bak). Empty when there is no project file or
// the project is itself an auto-save file (".bak").
QString AutoSaveTargetName(const QString& boardFileName);

// Texts of the file commands; language 0 German, 1 English, 2 French.
struct TProjectTexts {
  static QString SaveChanges(int language);
  static QString OpenTitle(int language);
  static QString FileNotFound(int language);     // the open command's
  static QString RecentNotFound(int language);   // the recent-files entry's
  static QString KeepOldFile(int language);      // the extension question
  static QString CannotDelete(const QString& oldName, int language);
  static QString AutoSaveHelp(int language);
  static QString NameTooLong(const QString& fileName, int language);
  static QString FileFilter(int language);
  static QString LayerSwapNotice(int language);
};

// The recently used project files, newest first, without duplicates. Four
// entries: the settings file keeps that many.
class TMruList {
 public:
  static constexpr int MaxEntries = 4;
  void Add(const QString& fileName);
  void Remove(const QString& fileName);
  // Drops entries whose file no longer exists; true when any went.
  bool RemoveMissing();
  void SetEntries(const QStringList& entries);
  const QStringList& Entries() const { return entries_; }

 private:
  QStringList entries_;
};
