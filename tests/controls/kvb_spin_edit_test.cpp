/*
 * Checks the stepping, rounding, parsing and unit arithmetic of a spin edit as plain functions,
 * then the widget built on it: a line edit, a wheel picture to click or drag, and a unit label.
 * The fixture's callbacks write to a log, so tests compare the order of events as well as values;
 * a user's gesture takes its backup before its first change. Ctrl is read through a replaceable
 * global function, and mouse events can be sent straight to the wheel, so a test controls both.
 * Typed text counts once committed, by Enter or by moving the focus away. The last tests use a
 * bare window to cover opening and destruction.
 */
#include "controls/kvb_spin_edit.h"
#include "controls/spin_math.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Arithmetic

TEST(SpinMath, CoarseStepping) {
  struct Case { int decimals; float max; float step; bool coarse; };
  // With one decimal the switch to coarse lies between a maximum of 99.9 and 100. A larger step
  // can keep the stepping fine: at two decimals and a maximum of 10, 0.2 is still coarse but 0.25
  // is not. Without decimals even 1000 stays fine.
  const Case cases[] = {
      {1, 99.9f, 0.1f, false},  // the defaults
      {1, 100.0f, 0.1f, true},  {2, 10.0f, 0.01f, true}, {2, 10.0f, 0.25f, false},
      {2, 10.0f, 0.2f, true},   {0, 1000.0f, 0.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.decimals << " " << c.max << " " << c.step);
    EXPECT_EQ(SpinIsCoarse(c.decimals, c.max, c.step), c.coarse);
  }
}

TEST(SpinMath, ClickStepsGoToTheNextMultipleOfFiveSteps) {
  struct Case { double v; bool coarse; bool up; float expect; };
  // With a step of 0.1, five steps are 0.5, so coarse clicks land on 0, 0.5, 1.0 and so on. Fine
  // clicks add or subtract 0.1 and keep the odd hundredths.
  const Case cases[] = {
      {1.23, true, true, 1.5f},   {1.23, false, true, 1.33f},
      {1.4, true, true, 1.5f},    // the next multiple, not 2.0
      {1.5, true, true, 2.0f},    // exactly on a multiple moves on
      {1.23, true, false, 1.0f},  {1.0, true, false, 0.5f},
      {1.5, true, false, 1.0f},   {1.23, false, false, 1.13f},
      {99.8, true, true, 100.0f}, {0.2, true, false, 0.0f},  // clamped at both ends
      {1.2, false, true, 1.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << (c.coarse ? " coarse" : " fine") << (c.up ? " up" : " down"));
    EXPECT_FLOAT_EQ(SpinClickStep(c.v, 0.1f, c.coarse, c.up, 0.0f, 100.0f), c.expect);
  }
}

TEST(SpinMath, DragStepsAndAcceleration) {
  struct Px { int dy; int n; };
  // Eight pixels make one step, the rest is cut off towards zero, and the count is squared with
  // its sign kept: 24 pixels are 3 steps and give 9, -16 give -4. Rounding down instead would turn
  // -7 into a step.
  for (const Px& p : {Px{7, 0}, Px{8, 1}, Px{15, 1}, Px{16, 4}, Px{24, 9}, Px{-7, 0}, Px{-16, -4}, Px{-24, -9}}) {
    SCOPED_TRACE(p.dy);
    EXPECT_EQ(SpinDragSteps(p.dy), p.n);
  }
  // Coarse: v + n tens of steps, rounded to a multiple of ten steps.
  EXPECT_FLOAT_EQ(SpinDragStep(1.23, 1, 0.1f, true, 0, 100), 2.0f);
  // Ten steps are 1.0, so this is 0.23 before rounding and 0 after it; the line above reaches 2.23
  // and rounds to 2.
  EXPECT_FLOAT_EQ(SpinDragStep(1.23, -1, 0.1f, true, 0, 100), 0.0f);
  EXPECT_FLOAT_EQ(SpinDragStep(1.23, 4, 0.1f, false, 0, 100), 1.63f);
  EXPECT_FLOAT_EQ(SpinDragStep(98.0, 9, 0.1f, false, 0, 99.9f), 98.9f);
  // 98 plus 90 steps of 0.1 would be 107, so the upper limit applies.
  EXPECT_FLOAT_EQ(SpinDragStep(98.0, 90, 0.1f, false, 0, 99.9f), 99.9f);
}

