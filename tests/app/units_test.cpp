/*
 * Checks that the main window keeps its track, pad and SMD sizes intact while its six size edits
 * switch between millimetres and mils. Some tests write a settings file and only then build the
 * form, because the starting values are taken from that file. Others set the edits, call SetUnits
 * to carry their values into the sizes, and click the unit button. Sizes are whole units of
 * 1/10000 mm, so 0.30 mm is 3000 and one mil is 254.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "app/main_window.h"
#include "controls/kvb_spin_edit.h"
#include "form_fixture.h"
#include "platform/ini_file.h"

namespace {

using form_test::TFormFixture;

// The order matters: the expected texts and the mm array are matched to these names by position.
const char* const EditNames[] = {"SE_Breite",   "SE_Aussen",   "SE_Innen",
                                 "SE_SMDPad_X", "SE_SMDPad_Y", "SE_FreistanzOffset"};

class UnitsTest : public TFormFixture {
 protected:
  // EXPECT_NE records a missing edit but cannot end the test, so null still reaches the caller.
  TKvbSpinEdit* Edit(TForm1& f, const char* name) {
    auto* e = f.findChild<TKvbSpinEdit*>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  QAbstractButton* UnitButton(TForm1& f) {
    auto* b = f.findChild<QAbstractButton*>("SB_Einheit");
    EXPECT_NE(b, nullptr);
    return b;
  }
  // A missing edit adds no text, so the list comes out shorter and a comparison with six texts
  // fails.
  QStringList Texts(TForm1& f) {
    QStringList texts;
    for (const char* name : EditNames)
      if (TKvbSpinEdit* e = Edit(f, name)) texts << e->Text();
    return texts;
  }
  // The sizes the window keeps: track width, default track width, outer and
  // drill diameter, SMD width and height.
  std::vector<double> Sizes(TForm1& f) {
    return {double(f.Context().TrackWidth), double(f.ToolTrackWidth), f.ToolPadOuter, f.ToolPadDrill,
            double(f.ToolSmdWidth), double(f.ToolSmdHeight)};
  }
};

TEST_F(UnitsTest, EditsStartWithTheSettingsSizes) {
  // Sizes in the settings file, as the user left them.
  QDir().mkpath(dir.filePath("settings"));
  {
    // The file has to be written before MakeForm, which is when the form picks up its sizes.
    TIniFile ini(dir.filePath("settings") + "/" + SettingsFileName);
    ini.WriteInteger("Settings", "Track", 3000);
    ini.WriteInteger("Settings", "Circle1", 25000);
    ini.WriteInteger("Settings", "Circle2", 11000);
    ini.WriteInteger("Settings", "SMDX", 6000);
    ini.WriteInteger("Settings", "SMDY", 13000);
    ini.UpdateFile();
  }
  TForm1& f = MakeForm();
  // The last edit has no entry in the file above and shows its own default, with one decimal
  // instead of two.
  EXPECT_EQ(Texts(f), (QStringList{"0.30", "2.50", "1.10", "0.60", "1.30", "0.4"}));
  EXPECT_EQ(Sizes(f), (std::vector<double>{3000, 3000, 25000, 11000, 6000, 13000}));
  EXPECT_EQ(UnitButton(f)->text(), "mm");
  for (const char* name : EditNames) {
    TKvbSpinEdit* e = Edit(f, name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parentWidget()->objectName(), "ToolPanel") << name;
    EXPECT_FALSE(e->MIL()) << name;
  }
}

TEST_F(UnitsTest, SwitchingTwiceLeavesEveryEditAndSizeAsItWas) {
  TForm1& f = MakeForm();
  // Lengths that do not come back through 0.0254 and 39.37 unless the way
  // back undoes the way there; 33.33 mm would return as 33.3301 mm.
  const float mm[] = {33.33f, 75.5f, 12.7f, 0.07f, 25.4f, 9.9f};
  for (size_t i = 0; i < std::size(EditNames); ++i) Edit(f, EditNames[i])->SetValue(mm[i]);
  f.SetUnits();
  const QStringList before = Texts(f);
  const std::vector<double> sizes = Sizes(f);
  // The track width fills the first two places, and the sixth edit, 9.9, has no place here. 33.33
  // mm gives 333300.
  ASSERT_EQ(sizes, (std::vector<double>{333300, 333300, 755000, 127000, 700, 254000}));

  UnitButton(f)->click();
  EXPECT_TRUE(f.Context().UseMil);
  EXPECT_EQ(f.Context().UnitText, "mil");
  EXPECT_EQ(UnitButton(f)->text(), "mil");
  // 33.33 / 0.0254 is 1312.20, shown with one decimal in mil.
  EXPECT_EQ(Edit(f, "SE_Breite")->Text(), "1312.2");
  EXPECT_EQ(Edit(f, "SE_SMDPad_Y")->Text(), "1000.0");
  for (const char* name : EditNames) EXPECT_TRUE(Edit(f, name)->MIL()) << name;
  EXPECT_EQ(Sizes(f), sizes);

  UnitButton(f)->click();
  EXPECT_FALSE(f.Context().UseMil);
  EXPECT_EQ(UnitButton(f)->text(), "mm");
  EXPECT_EQ(Texts(f), before);
  EXPECT_EQ(Sizes(f), sizes);

  // An even number of clicks ends in mm again, so an error that grew with each switch would show
  // in the texts or sizes.
  for (int i = 0; i < 20; ++i) UnitButton(f)->click();
  EXPECT_EQ(Texts(f), before);
  EXPECT_EQ(Sizes(f), sizes);
}

TEST_F(UnitsTest, TenMilTypedIntoTheTrackWidthIs2540Units) {
  TForm1& f = MakeForm();
  f.show();
  f.activateWindow();
  // A widget has keyboard focus only while its window is active, so the hasFocus check below
  // depends on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  UnitButton(f)->click();
  ASSERT_TRUE(f.Context().UseMil);
  TKvbSpinEdit* e = Edit(f, "SE_Breite");
  ASSERT_NE(e, nullptr);
  e->Edit()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(e->Edit()->hasFocus());
  // With the old text selected, the typed 10 replaces it instead of being added to it.
  e->Edit()->selectAll();
  QTest::keyClicks(e->Edit(), QStringLiteral("10"));
  QTest::keyClick(e->Edit(), Qt::Key_Return);
  ASSERT_EQ(e->Text(), "10.0");
  // The sizes are read back whenever the unit is set.
  f.SetUnits();
  EXPECT_EQ(f.Context().TrackWidth, 2540);
  EXPECT_EQ(f.ToolTrackWidth, 2540);
  UnitButton(f)->click();
  EXPECT_EQ(f.Context().TrackWidth, 2540);
  // 0.254 mm is shown as 0.25, yet the size stays 2540. Taking the shown text back would give 9.8
  // mil instead of 10.0.
  EXPECT_EQ(e->Text(), "0.25");
  UnitButton(f)->click();
  EXPECT_EQ(e->Text(), "10.0");
}

TEST_F(UnitsTest, DiametersAreTwiceAWholeRadius) {
  TForm1& f = MakeForm();
  // Diameters a hair above an odd number of units: rounded as diameters
  // they would stay odd.
  Edit(f, "SE_Aussen")->SetValue(1.0001f);
  Edit(f, "SE_Innen")->SetValue(0.0003f);
  f.SetUnits();
  // 10001 units halve to just over 5000.5, which rounds to 5001 and doubles to 10002.
  EXPECT_EQ(f.ToolPadOuter, 10002);  // radius 5000.5 and a little
  EXPECT_EQ(f.ToolPadDrill, 4);      // radius 1.5 and a little
}

TEST_F(UnitsTest, UnitComesFromTheSettingsAtStart) {
  QDir().mkpath(dir.filePath("settings"));
  {
    TIniFile ini(dir.filePath("settings") + "/" + SettingsFileName);
    ini.WriteBool("Optionen", "MIL", true);
    ini.UpdateFile();
  }
  TForm1& f = MakeForm();
  EXPECT_TRUE(f.Context().UseMil);
  EXPECT_EQ(UnitButton(f)->text(), "mil");
  for (const char* name : EditNames) EXPECT_TRUE(Edit(f, name)->MIL()) << name;
  // 0.8 mm of the default track.
  EXPECT_EQ(Edit(f, "SE_Breite")->Text(), "31.5");
  // The width stays at 8000; the shown 31.5 mil would make it 8001.
  EXPECT_EQ(f.Context().TrackWidth, 8000);
}

}  // namespace
