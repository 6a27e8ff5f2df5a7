#pragma once
// Pieces shared by the readers of the current and the old project file
// versions: the checked cursor with its error reporting, little-endian
// decoding of raw heads, field checks, and the per-version list readers.

#include <QByteArray>
#include <QFile>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/objekt.h"
#include "model/project_file.h"
#include "model/stream_string.h"

namespace projectfile {

inline uint16_t LeU16(const std::byte* p) { return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)); }
inline int16_t LeI16(const std::byte* p) { return int16_t(LeU16(p)); }
inline uint32_t LeU32(const std::byte* p) {
  return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8) |
         (uint32_t(uint8_t(p[2])) << 16) | (uint32_t(uint8_t(p[3])) << 24);
}
inline int32_t LeI32(const std::byte* p) { return int32_t(LeU32(p)); }
inline float LeF32(const std::byte* p) { return std::bit_cast<float>(LeU32(p)); }
inline double LeF64(const std::byte* p) {
  return std::bit_cast<double>(uint64_t(LeU32(p)) | (uint64_t(LeU32(p + 4)) << 32));
}
inline uint8_t LeU8(const std::byte* p) { return uint8_t(p[0]); }

// Sizes of the records and heads of every version.
inline constexpr size_t HeadSizeV2 = 49;
inline constexpr size_t HeadSizeV3 = 74;
inline constexpr size_t HeadSizeV4 = 75;
inline constexpr size_t HeadSizeV5 = 77;
inline constexpr size_t PlatineSizeV3 = 482;
inline constexpr size_t PlatineSizeV4 = 490;

// The cursor of one read, with what is needed to say where a fault lies.
class TReadState {
 public:
  TReadState(std::span<const std::byte> data, std::string file, int version)
      : File(std::move(file)), Version(version), data_(data) {}

  std::string File;
  int Version;
  int Board = -1;   // board being read
  int Object = -1;  // object being read, in file order

  [[noreturn]] void Fail(size_t offset, const std::string& message) const;
  [[noreturn]] void Fail(const std::string& message) const { Fail(pos_, message); }

  size_t Offset() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  std::span<const std::byte> Data() const { return data_; }
  // pos no further than the end of the data.
  void Seek(size_t pos) { pos_ = pos; }
  // n bytes at the cursor, which moves past them.
  const std::byte* Take(size_t n) {
    if (n > Remaining()) Truncated(n);
    const std::byte* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  int32_t I32() { return LeI32(Take(4)); }
  // A count of items that take at least bytesEach bytes each: negative counts
  // and counts the rest of the file cannot hold are refused before anything is
  // allocated for them.
  int32_t Count(const char* what, size_t bytesEach) {
    const size_t off = pos_;
    return CheckCount(what, I32(), bytesEach, off);
  }
  int32_t Count16(const char* what, size_t bytesEach) {
    const size_t off = pos_;
    return CheckCount(what, LeI16(Take(2)), bytesEach, off);
  }
  // n read at offset.
  int32_t CheckCount(const char* what, int32_t n, size_t bytesEach, size_t offset) {
    if (n < 0 || (bytesEach > 0 && size_t(n) > Remaining() / bytesEach)) BadCount(what, n, bytesEach, offset);
    return n;
  }
  std::string StreamString(const char* what);
  std::string ShortString(const char* what, size_t capacity);

 private:
  [[noreturn]] void Truncated(size_t n) const;
  [[noreturn]] void BadCount(const char* what, int32_t n, size_t bytesEach, size_t offset) const;
  std::span<const std::byte> data_;
  size_t pos_ = 0;
};

// The whole file in anonymous memory, not a mapping of the file, so that a
// file that shrinks meanwhile cannot fault the process.
class TFileBuffer {
 public:
  TFileBuffer() = default;
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;
  ~TFileBuffer();

  // False on a read error. A file that changes size while being read is read
  // to its end, as readAll would.
  bool ReadAll(QFile& file);
  std::span<const std::byte> Bytes() const;

