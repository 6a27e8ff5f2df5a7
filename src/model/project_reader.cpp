// The project file reader: version test, the version-6 object list, board
// entries of every version, and the hand-over of a complete read to the open
// project.

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "model/board_list.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "model/project_file.h"
#include "model/project_reader_detail.h"
#include "model/repairs.h"
#include "model/selection.h"

namespace projectfile {
namespace {

// Accepts both separators, whatever the platform. A path without one comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whole numbers below 1e15 print without an exponent, so 250000000 stays readable in a message.
// Everything else, NaN and infinity included, takes the general format with nine significant
// digits.
std::string Num(double v) {
  char buf[40];
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.9g", v);
  }
  return buf;
}

// Outline point counts of the pad shapes 1..9.
int PadShapePointCount(uint8_t form) {
  // Index 0 is a placeholder, since shapes start at 1. A shape above 9 also gives 0 rather than
  // reading past the table.
  static constexpr int kCounts[] = {0, 2, 8, 4, 2, 8, 4, 2, 8, 4};
  return form <= 9 ? kCounts[form] : 0;
}

// The comparison is negated on purpose: NaN fails every comparison, so it is refused here along
// with values that are too large.
void CheckMagnitude(const TReadState& st, size_t offset, const char* field, double v) {
  if (!(std::fabs(v) <= MaxFileCoordinate))
    st.Fail(offset, std::string(field) + " " + Num(v) + ", allowed -1e8..1e8");
}

bool Within(double v) { return std::fabs(v) <= MaxFileCoordinate; }  // false for NaN

// The common case of CheckObjektHead in one expression; the detailed checks
// run only to name what is wrong.
bool HeadLooksSane(const TObjekt& p) {
  // This must not pass anything that CheckObjektHead would refuse, since a pass skips that check.
  // Being too strict is harmless: the detailed check then runs and finds nothing. A rule added
  // there belongs here too.
  return p.Kind <= SMDPAD && p.Layer <= LayerCount &&
         (p.Kind != PAD || (p.Form >= PadRound && p.Form <= PadRectV)) && Within(p.Pos.X) &&
         Within(p.Pos.Y) && Within(p.Size.X) && Within(p.Size.Y) && Within(p.Width) &&
         Within(p.Clearance) && Within(p.SpokeWidth) &&
         (p.Kind != CIRCLE || (p.Spokes >= 0 && p.Width >= 0 && Within(p.Spokes)));
}

// Fields are picked by byte offset, so the layout of TObjekt may change freely while these numbers
// may not. Bytes 21, 24 to 27, 35 to 38 and 45 to 48 are not read. Flags accept any nonzero byte
// as true. The offsets CheckObjektHead reports have to match the ones used here.
void DecodeHeadV6(const std::byte* h, TObjekt& p) {
  p.Kind = LeU8(h + 0);
  p.Pos = {LeF32(h + 1), LeF32(h + 5)};
  p.Size = {LeF32(h + 9), LeF32(h + 13)};
  p.Width = LeI32(h + 17);
  p.Selected = false;
  p.Layer = LeU8(h + 22);
  p.Form = LeU8(h + 23);
  p.BauteilNr = LeU16(h + 28);
  p.Mark = LeU8(h + 30);
  p.Spokes = LeI32(h + 31);
  p.Reserved1 = LeU8(h + 39);
  p.Fill = LeU8(h + 40) != 0;
  p.Clearance = LeI32(h + 41);
  p.Autorouted = LeU8(h + 49) != 0;
  p.Thermal = LeU8(h + 50) != 0;
  p.HatchAuto = LeU8(h + 51) != 0;
  p.Cutout = LeU8(h + 52) != 0;
  p.SpokeWidth = LeI32(h + 53);
  p.Via = LeU8(h + 57) != 0;
  p.SolderMask = LeU8(h + 58) != 0;
  for (int i = 0; i < 3; ++i) p.Reserved2[size_t(i)] = LeU8(h + 59 + i);
  p.ThermalMarker = LeI32(h + 62);
  for (int i = 0; i < 8; ++i) p.Reserved3[size_t(i)] = LeU8(h + 66 + i);
  p.MaskOnly = LeU8(h + 74) != 0;
  p.Reserved4 = {LeU8(h + 75), LeU8(h + 76)};
}

void ReadStrokesV6(TReadState& st, TObjekt& p) {
  // A stroke takes at least its head and a four-byte point count. Checking the count against that
  // minimum keeps a damaged number from reserving a huge amount of memory.
  const int32_t n = st.Count("stroke count", ObjektHeadSize + 4);
  p.Strokes.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const size_t off = st.Offset();
    TObjektPtr s = NewReadObjekt();
    DecodeHeadV6(st.Take(ObjektHeadSize), *s);
    if (s->Kind != TRACK || !HeadLooksSane(*s)) CheckStrokeHead(st, off, *s);
    // Noted before the count is read, so that an error about the count points at the count itself
    // and not at the points after it.
    const size_t countOffset = st.Offset();
    ReadFloatPoints(st, *s, st.I32(), countOffset, 1.0f);
    p.Strokes.push_back(std::move(s));
  }
}

