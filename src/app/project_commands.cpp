/*
 * Carries out the project commands of the main window: new, open, append, recent files, save, save
 * as and auto-save. Opening checks the file's version first, then closes the current project,
 * which may ask to save, and only then loads, so a refused file or a cancelled question leaves the
 * open project as it was. Saving runs through ChangeToCurrentExtension, WriteProject and
 * SaveBoardFile. Two members link these steps: SaveSucceeded tells CloseProject how a save ended,
 * and oldFileToDelete_ carries the user's choice about the old file to WriteProject.
 */
#include "app/project_commands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "app/languages.h"
#include "app/main_window.h"
#include "app/wait_cursor.h"
#include "model/board_list.h"
#include "model/project_file.h"

namespace {

QString FolderOf(const QString& fileName) { return QFileInfo(fileName).absolutePath(); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool ProjectNeedsSaveQuestion(const TProjekt& projekt) {
  if (!projekt.BoardModified) return false;
  // Several boards are worth a question even when all are empty; a single board only when it holds
  // objects.
  if (BoardCount(projekt) > 1) return true;
  const TBoard* board = CurrentBoard(projekt);
  return board && !board->Platine.ObjektList.empty();
}

bool HasCurrentExtension(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".kvb6"), Qt::CaseInsensitive);
}

// Replaces only the last suffix: "plan.kvb" loses 3 + 1 characters and becomes "plan.kvb6",
// "a.b.kvb" becomes "a.b.kvb6". A name without a suffix just gets one. A dot in a folder name does
// no harm, as QFileInfo looks at the file name alone.
QString WithCurrentExtension(const QString& fileName) {
  const QFileInfo info(fileName);
  const QString suffix = info.suffix();
  const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
  return base + QStringLiteral(".kvb6");
}

QString AutoSaveTargetName(const QString& boardFileName) {
  // An empty result tells the timer not to save. A backup opened as the project is left out,
  // otherwise "plan.kvb6.bak" would be saved to "plan.kvb6.kvb6.bak".
  if (boardFileName.isEmpty() || boardFileName.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive))
    return {};
  return WithCurrentExtension(boardFileName) + QStringLiteral(".bak");
}

// The texts are passed to PickText in the order German, English, French, here and in the functions
// below.
QString TProjectTexts::SaveChanges(int language) {
  return PickText(language, "Änderungen speichern?", "Save changes?",
                  "Voulez-vous enregistrer les modifications apportées au fichier avant de quitter le "
                  "logiciel ?");
}

QString TProjectTexts::OpenTitle(int language) { return PickText(language, "Öffnen", "Open", "Ouvrir"); }

QString TProjectTexts::FileNotFound(int language) {
  return PickText(language, "Datei nicht gefunden!", "File not found!", "Fichier non trouvé");
}

QString TProjectTexts::RecentNotFound(int language) {
  return PickText(language, "Datei nicht gefunden", "File not found", "Fichier non trouvé !");
}

QString TProjectTexts::KeepOldFile(int language) {
  return PickText(language,
                  "Die Datei wird mit der neuen Dateiendung \".kvb6\" gespeichert.\r\r"
                  "Möchten Sie die ältere Originaldatei behalten?",
                  "The file will be saved with the new file extension \".kvb6\".\r\r"
                  "Do you want to keep the older original file?",
                  "Le fichier sera sauvegardé avec la nouvelle extension de fichier \".kvb6\".\r\r"
                  "Désirez-vous conserver l’ancien fichier original?");
}

// The name is filled in after the language is picked, so every translation has to contain %1.
QString TProjectTexts::CannotDelete(const QString& oldName, int language) {
  return PickText(language, "Die Datei \"%1\" konnte nicht gelöscht werden.",
                  "Could not delete file \"%1\".", "Il est impossible d’effacer le fichier \"%1\".")
      .arg(oldName);
}

QString TProjectTexts::AutoSaveHelp(int) { return QStringLiteral("Autosave..."); }

