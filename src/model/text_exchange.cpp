/*
 * Writes objects as text records and saves them to a file. ObjektListToText walks the list and
 * hands each object to ObjektToText, which picks the function for its kind; that function fills
 * one TRecordWriter key by key and takes the finished string from it. Many keys are left out while
 * they hold the value the reader assumes, so the defaults here and in the reader have to agree.
 * Several fields of TObjekt change their meaning with the kind, which the key names show.
 */
#include "model/text_exchange.h"

#include "platform/save_file.h"

#include <QFileInfo>
#include <charconv>

#include "model/objekt_geometry.h"

namespace {

// Clearance that the reader assumes for every kind but zones.
constexpr int32_t DefaultClearance = 4000;

std::string ErrorText(const QString& path, int line, int column, const std::string& message) {
  std::string where = path.isEmpty() ? std::string() : QFileInfo(path).fileName().toStdString();
  if (line > 0) {
    if (!where.empty()) where += ", ";
    where += "line " + std::to_string(line);
    if (column > 0) where += ", column " + std::to_string(column);
  }
  return where.empty() ? message : where + ": " + message;
}

// Builds one record in s_, where every key brings its own leading comma. Finish moves the string
// out, so a writer serves one record only.
class TRecordWriter {
 public:
  explicit TRecordWriter(std::string_view keyword) : s_(keyword) {}

  void Int(std::string_view key, int64_t v) {
    Key(key);
    AppendInt(v);
  }
  void Bool(std::string_view key, bool v) {
    Key(key);
    s_ += v ? "true" : "false";
  }
  // The file's y axis points down.
  void Point(std::string_view key, TFloatPoint p) {
    Key(key);
    AppendInt(RoundHalfEven(p.X));
    s_ += '/';
    AppendInt(RoundHalfEven(-double(p.Y)));
  }
  void Text(std::string_view key, const std::string& text) {
    Key(key);
    s_ += '|';
    for (char c : text) {
      // Neither may reach the file: a bar would close the string, a line break
      // would split the record where a reader may take it for its end.
      if (c == '|') c = TextExchangeBarReplacement;
      else if (c == '\r' || c == '\n') c = ' ';
      s_ += c;
    }
    s_ += '|';
  }
  std::string Finish() {
    s_ += ';';
    return std::move(s_);
  }

