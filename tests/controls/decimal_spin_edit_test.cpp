/*
 * Drives a decimal spin edit and its pair of up and down buttons with simulated keys, clicks and
 * focus changes, and checks the text, value and focus that result. Tests of the edit's behaviour
 * share a fixture that shows a real dialog, with a second line edit to hold the focus and a
 * default OK button. The dialog has to be active before the focus moves, because the edit reacts
 * to gaining and losing it. The button pair and the edit's minimum height are tested without that
 * dialog.
 */
#include "controls/decimal_spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

// A new fixture is built for each test, so limits, decimals and flags set in one do not reach the
// next. The dialog is parent and owner of the widgets behind the raw pointers.
class MySpinEditTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&dialog);
    spin = new TMySpinEdit(&dialog);
    other = new QLineEdit(&dialog);
    okButton = new QPushButton(QStringLiteral("OK"), &dialog);
    okButton->setDefault(true);
    layout->addWidget(spin);
    layout->addWidget(other);
    layout->addWidget(okButton);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Parks the focus elsewhere, so that a later setFocus on the spin edit is a real change of
    // focus with its own reason.
    other->setFocus();
  }
  void TypeNew(const QString& text) {
    spin->setFocus(Qt::TabFocusReason);
    // Selecting everything makes the first key replace the old text, whether or not the edit
    // selects by itself on focus.
    spin->selectAll();
    QTest::keyClicks(spin, text);
  }

  QDialog dialog;
  TMySpinEdit* spin = nullptr;
  QLineEdit* other = nullptr;
  QPushButton* okButton = nullptr;
};

TEST_F(MySpinEditTest, WritingTheValueClampsUnlessBothLimitsAreEqual) {
  struct Case { float min, max, v; int decimals; const char* text; };
  const Case cases[] = {
      {0, 0, -5.0f, 0, "-5"},      {0, 0, 1234.5f, 1, "1234.5"},  // default limits: no clamping
      {2, 2, 7.0f, 2, "7.00"},     {0, 10, 12.0f, 2, "10.00"},
      {0, 10, -1.0f, 1, "0.0"},    {0.5f, 10, 3.25f, 2, "3.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The limits and decimals come before the value, since clamping and formatting happen when it
    // is written: 12 with limits 0 and 10 and two decimals gives "10.00", while 7 with both limits
    // at 2 stays "7.00".
    spin->SetMinValue(c.min);
    spin->SetMaxValue(c.max);
    spin->SetNachkommaStellen(c.decimals);
    spin->SetValue(c.v);
    EXPECT_EQ(spin->text().toStdString(), c.text);
  }
}

TEST_F(MySpinEditTest, TypingFiltersCharactersAndTurnsCommasIntoPoints) {
  EXPECT_EQ(spin->text(), QStringLiteral("0"));
  TypeNew(QStringLiteral("2,5"));
  EXPECT_EQ(spin->text(), QStringLiteral("2.5"));
  TypeNew(QStringLiteral("-1a2b+x"));
  // The filter judges single characters, not their place: the letters go, but a plus sign after
  // the digits stays, so typed text need not be a number.
  EXPECT_EQ(spin->text(), QStringLiteral("-12+"));

  spin->SetEditorEnabled(false);
  spin->setText(QStringLiteral("4.5"));
  spin->setFocus();
  spin->setCursorPosition(3);
  QTest::keyClicks(spin, QStringLiteral("7,"));
  QTest::keyClick(spin, Qt::Key_Backspace);
  // Home comes before Delete because at position 3, the end of the text, Delete would have nothing
  // to remove anyway.
  QTest::keyClick(spin, Qt::Key_Home);
  QTest::keyClick(spin, Qt::Key_Delete);
  EXPECT_EQ(spin->text(), QStringLiteral("4.5"));
}

TEST_F(MySpinEditTest, FocusByKeyboardSelectsTheText) {
  spin->setText(QStringLiteral("1.25"));
  spin->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(spin->selectedText(), QStringLiteral("1.25"));
  other->setFocus();
  spin->SetAutoSelect(false);
  // QLineEdit itself selects its text when focus arrives by Tab, so another reason is used to see
  // the effect of the switch alone.
  spin->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(spin->selectedText().isEmpty());
}

TEST_F(MySpinEditTest, LeavingReformatsOnlyWhenClamped) {
  spin->SetMaxValue(10);
  spin->SetNachkommaStellen(2);
  TypeNew(QStringLiteral("2,5"));
  other->setFocus();
  // 2.5 lies within the limits, so leaving does not pad it to "2.50"; 12 below is clamped, and
  // only that rewrite applies the two decimals.
  EXPECT_EQ(spin->text(), QStringLiteral("2.5"));
  TypeNew(QStringLiteral("12"));
  other->setFocus();
  EXPECT_EQ(spin->text(), QStringLiteral("10.00"));
}

TEST_F(MySpinEditTest, UnreadableTextCountsAsTheLowerLimit) {
  spin->SetMinValue(1);
  spin->SetMaxValue(5);
  // Typing can produce each of these, as digits, signs and points pass the filter in any order, so
  // reading must cope with them.
  for (const char* t : {"", "-", "1.2.3", "+-"}) {
    SCOPED_TRACE(t);
    spin->setText(QString::fromLatin1(t));
    EXPECT_FLOAT_EQ(spin->Value(), 1.0f);
  }
  spin->setText(QStringLiteral("3,5"));
  EXPECT_FLOAT_EQ(spin->Value(), 3.5f);
  EXPECT_EQ(spin->text(), QStringLiteral("3.5")) << "reading writes the points back";
}

TEST_F(MySpinEditTest, ArrowKeysStepAndClamp) {
  spin->SetMaxValue(1.0f);
  spin->SetNachkommaStellen(1);
  spin->SetIncrement(0.3f);
  spin->SetValue(0.5f);
  spin->setFocus();
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->text(), QStringLiteral("0.8"));
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->text(), QStringLiteral("1.0"));
  // From 1.0 the steps give 0.7, 0.4 and 0.1; the fourth would reach -0.2 and stops at the minimum
  // 0, where the fifth stays.
  for (int i = 0; i < 5; ++i) QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(spin->text(), QStringLiteral("0.0"));

  // Read-only: the arrows do nothing (but beep).
  spin->setReadOnly(true);
  QTest::keyClick(spin, Qt::Key_Up);
  // Up is the telling direction here: from the minimum it would show 0.3, while a step down could
  // not change the text.
  QTest::mouseClick(spin->Button()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(spin->text(), QStringLiteral("0.0"));
}

