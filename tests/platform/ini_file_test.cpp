/*
 * Checks reading and writing of ini files by comparing exact bytes on disk and values read back.
 * Pure reading rules are tested on text set in memory; the rest works on files in a temporary
 * folder that goes away with the fixture. A typical test writes raw bytes, lets a TIniFile load
 * them, changes something and then looks at the file or loads it into a second object. Outside
 * BeginUpdate and EndUpdate each write is saved at once, so the bytes can be compared right after
 * it.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray ReadBytes(const QString& name) {
  // Compared as std::string so that a failure prints the text.
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper but not the calling
// test. The file is closed on return, so the bytes are on disk before a TIniFile opens it.
void WriteBytes(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class IniFileTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
};

TEST(IniFile, ReadsValuesOfEveryTypeWithWindowsRules) {
  TIniFile ini;
  ini.SetText(
      "; a note\n"
      "[Optionen]\n"
      "  Undo = 12  \n"
      "Hex=$1F\n"
      "HexC=0x10\n"
      "AllBits=$FFFFFFFF\n"
      "Neg=-7\n"
      "Junk=12abc\n"
      "Huge=99999999999\n"
      "On=1\n"
      "Off=0\n"
      "Two=2\n"
      "Word=true\n"
      "BadBool=ja\n"
      "Pi=3.25\n"
      "Comma=2,5\n"
      "NaN=nan\n"
      "Quoted=\" padded \"\n"
      "Path=C:\\Users\\x\\new,old;@x\n"
      "Empty=\n"
      "Undo=99\n");
  struct Case {
    const char* key;
    int def;
    int expected;
  };
  // Names match in any case, and the first of two equal keys wins, so Undo is 12 and not 99.
  // $FFFFFFFF fills all 32 bits and reads as -1. Trailing junk, a number too large for int and an
  // empty value all give the default.
  const Case ints[] = {{"Undo", 0, 12},    {"UNDO", 0, 12},  {"Hex", 0, 31}, {"HexC", 0, 16},
                       {"AllBits", 0, -1}, {"Neg", 0, -7},   {"Junk", 5, 5}, {"Huge", 5, 5},
                       {"Empty", 5, 5},    {"Missing", 9, 9}};
  for (const Case& c : ints) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadInteger("optionen", c.key, c.def), c.expected);
  }
  EXPECT_TRUE(ini.ReadBool("Optionen", "On", false));
  EXPECT_FALSE(ini.ReadBool("Optionen", "Off", true));
  EXPECT_TRUE(ini.ReadBool("Optionen", "Two", false));
  EXPECT_TRUE(ini.ReadBool("Optionen", "Word", false));
  // Asked with both defaults, to show that an unknown word gives the default and not a fixed
  // answer.
  EXPECT_TRUE(ini.ReadBool("Optionen", "BadBool", true));
  EXPECT_FALSE(ini.ReadBool("Optionen", "BadBool", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Optionen", "Pi", 0), 3.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Optionen", "Comma", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Optionen", "NaN", 1.5), 1.5);
  // The quotes are removed but the blanks inside them stay, unlike the blanks around the unquoted
  // 12 above.
  EXPECT_EQ(ini.ReadString("Optionen", "Quoted", "x"), " padded ");
  // Backslashes, commas, semicolons and "@" are plain characters.
  EXPECT_EQ(ini.ReadString("Optionen", "Path", ""), "C:\\Users\\x\\new,old;@x");
  // A key that is there but empty counts as a string value, although ReadInteger falls back to its
  // default for the same key.
  EXPECT_EQ(ini.ReadString("Optionen", "Empty", "x"), "");
  EXPECT_EQ(ini.ReadString("Nowhere", "Undo", "d"), "d");
  EXPECT_TRUE(ini.Problems().isEmpty()) << ini.Problems().join('\n').toStdString();
}

TEST(IniFile, FirstOfEqualSectionsIsRead) {
  TIniFile ini;
  ini.SetText("[A]\nk=1\n[a]\nk=2\nother=3\n");
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
}

TEST_F(IniFileTest, RoundTripKeepsLayoutCommentsAndOrder) {
  const QString name = Path("a.ini");
  WriteBytes(name, "; head\r\n[One]\r\nb=2\r\n; inside\r\na = 1\r\n\r\n[Two]\r\nx=y\r\n");
  TIniFile ini(name);
  EXPECT_TRUE(ini.WriteInteger("ONE", "B", 20));    // changes in place, keeps the key's spelling
  EXPECT_TRUE(ini.WriteString("One", "c", "new"));  // after the last key, before the blank line
  EXPECT_TRUE(ini.WriteBool("Three", "flag", true));
  EXPECT_TRUE(ini.WriteFloat("Three", "f", 0.1));
  // Untouched lines keep their bytes, such as the blanks in "a = 1". New lines take over the CRLF
  // of the file, and the new section goes to the end.
  EXPECT_EQ(ReadBytes(name).toStdString(),
            "; head\r\n[One]\r\nb=20\r\n; inside\r\na = 1\r\nc=new\r\n\r\n[Two]\r\nx=y\r\n"
            "[Three]\r\nflag=1\r\nf=0.1\r\n");
  const TIniFile again(name);
  EXPECT_EQ(again.ReadSection("one"), (QStringList{"b", "a", "c"}));
  EXPECT_DOUBLE_EQ(again.ReadFloat("Three", "F", 0), 0.1);
}

TEST_F(IniFileTest, NewFileUsesLfAndWriteThroughSavesEachWrite) {
  const QString name = Path("new.ini");
  TIniFile ini(name);
  EXPECT_FALSE(QFile::exists(name));
  ASSERT_TRUE(ini.WriteInteger("S", "k", 1));
  EXPECT_EQ(ReadBytes(name).toStdString(), "[S]\nk=1\n");
  ini.BeginUpdate();
  ini.WriteInteger("S", "k", 2);
  ini.WriteInteger("S", "j", 3);
  EXPECT_EQ(ReadBytes(name).toStdString(), "[S]\nk=1\n");  // held until EndUpdate
  ASSERT_TRUE(ini.EndUpdate());
  EXPECT_EQ(ReadBytes(name).toStdString(), "[S]\nk=2\nj=3\n");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  const QString name = Path("e.ini");
  WriteBytes(name, "[MRU]\nMRU0=a\nMRU1=b\n[Keep]\nk=1\n[mru]\nMRU5=c\n");
  TIniFile ini(name);
  ini.BeginUpdate();
  // Removes both [MRU] and [mru]. If the second one stayed, MRU5 would come back to light as soon
  // as the first was gone. The write that follows creates the section anew behind [Keep], which
  // keeps its header even after losing its last key.
  ini.EraseSection("Mru");
  ini.WriteString("MRU", "MRU0", "z");
  ini.DeleteKey("keep", "K");
  ASSERT_TRUE(ini.EndUpdate());
  EXPECT_EQ(ReadBytes(name).toStdString(), "[Keep]\n[MRU]\nMRU0=z\n");
}

TEST_F(IniFileTest, ValuesCannotBreakTheLineStructure) {
  TIniFile ini(Path("inject.ini"));
  // Each line break, CRLF or LF, becomes one space, so the text stays a single value and cannot
  // open a section of its own.
  ini.WriteString("Ordner", "Layout", "/tmp/a\r\n[Optionen]\nUndo=0");
  // The characters that would end a header or a key are left out: "Sec]x" is stored as Secx and
  // "k=ey" as key.
  ini.WriteString("Sec]x", "k=ey", "v");
  const TIniFile again(Path("inject.ini"));
  EXPECT_FALSE(again.SectionExists("Optionen"));
  EXPECT_EQ(again.ReadString("Ordner", "Layout", ""), "/tmp/a [Optionen] Undo=0");
  EXPECT_EQ(again.ReadString("Secx", "key", ""), "v");
}

TEST_F(IniFileTest, CorruptedFileGivesDefaultsAndSaysWhatWasSkipped) {
  const QString name = Path("bad.ini");
  QByteArray bytes("stray=1\n[Window\nWindowX=5\n\x01\x02garbage\n[Ok]\nk=\xff\xfe\n");
  // Added separately because the constructor above stops at the first zero byte.
  bytes.append('\0');
  bytes.append("\nz=1\n");
  WriteBytes(name, bytes);
  const TIniFile ini(name);
  EXPECT_EQ(ini.ReadInteger("Window", "WindowX", 10), 5);  // the header lacks only "]"
  // The stray line stands before any header, so it must not turn up in the section that follows
  // it.
  EXPECT_EQ(ini.ReadInteger("Window", "Stray", 7), 7);
  EXPECT_EQ(ini.ReadInteger("Ok", "z", 0), 1);
  EXPECT_GE(ini.Problems().size(), 4) << ini.Problems().join('\n').toStdString();
  // Not UTF-8: read as Latin-1 rather than dropped.
  EXPECT_EQ(ini.ReadString("Ok", "k", ""), QString::fromLatin1("\xff\xfe"));
}

TEST_F(IniFileTest, UnreadableFilesAreReportedNotFatal) {
  // A folder by that name exists but cannot be read as a file, which gives one problem and the
  // defaults.
  QDir(dir_.path()).mkdir("folder.ini");
  const TIniFile folder(Path("folder.ini"));
  EXPECT_EQ(folder.ReadInteger("A", "b", 3), 3);
  EXPECT_EQ(folder.Problems().size(), 1);

  const QString big = Path("big.ini");
  WriteBytes(big, QByteArray(17 * 1024 * 1024, 'x'));
  TIniFile tooBig(big);
  EXPECT_EQ(tooBig.Problems().size(), 1);
  // A file we could not read is never replaced by what little we hold.
  EXPECT_FALSE(tooBig.WriteInteger("A", "b", 1));
  EXPECT_EQ(QFileInfo(big).size(), 17 * 1024 * 1024);

  // A file that does not exist yet is no problem, unlike one that exists and cannot be read.
  const TIniFile missing(Path("none.ini"));
  EXPECT_TRUE(missing.Problems().isEmpty());
}

TEST_F(IniFileTest, FailedWriteKeepsTheOldFileAndReports) {
  // A file where the folder should be: no user, root or not, can write below it.
  WriteBytes(Path("blocker"), "x");
  TIniFile impossible(Path("blocker") + "/KORVANE60.INI");
  EXPECT_FALSE(impossible.WriteInteger("S", "k", 1));
  EXPECT_FALSE(impossible.LastWriteError().isEmpty());

  TIniFile nameless;
  EXPECT_FALSE(nameless.WriteInteger("S", "k", 1));
  EXPECT_EQ(nameless.ReadInteger("S", "k", 0), 1);  // still held in memory
}

TEST_F(IniFileTest, ReadOnlyFolderKeepsTheOldFile) {
  const QString name = Path("ro/s.ini");
  QDir(dir_.path()).mkdir("ro");
  WriteBytes(name, "[S]\nk=1\n");
  // The file itself stays writable; the locked folder alone has to make the save fail.
  QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (geteuid() == 0) {
    // Restored before the skip, which leaves the test at once, so that the temporary folder can be
    // removed.
    QFile::setPermissions(Path("ro"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "root ignores folder permissions";
  }
  TIniFile ro(name);
  EXPECT_FALSE(ro.WriteInteger("S", "k", 2));
  QFile::setPermissions(Path("ro"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadBytes(name).toStdString(), "[S]\nk=1\n");
}

}  // namespace
