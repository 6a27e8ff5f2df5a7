/*
 * Compares the drawing functions for layer glyphs and splitter grips with pixels worked out by
 * hand, then works the layer controls of a real main window with mouse clicks. The window tests
 * share a small fixture that shows the form, finds controls by object name and reads the result
 * from three places: the form's Context, the current board's LayerVisible and the button's icon.
 * These three have to tell the same story after a click. Settings that a form should start with
 * have to be on disk before the form is made.
 */
#include "app/layer_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "app/settings.h"
#include "form_fixture.h"
#include "model/layers.h"

namespace {

using form_test::TFormFixture;
using form_test::Track;

// Has to differ from the white (255) and the grey (128) of the grips, or a missing dot would pass
// as bar surface.
constexpr QColor Face(0xC0, 0xC0, 0xC0);

// Expects x and y within 0..7, as the pattern is one 8x8 tile; callers outside that range reduce
// their coordinates first. A point in neither list is bar surface.
QColor Grip(TGripKind kind, int x, int y) {
  // The grip pixels written out by hand, independent of the code's tables.
  const bool v = kind == TGripKind::VerticalBar;
  const std::vector<QPoint> white = v ? std::vector<QPoint>{{2, 0}, {2, 4}, {5, 2}, {5, 6}}
                                      : std::vector<QPoint>{{0, 0}, {4, 0}, {2, 3}, {6, 3}};
  // Each grey point is a white one moved by (1,1): white (5,2) of the vertical bar gives grey
  // (6,3).
  const std::vector<QPoint> grey = v ? std::vector<QPoint>{{3, 1}, {3, 5}, {6, 3}, {6, 7}}
                                     : std::vector<QPoint>{{1, 1}, {5, 1}, {3, 4}, {7, 4}};
  for (QPoint p : white)
    if (p == QPoint(x, y)) return QColor(255, 255, 255);
  for (QPoint p : grey)
    if (p == QPoint(x, y)) return QColor(128, 128, 128);
  return Face;
}

// Language 0 has its own names while 1 and 2 share one set. Layers count from 1, so layer 3 reads
// index 2: "C2", or "L2" in language 0.
TEST(LayerGlyphs, ShortNamesPerLanguage) {
  const char* en[] = {"C1", "S1", "C2", "S2", "I1", "I2", "O"};
  const char* de[] = {"L1", "B1", "L2", "B2", "I1", "I2", "U"};
  for (uint8_t layer = 1; layer <= 7; ++layer) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(LayerShortName(layer, 1), en[layer - 1]);
    EXPECT_EQ(LayerShortName(layer, 2), en[layer - 1]);
    EXPECT_EQ(LayerShortName(layer, 0), de[layer - 1]);
  }
  // Both neighbours of the valid range 1..7 give an empty text rather than an index outside the
  // names.
  EXPECT_TRUE(LayerShortName(0, 1).isEmpty());
  EXPECT_TRUE(LayerShortName(8, 1).isEmpty());
}

TEST(LayerGlyphs, HiddenLayerIsStruckThrough) {
  // These three colours read the same in RGB and BGR order, so the result doesn't depend on how
  // TColor packs its bytes.
  const TColor bg = 0x000000, text = 0x00FF00, cross = 0xFFFFFF;
  const QImage shown = LayerGlyph({22, 20}, QFont(), bg, text, "C1", false, cross);
  const QImage hidden = LayerGlyph({22, 20}, QFont(), bg, text, "C1", true, cross);
  ASSERT_EQ(shown.size(), QSize(22, 20));
  // The line (4,14)-(18,0) has slope -1: every point on it is struck.
  for (int x = 4; x <= 18; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(hidden.pixelColor(x, 18 - x), ToQColor(cross));
    EXPECT_NE(shown.pixelColor(x, 18 - x), ToQColor(cross));
  }
  // Below the label the glyph is the background.
  EXPECT_EQ(shown.pixelColor(1, 19), ToQColor(bg));
  // The point (20,19) has x + y = 39, far from the sum 18 of the struck line, so hiding must leave
  // it alone.
  EXPECT_EQ(hidden.pixelColor(20, 19), ToQColor(bg));
  // One pixel with strong green is enough: the background has none, and the exact letter shapes
  // depend on the font of the machine.
  bool textSeen = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 22; ++x) textSeen |= shown.pixelColor(x, y).green() > 128;
  EXPECT_TRUE(textSeen);
}

TEST(SplitterGrips, BrushPixels) {
  for (TGripKind kind : {TGripKind::VerticalBar, TGripKind::HorizontalBar}) {
    const QImage g = SplitterGrip(kind, Face);
    ASSERT_EQ(g.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << int(kind) << " " << x << "," << y);
        EXPECT_EQ(g.pixelColor(x, y), Grip(kind, x, y));
      }
  }
}