 private:
  void Key(std::string_view key) {
    s_ += ',';
    s_ += key;
    s_ += '=';
  }
  void AppendInt(int64_t v) {
    // The longest int64_t takes 20 characters, so to_chars cannot run out of room; it adds no
    // closing zero, hence the append up to r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, r.ptr);
  }
  std::string s_;
};

// The keys every kind but pads starts with.
void WriteCommonHead(TRecordWriter& w, const TObjekt& p) {
  w.Int("LAYER", p.Layer);
  // Left out at 4000; the reader then fills in the same number, so changing one constant alone
  // would alter clearances on a round trip.
  if (p.Clearance != DefaultClearance) w.Int("CLEAR", p.Clearance);
  if (p.Cutout) w.Bool("CUTOUT", true);
  if (p.SolderMask) w.Bool("SOLDERMASK", true);
}

void WritePadHead(TRecordWriter& w, const TObjekt& p) {
  w.Int("LAYER", p.Layer);
  if (p.Clearance != DefaultClearance) w.Int("CLEAR", p.Clearance);
  // Pads are the reverse of the other kinds: the solder mask is on unless the record says false.
  if (!p.SolderMask) w.Bool("SOLDERMASK", false);
}

// Hundredths of a degree; a full turn that rounds up reads as none.
int32_t RotationHundredths(double degrees) { return RoundHalfEven(degrees * 100.0) % 36000; }

void WriteVertices(TRecordWriter& w, const TObjekt& p) {
  // Numbered from P0 without a gap, because the reader stops at the first number it does not find.
  for (std::size_t i = 0; i < p.Points.size(); ++i) w.Point("P" + std::to_string(i), p.Points[i]);
}

std::string PadRecord(const TObjekt& p) {
  TRecordWriter w("PAD");
  WritePadHead(w, p);
  w.Point("POS", p.Pos);
  w.Int("FORM", p.Form);
  // Size.X and Size.Y are halves of the file's values. Doubling before rounding keeps half units:
  // 1000.5 gives 2001, which the reader halves again.
  w.Int("SIZE", RoundHalfEven(2.0 * p.Size.X));
  w.Int("DRILL", RoundHalfEven(2.0 * p.Size.Y));
  if (p.Via) w.Bool("VIA", true);
  // 359.999 degrees becomes 36000 hundredths, wraps to 0 and is not written.
  if (const int32_t r = RotationHundredths(PadRotation(p)); r != 0) w.Int("ROTATION", r);
  if (p.Thermal) {
    w.Bool("THERMAL", true);
    w.Bool("THERMAL_TRACKS_INDIVIDUAL", p.Fill);
    w.Int("THERMAL_TRACKS", p.Spokes);
    w.Int("THERMAL_TRACKS_WIDTH", p.SpokeWidth);
  }
  return w.Finish();
}

std::string SmdPadRecord(const TContext& ctx, const TObjekt& p) {
  TRecordWriter w("SMDPAD");
  WritePadHead(w, p);
  w.Point("POS", ObjektCenter(ctx, p));
  w.Int("SIZE_X", RoundHalfEven(p.Size.X));
  w.Int("SIZE_Y", RoundHalfEven(p.Size.Y));
  if (const int32_t r = RotationHundredths(SmdRotation(p)); r != 0) w.Int("ROTATION", r);
  if (p.Thermal) {
    w.Bool("THERMAL", true);
    w.Int("THERMAL_TRACKS", p.Spokes);
    w.Int("THERMAL_TRACKS_WIDTH", p.SpokeWidth);
  }
  return w.Finish();
}

std::string TrackRecord(const TObjekt& p) {
  TRecordWriter w("TRACK");
  WriteCommonHead(w, p);
  w.Int("WIDTH", p.Width);
  if (p.Form & 1) w.Bool("FLATSTART", true);
  if (p.Form & 2) w.Bool("FLATEND", true);
  WriteVertices(w, p);
  return w.Finish();
}

std::string ZoneRecord(const TObjekt& p) {
  TRecordWriter w("ZONE");
  w.Int("LAYER", p.Layer);
  // Always: a reader takes the ground clearance of its own session for a zone
  // without one, which need not be the 4000 the other kinds fall back to.
  w.Int("CLEAR", p.Clearance);
  if (p.Cutout) w.Bool("CUTOUT", true);
  if (p.SolderMask) w.Bool("SOLDERMASK", true);
  w.Int("WIDTH", p.Width);
  if (p.Thermal) w.Bool("HATCH", true);
  if (!p.HatchAuto) w.Bool("HATCH_AUTO", false);
  if (p.Thermal && !p.HatchAuto) w.Int("HATCH_WIDTH", p.SpokeWidth);
  WriteVertices(w, p);
  return w.Finish();
}

std::string CircleRecord(const TObjekt& p) {
  TRecordWriter w("CIRCLE");
  WriteCommonHead(w, p);
  w.Point("CENTER", p.Pos);
  const double outer = p.Size.X;
  const double inner = p.Size.Y;
  // The file holds the middle of the ring and its thickness: outer 1150 and inner 850 give RADIUS
  // 1000 and WIDTH 300, from which the reader works out both edges again.
  w.Int("RADIUS", RoundHalfEven(outer - (outer - inner) / 2.0));
  w.Int("WIDTH", RoundHalfEven(outer - inner));
  // For a circle Spokes and Width hold the start and stop angles in thousandths of a degree, not a
  // count and a line width.
  if (p.Spokes != 0) w.Int("START", p.Spokes);
  if (p.Width != 0) w.Int("STOP", p.Width);
  if (p.Fill) w.Bool("FILL", true);
  return w.Finish();
}

std::string TextRecord(const TObjekt& p) {
  TRecordWriter w("TEXT");
  WriteCommonHead(w, p);
  w.Point("POS", p.Pos);
  w.Int("HEIGHT", RoundHalfEven(p.Size.X));
  // Thickness and style are left out at 1, the reader's fallback for both.
  if (const int32_t thickness = RoundHalfEven(p.Size.Y); thickness != 1) w.Int("THICKNESS", thickness);
  if (p.Width != 1) w.Int("STYLE", p.Width);
  // Text reuses fields of other kinds: Thermal and HatchAuto are its mirror flags, SpokeWidth its
  // rotation in whole degrees.
  if (p.Thermal) w.Bool("MIRROR_HORZ", true);
  if (p.HatchAuto) w.Bool("MIRROR_VERT", true);
  if (p.SpokeWidth != 0) w.Int("ROTATION", p.SpokeWidth);
  w.Text("TEXT", p.Text);
  return w.Finish();
}

}  // namespace

TTextExchangeError::TTextExchangeError(const QString& path, int line, int column,
                                       const std::string& message)
    : std::runtime_error(ErrorText(path, line, column, message)),
      Path(path),
      Line(line),
      Column(column),
      Message(message) {}

std::string ObjektToText(const TContext& ctx, const TObjekt& p) {
  switch (p.Kind) {
    case PAD: return PadRecord(p);
    case SMDPAD: return SmdPadRecord(ctx, p);
    case TRACK: return TrackRecord(p);
    case ZONE: return ZoneRecord(p);
    case CIRCLE: return CircleRecord(p);
    case TEXT: return TextRecord(p);
    default: return {};
  }
}

std::string ObjektListToText(const TContext& ctx, const TObjektList& list, bool selectedOnly) {
  std::string out;
  for (const TObjektPtr& p : list) {
    if (selectedOnly && !p->Selected) continue;
    const std::string record = ObjektToText(ctx, *p);
    if (record.empty()) continue;
    out += record;
    out += "\r\n";
  }
  return out;
}

bool ExportTextFile(const TContext& ctx, const TObjektList& list, bool selectedOnly,
                    const QString& fileName, QString& error) {
  return SaveFileAtomically(ObjektListToText(ctx, list, selectedOnly), fileName, error);
}