void ReadComponentExtras(TReadState& st, TObjekt& p) {
  const size_t off = st.Offset();
  // The 17 bytes are two floats, one byte and a double, which is why the rotation sits at offset
  // 9. Two strings of variable length and a final flag byte follow.
  const std::byte* b = st.Take(17);
  p.PickOffset = {LeF32(b), LeF32(b + 4)};
  p.PickCenter = LeU8(b + 8);
  p.PickRotation = LeF64(b + 9);
  CheckCoordinate(st, off, "pick offset x", p.PickOffset.X);
  CheckCoordinate(st, off + 4, "pick offset y", p.PickOffset.Y);
  CheckCoordinate(st, off + 9, "pick rotation", p.PickRotation);
  p.Package = st.StreamString("package");
  p.Comment = st.StreamString("comment");
  p.PickPlace = LeU8(st.Take(1)) != 0;
}

// Works in a fixed order: refuse overlong template names, decode the layout of the version,
// convert old units, then check. The checks come last because their limits are in current units.
void ReadPlatineRecord(TReadState& st, TPlatine& b) {
  const int v = st.Version;
  const size_t off = st.Offset();
  const size_t size = v == 3 ? PlatineSizeV3 : v == 4 ? PlatineSizeV4 : size_t(PlatineRecordSize);
  const std::byte* rec = st.Take(size);
  // The first name starts at byte 56 in the current layout and takes 201 bytes with its length
  // byte, so the second starts at 257, as DecodePlatine expects. The two older layouts begin eight
  // bytes earlier.
  const size_t file1 = v <= 4 ? 48 : 56;
  const size_t file2 = file1 + TemplateFileCapacity + 1;
  for (size_t at : {file1, file2}) {
    if (LeU8(rec + at) > TemplateFileCapacity)
      st.Fail(off + at, "template file name length " + std::to_string(LeU8(rec + at)) +
                            ", allowed 0..200");
  }
  if (v == 3) {
    ConvertPlatineV3(rec, b);
  } else if (v == 4) {
    ConvertPlatineV4(rec, b);
  } else {
    DecodePlatine(rec, b);
  }
  if (v <= 5) {
    // The product is formed in 64 bits so that it can't overflow before the check: 30000000 * 100
    // is 3000000000, too large for an int32_t, and is refused instead of wrapping.
    const int64_t w = int64_t(b.Width) * 100, h = int64_t(b.Height) * 100;
    CheckMagnitude(st, off + 4, "board width", double(w));
    CheckMagnitude(st, off + 8, "board height", double(h));
    b.Width = int32_t(w);
    b.Height = int32_t(h);
    // Lengths grow a hundredfold, so the zoom shrinks by the same factor and the picture keeps its
    // size: 1600 at zoom 2 and 160000 at zoom 0.02 both give 3200.
    b.GridPitch *= 100.0;
    b.Zoom /= 100.0;
  }
  if (v == 4 || v == 5) {
    b.OriginX /= 10;
    b.OriginY /= 10;
  }
  CheckPlatine(st, off, b);
}

// Reads the name, the record and then the object list, in file order. The board joins the project
// only at the end, once its list has been read and cleaned. Only the version 6 reader is given the
// facts; for older lists they keep their default values.
void ReadBoardEntry(TReadState& st, TProjekt& out, TListFacts& facts) {
  auto board = std::make_unique<TBoard>();
  board->TabText = st.ShortString("board name", BoardNameCapacity) + " ";
  TPlatine& b = board->Platine;
  ReadPlatineRecord(st, b);
  switch (st.Version) {
    case 3: ReadObjektListV3(st, b.ObjektList); break;
    case 4: ReadObjektListV4(st, b.ObjektList); break;
    case 5: ReadObjektListV5(st, b.ObjektList); break;
    default: ReadObjektListV6(st, b.ObjektList, facts); break;
  }
  if (facts.NeedsCleanup) {
    CleanupObjects(b.ObjektList);
    facts.OrphansGathered = false;  // a gathered label may be gone
  }
  // Version 3 numbered the copper layers the other way round; the ground-plane
  // switches go with their layers' objects.
  if (st.Version == 3 && b.AutoGroundPlane[0] != b.AutoGroundPlane[2]) {
    // The two switches are known to differ here, so flipping both swaps them: 1 and 0 become 0 and
    // 1. Equal switches need no change.
    b.AutoGroundPlane[0] = b.AutoGroundPlane[0] ? 0 : 1;
    b.AutoGroundPlane[2] = b.AutoGroundPlane[2] ? 0 : 1;
  }
  out.BoardList.push_back(std::move(board));
}

// Versions 0..2: one board without name, record or links.
void ReadSingleBoard(TReadState& st, TProjekt& out, const TLoadOptions& options) {
  st.Board = 0;
  auto board = std::make_unique<TBoard>();
  board->TabText = options.DefaultBoardName + " ";
  TPlatine& b = board->Platine;
  const size_t off = st.Offset();
  // The width is stored before the height, and the two declarators run in that order. As in
  // ReadPlatineRecord, the products are 64-bit, so they are checked before being narrowed.
  const int64_t w = int64_t(st.I32()) * 100, h = int64_t(st.I32()) * 100;
  CheckMagnitude(st, off, "board width", double(w));
  CheckMagnitude(st, off + 4, "board height", double(h));
  // The size goes into the record at once, so it survives an append.
  b.Width = int32_t(w);
  b.Height = int32_t(h);
  b.ScrollX = 0;
  b.ScrollY = 0;
  b.OriginX = 0;
  // Depends on the converted height, so it has to come after b.Height is set.
  b.OriginY = -b.Height;
  CheckPlatine(st, off, b);
  ReadObjektListV2(st, b.ObjektList);
  CleanupObjects(b.ObjektList);
  if (st.Version == 1) BauteileToGroups(b.ObjektList);
  out.BoardList.push_back(std::move(board));
  // These versions hold a single board and no stored index, so the current board is set here.
  out.BoardIndex = 0;
}