// Across the bar the remainder is taken first and 1 subtracted after: x = 21 gives 5 - 1 = 4, and
// x = 16 gives 0 - 1 = -1, not 7. Along a vertical bar the origin is fixed at 1. A horizontal bar
// has x fixed at 0 and y = 43 mod 8 = 3.
TEST(SplitterGrips, BrushOrigin) {
  EXPECT_EQ(GripBrushOrigin(TGripKind::VerticalBar, {21, 40}), QPoint(4, 1));
  EXPECT_EQ(GripBrushOrigin(TGripKind::VerticalBar, {16, 3}), QPoint(-1, 1));
  EXPECT_EQ(GripBrushOrigin(TGripKind::HorizontalBar, {21, 43}), QPoint(0, 3));
}

// A bar painted at its place: its pixels against the pattern laid from the
// brush origin in the parent's coordinates.
class SplitterPaint : public ::testing::Test {
 protected:
  // The assertions in here end this helper but not the calling test, which goes on with its next
  // size.
  void Check(Qt::Orientation orientation, int firstSize) {
    TGripSplitter s(orientation);
    s.setHandleWidth(6);
    s.addWidget(new QWidget);
    s.addWidget(new QWidget);
    s.resize(200, 120);
    s.setPalette(QPalette(Face));
    s.show();
    // QSplitter scales the sizes to the room it has, so firstSize is a wish and not the final
    // position. The checks therefore read the place from the handle.
    s.setSizes({firstSize, 200});
    QApplication::processEvents();
    // Handle 0 of a QSplitter stays hidden; the bar between the two widgets is handle 1.
    auto* h = dynamic_cast<TGripSplitterHandle*>(s.handle(1));
    ASSERT_NE(h, nullptr);
    const QImage img = h->grab().toImage();
    const TGripKind kind = h->Kind();
    const QPoint origin = GripBrushOrigin(kind, h->pos());
    // Sixteen pixels cover two repeats along the bar; across it the image ends after the handle
    // width.
    for (int y = 0; y < std::min(img.height(), 16); ++y)
      for (int x = 0; x < std::min(img.width(), 16); ++x) {
        const QPoint at = h->pos() + QPoint(x, y) - origin;
        SCOPED_TRACE(testing::Message() << x << "," << y << " bar at " << h->x() << "," << h->y());
        // In C++ the remainder of a negative number is negative, hence the added 8. A vertical bar
        // at y = 0 has its first row at 0 - 1 = -1, which becomes row 7 of the tile.
        ASSERT_EQ(img.pixelColor(x, y), Grip(kind, ((at.x() % 8) + 8) % 8, ((at.y() % 8) + 8) % 8));
      }
    // Wherever the bar goes, its pattern stays put on the bar.
    if (kind == TGripKind::VerticalBar) {
      // Follows from the origin: a bar at x = 21 has origin 4, so its first column is 17 mod 8 =
      // 1; at x = 16 it is (16 + 1) mod 8 = 1 again. Columns 1 to 6 hold all the dots.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
          ASSERT_EQ(img.pixelColor(x, y), Grip(kind, (x + 1) % 8, ((y + h->y() - 1) % 8 + 8) % 8));
    }
  }
};

// A horizontal splitter sets its widgets side by side, so its bar is a vertical one. The sizes
// vary to move the bar to different remainders of 8.
TEST_F(SplitterPaint, VerticalBarsKeepTheirPattern) {
  for (int first : {37, 50, 61}) {
    SCOPED_TRACE(first);
    Check(Qt::Horizontal, first);
  }
}

TEST_F(SplitterPaint, HorizontalBars) {
  for (int first : {21, 30}) {
    SCOPED_TRACE(first);
    Check(Qt::Vertical, first);
  }
}

// ---------------------------------------------------------------- the panel

class LayerPanel : public TFormFixture {
 protected:
  // Waits for the window to be exposed because Click demands visible controls. The wait uses
  // EXPECT, as ASSERT can't be used in a function that returns a value.
  TForm1& Form() {
    TForm1& f = MakeForm(1);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    return f;
  }
  QRadioButton* Radio(TForm1& f, const char* name) { return f.findChild<QRadioButton*>(name); }
  QToolButton* Button(TForm1& f, const char* name) { return f.findChild<QToolButton*>(name); }
  TPlatine& Board(TForm1& f) { return CurrentBoard(f.Projekt())->Platine; }
  // The glyph's struck point halfway along the line.
  bool Struck(TForm1& f, const char* name) {
    // Reads the icon instead of a grab of the button, so frame and hover effects don't count. Both
    // tested points lie on the line x + y = 18: 11 + 7 and 4 + 14.
    const QImage g = Button(f, name)->icon().pixmap(QSize(22, 20)).toImage();
    return g.pixelColor(11, 7) == ToQColor(f.Context().ContrastColor) &&
           g.pixelColor(4, 14) == ToQColor(f.Context().ContrastColor);
  }
  // The null check catches a mistyped object name, for which findChild returns nullptr.
  void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
};

