/*
 * Holds a settings file in memory as a list of sections, each a list of lines, so that comments,
 * blank lines and order survive a save. Parsing fills the list, the readers search it, and the
 * writers edit it and then call Changed, which saves at once or, inside an update, only notes that
 * a save is due. Entry 0 holds the lines before the first section header, so searches start at
 * entry 1. A failed read sets readFailed_, which blocks saving until a read succeeds or SetText
 * replaces the contents.
 */
#include "platform/ini_file.h"

#include "platform/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A settings file is a few kilobytes; anything this big is not ours, and
// reading it would only cost memory.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Takes off one pair of equal quotes at most; a lone quote or a mixed pair stays. Only the readers
// call this, so the stored value keeps its quotes and is written back with them.
QString Unquote(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first)
      return value.mid(1, value.size() - 2);
  }
  return value;
}

// Values must stay on their own line.
QString OneLine(QString value) {
  value.replace(QLatin1String("\r\n"), QLatin1String(" "));
  value.replace('\r', ' ');
  value.replace('\n', ' ');
  return value;
}

// Reads an optional sign, then an optional hex prefix, then digits: "-$10" gives -16 and "+0x1F"
// gives 31. out is set only on success.
bool ParseInteger(const QString& text, int& out) {
  QString s = text.trimmed();
  bool negative = false;
  if (s.startsWith('-') || s.startsWith('+')) {
    negative = s.startsWith('-');
    s.remove(0, 1);
  }
  int base = 10;
  if (s.startsWith('$')) {
    base = 16;
    s.remove(0, 1);
  } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    s.remove(0, 2);
  }
  // toLongLong takes a sign of its own, so without this test "--5" would be read as 5.
  if (s.isEmpty() || s.startsWith('-') || s.startsWith('+')) return false;
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok, base);
  if (!ok) return false;
  const qlonglong signedValue = negative ? -v : v;
  if (base == 16 && !negative && v <= 0xFFFFFFFFLL) {
    // Hex takes the 32-bit pattern, so "$FFFFFFFF" is -1 as it is for colours.
    out = static_cast<int>(static_cast<uint32_t>(v));
    return true;
  }
  // Compared in 64 bits, before narrowing: -2147483648 passes, 2147483648 is refused.
  if (signedValue < std::numeric_limits<int>::min() ||
      signedValue > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(signedValue);
  return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) { Reload(); }

bool TIniFile::Reload() {
  sections_.clear();
  problems_.clear();
  crlf_ = false;
  // Counts as failed until shown otherwise, so each early "return false" below leaves saving
  // blocked.
  readFailed_ = true;
  if (fileName_.isEmpty()) {
    readFailed_ = false;
    return true;
  }
  QFileInfo info(fileName_);
  if (!info.exists()) {
    readFailed_ = false;
    return true;
  }
  if (info.isDir()) {
    problems_ << QStringLiteral("%1: is a folder, not a file").arg(fileName_);
    return false;
  }
  if (info.size() > MaxFileSize) {
    problems_ << QStringLiteral("%1: too large for a settings file (%2 bytes)")
                     .arg(fileName_)
                     .arg(info.size());
    return false;
  }
  QFile file(fileName_);
  if (!file.open(QIODevice::ReadOnly)) {
    problems_ << QStringLiteral("%1: %2").arg(fileName_, file.errorString());
    return false;
  }
  const QByteArray bytes = file.read(MaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    problems_ << QStringLiteral("%1: %2").arg(fileName_, file.errorString());
    return false;
  }
  // UTF-8 is what we write; older files in an 8-bit code page are read as
  // Latin-1 so that their umlauts survive.
  QStringDecoder utf8(QStringConverter::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  // A byte order mark left in place would keep a "[" on the first line from being seen as a
  // section header.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  Parse(text);
  readFailed_ = false;
  return true;
}

// Clearing readFailed_ means that an object whose file could not be read may write that file
// again, now with this text.
void TIniFile::SetText(const QString& text) {
  readFailed_ = false;
  sections_.clear();
  problems_.clear();
  crlf_ = false;
  Parse(text);
}

void TIniFile::Parse(const QString& text) {
  // One CRLF anywhere decides for the whole file: ToText then ends each line that way.
  crlf_ = text.contains(QLatin1String("\r\n"));
  // Callers clear sections_ first, because this entry has to land at index 0.
  sections_.push_back(TSection{});  // the lines before the first section
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString raw = lines[i];
    if (raw.endsWith('\r')) raw.chop(1);
    // "a=1\n" splits into "a=1" and an empty piece. Keeping that piece would add a blank line with
    // each save.
    if (i == lines.size() - 1 && raw.isEmpty()) break;  // the final line end
    const QString line = raw.trimmed();
    TLine entry;
    entry.Raw = raw;
    if (line.contains(QChar(0))) {
      problems_ << QStringLiteral("line %1: contains a zero byte, skipped").arg(i + 1);
      entry.Raw.clear();
      sections_.back().Lines.push_back(entry);
      continue;
    }
    if (line.startsWith('[')) {
      const qsizetype close = line.indexOf(']');
      // "[ Main ]" and an unclosed "[Main" both give "Main"; the unclosed one is also reported as
      // a problem.
      const QString name = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
      if (close < 0) problems_ << QStringLiteral("line %1: section name without \"]\"").arg(i + 1);
      TSection section;
      section.Name = name;
      sections_.push_back(section);
      continue;
    }
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
      sections_.back().Lines.push_back(entry);
      continue;
    }
    // The first equals sign splits the line, so "path=a=b" has the key "path" and the value "a=b".
    // A line with none, or with nothing before it, is kept as raw text and written back as it was.
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) {
      problems_ << QStringLiteral("line %1: not a key=value line, skipped").arg(i + 1);
      sections_.back().Lines.push_back(entry);
      continue;
    }
    if (sections_.size() == 1) {
      problems_ << QStringLiteral("line %1: key outside any section, skipped").arg(i + 1);
      sections_.back().Lines.push_back(entry);
      continue;
    }
    entry.Key = line.left(eq).trimmed();
    entry.Value = line.mid(eq + 1).trimmed();
    sections_.back().Lines.push_back(entry);
  }
}