// The three names are fixed fields that take 101 bytes each, however short the text. The comment
// takes only its own length, and a length of zero or less leaves it empty without reading further.
void ReadProjektInfo(TReadState& st, TProjektInfo& info) {
  info.Title = st.ShortString("project title", ProjektInfoCapacity);
  info.Author = st.ShortString("project author", ProjektInfoCapacity);
  info.Company = st.ShortString("project company", ProjektInfoCapacity);
  const size_t off = st.Offset();
  const int32_t n = st.I32();
  if (n > ProjektCommentCapacity)
    st.Fail(off, "project comment length " + std::to_string(n) + ", allowed 0..2000");
  if (n > 0) {
    const std::byte* b = st.Take(size_t(n));
    info.Comment.assign(reinterpret_cast<const char*>(b), size_t(n));
  }
}

QString FileNameOnly(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

// ---------------------------------------------------------------- shared pieces

void TReadState::Fail(size_t offset, const std::string& message) const {
  // Board and Object are taken from the reader's state, so the loops must keep them current and
  // set them back to -1 when they are done; otherwise a later error would name the wrong place.
  throw TReadError(File, offset, Board, Object, message);
}

void TReadState::Truncated(size_t n) const {
  Fail("unexpected end of data: " + std::to_string(n) + " bytes needed, " +
       std::to_string(Remaining()) + " left");
}

// Negative counts and counts too large for the data get separate messages. With 40 bytes left and
// 8 bytes per entry, the second one says that at most 5 fit.
void TReadState::BadCount(const char* what, int32_t n, size_t bytesEach, size_t off) const {
  if (n < 0) Fail(off, std::string(what) + " " + std::to_string(n) + ", allowed 0 or more");
  Fail(off, std::string(what) + " " + std::to_string(n) + ", the " + std::to_string(Remaining()) +
                " bytes left hold at most " + std::to_string(Remaining() / bytesEach));
}

std::string TReadState::StreamString(const char* what) {
  // Truncation is reported here, with offsets into the whole file; the length
  // rule is the stream string's own.
  if (Remaining() < 4) Truncated(4);
  const int32_t n = LeI32(data_.data() + pos_);
  if (n <= 0) {  // most strings are empty
    pos_ += 4;
    return {};
  }
  // Only a permitted length that runs past the data is handled here. A length above the maximum
  // goes on to ReadStreamString, which applies its own rule.
  if (n <= MaxStreamStringLength && size_t(n) > Remaining() - 4) {
    pos_ += 4;
    Truncated(size_t(n));
  }
  // The inner reader counts from the start of this string. Its offset is therefore added to pos_,
  // both to move on after success and to place an error within the whole file.
  TByteReader in(data_.subspan(pos_));
  try {
    std::string s = ReadStreamString(in);
    pos_ += in.Offset();
    return s;
  } catch (const TStreamError& e) {
    Fail(pos_ + e.Offset, std::string(what) + ": " + e.what());
  }
}

// A fixed field: one length byte and then the full capacity, so a board name takes 31 bytes even
// when it is empty. Bytes beyond the stated length are ignored.
std::string TReadState::ShortString(const char* what, size_t capacity) {
  const size_t off = pos_;
  const std::byte* b = Take(capacity + 1);
  const size_t n = LeU8(b);
  if (n > capacity)
    Fail(off, std::string(what) + " length " + std::to_string(n) + ", allowed 0.." +
                  std::to_string(capacity));
  return std::string(reinterpret_cast<const char*>(b + 1), n);
}

// Infinity and NaN get a message of their own, ahead of the range check that would refuse them
// too.
void CheckCoordinate(const TReadState& st, size_t offset, const char* field, double v) {
  if (!std::isfinite(v)) st.Fail(offset, std::string(field) + " " + Num(v) + ", allowed a finite number");
  CheckMagnitude(st, offset, field, v);
}

// Field names are built only for a point that fails, which spares string work on good data. The
// offset reported is the start of the point array; the index in the message tells which point is
// meant.
void CheckPoints(const TReadState& st, size_t offset, std::span<const TFloatPoint> points) {
  for (size_t i = 0; i < points.size(); ++i) {
    const TFloatPoint pt = points[i];
    if (std::isfinite(pt.X) && std::isfinite(pt.Y) && std::fabs(pt.X) <= MaxFileCoordinate &&
        std::fabs(pt.Y) <= MaxFileCoordinate)
      continue;
    const std::string field = "point " + std::to_string(i);
    CheckCoordinate(st, offset, (field + " x").c_str(), pt.X);
    CheckCoordinate(st, offset, (field + " y").c_str(), pt.Y);
  }
}

void CheckObjektHead(const TReadState& st, size_t head, const TObjekt& p) {
  // Old heads put the fields elsewhere: there the head's start is named.
  const bool v6 = st.Version >= 5;
  // With a head at byte 1000, a bad layer is reported at 1022 from version 5 on, and at 1000 for
  // older files.
  auto at = [&](size_t field) { return v6 ? head + field : head; };
  const size_t offset = head;
  if (p.Kind > SMDPAD)
    st.Fail(offset, "kind " + std::to_string(p.Kind) + ", allowed 1..8 (0 is dropped)");
  if (p.Layer > LayerCount)
    st.Fail(at(22), "layer " + std::to_string(p.Layer) + ", allowed 1..7 (0 is dropped)");
  if (p.Kind == PAD && (p.Form < PadRound || p.Form > PadRectV))
    st.Fail(at(23), "pad shape " + std::to_string(p.Form) + ", allowed 1..9");
  CheckCoordinate(st, at(1), "position x", p.Pos.X);
  CheckCoordinate(st, at(5), "position y", p.Pos.Y);
  CheckCoordinate(st, at(9), "size x", p.Size.X);
  CheckCoordinate(st, at(13), "size y", p.Size.Y);
  CheckMagnitude(st, at(17), "width", p.Width);
  CheckMagnitude(st, at(41), "clearance", p.Clearance);
  CheckMagnitude(st, at(53), "spoke width", p.SpokeWidth);
  // Angles are never negative; a negative pair would be multiplied by 1000 on
  // every load until it overflows. Versions 0..2 stored none.
  if (p.Kind == CIRCLE && st.Version >= 3) {
    // A circle reuses two fields: Spokes holds the start angle and Width the stop angle, hence the
    // names in these messages.
    CheckMagnitude(st, at(31), "start angle", p.Spokes);
    if (p.Spokes < 0)
      st.Fail(at(31), "start angle " + std::to_string(p.Spokes) + ", allowed 0 or more");
    if (p.Width < 0)
      st.Fail(at(17), "stop angle " + std::to_string(p.Width) + ", allowed 0 or more");
  }
}

void CheckStrokeHead(const TReadState& st, size_t offset, const TObjekt& s) {
  if (s.Kind != TRACK)
    st.Fail(offset, "stroke kind " + std::to_string(s.Kind) + ", allowed 6 (track)");
  CheckObjektHead(st, offset, s);
}

// Needs the points to be loaded already. The count must match exactly, so later code can index pad
// points by shape: shape 1 has to have 2 points, shape 2 has to have 8 and shape 3 has to have 4.
void CheckObjektPoints(const TReadState& st, size_t offset, const TObjekt& p) {
  if (p.Kind == SMDPAD && p.Points.size() != 4)
    st.Fail(offset, "SMD pad with " + std::to_string(p.Points.size()) + " corners, allowed 4");
  if (p.Kind == PAD && int(p.Points.size()) != PadShapePointCount(p.Form))
    st.Fail(offset, "pad of shape " + std::to_string(p.Form) + " with " +
                        std::to_string(p.Points.size()) + " outline points, allowed " +
                        std::to_string(PadShapePointCount(p.Form)));
}

// Looks at points computed during reading, not stored in the file, so no byte can be blamed. The
// offset given is simply where the reader stands; the object index and the coordinates identify
// the problem.
void CheckMadeGeometry(const TReadState& st, const TObjektList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const TObjekt& p = *list[i];
    auto check = [&](const TObjekt& o) {
      for (const TFloatPoint pt : o.Points) {
        if (Within(pt.X) && Within(pt.Y)) continue;
        st.Fail(st.Offset(), "object " + std::to_string(i) + " built on reading reaches (" +
                                 Num(pt.X) + ", " + Num(pt.Y) + "), allowed -1e8..1e8");
      }
    };
    check(p);
    for (const auto& s : p.Strokes) check(*s);
  }
}