QString TProjectTexts::NameTooLong(const QString& fileName, int language) {
  return PickText(language, "Der Dateiname ist länger als 255 Zeichen:\r%1",
                  "The file name is longer than 255 characters:\r%1",
                  "Le nom du fichier dépasse 255 caractères :\r%1")
      .arg(fileName);
}

QString TProjectTexts::LayerSwapNotice(int language) {
  return PickText(language,
                  "Dieses Layout wurde mit einer älteren Version erstellt.\r\r"
                  "Die Elemente der Kupferlagen C1 und C2 werden vertauscht,\r"
                  "wegen der neuen Lagenstruktur.",
                  "This layout was create with an older version.\r\r"
                  "The elements on the copper-layer C1 and C2 will be exchanged,\r"
                  "because of the new layer-structure.",
                  "Ce tracé a été crée avec une ancienne version.\r\r"
                  "Les éléments des couches cuivres C1 et C2 seront interchangés\r"
                  "en raison de la nouvelle structure des couches.");
}

QString TProjectTexts::FileFilter(int language) {
  return PickText(language, "Korvane-Dateien (*.kvb6 *.kvb);;Alle Dateien (*)",
                  "Korvane files (*.kvb6 *.kvb);;All files (*)",
                  "Fichiers Korvane (*.kvb6 *.kvb);;Tous les fichiers (*)");
}

// Newest first. Removing the name before prepending it moves a known file to the top instead of
// listing it twice; the comparison is case-sensitive. When the list is full, the oldest entries
// drop off the end.
void TMruList::Add(const QString& fileName) {
  if (fileName.isEmpty()) return;
  entries_.removeAll(fileName);
  entries_.prepend(fileName);
  while (entries_.size() > MaxEntries) entries_.removeLast();
}

void TMruList::Remove(const QString& fileName) { entries_.removeAll(fileName); }

// Reports whether anything went, so that the caller rebuilds the menu only when needed.
bool TMruList::RemoveMissing() {
  const auto gone = entries_.removeIf([](const QString& f) { return !QFileInfo::exists(f); });
  return gone > 0;
}

void TMruList::SetEntries(const QStringList& entries) {
  entries_.clear();
  // Runs backwards because Add puts each entry in front: a, b, c is added as c, b, a and ends in
  // its given order. Of duplicates the first position wins, and a list that is too long loses its
  // tail.
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) Add(*it);
}

// ---------------------------------------------------------------- TForm1

void TForm1::UpdateCaption() {
  QString caption = QString::fromLatin1(ProductName);
  if (!BoardFileName.isEmpty()) caption += " - [" + BoardFileName + "]";
  setWindowTitle(caption);
}

QString TForm1::DialogFolder() const {
  // Checked at each call, since the remembered folder may have been removed meanwhile. Empty means
  // that no folder is suggested.
  return !LastLayoutFolder.isEmpty() && QDir(LastLayoutFolder).exists() ? LastLayoutFolder : QString();
}

bool TForm1::AcceptFileNameLength(const QString& fileName) {
  if (fileName.size() <= MaxBoardFileNameLength) return true;
  Message(QString::fromLatin1(ProductName), TProjectTexts::NameTooLong(fileName, language_),
          TPromptIcon::Warning);
  return false;
}

void TForm1::RebuildMruMenu() {
  if (!mruMenu_) return;
  mruMenu_->clear();
  int n = 0;
  for (const QString& f : MRUList.Entries()) {
    // The ampersand makes the number the entry's shortcut key. The path is inserted last, so a
    // "%1" inside it is not taken for a placeholder.
    QAction* a = mruMenu_->addAction(QString("&%1 %2").arg(++n).arg(f));
    // The name is captured by value: the lambda outlives the loop, and the list may change before
    // the entry is clicked.
    connect(a, &QAction::triggered, this, [this, f] { MRUListClick(f); });
  }
  mruMenu_->setEnabled(!MRUList.Entries().isEmpty());
}

void TForm1::AddToMru(const QString& fileName) {
  MRUList.Add(fileName);
  RebuildMruMenu();
}

void TForm1::FreeMillingContours() {
  // The isolation contours shown over the view are not built yet; when they
  // are, they are freed here and the view repainted.
}

