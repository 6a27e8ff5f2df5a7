/*
 * Runs the main window through its own commands, with the fixture's script standing in for the
 * user: it supplies file names and prompt answers and collects the messages shown. The Context
 * holds the values of the current board, and a tab switch or a save has to carry them back into
 * the project. Tabs, BoardList and BoardIndex are three views of one order, so many tests end by
 * comparing them. Settings files are written before the form is made, and a command line is set
 * before the form is shown.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include "app/main_window.h"
#include "production/dialogs/gerber_dlg.h"
#include "form_fixture.h"
#include "model/board_list.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "platform/ini_file.h"

namespace {

using form_test::TFormFixture;

QStringList TabTexts(const TForm1& f) {
  QStringList texts;
  for (int i = 0; i < f.TabSet()->count(); ++i) texts << f.TabSet()->tabText(i);
  return texts;
}

// Tabs, board list and current index agree.
void ExpectTabsMatch(TForm1& f) {
  // The counts come first because the loop uses one index for both lists. On a mismatch this
  // helper returns while the calling test goes on.
  ASSERT_EQ(f.TabSet()->count(), BoardCount(f.Projekt()));
  for (int i = 0; i < BoardCount(f.Projekt()); ++i)
    EXPECT_EQ(f.TabSet()->tabText(i).toStdString(), f.Projekt().BoardList[size_t(i)]->TabText);
  EXPECT_EQ(f.TabSet()->currentIndex(), f.Projekt().BoardIndex);
}

TEST_F(TFormFixture, StartsWithOneBoardNamedByTheLanguage) {
  const struct {
    int Language;
    const char* Tab;
  } cases[] = {{0, "Platine 1 "}, {1, "Board 1 "}, {2, "Carte 1 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    TForm1& f = MakeForm(c.Language);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Korvane 6.0"));
    EXPECT_EQ(TabTexts(f), QStringList{QString::fromLatin1(c.Tab)});
    ASSERT_EQ(BoardCount(f.Projekt()), 1);
    EXPECT_EQ(f.Projekt().BoardIndex, 0);
    const TContext& ctx = f.Context();
    // At zoom 0.001 the width 1600000 gives 1600 pixels, and the extra one makes the 1601 checked
    // below.
    EXPECT_EQ(ctx.BoardWidth, 1600000);
    EXPECT_EQ(ctx.BoardHeight, 1000000);
    EXPECT_EQ(ctx.ActiveLayer, LayerC2);
    EXPECT_EQ(ctx.GridPitch, 12700.0);
    EXPECT_EQ(ctx.ViewZoom, 0.001);
    // The origin lies at minus the board height; the tracks that these tests add have negative y
    // values too.
    EXPECT_EQ(ctx.UserOrigin, (TIntPoint{0, -1000000}));
    EXPECT_FALSE(f.Projekt().BoardModified);
    // Without a settings file auto-save is off and the window maximised.
    EXPECT_FALSE(f.AutoSaveTimer()->isActive());
    // The interval is set although the timer is off: 300000 ms are five minutes.
    EXPECT_EQ(f.AutoSaveTimer()->interval(), 300000);
    EXPECT_TRUE(f.Settings().WindowMax);
    // The (virtual) paint box is the board at the zoom, plus one pixel.
    EXPECT_EQ(f.PaintBoxSize(), QSize(1601, 1001));
  }
}

TEST(StartForms, AreCreatedInTheirOrder) {
  // Declared before the forms, so it is destroyed after the list that holds them.
  QWidget owner;
  const auto forms = CreateStartForms(&owner);
  const QStringList& names = StartFormNames();
  ASSERT_EQ(names.size(), 29);
  // The built dialogs are real and owned by the main window; the rest are
  // stand-ins in the start order.
  QStringList standIns = names;
  for (const char* built : {"TGerberDlg", "TLochDlg", "TGerberDateinamenDlg", "TVorlageDlg", "TNeuDlg",
                            "TProjektInfoDlg", "TRasterDlg", "TRasterHotkeysDlg"})
    standIns.removeAll(QString::fromLatin1(built));
  ASSERT_EQ(forms.size(), size_t(standIns.size()));
  // Removing names keeps the order of the others, so index i has to match in both lists.
  for (size_t i = 0; i < forms.size(); ++i) EXPECT_EQ(forms[i]->objectName(), standIns[qsizetype(i)]);
  EXPECT_EQ(names.front(), "TTXT_Dlg");
  EXPECT_EQ(names[6], "TVorlageDlg");
  EXPECT_EQ(names[26], "TNeuDlg");
  EXPECT_EQ(names.back(), "TFortschrittDlg");
  EXPECT_EQ(names.count("TNeuDlg"), 1);
}

TEST_F(TFormFixture, CommandLineWordsFormOnePathThatOpens) {
  QDir().mkpath(Path("with blanks"));
  const QString file = Path("with blanks/my  board.kvb6");
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm();
  // The shell split the path at its blanks; two blanks give an empty word.
  f.SetCommandLine(file.split(' '));
  f.show();
  EXPECT_EQ(BoardCount(f.Projekt()), 2);
  EXPECT_EQ(f.BoardFileName, file);
  EXPECT_EQ(f.windowTitle(), "Korvane 6.0 - [" + file + "]");
  EXPECT_EQ(f.MRUList.Entries(), QStringList{file});
  EXPECT_EQ(f.Projekt().BoardIndex, 1);  // the stored current board
  ExpectTabsMatch(f);
  EXPECT_EQ(f.LastLayoutFolder, Path("with blanks"));
  // Opening a project isn't a change, so closing right away needs no question.
  EXPECT_FALSE(f.Projekt().BoardModified);
}

TEST_F(TFormFixture, CommandLineWithoutAProjectKeepsTheNewOne) {
  QFile junk(Path("junk.kvb6"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a project at all");
  // Closed by hand so that the bytes are on disk before a form tries to read them.
  junk.close();
  // A missing file is passed over in silence, while a file that exists but can't be read as a
  // project brings one message. In all three cases the new project stays and the recent list
  // remains empty.
  const struct {
    const char* Name;
    QStringList Args;
    int Messages;
  } cases[] = {{"empty", {}, 0},
               {"missing", {Path("nothing.kvb6")}, 0},
               {"refused", {Path("junk.kvb6")}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The script outlives the forms of this loop, so messages of an earlier case would be counted
    // again.
    script.Messages.clear();
    TForm1& f = MakeForm();
    f.SetCommandLine(c.Args);
    f.show();
    EXPECT_EQ(TabTexts(f), QStringList{"Board 1 "});
    EXPECT_TRUE(f.BoardFileName.isEmpty());
    EXPECT_TRUE(f.MRUList.Entries().isEmpty());
    EXPECT_EQ(int(script.Messages.size()), c.Messages);
  }
}

TEST_F(TFormFixture, SwitchingTabsRestoresEachBoard) {
  const QString file = Path("sample.kvb6");
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm();
  f.SetCommandLine({file});
  f.show();
  ASSERT_EQ(BoardCount(f.Projekt()), 2);
  // The user clicks the first tab.
  f.TabSet()->setCurrentIndex(0);
  // The sample opens on board 1, so the click on tab 0 is a real change; QTabBar sends no signal
  // when the index stays the same.
  EXPECT_EQ(f.Projekt().BoardIndex, 0);
  EXPECT_EQ(f.Context().BoardWidth, 1200000);
  EXPECT_EQ(f.Context().GridPitch, 25400.0);
  EXPECT_EQ(f.Context().ActiveLayer, LayerC1);
  EXPECT_EQ(f.Context().ViewZoom, 0.002);
  // Width 1200000 at zoom 0.002 gives 2400 pixels plus one. Board 1 has its own zoom: 500000 gives
  // 501 below.
  EXPECT_EQ(f.PaintBoxSize(), QSize(2401, 1601));
  EXPECT_EQ(f.Context().MainScrollPos, (TIntPoint{150, 80}));
  EXPECT_EQ(f.ScrollBox()->horizontalScrollBar()->value(), 150);
  EXPECT_EQ(f.ScrollBox()->verticalScrollBar()->value(), 80);
  EXPECT_EQ(CurrentObjektList(f.Projekt())->size(), 4u);
  // Moves the bar without telling the Context. Leaving the board has to store the position, or the
  // return would show the old 150 instead of 40.
  f.ScrollBox()->horizontalScrollBar()->setValue(40);
  // A change on board 0, then away and back.
  f.Context().GridPitch = 5000;
  // Leaving board 0 stores its Context before board 1 fills it. In the reverse order board 0 would
  // lose the pitch 5000.
  f.TabSet()->setCurrentIndex(1);
  EXPECT_EQ(f.Context().BoardWidth, 500000);
  EXPECT_EQ(f.Context().GridPitch, 12700.0);
  EXPECT_EQ(f.PaintBoxSize(), QSize(501, 401));
  f.TabSet()->setCurrentIndex(0);
  EXPECT_EQ(f.Context().GridPitch, 5000.0);
  EXPECT_EQ(f.ScrollBox()->horizontalScrollBar()->value(), 40);
  ExpectTabsMatch(f);
}

TEST_F(TFormFixture, OpenSwitchSaveAndReopenGiveTheSameProject) {
  const QString file = Path("round.kvb6");
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm();
  script.OpenNames = {file};
  f.SB_LoadClick();
  ASSERT_EQ(BoardCount(f.Projekt()), 2);
  f.TabSet()->setCurrentIndex(0);
  // Adds one object, so the sample's 4 on this board become the 5 found after reopening.
  Edit(f);
  f.Context().GridPitch = 6350;
  // The pitch 6350 was written to the Context alone, so saving has to bring it into the project
  // first. The file name is known from loading.
  f.SB_SaveClick();
  EXPECT_TRUE(f.SaveSucceeded);
  EXPECT_FALSE(f.Projekt().BoardModified);
  EXPECT_TRUE(script.Messages.empty());
  // Taken after the save as the reference for the second form.
  const std::vector<std::byte> saved = ProjectFileBytes(f.Projekt());

  TForm1& g = MakeForm();
  script.OpenNames = {file};
  g.SB_LoadClick();
  ASSERT_EQ(BoardCount(g.Projekt()), 2);
  EXPECT_EQ(g.Projekt().BoardIndex, 0);  // saved while board 0 was current
  EXPECT_EQ(g.Context().GridPitch, 6350.0);
  EXPECT_EQ(g.Context().MainScrollPos, (TIntPoint{150, 80}));  // kept while hidden
  EXPECT_EQ(CurrentObjektList(g.Projekt())->size(), 5u);
  // Comparing the bytes covers whatever the file format stores, beyond the few fields tested one
  // by one above.
  EXPECT_TRUE(ProjectFileBytes(g.Projekt()) == saved);
  ExpectTabsMatch(g);
}

TEST_F(TFormFixture, BoardCommandsKeepTabsAndListInStep) {
  TForm1& f = MakeForm();
  Edit(f);
  // Cleared after the edit so that the flag tested below can only come from the copy command.
  f.Projekt().BoardModified = false;
  f.Platinekopieren1Click();
  EXPECT_EQ(TabTexts(f), (QStringList{"Board 1 ", "Copy of Board 1 "}));
  EXPECT_EQ(f.Projekt().BoardIndex, 1);
  // The copy brings the edited object along; a new board would be empty.
  EXPECT_EQ(CurrentObjektList(f.Projekt())->size(), 1u);
  EXPECT_TRUE(f.Projekt().BoardModified);
  f.Platinekopieren1Click();
  ExpectTabsMatch(f);

  // Moving: (command, expected order of the original indices, moved?)
  f.Projekt().BoardModified = false;
  // Each row starts from the result of the row before, so their order matters. The moved board is
  // the last copy, going through the positions 2, 2, 0, 0, 1, 2. A move that meets the end of the
  // list changes nothing and must not mark the project.
  const struct {
    const char* Name;
    void (TForm1::*Command)();
    QStringList Tabs;
    bool Modified;
  } moves[] = {
      {"right at the end", &TForm1::Platineeinsnachrechts1Click,
       {"Board 1 ", "Copy of Board 1 ", "Copy of Copy of Board 1 "}, false},
      {"to start", &TForm1::Platinenachlinks1Click,
       {"Copy of Copy of Board 1 ", "Board 1 ", "Copy of Board 1 "}, true},
      {"left at the start", &TForm1::Platineeinsnachlinks1Click,
       {"Copy of Copy of Board 1 ", "Board 1 ", "Copy of Board 1 "}, false},
      {"one right", &TForm1::Platineeinsnachrechts1Click,
       {"Board 1 ", "Copy of Copy of Board 1 ", "Copy of Board 1 "}, true},
      {"to end", &TForm1::Platinenachrechts1Click,
       {"Board 1 ", "Copy of Board 1 ", "Copy of Copy of Board 1 "}, true},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.Name);
    f.Projekt().BoardModified = false;
    (f.*m.Command)();
    EXPECT_EQ(TabTexts(f), m.Tabs);
    EXPECT_EQ(f.Projekt().BoardModified, m.Modified);
    // The current tab has to travel with its board, whatever index it lands on.
    EXPECT_EQ(f.TabSet()->tabText(f.TabSet()->currentIndex()), "Copy of Copy of Board 1 ");
    ExpectTabsMatch(f);
  }

  // Delete: Cancel keeps the board (and still marks the project), OK removes it.
  f.Projekt().BoardModified = false;
  script.Answers = {TPromptAnswer::Cancel};
  f.Platinelschen1Click();
  EXPECT_EQ(BoardCount(f.Projekt()), 3);
  EXPECT_TRUE(f.Projekt().BoardModified);
  // The question shows the name without the blank that ends each tab text.
  EXPECT_EQ(script.Messages.back().Text, "Delete board \"Copy of Copy of Board 1\" ?");
  script.Answers = {TPromptAnswer::Ok};
  f.Platinelschen1Click();
  EXPECT_EQ(TabTexts(f), (QStringList{"Board 1 ", "Copy of Board 1 "}));
  EXPECT_EQ(f.Projekt().BoardIndex, 1);
  ExpectTabsMatch(f);
  // Two boards are left here; this deletion leaves one, which the next call has to refuse.
  script.Answers = {TPromptAnswer::Ok};
  f.Platinelschen1Click();
  // The last board is refused with a message, no question.
  script.Messages.clear();
  f.Platinelschen1Click();
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Text, "A project must at least contains one board.");
  EXPECT_EQ(script.Messages[0].Buttons, TPromptButtons::Ok);
}

TEST_F(TFormFixture, NewBoardCommandAddsTheDialogsBoard) {
  TFormEnvironment env = Environment(2);
  // Replaces the dialog by a fixed request. The form takes its environment when it is built, so
  // the test makes the form itself instead of calling MakeForm.
  env.NewBoardDialog = [](QWidget*) {
    return std::optional<TNewBoardRequest>(TNewBoardRequest{"Alimentation", 300000, 200000});
  };
  form = std::make_unique<TForm1>(std::move(env));
  form->NeuePlatine1Click();
  // The name gets a trailing blank on the tab but appears without one in the message.
  EXPECT_EQ(TabTexts(*form), (QStringList{"Carte 1 ", "Alimentation "}));
  EXPECT_EQ(form->Context().BoardWidth, 300000);
  EXPECT_TRUE(form->Projekt().BoardModified);
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Text,
            QString::fromUtf8("Une nouvelle carte nommée \"Alimentation\" a été ajoutée."));
}

TEST_F(TFormFixture, BoardPropertiesRenameResizeAndDropInnerLayers) {
  TForm1& f = MakeForm();
  f.Platinekopieren1Click();  // a second board whose objects must survive
  // Copying made the copy current, so board 0 has to be chosen again before its values are set.
  f.SelectBoard(0);
  f.Context().InnerLayers = true;
  // The reference is used again after the properties are applied, so the list has to be changed in
  // place and not replaced.
  TObjektList& list = *CurrentObjektList(f.Projekt());
  list.push_back(form_test::Track(LayerI1, {{0, -10000}, {50000, -10000}}));
  list.push_back(form_test::Track(LayerC1, {{0, -20000}, {50000, -20000}}));
  list.push_back(form_test::Track(LayerI2, {{0, -30000}, {50000, -30000}}));
  // An inner track on the other board: switching inner layers off concerns the current board and
  // must not reach this one.
  f.Projekt().BoardList[1]->Platine.ObjektList.push_back(
      form_test::Track(LayerI1, {{0, -10000}, {50000, -10000}}));
  f.Projekt().BoardModified = false;
  // The sizes are multiplied by 10000: 55.55 becomes 555500. The name loses its outer blanks and
  // then gets the one blank of a tab text.
  f.ApplyBoardProperties({"  Power  ", 100.0, 55.55, false});
  EXPECT_EQ(f.TabSet()->tabText(0), "Power ");
  EXPECT_EQ(f.Context().BoardWidth, 1000000);
  EXPECT_EQ(f.Context().BoardHeight, 555500);
  // round(555.5 + 1): the half goes to the even 556.
  EXPECT_EQ(f.PaintBoxSize(), QSize(1001, 556));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Layer, LayerC1);
  EXPECT_EQ(f.Projekt().BoardList[1]->Platine.ObjektList.size(), 1u);
  EXPECT_FALSE(f.Context().InnerLayers);
  EXPECT_TRUE(f.Projekt().BoardModified);
}

TEST_F(TFormFixture, OverlaysGoWhenTheMouseLeavesOrAChooserOpens) {
  TForm1& f = MakeForm();
  int erased = 0;
  f.EraseOverlays = [&erased] { ++erased; };
  QEvent leave(QEvent::Leave);
  // The event goes to the viewport, the child widget in which a scroll area shows its contents, so
  // the form has to listen there.
  QCoreApplication::sendEvent(f.ScrollBox()->viewport(), &leave);
  EXPECT_EQ(erased, 1);
  // No file name is scripted, yet the overlays have to go: they are erased for the chooser, not
  // for its result.
  f.SB_LoadClick();  // cancelled chooser
  f.SaveBoardFileAs();
  EXPECT_EQ(erased, 3);
}

TEST(BoardNames, KeepTheFilesEightBitText) {
  const QString name = QString::fromUtf8("Grün €-Platine – Ω");
  const std::string bytes = BoardNameToFile(name);
  // The bytes are those of Windows-1252: 0xFC for ü, 0x80 for the euro sign and 0x96 for the dash.
  // The omega has no place there and becomes a question mark, which the way back can't undo.
  EXPECT_EQ(bytes, std::string("Gr\xFCn \x80-Platine \x96 ?"));
  EXPECT_EQ(BoardNameFromFile(bytes), QString::fromUtf8("Grün €-Platine – ?"));
  // Every byte survives the way to the screen and back.
  std::string all;
  // Starts at 1, leaving out the zero byte. The range includes values such as 0x81 that
  // Windows-1252 leaves undefined, and these have to survive too.
  for (int b = 1; b < 256; ++b) all.push_back(char(b));
  EXPECT_EQ(BoardNameToFile(BoardNameFromFile(all)), all);
}

TEST_F(TFormFixture, CancelledCloseKeepsTheProgramAndWritesNoSettings) {
  TForm1& f = MakeForm();
  f.show();
  // Without a change there would be nothing to ask, and the scripted Cancel would go unused.
  Edit(f);
  script.Answers = {TPromptAnswer::Cancel};
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  EXPECT_FALSE(QFile::exists(Path("settings/KORVANE60.INI")));

  // No drops the changes but lets the window close: the boards are released and the settings
  // written, neither of which happened after Cancel.
  script.Answers = {TPromptAnswer::No};
  EXPECT_TRUE(f.close());
  EXPECT_EQ(BoardCount(f.Projekt()), 0);
  ASSERT_TRUE(QFile::exists(Path("settings/KORVANE60.INI")));
  TIniFile ini(Path("settings/KORVANE60.INI"));
  EXPECT_TRUE(ini.ValueExists("Window", "WindowMax"));
}

TEST_F(TFormFixture, SettingsOfTheLastRunComeBack) {
  {
    TIniFile ini(Path("settings/KORVANE60.INI"));
    // Has to come before the first write, as a file can't be created in a missing folder.
    QDir().mkpath(Path("settings"));
    ini.WriteBool("Optionen", "AutoSave", true);
    // The value is in milliseconds and reaches the timer unchanged: two minutes.
    ini.WriteInteger("Optionen", "AutoSaveTime", 120000);
    ini.WriteString("MRU", "MRU0", Path("a.kvb6"));
    ini.WriteString("MRU", "MRU1", Path("b.kvb6"));
  }
  TForm1& f = MakeForm();
  EXPECT_TRUE(f.AutoSaveTimer()->isActive());
  EXPECT_EQ(f.AutoSaveTimer()->interval(), 120000);
  // Neither project file exists in this test; the recent list keeps its entries and their order
  // all the same.
  EXPECT_EQ(f.MRUList.Entries(), (QStringList{Path("a.kvb6"), Path("b.kvb6")}));
  EXPECT_EQ(f.MruMenu()->actions().size(), 2);
}

TEST_F(TFormFixture, ClosingMaximisedKeepsTheNormalBounds) {
  QDir().mkpath(Path("settings"));
  {
    TIniFile ini(Path("settings/KORVANE60.INI"));
    ini.WriteBool("Window", "WindowMax", true);
    ini.WriteInteger("Window", "WindowX", 77);
    ini.WriteInteger("Window", "WindowW", 812);
  }
  TForm1& f = MakeForm();
  f.show();
  ASSERT_TRUE(f.isMaximized());
  f.Beenden1Click();
  TIniFile ini(Path("settings/KORVANE60.INI"));
  EXPECT_TRUE(ini.ReadBool("Window", "WindowMax", false));
  // The default of 0 shows that 77 really comes from the file. Storing the bounds of the maximised
  // window would have overwritten it.
  EXPECT_EQ(ini.ReadInteger("Window", "WindowX", 0), 77);
  EXPECT_EQ(ini.ReadInteger("Window", "WindowW", 0), 812);
}

TEST_F(TFormFixture, SecondStageRunsAfterTheFirstPicture) {
  TForm1& f = MakeForm();
  // Called by hand before the window is shown: the second stage has to wait for the first
  // painting, whoever calls the handler.
  f.SplashTimerTimer();
  EXPECT_FALSE(f.Started());  // not painted yet
  f.show();
  QElapsedTimer clock;
  // The limit of 5000 ms turns a stage that never starts into a failed check instead of an endless
  // loop.
  clock.start();
  while (!f.Started() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(f.Started());
  EXPECT_FALSE(f.SplashTimer()->isActive());
}

TEST_F(TFormFixture, ScreenshotOfASampleBoard) {
  const QString file = Path("shot.kvb6");
  form_test::WriteSampleProject(file);
  TForm1& f = MakeForm();
  f.SetCommandLine({file});
  // Without a settings file the form starts maximised, and the size set next would not be the one
  // on the screen.
  f.setWindowState(Qt::WindowNoState);
  f.resize(900, 600);
  f.show();
  f.TabSet()->setCurrentIndex(0);
  // At this zoom the board is 1200000 * 0.0006 + 1 = 721 pixels wide and fits into the window.
  // Writing the value resizes nothing, hence the call that follows.
  f.Context().ViewZoom = 0.0006;
  f.UpdateViewSize();
  QCoreApplication::processEvents();
  const QImage shot = f.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString out = QCoreApplication::applicationDirPath() + "/main_window_screenshot.png";
  EXPECT_TRUE(shot.save(out));
  // The board shows: the view frame is not one flat colour.
  const QImage& frame = f.ViewFrame();
  ASSERT_FALSE(frame.isNull());
  QSet<QRgb> colours;
  // Every fourth pixel in both directions is enough to find more than two colours and keeps the
  // loop short.
  for (int y = 0; y < frame.height(); y += 4)
    for (int x = 0; x < frame.width(); x += 4) colours.insert(frame.pixel(x, y));
  EXPECT_GT(colours.size(), 2);
}

}  // namespace

namespace form_test {

// A settings file with bad values still starts the program with defaults,
// and the user is told what could not be read.
TEST_F(TFormFixture, BadSettingsStartWithDefaultsAndAreReported) {
  QDir().mkpath(dir.filePath("settings"));
  QFile ini(dir.filePath("settings/KORVANE60.INI"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // Two kinds of bad value: -5 is a number but no usable time, and "lots" is no number at all.
  // Both fall back to their defaults, 300000 and 50.
  ini.write("[Optionen]\r\nAutoSaveTime=-5\r\nUndo=lots\r\n");
  ini.close();
  TForm1& f = MakeForm(1);
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.AutoSaveTimer()->interval(), 300000);
  EXPECT_EQ(f.Context().UndoDepth, 50);
  // Stops here on an empty list, since front() of an empty container is undefined.
  ASSERT_FALSE(script.Messages.empty());
  EXPECT_TRUE(script.Messages.front().Text.contains(QStringLiteral("could not be read")));
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
}

}  // namespace form_test

namespace form_test {

// F1 in the Gerber dialog reaches the main window's help, which says when the
// help file is missing.
TEST_F(TFormFixture, DialogHelpWithoutAHelpFileSaysSo) {
  TForm1& f = MakeForm(1);
  ASSERT_NE(f.GerberDlg(), nullptr);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // sendEvent delivers at once and doesn't take over the event, so it can live on the stack and
  // the message is there when the call returns.
  QCoreApplication::sendEvent(f.GerberDlg(), &f1);
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_TRUE(script.Messages.front().Text.contains(QStringLiteral("Korvane.CHM")));
}

}  // namespace form_test