void CheckPlatine(const TReadState& st, size_t offset, const TPlatine& b) {
  if (b.Width < 1 || b.Height < 1)
    st.Fail(offset + 4, "board size " + std::to_string(b.Width) + " x " + std::to_string(b.Height) +
                            ", allowed 1..1e8");
  CheckMagnitude(st, offset + 4, "board width", b.Width);
  CheckMagnitude(st, offset + 8, "board height", b.Height);
  // Written as a negated range so that NaN is refused as well; the zoom test below works the same
  // way.
  if (!(b.GridPitch > 0 && b.GridPitch <= MaxFileCoordinate))
    st.Fail(offset, "grid pitch " + Num(b.GridPitch) + ", allowed above 0 up to 1e8");
  if (!(b.Zoom > 0 && b.Zoom <= 1000.0))
    st.Fail(offset, "zoom " + Num(b.Zoom) + ", allowed above 0 up to 1000");
  if (!IsValidLayer(uint8_t(b.ActiveLayer)))
    st.Fail(offset, "active layer " + std::to_string(b.ActiveLayer) + ", allowed 1..7");
  CheckMagnitude(st, offset, "origin x", b.OriginX);
  CheckMagnitude(st, offset, "origin y", b.OriginY);
}

TObjektPtr NewReadObjekt() {
  TObjektPtr p = NewObjekt();
  p->Selected = false;
  p->Closed = true;
  return p;
}

