/*
 * Drives the main form's project commands, such as open, append, save, auto-save, close and new,
 * and checks what they leave in memory and on disk. The fixture's script holds the prompt answers
 * and file names queued beforehand and records the messages that were shown. A form test queues
 * these, runs the command, then compares boards, tabs, bound file name, caption, recent list or
 * files. Loops over cases that use the script reset it at each turn, because messages and unused
 * answers would otherwise leak into the next case. Two plain tests cover the name rules and the
 * recent list without a form.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTimer>

#include "app/main_window.h"
#include "app/project_commands.h"
#include "form_fixture.h"
#include "model/board_list.h"
#include "model/project_file.h"

namespace {

using form_test::TFormFixture;

TEST(ProjectNames, ExtensionAndAutoSaveTargets) {
  const struct {
    const char* Name;
    bool Current;
    const char* WithCurrent;
    const char* AutoSave;
  } cases[] = {
      {"/p/plan.kvb6", true, "/p/plan.kvb6", "/p/plan.kvb6.bak"},
      {"/p/plan.KvB6", true, "/p/plan.kvb6", "/p/plan.kvb6.bak"},
      {"/p/plan.kvb", false, "/p/plan.kvb6", "/p/plan.kvb6.bak"},
      {"/p/plan", false, "/p/plan.kvb6", "/p/plan.kvb6.bak"},
      {"/p.d/plan", false, "/p.d/plan.kvb6", "/p.d/plan.kvb6.bak"},
      {"/p/x.kvb6.bak", false, "/p/x.kvb6.kvb6", ""},
      {"/p/x.BAK", false, "/p/x.kvb6", ""},
      {"", false, ".kvb6", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HasCurrentExtension(c.Name), c.Current);
    if (*c.Name) {
      EXPECT_EQ(WithCurrentExtension(c.Name), QString(c.WithCurrent));
    }
    EXPECT_EQ(AutoSaveTargetName(c.Name), QString(c.AutoSave));
  }
}

TEST(MruList, NewestFirstWithoutDuplicatesAndBounded) {
  TMruList mru;
  // Adding "a" again moves it to the front, so c b a becomes a c b. Then "d" gives d a c b, and
  // "e" pushes out "b", as the list keeps four entries.
  for (const char* f : {"a", "b", "c", "a", "d", "e"}) mru.Add(f);
  EXPECT_EQ(mru.Entries(), (QStringList{"e", "d", "a", "c"}));
  mru.SetEntries({"x", "y"});
  EXPECT_EQ(mru.Entries(), (QStringList{"x", "y"}));
}

TEST_F(TFormFixture, RecentFilesDropMissingOnesAndReportThem) {
  const QString there = Path("there.kvb6");
  form_test::WriteSampleProject(there);
  TForm1& f = MakeForm();
  f.MRUList.SetEntries({Path("gone.kvb6"), there});
  f.MRUListClick(Path("gone.kvb6"));
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Text, "File not found");
  EXPECT_EQ(script.Messages[0].Title, "Open");
  // The list is compared after the menu handler has run; by then the missing file is gone from it
  // and the existing one is still there.
  f.Datei1Click();
  EXPECT_EQ(f.MRUList.Entries(), QStringList{there});
  f.MRUListClick(there);
  EXPECT_EQ(f.BoardFileName, there);
  EXPECT_EQ(BoardCount(f.Projekt()), 2);
  EXPECT_EQ(f.MRUList.Entries(), QStringList{there});
}

// What the close question does: (modified, boards, answer) -> asked, closed,
// file written.
TEST_F(TFormFixture, CloseQuestionTable) {
  enum TShape { OneEmpty, OneWithObjects, Several };
  const struct {
    const char* Name;
    bool Modified;
    TShape Shape;
    std::optional<TPromptAnswer> Answer;  // none: no question expected
    bool Closed;
    bool Written;
  } cases[] = {
      {"unmodified, objects", false, OneWithObjects, {}, true, false},
      {"unmodified, several", false, Several, {}, true, false},
      {"modified, one empty board", true, OneEmpty, {}, true, false},
      {"modified, objects, yes", true, OneWithObjects, TPromptAnswer::Yes, true, true},
      {"modified, objects, no", true, OneWithObjects, TPromptAnswer::No, true, false},
      {"modified, objects, cancel", true, OneWithObjects, TPromptAnswer::Cancel, false, false},
      {"modified, several, yes", true, Several, TPromptAnswer::Yes, true, true},
      {"modified, several, no", true, Several, TPromptAnswer::No, true, false},
      {"modified, several, cancel", true, Several, TPromptAnswer::Cancel, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    script = {};
    TForm1& f = MakeForm();
    const QString file = Path(QString("close%1.kvb6").arg(n++));
    f.BoardFileName = file;
    if (c.Shape == OneWithObjects) Edit(f);
    // Copying the only board gives a project of two, which counts as worth asking about even
    // though nothing was drawn on it.
    if (c.Shape == Several) f.Platinekopieren1Click();
    // Set after the edit or copy, so that the case's own value wins over whatever those steps did
    // to the flag.
    f.Projekt().BoardModified = c.Modified;
    const int boards = BoardCount(f.Projekt());
    if (c.Answer) script.Answers = {*c.Answer};
    EXPECT_EQ(f.CloseProject(), c.Closed);
    EXPECT_EQ(script.Questions(), c.Answer ? 1 : 0);
    if (c.Answer) {
      EXPECT_EQ(script.Messages[0].Text, "Save changes?");
    }
    EXPECT_EQ(QFile::exists(file), c.Written);
    // A cancelled close has to leave the same number of boards as before, while a completed one,
    // saved or not, leaves none. The tabs must agree with the project either way.
    EXPECT_EQ(BoardCount(f.Projekt()), c.Closed ? 0 : boards);
    EXPECT_EQ(f.TabSet()->count(), BoardCount(f.Projekt()));
    // Both flags must be down again after every outcome, cancelling included: a paint lock left on
    // would keep the rulers of a project that is still open blank.
    EXPECT_FALSE(f.Context().PaintLocked);
    EXPECT_FALSE(f.Projekt().ClosingProject);
  }
}

TEST_F(TFormFixture, FailedOrCancelledSaveKeepsTheProgramOpen) {
  // A file in a folder that does not exist cannot be written.
  {
    TForm1& f = MakeForm();
    f.show();
    Edit(f);
    f.BoardFileName = Path("no/such/folder/x.kvb6");
    script.Answers = {TPromptAnswer::Yes};
    // QWidget::close returns false when the close event is refused, so this covers the path of a
    // user closing the window, not just the project command.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(BoardCount(f.Projekt()), 1);
    ASSERT_EQ(script.Messages.size(), 2u);  // the question, then the write error
    EXPECT_TRUE(script.Messages[1].Text.contains("can not be written"));
  }
  // A new project: Yes opens the save-as chooser; cancelling it keeps it open.
  {
    script = {};
    TForm1& f = MakeForm();
    Edit(f);
    script.Answers = {TPromptAnswer::Yes};
    // No save name is queued, and that acts as a cancelled chooser. Yes by itself must not drop
    // the board, because nothing has been written yet.
    EXPECT_FALSE(f.CloseProject());
    EXPECT_EQ(script.SaveCalls, 1);
    EXPECT_EQ(BoardCount(f.Projekt()), 1);
    EXPECT_TRUE(f.Projekt().BoardModified);
    // Now with a name chosen: saved under it, then closed.
    script.Answers = {TPromptAnswer::Yes};
    script.SaveNames = {Path("chosen.kvb6")};
    EXPECT_TRUE(f.CloseProject());
    EXPECT_TRUE(QFile::exists(Path("chosen.kvb6")));
  }
}

TEST_F(TFormFixture, OlderExtensionIsReplacedAndTheOldFileKeptOnRequest) {
  const struct {
    const char* Name;
    TPromptAnswer Keep;
    bool OldKept;
  } cases[] = {{"keep", TPromptAnswer::Yes, true}, {"drop", TPromptAnswer::No, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    script = {};
    const QString old = Path(QString("plan_%1.kvb").arg(c.Name));
    const QString current = Path(QString("plan_%1.kvb6").arg(c.Name));
    QFile f0(old);
    ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
    f0.write("old");
    f0.close();
    TForm1& f = MakeForm();
    Edit(f);
    f.BoardFileName = old;
    script.Answers = {c.Keep};
    f.SB_SaveClick();
    EXPECT_TRUE(f.SaveSucceeded);
    EXPECT_TRUE(QFile::exists(current));
    EXPECT_EQ(QFile::exists(old), c.OldKept);
    EXPECT_EQ(f.BoardFileName, current);
    EXPECT_EQ(f.windowTitle(), "Korvane 6.0 - [" + current + "]");
    // QList::value returns an empty string for an empty list, so a missing entry fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(f.MRUList.Entries().value(0), current);
    // Bound to the new name: the next save asks nothing.
    f.SB_SaveClick();
    // The script still counts the question of the first save, so 1 means that the second added
    // none.
    EXPECT_EQ(script.Questions(), 1);
  }
}

TEST_F(TFormFixture, AFailedWriteKeepsTheOldExtensionFile) {
  const QString old = Path("ro/plan.kvb");
  QDir().mkpath(Path("ro"));
  QFile f0(old);
  ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
  f0.close();
  // The new name is taken by a folder: the write fails.
  QDir().mkpath(Path("ro/plan.kvb6"));
  TForm1& f = MakeForm();
  Edit(f);
  f.BoardFileName = old;
  // No allows the old file to be removed, so its survival below is owed to the failed write and
  // not to the answer. Removing it before the new file exists would lose the only copy.
  script.Answers = {TPromptAnswer::No};
  f.SB_SaveClick();
  EXPECT_FALSE(f.SaveSucceeded);
  EXPECT_TRUE(QFile::exists(old));
}

TEST_F(TFormFixture, AutoSaveWritesOnlyItsOwnFileAndOnlyWhenSafe) {
  const QString project = Path("board.kvb");
  const struct {
    const char* Name;
    QString BoardFileName;
    bool Temporary;
    bool Closed;
    QString Target;  // empty: nothing written
  } cases[] = {
      {"unnamed", "", false, false, ""},
      {"own backup", Path("x.kvb6.bak"), false, false, ""},
      {"grown objects", project, true, false, ""},
      {"no board", project, false, true, ""},
      {"old extension", project, false, false, Path("board.kvb6.bak")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared at each turn, so that a backup found afterwards can only come from this case.
    QFile::remove(Path("board.kvb6.bak"));
    script = {};
    TForm1& g = MakeForm();
    Edit(g);
    g.BoardFileName = c.BoardFileName;
    g.HelpLine()->setText("tool help");
    std::optional<TTemporaryChange> grown;
    // The optional keeps the temporary change alive across the timer call and ends it with the
    // turn; in the other cases it stays empty and changes nothing.
    if (c.Temporary) grown.emplace(g.Context());
    if (c.Closed) {
      script.Answers = {TPromptAnswer::No};
      ASSERT_TRUE(g.CloseProject());
      // The close question has been recorded by now and would break the check below that auto-save
      // itself shows no message.
      script.Messages.clear();
    }
    // Comparing the whole listing catches a new file under any name in the folder, not just under
    // the expected backup name.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    g.AutoSaveTimerTimer();
    QStringList after = QDir(dir.path()).entryList(QDir::Files);
    if (c.Target.isEmpty()) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_TRUE(QFile::exists(c.Target));
      EXPECT_FALSE(QFile::exists(project));  // never the project itself
      // A backup is no save: the project must stay modified and bound to its own name, or a later
      // close would skip the question and lose the changes.
      EXPECT_TRUE(g.Projekt().BoardModified);
      EXPECT_FALSE(g.SaveSucceeded && !g.Projekt().BoardModified);
      EXPECT_EQ(g.BoardFileName, project);
    }
    EXPECT_EQ(g.HelpLine()->text(), "tool help");
    EXPECT_FALSE(g.AutoSaving);
    EXPECT_TRUE(script.Messages.empty());
  }
}

TEST_F(TFormFixture, AppendAddsBoardsAndKeepsTheProjectsName) {
  const QString other = Path("other.kvb6");
  form_test::WriteSampleProject(other);
  TForm1& f = MakeForm();
  f.BoardFileName = Path("mine.kvb6");
  f.UpdateCaption();
  script.OpenNames = {other};
  f.Platinennachladen1Click();
  EXPECT_FALSE(f.AppendBoardsOnLoad);
  // One board of the new form plus two from the sample file. The appended ones go behind the
  // existing board, so "Second " sits at tab index 2.
  EXPECT_EQ(BoardCount(f.Projekt()), 3);
  EXPECT_EQ(f.BoardFileName, Path("mine.kvb6"));
  EXPECT_EQ(f.windowTitle(), "Korvane 6.0 - [" + Path("mine.kvb6") + "]");
  EXPECT_TRUE(f.Projekt().BoardModified);
  EXPECT_TRUE(f.MRUList.Entries().isEmpty());
  EXPECT_EQ(f.TabSet()->count(), 3);
  EXPECT_EQ(f.TabSet()->tabText(2), "Second ");
  EXPECT_EQ(f.TabSet()->currentIndex(), f.Projekt().BoardIndex);
}

TEST_F(TFormFixture, AppendingAVeryOldFileAddsOneBoardWithTheLayerNotice) {
  // Version 2: header, width and height in 10 µm, an empty object list.
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // QDataStream writes big-endian unless told otherwise, which would reverse the header and both
  // sizes.
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint32(0xFFAA3302u) << qint32(8000) << qint32(5000) << qint16(0);
  const QString old = Path("old.kvb");
  QFile file(old);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  // The argument selects the French texts, as the tab name and the notice below show.
  TForm1& f = MakeForm(2);
  script.OpenNames = {old};
  f.Platinennachladen1Click();
  ASSERT_EQ(f.TabSet()->count(), 2);
  EXPECT_EQ(f.TabSet()->tabText(1), "Carte 1 ");
  EXPECT_EQ(f.Projekt().BoardIndex, 1);
  // 8000 steps of 10 µm are 80 mm, which is 800000 board units of 0.1 µm.
  EXPECT_EQ(f.Context().BoardWidth, 800000);
  EXPECT_TRUE(f.Projekt().BoardModified);
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_TRUE(script.Messages[0].Text.startsWith(QString::fromUtf8("Ce tracé a été crée")));
}

TEST_F(TFormFixture, OpenRefusalsLeaveTheProjectAlone) {
  TForm1& f = MakeForm();
  Edit(f);
  f.BoardFileName = Path("mine.kvb6");
  // Missing file.
  script.OpenNames = {Path("absent.kvb6")};
  f.SB_LoadClick();
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Text, "File not found!");
  // Cancelled chooser.
  f.SB_LoadClick();
  // Close question cancelled.
  const QString other = Path("other.kvb6");
  form_test::WriteSampleProject(other);
  script.OpenNames = {other};
  // Edit has left the project modified, so even a file that exists first leads to the close
  // question. Cancel there must stop the load before the current board is touched.
  script.Answers = {TPromptAnswer::Cancel};
  f.SB_LoadClick();
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  EXPECT_EQ(f.BoardFileName, Path("mine.kvb6"));
  EXPECT_EQ(CurrentObjektList(f.Projekt())->size(), 1u);
}

TEST_F(TFormFixture, NamesLongerThanTheLimitAreRefusedNotCut) {
  // The two folder names, their separators and /project.kvb6 come to 254 characters before the
  // fixture's own folder is added, so the path passes 255 while each single name stays short
  // enough for common file systems to create.
  QString folder = Path(QString(120, 'a'));
  folder += "/" + QString(120, 'b');
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + "/project.kvb6";
  ASSERT_GT(file.size(), MaxBoardFileNameLength);
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm();
  script.OpenNames = {file};
  f.SB_LoadClick();
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  EXPECT_TRUE(f.BoardFileName.isEmpty());
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_TRUE(script.Messages[0].Text.contains("255"));
  Edit(f);
  // Save-as has to apply the same limit as open: it neither writes the file nor binds the project
  // to the long name.
  script.SaveNames = {folder + "/other.kvb6"};
  f.SaveBoardFileAs();
  EXPECT_FALSE(QFile::exists(folder + "/other.kvb6"));
  EXPECT_TRUE(f.BoardFileName.isEmpty());
}

TEST_F(TFormFixture, DamagedFileGivesTheNewProjectsBoard) {
  const QString good = Path("good.kvb6");
  form_test::WriteSampleProject(good);
  QByteArray bytes = form_test::FileBytes(good);
  // Half a file starts like a valid one and ends in the middle of the data, so the failure comes
  // during reading and not at the opening check.
  bytes.truncate(bytes.size() / 2);
  const QString damaged = Path("damaged.kvb6");
  QFile out(damaged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  TForm1& f = MakeForm();
  script.OpenNames = {damaged};
  f.SB_LoadClick();
  EXPECT_EQ(f.TabSet()->count(), 1);
  EXPECT_EQ(f.TabSet()->tabText(0), "Board 1 ");
  // With no name bound, a later save has to ask for one and cannot silently write the fresh board
  // over the damaged file.
  EXPECT_TRUE(f.BoardFileName.isEmpty());
  EXPECT_EQ(f.windowTitle(), "Korvane 6.0");
  EXPECT_TRUE(f.MRUList.Entries().isEmpty());
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Icon, TPromptIcon::Error);
}

TEST_F(TFormFixture, NewProjectUnbindsTheFile) {
  const QString file = Path("bound.kvb6");
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm(2);
  script.OpenNames = {file};
  f.SB_LoadClick();
  ASSERT_EQ(BoardCount(f.Projekt()), 2);
  f.SB_NeuClick();
  EXPECT_EQ(f.TabSet()->count(), 1);
  EXPECT_EQ(f.TabSet()->tabText(0), "Carte 1 ");
  EXPECT_EQ(f.Context().BoardWidth, 1600000);
  EXPECT_TRUE(f.BoardFileName.isEmpty());
  EXPECT_EQ(f.windowTitle(), "Korvane 6.0");
  // A new project starts unmodified, so closing it straight away asks nothing.
  EXPECT_FALSE(f.Projekt().BoardModified);
}

}  // namespace