// The pointer is good only until sections_ changes, since adding or erasing a section can move the
// others.
const TIniFile::TSection* TIniFile::FindSection(const QString& section) const {
  const QString name = section.trimmed();
  if (name.isEmpty()) return nullptr;
  for (size_t i = 1; i < sections_.size(); ++i)
    if (sections_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return &sections_[i];
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section) {
  // Shares the search with the const version; the cast is allowed because this object is not const
  // here.
  return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

// An empty Key marks a comment, blank or skipped line, so such lines are passed over and an empty
// name finds nothing.
const TIniFile::TLine* TIniFile::FindLine(const QString& section, const QString& key) const {
  const TSection* s = FindSection(section);
  const QString name = key.trimmed();
  if (!s || name.isEmpty()) return nullptr;
  for (const TLine& line : s->Lines)
    if (!line.Key.isEmpty() && line.Key.compare(name, Qt::CaseInsensitive) == 0) return &line;
  return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const TLine* line = FindLine(section, key);
  return line ? Unquote(line->Value) : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const TLine* line = FindLine(section, key);
  int value = 0;
  return line && ParseInteger(Unquote(line->Value), value) ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const TLine* line = FindLine(section, key);
  if (!line) return def;
  const QString text = Unquote(line->Value).trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  int value = 0;
  return ParseInteger(text, value) ? value != 0 : def;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  const TLine* line = FindLine(section, key);
  if (!line) return def;
  // "1,5" is read as 1.5, but "1.234,5" already has a point, keeps its comma, fails to convert and
  // gives the default.
  QString text = Unquote(line->Value).trimmed();
  // Files written under a German locale carry a decimal comma.
  if (!text.contains('.')) text.replace(',', '.');
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value) ? value : def;
}

bool TIniFile::SectionExists(const QString& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  return FindLine(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  if (const TSection* s = FindSection(section))
    for (const TLine& line : s->Lines)
      if (!line.Key.isEmpty() && !keys.contains(line.Key, Qt::CaseInsensitive)) keys << line.Key;
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (size_t i = 1; i < sections_.size(); ++i)
    if (!names.contains(sections_[i].Name, Qt::CaseInsensitive)) names << sections_[i].Name;
  return names;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Brackets in a section name or an equals sign in a key would be parsed differently on the next
  // read, so they are removed: the key "a=b" is stored as "ab".
  const QString sectionName = OneLine(section).trimmed().remove('[').remove(']');
  const QString keyName = OneLine(key).trimmed().remove('=');
  if (sectionName.isEmpty() || keyName.isEmpty()) {
    lastWriteError_ = QStringLiteral("empty section or key name");
    return false;
  }
  const QString text = OneLine(value);
  TSection* s = FindSection(sectionName);
  if (!s) {
    // An object that has parsed nothing has no entry 0 yet; without it the new section would land
    // there and never be found.
    if (sections_.empty()) sections_.push_back(TSection{});
    TSection fresh;
    fresh.Name = sectionName;
    sections_.push_back(fresh);
    s = &sections_.back();
  }
  for (TLine& line : s->Lines) {
    if (!line.Key.isEmpty() && line.Key.compare(keyName, Qt::CaseInsensitive) == 0) {
      line.Value = text;
      // With Raw empty, ToText rebuilds the line from Key and Value; a key line that was not
      // changed goes out exactly as it was read.
      line.Raw.clear();
      return Changed();
    }
  }
  // After the last key, so that blank lines and notes before the next section
  // stay there; in a section without keys, after its last note.
  auto at = s->Lines.begin();
  bool haveKey = false;
  // With "a=1", "; note" and a blank line, the new key goes right after "a=1"; with only the note
  // and the blank line, it goes between them. The insert waits until the loop is over because it
  // would invalidate the iterators.
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
    if (!it->Key.isEmpty()) {
      at = it + 1;
      haveKey = true;
    } else if (!haveKey && !it->Raw.trimmed().isEmpty()) {
      at = it + 1;
    }
  }
  s->Lines.insert(at, TLine{keyName, text, QString()});
  return Changed();
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  // Fifteen significant digits write 0.1 as "0.1" and not as "0.10000000000000001".
  return WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::EraseSection(const QString& section) {
  const QString name = section.trimmed();
  bool erased = false;
  // Runs backwards, so that an erase does not shift entries still to be visited, and stops before
  // entry 0. All sections of that name go, not just the first.
  for (size_t i = sections_.size(); i-- > 1;) {
    if (sections_[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      erased = true;
    }
  }
  // With nothing to erase, the file is not touched and the call counts as a success.
  return erased ? Changed() : true;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
  TSection* s = FindSection(section);
  if (!s) return true;
  const QString name = key.trimmed();
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
    if (!it->Key.isEmpty() && it->Key.compare(name, Qt::CaseInsensitive) == 0) {
      // The erase makes the iterator invalid, so the loop has to be left here.
      s->Lines.erase(it);
      return Changed();
    }
  }
  return true;
}

// Inside an update, true means only that the change is held; whether it reached the disk is known
// from EndUpdate.
bool TIniFile::Changed() {
  if (updateDepth_ > 0) {
    pending_ = true;
    return true;
  }
  return UpdateFile();
}

bool TIniFile::EndUpdate() {
  // Updates nest, and only the outermost end saves. The test keeps a surplus call from taking the
  // depth below zero.
  if (updateDepth_ > 0) --updateDepth_;
  if (updateDepth_ > 0 || !pending_) return true;
  return UpdateFile();
}

QString TIniFile::ToText() const {
  const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const TSection& s = sections_[i];
    if (i > 0) out += '[' + s.Name + ']' + eol;
    for (const TLine& line : s.Lines) {
      if (!line.Key.isEmpty() && line.Raw.isEmpty())
        out += line.Key + '=' + line.Value + eol;
      else
        out += line.Raw + eol;
    }
  }
  return out;
}

bool TIniFile::UpdateFile() {
  // Cleared even if the save then fails, so a later EndUpdate does not retry by itself. The change
  // stays in memory and goes out with the next save, which writes the whole text.
  pending_ = false;
  if (fileName_.isEmpty()) {
    lastWriteError_ = QStringLiteral("the settings file has no name");
    return false;
  }
  if (readFailed_) {
    // Writing would replace a file whose contents we never saw.
    lastWriteError_ =
        QStringLiteral("%1: not written, because it could not be read").arg(fileName_);
    return false;
  }
  // Has to outlive the call below, because the string_view only points into it.
  const QByteArray bytes = ToText().toUtf8();
  QString why;
  if (!SaveFileAtomically(std::string_view(bytes.constData(), size_t(bytes.size())), fileName_, why)) {
    lastWriteError_ = QStringLiteral("%1: %2").arg(fileName_, why);
    return false;
  }
  lastWriteError_.clear();
  return true;
}