void ReadFloatPoints(TReadState& st, TObjekt& p, int32_t count, size_t countOffset, float scale) {
  const size_t off = st.Offset();
  // The count is checked before anything is taken or resized. A negative one would otherwise turn
  // into an enormous size_t.
  st.CheckCount("point count", count, 8, countOffset);
  const std::byte* b = st.Take(size_t(count) * 8);
  p.Points.resize(size_t(count));
  TFloatPoint* out = p.Points.data();
  bool sane = true;
  for (int32_t i = 0; i < count; ++i, b += 8) {
    float x = LeF32(b), y = LeF32(b + 4);
    if (scale != 1.0f) {
      // The product is formed in double and rounded to float once, which keeps the error of a unit
      // conversion as small as possible.
      x = float(double(x) * scale);
      y = float(double(y) * scale);
    }
    // The result is accumulated without leaving the loop, as good files need all points anyway.
    // Only if one of them failed does CheckPoints go through them again to name it.
    sane &= Within(x);
    sane &= Within(y);
    out[i] = {x, y};
  }
  if (!sane) CheckPoints(st, off, p.Points);
}

// Links are stored as list indices and become plain pointers into the list, so its objects must
// already be there and must outlive the links. An index outside the list is dropped without an
// error.
void ReadLinkList(TReadState& st, TObjektList& list, TObjekt& p) {
  const int32_t k = st.Count("link count", 4);
  const std::byte* b = st.Take(size_t(k) * 4);
  p.Links.reserve(size_t(k));
  for (int32_t i = 0; i < k; ++i) {
    const int32_t index = LeI32(b + 4 * i);
    if (index >= 0 && size_t(index) < list.size()) p.Links.push_back(list[size_t(index)].get());
  }
}

// The file holds one pair of indices for each autorouted track, in list order, and nothing for
// other objects. Skipping or reordering tracks before this runs would assign the pairs wrongly. An
// index outside the list becomes a null end.
void ReadTrackLinks(TReadState& st, TObjektList& list) {
  auto at = [&](int32_t index) -> TObjekt* {
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    TObjekt& p = *list[i];
    if (p.Kind != TRACK || !p.Autorouted) continue;
    st.Object = int(i);
    const std::byte* b = st.Take(8);
    p.RouteStart = at(LeI32(b));
    p.RouteEnd = at(LeI32(b + 4));
  }
  st.Object = -1;
}

// Sets the marker as well, so an object that was reset counts as valid and is not reset a second
// time.
void ResetThermalDefaults(TObjekt& p) {
  p.SpokeWidth = 100;
  p.Spokes = 85;
  p.ThermalMarker = ThermalMarkerValid;
  p.Thermal = false;
}

// The pass over a whole list; ReadObjektV6 applies the same rule to each pad as it is read.
void ApplyThermalMarkerRule(TObjektList& list) {
  for (auto& p : list)
    if (IsPadKind(*p) && p->ThermalMarker != ThermalMarkerValid) ResetThermalDefaults(*p);
}

// Copies the values as stored; scaling of old units is left to ReadPlatineRecord. The record must
// have at least 499 bytes, as the last field read is at offset 498.
void DecodePlatine(const std::byte* r, TPlatine& b) {
  b.Width = LeI32(r + 4);
  b.Height = LeI32(r + 8);
  for (size_t i = 0; i < 7; ++i) b.AutoGroundPlane[i] = LeU8(r + 12 + i);
  b.GridPitch = LeF64(r + 19);
  b.Zoom = LeF64(r + 27);
  b.ScrollX = LeI32(r + 35);
  b.ScrollY = LeI32(r + 39);
  b.ActiveLayer = LeU8(r + 43);
  for (size_t i = 0; i < 7; ++i) b.LayerVisible[i] = LeU8(r + 47 + i);
  b.Vorlage1Shown = LeU8(r + 54);
  b.Vorlage2Shown = LeU8(r + 55);
  // The length byte is clipped to the capacity, so a bad one can't pull in bytes of the next
  // field. ReadPlatineRecord has already refused such a length with a message.
  b.Vorlage1File.assign(reinterpret_cast<const char*>(r + 57), std::min<size_t>(LeU8(r + 56), 200));
  b.Vorlage2File.assign(reinterpret_cast<const char*>(r + 258), std::min<size_t>(LeU8(r + 257), 200));
  b.Vorlage1Dpi = LeI32(r + 458);
  b.Vorlage2Dpi = LeI32(r + 462);
  b.Vorlage1OffsetX = LeI32(r + 466);
  b.Vorlage2OffsetX = LeI32(r + 470);
  b.Vorlage1OffsetY = LeI32(r + 474);
  b.Vorlage2OffsetY = LeI32(r + 478);
  b.Vorlage1Color = LeU32(r + 482);
  b.Vorlage2Color = LeU32(r + 486);
  b.OriginX = LeI32(r + 490);
  b.OriginY = LeI32(r + 494);
  b.InnerLayers = LeU8(r + 498);
}

// ---------------------------------------------------------------- version 6

