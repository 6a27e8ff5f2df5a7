// The export commands of the main window, run from their menu items with the
// real dialogs answered while they are shown modally.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "form_fixture.h"
#include "controls/kvb_spin_edit.h"
#include "platform/ini_file.h"
#include "production/dialogs/gerber_dlg.h"
#include "production/dialogs/loch_dlg.h"

namespace form_test {
namespace {

// Runs act on the modal dialog of type T once it is shown; a command that
// shows none fails the test instead of hanging.
template <class T>
void WhenShown(const std::function<void(T&)>& act, bool* seen) {
  // The zero timer fires inside the event loop of the modal dialog, so this must be called before
  // the command is triggered. The function is copied into the lambda because the caller's
  // temporary is gone by then. The cast gives null for a missing dialog and for one of another
  // type; the latter is closed so that the command can return.
  QTimer::singleShot(0, [act, seen] {
    auto* d = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no dialog shown";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    *seen = true;
    // The flag is set before act runs, so the caller can assert that the dialog came up even if
    // act itself reports failures.
    act(*d);
  });
}

void Trigger(TForm1& f, const char* action) {
  QAction* a = f.findChild<QAction*>(action);
  ASSERT_NE(a, nullptr) << action;
  a->trigger();
}

class ExportCommands : public TFormFixture {};

TEST_F(ExportCommands, GerberMenuSelectsTheEditToolAndWritesIntoTheLayoutFolder) {
  TForm1& f = MakeForm();
  Edit(f);
  // Starts in another tool, so that finding the edit tool inside the dialog proves the command
  // switched it.
  f.Context().ToolMode = ToolZoom;
  f.LastLayoutFolder = dir.path();
  bool seen = false;
  QString k1;
  WhenShown<TGerberDlg>(
      [&](TGerberDlg& d) {
        EXPECT_EQ(f.Context().ToolMode, ToolEdit);
        EXPECT_EQ(d.L_Dir->text(), dir.path());
        d.KindBox(GerberK1)->click();
        // The name is read while the dialog is open and serves afterwards to find the written
        // file.
        k1 = d.FileNameEdit(GerberK1)->text();
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());  // the dialog stays open for another run
        d.CancelBtn->click();
      },
      &seen);
  Trigger(f, "GerberFormat1");
  ASSERT_TRUE(seen);
  EXPECT_TRUE(FileBytes(Path(k1)).contains("COPPER_TOP"));
  EXPECT_EQ(QDir(f.LastLayoutFolder), QDir(dir.path()));
  EXPECT_TRUE(script.Messages.empty());
}

TEST_F(ExportCommands, WithSeparateFoldersTheGerberFolderIsUsedAndKept) {
  TForm1& f = MakeForm();
  Edit(f);
  // With the folders separate, the dialog must open in the Gerber folder, and the run must leave
  // the layout folder as it was.
  f.Settings().EqualFolders = false;
  f.Settings().LastGerberFolder = dir.path();
  f.LastLayoutFolder = Path("layouts");
  bool seen = false;
  WhenShown<TGerberDlg>(
      [&](TGerberDlg& d) {
        EXPECT_EQ(d.L_Dir->text(), dir.path());
        d.KindBox(GerberK1)->click();
        d.OKBtn->click();
        d.CancelBtn->click();
      },
      &seen);
  Trigger(f, "GerberFormat1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(f.LastLayoutFolder, Path("layouts"));
  EXPECT_EQ(f.Settings().LastGerberFolder, dir.path());
  // Counts plain files only, so the settings subfolder does not matter: one kind ticked, one file
  // written.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ExportCommands, DrillMenuWritesTheChosenFileAndCancelWritesNothing) {
  TForm1& f = MakeForm();
  CurrentObjektList(f.Projekt())->push_back(Pad({200000, -200000}));
  bool seen = false;
  WhenShown<TLochDlg>([](TLochDlg& d) { d.Button2->click(); }, &seen);
  Trigger(f, "BohrDatenExcellon1");
  ASSERT_TRUE(seen);
  // Cancelling the options must end the command before a file name is asked for.
  EXPECT_EQ(script.SaveCalls, 0);

  seen = false;
  // Queued before the trigger, because the file chooser opens within the command once OK is
  // clicked.
  script.SaveNames = {Path("board.drl")};
  WhenShown<TLochDlg>(
      [](TLochDlg& d) {
        d.RB_MM32->click();
        d.OKBtn->click();
      },
      &seen);
  Trigger(f, "BohrDatenExcellon1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(script.SaveCalls, 1);
  const QByteArray text = FileBytes(Path("board.drl"));
  EXPECT_TRUE(text.startsWith("; Drill file\r\n; Format: 3.2 (000.00)\r\nM48\r\nMETRIC\r\n")) << text.constData();
  EXPECT_TRUE(text.endsWith("M30\r\n"));
  EXPECT_EQ(QDir(f.LastLayoutFolder), QDir(dir.path()));
}

TEST_F(ExportCommands, DrillListShowsTheToolsOfTheBoard) {
  TForm1& f = MakeForm();
  CurrentObjektList(f.Projekt())->push_back(Pad({200000, -200000}));
  CurrentObjektList(f.Projekt())->push_back(Pad({400000, -200000}));
  bool seen = false;
  QString shown;
  WhenShown<TBohrInfoDlg>(
      [&](TBohrInfoDlg& d) {
        shown = d.Memo1->toPlainText();
        d.OKBtn->click();
      },
      &seen);
  Trigger(f, "BohrungenAuflisten1");
  ASSERT_TRUE(seen);
  // Both pads have the default drill radius of 4000 units, a diameter of 0.80 mm, and so share one
  // line with the count 2.
  EXPECT_EQ(shown, "   2 x  0.80 mm\n----------------\n   2 drilings");
}

TEST_F(ExportCommands, DialogOptionsAreStoredWhenTheWindowCloses) {
  TForm1& f = MakeForm();
  f.show();
  f.GerberDlg()->SE_LS_LA->SetValue(0.25f);
  f.LochDlg()->CB_M71->setChecked(true);
  ASSERT_TRUE(f.close());
  TIniFile ini(Path("settings/KORVANE60.INI"));
  // The offset is stored as a whole number of hundredths: 0.25 becomes 25, and the second form
  // below turns it back.
  EXPECT_EQ(ini.ReadInteger("Gerber", "LS_Offset_LA", 0), 25);
  EXPECT_TRUE(ini.ReadBool("Excellon", "M71", false));

  // The next run starts from them.
  TForm1 again(Environment());
  EXPECT_FLOAT_EQ(again.GerberDlg()->SE_LS_LA->Value(), 0.25f);
  EXPECT_TRUE(again.LochDlg()->CB_M71->isChecked());
}

}  // namespace
}  // namespace form_test
