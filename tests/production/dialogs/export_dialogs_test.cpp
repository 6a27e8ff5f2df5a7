// The export dialogs driven as a user would: boxes set, buttons clicked,
// questions answered by a script; the files written and the settings stored
// are what is checked.

#include <vector>
#include <QFrame>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

#include "controls/kvb_spin_edit.h"
#include "model/layers.h"
#include "platform/ini_file.h"
#include "production/dialogs/gerber_dlg.h"
#include "production/dialogs/gerber_names_dlg.h"
#include "production/dialogs/loch_dlg.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so tests must look
// at the contents to tell that something was written.
QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds what the dialog tests share: a board of 100 x 80 mm at 10000 units per mm with a single
// track on LayerC1, which leaves GerberK1 as the one Gerber kind with something to export. The
// callbacks from Env() write into these members through this, so a dialog must not outlive the
// fixture.
class ExportDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ctx.BoardWidth = 1000000;
    ctx.BoardHeight = 800000;
    TObjektPtr t = NewObjekt();
    InitTrack(*t, 8000, LayerC1);
    // From (10, -10) mm to (50, -10) mm: y is negative inside the board.
    t->Points = {{100000, -100000}, {500000, -100000}};
    list.push_back(std::move(t));
  }
  // Stands in for the message boxes. Inform only records its text; Ask records the question and
  // takes the next scripted answer, so a test must fill answers before the click that leads to a
  // question.
  TDialogEnv Env() {
    TDialogEnv e;
    e.Language = 1;
    e.Inform = [this](QWidget*, const QString& text) { informed.push_back(text); };
    e.Ask = [this](QWidget*, const QString& text) {
      asked.push_back(text);
      if (answers.empty()) {
        // A question without a scripted answer fails the test and is answered with no, so the
        // dialog goes on without a blocking prompt.
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
      }
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    return e;
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Reads the name edit at the time of the call, so the path follows a change of prefix or suffix;
  // it needs a Prepare before it.
  QString K1File(const TGerberDlg& d) const { return Path(d.FileNameEdit(GerberK1)->text()); }

  QTemporaryDir dir;
  TContext ctx;
  TObjektList list;
  // Nothing is ever written here, so dialogs built from it start with their default values.
  TIniFile noSettings;
  std::deque<bool> answers;
  QStringList asked, informed;
};

TEST_F(ExportDialogs, GerberKindsFollowTheBoardAndOkWritesTheCheckedOnes) {
  TGerberDlg dlg(Env(), noSettings);
  // The project path need not exist: only its base name is taken, as the prefix "proj", while the
  // target folder is passed separately.
  dlg.Prepare(ctx, list, dir.path(), "/somewhere/proj.kvb");
  EXPECT_EQ(dlg.E_Prefix->text(), "proj");
  EXPECT_EQ(dlg.L_Dir->text(), dir.path());
  EXPECT_TRUE(dlg.KindBox(GerberK1)->isEnabled());
  // The board's one track lies on LayerC1, so the kinds for other layers have nothing to show and
  // stay disabled.
  for (int k : {GerberK2, GerberB1, GerberLS1, GerberSMD1}) EXPECT_FALSE(dlg.KindBox(k)->isEnabled()) << k;
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  EXPECT_FALSE(dlg.CB_BohrungenFreistanzen->isEnabled());
  EXPECT_EQ(dlg.Memo1->toPlainText(), "Created files:");

  // A simulated click passes through the widget's event handling, so it would leave a disabled box
  // unchecked, where setChecked would change it all the same.
  QTest::mouseClick(dlg.KindBox(GerberK1), Qt::LeftButton);
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  EXPECT_TRUE(dlg.CB_BohrungenFreistanzen->isEnabled());
  EXPECT_FALSE(dlg.CB_BohrungenKoernen->isEnabled());
  EXPECT_TRUE(dlg.FileNameEdit(GerberK1)->text().startsWith("proj"));
  QTest::mouseClick(dlg.CB_Rahmen, Qt::LeftButton);

  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  const QByteArray written = Bytes(K1File(dlg));
  EXPECT_TRUE(written.contains("COPPER_TOP"));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(dlg.Memo1->toPlainText().contains("-> " + K1File(dlg)));
  EXPECT_TRUE(dlg.Memo1->toPlainText().endsWith("1 files created."));
  EXPECT_EQ(dlg.UsedFolder(), dir.path());
  // Exactly one entry also shows that the unchecked kinds left no files behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ExportDialogs, GerberOverwriteIsAskedAndCancelKeepsTheFile) {
  TGerberDlg dlg(Env(), noSettings);
  dlg.Prepare(ctx, list, dir.path(), QString());
  dlg.KindBox(GerberK1)->setChecked(true);
  {
    // The inner block closes the file, and so flushes "old" to disk, before the dialog looks for
    // it.
    QFile f(K1File(dlg));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // One answer for one question: a second question in the same run would find the queue empty and
  // fail the test.
  answers = {false};
  dlg.OKBtn->click();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith("The file \"" + K1File(dlg) + "\" already exists."));
  EXPECT_EQ(Bytes(K1File(dlg)), "old");
  EXPECT_TRUE(dlg.Memo1->toPlainText().endsWith("0 files created."));

  // The refused run left the old file in place, so the same click asks again and needs a fresh
  // answer.
  answers = {true};
  dlg.OKBtn->click();
  EXPECT_TRUE(Bytes(K1File(dlg)).contains("COPPER_TOP"));
}

TEST_F(ExportDialogs, GerberWriteErrorIsToldAndTheDialogStaysUsable) {
  TGerberDlg dlg(Env(), noSettings);
  dlg.Prepare(ctx, list, dir.path(), "p.kvb");
  dlg.KindBox(GerberK1)->setChecked(true);
  // A folder where the file should go: the question comes, the save fails.
  ASSERT_TRUE(QDir(dir.path()).mkdir(dlg.FileNameEdit(GerberK1)->text()));
  // Copied by value, so the comparison after the failed save would notice objects that were moved
  // for the export and not put back.
  const TFloatPoint before = list[0]->Points[0];
  answers = {true};
  // The result is true although no file was written, whereas a missing folder gives false: it
  // tells whether the run took place, not whether a file was saved.
  EXPECT_TRUE(dlg.OKBtnClick());
  ASSERT_EQ(informed.size(), 1);
  EXPECT_FALSE(informed[0].isEmpty());
  EXPECT_TRUE(dlg.Memo1->toPlainText().endsWith("0 files created."));
  EXPECT_EQ(list[0]->Points[0].X, before.X);
  EXPECT_EQ(list[0]->Points[0].Y, before.Y);
}

TEST_F(ExportDialogs, GerberMissingFolderWritesNothing) {
  TGerberDlg dlg(Env(), noSettings);
  const QString missing = Path("nowhere");
  dlg.Prepare(ctx, list, missing, QString());
  dlg.KindBox(GerberK1)->setChecked(true);
  EXPECT_FALSE(dlg.OKBtnClick());
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].startsWith("The directory: \"" + missing + "\" does not exist."));
  EXPECT_FALSE(QDir(missing).exists());
  EXPECT_TRUE(dlg.UsedFolder().isEmpty());
  // The run stops before any kind is handled, so the memo has the heading alone, without even a "0
  // files created." line.
  EXPECT_EQ(dlg.Memo1->toPlainText(), "Created files:");
}

