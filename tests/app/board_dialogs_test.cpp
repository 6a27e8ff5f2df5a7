/*
 * Checks how the values of the new-board dialog become a board: first as plain numbers through
 * NewBoardRequest and CreateOutline, then through a real TNeuDlg, and last through the main
 * window, where the request becomes a board with its outline in the project. The project info
 * dialog is covered the same way, alone and from the window. Sizes are entered in millimetres
 * while boards count 10000 units to the millimetre, with y negative downwards from the top edge. A
 * modal dialog blocks its caller, so the action that answers it is queued before the command that
 * opens it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/new_board_dlg.h"
#include "app/new_board_outline.h"
#include "app/project_info_dlg.h"
#include "controls/kvb_spin_edit.h"
#include "form_fixture.h"
#include "model/layers.h"

namespace {

using form_test::TFormFixture;

// ---------------------------------------------------------------- outlines

struct TOutlineCase {
  const char* Name;
  TNewBoardValues Values;
  bool OriginTopLeft;
  int32_t Width, Height;
  TIntPoint Origin;
};

// The margin is added on both sides of each dimension, so Rect(160, 100, 20) asks for a board of
// 200 x 140 mm.
TNewBoardValues Rect(double x, double y, double margin) {
  TNewBoardValues v;
  v.Page = PageRectangle;
  v.RectX = x;
  v.RectY = y;
  v.RectMargin = margin;
  return v;
}

TNewBoardValues Round(double diameter, double margin) {
  TNewBoardValues v;
  v.Page = PageRound;
  v.RoundDiameter = diameter;
  v.RoundMargin = margin;
  return v;
}

// The origin lands on a left corner of the outline, or of the square around the circle. For 160 x
// 100 mm with margin 20 that is x = 200000 and, with the origin above, y = -200000; with the
// origin below it is -(20 + 100) mm = -1200000.
TEST(NewBoardOutline, RectangleAndCircleWithBothOrigins) {
  const TOutlineCase cases[] = {
      {"rect, origin below", Rect(160, 100, 20), false, 2000000, 1400000, {200000, -1200000}},
      {"rect, origin above", Rect(160, 100, 20), true, 2000000, 1400000, {200000, -200000}},
      {"circle, origin below", Round(100, 20), false, 1400000, 1400000, {200000, -1200000}},
      {"circle, origin above", Round(100, 20), true, 1400000, 1400000, {200000, -200000}},
  };
  for (const TOutlineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TNewBoardRequest r = NewBoardRequest(c.Values, "X");
    EXPECT_EQ(r.Width, c.Width);
    EXPECT_EQ(r.Height, c.Height);
    TContext ctx;
    ctx.OriginTopLeft = c.OriginTopLeft;
    TObjektList list;
    CreateOutline(ctx, list, r);
    ASSERT_EQ(list.size(), 1u);
    const TObjekt& o = *list[0];
    EXPECT_EQ(o.Layer, LayerOutline);
    EXPECT_EQ(o.Clearance, 0);
    EXPECT_FALSE(o.Selected);
    if (c.Values.Page == PageRectangle) {
      EXPECT_EQ(o.Kind, TRACK);
      EXPECT_EQ(o.Width, 0);
      // The track is closed by repeating its first corner, so four sides take five points.
      const TPointList corners{{200000, -200000},   {1800000, -200000}, {1800000, -1200000},
                               {200000, -1200000}, {200000, -200000}};
      EXPECT_EQ(o.Points, corners);
    } else {
      EXPECT_EQ(o.Kind, CIRCLE);
      EXPECT_EQ(o.Pos, (TFloatPoint{700000, -700000}));
      EXPECT_EQ(o.Size, (TFloatPoint{500000, 500000}));  // a ring of no width
      EXPECT_EQ(o.Spokes, o.Width);                       // a full circle
    }
    EXPECT_EQ(ctx.UserOrigin, c.Origin);
  }
}

TEST(NewBoardOutline, EmptyWorkingAreaHasNoOutline) {
  const TNewBoardRequest r = NewBoardRequest(TNewBoardValues{}, "X");
  EXPECT_EQ(r.Width, 1600000);
  EXPECT_EQ(r.Height, 1000000);
  TContext ctx;
  // An origin unlike any computed one, so the last check shows that CreateOutline leaves it alone
  // when there is nothing to draw.
  ctx.UserOrigin = {1, 2};
  TObjektList list;
  CreateOutline(ctx, list, r);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ctx.UserOrigin, (TIntPoint{1, 2}));
  EXPECT_FALSE(ExceedsBoardLimit(r));
}

// The limit applies to the whole board with its margins, and 500 mm itself still passes: 460 + 2 *
// 20 = 500 is accepted, 460.1 + 40 = 500.1 is not. One dimension too large is enough for a
// refusal.
TEST(NewBoardOutline, SizeLimit) {
  struct TCase {
    const char* Name;
    TNewBoardValues Values;
    bool Refused;
  };
  const TCase cases[] = {
      {"height 510 mm, width within", Rect(100, 470, 20), true},
      {"width 510 mm", Rect(470, 100, 20), true},
      {"exactly 500 mm", Rect(460, 460, 20), false},
      {"circle exactly 500 mm", Round(460, 20), false},
      {"circle 500.1 mm", Round(460.1, 20), true},
      {"no margin, 500 mm", Rect(500, 500, 0), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExceedsBoardLimit(NewBoardRequest(c.Values, "X")), c.Refused);
  }
}

// Zero and negative sizes are raised to 1 mm (10000 units) instead of being refused; a circle
// without diameter gets the matching radius of 5000.
TEST(NewBoardOutline, NoBoardWithoutSize) {
  TNewBoardValues v;
  v.EmptyX = 0;
  v.EmptyY = -3;
  const TNewBoardRequest r = NewBoardRequest(v, "X");
  EXPECT_EQ(r.Width, 10000);
  EXPECT_EQ(r.Height, 10000);
  const TNewBoardRequest c = NewBoardRequest(Round(0, 0), "X");
  EXPECT_EQ(c.Width, 10000);
  EXPECT_EQ(c.OutlineRadius, 5000);
}

// ---------------------------------------------------------------- the dialog

class NewBoardDialog : public ::testing::Test {
 protected:
  // The handlers store into the fixture, so a dialog made from this environment must not outlive
  // it; the tests keep theirs as locals.
  TDialogEnv Env(int language = 1) {
    TDialogEnv env;
    env.Language = language;
    env.Inform = [this](QWidget*, const QString& text) { informs.push_back(text); };
    env.Help = [this](int topic) { helps.push_back(topic); };
    return env;
  }
  QColor TextColor(QLabel* l) { return l->palette().color(QPalette::WindowText); }
  void Show(TNeuDlg& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  }
  TContext ctx;
  QStringList informs;
  std::vector<int> helps;
};

TEST_F(NewBoardDialog, NamesAndDefaults) {
  const char* names[] = {"New board", "Nouvelle carte"};
  for (int lang : {1, 2}) {
    SCOPED_TRACE(lang);
    TNeuDlg d(Env(lang), ctx);
    EXPECT_EQ(d.E_Name->text(), names[lang - 1]);
    EXPECT_EQ(d.windowTitle(), names[lang - 1]);
    EXPECT_EQ(d.Page(), PageEmpty);
    EXPECT_EQ(d.GetBoardSize(), std::make_pair(1600000, 1000000));
  }
  TNeuDlg fr(Env(2), ctx);
  EXPECT_EQ(fr.findChild<QLabel*>("Label13")->text(), "Zone de travail\navec contour\ncirculaire");
  EXPECT_EQ(fr.CancelBtn->text(), "Annuler");
}

TEST_F(NewBoardDialog, PageButtonsColourTheirDescription) {
  TNeuDlg d(Env(), ctx);
  Show(d);
  // Both arrays are in page order, so one index finds the button, its description and the expected
  // page of the stack.
  QToolButton* buttons[] = {d.SpeedButton1, d.SpeedButton2, d.SpeedButton3};
  QLabel* labels[] = {d.Label11, d.Label10, d.Label13};
  for (int page : {1, 2, 0}) {
    SCOPED_TRACE(page);
    QTest::mouseClick(buttons[page], Qt::LeftButton);
    EXPECT_EQ(d.PC1->currentIndex(), page);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TextColor(labels[i]), i == page ? Qt::red : Qt::black);
  }
}

TEST_F(NewBoardDialog, ResultingSizeLabels) {
  TNeuDlg d(Env(), ctx);
  Show(d);
  // The labels give the board with its margins: 160 + 40 and 100 + 40 for the rectangle, 100 + 40
  // both ways for the circle.
  EXPECT_EQ(d.L_Rect_X->text(), "200.00 mm");
  EXPECT_EQ(d.L_Rect_Y->text(), "140.00 mm");
  EXPECT_EQ(d.L_Rund_X->text(), "140.00 mm");
  EXPECT_EQ(d.L_Rund_Y->text(), "140.00 mm");
  EXPECT_EQ(TextColor(d.L_Rect_Y), Qt::black);
  // Typed into the height and committed with Enter.
  QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
  QLineEdit* e = d.SE_Rect_Y->Edit();
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, "470");
  QTest::keyClick(e, Qt::Key_Return);
  // 470 + 40 is beyond 500 mm, so the height alone turns red, before OK is pressed.
  EXPECT_EQ(d.L_Rect_Y->text(), "510.00 mm");
  EXPECT_EQ(TextColor(d.L_Rect_Y), Qt::red);
  EXPECT_EQ(TextColor(d.L_Rect_X), Qt::black);
}

TEST_F(NewBoardDialog, OkRefusedBeyondTheLimitAndTheDialogStays) {
  TNeuDlg d(Env(), ctx);
  Show(d);
  QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
  d.SE_Rect_X->SetValue(100);
  d.SE_Rect_Y->SetValue(470);
  QTest::mouseClick(d.OKBtn, Qt::LeftButton);
  ASSERT_EQ(informs.size(), 1);
  EXPECT_TRUE(informs[0].contains("500 x 500 mm"));
  EXPECT_TRUE(d.isVisible());
  EXPECT_NE(d.result(), QDialog::Accepted);
  d.SE_Rect_Y->SetValue(460);
  d.SE_Rect_X->SetValue(460);
  QTest::mouseClick(d.OKBtn, Qt::LeftButton);
  // Still the one message of the first refusal: exactly 500 x 500 mm closes the dialog without
  // another.
  EXPECT_EQ(informs.size(), 1);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.GetBoardSize(), std::make_pair(5000000, 5000000));
}

TEST_F(NewBoardDialog, InputsKeepAMinimumAndAMaximum) {
  TNeuDlg d(Env(), ctx);
  // Values out of range are brought to the nearest end: 0 comes out as 1 mm, 900 as 500 mm.
  d.SE_Leer_X->SetValue(0);
  d.SE_Leer_Y->SetValue(900);
  EXPECT_EQ(d.GetBoardSize(), std::make_pair(10000, 5000000));
}

TEST_F(NewBoardDialog, PicturesFollowTheOriginSetting) {
  TNeuDlg d(Env(), ctx);
  EXPECT_FALSE(d.GlyphsTopLeft());
  const QImage below = NewBoardPageGlyph(PageRectangle);
  EXPECT_EQ(d.PageGlyph(PageRectangle), below);
  // The picture must differ from its own mirror image, or the comparisons below could not tell the
  // two origins apart.
  EXPECT_NE(below, below.mirrored(false, true));
  ctx.OriginTopLeft = true;
  // Shown twice, because a picture mirrored again at each showing would be the wrong way up the
  // second time.
  for (int showing = 0; showing < 2; ++showing) {
    SCOPED_TRACE(showing);
    Show(d);
    d.hide();
    EXPECT_TRUE(d.GlyphsTopLeft());
    for (int page = 0; page < 3; ++page)
      EXPECT_EQ(d.PageGlyph(page), NewBoardPageGlyph(page).mirrored(false, true));
  }
  ctx.OriginTopLeft = false;
  Show(d);
  EXPECT_FALSE(d.GlyphsTopLeft());
  EXPECT_EQ(d.PageGlyph(PageRectangle), below);
}

TEST_F(NewBoardDialog, InputsFollowTheUnits) {
  ctx.UseMil = true;
  TNeuDlg d(Env(), ctx);
  Show(d);
  EXPECT_TRUE(d.SE_Rect_X->MIL());
  EXPECT_TRUE(d.SE_Leer_Y->MIL());
  EXPECT_TRUE(d.L_Rect_X->text().startsWith("7874.0"));
  EXPECT_TRUE(d.L_Rect_X->text().endsWith(" mil"));
  // The inputs still hold millimetres, up to the control's mil rounding.
  const auto [w, h] = d.GetBoardSize();
  EXPECT_NEAR(w, 1600000, 5);
  EXPECT_NEAR(h, 1000000, 5);
  ctx.UseMil = false;
  // Hidden first, so that Show is a new showing, at which the changed unit is taken up.
  d.hide();
  Show(d);
  EXPECT_FALSE(d.SE_Rect_X->MIL());
  EXPECT_EQ(d.L_Rect_X->text(), "200.00 mm");
}

TEST_F(NewBoardDialog, ContextHelp) {
  TNeuDlg d(Env(), ctx);
  Show(d);
  QTest::keyClick(&d, Qt::Key_F1);
  // A second environment writes to the same helps list, so its order tells which dialog asked: 6
  // comes from the new-board dialog, 56 from the project info.
  TProjektInfoDlg p(Env());
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  QTest::keyClick(&p, Qt::Key_F1);
  EXPECT_EQ(helps, (std::vector<int>{6, 56}));
}

// ---------------------------------------------------------------- project info

TEST(ProjektInfoDialog, LimitsOfTheFile) {
  TProjektInfoDlg d(TDialogEnv{});
  EXPECT_EQ(d.E_Titel->maxLength(), 100);
  EXPECT_EQ(d.E_Autor->maxLength(), 100);
  EXPECT_EQ(d.E_Firma->maxLength(), 100);
  d.Memo1->setPlainText(QString(1990, 'a'));
  QTextCursor c(d.Memo1->document());
  c.movePosition(QTextCursor::End);
  // Appended behind the 1990 characters already there, this leaves room for ten more in the file's
  // form: the b, two for the line break and seven of the c's. The rest is cut off.
  c.insertText(QString("b\nccccccccccccccc"));
  const std::string stored = d.Info().Comment;
  EXPECT_EQ(stored.size(), 2000u);
  // The line break takes two of the 2000 characters.
  EXPECT_EQ(stored.substr(1990), "b\r\nccccccc");
}

TEST(ProjektInfoDialog, CommentLineBreaksBetweenFileAndMemo) {
  TProjektInfoDlg d(TDialogEnv{});
  // The stored text has one byte per character, 0xE9 being é, and CR LF line ends; the widgets
  // hold Unicode with a bare line feed. Reading back without an edit must give the stored bytes
  // again.
  d.SetInfo({"T\xE9", "A", "F", "one\r\ntwo"});
  EXPECT_EQ(d.E_Titel->text(), QString::fromUtf8("Té"));
  EXPECT_EQ(d.Memo1->toPlainText(), "one\ntwo");
  const TProjektInfo back = d.Info();
  EXPECT_EQ(back.Title, "T\xE9");
  EXPECT_EQ(back.Comment, "one\r\ntwo");
}

// ---------------------------------------------------------------- through the form

class BoardDialogs : public TFormFixture {
 protected:
  // Without an argument the fixture's own handler stays in place, which answers as if the
  // new-board dialog had been cancelled.
  TForm1& Form(std::function<std::optional<TNewBoardRequest>(QWidget*)> dialog = {}) {
    TFormEnvironment env = Environment(1);
    if (dialog) env.NewBoardDialog = std::move(dialog);
    form = std::make_unique<TForm1>(std::move(env));
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  // Runs what a modal dialog should do once it is up.
  static void WhenShown(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }
  TBoard& Current(TForm1& f) { return *CurrentBoard(f.Projekt()); }
};

TEST_F(BoardDialogs, AddBoardWithOutline) {
  TForm1& f = Form([](QWidget*) { return NewBoardRequest(Rect(160, 100, 20), "Outlined"); });
  f.NeuePlatine1Click();
  ASSERT_EQ(BoardCount(f.Projekt()), 2);
  TBoard& b = Current(f);
  EXPECT_EQ(BoardName(b), "Outlined");
  EXPECT_EQ(f.Context().BoardWidth, 2000000);
  EXPECT_EQ(f.Context().BoardHeight, 1400000);
  ASSERT_EQ(b.Platine.ObjektList.size(), 1u);
  EXPECT_EQ(b.Platine.ObjektList[0]->Layer, LayerOutline);
  EXPECT_EQ(f.Context().UserOrigin, (TIntPoint{200000, -1200000}));
  // The outline comes with the board and is no step to undo, yet adding the board marks the
  // project changed.
  EXPECT_TRUE(b.UndoList.empty());
  EXPECT_TRUE(f.Projekt().BoardModified);
  ASSERT_FALSE(script.Messages.empty());
  EXPECT_EQ(script.Messages.back().Text, "A new Board named \"Outlined\" was added.");
  // The origin is board state: it survives a switch away and back.
  f.SelectBoard(0);
  f.SelectBoard(1);
  EXPECT_EQ(f.Context().UserOrigin, (TIntPoint{200000, -1200000}));
}

TEST_F(BoardDialogs, NewProjectFromTheDialogOrTheDefault) {
  // The handler captures this by reference, so resetting it further down changes what the same
  // form is answered.
  std::optional<TNewBoardRequest> answer = NewBoardRequest(Round(100, 20), "Round");
  TForm1& f = Form([&answer](QWidget*) { return answer; });
  f.SB_NeuClick();
  ASSERT_EQ(BoardCount(f.Projekt()), 1);
  EXPECT_EQ(BoardName(Current(f)), "Round");
  EXPECT_EQ(f.Context().BoardWidth, 1400000);
  ASSERT_EQ(Current(f).Platine.ObjektList.size(), 1u);
  EXPECT_EQ(Current(f).Platine.ObjektList[0]->Kind, CIRCLE);
  // A new project starts unmodified even with an outline in it, unlike a project that a board was
  // added to.
  EXPECT_FALSE(f.Projekt().BoardModified);

  answer.reset();  // cancelled
  f.SB_NeuClick();
  ASSERT_EQ(BoardCount(f.Projekt()), 1);
  // Cancelling still starts a new project, with a default board of 160 x 100 mm and no outline;
  // the round board is gone.
  EXPECT_EQ(BoardName(Current(f)), "Board 1");
  EXPECT_EQ(f.Context().BoardWidth, 1600000);
  EXPECT_EQ(f.Context().BoardHeight, 1000000);
  EXPECT_TRUE(Current(f).Platine.ObjektList.empty());
}

TEST_F(BoardDialogs, TheRealDialogMakesTheBoard) {
  TForm1& f = Form();
  ASSERT_NE(f.NeuDlg(), nullptr);
  // Scripted message boxes: no real dialog unless asked for.
  f.NeuePlatine1Click();
  // The dialog object exists, but the fixture's handler still answers in its place with no
  // request, so nothing is added.
  EXPECT_EQ(BoardCount(f.Projekt()), 1);
  f.UseNewBoardDialog();
  WhenShown([&f] {
    TNeuDlg* d = f.NeuDlg();
    ASSERT_TRUE(d->isVisible());
    // The size stays at the page's defaults, 100 mm and a margin of 20, which gives the width of
    // 1400000 and the centre at 700000 checked below.
    QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
    d->E_Name->setText("Disc");
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
  });
  f.NeuePlatine1Click();
  EXPECT_FALSE(f.NeuDlg()->isVisible());
  ASSERT_EQ(BoardCount(f.Projekt()), 2);
  EXPECT_EQ(BoardName(Current(f)), "Disc");
  EXPECT_EQ(f.Context().BoardWidth, 1400000);
  ASSERT_EQ(Current(f).Platine.ObjektList.size(), 1u);
  EXPECT_EQ(Current(f).Platine.ObjektList[0]->Pos, (TFloatPoint{700000, -700000}));

  // Cancel adds nothing.
  WhenShown([&f] { QTest::mouseClick(f.NeuDlg()->CancelBtn, Qt::LeftButton); });
  f.NeuePlatine1Click();
  EXPECT_EQ(BoardCount(f.Projekt()), 2);
}

TEST_F(BoardDialogs, ProjectInfoCancelRestoresTheFourValues) {
  TForm1& f = Form();
  QAction* tb = f.findChild<QAction*>("TB_Info");
  QMenu* extras = f.findChild<QMenu*>("Extras1");
  ASSERT_NE(tb, nullptr);
  ASSERT_NE(extras, nullptr);
  QAction* item = extras->findChild<QAction*>("Projektinfo1");
  ASSERT_NE(item, nullptr);
  const TProjektInfo original{"Title", "Me", "Firm", "line 1\r\nline 2"};
  f.Projekt().Info = original;
  f.Projekt().BoardModified = false;

  WhenShown([&f] {
    TProjektInfoDlg* d = f.ProjektInfoDlg();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->E_Titel->text(), "Title");
    d->E_Titel->setText("Changed");
    d->E_Autor->clear();
    d->E_Firma->setText("Other");
    d->Memo1->setPlainText("new");
    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
  });
  tb->trigger();
  TProjektInfoDlg* d = f.ProjektInfoDlg();
  // The same dialog object serves the next opening, so Cancel has to put its fields back too, not
  // just leave the project alone.
  EXPECT_EQ(d->E_Titel->text(), "Title");
  EXPECT_EQ(d->E_Autor->text(), "Me");
  EXPECT_EQ(d->E_Firma->text(), "Firm");
  EXPECT_EQ(d->Memo1->toPlainText(), "line 1\nline 2");
  EXPECT_EQ(f.Projekt().Info.Title, original.Title);
  EXPECT_EQ(f.Projekt().Info.Comment, original.Comment);
  EXPECT_FALSE(f.Projekt().BoardModified);

  WhenShown([&f] {
    f.ProjektInfoDlg()->E_Autor->setText("You");
    QTest::mouseClick(f.ProjektInfoDlg()->OKBtn, Qt::LeftButton);
  });
  item->trigger();
  EXPECT_EQ(f.Projekt().Info.Author, "You");
  // Fields left untouched pass through OK unchanged, and only this run marks the project as
  // changed.
  EXPECT_EQ(f.Projekt().Info.Title, "Title");
  EXPECT_TRUE(f.Projekt().BoardModified);
}

}  // namespace
