/*
 * Normalises folder paths and passes open and start requests to the desktop. Each request is
 * checked first, then goes to the replaceable opener's function if one is set, otherwise straight
 * to Qt.
 */
#include "platform/shell_folders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Built on first use with both functions empty, which callers take as "use Qt".
TShellOpener& Opener() {
  static TShellOpener opener;
  return opener;
}

}  // namespace

// Empty stays empty: a slash added to it would name the root folder.
QString WithTrailingSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith('/')) return folder;
  return folder + '/';
}

QString ProgramFolder() {
  return WithTrailingSlash(QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString UserAppDataFolder() {
  return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString UserDocumentsFolder() {
  return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void SetShellOpenerForTesting(const TShellOpener& opener) { Opener() = opener; }

bool OpenFolder(const QString& folder) {
  // The empty test is needed, since QDir takes an empty path as the current folder.
  if (folder.isEmpty() || !QDir(folder).exists()) return false;
  const QUrl url = QUrl::fromLocalFile(folder);
  return Opener().OpenUrl ? Opener().OpenUrl(url) : QDesktopServices::openUrl(url);
}

bool OpenLocalFile(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
  const QUrl url = QUrl::fromLocalFile(file);
  return Opener().OpenUrl ? Opener().OpenUrl(url) : QDesktopServices::openUrl(url);
}

// True means only that the program was started; its exit code is not seen.
bool StartProgram(const QString& program, const QStringList& args) {
  if (program.isEmpty()) return false;
  // No shell: the name and arguments are passed as they are.
  return Opener().StartProgram ? Opener().StartProgram(program, args)
                               : QProcess::startDetached(program, args);
}

bool OpenWebPage(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  // A bare host name parses as a valid relative URL, so the scheme test is what turns it down.
  if (!u.isValid() || u.scheme().isEmpty()) return false;
  return Opener().OpenUrl ? Opener().OpenUrl(u) : QDesktopServices::openUrl(u);
}