TEST_F(ExportDialogs, GerberKindOfAnEmptiedLayerIsUncheckedOnTheNextShow) {
  TGerberDlg dlg(Env(), noSettings);
  dlg.Prepare(ctx, list, dir.path(), QString());
  dlg.KindBox(GerberK1)->setChecked(true);
  TObjektList empty;
  // The same dialog is prepared a second time with nothing to export. The check left over from the
  // first show has to go from the box, the button state and the options together, or a disabled
  // kind would still be exported.
  dlg.Prepare(ctx, empty, dir.path(), QString());
  EXPECT_FALSE(dlg.KindBox(GerberK1)->isChecked());
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  EXPECT_FALSE(dlg.Options().Kinds[GerberK1]);
}

TEST_F(ExportDialogs, GerberOffsetsComeFromAndGoToTheSettings) {
  TIniFile ini(Path("settings.ini"));
  // Offsets are stored as whole hundredths: 45 is shown as 0.45 and -7 as -0.07. LS_Offset_SMD is
  // left out here, so its edit shows the default of 0.10.
  ini.WriteInteger("Gerber", "LS_Offset_LA", 45);
  ini.WriteInteger("Gerber", "SMD_Maske_Offset", -7);
  ini.WriteString("Gerber", "K1", "_top.gbr");
  TGerberDlg dlg(Env(), ini);
  EXPECT_FLOAT_EQ(dlg.SE_LS_LA->Value(), 0.45f);
  EXPECT_FLOAT_EQ(dlg.SE_LS_SMD->Value(), 0.10f);
  EXPECT_FLOAT_EQ(dlg.SE_SMD->Value(), -0.07f);
  dlg.Prepare(ctx, list, dir.path(), "p.kvb");
  EXPECT_EQ(dlg.FileNameEdit(GerberK1)->text(), "p_top.gbr");
  const TGerberExportOptions o = dlg.Options();
  // Rounded before comparing, since 0.45 has no exact binary form and the product may miss 45 by a
  // little.
  EXPECT_DOUBLE_EQ(RoundHalfEven(o.SE_LS_LA * 100), 45);

  dlg.SE_LS_Sonstige->SetValue(0.23f);
  dlg.SE_SMD->SetValue(-0.05f);
  dlg.SaveSettings(ini);
  // A second object on the same path, read while the first still exists, shows that SaveSettings
  // has already brought the values to disk.
  TIniFile back(Path("settings.ini"));
  EXPECT_EQ(back.ReadInteger("Gerber", "LS_Offset_LA", 0), 45);
  EXPECT_EQ(back.ReadInteger("Gerber", "LS_Offset_SMD", 0), 10);
  EXPECT_EQ(back.ReadInteger("Gerber", "LS_Offset_Sonstige", 0), 23);
  EXPECT_EQ(back.ReadInteger("Gerber", "SMD_Maske_Offset", 0), -5);
  EXPECT_EQ(back.ReadString("Gerber", "K1", ""), "_top.gbr");
}

