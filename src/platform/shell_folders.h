#pragma once
// The few shell services the program uses: its folders, and handing a folder,
// a program or a web page to the desktop. Every folder returned ends with "/".

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Appends "/" when the folder is not empty and lacks one.
QString WithTrailingSlash(const QString& folder);

// The folder of the program file.
QString ProgramFolder();
// The per-user folder for application data (the generic one, e.g.
// ~/.local/share/, so that our own sub-folder sits directly below it as it
// does under the Windows roaming folder); empty when the desktop reports none.
QString UserAppDataFolder();
// The user's documents folder; empty when the desktop reports none.
QString UserDocumentsFolder();

// The desktop seam: all three go through one opener so tests can record the
// calls. The default opener is QDesktopServices::openUrl for folders and web
// pages and a detached QProcess for programs.
struct TShellOpener {
  std::function<bool(const QUrl&)> OpenUrl;
  std::function<bool(const QString& program, const QStringList& args)> StartProgram;
};
// Replaces the opener (pass {} to restore the default); for tests.
void SetShellOpenerForTesting(const TShellOpener& opener);

// Each returns false when nothing could handle the request.
bool OpenFolder(const QString& folder);
// Opens a file with the desktop's program for its type.
bool OpenLocalFile(const QString& file);
bool StartProgram(const QString& program, const QStringList& args = {});
bool OpenWebPage(const QString& url);
