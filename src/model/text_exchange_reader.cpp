// Reading text exchange records. Each record is split into its key/value pairs
// once (a long zone would otherwise be rescanned for every vertex key), every
// value is checked before an object is made, and a file yields objects only
// when all of its records are sound.

#include <QFile>
#include <charconv>
#include <limits>
#include <unordered_map>
#include <vector>

#include "model/font.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/text_exchange.h"

namespace {

// Has to match the writer's constant of the same name, which omits CLEAR at this value. Zones do
// not use it: they fall back to ctx.GroundClearance.
constexpr int32_t DefaultClearance = 4000;
constexpr int64_t MaxLength = TextExchangeMaxLength;
// Upper limit of THERMAL_TRACKS_WIDTH for both pad kinds; a zone's HATCH_WIDTH goes into the same
// field but is checked as a length.
constexpr int32_t MaxSpokeWidthPercent = 1000;
constexpr int32_t FullCircleMilliDeg = 360000;

// Where the bytes of a record joined from several lines came from.
class TSourceMap {
 public:
  void Clear() { lines_.clear(); }
  void AddLine(std::size_t recordOffset, int line) { lines_.push_back({recordOffset, line}); }
  // Line and 1-based column of a record offset.
  std::pair<int, int> At(std::size_t offset) const {
    if (lines_.empty()) return {1, int(offset) + 1};
    // The last line that starts at or before the offset; an empty line in the
    // middle of a record shares its start with the next one and loses.
    std::size_t i = 0;
    // Binary search that keeps the latest match in i. With starts 0, 10, 10 and 25, offset 10
    // first tries index 2, which fits, then index 3, which starts too late, so i stays 2 and the
    // column is 1.
    for (std::size_t lo = 0, hi = lines_.size(); lo < hi;) {
      const std::size_t mid = (lo + hi) / 2;
      if (lines_[mid].Start <= offset) {
        i = mid;
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return {lines_[i].Line, int(offset - lines_[i].Start) + 1};
  }

 private:
  struct TLine {
    std::size_t Start;
    int Line;
  };
  std::vector<TLine> lines_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The cast matters: Windows-1252 letters from 0x80 up are negative where char is signed and would
// pass for blanks.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char ToUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A value as the user wrote it may hold any byte; messages show it readably.
std::string Quoted(std::string_view v) {
  std::string s = "\"";
  for (std::size_t i = 0; i < v.size() && i < 24; ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    s += c >= 0x20 && c < 0x7F ? char(c) : '?';
  }
  if (v.size() > 24) s += "...";
  return s + "\"";
}

enum class TNumber { Ok, Bad, TooLarge };

// A sign or a digit, then digits; the whole of s.
TNumber ParseWhole(std::string_view s, int64_t& v) {
  // from_chars takes a minus but no plus, so a plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !(IsDigit(s.front()) || (s.front() == '-' && s.size() > 1 && IsDigit(s[1]))))
    return TNumber::Bad;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) return TNumber::TooLarge;
  // Something left over, as in "12x" or "1.5", makes the whole value bad rather than cutting it to
  // its leading number.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return TNumber::Bad;
  return TNumber::Ok;
}

// Length of the leading whole number of s (sign and digits), 0 when there is none.
std::size_t WholePrefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > digits ? i : 0;
}

struct TValue {
  std::string Text;     // blanks removed, upper case
  std::size_t Pos = 0;  // record offset of its first byte
};

// Cuts one record into keyword, key/value pairs and text string, then hands out checked values.
// Split has to succeed before anything else is asked for. The record, source map and path are only
// referred to, so they must outlive the reader; what Find returns points into pairs_.
class TRecordReader {
 public:
  TRecordReader(std::string_view record, const TSourceMap& map, const QString& path)
      : rec_(record), map_(map), path_(path) {}

  // False for a record without "," (no object).
  bool Split() {
    // The closing ";" and anything blank after it.
    std::size_t end = rec_.size();
    while (end > 0 && IsSpace(rec_[end - 1])) --end;
    if (end > 0 && rec_[end - 1] == ';') --end;
    // Only the tail is cut, so offsets into rec_ still fit the source map.
    rec_ = rec_.substr(0, end);
    const std::size_t comma = rec_.find(',');
    if (comma == std::string_view::npos) return false;
    std::size_t a = 0;
    std::size_t b = comma;
    while (a < b && IsSpace(rec_[a])) ++a;
    while (b > a && IsSpace(rec_[b - 1])) --b;
    keywordPos_ = a;
    for (std::size_t i = a; i < b; ++i) keyword_ += ToUpper(rec_[i]);
    // Before SplitPairs, which relies on open_ and close_ to step over commas and equals signs
    // inside the text.
    if (keyword_ == "TEXT") FindTextString(comma + 1);
    SplitPairs(comma + 1);
    return true;
  }