TEST_F(MySpinEditTest, EnterIsLeftToTheDialogsDefaultButton) {
  QSignalSpy ok(okButton, &QPushButton::clicked);
  TypeNew(QStringLiteral("3"));
  QTest::keyClick(spin, Qt::Key_Return);
  // QDialog clicks its default button when Return reaches it, so one click shows that the edit
  // passed the key on.
  EXPECT_EQ(ok.count(), 1);
  EXPECT_EQ(spin->text(), QStringLiteral("3"));
}

TEST_F(MySpinEditTest, PasteAndCutOnlyWhileTheEditorIsEnabled) {
  QClipboard* clip = QApplication::clipboard();
  clip->setText(QStringLiteral("9"));
  spin->setText(QStringLiteral("12"));
  spin->setFocus();
  spin->SetEditorEnabled(false);
  spin->selectAll();
  QTest::keySequence(spin, QKeySequence::Paste);
  EXPECT_EQ(spin->text(), QStringLiteral("12"));
  spin->selectAll();
  QTest::keySequence(spin, QKeySequence::Cut);
  EXPECT_EQ(spin->text(), QStringLiteral("12"));
  EXPECT_EQ(clip->text(), QStringLiteral("9"));

  spin->SetEditorEnabled(true);
  spin->setReadOnly(true);
  spin->selectAll();
  QTest::keySequence(spin, QKeySequence::Paste);
  EXPECT_EQ(spin->text(), QStringLiteral("12"));

  spin->setReadOnly(false);
  spin->selectAll();
  // This paste succeeds with the same clipboard and shortcut, which shows that the refusals above
  // came from the two flags.
  QTest::keySequence(spin, QKeySequence::Paste);
  EXPECT_EQ(spin->text(), QStringLiteral("9"));
}

