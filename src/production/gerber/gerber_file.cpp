#include "production/gerber/gerber_file.h"

#include "platform/save_file.h"

#include <charconv>

namespace {

constexpr std::string_view Eol = "\r\n";

void AppendInt(std::string& out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append(Eol);
}

// Millimetres of a size in units.
double Mm(int64_t units) { return double(units) / UnitsPerMm; }

// One definition line. No blank after the comma: the Gerber format allows
// blanks only inside strings, and strict readers refuse the line.
std::string ApertureDefinition(const TBlende& b) {
  std::string s = "%ADD";
  AppendInt(s, b.DCode);
  switch (b.Kind) {
    case BlendeDraw:
      s += "C,";
      AppendFixed3(s, Mm(b.Size));
      break;
    case BlendeRound:
      // Size is the outer radius; the hole is part of the identity only.
      s += "C,";
      AppendFixed3(s, Mm(2 * int64_t(b.Size)));
      break;
    default:
      s += "R,";
      AppendFixed3(s, Mm(b.Width));
      s += "X";
      AppendFixed3(s, Mm(b.Height));
      break;
  }
  s += "*%";
  return s;
}

}  // namespace

void AppendFixed3(std::string& out, double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  if (r.ec != std::errc()) {
    out += "0.000";
    return;
  }
  out.append(buf, r.ptr);
}

TGerberFile::TGerberFile() { body_.reserve(1 << 16); }

void TGerberFile::WriteHeader(std::string_view layerName) {
  NextDCode = 10;
  AppendLine(body_, "%LPD*%");
  header_.clear();
  header_.push_back("%FSLAX34Y34*%");
  header_.push_back("%MOMM*%");
  header_.push_back("%LN" + std::string(layerName) + "*%");
  header_.push_back("G71*");
  header_.push_back("G01*");
}

void TGerberFile::Coordinate(int32_t x, int32_t y, std::string_view prefix, std::string_view code) {
  body_.append(prefix);
  body_ += 'X';
  AppendInt(body_, OutX(x));
  body_ += 'Y';
  AppendInt(body_, y);
  body_.append(code);
  body_.append(Eol);
}

void TGerberFile::MoveTo(int32_t x, int32_t y) { Coordinate(x, y, {}, "D02*"); }
void TGerberFile::LineTo(int32_t x, int32_t y) { Coordinate(x, y, {}, "D01*"); }
void TGerberFile::Flash() { AppendLine(body_, "D03*"); }
void TGerberFile::BeginRegion() { AppendLine(body_, "G36*"); }
void TGerberFile::EndRegion() { AppendLine(body_, "G37*"); }
void TGerberFile::ClearPolarity() { AppendLine(body_, "%LPC*%"); }
void TGerberFile::DarkPolarity() { AppendLine(body_, "%LPD*%"); }

void TGerberFile::BeginPunchLayer() {
  AppendLine(body_, "%LNAUGENFREISTANZEN*%");
  AppendLine(body_, "%LPC*%");
}

void TGerberFile::AppendBodyLine(std::string_view line) { AppendLine(body_, line); }

void TGerberFile::SelectAperture(const TBlende& b) {
  // Written on every selection, also of the current aperture.
  body_ += "G54D";
  AppendInt(body_, b.DCode);
  body_ += '*';
  body_.append(Eol);
}

const TBlende* TGerberFile::FindAperture(uint8_t kind, int32_t holeRadius, int32_t size, int32_t width,
                                         int32_t height) const {
  const auto it = apertureIndex_.find({kind, holeRadius, size, width, height});
  return it == apertureIndex_.end() ? nullptr : apertures_[it->second].get();
}