// Switches the tool back to editing whatever the result is. It reports a refusal itself, so
// callers only have to stop.
bool TForm1::CheckFileVersion(const QString& fileName) {
  const TFileVersionResult r = CheckFileVersionOfFile(fileName);
  ctx_.ToolMode = ToolEdit;
  if (r.Result == TFileCheck::Accepted) return true;
  const TMessageText m = FileVersionMessage(r, QFileInfo(fileName).fileName(), language_);
  Message(m.Title, m.Text, TPromptIcon::Error);
  return false;
}

// Returns false after showing the error itself. Whether the file's boards replace the project or
// are added to it depends on AppendBoardsOnLoad; closing the old project is the caller's task.
bool TForm1::LoadBoardFile(const QString& fileName) {
  TLoadOptions options;
  options.AppendBoardsOnLoad = AppendBoardsOnLoad;
  options.DefaultBoardName = BoardNameToFile(FirstBoardName(language_));
  options.ScreenDpi = ScreenDpi();
  TLoadResult r;
  try {
    // Limited to the try block, so the wait cursor is gone before any message box opens.
    TWaitCursor wait;
    // The leading :: is needed, as the member of the same name hides the free function.
    r = ::LoadBoardFile(ctx_, projekt_, fileName, options, hooks_);
  } catch (const TReadError& e) {
    // Nothing of the file was taken. A replacing load found the project
    // closed: it gets the board of a new project and loses its file name.
    if (BoardCount(projekt_) == 0) {
      GiveEmptyProjectDefaultBoard();
      BoardFileName.clear();
      UpdateCaption();
    }
    SyncTabs();
    const TMessageText m = ReadErrorMessage(e, language_);
    Message(m.Title, m.Text, TPromptIcon::Error);
    return false;
  }
  SyncTabs();
  UpdateViewSize();
  // A very old file kept no zoom: its board is fitted into the view.
  if (r.ZoomToWholeBoard) ZoomToBoard();
  if (r.ShowLayerSwapNotice)
    Message(QString::fromLatin1(ProductName), TProjectTexts::LayerSwapNotice(language_),
            TPromptIcon::Warning);
  return true;
}

void TForm1::GiveEmptyProjectDefaultBoard() {
  NewBoard(FirstBoardName(language_), 1600000, 1000000);
  // An untouched default board must not count as a change, or a later close could ask to save it.
  projekt_.BoardModified = false;
}

bool TForm1::SaveBoardFile(const QString& fileName) {
  // Set before the first return, so that each early exit counts as a failure. CloseProject reads
  // it because SB_SaveClick returns nothing.
  SaveSucceeded = false;
  if (!CurrentBoard(projekt_)) return false;
  // Deleting the elements wholly outside the board belongs to the delete
  // commands; it joins here once they exist.
  PrepareProjectForSave(ctx_, projekt_, AutoSaving, hooks_);
  const TSaveResult r = ::SaveBoardFile(projekt_, fileName, AutoSaving, language_);
  if (!r.Succeeded) {
    Message(QString::fromLatin1(ProductName), r.ErrorText, TPromptIcon::Information);
    return false;
  }
  SaveSucceeded = true;
  return true;
}

// Deletes the old file only after the new one has been written. A failed deletion is reported but
// does not make the save fail.
bool TForm1::WriteProject(const QString& fileName) {
  // Emptied before saving, so that a failed save leaves no pending deletion for a later save to
  // carry out on another file.
  const QString old = std::exchange(oldFileToDelete_, QString());
  if (!SaveBoardFile(fileName)) return false;
  if (!old.isEmpty() && QFileInfo::exists(old) && !QFile::remove(old))
    Message(QString::fromLatin1(ProductName), TProjectTexts::CannotDelete(old, language_),
            TPromptIcon::Warning);
  return true;
}