TEST_F(ExportDialogs, GerberSuffixesAreEditedStoredAndReset) {
  TIniFile ini(Path("settings.ini"));
  // Written only so that the reset at the end of the test has an offset to remove along with the
  // suffixes.
  ini.WriteInteger("Gerber", "LS_Offset_LA", 45);
  TGerberDlg dlg(Env(), ini);
  dlg.Prepare(ctx, list, dir.path(), "p.kvb");
  const QString defaultK1 = DefaultGerberSuffixes()[GerberK1];
  EXPECT_EQ(dlg.FileNameEdit(GerberK1)->text(), "p" + defaultK1);
  TGerberDateinamenDlg& names = *dlg.DateinamenDlg();

  // Cancel drops the edit, OK keeps and stores it; the file names follow.
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(names.SuffixEdit(GerberK1), "X");
    names.B_Cancel->click();
  });
  dlg.B_DateinamenClick();
  EXPECT_EQ(names.SuffixEdit(GerberK1)->text(), defaultK1);
  QTimer::singleShot(0, [&] {
    names.SuffixEdit(GerberK1)->setText("_front.gbr");
    names.B_OK->click();
  });
  dlg.B_DateinamenClick();
  EXPECT_EQ(dlg.FileNameEdit(GerberK1)->text(), "p_front.gbr");
  EXPECT_EQ(TIniFile(Path("settings.ini")).ReadString("Gerber", "K1", ""), "_front.gbr");
  dlg.KindBox(GerberK1)->setChecked(true);
  dlg.OKBtn->click();
  EXPECT_TRUE(QFile::exists(Path("p_front.gbr")));

  answers = {false};
  // Called directly, without showing the dialog; the answer no must leave the stored suffix as it
  // is.
  names.B_DefaultClick();
  EXPECT_EQ(names.SuffixEdit(GerberK1)->text(), "_front.gbr");
  answers = {true};
  names.B_DefaultClick();
  EXPECT_EQ(asked.back(), "Reset all filenames to default values ?");
  EXPECT_EQ(names.SuffixEdit(GerberK1)->text(), defaultK1);
  // The whole section goes, so the LS_Offset_LA entry written above is removed as well.
  EXPECT_FALSE(TIniFile(Path("settings.ini")).SectionExists("Gerber"));
}