TEST_F(LayerPanel, ControlsCarryTheirLayer) {
  TForm1& f = Form();
  const char* radios[] = {"RB_K1", "RB_B1", "RB_K2", "RB_B2", "RB_I1", "RB_I2", "RB_U"};
  const char* buttons[] = {"SB_K1", "SB_B1", "SB_K2", "SB_B2", "SB_I1", "SB_I2", "SB_U"};
  // Tag is the layer number itself, so index 0 carries 1 and index 6 carries 7.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(radios[i]);
    ASSERT_NE(Radio(f, radios[i]), nullptr);
    ASSERT_NE(Button(f, buttons[i]), nullptr);
    EXPECT_EQ(Radio(f, radios[i])->property("Tag").toInt(), i + 1);
    EXPECT_EQ(Button(f, buttons[i])->property("Tag").toInt(), i + 1);
    EXPECT_EQ(Radio(f, radios[i])->parentWidget()->objectName(), "GP_Layer");
  }
  EXPECT_NE(f.findChild<QToolButton*>("SB_LayerInfo"), nullptr);
  // The start shows the board's active layer.
  EXPECT_EQ(f.Context().ActiveLayer, LayerC2);
  EXPECT_TRUE(Radio(f, "RB_K2")->isChecked());
}

TEST_F(LayerPanel, VisibilityOfTheActiveLayerCannotChange) {
  TForm1& f = Form();
  const auto before = Board(f).LayerVisible;
  // C2 is the active layer at the start. A checkable button flips itself when clicked, so its
  // state is tested apart from the board's flag.
  Click(Button(f, "SB_K2"));
  EXPECT_EQ(Board(f).LayerVisible, before);
  EXPECT_TRUE(Button(f, "SB_K2")->isChecked());
  EXPECT_FALSE(Struck(f, "SB_K2"));
}

TEST_F(LayerPanel, HiddenLayerMadeActiveIsShownAgain) {
  TForm1& f = Form();
  Click(Button(f, "SB_K1"));
  // LayerVisible counts from 0 and layers from 1, hence the - 1.
  EXPECT_EQ(Board(f).LayerVisible[LayerC1 - 1], 0);
  EXPECT_FALSE(Button(f, "SB_K1")->isChecked());
  EXPECT_TRUE(Struck(f, "SB_K1"));
  Click(Radio(f, "RB_K1"));
  EXPECT_EQ(f.Context().ActiveLayer, LayerC1);
  EXPECT_EQ(Board(f).LayerVisible[LayerC1 - 1], 1);
  EXPECT_TRUE(Button(f, "SB_K1")->isChecked());
  EXPECT_FALSE(Struck(f, "SB_K1"));
  EXPECT_FALSE(Radio(f, "RB_K2")->isChecked());
  // A second click on the now visible, non-active layer hides it again.
  Click(Button(f, "SB_K2"));
  EXPECT_EQ(Board(f).LayerVisible[LayerC2 - 1], 0);
}

// The group spans two layers so that a deselection on one can be seen to reach the other, with the
// S1 track as the object outside the group.
class LayerDeselect : public LayerPanel {
 protected:
  // A group across C1 and C2, a loose track on S1, all selected.
  void Fill(TForm1& f) {
    TObjektList& list = Board(f).ObjektList;
    list.push_back(Track(LayerC1, {{10000, -10000}, {50000, -10000}}));
    list.push_back(Track(LayerC2, {{10000, -20000}, {50000, -20000}}));
    list.push_back(Track(LayerS1, {{10000, -30000}, {50000, -30000}}));
    list[0]->Groups = {7};
    list[1]->Groups = {7};
    for (auto& p : list) p->Selected = true;
  }
  std::vector<bool> Selected(TForm1& f) {
    std::vector<bool> s;
    for (auto& p : Board(f).ObjektList) s.push_back(p->Selected);
    return s;
  }
};

TEST_F(LayerDeselect, HidingDeselectsWholeGroups) {
  TForm1& f = Form();
  Fill(f);
  Click(Button(f, "SB_K1"));
  // The C2 track goes because it shares group 7 with the hidden C1 track; the S1 track stays.
  EXPECT_EQ(Selected(f), (std::vector<bool>{false, false, true}));
}