TEST(SpinMath, FormatAndParse) {
  struct Fmt { double v; int d; const char* text; };
  // 1.25 is exact in binary, a true tie, and goes to the even digit; 1.35 is stored slightly above
  // the tie and goes up. -0.04 rounds to zero and must not keep its minus sign.
  const Fmt fmts[] = {{1.5, 1, "1.5"},   {1.25, 1, "1.2"},  {1.35, 1, "1.4"}, {-0.04, 1, "0.0"},
                      {-2.5, 2, "-2.50"}, {3933, 1, "3933.0"}, {0.6, 0, "1"},  {12.3456, 3, "12.346"}};
  for (const Fmt& f : fmts) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(FormatFixed(f.v, f.d).toStdString(), f.text);
  }
  EXPECT_DOUBLE_EQ(ParseDecimal("1,5").value(), 1.5);
  EXPECT_DOUBLE_EQ(ParseDecimal(" -2.25 ").value(), -2.25);
  EXPECT_DOUBLE_EQ(ParseDecimal("1e2").value(), 100.0);
  // A comma counts as a decimal point, so "1,2.3" has two of them and fails like "1.2.3". The
  // words for infinity and not-a-number are refused although common number parsers accept them, so
  // they cannot reach the clamping.
  for (const char* bad : {"", "-", "abc", "1.2.3", "1,2.3", "inf", "nan"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDecimal(bad).has_value());
  }
}

TEST(SpinMath, MilLimitsAreWholeMil) {
  EXPECT_FLOAT_EQ(MmLimitToMil(99.9f), 3933.0f);  // 3933.063 mil
  EXPECT_FLOAT_EQ(MmLimitToMil(100.0f), 3937.0f);
  EXPECT_FLOAT_EQ(MmLimitToMil(0.0f), 0.0f);
  // -39.37 mil becomes -39, so a negative limit is not pushed outwards to -40.
  EXPECT_FLOAT_EQ(MmLimitToMil(-1.0f), -39.0f);
}

// ---------------------------------------------------------------------------
// The widget

class KvbSpinEditTest : public testing::Test {
 protected:
  void SetUp() override {
    // These hooks are globals that outlive the fixture, and the lambdas hold its address. TearDown
    // must put them back, or a later widget would call into a destroyed object.
    savedCtrlHeld = SpinCtrlHeld;
    SpinCtrlHeld = [this] { return ctrl; };
    SpinHintHandler = [this](QObject*) { ++hintCalls; };
    auto* layout = new QVBoxLayout(&dialog);
    spin = new TKvbSpinEdit(&dialog);
    other = new QLineEdit(&dialog);
    okButton = new QPushButton(QStringLiteral("OK"), &dialog);
    okButton->setDefault(true);
    layout->addWidget(spin);
    layout->addWidget(other);
    layout->addWidget(okButton);
    spin->SetValue(1.2f);
    // The snapshot is taken of the committed value, which must not have moved yet.
    spin->OnBackup = [this](TKvbSpinEdit*) { Log("backup " + QString::number(spin->Value()).toStdString()); };
    spin->OnEditChange = [this](TKvbSpinEdit*) { Log("change " + spin->Text().toStdString()); };
    spin->OnEditEnter = [this](TKvbSpinEdit*) { Log("enter"); };
    spin->OnEditExit = [this](TKvbSpinEdit*) { Log("exit"); };
    spin->OnRadMouseDown = [this](TKvbSpinEdit*) { Log("raddown"); };
    spin->OnRadMouseUp = [this](TKvbSpinEdit*) { Log("radup"); };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    other->setFocus();
    // Activating the dialog can give the spin edit the focus for a moment, which would leave
    // entries in the log; each test is to start with an empty one.
    log.clear();
  }
  void TearDown() override {
    SpinCtrlHeld = savedCtrlHeld;
    SpinHintHandler = nullptr;
  }