  const std::string& Keyword() const { return keyword_; }
  const std::string& TextString() const { return text_; }

  [[noreturn]] void Fail(std::size_t pos, const std::string& message) const {
    const auto [line, column] = map_.At(pos);
    throw TTextExchangeError(path_, line, column, keyword_ + ": " + message);
  }
  // For a missing key there is no value to point at, so the keyword's place is reported.
  [[noreturn]] void FailHere(const std::string& message) const { Fail(keywordPos_, message); }

  const TValue* Find(const std::string& key) const {
    const auto it = pairs_.find(key);
    return it == pairs_.end() ? nullptr : &it->second;
  }

  int64_t Int(const std::string& key, int64_t lo, int64_t hi, int64_t fallback) const {
    const TValue* v = Find(key);
    return v ? CheckedInt(key, *v, lo, hi) : fallback;
  }
  int64_t RequiredInt(const std::string& key, int64_t lo, int64_t hi) const {
    const TValue* v = Find(key);
    if (!v) FailHere(key + " is missing");
    return CheckedInt(key, *v, lo, hi);
  }
  int32_t Length(const std::string& key, int32_t fallback) const {
    // The limit of 100'000'000 keeps the result within int32_t, so the cast loses nothing.
    return int32_t(Int(key, 0, MaxLength, fallback));
  }
  int32_t RequiredLength(const std::string& key) const {
    return int32_t(RequiredInt(key, 0, MaxLength));
  }

  bool Bool(const std::string& key, bool fallback) const {
    const TValue* v = Find(key);
    if (!v) return fallback;
    if (v->Text == "TRUE") return true;
    if (v->Text == "FALSE") return false;
    Fail(v->Pos, key + " " + Quoted(v->Text) + " is neither true nor false");
  }

  // (x, -y): the file's y axis points down. A missing point is (0, 0).
  TFloatPoint Point(const std::string& key) const {
    const TValue* v = Find(key);
    return v ? CheckedPoint(key, *v) : TFloatPoint{};
  }

  // P0, P1, ... while the keys follow each other.
  void ReadVertices(TObjekt& p) const {
    // A gap ends the list: with P0, P1 and P3 the last one is ignored without an error.
    for (std::size_t i = 0;; ++i) {
      const std::string key = "P" + std::to_string(i);
      const TValue* v = Find(key);
      if (!v) break;
      AppendPoint(p, CheckedPoint(key, *v));
    }
    if (p.Points.empty()) FailHere("P0 is missing: at least one vertex is needed");
  }

 private:
  void FindTextString(std::size_t from) {
    // The first bar after the keyword opens the string, whichever key stands before it, and the
    // next one closes it; "||" is an empty text.
    const std::size_t open = rec_.find('|', from);
    if (open == std::string_view::npos) FailHere("the text string |...| is missing");
    const std::size_t close = rec_.find('|', open + 1);
    if (close == std::string_view::npos) Fail(open, "the text string has no closing \"|\"");
    if (close - open - 1 > TextExchangeMaxTextLength) {
      Fail(open + 1, "a text of " + std::to_string(close - open - 1) + " characters, allowed at most " +
                         std::to_string(TextExchangeMaxTextLength));
    }
    text_ = std::string(rec_.substr(open + 1, close - open - 1));
    open_ = open;
    close_ = close;
  }

  bool InsideText(std::size_t i) const { return open_ != npos && i > open_ && i < close_; }

  // Keys and values lose their blanks and are upper-cased; the text string is
  // left out, so that nothing written inside it is taken for a key. Its bars
  // stay, so that no number can be read across it. The first of equal keys wins.
  void SplitPairs(std::size_t from) {
    std::size_t i = from;
    // Runs one round per comma-separated piece. A comma at the very end adds an empty piece, which
    // has no key and is dropped.
    while (i <= rec_.size()) {
      std::string key;
      TValue value;
      bool inValue = false;
      for (; i < rec_.size() && (rec_[i] != ',' || InsideText(i)); ++i) {
        const char c = rec_[i];
        if (InsideText(i) || IsBlank(c)) continue;
        if (!inValue && c == '=') {
          inValue = true;
          value.Pos = i + 1;
          continue;
        }
        if (inValue) {
          // Moved on to the first byte that is kept, so errors point past leading blanks.
          if (value.Text.empty()) value.Pos = i;
          value.Text += ToUpper(c);
        } else {
          key += ToUpper(c);
        }
      }
      // emplace leaves an existing key alone, which makes the first one win. A piece without "="
      // is skipped silently, while "WIDTH=" is stored with empty text and fails as not a whole
      // number once it is asked for.
      if (inValue && !key.empty()) pairs_.emplace(std::move(key), std::move(value));
      ++i;
    }
  }

