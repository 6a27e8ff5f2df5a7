/*
 * Follows a grid pitch from typed text to the board's grid. The dialogs turn number and unit into
 * an integer tag, which the menus, the digit keys and the settings file carry; choosing a tag sets
 * GridPitch in units of 10000 to the millimetre. The first half drives the two dialogs alone with
 * recorded messages, the second half the main window with its menus and settings. In the dialog a
 * change of unit converts the number already there, so tests that type a value in a given unit
 * mostly set the unit first. Check marks and the delete menu are refreshed by RasterPopupPopup,
 * which has to run before they are read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/grid_menu.h"
#include "app/raster_dlg.h"
#include "form_fixture.h"
#include "model/grid_tag.h"
#include "platform/ini_file.h"

namespace {

using form_test::TFormFixture;

// A template so that it takes both the action lists of a menu and those kept by TGridMenus.
template <class List>
std::vector<int32_t> Tags(const List& actions) {
  std::vector<int32_t> tags;
  for (const QAction* a : actions) tags.push_back(ActionTag(a));
  return tags;
}

// Goes through built-in and own pitches alike, in the order PitchActions gives them.
std::vector<int32_t> CheckedTags(const TGridMenus& m) {
  std::vector<int32_t> tags;
  for (const QAction* a : m.PitchActions())
    if (a->isChecked()) tags.push_back(ActionTag(a));
  return tags;
}

// Gives null when no item carries the tag. The tag must match exactly; an equal pitch spelled
// differently is not found.
QAction* PitchAction(const TGridMenus& m, int32_t tag) {
  for (QAction* a : m.PitchActions())
    if (ActionTag(a) == tag) return a;
  return nullptr;
}

TIniFile IniWith(const char* text) {
  TIniFile ini;
  ini.SetText(QString::fromLatin1(text));
  return ini;
}

// ---------------------------------------------------------------- dialogs

struct TDialogScript {
  std::vector<TMessageRequest> Messages;
  std::vector<int> HelpTopics;
  // The handlers store into this object, so it is declared before the dialogs that use it and
  // outlives them.
  TRasterDlgEnv Env(int language = 1, QChar sep = QLatin1Char('.')) {
    TRasterDlgEnv env;
    env.Language = language;
    env.Title = QStringLiteral("Product");
    env.DecimalSeparator = sep;
    env.Message = [this](QWidget*, const TMessageRequest& r) {
      Messages.push_back(r);
      return TPromptAnswer::Ok;
    };
    env.Help = [this](int topic) { HelpTopics.push_back(topic); };
    return env;
  }
};

TEST(RasterDlg, LimitsKeepTheDialogOpenInEveryUnit) {
  struct Case {
    const char* text;
    int unit;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"0.0005", GridUnitMm, "The grid pitch must be at least 0.001 mm."},
      {"11", GridUnitMm, "The grid pitch must not be larger than 10 mm."},
      {"0.5", GridUnitMicrometre, "The grid pitch must be at least 1 \u00B5m."},
      {"10001", GridUnitMicrometre, "The grid pitch must not be larger than 10000 \u00B5m."},
      {"0.03", GridUnitMil, "The grid pitch must be at least 0.03937 mil."},
      {"394", GridUnitMil, "The grid pitch must not be larger than 393.7 mil."},
      {"", GridUnitMm, "The grid pitch must be at least 0.001 mm."},
      {"0.001", GridUnitMm, ""},
      {"10", GridUnitMm, ""},
      {"1", GridUnitMicrometre, ""},
      {"10000", GridUnitMicrometre, ""},
      {"0.04", GridUnitMil, ""},
      {"393.7", GridUnitMil, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDialogScript script;
    TRasterDlg dlg(script.Env());
    // The unit goes first: set after the text, it would convert the number under test.
    dlg.CB_Einheit->setCurrentIndex(c.unit);
    dlg.E_Raster->setText(QString::fromLatin1(c.text));
    dlg.show();
    dlg.OKBtn->click();
    if (*c.message) {
      EXPECT_TRUE(dlg.isVisible());
      ASSERT_EQ(script.Messages.size(), 1u);
      EXPECT_EQ(script.Messages[0].Text, QString::fromUtf8(c.message));
      EXPECT_EQ(script.Messages[0].Title, QStringLiteral("Product"));
      EXPECT_EQ(script.Messages[0].Icon, TPromptIcon::Warning);
      // A refused value leaves the tag at 0, so no caller can take it for a pitch.
      EXPECT_EQ(dlg.GridTag(), 0);
    } else {
      EXPECT_FALSE(dlg.isVisible());
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_TRUE(script.Messages.empty());
      EXPECT_EQ(*EncodeGridTag(QString::fromLatin1(c.text), c.unit, QLatin1Char('.')), dlg.GridTag());
    }
  }
}

TEST(RasterDlg, OkGivesTheTagOfWhatWasTyped) {
  TDialogScript script;
  TRasterDlg dlg(script.Env(1, QLatin1Char(',')));
  dlg.E_Raster->setText(QStringLiteral("39,6875"));
  {
    // With signals blocked the unit changes without converting, and 39,6875 stays as typed.
    const QSignalBlocker block(dlg.CB_Einheit);
    dlg.CB_Einheit->setCurrentIndex(GridUnitMicrometre);
  }
  dlg.OKBtnClick();
  // The tag reads 2 for micrometres, the six digits 396875 and then 3, the place of the separator
  // in 39,6875. In the same way 2.54 mm is 1, 000254 and 5, from 0002.54.
  EXPECT_EQ(dlg.GridTag(), 23968753);
}

TEST(RasterDlg, TextsFollowTheLanguage) {
  TDialogScript script;
  TRasterDlg en(script.Env(1));
  EXPECT_EQ(en.windowTitle(), QStringLiteral("New grid"));
  EXPECT_EQ(en.CancelBtn->text(), QStringLiteral("&Cancel"));
  TRasterDlg fr(script.Env(2));
  EXPECT_EQ(fr.windowTitle(), QStringLiteral("Nouvelle grille"));
  EXPECT_EQ(fr.CancelBtn->text(), QStringLiteral("&Annuler"));
  fr.E_Raster->setText(QStringLiteral("20"));
  // Called directly, as the refusal does not depend on the dialog being visible; 20 mm is over the
  // limit of 10.
  fr.OKBtnClick();
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_EQ(script.Messages[0].Text, QString::fromUtf8("Le pas de la grille ne doit pas dépasser 10 mm."));
  TRasterHotkeysDlg hot(&en, script.Env(2));
  EXPECT_EQ(hot.windowTitle(), QStringLiteral("Valeurs de grille pour touches 1..9"));
  EXPECT_EQ(hot.SB[0]->text(), QStringLiteral("Changer..."));
}

TEST(RasterDlg, F1AsksForTopicSeven) {
  TDialogScript script;
  TRasterDlg dlg(script.Env());
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_F1);
  EXPECT_EQ(script.HelpTopics, std::vector<int>{RasterHelpTopic});
}

// Either key, point or comma, gives the separator of the environment, here a comma. Keys that
// would break the rule are dropped one by one and leave the text as it was.
TEST(RasterDlg, TypingTakesDigitsAndOneSeparator) {
  TDialogScript script;
  TRasterDlg dlg(script.Env(1, QLatin1Char(',')));
  QLineEdit* e = dlg.E_Raster;
  dlg.show();
  e->setFocus();
  QTest::keyClicks(e, "1.5");
  EXPECT_EQ(e->text(), QStringLiteral("1,5"));
  QTest::keyClicks(e, ",x-e");  // a second separator and no letters
  EXPECT_EQ(e->text(), QStringLiteral("1,5"));
  // A separator replacing the one selected stands.
  e->setSelection(1, 1);
  QTest::keyClick(e, '.');
  EXPECT_EQ(e->text(), QStringLiteral("1,5"));
  e->clear();
  // The seventh digit is dropped. The separator typed next still fits as a seventh character, but
  // then 7 and 8 do not.
  QTest::keyClicks(e, "1234567");  // six without a separator
  EXPECT_EQ(e->text(), QStringLiteral("123456"));
  QTest::keyClicks(e, ".78");  // seven with one
  EXPECT_EQ(e->text(), QStringLiteral("123456,"));
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), QStringLiteral("12345"));
  // Counted after the selection is replaced.
  e->setText(QStringLiteral("123456"));
  e->setSelection(0, 1);
  // Replacing one of six digits leaves six, so the key is taken although the text was full before.
  QTest::keyClick(e, '9');
  EXPECT_EQ(e->text(), QStringLiteral("923456"));
}

// The text is changed in place, a point becoming the given separator. Six digits are allowed and
// one separator on top: 12345.6 passes with seven characters, 1234.567 has seven digits and fails.
// Partial input such as an empty text is accepted, because the rule also runs while typing.
TEST(RasterDlg, TypingRuleOnTheResultingText) {
  struct Case {
    const char* text;
    bool accepted;
    const char* result;
  };
  const Case cases[] = {
      {"", true, ""},           {"123456", true, "123456"}, {"1234567", false, ""},
      {"12345.6", true, "12345,6"}, {".123456", true, ",123456"}, {"1234.567", false, ""},
      {"1.2,3", false, ""},    {"1a", false, ""},          {" 1", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString t = QString::fromLatin1(c.text);
    EXPECT_EQ(AcceptGridText(t, QLatin1Char(',')), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(t, QString::fromLatin1(c.result));
    }
  }
}

// Each step converts what the step before left: 2.54 mm is 2540 micrometres, that is 100 mil, and
// back to 2.54 mm without drift.
TEST(RasterDlg, ChangingTheUnitConvertsTheValue) {
  TDialogScript script;
  TRasterDlg dlg(script.Env());
  dlg.E_Raster->setText(QStringLiteral("2.54"));
  const std::pair<int, const char*> steps[] = {
      {GridUnitMicrometre, "2540"}, {GridUnitMil, "100"}, {GridUnitMm, "2.54"},
  };
  for (const auto& [unit, text] : steps) {
    SCOPED_TRACE(text);
    dlg.CB_Einheit->setCurrentIndex(unit);
    EXPECT_EQ(dlg.E_Raster->text(), QString::fromLatin1(text));
    // The converted number is left selected, so the next key typed replaces it.
    EXPECT_EQ(dlg.E_Raster->selectedText(), dlg.E_Raster->text());
  }
  // 1 mm is 39.37007... mil, rounded to the six digits a tag has room for.
  EXPECT_EQ(ConvertGridText("1", GridUnitMm, GridUnitMil, QLatin1Char('.')), QStringLiteral("39.3701"));
  EXPECT_EQ(ConvertGridText("1,5", GridUnitMicrometre, GridUnitMm, QLatin1Char(',')),
            QStringLiteral("0,0015"));
  // Kept to what a tag can hold and the edit can take.
  EXPECT_EQ(ConvertGridText("10", GridUnitMm, GridUnitMil, QLatin1Char('.')), QStringLiteral("393.701"));
  // Text that is no number comes back unchanged.
  EXPECT_EQ(ConvertGridText("abc", GridUnitMm, GridUnitMil, QLatin1Char('.')), QStringLiteral("abc"));
}

TEST(RasterDlg, PitchTextSetsUnitAndNumberWithoutConverting) {
  TDialogScript script;
  TRasterDlg dlg(script.Env());
  // Only the first number and its unit count; the second pitch in brackets is ignored.
  dlg.SetFromPitchText(QStringLiteral("100 mil (2.54 mm)"));
  EXPECT_EQ(dlg.CB_Einheit->currentIndex(), GridUnitMil);
  EXPECT_EQ(dlg.E_Raster->text(), QStringLiteral("100"));
  dlg.SetFromPitchText(QString::fromUtf8("39.6875 \u00B5m"));
  EXPECT_EQ(dlg.CB_Einheit->currentIndex(), GridUnitMicrometre);
  EXPECT_EQ(dlg.E_Raster->text(), QStringLiteral("39.6875"));
  dlg.SetFromPitchText(QStringLiteral("2.54 mm"));
  EXPECT_EQ(dlg.CB_Einheit->currentIndex(), GridUnitMm);
  EXPECT_EQ(dlg.E_Raster->text(), QStringLiteral("2.54"));
  // The unit shown is the one converted from next.
  dlg.CB_Einheit->setCurrentIndex(GridUnitMicrometre);
  EXPECT_EQ(dlg.E_Raster->text(), QStringLiteral("2540"));
}

// RunGridDialog stands in for the modal run: it gets the shared grid dialog, already loaded from
// the label, and its result tells whether the new tag is taken.
TEST(RasterHotkeysDlg, ChangeLoadsTheLabelAndTakesTheNewTag) {
  TDialogScript script;
  TRasterDlg grid(script.Env());
  TRasterHotkeysDlg hot(&grid, script.Env());
  const std::array<int32_t, 9> tags{10002545, 10001275, 10006354, 10031753, 10158752,
                                    20793754, 23968753, 10001005, 10000105};
  hot.Load(tags, false);
  EXPECT_EQ(hot.L[0]->text(), QStringLiteral("2.54 mm"));
  EXPECT_EQ(hot.L[6]->text(), QString::fromUtf8("39.6875 \u00B5m"));
  EXPECT_EQ(hot.L[6]->property("Tag").toInt(), 23968753);
  QString seen;
  hot.RunGridDialog = [&](TRasterDlg& d) {
    seen = d.E_Raster->text() + " " + d.CB_Einheit->currentText();
    // Unit before number, so that the 5 is not converted.
    d.CB_Einheit->setCurrentIndex(GridUnitMil);
    d.E_Raster->setText(QStringLiteral("5"));
    d.OKBtnClick();
    return d.result() == QDialog::Accepted;
  };
  hot.SB[6]->click();
  EXPECT_EQ(seen, QString::fromUtf8("39.6875 \u00B5m"));
  EXPECT_EQ(hot.Tags()[6], 30000050);
  // Loaded for display in millimetres, the label shows 5 mil as 5 * 0.0254 = 0.127 mm, while the
  // tag keeps the unit that was typed.
  EXPECT_EQ(hot.L[6]->text(), QStringLiteral("0.127 mm"));
  // A cancelled grid dialog must leave the tag of that key alone.
  hot.RunGridDialog = [](TRasterDlg&) { return false; };
  hot.SB[0]->click();
  EXPECT_EQ(hot.Tags()[0], 10002545);
  hot.Load(tags, true);
  EXPECT_EQ(hot.L[0]->text(), QStringLiteral("100 mil"));
}

// ---------------------------------------------------------------- the form

class GridForm : public TFormFixture {
 protected:
  // The texts depend on the default locale, so it is fixed to a decimal point before a test
  // creates its form.
  void SetUp() override {
    TFormFixture::SetUp();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override {
    // The form goes first, so it does not outlive the locale it was made under.
    form.reset();
    QLocale::setDefault(saved_);
  }
  QToolButton* Button(TForm1& f) { return f.findChild<QToolButton*>("SB_Raster"); }

 private:
  // Filled when the fixture is constructed, before SetUp changes the default, and so able to
  // restore it.
  QLocale saved_;
};

TEST_F(GridForm, TextsTakeTheSystemsDecimalSeparator) {
  // Set before the form is made, which takes its separator from the default locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TForm1& f = MakeForm();
  EXPECT_EQ(Button(f)->text(), QStringLiteral("  1,27 mm"));
  EXPECT_EQ(PitchAction(f.GridMenus(), 10002545)->text(), QStringLiteral("2,54 mm (100 mil)"));
  EXPECT_EQ(f.RasterDlg()->DecimalSeparator(), QLatin1Char(','));
}

TEST_F(GridForm, ButtonShowsThePitchInTheDisplayUnit) {
  TForm1& f = MakeForm();
  ASSERT_NE(Button(f), nullptr);
  EXPECT_EQ(Button(f)->text(), QStringLiteral("  1.27 mm"));
  // 396.875 units are 0.0396875 mm, too small to read well in millimetres, so the button changes
  // to micrometres.
  f.SetGrid(396.875);
  EXPECT_EQ(Button(f)->text(), QString::fromUtf8("39.6875 \u00B5m"));
  EXPECT_EQ(f.Context().GridPitch, 396.875);
  const TGridMenus& m = f.GridMenus();
  EXPECT_EQ(PitchAction(m, 10001275)->text(), QStringLiteral("1.27 mm (50 mil)"));
  // After a unit switch the captions follow.
  f.Context().UseMil = true;
  // Setting a grid refreshes the button and the menu captions in the new unit; 12700 units are
  // 1.27 mm or 50 mil.
  f.SetGrid(12700);
  EXPECT_EQ(Button(f)->text(), QStringLiteral("     50 mil"));
  EXPECT_EQ(PitchAction(m, 10001275)->text(), QStringLiteral("50 mil (1.27 mm)"));
  EXPECT_EQ(PitchAction(m, 10000105)->text(), QStringLiteral("3.93701 mil (0.1 mm)"));
}

TEST_F(GridForm, MenusHoldTheBuiltInPitches) {
  TForm1& f = MakeForm();
  const TGridMenus& m = f.GridMenus();
  std::vector<int32_t> inch, metric;
  for (QAction* a : m.RasterPopup->actions())
    if (IsGridPitchAction(a)) inch.push_back(ActionTag(a));
  for (QAction* a : m.M_METRISCH->actions()) metric.push_back(ActionTag(a));
  EXPECT_EQ(inch, std::vector<int32_t>(InchGridTags.begin(), InchGridTags.end()));
  EXPECT_EQ(metric, std::vector<int32_t>(MetricGridTags.begin(), MetricGridTags.end()));
  EXPECT_EQ(m.RasterPopup->actions().front(), m.STANDARD);
  // Without own grids the submenu holds just its fixed entries: separator, add and remove.
  EXPECT_EQ(Tags(m.USER->actions()), (std::vector<int32_t>{UserSeparatorTag, AddGridTag, RemoveGridTag}));
  QAction* hotkeys = f.findChild<QAction*>("Hotkeys1");
  ASSERT_NE(hotkeys, nullptr);
  EXPECT_TRUE(m.RasterPopup->actions().contains(hotkeys));
  // One action sits in both menus.
  EXPECT_TRUE(f.findChild<QMenu*>("Optionen1")->actions().contains(hotkeys));
}

TEST_F(GridForm, ChoosingAnItemSetsTheGridAndTheCheckMarkFollows) {
  TForm1& f = MakeForm();
  f.LoadUserGrids(IniWith("[R_POPUP]\nT0=10000010\n"));  // 1 mm spelled "1"
  const TGridMenus& m = f.GridMenus();
  PitchAction(m, 10002545)->trigger();
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 25400);
  EXPECT_EQ(Button(f)->text(), QStringLiteral("  2.54 mm"));
  f.RasterPopupPopup();
  EXPECT_EQ(CheckedTags(m), std::vector<int32_t>{10002545});
  // Equal pitches spelled differently are all marked.
  PitchAction(m, 10001005)->trigger();
  f.RasterPopupPopup();
  EXPECT_EQ(CheckedTags(m), (std::vector<int32_t>{10001005, 10000010}));
  f.SetGrid(12345);
  f.RasterPopupPopup();
  EXPECT_TRUE(CheckedTags(m).empty());
}

TEST_F(GridForm, OwnGridsAreReadUpToTheEndMarkAndWrittenBack) {
  TForm1& f = MakeForm();
  // 0 and 123 are no pitches and are passed over, while -1 ends the list, so the valid T5 behind
  // it is not read.
  f.LoadUserGrids(IniWith("[R_POPUP]\nT0=10000505\nT1=0\nT2=123\nT3=10002545\nT4=-1\nT5=10005085\n"));
  const TGridMenus& m = f.GridMenus();
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{10000505, 10002545}));
  // Two own grids and the three fixed entries.
  EXPECT_EQ(m.USER->actions().size(), 5);
  // Holds old entries on purpose: saving has to drop T7, number the rest from T0 without gaps and
  // leave other sections alone.
  TIniFile out = IniWith("[Other]\nA=1\n[R_POPUP]\nT0=1\nT7=10000105\n");
  f.SaveUserGrids(out);
  EXPECT_EQ(out.ReadSection("R_POPUP"), (QStringList{"T0", "T1"}));
  EXPECT_EQ(out.ReadInteger("R_POPUP", "T0", 0), 10000505);
  EXPECT_EQ(out.ReadInteger("R_POPUP", "T1", 0), 10002545);
  EXPECT_EQ(out.ReadInteger("Other", "A", 0), 1);
  // Reading again replaces, never doubles.
  f.LoadUserGrids(out);
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{10000505, 10002545}));
}

TEST_F(GridForm, OwnGridsSurviveARestart) {
  {
    TForm1& f = MakeForm();
    f.LoadUserGrids(IniWith("[R_POPUP]\nT0=10000505\nT1=30001000\n"));
    // Closing writes the settings; the form is then destroyed, so the next one can get the grids
    // only from the file.
    form->close();
    form.reset();
  }
  const TIniFile ini(dir.filePath("settings/") + SettingsFileName);
  EXPECT_EQ(ini.ReadInteger("R_POPUP", "T1", 0), 30001000);
  TForm1& again = MakeForm();
  EXPECT_EQ(Tags(again.GridMenus().UserGridActions()), (std::vector<int32_t>{10000505, 30001000}));
}

TEST_F(GridForm, OwnGridsThatAreNoPitchAreToldAtStart) {
  QDir().mkpath(Path("settings"));
  {
    // The block closes the file before the form reads it. The folder is made by hand because no
    // form has run yet.
    QFile ini(Path("settings/") + SettingsFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[R_POPUP]\r\nT0=10000505\r\nT1=123\r\nT2=10002545\r\n");
  }
  TForm1& f = MakeForm();
  EXPECT_EQ(Tags(f.GridMenus().UserGridActions()), (std::vector<int32_t>{10000505, 10002545}));
  f.show();
  // The bad entry is skipped while loading and reported once, by key and value, when the window is
  // shown.
  ASSERT_EQ(script.Messages.size(), 1u);
  EXPECT_TRUE(script.Messages[0].Text.contains("[R_POPUP] T1: 123")) << script.Messages[0].Text.toStdString();
}

TEST_F(GridForm, AddingAnOwnGridKeepsOrderAndChoosesAnEqualOne) {
  TForm1& f = MakeForm();
  f.LoadUserGrids(IniWith("[R_POPUP]\nT0=10000010\nT1=10002545\n"));
  const TGridMenus& m = f.GridMenus();
  // Queues the answer and then opens the dialog, as the click returns only when the dialog is
  // closed.
  auto add = [&](const char* text, int unit) {
    QTimer::singleShot(0, f.RasterDlg(), [&f, text, unit] {
      TRasterDlg* d = f.RasterDlg();
      d->CB_Einheit->setCurrentIndex(unit);
      d->E_Raster->setText(QString::fromLatin1(text));
      d->OKBtn->click();
    });
    f.R_HinzufuegenClick();
  };
  // 1.00 mm equals the own grid spelled 1, so that one is chosen and the list does not grow.
  add("1.00", GridUnitMm);
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{10000010, 10002545}));
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 10000);
  // Equality holds across units too: 100 mil is the 2.54 mm already listed.
  add("100", GridUnitMil);  // 2.54 mm
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{10000010, 10002545}));
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 25400);
  add("500", GridUnitMicrometre);
  // The order goes by pitch, not by tag: 500 micrometres has the largest tag but is 0.5 mm and
  // comes first.
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{20005000, 10000010, 10002545}));
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 5000);
  add("5", GridUnitMm);
  EXPECT_EQ(Tags(m.UserGridActions()), (std::vector<int32_t>{20005000, 10000010, 10002545, 10000050}));
  // New grids go in before the fixed entries, which stay at the end.
  EXPECT_EQ(Tags(m.USER->actions()).back(), RemoveGridTag);
  // The new item chooses its grid like the others.
  m.UserGridActions()[0]->trigger();
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 5000);
  // A grid outside the limits adds nothing.
  QTimer::singleShot(0, f.RasterDlg(), [&f] {
    f.RasterDlg()->E_Raster->setText(QStringLiteral("11"));
    f.RasterDlg()->CB_Einheit->setCurrentIndex(GridUnitMm);
    f.RasterDlg()->OKBtn->click();
    EXPECT_TRUE(f.RasterDlg()->isVisible());
    f.RasterDlg()->CancelBtn->click();
  });
  f.R_HinzufuegenClick();
  EXPECT_EQ(m.UserGridActions().size(), 4u);
  ASSERT_FALSE(script.Messages.empty());
  EXPECT_EQ(script.Messages.back().Title, QString::fromLatin1(ProductName));
}

TEST_F(GridForm, DeletingAnOwnGridReopensTheMenu) {
  TForm1& f = MakeForm();
  f.show();
  const TGridMenus& m = f.GridMenus();
  f.RasterPopupPopup();
  // With no own grid there is nothing to delete, and the submenu is hidden.
  EXPECT_FALSE(m.R_Entfernen->menuAction()->isVisible());
  f.LoadUserGrids(IniWith("[R_POPUP]\nT0=10000505\nT1=10002545\n"));
  f.RasterPopupPopup();
  ASSERT_TRUE(m.R_Entfernen->menuAction()->isVisible());
  ASSERT_EQ(Tags(m.R_Entfernen->actions()), (std::vector<int32_t>{10000505, 10002545}));
  EXPECT_EQ(m.R_Entfernen->actions()[1]->text(), QStringLiteral("2.54 mm (100 mil)"));
  m.R_Entfernen->actions()[0]->trigger();
  EXPECT_EQ(Tags(m.UserGridActions()), std::vector<int32_t>{10002545});
  // The menu reopens from the event loop, not within the trigger, so pending events must run
  // before it can be seen.
  QApplication::processEvents();
  EXPECT_TRUE(m.RasterPopup->isVisible());
  EXPECT_EQ(Tags(m.R_Entfernen->actions()), std::vector<int32_t>{10002545});
  m.RasterPopup->close();
}

TEST_F(GridForm, ButtonOpensTheMenu) {
  TForm1& f = MakeForm();
  f.show();
  QToolButton* b = Button(f);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();  // the status bar lays out its panels
  QTest::mousePress(b, Qt::LeftButton);
  EXPECT_TRUE(f.GridMenus().RasterPopup->isVisible());
  QTest::mouseRelease(b, Qt::LeftButton);
  // The button release that follows the opening press must neither close the menu nor pick an item
  // under the pointer.
  EXPECT_TRUE(f.GridMenus().RasterPopup->isVisible());
  // The release of the press that opened it chose nothing.
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 12700);
  f.GridMenus().RasterPopup->close();
}

TEST_F(GridForm, DigitKeysRecallTheHotkeyPitches) {
  TForm1& f = MakeForm();
  // Key 3 uses index 2 and key 9 index 8.
  f.Settings().GridHotkeys[2] = 10006354;  // 0.635 mm
  f.Settings().GridHotkeys[8] = 30000050;  // 5 mil
  QWidget* view = f.ScrollBox()->viewport();
  QTest::keyClick(view, Qt::Key_3);
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 6350);
  EXPECT_EQ(Button(f)->text(), QStringLiteral(" 0.635 mm"));
  QTest::keyClick(f.ScrollBox(), Qt::Key_9);
  // 5 mil are 0.127 mm, hence 1270 units.
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 1270);
  // With Ctrl held the digit is no grid key, so the pitch set by key 9 stays.
  QTest::keyClick(view, Qt::Key_3, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 1270);
  // A tag that is no pitch leaves the grid.
  f.Settings().GridHotkeys[0] = 0;
  QTest::keyClick(view, Qt::Key_1);
  EXPECT_DOUBLE_EQ(f.Context().GridPitch, 1270);
}

TEST_F(GridForm, HotkeyDialogWritesTheTagsBackOnOk) {
  TForm1& f = MakeForm();
  TRasterHotkeysDlg* hot = f.RasterHotkeysDlg();
  // Replaces the nested modal dialog, so that only the hotkey dialog itself needs a queued answer.
  hot->RunGridDialog = [](TRasterDlg& d) {
    d.E_Raster->setText(QStringLiteral("0.2"));
    d.CB_Einheit->setCurrentIndex(GridUnitMm);
    d.OKBtnClick();
    return true;
  };
  QTimer::singleShot(0, hot, [hot] {
    EXPECT_EQ(hot->L[1]->text(), QStringLiteral("1.27 mm"));
    hot->SB[1]->click();
    hot->OKBtn->click();
  });
  f.Hotkeys1Click();
  // 0.2 mm as a tag: 1 for millimetres, the digits 000002 and the separator in sixth place.
  EXPECT_EQ(f.Settings().GridHotkeys[1], 10000026);
  QTimer::singleShot(0, hot, [hot] {
    hot->SB[0]->click();
    hot->CancelBtn->click();
  });
  f.Hotkeys1Click();
  // The change made before Cancel stayed in the dialog, and the settings keep 2.54 mm.
  EXPECT_EQ(f.Settings().GridHotkeys[0], 10002545);
}

TEST_F(GridForm, AntialiasBoxSwitchesTheRenderer) {
  TForm1& f = MakeForm();
  auto* box = f.findChild<QCheckBox*>("CB_Antialias");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_FALSE(f.Context().Antialiasing);
  box->click();
  EXPECT_TRUE(f.Context().Antialiasing);
}

TEST_F(GridForm, ItemsAreDrawnInTheirGroupColours) {
  TForm1& f = MakeForm();
  const TGridMenus& m = f.GridMenus();
  f.SetGrid(25400);
  // Run before grabbing, because it sets the mark whose background is checked below.
  f.RasterPopupPopup();
  m.RasterPopup->adjustSize();
  const QImage img = m.RasterPopup->grab().toImage();
  const qreal dpr = img.devicePixelRatio();
  // Item geometry is in logical pixels and the grabbed image in device pixels, hence the factor.
  // The sample is taken at mid-height, x pixels from the item's left edge.
  auto at = [&](QAction* a, int x) {
    const QRect r = m.RasterPopup->actionGeometry(a);
    return QColor(img.pixel(int((r.left() + x) * dpr), int(r.center().y() * dpr)));
  };
  QAction* checked = PitchAction(m, 10002545);
  QAction* plain = PitchAction(m, 10005085);
  EXPECT_EQ(at(plain, 5), QColor(0xFF, 0x28, 0x28));                    // red strip
  EXPECT_EQ(at(m.M_METRISCH->menuAction(), 5), QColor(0x28, 0x28, 0xFF));  // blue strip
  EXPECT_EQ(at(m.USER->menuAction(), 5), QColor(0x0A, 0x8C, 0x0A));        // green strip
  const QRect r = m.RasterPopup->actionGeometry(checked);
  // Close to the right edge, clear of strip and text, only the background shows, and it is tinted
  // for the checked item alone.
  EXPECT_EQ(at(checked, r.width() - 3), QColor(0xDC, 0xDC, 0xF0));
  EXPECT_NE(at(plain, r.width() - 3), QColor(0xDC, 0xDC, 0xF0));
  // Wide enough for a pitch in both units.
  const QFontMetrics fm(m.RasterPopup->font());
  EXPECT_GE(r.width(), fm.horizontalAdvance("9,99999 mm (9,99999 mil)") + 12);
}

}  // namespace