  void Log(const std::string& s) { log.push_back(s); }
  int Count(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and its true or false adds 1 or 0.
    for (const auto& s : log) n += s.rfind(prefix, 0) == 0;
    return n;
  }

  void FocusEdit() {
    spin->Edit()->setFocus(Qt::TabFocusReason);
    // A failed assertion leaves only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(spin->Edit()->hasFocus());
  }
  void TypeNew(const QString& text) {
    FocusEdit();
    spin->Edit()->selectAll();
    QTest::keyClicks(spin->Edit(), text);
  }

  // Mouse events in the wheel's own coordinates; the wheel keeps getting them
  // while a button is held, wherever the mouse goes.
  void Wheel(QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local(5, y);
    QMouseEvent e(type, local, spin->Wheel()->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(spin->Wheel(), &e);
  }
  // Follows Qt's convention for the two button arguments: a press already counts its button as
  // held, a move has no button of its own, and a release no longer holds the one let go.
  void Press(int y, Qt::MouseButton b = Qt::LeftButton) { Wheel(QEvent::MouseButtonPress, y, b, b); }
  void MoveTo(int y) { Wheel(QEvent::MouseMove, y, Qt::NoButton, Qt::LeftButton); }
  void Release(int y, Qt::MouseButton b = Qt::LeftButton) {
    Wheel(QEvent::MouseButtonRelease, y, b, Qt::NoButton);
  }

  QDialog dialog;
  TKvbSpinEdit* spin = nullptr;
  QLineEdit* other = nullptr;
  QPushButton* okButton = nullptr;
  std::vector<std::string> log;
  bool ctrl = false;
  int hintCalls = 0;
  std::function<bool()> savedCtrlHeld;
};

TEST_F(KvbSpinEditTest, CommaAndPointBothCommitOnEnter) {
  for (const char* typed : {"1,5", "1.5"}) {
    SCOPED_TRACE(typed);
    QSignalSpy okClicks(okButton, &QPushButton::clicked);
    TypeNew(QString::fromLatin1(typed));
    EXPECT_FLOAT_EQ(spin->Value() , 1.2f) << "typed text counts only once committed";
    QTest::keyClick(spin->Edit(), Qt::Key_Return);
    EXPECT_FALSE(spin->Edit()->hasFocus());
    EXPECT_FLOAT_EQ(spin->Value(), 1.5f);
    EXPECT_EQ(spin->Text(), QStringLiteral("1.5"));
    EXPECT_EQ(okClicks.count(), 0) << "Enter belongs to the edit, not the default button";
    EXPECT_TRUE(dialog.isVisible());
    // Goes back to 1.2 so that the next round can again tell typed text from the committed value.
    spin->SetValue(1.2f);
  }
}

TEST_F(KvbSpinEditTest, ReadingTheValueTurnsCommasIntoPoints) {
  TypeNew(QStringLiteral("3,25"));
  spin->Edit()->setCursorPosition(2);
  spin->Value();
  EXPECT_EQ(spin->Text(), QStringLiteral("3.25"));
  // QLineEdit::setText leaves the cursor at the end, here 4, so replacing the comma has to put it
  // back, or typing would go on in the wrong place.
  EXPECT_EQ(spin->Edit()->cursorPosition(), 2);
}

TEST_F(KvbSpinEditTest, BackupFiresOnceBeforeTheFirstKeystrokeOfEachEdit) {
  TypeNew(QStringLiteral("2.75"));
  other->setFocus();
  // The backup reads the committed 1.2, not the typed text. The change logs the text after the
  // commit, when 2.75 has been formatted with one decimal as 2.8.
  const std::vector<std::string> expected = {"enter", "backup 1.2", "change 2.8", "exit"};
  EXPECT_EQ(log, expected);

  // A second edit sequence takes its own snapshot.
  log.clear();
  TypeNew(QStringLiteral("3"));
  QTest::keyClick(spin->Edit(), Qt::Key_Return);
  EXPECT_EQ(Count("backup"), 1);
  EXPECT_EQ(log.front(), "enter");
  // The display was rounded to 2.8, but the committed value kept both decimals.
  EXPECT_EQ(log.at(1), "backup 2.75");

  // Entering and leaving without typing changes nothing to undo.
  log.clear();
  FocusEdit();
  other->setFocus();
  EXPECT_EQ(Count("backup"), 0);
  // Leaving fires a change even if nothing was typed, so a change does not prove that a backup
  // came before it.
  EXPECT_EQ(Count("change"), 1);
}

TEST_F(KvbSpinEditTest, ClosingTheDialogWhileTypingCommitsNothing) {
  TypeNew(QStringLiteral("7"));
  QTest::keyClick(spin->Edit(), Qt::Key_Escape);
  ASSERT_FALSE(dialog.isVisible());
  EXPECT_EQ(Count("change"), 0);
  // Hiding the dialog also takes the focus from the edit, yet this must not count as leaving it.
  // An enter may therefore have no matching exit.
  EXPECT_EQ(Count("exit"), 0);
  EXPECT_EQ(spin->Text(), QStringLiteral("1.2"));
  EXPECT_FLOAT_EQ(spin->Value(), 1.2f);

  // Shown again with the focus in the edit: a new gesture with its own backup.
  log.clear();
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  spin->Edit()->setFocus();
  QTest::keyClicks(spin->Edit(), QStringLiteral("5"));
  EXPECT_EQ(Count("enter"), 1);
  EXPECT_EQ(Count("backup"), 1);
}

TEST_F(KvbSpinEditTest, FillingProgrammaticallyFiresNothing) {
  spin->SetValue(5.0f);
  spin->SetText(QStringLiteral("7.0"));
  EXPECT_TRUE(log.empty());

  // The owner refreshes the panel while the edit has the focus: still the
  // user's first keystroke is what takes the snapshot.
  FocusEdit();
  // These calls rewrite the text of the focused edit. If a rewrite counted as typing, the snapshot
  // would be taken without any action by the user.
  spin->SetValue(4.0f);
  spin->SetMIL(true);
  spin->SetMIL(false);
  EXPECT_EQ(Count("backup"), 0);
  QTest::keyClick(spin->Edit(), Qt::Key_End);
  QTest::keyClick(spin->Edit(), Qt::Key_5);
  QTest::keyClick(spin->Edit(), Qt::Key_Backspace);
  EXPECT_EQ(Count("backup"), 1);
}

TEST_F(KvbSpinEditTest, CommittedValuesAreClamped) {
  spin->SetMin(0.5f);
  spin->SetMax(10.0f);
  struct Case { const char* typed; const char* shown; };
  // The order of the cases matters. "abc" and the empty text show 0.5 because -3 was committed as
  // 0.5 just before, not because they turn into the minimum; after 4.44, "junk" brings back 4.4.
  for (const Case& c : {Case{"150", "10.0"}, Case{"-3", "0.5"}, Case{"abc", "0.5"}, Case{"", "0.5"},
                        Case{"4,44", "4.4"}, Case{"junk", "4.4"}}) {
    SCOPED_TRACE(c.typed);
    TypeNew(QString::fromLatin1(c.typed));
    // With no text to type, TypeNew has only selected the old text, so Delete is needed to empty
    // the edit.
    if (!*c.typed) QTest::keyClick(spin->Edit(), Qt::Key_Delete);
    QTest::keyClick(spin->Edit(), Qt::Key_Enter);
    EXPECT_EQ(spin->Text().toStdString(), c.shown);
  }
  // Unreadable text keeps what was committed before it.
  EXPECT_FLOAT_EQ(spin->Value(), 4.44f);
  spin->SetValue(99.0f);
  EXPECT_FLOAT_EQ(spin->Value(), 10.0f);
}

TEST_F(KvbSpinEditTest, ClickInTheEditSelectsAll) {
  spin->SetValue(12.5f);
  QTest::mouseClick(spin->Edit(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(spin->Edit()->hasFocus());
  EXPECT_EQ(spin->Edit()->selectedText(), QStringLiteral("12.5"));
  QTest::keyClicks(spin->Edit(), QStringLiteral("3"));
  EXPECT_EQ(spin->Text(), QStringLiteral("3"));
}

TEST_F(KvbSpinEditTest, EditHoldsAtMostSevenCharacters) {
  TypeNew(QStringLiteral("123456789"));
  EXPECT_EQ(spin->Text(), QStringLiteral("1234567"));
}

TEST_F(KvbSpinEditTest, EscapeIsLeftToTheDialog) {
  QSignalSpy rejected(&dialog, &QDialog::rejected);
  TypeNew(QStringLiteral("3"));
  QTest::keyClick(spin->Edit(), Qt::Key_Escape);
  // QDialog rejects when Escape reaches it, so the edit must pass this key on, unlike Enter, which
  // it keeps.
  EXPECT_EQ(rejected.count(), 1);
}

TEST_F(KvbSpinEditTest, MilShowsAndAcceptsMil) {
  // Two decimals and a step of 0.05 differ from what mil mode uses, so the checks after switching
  // back can tell that the old settings were restored.
  spin->SetNachkommaStellen(2);
  spin->SetStep(0.05f);
  spin->SetValue(25.4f);
  spin->SetMIL(true);
  EXPECT_EQ(spin->Text(), QStringLiteral("1000.0"));
  EXPECT_FLOAT_EQ(spin->Max(), 3933.0f);
  EXPECT_FLOAT_EQ(spin->Step(), 0.1f);
  EXPECT_EQ(spin->NachkommaStellen(), 1);
  EXPECT_EQ(spin->UnitLabel()->text(), QStringLiteral("mil"));
  // mil become mm by dividing by 39.37, mm become mil by dividing by 0.0254.
  EXPECT_FLOAT_EQ(spin->Value(), float(1000.0 / 39.37));

  TypeNew(QStringLiteral("100"));
  other->setFocus();
  // The two factors are not inverses: 100 mil committed come back as 100.0002.
  const float mm = float(100.0 / 39.37);
  EXPECT_FLOAT_EQ(spin->Value(), float(double(mm) / 0.0254 / 39.37));
  EXPECT_EQ(spin->Text(), QStringLiteral("100.0"));

  spin->SetMIL(false);
  EXPECT_FLOAT_EQ(spin->Max(), 99.9f);  // restored exactly, not converted back
  EXPECT_FLOAT_EQ(spin->Step(), 0.05f);
  EXPECT_EQ(spin->NachkommaStellen(), 2);
  // The value is by now about 2.54001 mm; the drift from the two factors disappears in two
  // decimals.
  EXPECT_EQ(spin->Text(), QStringLiteral("2.54"));
  EXPECT_EQ(spin->UnitLabel()->text(), QStringLiteral("mm"));
}

TEST_F(KvbSpinEditTest, MilModeClampsAtTheWholeMilLimit) {
  spin->SetValue(99.9f);
  spin->SetMIL(true);
  EXPECT_EQ(spin->Text(), QStringLiteral("3933.0"));
  // 99.9 mm would be about 3933.07 mil, above the limit of 3933, so the value read in mil mode is
  // about 99.898 mm.
  EXPECT_FLOAT_EQ(spin->Value(), float(3933.0 / 39.37));
  spin->SetMIL(false);
  EXPECT_EQ(spin->Text(), QStringLiteral("99.9"));
}

TEST_F(KvbSpinEditTest, LeftClickOnTheWheelStepsUpAsOneGesture) {
  Press(9);
  EXPECT_TRUE(SpinWheelDragging);
  EXPECT_FALSE(SpinWheelCoarse);
  Release(9);
  EXPECT_FALSE(SpinWheelDragging);
  // Pressing alone logs only "raddown". The step comes with the release, and its backup and change
  // fall between the two wheel events.
  const std::vector<std::string> expected = {"raddown", "backup 1.2", "change 1.3", "radup"};
  EXPECT_EQ(log, expected);
  EXPECT_FLOAT_EQ(spin->Value(), 1.3f);
  EXPECT_EQ(hintCalls, 2);
}

TEST_F(KvbSpinEditTest, RightClickStepsDownWithoutWheelEvents) {
  Press(9, Qt::RightButton);
  EXPECT_FALSE(SpinWheelDragging);
  Release(9, Qt::RightButton);
  // The step can still be undone, since the backup comes first, but code that waits for the wheel
  // events to bracket a change sees none for the right button.
  const std::vector<std::string> expected = {"backup 1.2", "change 1.1"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(hintCalls, 0);
}

TEST_F(KvbSpinEditTest, DragStepsAddUpAndAccelerate) {
  Press(100);
  MoveTo(93);  // 7 pixels: nothing yet
  EXPECT_TRUE(log == std::vector<std::string>{"raddown"});
  // The distance runs from the press, not from the last move, so the 7 pixels that gave no step
  // are not lost.
  MoveTo(92);  // 8 from the press: one step
  EXPECT_EQ(spin->Text(), QStringLiteral("1.3"));
  // Acceleration depends on the distance covered by a single move: two moves of 8 pixels would add
  // 2 steps instead of 4.
  MoveTo(76);  // 16 in one move: 2 steps, accelerated to 4
  EXPECT_EQ(spin->Text(), QStringLiteral("1.7"));
  MoveTo(100);  // 24 down: 3 steps, accelerated to 9
  EXPECT_EQ(spin->Text(), QStringLiteral("0.8"));
  MoveTo(2000);  // far below the wheel: clamped at Min
  EXPECT_EQ(spin->Text(), QStringLiteral("0.0"));
  Release(2000);
  const std::vector<std::string> expected = {"raddown",    "backup 1.2", "change 1.3", "change 1.7",
                                             "change 0.8", "change 0.0", "radup"};
  EXPECT_EQ(log, expected) << "one backup per drag, and no click step at the release";
  EXPECT_FALSE(SpinWheelDragging);

  // The next press starts a new gesture with its own backup.
  log.clear();
  Press(50);
  MoveTo(40);
  Release(40);
  EXPECT_EQ(Count("backup"), 1);
  // Ten pixels hold one full step of eight, and the two left over do not count.
  EXPECT_EQ(spin->Text(), QStringLiteral("0.1"));
}

TEST_F(KvbSpinEditTest, DragThroughTheWindowSystem) {
  // The same gesture through QTest, so that the wheel's mouse grab is real.
  QWidget* wheel = spin->Wheel();
  QTest::mousePress(wheel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 9));
  QTest::mouseMove(wheel, QPoint(5, 1));
  // This point lies above the wheel and still reaches it, because the pressed widget holds the
  // mouse. Moves of 8 and 16 pixels add 1 and 4 steps, taking 1.2 to 1.7.
  QTest::mouseMove(wheel, QPoint(5, -15));
  QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, QPoint(5, -15));
  EXPECT_EQ(spin->Text(), QStringLiteral("1.7"));
  EXPECT_EQ(Count("backup"), 1);
  EXPECT_FALSE(SpinWheelDragging);
}

TEST_F(KvbSpinEditTest, CoarseWheelAndCtrl) {
  spin->SetMax(100.0f);
  EXPECT_TRUE(spin->IsCoarse());
  spin->SetNachkommaStellen(2);
  spin->SetValue(1.23f);
  Press(9);
  EXPECT_TRUE(SpinWheelCoarse);
  Release(9);
  EXPECT_EQ(spin->Text(), QStringLiteral("1.50"));
  Press(9, Qt::RightButton);
  Release(9, Qt::RightButton);
  EXPECT_EQ(spin->Text(), QStringLiteral("1.00"));

  spin->SetValue(1.23f);
  ctrl = true;  // Ctrl is read at the moment of the step
  Press(9);
  Release(9);
  // Ctrl turns the coarse stepping fine: a plain click from 1.23 went to 1.50 above, this one adds
  // a single step.
  EXPECT_EQ(spin->Text(), QStringLiteral("1.33"));

  ctrl = false;
  spin->SetValue(1.23f);
  Press(100);
  MoveTo(92);
  Release(92);
  EXPECT_EQ(spin->Text(), QStringLiteral("2.00"));
}

TEST_F(KvbSpinEditTest, StepsReadTheTextButCommitTenThousandths) {
  // With one decimal shown, a fine step from 1.25 commits 1.35 but shows 1.4
  // (1.35 as Single lies just above the half); the next step reads the text.
  spin->SetText(QStringLiteral("1.25"));
  spin->StepUp();
  EXPECT_FLOAT_EQ(spin->Value(), 1.35f);
  EXPECT_EQ(spin->Text(), QStringLiteral("1.4"));
  spin->StepUp();
  // The step starts from the shown 1.4; from the committed 1.35 it would have ended at 1.45.
  EXPECT_FLOAT_EQ(spin->Value(), 1.5f);
  spin->StepDown();
  EXPECT_FLOAT_EQ(spin->Value(), 1.4f);
  EXPECT_TRUE(log.empty()) << "stepping by code fires nothing";
}

TEST_F(KvbSpinEditTest, WheelClickDuringAnEditEndsTheKeystrokeBackup) {
  FocusEdit();
  Press(9);
  Release(9);
  EXPECT_EQ(Count("backup"), 1);
  QTest::keyClick(spin->Edit(), Qt::Key_End);
  QTest::keyClick(spin->Edit(), Qt::Key_5);
  // The snapshot taken by the click also covers the typing after it, so one undo returns to the
  // state before both.
  EXPECT_EQ(Count("backup"), 1);
}

TEST_F(KvbSpinEditTest, HoverPicture) {
  const QImage idle = spin->Wheel()->pixmap().toImage();
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(spin->Wheel(), &enter);
  const QImage lit = spin->Wheel()->pixmap().toImage();
  EXPECT_NE(lit, idle);
  Press(9);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(spin->Wheel(), &leave);
  EXPECT_EQ(spin->Wheel()->pixmap().toImage(), lit) << "stays lit while dragging";
  Release(9);
  // The leave sent during the press did not darken the picture, so another is sent now that the
  // button is up.
  QApplication::sendEvent(spin->Wheel(), &leave);
  EXPECT_EQ(spin->Wheel()->pixmap().toImage(), idle);
}

TEST_F(KvbSpinEditTest, ColoursWhileEditingAndDisabled) {
  // Both lambdas read the palette anew at each call, and the Active group even when the edit is
  // disabled, so the grey has to be set there and cannot come from Qt's Disabled group.
  auto base = [this] { return spin->Edit()->palette().color(QPalette::Active, QPalette::Base); };
  auto text = [this] { return spin->Edit()->palette().color(QPalette::Active, QPalette::Text); };
  EXPECT_EQ(base(), QColor(Qt::black));
  EXPECT_EQ(text(), QColor(Qt::yellow));
  FocusEdit();
  EXPECT_EQ(base(), QColor(Qt::white));
  EXPECT_EQ(text(), QColor(Qt::black));
  other->setFocus();
  EXPECT_EQ(base(), QColor(Qt::black));
  spin->SetEditBKColor(0x0000FF);  // Windows order: red
  EXPECT_EQ(base(), QColor(255, 0, 0));
  spin->setEnabled(false);
  EXPECT_EQ(base(), QColor(128, 128, 128));
  EXPECT_EQ(text(), QColor(192, 192, 192));
  spin->setEnabled(true);
  // Disabling only covers the chosen background; enabling brings back red, not the black the edit
  // began with.
  EXPECT_EQ(base(), QColor(255, 0, 0));
  EXPECT_EQ(text(), QColor(Qt::yellow));
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    // Returning false lets the edit still receive the event, so counting does not stop it from
    // painting.
    return false;
  }
};

TEST_F(KvbSpinEditTest, WritingTheShownValueDoesNotRepaint) {
  // Delivers the paints still pending from showing the dialog before the counter is attached, so
  // they are not counted.
  QApplication::processEvents();
  PaintCounter counter;
  spin->Edit()->installEventFilter(&counter);
  spin->SetValue(1.2f);
  EXPECT_EQ(counter.paints, 0);
  spin->SetValue(1.7f);
  // No event loop runs between the write and this check, so a paint that was merely scheduled
  // would leave the count at 0.
  EXPECT_EQ(counter.paints, 1) << "a changed text is painted at once";
}

TEST_F(KvbSpinEditTest, LayoutWithUnitLabel) {
  spin->SetMitEinheit(true);
  spin->resize(90, 20);
  const int labelW = spin->UnitLabel()->width();
  EXPECT_TRUE(spin->UnitLabel()->isVisibleTo(&dialog));
  // The 4 is the gap between wheel and label. With a wheel 14 wide and a label 20 wide, the panel
  // gets 52, the wheel starts at 52 and the label at 70, ending at the full 90.
  EXPECT_EQ(spin->InnerPanel()->width(), 90 - spin->Wheel()->width() - labelW - 4);
  EXPECT_EQ(spin->Wheel()->x(), spin->InnerPanel()->width());
  EXPECT_EQ(spin->UnitLabel()->x(), spin->Wheel()->geometry().right() + 1 + 4);
  EXPECT_GE(spin->Edit()->x(), 0);
  EXPECT_LE(spin->Edit()->geometry().right(), spin->InnerPanel()->width());
  spin->SetMitEinheit(false);
  EXPECT_EQ(spin->InnerPanel()->width(), 90 - spin->Wheel()->width());
}

}  // namespace