TEST_F(ExportDialogs, GerberMaskControlsFollowTheMaskKinds) {
  TObjektPtr pad = NewObjekt();
  // A copper radius of 9000 and a drill radius of 4000 make a 1.8 mm pad with a 0.8 mm hole.
  // SolderMask on this pad is what gives GerberLS1 something to export.
  InitPad(*pad, {300000, -300000}, LayerC1, 9000, 4000, 1);
  pad->SolderMask = true;
  list.push_back(std::move(pad));
  TGerberDlg dlg(Env(), noSettings);
  dlg.Prepare(ctx, list, dir.path(), QString());
  ASSERT_TRUE(dlg.KindBox(GerberLS1)->isEnabled());
  EXPECT_FALSE(dlg.SE_LS_LA->isEnabled());
  dlg.KindBox(GerberLS1)->setChecked(true);
  EXPECT_TRUE(dlg.SE_LS_LA->isEnabled());
  EXPECT_TRUE(dlg.CB_LS_Invertiert->isEnabled());
  EXPECT_FALSE(dlg.SE_SMD->isEnabled());
  dlg.KindBox(GerberK1)->setChecked(true);
  dlg.CB_BohrungenFreistanzen->setChecked(true);
  EXPECT_TRUE(dlg.CB_BohrungenKoernen->isEnabled());
  // The test never unchecks CB_BohrungenFreistanzen itself, yet without a copper kind Options()
  // must report it as off.
  dlg.KindBox(GerberK1)->setChecked(false);
  EXPECT_FALSE(dlg.CB_BohrungenKoernen->isEnabled());
  EXPECT_FALSE(dlg.Options().BohrungenFreistanzen);
}

TEST_F(ExportDialogs, DrillOptionsComeFromAndGoToTheSettings) {
  TIniFile ini(Path("settings.ini"));
  // The unit is spread over one flag per radio button, so a save has to clear the old flag as well
  // as set the new one.
  ini.WriteBool("Excellon", "MM33", true);
  ini.WriteBool("Excellon", "Zoll", false);
  ini.WriteBool("Excellon", "Komma", true);
  TLochDlg dlg(Env(), ini);
  EXPECT_TRUE(dlg.RB_MM33->isChecked());
  EXPECT_TRUE(dlg.cb_MitKomma->isChecked());
  EXPECT_TRUE(dlg.RB_Best->isChecked());
  EXPECT_TRUE(dlg.CB_Bohrungen->isChecked() && dlg.CB_Vias->isChecked());

  QTest::mouseClick(dlg.RB_MM32, Qt::LeftButton);
  QTest::mouseClick(dlg.CB_NoG90, Qt::LeftButton);
  QTest::mouseClick(dlg.RB_Kupfer, Qt::LeftButton);
  QTest::mouseClick(dlg.CB_Vias, Qt::LeftButton);
  const TExcellonOptions o = dlg.Options();
  EXPECT_EQ(o.Format.Unit, TDrillUnit::Mm32);
  EXPECT_TRUE(o.Format.NoG90);
  EXPECT_TRUE(o.Format.MitKomma);
  EXPECT_EQ(o.Side, TDrillSide::Bottom);
  EXPECT_FALSE(o.Vias);

  dlg.SaveSettings(ini);
  TIniFile back(Path("settings.ini"));
  EXPECT_TRUE(back.ReadBool("Excellon", "MM32", false));
  // The fallback is the opposite of the expected value, so a key that was not written would fail
  // the check instead of passing by default.
  EXPECT_FALSE(back.ReadBool("Excellon", "MM33", true));
  // The key is named G90 but holds NoG90: true means that the command is left out.
  EXPECT_TRUE(back.ReadBool("Excellon", "G90", false));
  TLochDlg again(Env(), back);
  EXPECT_TRUE(again.RB_MM32->isChecked());
  // Selection and side are not stored.
  EXPECT_TRUE(again.CB_Vias->isChecked());
  EXPECT_TRUE(again.RB_Best->isChecked());
}