 private:
  void* map_ = nullptr;
  size_t mapSize_ = 0;
  size_t used_ = 0;
  QByteArray rest_;
};

// What a list reader learned on its way through the list, so that whole-list
// repairs with nothing to do can be left out. The defaults ask for all of them.
struct TListFacts {
  bool NeedsCleanup = true;
  bool PadsNormalized = false;
  bool HasTrueType = true;
  // Labels and HasMember are complete and every Mark is clear.
  bool OrphansGathered = false;
  std::vector<TObjekt*> Labels;
  std::vector<bool> HasMember;
};

// What reading a run of version-6 objects gathers: the list facts and, in
// file order, the indices of the pads (whose links follow the list) and of
// the autorouted tracks (whose ends follow the links).
struct TObjektRun {
  TListFacts Facts;
  std::vector<uint32_t> Pads;
  std::vector<uint32_t> Routed;
};
// A run starts with Facts as ReadObjektListV6 leaves them for an empty list.
void StartObjektRun(TObjektRun& run);

// Field checks; each refuses with the field, its value and what is allowed.
void CheckCoordinate(const TReadState& st, size_t offset, const char* field, double v);
void CheckPoints(const TReadState& st, size_t offset, std::span<const TFloatPoint> points);
// The head of a top-level object after its conversion, before its lists are read.
void CheckObjektHead(const TReadState& st, size_t offset, const TObjekt& p);
// Kind-dependent checks once the object's points are there (versions 5 and 6).
void CheckObjektPoints(const TReadState& st, size_t offset, const TObjekt& p);
void CheckStrokeHead(const TReadState& st, size_t offset, const TObjekt& s);
void CheckPlatine(const TReadState& st, size_t offset, const TPlatine& b);
// Outlines and texts the reader built itself must still be readable when written.
void CheckMadeGeometry(const TReadState& st, const TObjektList& list);

// Every new object from the reader: fresh lists, unselected, closed.
TObjektPtr NewReadObjekt();
// Points of a count read at countOffset: Single pairs times scale.
void ReadFloatPoints(TReadState& st, TObjekt& p, int32_t count, size_t countOffset, float scale);
// Points of a count read at countOffset: Int32 pairs (Int16 when narrow) times 100.
void ReadIntPoints(TReadState& st, TObjekt& p, int32_t count, size_t countOffset, bool narrow);
// Adds the objects named by k indices to p's links; out-of-range indices are skipped.
void ReadLinkList(TReadState& st, TObjektList& list, TObjekt& p);
void ReadTrackLinks(TReadState& st, TObjektList& list);
// Pads and SMD pads whose thermal fields were never set get the defaults.
void ResetThermalDefaults(TObjekt& p);
// The thermal rule of versions 5 and 6 for the whole list.
void ApplyThermalMarkerRule(TObjektList& list);

// The readers of one board's object list, with its link sections.
void ReadObjektListV2(TReadState& st, TObjektList& list);  // file versions 0..2
void ReadObjektListV3(TReadState& st, TObjektList& list);
void ReadObjektListV4(TReadState& st, TObjektList& list);
void ReadObjektListV5(TReadState& st, TObjektList& list);
void ReadObjektListV6(TReadState& st, TObjektList& list, TListFacts& facts);
// One version-6 object, the index-th of its list, with the repairs that need
// only itself; what the list-wide ones need goes into run.
TObjektPtr ReadObjektV6(TReadState& st, int32_t index, TObjektRun& run);

// Old heads to current objects; each ends with ScaleOldObjekt.
void ConvertObjektV2(const std::byte* head, TObjekt& p);
void ConvertObjektV3(const std::byte* head, TObjekt& p);
void ConvertObjektV4(const std::byte* head, TObjekt& p);
void ConvertObjektV5(const std::byte* head, TObjekt& p);
// 10 um to 0.1 um, with absurd values set to 0 first.
void ScaleOldObjekt(TObjekt& p);
// Old board records; the units are converted by the caller.
void ConvertPlatineV3(const std::byte* record, TPlatine& b);
void ConvertPlatineV4(const std::byte* record, TPlatine& b);
// The version-6 record layout (also version 5, in old units).
void DecodePlatine(const std::byte* record, TPlatine& b);

}  // namespace projectfile