// No layer is clicked here, so the selection is lost through the redraw alone, including the S1
// track that survives the hiding of C1.
TEST_F(LayerDeselect, EveryRedrawDeselects) {
  TForm1& f = Form();
  Fill(f);
  // A colour scheme change redraws all seven buttons: nothing stays selected.
  f.UpdateLayerButtons();
  EXPECT_EQ(Selected(f), (std::vector<bool>{false, false, false}));
}

TEST_F(LayerPanel, InnerLayersSwitchedOffWhileActive) {
  TForm1& f = Form();
  QWidget* panel = f.findChild<QWidget*>("StatusPanel1");
  QWidget* grid = f.findChild<QWidget*>("GP_Layer");
  QWidget* info = f.findChild<QWidget*>("SB_LayerInfo");
  // The first board has no inner layers: their columns are gone.
  const int narrow = panel->width();
  EXPECT_LE(narrow, 220);
  EXPECT_FALSE(Radio(f, "RB_I2")->isVisible());
  f.Context().InnerLayers = true;
  f.UpdateInnerLayerControls();
  QApplication::processEvents();
  // Two more columns of 24 pixels, the width of a layer button. With the limit 220 on both sides,
  // narrow has to lie in 173..220.
  EXPECT_EQ(panel->width(), narrow + 48);
  EXPECT_GT(panel->width(), 220);
  // QRect::right() is left + width - 1, so the added 1 gives the outer edge: the info button ends
  // flush with the grid.
  EXPECT_EQ(info->geometry().right() + 1, grid->width());
  for (const char* name : {"RB_I1", "RB_I2", "SB_I1", "SB_I2"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(f.findChild<QWidget*>(name)->isVisible());
    EXPECT_EQ(f.findChild<QWidget*>(name)->width(), name[0] == 'S' ? 24 : 16);
  }
  Click(Radio(f, "RB_I2"));
  EXPECT_EQ(f.Context().ActiveLayer, LayerI2);

  // The second round switches off what is already off: the panel must not shrink by another 48
  // pixels.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The flag alone moves no control; UpdateInnerLayerControls applies it, and the events let the
    // layout settle before widths are read.
    f.Context().InnerLayers = false;
    f.UpdateInnerLayerControls();
    QApplication::processEvents();
    EXPECT_EQ(f.Context().ActiveLayer, LayerC2);
    EXPECT_TRUE(Radio(f, "RB_K2")->isChecked());
    EXPECT_EQ(panel->width(), narrow);
    EXPECT_EQ(info->geometry().right() + 1, grid->width());
    EXPECT_FALSE(Radio(f, "RB_I2")->isVisible());
  }
}

// The counterpart of the test above: the fall back to C2 is meant for an active inner layer, so S2
// has to stay.
TEST_F(LayerPanel, InnerLayersOffWithOuterLayerActiveKeepIt) {
  TForm1& f = Form();
  f.Context().InnerLayers = true;
  f.UpdateInnerLayerControls();
  Click(Radio(f, "RB_B2"));
  f.Context().InnerLayers = false;
  f.UpdateInnerLayerControls();
  EXPECT_EQ(f.Context().ActiveLayer, LayerS2);
}

TEST_F(LayerPanel, TransparencyFollowsTheSwitch) {
  TForm1& f = Form();
  QAction* t = f.findChild<QAction*>("TB_Transparent");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isCheckable());
  EXPECT_FALSE(t->isChecked());
  // trigger() flips the checkable action as a user's click would; the new state has to reach both
  // the Context and the Settings.
  t->trigger();
  EXPECT_TRUE(f.Context().Transparency);
  EXPECT_TRUE(f.Settings().Transparency);
  t->trigger();
  EXPECT_FALSE(f.Context().Transparency);
}

TEST_F(LayerPanel, TransparencyStartsFromTheSettings) {
  QDir().mkpath(Path("settings"));
  {
    // The inner block closes the file at its end, so the text is on disk before the form reads it.
    QFile ini(Path("settings/") + SettingsFileName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Optionen]\r\nTransparent=1\r\n");
  }
  TForm1& f = Form();
  EXPECT_TRUE(f.Context().Transparency);
  EXPECT_TRUE(f.findChild<QAction*>("TB_Transparent")->isChecked());
}

TEST_F(LayerPanel, NoBoardNoCrash) {
  TForm1& f = Form();
  // The board is still in the list; only the index says that none is current. Choosing a layer
  // still works then, and the visibility click leaves the active layer alone.
  f.Projekt().BoardIndex = -1;
  f.UpdateLayerButtons();
  f.SetActiveLayer(LayerC1);
  f.SB_K1Click(LayerS1);
  EXPECT_EQ(f.Context().ActiveLayer, LayerC1);
}

}  // namespace