namespace {

TEST(KvbSpinEditWindow, OpeningWithTheFocusInTheEditEntersIt) {
  QWidget window;
  auto* spin = new TKvbSpinEdit(&window);
  int backups = 0;
  spin->OnBackup = [&](TKvbSpinEdit*) { ++backups; };
  // The focus is requested before the window is shown, so it arrives with the activation. That
  // entry must prepare the backup and the white background just as a later one does.
  spin->Edit()->setFocus();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(spin->Edit()->hasFocus());
  QTest::keyClicks(spin->Edit(), QStringLiteral("42"));
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(spin->Edit()->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

TEST(KvbSpinEditLifetime, DestroyedWhileEditingFiresNothing) {
  QWidget window;
  auto* spin = new TKvbSpinEdit(&window);
  int events = 0;
  // Each callback gets its own copy of the lambda, but all three copies count in the same
  // variable.
  spin->OnEditExit = spin->OnEditChange = spin->OnBackup = [&](TKvbSpinEdit*) { ++events; };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  spin->Edit()->setFocus();
  QTest::keyClicks(spin->Edit(), QStringLiteral("4"));
  // Typing has already fired the backup, so the count restarts to cover the destruction alone. The
  // edit still has the focus and uncommitted text at this point, and losing them must not look
  // like a commit.
  events = 0;
  delete spin;
  EXPECT_EQ(events, 0);
}

}  // namespace
