#include "production/gerber/gerber_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <locale>
#include <string>

namespace {

std::string Joined(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

TEST(GerberFile, LayoutHeaderAperturesBodyEnd) {
  TGerberFile g;
  g.WriteHeader("COPPER_TOP");
  g.SetPenwidth(3000);
  g.MoveTo(0, 0);
  g.LineTo(12345, -6789);
  g.FlashRound(4000, 8000);
  g.FlashRound(5000, 8000);  // other drill: a new D-code with the same text
  g.FlashRect(10000, 25000);
  g.SetPenwidth(3000);
  g.BeginRegion();
  g.MoveTo(1, 2);
  g.EndRegion();
  g.ClearPolarity();
  g.DarkPolarity();
  g.BeginPunchLayer();
  EXPECT_EQ(g.Text(), Joined({"%FSLAX34Y34*%", "%MOMM*%", "%LNCOPPER_TOP*%", "G71*", "G01*",
                              "%ADD10C,0.300*%", "%ADD11C,1.600*%", "%ADD12C,1.600*%",
                              "%ADD13R,1.000X2.500*%", "%LPD*%", "G54D10*", "X0Y0D02*",
                              "X12345Y-6789D01*", "G54D11*", "D03*", "G54D12*", "D03*", "G54D13*",
                              "D03*", "G54D10*", "G36*", "X1Y2D02*", "G37*", "%LPC*%", "%LPD*%",
                              "%LNAUGENFREISTANZEN*%", "%LPC*%", "M02*"}));
  EXPECT_EQ(g.LastPenwidth, 3000);
}

TEST(GerberFile, ApertureIdentityIsAllFiveFields) {
  TGerberFile g;
  g.WriteHeader("X");
  g.SetPenwidth(2000);       // D10: draw, diameter 2000
  g.FlashRound(0, 1000);     // D11: round flash, diameter 2000 too, but another kind
  g.FlashRound(300, 1000);   // D12: same outer radius, other hole
  g.FlashRect(1000, 2000);   // D13
  g.FlashRect(2000, 1000);   // D14: turned rectangle is another aperture
  g.FlashRound(0, 1000);     // D11 again
  g.SetPenwidth(2000);       // D10 again
  g.FlashRect(1000, 2000);   // D13 again
  ASSERT_EQ(g.Apertures().size(), 5u);
  EXPECT_EQ(g.NextDCode, 15);
  for (std::size_t i = 0; i < g.Apertures().size(); ++i) EXPECT_EQ(g.Apertures()[i]->DCode, int(10 + i));
  const TBlende* round = g.FindAperture(BlendeRound, 300, 1000, 0, 0);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->DCode, 12);
  EXPECT_EQ(g.FindAperture(BlendeRound, 301, 1000, 0, 0), nullptr);
  EXPECT_EQ(g.FindAperture(BlendeDraw, 0, 2000, 0, 0)->DCode, 10);
  // Flashes keep the pen width of the last stroke aperture.
  EXPECT_EQ(g.LastPenwidth, 2000);
  // Every use selects again, also the current aperture.
  const std::string body = g.Body();
  EXPECT_EQ(body, Joined({"%LPD*%", "G54D10*", "G54D11*", "D03*", "G54D12*", "D03*", "G54D13*", "D03*",
                          "G54D14*", "D03*", "G54D11*", "D03*", "G54D10*", "G54D13*", "D03*"}));
  const std::string text = g.Text();
  EXPECT_NE(text.find("%ADD11C,0.200*%\r\n%ADD12C,0.200*%"), std::string::npos);
  EXPECT_NE(text.find("%ADD14R,0.200X0.100*%"), std::string::npos);
}

TEST(GerberFile, WriteHeaderRestartsDCodesAndClearsHeader) {
  TGerberFile g;
  g.NextDCode = 77;
  g.WriteHeader("A");
  g.WriteHeader("B");
  EXPECT_EQ(g.NextDCode, 10);
  ASSERT_EQ(g.Header().size(), 5u);
  EXPECT_EQ(g.Header()[2], "%LNB*%");
}

TEST(GerberFile, ApertureValuesHaveThreeDecimals) {
  struct Case { int32_t d; const char* text; };
  // 0.0005 mm lies exactly between two thousandths only in decimal; the
  // binary value decides, as for any fixed conversion.
  const Case cases[] = {{0, "C,0.000*%"}, {5, "C,0.001*%"}, {4, "C,0.000*%"}, {20, "C,0.002*%"},
                        {123456, "C,12.346*%"}, {-3000, "C,-0.300*%"}, {99999990, "C,9999.999*%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    TGerberFile g;
    g.WriteHeader("X");
    g.SetPenwidth(c.d);
    EXPECT_NE(g.Text().find(std::string("%ADD10") + c.text), std::string::npos) << g.Text();
  }
}

TEST(GerberFile, MirrorTouchesOnlyX) {
  TGerberFile g;
  g.WriteHeader("X");
  g.Mirror = true;
  g.MirrorAxis = 100;
  g.YOffset = 5000;  // the object writers add it, the primitives do not
  g.MoveTo(30, -7);
  g.LineTo(-2147483647 - 1, 2147483647);
  g.MirrorAxis = 0;
  g.LineTo(25, 1);
  EXPECT_EQ(g.Body(), Joined({"%LPD*%", "X70Y-7D02*", "X2147483748Y2147483647D01*", "X-25Y1D01*"}));
}

TEST(GerberFile, ArcsCounterClockwiseAlsoMirrored) {
  struct Case {
    bool mirror;
    bool filled;
    TIntPoint s, e;
    std::string expected;
  };
  const TIntPoint c{100, 200};
  const Case cases[] = {
      {false, false, {150, 200}, {100, 250},
       Joined({"G75*", "G01X150Y200D02*", "G03X100Y250I-50J0D01*", "G01*"})},
      // Mirrored about 0: x negated, ends exchanged, offsets from the new start.
      {true, false, {150, 200}, {100, 250},
       Joined({"G75*", "G01X-100Y250D02*", "G03X-150Y200I0J-50D01*", "G01*"})},
      // Filled partial arc: the region is closed by the chord before G37, and
      // the chord is stroked from the arc's end after it.
      {false, true, {150, 200}, {100, 250},
       Joined({"G75*", "G01X150Y200D02*", "G03X100Y250I-50J0D01*", "G01*", "G36*", "G75*",
               "G01X150Y200D02*", "G03X100Y250I-50J0D01*", "G01*", "X150Y200D01*", "G37*",
               "X100Y250D02*", "X150Y200D01*"})},
      // Filled full circle: already closed, a zero-length stroke at the start.
      {false, true, {150, 200}, {150, 200},
       Joined({"G75*", "G01X150Y200D02*", "G03X150Y200I-50J0D01*", "G01*", "G36*", "G75*",
               "G01X150Y200D02*", "G03X150Y200I-50J0D01*", "G01*", "G37*", "X150Y200D01*"})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    TGerberFile g;
    g.Mirror = k.mirror;
    g.AddArc(c, k.s, k.e, k.filled);
    EXPECT_EQ(g.Body(), k.expected);
  }
}

// A comma-decimal locale: an installed one, else one built from the system's
// locale sources into a private folder (glibc looks there through LOCPATH).
const char* CommaLocale(QTemporaryDir& dir) {
  for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    if (std::setlocale(LC_ALL, n)) return n;
  if (!dir.isValid() || QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8",
                                                        dir.filePath("de_DE.utf8")}) != 0)
    return nullptr;
  qputenv("LOCPATH", QFile::encodeName(dir.path()));
  return std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : nullptr;
}

TEST(GerberFile, PointDecimalWhateverTheLocale) {
  const std::string old = std::setlocale(LC_ALL, nullptr);
  QTemporaryDir dir;
  const char* found = CommaLocale(dir);
  if (!found) {
    std::setlocale(LC_ALL, old.c_str());
    GTEST_SKIP() << "no comma-decimal locale available";
  }
  const std::locale oldGlobal = std::locale::global(std::locale(found));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 0.5);
  TGerberFile g;
  g.WriteHeader("X");
  g.SetPenwidth(3000);
  g.FlashRect(12346, 5);
  const std::string text = g.Text();
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, old.c_str());
  qunsetenv("LOCPATH");
  ASSERT_STREQ(buf, "0,5") << "the locale should write a comma";
  EXPECT_NE(text.find("%ADD10C,0.300*%"), std::string::npos) << text;
  EXPECT_NE(text.find("%ADD11R,1.235X0.001*%"), std::string::npos) << text;
}

