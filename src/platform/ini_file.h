#pragma once
// A settings file with the semantics of the Windows profile functions, since the
// settings files are meant to stay readable and hand-editable the same way on
// every system:
// - sections and keys are compared without regard to case; the first of
//   several equal sections or keys is the one read;
// - values are taken literally (no escapes); blanks around keys and values are
//   dropped, and a value wrapped in a pair of quotes loses the quotes;
// - booleans are written as 1 and 0, integers in decimal, floats with a point;
// - a write changes only its own line: comments, other keys and their order are
//   kept, a new key goes after the last key of its section, a new section at the
//   end of the file;
// - CRLF and LF line ends are both read, the file's own ending is kept on write.
// A file that cannot be read, or lines that make no sense, never stop the
// program: the readers then return their defaults and Problems() says what
// was skipped.

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
 public:
  // An empty file that is never written (no name).
  TIniFile() = default;
  // Reads fileName at once; a missing file is an empty file, not a problem.
  explicit TIniFile(const QString& fileName);

  const QString& FileName() const { return fileName_; }

  // Reads the file again, replacing what is held. Returns false when the file
  // exists but could not be read; Problems() then says why, and the file is
  // then never written over.
  bool Reload();
  // What could not be read: the file itself, or lines skipped ("line 7: ...").
  const QStringList& Problems() const { return problems_; }

  // Readers: the default when the section or key is missing or the value does
  // not fit the type. Integers take decimal or "$"/"0x" hex in 32 bits;
  // booleans take any integer (non-zero is true) or "true"/"false".
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  double ReadFloat(const QString& section, const QString& key, double def) const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // The key names of a section in file order; all section names in file order.
  QStringList ReadSection(const QString& section) const;
  QStringList ReadSections() const;

  // Writers. Line breaks in a value would start new keys, so they become blanks.
  // In write-through mode (the default, as with the profile functions) every
  // call saves the file at once and returns whether that worked; inside
  // BeginUpdate/EndUpdate the writes are held and EndUpdate saves once.
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int value);
  bool WriteBool(const QString& section, const QString& key, bool value);
  bool WriteFloat(const QString& section, const QString& key, double value);
  // Removes a section with all its keys (and its comments).
  bool EraseSection(const QString& section);
  bool DeleteKey(const QString& section, const QString& key);

  void BeginUpdate() { ++updateDepth_; }
  // Returns whether the held writes reached the disk (true when none were held).
  bool EndUpdate();
  // Writes the file now (through QSaveFile: a failed save leaves the old file).
  // Returns false and sets LastWriteError() on failure; a file without a name
  // is never written and reports false.
  bool UpdateFile();
  // The last failure of a write, empty when the last write worked.
  const QString& LastWriteError() const { return lastWriteError_; }

  // The text the file would be written with.
  QString ToText() const;
  // Replaces what is held by the parsed text (for tests and in-memory use).
  void SetText(const QString& text);

 private:
  struct TLine {
    QString Key;  // empty for a comment, blank or unreadable line
    QString Value;
    QString Raw;  // the line as read, written back for non-key lines
  };
  struct TSection {
    QString Name;  // as written in the file; empty for lines before any section
    std::vector<TLine> Lines;
  };
  const TSection* FindSection(const QString& section) const;
  TSection* FindSection(const QString& section);
  const TLine* FindLine(const QString& section, const QString& key) const;
  bool Changed();
  void Parse(const QString& text);

  QString fileName_;
  std::vector<TSection> sections_;
  QStringList problems_;
  QString lastWriteError_;
  bool crlf_ = false;
  bool readFailed_ = false;
  int updateDepth_ = 0;
  bool pending_ = false;
};