// Only asks and remembers; WriteProject, which has to follow, does the deleting. A name that
// already has the current extension comes back unchanged and without a question.
QString TForm1::ChangeToCurrentExtension(const QString& fileName) {
  oldFileToDelete_.clear();
  if (HasCurrentExtension(fileName)) return fileName;
  const QString newName = WithCurrentExtension(fileName);
  const TPromptAnswer keep =
      env_.Prompts.Message(this, {QString::fromLatin1(ProductName), TProjectTexts::KeepOldFile(language_),
                                  TPromptIcon::Question, TPromptButtons::YesNo});
  AddToMru(newName);
  // Only a clear No marks the old file for deletion; any other answer keeps it.
  if (keep == TPromptAnswer::No) oldFileToDelete_ = fileName;
  return newName;
}

// Returns false when the project has to stay open: the question was cancelled, or the save it led
// to did not succeed. After true there is no board left, so the caller has to load or create one.
bool TForm1::CloseProject() {
  if (ProjectNeedsSaveQuestion(projekt_)) {
    const TPromptAnswer a =
        env_.Prompts.Message(this, {QString::fromLatin1(ProductName), TProjectTexts::SaveChanges(language_),
                                    TPromptIcon::Question, TPromptButtons::YesNoCancel});
    if (a == TPromptAnswer::Yes) {
      // SB_SaveClick can end without reaching SaveBoardFile, for instance when the file dialog is
      // cancelled. A true left from an earlier save would then let the project be closed unsaved.
      SaveSucceeded = false;
      SB_SaveClick();
      if (!SaveSucceeded) return false;
    } else if (a != TPromptAnswer::No) {
      return false;
    }
  }
  FreeMillingContours();
  {
    // Held while the boards go one by one, so that nothing works on a half-closed project;
    // AutoSaveTimerTimer also returns while painting is locked.
    TPaintLock lock(ctx_);
    TScopedValue<bool> closing(projekt_.ClosingProject, true);
    while (BoardCount(projekt_) > 0) ::DeleteBoard(ctx_, projekt_, 0, hooks_);
  }
  projekt_.Info = {};
  SyncTabs();
  return true;
}

void TForm1::SB_NeuClick() {
  if (!CloseProject()) return;
  RepaintView();
  MacroPreviewLocked = true;
  // Without the dialog, or when it is cancelled, the project starts with the
  // default board.
  const std::optional<TNewBoardRequest> request =
      env_.NewBoardDialog ? env_.NewBoardDialog(this) : std::nullopt;
  if (request) NewBoardFromRequest(*request);
  else NewBoard(FirstBoardName(language_), 1600000, 1000000);
  MacroPreviewLocked = false;
  BoardFileName.clear();
  UpdateCaption();
  UpdateTemplateButtons();
  // Cleared after the board has been created, so that a new project starts unmodified.
  projekt_.BoardModified = false;
  UpdateViewSize();
}

void TForm1::OpenBoundFile(const QString& fileName, bool addToMru) {
  // Set before loading, because LoadBoardFile clears the name when a failed read leaves the
  // project empty. Assigned afterwards, it could bind the default board to a file that was never
  // read.
  BoardFileName = fileName;
  if (!LoadBoardFile(fileName)) return;
  // Only a file that opened goes into the recent list.
  if (addToMru) AddToMru(fileName);
  UpdateCaption();
  LastLayoutFolder = FolderOf(fileName);
}

void TForm1::SB_LoadClick() {
  if (EraseOverlays) EraseOverlays();
  const QString chosen =
      env_.Prompts.OpenFile ? env_.Prompts.OpenFile(this, {TProjectTexts::OpenTitle(language_), DialogFolder(),
                                                           QString(), QString(),
                                                           DialogFilter("OpenDialog", language_)})
                            : QString();
  // Empty when the dialog was cancelled or no dialog hook is set.
  if (chosen.isEmpty()) return;
  RepaintView();
  if (!QFileInfo::exists(chosen)) {
    Message(TProjectTexts::OpenTitle(language_), TProjectTexts::FileNotFound(language_),
            TPromptIcon::Warning);
    return;
  }
  // Appending keeps the open project with its file name, caption and recent list, so nothing is
  // closed or bound here.
  if (AppendBoardsOnLoad) {
    if (CheckFileVersion(chosen)) LoadBoardFile(chosen);
    return;
  }
  if (!AcceptFileNameLength(chosen)) return;
  // The order counts: the version check comes first, so a file that cannot be read does not cost
  // the user the open project.
  if (CheckFileVersion(chosen) && CloseProject()) OpenBoundFile(chosen, true);
}