TEST_F(MySpinEditTest, ButtonClickStepsAndKeepsTheFocusInTheEdit) {
  spin->SetNachkommaStellen(1);
  spin->SetValue(1.0f);
  QTest::mouseClick(spin->Button()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(spin->text(), QStringLiteral("0.9"));
  // The focus was in the other edit before the click, so the click brought it here. The pair's
  // focused button is a separate mark, not the keyboard focus.
  EXPECT_TRUE(spin->hasFocus());
  EXPECT_EQ(spin->Button()->FocusedButton(), spin->Button()->DownButton());
  QTest::mouseClick(spin->Button()->UpButton(), Qt::LeftButton);
  QTest::mouseClick(spin->Button()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(spin->text(), QStringLiteral("1.1"));
  // The buttons sit inside the edit's right edge, the text stops short of them.
  const QRect b = spin->Button()->geometry();
  EXPECT_LE(b.right(), spin->width() - 1);
  EXPECT_GE(spin->textMargins().right(), b.width() + 2);
}

TEST_F(MySpinEditTest, HeldButtonRepeatsAfter400ThenEvery100Ms) {
  TMySpinButton* pair = spin->Button();
  QElapsedTimer clock;
  std::vector<qint64> at;  // ms since the press of each click
  pair->OnUpClick = [&] { at.push_back(clock.elapsed()); };
  TTimerSpeedButton* up = pair->UpButton();
  EXPECT_TRUE(up->RepeatAllowed());
  EXPECT_EQ(up->autoRepeatDelay(), 400);
  EXPECT_EQ(up->autoRepeatInterval(), 100);
  // The clock starts before the press, so that a slow delivery of the press
  // (the repeat timer starts inside it) can only make the repeats look later.
  clock.start();
  QTest::mousePress(up, Qt::LeftButton);
  QTest::qWait(800);
  const size_t whileHeld = at.size();
  QTest::mouseRelease(up, Qt::LeftButton);
  // Only lower bounds, each counted from the press, so that a loaded machine
  // cannot fail it: a repeat delivered late brings the next one nearer, but
  // no repeat comes before its time. Coarse timers may fire up to 5 % early.
  ASSERT_GE(whileHeld, 1u);
  EXPECT_GE(at[0], 380) << "the first repeat waits 400 ms";
  for (size_t i = 1; i < whileHeld; ++i) {
    SCOPED_TRACE(i);
    // Both numbers are the nominal times less 5 %: 380 for 400 and 95 for 100, so the click at
    // index 2 may not come before 570 ms.
    EXPECT_GE(at[i], qint64(380 + 95 * i)) << "then one every 100 ms";
  }
  EXPECT_EQ(at.size(), whileHeld + 1) << "and once more on release over the button";
}

TEST(MySpinButton, LayoutHalvesTheHeight) {
  TMySpinButton pair;
  EXPECT_EQ(pair.size(), QSize(20, 25));
  pair.show();  // a hidden widget gets its resize events only when shown
  pair.resize(15, 17);
  EXPECT_EQ(pair.UpButton()->geometry(), QRect(0, 0, 15, 8));
  EXPECT_EQ(pair.DownButton()->geometry(), QRect(0, 8, 15, 8));  // row 16 stays free
  // A width of 10 is raised to 15, the narrowest the pair accepts; the height of 20 is kept and
  // splits into 10 and 10.
  pair.resize(10, 20);
  EXPECT_EQ(pair.width(), 15);
  EXPECT_EQ(pair.DownButton()->geometry(), QRect(0, 10, 15, 10));
}

TEST(MySpinButton, KeysMoveTheFocusMarkAndClick) {
  TMySpinButton pair;
  int ups = 0, downs = 0;
  pair.OnUpClick = [&] { ++ups; };
  pair.OnDownClick = [&] { ++downs; };
  EXPECT_EQ(pair.FocusedButton(), pair.UpButton());
  QTest::keyClick(&pair, Qt::Key_Space);
  QTest::keyClick(&pair, Qt::Key_Down);
  QTest::keyClick(&pair, Qt::Key_Space);
  EXPECT_EQ(pair.FocusedButton(), pair.DownButton());
  QTest::keyClick(&pair, Qt::Key_Up);
  // Space clicks the marked button, and an arrow key both moves the mark and clicks: up by Space,
  // down by Down, down by Space, up by Up.
  EXPECT_EQ(ups, 2);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(pair.FocusedButton(), pair.UpButton());
}

TEST(MySpinButton, GlyphsFallBackToTheDefaultArrows) {
  TMySpinButton pair;
  EXPECT_EQ(pair.UpButton()->arrowType(), Qt::UpArrow);
  QPixmap pm(8, 8);
  pm.fill(Qt::red);
  pair.SetUpGlyph(pm);
  EXPECT_EQ(pair.UpButton()->arrowType(), Qt::NoArrow);
  EXPECT_FALSE(pair.UpButton()->icon().isNull());
  pair.SetUpGlyph(QPixmap());
  EXPECT_EQ(pair.UpButton()->arrowType(), Qt::UpArrow);
}

TEST(MySpinEdit, MinimumHeightFollowsTheFont) {
  TMySpinEdit spin;
  const int fontH = spin.fontMetrics().height();
  const int sysH = QFontMetrics(QApplication::font()).height();
  // With both fonts 16 pixels high this is 4 + 16 + 4 + 2 = 26; the quarter is an integer
  // division.
  EXPECT_EQ(spin.minimumHeight(), 4 + fontH + std::min(fontH, sysH) / 4 + 2);
  spin.resize(80, 2);
  EXPECT_GE(spin.height(), spin.minimumHeight());
}

}  // namespace