TEST(GerberFile, SaveReplacesWholeFileAndReportsFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TGerberFile g;
  g.WriteHeader("X");
  g.FileName = dir.filePath("a.gbr");
  {
    QFile old(g.FileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(std::string(100000, 'x').c_str());
  }
  QString error;
  ASSERT_TRUE(g.SaveFile(error)) << error.toStdString();
  QFile f(g.FileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), g.Text());

  g.FileName = dir.filePath("missing/b.gbr");
  EXPECT_FALSE(g.SaveFile(error));
  EXPECT_TRUE(error.contains(g.FileName)) << error.toStdString();
  g.FileName = dir.path();  // a folder is no file
  error.clear();
  EXPECT_FALSE(g.SaveFile(error));
  EXPECT_FALSE(error.isEmpty());
}

// A folder nobody may create files in: read-only for ordinary users, made
// immutable when the tests run as root.
class TLockedFolder {
 public:
  explicit TLockedFolder(const QString& path) : path_(path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (CanCreate()) {
      immutable_ = QProcess::execute("chattr", {"+i", path}) == 0;
      if (!immutable_ || CanCreate()) ok_ = false;
    }
  }
  ~TLockedFolder() {
    if (immutable_) QProcess::execute("chattr", {"-i", path_});
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool Ok() const { return ok_; }

 private:
  bool CanCreate() const {
    QFile probe(path_ + "/probe");
    const bool can = probe.open(QIODevice::WriteOnly);
    if (can) probe.remove();
    return can;
  }
  QString path_;
  bool immutable_ = false;
  bool ok_ = true;
};

TEST(GerberFile, FailedSaveLeavesOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString sub = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkpath(sub));
  const QString path = sub + "/a.gbr";
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
  }
  TLockedFolder lock(sub);
  if (!lock.Ok()) GTEST_SKIP() << "cannot lock a folder here";
  TGerberFile g;
  g.WriteHeader("X");
  g.FileName = path;
  QString error;
  EXPECT_FALSE(g.SaveFile(error));
  EXPECT_FALSE(error.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old contents"));
}

}  // namespace