TEST_F(ExportDialogs, DrillListRefillsOnTheBoxesAndCopiesToTheClipboard) {
  TBohrInfoDlg dlg(Env());
  int updates = 0;
  // The dialog does not compute the list itself; its owner refills it here through ShowLines. The
  // vias box starts checked, so the first click turns it off and "without" appears.
  dlg.OnUpdateBohrListe = [&](TBohrInfoDlg& d) {
    ++updates;
    d.ShowLines({d.CB_Vias->isChecked() ? "with vias" : "without"});
  };
  dlg.ShowLines({"   2 x  0.80 mm", "----------------", "   2 drilings"});
  EXPECT_TRUE(dlg.Memo1->isReadOnly());
  QTest::mouseClick(dlg.CB_Vias, Qt::LeftButton);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(dlg.Memo1->toPlainText(), "without");
  dlg.ShowLines({"   2 x  0.80 mm", "   2 drilings"});
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  // Lines are joined by a single newline with none after the last, and the text shown earlier is
  // gone.
  EXPECT_EQ(QApplication::clipboard()->text(), "   2 x  0.80 mm\n   2 drilings");
  ASSERT_EQ(informed.size(), 1);
  EXPECT_EQ(informed[0], "The text is now in the clipboard");
}

}  // namespace

namespace {

// Each kind's panel shows the colour of the layer it is made from.
TEST_F(ExportDialogs, GerberPanelsShowTheLayerColours) {
  // Red sits in the low byte, so 0x0000FF must come out as QColor(255, 0, 0). Entry 1 colours P_K1
  // and P_SMD1, entry 3 P_K2 and P_LS2, even though only GerberK1 has objects on this board.
  ctx.LayerColors[1] = 0x0000FF;  // red in the colour table's byte order
  ctx.LayerColors[3] = 0x00FF00;
  TGerberDlg dlg(Env(), noSettings);
  dlg.Prepare(ctx, list, dir.path(), QString());
  const struct {
    const char* Panel;
    QColor Colour;
  } cases[] = {{"P_K1", QColor(255, 0, 0)}, {"P_K2", QColor(0, 255, 0)}, {"P_SMD1", QColor(255, 0, 0)},
               {"P_LS2", QColor(0, 255, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Panel);
    auto* panel = dlg.findChild<QFrame*>(QString::fromLatin1(c.Panel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), c.Colour);
  }
}

}  // namespace

namespace {

// F1 in either dialog asks the main window for the dialog's help topic.
TEST_F(ExportDialogs, F1AsksForTheDialogsHelpTopic) {
  std::vector<int> topics;
  // Env() leaves Help unset, so it is added to a copy that both dialogs then share.
  TDialogEnv env = Env();
  env.Help = [&](int topic) { topics.push_back(topic); };
  TGerberDlg gerber(env, noSettings);
  TLochDlg loch(env, noSettings);
  QTest::keyClick(&gerber, Qt::Key_F1);
  QTest::keyClick(&loch, Qt::Key_F1);
  EXPECT_EQ(topics, (std::vector<int>{45, 46}));
}

}  // namespace
