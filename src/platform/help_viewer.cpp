/*
 * Looks for the help file beside the program and hands it to one replaceable viewer object shared
 * by the whole process. The two entry points check that the file is there, ask the viewer to open
 * it, and turn its yes or no into a THelpResult. The desktop viewer opens a topic's own page when
 * there is one and otherwise falls back to the start of the help file.
 */
#include "platform/help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include "platform/shell_folders.h"

namespace {

std::unique_ptr<THelpViewer>& Current() {
  static std::unique_ptr<THelpViewer> viewer;
  return viewer;
}

QString HelpFilePath(const QString& programFolder) {
  return WithTrailingSlash(programFolder) + QString::fromLatin1(HelpFileName);
}

// xdg-open starts happily for a type nobody handles and then fails out of
// sight, so ask the desktop first whether anything opens the file.
bool DesktopHasHandler(const QString& file) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return true;  // cannot tell; let the opener decide
  const QString type = QMimeDatabase().mimeTypeForFile(file).name();
  QProcess query;
  query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
  // A query still running after three seconds counts as a yes, like a missing xdg-mime, so that a
  // slow desktop does not block the help. The second wait lets the killed process end before query
  // is destroyed.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return true;
  }
  return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#else
  Q_UNUSED(file);
  return true;
#endif
}

}  // namespace

QString TDesktopHelpViewer::TopicPage(const QString& helpFile, int topic) {
  // For "/opt/app/x.chm" and topic 12 this is "/opt/app/help/12.html".
  const QString page =
      QFileInfo(helpFile).dir().filePath(QStringLiteral("help/%1.html").arg(topic));
  return QFileInfo(page).isFile() ? page : QString();
}

bool TDesktopHelpViewer::ShowContext(const QString& helpFile, int topic) {
  const QString page = TopicPage(helpFile, topic);
  if (!page.isEmpty()) return OpenLocalFile(page);
  return ShowStart(helpFile);
}

bool TDesktopHelpViewer::ShowStart(const QString& helpFile) {
  return DesktopHasHandler(helpFile) && OpenLocalFile(helpFile);
}

THelpViewer& HelpViewer() {
  // The reference returned here is good only until SetHelpViewer is called, which destroys the old
  // viewer.
  if (!Current()) Current() = std::make_unique<TDesktopHelpViewer>();
  return *Current();
}

void SetHelpViewer(std::unique_ptr<THelpViewer> viewer) { Current() = std::move(viewer); }

THelpResult ShowHelpTopic(const QString& programFolder, int topic) {
  const QString file = HelpFilePath(programFolder);
  if (!QFileInfo(file).isFile()) return THelpResult::NoHelpFile;
  return HelpViewer().ShowContext(file, topic) ? THelpResult::Shown : THelpResult::NoViewer;
}

THelpResult ShowHelpIndex(const QString& programFolder) {
  const QString file = HelpFilePath(programFolder);
  if (!QFileInfo(file).isFile()) return THelpResult::NoHelpFile;
  return HelpViewer().ShowStart(file) ? THelpResult::Shown : THelpResult::NoViewer;
}