void StartObjektRun(TObjektRun& run) {
  TListFacts& facts = run.Facts;
  facts = TListFacts{};
  // These are starting values for running results. Cleanup and TrueType begin false because any
  // single object may switch them on; the other two begin true because ReadObjektV6 does that work
  // for each object.
  facts.NeedsCleanup = false;
  facts.PadsNormalized = true;
  facts.HasTrueType = false;
  facts.OrphansGathered = true;
  // One slot for each value of the 16-bit component number, so it can index the table without a
  // range check.
  facts.HasMember.assign(65536, false);
}

// A record carries no total length: each part determines where the next one starts, so the reads
// must stay in file order. Kind, and the flags telling a component name apart, must be decoded
// before the choice of points, strokes or extras.
TObjektPtr ReadObjektV6(TReadState& st, int32_t i, TObjektRun& run) {
  // The repairs that look at one object at a time are done while it is at
  // hand; what the list-wide ones need is gathered on the way.
  TListFacts& facts = run.Facts;
  // Set before the first read, so that any error within this record names the object.
  st.Object = i;
  const size_t off = st.Offset();
  TObjektPtr p = NewReadObjekt();
  DecodeHeadV6(st.Take(ObjektHeadSize), *p);
  if (!HeadLooksSane(*p)) CheckObjektHead(st, off, *p);
  p->Text = st.StreamString("text");
  p->Name = st.StreamString("name");
  const int32_t groups = st.Count("group count", 4);
  if (groups > 0) {
    const std::byte* g = st.Take(size_t(groups) * 4);
    p->Groups.resize(size_t(groups));
    for (int32_t j = 0; j < groups; ++j) p->Groups[size_t(j)] = LeI32(g + 4 * j);
  }
  const bool isLabel = p->Kind == TEXT && (IsBauteilName(*p) || IsBauteilValue(*p));
  switch (p->Kind) {
    case PAD:
    case SMDPAD:
    case ZONE:
    case TRACK: {
      // A mask-only zone counts one point more than it carries.
      const size_t countOffset = st.Offset();
      const int32_t count = st.I32();
      // A mask-only zone with a stored count of 5 is followed by 4 points. Reading 5 would swallow
      // the start of the next record and shift everything after it.
      ReadFloatPoints(st, *p, p->Kind == ZONE && IsMaskOnlyZone(*p) ? count - 1 : count,
                      countOffset, 1.0f);
      break;
    }
    case TEXT: ReadStrokesV6(st, *p); break;
    default: break;
  }
  if (p->Kind == TEXT && IsBauteilName(*p)) ReadComponentExtras(st, *p);
  if (IsPadKind(*p)) {
    // The point count is checked first, then stale thermal values are replaced, and only then are
    // the pad's settings normalized, so normalization works on a complete pad with valid values.
    CheckObjektPoints(st, off, *p);
    if (p->ThermalMarker != ThermalMarkerValid) ResetThermalDefaults(*p);
    NormalizePadSettingsOf(*p);
    run.Pads.push_back(uint32_t(i));
  } else if (p->Kind == TRACK && p->Autorouted) {
    run.Routed.push_back(uint32_t(i));
  } else if (p->Kind == CIRCLE) {
    // The head check has already refused negative angles, so the scaling starts from values of
    // zero or more.
    ScaleOldArcAnglesOf(*p);
  }
  p->Mark = 0;  // the orphan test starts from clear marks
  // A label does not vouch for its own component. If the only objects numbered 12 are labels, slot
  // 12 stays false and they count as orphans. Objects numbered 0 belong to no component.
  if (isLabel) {
    facts.Labels.push_back(p.get());
  } else if (p->BauteilNr != 0) {
    facts.HasMember[p->BauteilNr] = true;
  }
  facts.HasTrueType |= p->Kind == TTFTEXT;
  facts.NeedsCleanup |= NeedsCleanup(*p);
  return p;
}

}  // namespace projectfile

// ---------------------------------------------------------------- public

using namespace projectfile;

// The message reads like "demo, byte 1022: board 0: object 5: layer 9, allowed ...", with parts at
// -1 left out. The base class is initialised before the members, so file and message are still
// intact when the text is built.
TReadError::TReadError(std::string file, std::size_t offset, int boardIndex, int objectIndex,
                       std::string message)
    : std::runtime_error(BaseName(file) + ", byte " + std::to_string(offset) + ": " +
                         (boardIndex >= 0 ? "board " + std::to_string(boardIndex) + ": " : "") +
                         (objectIndex >= 0 ? "object " + std::to_string(objectIndex) + ": " : "") +
                         message),
      File(std::move(file)),
      Offset(offset),
      BoardIndex(boardIndex),
      ObjectIndex(objectIndex),
      Message(std::move(message)) {}

TFileVersionResult CheckFileVersion(std::span<const std::byte> firstBytes) {
  if (firstBytes.size() < 4) return {TFileCheck::TooShort, -1};
  // The difference is taken in 64 bits, so a smaller header value turns negative instead of
  // wrapping. 0xFFAA3306 gives 6 and is accepted, 7 to 11 count as newer, and 12 or more is not a
  // project file.
  const int64_t d = int64_t(LeU32(firstBytes.data())) - int64_t(FileMagic);
  if (d < 0 || d >= 12) return {TFileCheck::NotProjectFile, -1};
  if (d > FileVersion) return {TFileCheck::NewerVersion, int(d)};
  return {TFileCheck::Accepted, int(d)};
}