  int64_t CheckedInt(const std::string& key, const TValue& v, int64_t lo, int64_t hi) const {
    int64_t n = 0;
    const TNumber r = ParseWhole(v.Text, n);
    if (r == TNumber::Bad) Fail(v.Pos, key + " " + Quoted(v.Text) + " is not a whole number");
    if (r == TNumber::TooLarge || n < lo || n > hi) {
      // n is still 0 when the number did not fit, so the message quotes the text in that case.
      Fail(v.Pos, key + " " + (r == TNumber::TooLarge ? Quoted(v.Text) : std::to_string(n)) +
                      " is out of range, allowed " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return n;
  }

  TFloatPoint CheckedPoint(const std::string& key, const TValue& v) const {
    const std::string_view s = v.Text;
    const std::size_t xLen = WholePrefix(s);
    // The value needs a number, one separator and at least one more byte: "100/-200" has xLen 3
    // and size 8 and passes, "100/" stops here because 4 >= 4.
    if (xLen == 0 || xLen + 1 >= s.size()) {
      Fail(v.Pos, key + " " + Quoted(s) + " is not a point x/y");
    }
    // One separator, whichever character it is.
    const TValue x{std::string(s.substr(0, xLen)), v.Pos};
    const TValue y{std::string(s.substr(xLen + 1)), v.Pos + xLen + 1};
    const int64_t px = CheckedInt(key + " x", x, -MaxLength, MaxLength);
    const int64_t py = CheckedInt(key + " y", y, -MaxLength, MaxLength);
    return MakeFloatPoint(double(px), -double(py));
  }

  static constexpr std::size_t npos = std::string_view::npos;
  std::string_view rec_;
  const TSourceMap& map_;
  const QString& path_;
  std::string keyword_;
  std::size_t keywordPos_ = 0;
  std::string text_;
  // Both ends stay npos for keywords other than TEXT, so InsideText is false everywhere and bars
  // are ordinary characters.
  std::size_t open_ = npos;
  std::size_t close_ = npos;
  std::unordered_map<std::string, TValue> pairs_;
};

// Turns a pad or SMD pad about its position by hundredths of a degree.
void RotateAboutPos(TContext& ctx, TObjekt& p, int64_t hundredths) {
  if (hundredths == 0) return;
  // Lends the angle to RotateObjekt until the end of the scope; 4500 in the file becomes 45.0
  // degrees.
  const TScopedValue angle(ctx.RotationAngle, double(hundredths) / 100.0);
  RotateObjekt(ctx, p, p.Pos);
}

int32_t SpokesValue(const TRecordReader& r, int32_t fallback) {
  // Written signed; an unsigned reading of the same 32 bits is just as good.
  const int64_t v = r.Int("THERMAL_TRACKS", std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<uint32_t>::max(), fallback);
  // Going through uint32_t keeps the low 32 bits: 4294967295 and -1 both end up as -1.
  return int32_t(uint32_t(v));
}

uint8_t LayerValue(const TRecordReader& r, uint8_t fallback) {
  return uint8_t(r.Int("LAYER", LayerC1, LayerCount, fallback));
}

TObjektPtr ReadTrack(TContext& ctx, const TRecordReader& r) {
  TObjektPtr p = NewObjekt();
  // The session's width and layer go in first; the keys then override them, each taking the
  // present value as its fallback.
  InitTrack(*p, ctx.TrackWidth, ctx.ActiveLayer);
  p->Width = r.Length("WIDTH", p->Width);
  p->Layer = LayerValue(r, p->Layer);
  // Bit 1 is the flat start and bit 2 the flat end, the same bits the writer tests.
  if (r.Bool("FLATSTART", false)) p->Form |= 1;
  if (r.Bool("FLATEND", false)) p->Form |= 2;
  r.ReadVertices(*p);
  p->Clearance = r.Length("CLEAR", DefaultClearance);
  p->Cutout = r.Bool("CUTOUT", false);
  p->SolderMask = r.Bool("SOLDERMASK", false);
  return p;
}

TObjektPtr ReadZone(TContext& ctx, const TRecordReader& r) {
  TObjektPtr p = NewObjekt();
  InitZone(*p, ctx.TrackWidth, ctx.ActiveLayer);
  p->Width = r.Length("WIDTH", p->Width);
  p->Layer = LayerValue(r, p->Layer);
  p->Thermal = r.Bool("HATCH", p->Thermal);
  p->HatchAuto = r.Bool("HATCH_AUTO", p->HatchAuto);
  p->SpokeWidth = r.Length("HATCH_WIDTH", p->SpokeWidth);
  r.ReadVertices(*p);
  p->Clearance = r.Length("CLEAR", ctx.GroundClearance);
  p->Cutout = r.Bool("CUTOUT", false);
  p->SolderMask = r.Bool("SOLDERMASK", false);
  return p;
}

TObjektPtr ReadPad(TContext& ctx, const TRecordReader& r) {
  const TFloatPoint pos = r.Point("POS");
  const auto form = uint8_t(r.Int("FORM", PadRound, PadRectV, PadRound));
  const int32_t size = r.RequiredLength("SIZE");
  const int32_t drill = r.RequiredLength("DRILL");
  TObjektPtr p = NewObjekt();
  // SIZE and DRILL are full widths and InitPad gets their halves; dividing by 2.0 keeps the half
  // unit, so 2001 becomes 1000.5.
  InitPad(*p, pos, LayerC1, size / 2.0, drill / 2.0, form);
  p->Layer = LayerValue(r, p->Layer);
  p->Via = r.Bool("VIA", p->Via);
  p->Thermal = r.Bool("THERMAL", p->Thermal);
  p->Fill = r.Bool("THERMAL_TRACKS_INDIVIDUAL", p->Fill);
  p->Spokes = SpokesValue(r, p->Spokes);
  p->SpokeWidth = int32_t(r.Int("THERMAL_TRACKS_WIDTH", 0, MaxSpokeWidthPercent, p->SpokeWidth));
  p->Clearance = r.Length("CLEAR", DefaultClearance);
  p->SolderMask = r.Bool("SOLDERMASK", true);
  // ROTATION is not limited to one turn here: any signed 32-bit number is accepted, negative ones
  // too.
  RotateAboutPos(ctx, *p,
                 r.Int("ROTATION", std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), 0));
  return p;
}

TObjektPtr ReadSmdPad(TContext& ctx, const TRecordReader& r) {
  const TFloatPoint pos = r.Point("POS");
  const int32_t w = r.RequiredLength("SIZE_X");
  const int32_t h = r.RequiredLength("SIZE_Y");
  TObjektPtr p = NewObjekt();
  InitSmdPad(*p, pos, w, h, LayerC1);
  p->Layer = LayerValue(r, p->Layer);
  p->Thermal = r.Bool("THERMAL", p->Thermal);
  p->Spokes = SpokesValue(r, p->Spokes);
  p->SpokeWidth = int32_t(r.Int("THERMAL_TRACKS_WIDTH", 0, MaxSpokeWidthPercent, p->SpokeWidth));
  p->Clearance = r.Length("CLEAR", DefaultClearance);
  p->SolderMask = r.Bool("SOLDERMASK", true);
  RotateAboutPos(ctx, *p,
                 r.Int("ROTATION", std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), 0));
  return p;
}

TObjektPtr ReadText(TContext& ctx, const TRecordReader& r) {
  const TFloatPoint pos = r.Point("POS");
  const int32_t height = r.RequiredLength("HEIGHT");
  const auto thickness = int32_t(r.Int("THICKNESS", 0, 2, 1));
  const auto style = int32_t(r.Int("STYLE", 0, 2, 1));
  // Any whole number of degrees, kept as 0..359 like every text's rotation.
  const int64_t rotation = r.Int("ROTATION", std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max(), 0);
  // The sign survives the first %, hence the second step: -90 stays -90, plus 360 is 270, and the
  // last % brings 360 and more back into range.
  const auto degrees = int32_t(((rotation % 360) + 360) % 360);
  const bool mirrorH = r.Bool("MIRROR_HORZ", false);
  const bool mirrorV = r.Bool("MIRROR_VERT", false);
  TObjektPtr p = NewObjekt();
  InitText(*p, pos, r.TextString(), degrees, height, thickness, style, LayerC1, mirrorH, mirrorV);
  p->Layer = LayerValue(r, p->Layer);
  p->Clearance = r.Length("CLEAR", DefaultClearance);
  p->Cutout = r.Bool("CUTOUT", false);
  p->SolderMask = r.Bool("SOLDERMASK", false);
  TextToStrokes(ctx, *p, false);
  return p;
}

TObjektPtr ReadCircle(const TRecordReader& r) {
  const TFloatPoint centre = r.Point("CENTER");
  const int32_t radius = r.RequiredLength("RADIUS");
  const int32_t width = r.RequiredLength("WIDTH");
  // RADIUS runs to the middle of the ring: 1000 with WIDTH 300 gives edges at 1150 and 850. RADIUS
  // 100 with WIDTH 300 would put the inner edge at -50 and is refused.
  const int32_t outer = RoundHalfEven(radius + width / 2.0);
  const int32_t inner = RoundHalfEven(radius - width / 2.0);
  if (inner < 0) {
    // Find cannot return null here, because RequiredLength has already found WIDTH.
    r.Fail(r.Find("WIDTH")->Pos, "WIDTH " + std::to_string(width) + " is more than twice RADIUS " +
                                     std::to_string(radius));
  }
  TObjektPtr p = NewObjekt();
  InitCircle(*p, centre, outer, inner, LayerC1);
  p->Layer = LayerValue(r, p->Layer);
  p->Spokes = int32_t(r.Int("START", 0, FullCircleMilliDeg, 0));
  p->Width = int32_t(r.Int("STOP", 0, FullCircleMilliDeg, 0));
  p->Fill = r.Bool("FILL", false);
  p->Clearance = r.Length("CLEAR", DefaultClearance);
  p->Cutout = r.Bool("CUTOUT", false);
  p->SolderMask = r.Bool("SOLDERMASK", false);
  return p;
}

TObjektPtr ReadRecord(TContext& ctx, std::string_view record, const TSourceMap& map,
                      const QString& path) {
  TRecordReader r(record, map, path);
  // A null result is no error: the caller passes over a record without a comma just as one with an
  // unknown keyword, whose values are never checked.
  if (!r.Split()) return nullptr;
  const std::string& k = r.Keyword();
  if (k == "TRACK") return ReadTrack(ctx, r);
  if (k == "ZONE") return ReadZone(ctx, r);
  if (k == "PAD") return ReadPad(ctx, r);
  if (k == "SMDPAD") return ReadSmdPad(ctx, r);
  if (k == "TEXT") return ReadText(ctx, r);
  if (k == "CIRCLE") return ReadCircle(r);
  return nullptr;
}

// A record is complete when it ends with ";", blanks after it aside.
bool EndsRecord(const std::string& record) {
  std::size_t end = record.size();
  while (end > 0 && IsSpace(record[end - 1])) --end;
  // Looks only at the tail, so a ";" in the middle of a line does not end the record.
  return end > 0 && record[end - 1] == ';';
}

}  // namespace

TObjektPtr TextToObjekt(TContext& ctx, std::string_view record) {
  TSourceMap map;
  map.AddLine(0, 1);
  return ReadRecord(ctx, record, map, QString());
}

TObjektList TextToObjektList(TContext& ctx, std::string_view data, const QString& path) {
  TObjektList objects;
  std::string record;
  TSourceMap map;
  // Parses what has been gathered, then empties record and map together, since the offsets in the
  // map belong to that record. ReadRecord only views the string, so clearing has to wait until it
  // returns.
  auto flush = [&] {
    if (TObjektPtr p = ReadRecord(ctx, record, map, path)) objects.push_back(std::move(p));
    record.clear();
    map.Clear();
  };
  int line = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t e = i;
    while (e < data.size() && data[e] != '\n' && data[e] != '\r') ++e;
    ++line;
    // Lines are joined without a separator until the record is complete.
    map.AddLine(record.size(), line);
    record.append(data.substr(i, e - i));
    // CR LF is one line end, and so is a lone CR or LF; taking CR LF as two would shift every
    // later line number.
    if (e < data.size()) e += (data[e] == '\r' && e + 1 < data.size() && data[e + 1] == '\n') ? 2 : 1;
    i = e;
    if (EndsRecord(record)) flush();
  }
  // The last record may lack its ";".
  if (!record.empty()) flush();
  return objects;
}

TObjektList ImportTextFile(TContext& ctx, const QString& fileName) {
  QFile file(fileName);
  // Opened without the Text flag, so line ends arrive unchanged and columns count the bytes of the
  // file.
  if (!file.open(QIODevice::ReadOnly)) {
    throw TTextExchangeError(fileName, 0, 0,
                             "cannot be opened: " + file.errorString().toStdString());
  }
  const QByteArray data = file.readAll();
  // readAll returns whatever it got even after a failure, so the error state has to be asked for;
  // otherwise a file read only in part could pass as complete.
  if (file.error() != QFileDevice::NoError) {
    throw TTextExchangeError(fileName, 0, 0, "cannot be read: " + file.errorString().toStdString());
  }
  return TextToObjektList(ctx, std::string_view(data.constData(), std::size_t(data.size())), fileName);
}