// Reuses the open command with the append flag set for this one call; the flag has to stay set
// until the load is done, as LoadBoardFile reads it too.
void TForm1::Platinennachladen1Click() {
  TScopedValue<bool> append(AppendBoardsOnLoad, true);
  SB_LoadClick();
}

// A file that has gone is only reported; its entry stays until Datei1Click clears the list.
// Opening from here leaves the order of the list unchanged.
void TForm1::MRUListClick(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) {
    Message(TProjectTexts::OpenTitle(language_), TProjectTexts::RecentNotFound(language_),
            TPromptIcon::Warning);
    return;
  }
  if (!AcceptFileNameLength(fileName)) return;
  if (CheckFileVersion(fileName) && CloseProject()) OpenBoundFile(fileName, false);
}

void TForm1::Datei1Click() {
  if (MRUList.RemoveMissing()) RebuildMruMenu();
}

void TForm1::SB_SaveClick() {
  TWaitCursor wait;
  // A project without a name goes through the dialog, which does the rest of the save itself.
  if (BoardFileName.isEmpty()) {
    SaveBoardFileAs();
    return;
  }
  // The project stays bound to the name it was written under, so the next
  // save neither asks again nor deletes a file already gone.
  BoardFileName = ChangeToCurrentExtension(BoardFileName);
  // The result is not used here: WriteProject reports errors itself, and CloseProject looks at
  // SaveSucceeded.
  WriteProject(BoardFileName);
  UpdateCaption();
  LastLayoutFolder = FolderOf(BoardFileName);
}

void TForm1::SaveBoardFileAs() {
  if (EraseOverlays) EraseOverlays();
  TFileRequest request{PickText(language_, "Speichern unter", "Save as", "Enregistrer sous"),
                       DialogFolder(), QFileInfo(BoardFileName).fileName(),
                       QString::fromLatin1(CurrentExtension), DialogFilter("SaveDialog", language_)};
  const QString chosen = env_.Prompts.SaveFile ? env_.Prompts.SaveFile(this, request) : QString();
  // Up to here nothing has changed, so cancelling or a name that is too long leaves the project
  // bound to its former file.
  if (chosen.isEmpty() || !AcceptFileNameLength(chosen)) return;
  BoardFileName = chosen;
  {
    TWaitCursor wait;
    BoardFileName = ChangeToCurrentExtension(BoardFileName);
    // ChangeToCurrentExtension may have added this name already; Add removes duplicates, so it is
    // still listed once.
    AddToMru(BoardFileName);
    UpdateCaption();
    WriteProject(BoardFileName);
  }
  LastLayoutFolder = FolderOf(chosen);
}

void TForm1::AutoSaveTimerTimer() {
  // Never while there is no board (between closing a project and its next
  // board), while a multi-step change is under way, or while objects are
  // grown or moved for a job: the file would keep the temporary state.
  // Nor again while an auto-save's own message box is open.
  if (!CurrentBoard(projekt_) || ctx_.PaintLocked || ctx_.TemporaryChanges > 0 || AutoSaving) return;
  // For "plan.kvb" this is "plan.kvb6.bak", beside the project file, which is not touched.
  const QString target = AutoSaveTargetName(BoardFileName);
  if (target.isEmpty()) return;
  TWaitCursor wait;
  const QString previous = helpLine_->text();
  helpLine_->setText(TProjectTexts::AutoSaveHelp(language_));
  // Painted at once, because the save blocks the event loop and a normal update would appear only
  // after it.
  helpLine_->repaint();
  {
    // Passed on to the save functions as well as keeping the timer from entering twice.
    TScopedValue<bool> autoSaving(AutoSaving, true);
    // Calls SaveBoardFile directly, not WriteProject, so an auto-save neither deletes an old file
    // nor changes the project's name.
    SaveBoardFile(target);
  }
  helpLine_->setText(previous);
  helpLine_->repaint();
}