TFileVersionResult CheckFileVersionOfFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {TFileCheck::CannotOpen, -1};
  // A file shorter than four bytes just yields a shorter array, which CheckFileVersion reports as
  // TooShort.
  const QByteArray head = file.read(4);
  return CheckFileVersion(std::as_bytes(std::span(head.constData(), size_t(head.size()))));
}

// Any language other than 1 or 2 gets German. For Accepted the title is filled in but the text
// stays empty.
TMessageText FileVersionMessage(const TFileVersionResult& result, const QString& fileName,
                                int language) {
  const QString file = FileNameOnly(fileName);
  const QString d = QString::number(result.Version);
  TMessageText m;
  m.Title = language == 2 ? "Ouvrir" : language == 1 ? "Open" : QString::fromUtf8("Öffnen");
  switch (result.Result) {
    case TFileCheck::Accepted: break;
    case TFileCheck::NotProjectFile:
      m.Text = language == 2   ? QString::fromUtf8("\"%1\" n´est pas un fichier Korvane.").arg(file)
               : language == 1 ? QString("\"%1\" is not a Korvane file.").arg(file)
                               : QString("\"%1\" ist keine Korvane-Datei.").arg(file);
      break;
    case TFileCheck::NewerVersion:
      // Both values go into a single arg call, which replaces the two markers in one pass. With
      // chained calls, a file name containing %2 would have the version number inserted into it.
      m.Text = language == 2
                   ? QString::fromUtf8("\"%1\" a été crée avec une version plus récente de Korvane "
                                       "(Version %2).\rVotre version de Korvane n’est pas capable "
                                       "d’ouvrir ce fichier.")
                         .arg(file, d)
               : language == 1
                   ? QString("\"%1\" was created with a newer version of Korvane (Version %2).\r"
                             "Your version of Korvane is not able to open this file.")
                         .arg(file, d)
                   : QString::fromUtf8("\"%1\" wurde mit einer neueren Version von Korvane erstellt "
                                       "(Version %2).\rIhre Version von Korvane kann diese Datei "
                                       "nicht öffnen.")
                         .arg(file, d);
      break;
    case TFileCheck::TooShort:
    case TFileCheck::CannotOpen:
      m.Text = language == 2   ? QString::fromUtf8("Impossible de lire \"%1\".").arg(file)
               : language == 1 ? QString("\"%1\" can not be read.").arg(file)
                               : QString("\"%1\" kann nicht gelesen werden.").arg(file);
      break;
  }
  return m;
}

// Runs in two phases. First all boards are parsed into a local project; then repairs that need a
// whole list run on each board. An error in either phase throws and discards the local project, so
// the caller sees nothing half done.
TProjekt ReadProjectBytes(const TContext& ctx, std::span<const std::byte> data,
                          const std::string& fileName, const TLoadOptions& options,
                          TLoadResult* result) {
  const TFileVersionResult check = CheckFileVersion(data);
  if (check.Result != TFileCheck::Accepted) {
    const std::string head = check.Result == TFileCheck::TooShort
                                 ? "file of " + std::to_string(data.size()) + " bytes, allowed 4 or more"
                                 : "header is not a project file of version 0..6";
    throw TReadError(fileName, 0, -1, -1, head);
  }
  TReadState st(data, fileName, check.Version);
  st.Take(4);
  TProjekt out;
  std::vector<TListFacts> facts;
  if (st.Version <= 2) {
    facts.emplace_back();
    ReadSingleBoard(st, out, options);
  } else {
    const size_t recordSize =
        st.Version == 3 ? PlatineSizeV3 : st.Version == 4 ? PlatineSizeV4 : PlatineRecordSize;
    const size_t off = st.Offset();
    // Each board needs at least its 31-byte name field, its record and a four-byte object count.
    // The check against that minimum comes before facts is sized from n.
    const int32_t n = st.Count("board count", BoardNameCapacity + 1 + recordSize + 4);
    if (n == 0) st.Fail(off, "board count 0, allowed 1 or more");
    facts.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      st.Board = i;
      ReadBoardEntry(st, out, facts[size_t(i)]);    }
    st.Board = -1;
    // Taken over unchecked; LoadBoardData falls back to the first board if the index is out of
    // range.
    out.BoardIndex = st.I32();
    if (st.Version == 3) {
      st.Take(8);  // an old origin that was never applied
    } else {
      ReadProjektInfo(st, out.Info);
    }
  }
  for (size_t i = 0; i < out.BoardList.size(); ++i) {
    TBoard& board = *out.BoardList[i];
    TListFacts& f = facts[i];
    TObjektList& list = board.Platine.ObjektList;
    if (!f.PadsNormalized) NormalizePadSettings(list);
    if (f.HasTrueType) {
      // The conversion gets a copy of the context with this board's own active layer, so the
      // caller's context stays unchanged.
      TContext boardCtx = ctx;
      boardCtx.ActiveLayer = uint8_t(board.Platine.ActiveLayer);
      ConvertOldTexts(boardCtx, list, options.ScreenDpi);
      f.OrphansGathered = false;  // a converted text leaves its component
      st.Board = int(i);
      CheckMadeGeometry(st, list);
      st.Board = -1;
    }
    // Labels holds plain pointers into this list, so the quick removal is allowed only if nothing
    // has deleted or regrouped objects since they were gathered. Otherwise RemoveOrphanParts works
    // from the list itself. Either way this comes last, after the steps that can orphan a label.
    if (f.OrphansGathered) {
      RemoveOrphanLabels(list, f.Labels, f.HasMember);
    } else {
      RemoveOrphanParts(list);
    }
  }
  // Filled in only after everything has succeeded, so a refused file leaves the caller's result as
  // it was. FirstNew is set by LoadBoardData, which knows the open boards.
  if (result != nullptr) {
    result->Version = st.Version;
    result->ShowLayerSwapNotice = st.Version < 4;
    result->ZoomToWholeBoard = st.Version <= 2;
  }
  return out;
}