const TBlende& TGerberFile::FindOrAdd(uint8_t kind, int32_t holeRadius, int32_t size, int32_t width,
                                      int32_t height) {
  const TBlendeKey key{kind, holeRadius, size, width, height};
  const auto it = apertureIndex_.find(key);
  if (it != apertureIndex_.end()) return *apertures_[it->second];
  auto b = std::make_unique<TBlende>();
  b->Kind = kind;
  b->DCode = NextDCode++;
  b->HoleRadius = holeRadius;
  b->Size = size;
  b->Width = width;
  b->Height = height;
  apertureIndex_.emplace(key, apertures_.size());
  apertures_.push_back(std::move(b));
  return *apertures_.back();
}

void TGerberFile::SetPenwidth(int32_t d) {
  SelectAperture(FindOrAdd(BlendeDraw, 0, d, 0, 0));
  LastPenwidth = d;
}

void TGerberFile::FlashRound(int32_t holeRadius, int32_t outerRadius) {
  SelectAperture(FindOrAdd(BlendeRound, holeRadius, outerRadius, 0, 0));
  Flash();
}

void TGerberFile::FlashRect(int32_t width, int32_t height) {
  SelectAperture(FindOrAdd(BlendeRect, 0, 0, width, height));
  Flash();
}

void TGerberFile::AddArc(TIntPoint centre, TIntPoint start, TIntPoint end, bool filled) {
  // Mirroring turns the sense; exchanging the ends makes it counter-clockwise
  // again. The values are final from here on.
  int64_t cx = centre.X, sx = start.X, ex = end.X;
  int64_t sy = start.Y, ey = end.Y;
  if (Mirror) {
    cx = int64_t(MirrorAxis) - cx;
    sx = int64_t(MirrorAxis) - sx;
    ex = int64_t(MirrorAxis) - ex;
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  const int64_t cy = centre.Y;
  const auto point = [&](std::string_view prefix, int64_t x, int64_t y) {
    body_.append(prefix);
    body_ += 'X';
    AppendInt(body_, x);
    body_ += 'Y';
    AppendInt(body_, y);
  };
  const auto arc = [&] {
    AppendLine(body_, "G75*");
    point("G01", sx, sy);
    AppendLine(body_, "D02*");
    point("G03", ex, ey);
    body_ += 'I';
    AppendInt(body_, cx - sx);
    body_ += 'J';
    AppendInt(body_, cy - sy);
    AppendLine(body_, "D01*");
    AppendLine(body_, "G01*");
  };
  arc();
  if (!filled) return;
  AppendLine(body_, "G36*");
  arc();
  // A region contour must be closed before G37; a partial arc is closed by
  // its chord (the lenient readers do the same on their own). That leaves the
  // current point at the start, so the chord stroke below first moves back
  // to the end.
  const bool partial = sx != ex || sy != ey;
  if (partial) {
    point({}, sx, sy);
    AppendLine(body_, "D01*");
  }
  AppendLine(body_, "G37*");
  if (partial) {
    point({}, ex, ey);
    AppendLine(body_, "D02*");
  }
  // The chord as a stroke with the ring-width pen, outside the region.
  point({}, sx, sy);
  AppendLine(body_, "D01*");
}

std::string TGerberFile::HeadText() const {
  std::string out;
  out.reserve(64 * (header_.size() + apertures_.size()));
  for (const std::string& h : header_) AppendLine(out, h);
  for (const auto& b : apertures_) AppendLine(out, ApertureDefinition(*b));
  return out;
}

std::string TGerberFile::Text() const {
  std::string out = HeadText();
  out += body_;
  AppendLine(out, "M02*");
  return out;
}

bool TGerberFile::SaveFile(QString& error) const {
  // Written in three parts: the body of a large board is megabytes, not
  // worth copying once more.
  const std::string head = HeadText();
  const std::string_view parts[] = {head, body_, "M02*\r\n"};
  TSaveStage stage = TSaveStage::None;
  QString why;
  if (SaveFileAtomically(parts, FileName, why, &stage)) return true;
  error = (stage == TSaveStage::Create ? QStringLiteral("Cannot create file \"%1\". %2")
                                       : QStringLiteral("Cannot write file \"%1\". %2"))
              .arg(FileName, why);
  return false;
}