TLoadResult LoadBoardData(TContext& ctx, TProjekt& projekt, std::span<const std::byte> data,
                          const std::string& fileName, const TLoadOptions& options,
                          const TBoardHooks& hooks) {
  TLoadResult result;
  // Everything that can refuse the file happens in this call, before the open project is touched.
  // Clearing boards any earlier would lose them to a damaged file.
  TProjekt loaded = ReadProjectBytes(ctx, data, fileName, options, &result);
  // From here on nothing can refuse the file.
  TScopedValue<bool> paintLock(ctx.PaintLocked, true);
  const bool append = options.AppendBoardsOnLoad;
  if (!append) {
    ctx.AutoGroundPlane.fill(false);
    projekt.BoardList.clear();
    projekt.BoardIndex = -1;
  } else if (projekt.BoardIndex >= 0 && projekt.BoardIndex < int(projekt.BoardList.size())) {
    // Appending makes another board current, so the working state of the present one is first
    // written back to its record.
    StoreBoardState(ctx, projekt, hooks);
  }
  result.FirstNew = int(projekt.BoardList.size());
  for (auto& board : loaded.BoardList) projekt.BoardList.push_back(std::move(board));
  // No board counts as current while the list changes hands; SelectBoard then makes the chosen one
  // current.
  projekt.BoardIndex = -1;
  if (!append) {
    projekt.Info = std::move(loaded.Info);
    const int stored = loaded.BoardIndex;
    // The stored index comes straight from the file: with 3 boards, a stored 7 or -1 selects board
    // 0.
    SelectBoard(ctx, projekt, stored >= 0 && stored < int(projekt.BoardList.size()) ? stored : 0,
                hooks);
  } else {
    SelectBoard(ctx, projekt, int(projekt.BoardList.size()) - 1, hooks);
  }
  for (auto& board : projekt.BoardList) {
    // Applies to the open boards as well as the new ones: the visibility of these two layers
    // follows the board's InnerLayers switch, whatever the record said.
    board->Platine.LayerVisible[4] = board->Platine.InnerLayers;
    board->Platine.LayerVisible[5] = board->Platine.InnerLayers;
  }
  if (TObjektList* current = CurrentObjektList(projekt)) RenumberGroups(*current, true);
  projekt.BoardModified = append;
  // The file's own boards were converted while reading; the open ones too.
  if (append) {
    // FirstNew was the board count before the append, so the loop covers exactly the boards that
    // were already open. Each is converted with its own active layer, and orphans are removed
    // afterwards, as in ReadProjectBytes.
    for (int i = 0; i < result.FirstNew; ++i) {
      TPlatine& b = projekt.BoardList[size_t(i)]->Platine;
      TContext boardCtx = ctx;
      boardCtx.ActiveLayer = uint8_t(b.ActiveLayer);
      ConvertOldTexts(boardCtx, b.ObjektList, options.ScreenDpi);
      RemoveOrphanParts(b.ObjektList);
    }
  }
  return result;
}

TLoadResult LoadBoardFile(TContext& ctx, TProjekt& projekt, const QString& fileName,
                          const TLoadOptions& options, const TBoardHooks& hooks) {
  // Failures to open or read are thrown as TReadError too, at offset 0 and without board or
  // object, so callers handle one kind of error. Both happen before the project is touched.
  const std::string name = fileName.toStdString();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw TReadError(name, 0, -1, -1, "cannot open the file: " + file.errorString().toStdString());
  // Read, not mapped: a mapped file that shrinks or whose network share goes
  // away kills the process (SIGBUS) and with it the user's unsaved boards.
  TFileBuffer buffer;
  if (!buffer.ReadAll(file) || file.error() != QFileDevice::NoError)
    throw TReadError(name, 0, -1, -1, "cannot read the file: " + file.errorString().toStdString());
  return LoadBoardData(ctx, projekt, buffer.Bytes(), name, options, hooks);
}

// The exception's text, with file name, byte and place, is inserted unchanged, so that part is in
// English in all three languages.
TMessageText ReadErrorMessage(const TReadError& error, int language) {
  const QString what = QString::fromStdString(error.what());
  switch (language) {
    case 1: return {"Open", QString("The file is damaged and was not opened.\r%1").arg(what)};
    case 2:
      return {"Ouvrir",
              QString::fromUtf8("Le fichier est endommagé et n´a pas été ouvert.\r%1").arg(what)};
    default:
      return {QString::fromUtf8("Öffnen"),
              QString::fromUtf8("Die Datei ist beschädigt und wurde nicht geöffnet.\r%1").arg(what)};
  }
}
