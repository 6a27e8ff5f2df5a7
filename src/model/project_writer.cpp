// The version-6 writer. Every field goes out explicitly, little-endian; the
// list references of the old in-memory layout are written as 0.

#include <QSaveFile>
#if defined(__linux__)
#include <fcntl.h>
#endif
#include <algorithm>
#include <bit>
#include <functional>

#include "model/board_list.h"
#include "model/objekt_geometry.h"
#include "model/project_file.h"
#include "model/repairs.h"
#include "model/selection.h"

namespace {

// A byte cursor into a buffer that has already been sized.
struct TPut {
  std::byte* p;
  void U8(uint8_t v) { *p++ = std::byte(v); }
  void U32(uint32_t v) {
    p[0] = std::byte(v);
    p[1] = std::byte(v >> 8);
    p[2] = std::byte(v >> 16);
    p[3] = std::byte(v >> 24);
    p += 4;
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void F64(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    U32(uint32_t(bits));
    U32(uint32_t(bits >> 32));
  }
  // A ShortString[capacity]: length byte, then capacity bytes zero-filled.
  void ShortString(const std::string& s, size_t capacity) {
    const size_t n = std::min(s.size(), capacity);
    U8(uint8_t(n));
    std::copy_n(reinterpret_cast<const std::byte*>(s.data()), n, p);
    std::fill(p + n, p + capacity, std::byte{0});
    p += capacity;
  }
  void Zero(size_t n) {
    std::fill_n(p, n, std::byte{0});
    p += n;
  }
  template <size_t N>
  void Raw(const std::array<uint8_t, N>& a) {
    for (uint8_t b : a) U8(b);
  }
};

// The writer's output: a buffer handed to a sink whenever it fills, so a large
// project passes through a small, cache-warm buffer on its way to the file.
// Without a sink everything stays in the buffer.
class TOut {
 public:
  using TSink = std::function<bool(const std::byte*, size_t)>;
  explicit TOut(TSink sink = {}) : sink_(std::move(sink)) { buf_.resize(sink_ ? 1 << 20 : 1 << 12); }

  // A cursor with at least n bytes of room; Advance(cursor) takes what was written.
  TPut Room(size_t n) {
    if (used_ + n > buf_.size()) {
      if (sink_) {
        Flush();
        if (n > buf_.size()) buf_.resize(n);
      } else {
        buf_.resize(std::max(buf_.size() * 2, used_ + n));
      }
    }
    return TPut{buf_.data() + used_};
  }
  void Advance(const TPut& put) { used_ = size_t(put.p - buf_.data()); }

  bool Finish() {
    Flush();
    return ok_;
  }
  std::vector<std::byte> Take() {
    buf_.resize(used_);
    return std::move(buf_);
  }

 private:
  void Flush() {
    if (used_ > 0 && ok_) ok_ = sink_(buf_.data(), used_);
    used_ = 0;
  }
  TSink sink_;
  std::vector<std::byte> buf_;
  size_t used_ = 0;
  bool ok_ = true;
};

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The fields written lie in the first five cache lines of a record.
void PrefetchRecord(const TObjekt* p) {
  const char* c = reinterpret_cast<const char*>(p);
  for (size_t at = 0; at < 320 && at < sizeof(TObjekt); at += 64) Prefetch(c + at);
}

void PrefetchLists(const TObjekt& p) {
  if (!p.Points.empty()) Prefetch(p.Points.data());
  if (!p.Groups.empty()) Prefetch(p.Groups.data());
  if (p.Strokes.empty()) return;
  Prefetch(p.Strokes.data());
  for (size_t k = 0; k < p.Strokes.size() && k < 8; ++k) PrefetchRecord(p.Strokes[k].get());
}

void PrefetchStrokePoints(const TObjekt& p) {
  for (size_t k = 0; k < p.Strokes.size() && k < 8; ++k)
    if (!p.Strokes[k]->Points.empty()) Prefetch(p.Strokes[k]->Points.data());
}

// Stores at a fixed place; a local pointer keeps the compiler from reloading the
// cursor after every byte (a std::byte store may alias anything).
inline void St8(std::byte* d, uint8_t v) { d[0] = std::byte(v); }
inline void St16(std::byte* d, uint16_t v) {
  d[0] = std::byte(v);
  d[1] = std::byte(v >> 8);
}
inline void St32(std::byte* d, uint32_t v) {
  d[0] = std::byte(v);
  d[1] = std::byte(v >> 8);
  d[2] = std::byte(v >> 16);
  d[3] = std::byte(v >> 24);
}
inline void StF32(std::byte* d, float v) { St32(d, std::bit_cast<uint32_t>(v)); }
template <size_t N>
inline void StRaw(std::byte* d, const std::array<uint8_t, N>& a) {
  for (size_t i = 0; i < N; ++i) d[i] = std::byte(a[i]);
}

void PutHead(TPut& h, const TObjekt& o) {
  std::byte* d = h.p;
  St8(d + 0, o.Kind);
  StF32(d + 1, o.Pos.X);
  StF32(d + 5, o.Pos.Y);
  StF32(d + 9, o.Size.X);
  StF32(d + 13, o.Size.Y);
  St32(d + 17, uint32_t(o.Width));
  St8(d + 21, o.Selected);
  St8(d + 22, o.Layer);
  St8(d + 23, o.Form);
  St32(d + 24, 0);  // Points
  St16(d + 28, o.BauteilNr);
  St8(d + 30, o.Mark);
  St32(d + 31, uint32_t(o.Spokes));
  St32(d + 35, 0);  // Groups
  St8(d + 39, o.Reserved1);
  St8(d + 40, o.Fill);
  St32(d + 41, uint32_t(o.Clearance));
  St32(d + 45, 0);  // Links
  St8(d + 49, o.Autorouted);
  St8(d + 50, o.Thermal);
  St8(d + 51, o.HatchAuto);
  St8(d + 52, o.Cutout);
  St32(d + 53, uint32_t(o.SpokeWidth));
  St8(d + 57, o.Via);
  St8(d + 58, o.SolderMask);
  StRaw(d + 59, o.Reserved2);
  St32(d + 62, uint32_t(o.ThermalMarker));
  StRaw(d + 66, o.Reserved3);
  St8(d + 74, o.MaskOnly);
  StRaw(d + 75, o.Reserved4);
  h.p = d + ObjektHeadSize;
}

void PutPoints(TPut& out, std::span<const TFloatPoint> points) {
  std::byte* d = out.p;
  for (const TFloatPoint& pt : points) {
    StF32(d, pt.X);
    StF32(d + 4, pt.Y);
    d += 8;
  }
  out.p = d;
}

size_t StreamStringSize(const std::string& s) {
  return 4 + std::min<size_t>(s.size(), MaxStreamStringLength);
}

// As WriteStreamString, into a cursor with room.
void PutStreamString(TPut& out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), MaxStreamStringLength);
  out.I32(int32_t(n));
  std::copy_n(reinterpret_cast<const std::byte*>(s.data()), n, out.p);
  out.p += n;
}

bool HasPoints(const TObjekt& p) {
  return p.Kind == PAD || p.Kind == ZONE || p.Kind == TRACK || p.Kind == SMDPAD;
}

// One object record, in pieces whose sizes are known from what is at hand, so
// that a text's strokes are visited once.
void PutObjekt(TOut& out, const TObjekt& p) {
  const bool points = HasPoints(p);
  const bool text = p.Kind == TEXT;
  TPut o = out.Room(ObjektHeadSize + StreamStringSize(p.Text) + StreamStringSize(p.Name) + 4 +
                    4 * p.Groups.size() + (points ? 4 + 8 * p.Points.size() : 0) + (text ? 4 : 0));
  PutHead(o, p);
  PutStreamString(o, p.Text);
  PutStreamString(o, p.Name);
  o.I32(int32_t(p.Groups.size()));
  for (int32_t id : p.Groups) o.I32(id);
  if (points) {
    // Mask-only zones count one point more than they carry; readers rely on it.
    o.I32(int32_t(p.Points.size()) + (p.Kind == ZONE && IsMaskOnlyZone(p) ? 1 : 0));
    PutPoints(o, p.Points);
  } else if (text) {
    o.I32(int32_t(p.Strokes.size()));
  }
  out.Advance(o);
  if (!text) return;
  for (const auto& s : p.Strokes) {
    TPut so = out.Room(ObjektHeadSize + 4 + 8 * s->Points.size());
    PutHead(so, *s);
    so.I32(int32_t(s->Points.size()));
    PutPoints(so, s->Points);
    out.Advance(so);
  }
  if (!IsBauteilName(p)) return;
  TPut e = out.Room(17 + StreamStringSize(p.Package) + StreamStringSize(p.Comment) + 1);
  e.F32(p.PickOffset.X);
  e.F32(p.PickOffset.Y);
  e.U8(p.PickCenter);
  e.F64(p.PickRotation);
  PutStreamString(e, p.Package);
  PutStreamString(e, p.Comment);
  e.U8(p.PickPlace);
  out.Advance(e);
}

void PutPlatine(TPut& r, const TPlatine& b) {
  r.Zero(4);  // ObjektList
  r.I32(b.Width);
  r.I32(b.Height);
  r.Raw(b.AutoGroundPlane);
  r.F64(b.GridPitch);
  r.F64(b.Zoom);
  r.I32(b.ScrollX);
  r.I32(b.ScrollY);
  r.I32(b.ActiveLayer & 0xFF);
  r.Raw(b.LayerVisible);
  r.U8(b.Vorlage1Shown);
  r.U8(b.Vorlage2Shown);
  r.ShortString(b.Vorlage1File, TemplateFileCapacity);
  r.ShortString(b.Vorlage2File, TemplateFileCapacity);
  for (int32_t v : {b.Vorlage1Dpi, b.Vorlage2Dpi, b.Vorlage1OffsetX, b.Vorlage2OffsetX,
                    b.Vorlage1OffsetY, b.Vorlage2OffsetY})
    r.I32(v);
  r.U32(b.Vorlage1Color);
  r.U32(b.Vorlage2Color);
  r.I32(b.OriginX);
  r.I32(b.OriginY);
  r.U8(b.InnerLayers);
}

// Positions of a board's objects by address: an open-addressing table, built
// only when some link needs it. Objects allocated one after the other sit a few
// hundred bytes apart, so the address itself spreads them over the slots while
// keeping neighbours in the list near each other in the table.
class TIndexOf {
 public:
  explicit TIndexOf(const TObjektList& list) : list_(list) {}
  int32_t operator()(const TObjekt* p) {
    if (p == nullptr) return -1;
    if (slots_.empty()) Build();
    for (size_t i = Hash(p);; i = (i + 1) & mask_) {
      if (slots_[i].key == p) return slots_[i].index;
      if (slots_[i].key == nullptr) return -1;
    }
  }

 private:
  struct TSlot {
    const TObjekt* key = nullptr;
    int32_t index = -1;
  };
  size_t Hash(const TObjekt* p) const {
    const auto a = uint64_t(reinterpret_cast<uintptr_t>(p));
    return size_t((a >> 8) ^ (a >> 31)) & mask_;
  }
  void Build() {
    size_t size = 16;
    while (size < 2 * list_.size()) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (size_t k = 0; k < list_.size(); ++k) {
      size_t i = Hash(list_[k].get());
      while (slots_[i].key != nullptr) i = (i + 1) & mask_;
      slots_[i] = {list_[k].get(), int32_t(k)};
    }
  }
  const TObjektList& list_;
  std::vector<TSlot> slots_;
  size_t mask_ = 0;
};

void PutBoard(TOut& out, const TBoard& board) {
  const TObjektList& list = board.Platine.ObjektList;
  TPut h = out.Room(BoardNameCapacity + 1 + PlatineRecordSize + 4);
  h.ShortString(TrimBoardName(board.TabText), BoardNameCapacity);
  PutPlatine(h, board.Platine);
  h.I32(int32_t(list.size()));
  out.Advance(h);
  // The link sections follow all objects: their contents are noted while each
  // object is at hand, rather than fetching every pad again afterwards.
  std::vector<uint32_t> linkCounts;
  std::vector<const TObjekt*> targets;  // the pads' links, then the route ends
  std::vector<const TObjekt*> routeEnds;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // A large board is far beyond any cache and its objects lie all over the
    // heap: fetch records, then what they point to, some objects ahead.
    if (i + 16 < n) PrefetchRecord(list[i + 16].get());
    if (i + 8 < n) PrefetchLists(*list[i + 8]);
    if (i + 4 < n) PrefetchStrokePoints(*list[i + 4]);
    const TObjekt& p = *list[i];
    PutObjekt(out, p);
    if (IsPadKind(p)) {
      linkCounts.push_back(uint32_t(p.Links.size()));
      targets.insert(targets.end(), p.Links.begin(), p.Links.end());
    } else if (p.Kind == TRACK && p.Autorouted) {
      routeEnds.push_back(p.RouteStart);
      routeEnds.push_back(p.RouteEnd);
    }
  }
  TIndexOf indexOf(list);
  const TObjekt* const* next = targets.data();
  for (uint32_t k : linkCounts) {
    TPut o = out.Room(4 + 4 * size_t(k));
    o.I32(int32_t(k));
    for (uint32_t j = 0; j < k; ++j) o.I32(indexOf(*next++));
    out.Advance(o);
  }
  TPut o = out.Room(4 * routeEnds.size());
  for (const TObjekt* q : routeEnds) o.I32(indexOf(q));
  out.Advance(o);
}

void PutProjekt(TOut& out, const TProjekt& projekt) {
  TPut h = out.Room(8);
  h.U32(FileMagic + FileVersion);
  h.I32(int32_t(projekt.BoardList.size()));
  out.Advance(h);
  for (const auto& board : projekt.BoardList) PutBoard(out, *board);
  const TProjektInfo& info = projekt.Info;
  const size_t comment = std::min<size_t>(info.Comment.size(), ProjektCommentCapacity);
  TPut t = out.Room(4 + 3 * (ProjektInfoCapacity + 1) + 4 + comment);
  t.I32(projekt.BoardIndex);
  t.ShortString(info.Title, ProjektInfoCapacity);
  t.ShortString(info.Author, ProjektInfoCapacity);
  t.ShortString(info.Company, ProjektInfoCapacity);
  t.I32(int32_t(comment));
  std::copy_n(reinterpret_cast<const std::byte*>(info.Comment.data()), comment, t.p);
  t.p += comment;
  out.Advance(t);
}

// The commit waits until the file is on disk; starting the write-back of what
// is written while the rest is still being built leaves it less to wait for.
void StartWriteBack(QSaveFile& file, qint64& synced) {
#if defined(__linux__)
  constexpr qint64 Step = 16 << 20;
  const qint64 end = file.pos();
  if (end - synced < Step || !file.flush()) return;
  sync_file_range(file.handle(), synced, end - synced, SYNC_FILE_RANGE_WRITE);
  synced = end;
#else
  (void)file;
  (void)synced;
#endif
}

QString CannotWriteText(const QString& name, int language) {
  switch (language) {
    case 1: return QString("The file \"%1\" can not be written.").arg(name);
    case 2: return QString::fromUtf8("Le fichier \"%1\" n´a pas pu être sauvé.").arg(name);
    default: return QString("Die Datei \"%1\" kann nicht geschrieben werden.").arg(name);
  }
}

QString WriteFailedText(const QString& name, const QString& reason, int language) {
  switch (language) {
    case 1: return QString("Writing the file \"%1\" failed: %2").arg(name, reason);
    case 2: return QString::fromUtf8("L´écriture du fichier \"%1\" a échoué : %2").arg(name, reason);
    default:
      return QString::fromUtf8("Beim Schreiben der Datei \"%1\" ist ein Fehler aufgetreten: %2")
          .arg(name, reason);
  }
}

}  // namespace

void WriteObjekt(const TObjekt& p, TByteWriter& stream) {
  TOut out;
  PutObjekt(out, p);
  const std::vector<std::byte> bytes = out.Take();
  stream.PutBytes(bytes.data(), bytes.size());
}

std::vector<std::byte> ProjectFileBytes(const TProjekt& projekt) {
  TOut out;
  PutProjekt(out, projekt);
  return out.Take();
}

void PrepareProjectForSave(TContext& ctx, TProjekt& projekt, bool autoSaving,
                           const TBoardHooks& hooks) {
  if (projekt.BoardIndex < 0 || projekt.BoardIndex >= int(projekt.BoardList.size())) return;
  TObjektList& list = projekt.BoardList[size_t(projekt.BoardIndex)]->Platine.ObjektList;
  if (!autoSaving) CleanupObjects(list);
  RenumberGroups(list, true);
  StoreBoardState(ctx, projekt, hooks);
}

TSaveResult SaveBoardFile(TProjekt& projekt, const QString& fileName, bool autoSaving,
                          int language) {
  TSaveResult result;
  result.ErrorTitle = "Korvane";
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    result.ErrorText = CannotWriteText(fileName, language);
    return result;
  }
  qint64 synced = 0;
  TOut out([&file, &synced](const std::byte* data, size_t n) {
    if (file.write(reinterpret_cast<const char*>(data), qint64(n)) != qint64(n)) return false;
    StartWriteBack(file, synced);
    return true;
  });
  PutProjekt(out, projekt);
  // Until the commit the old file stays as it was.
  if (!out.Finish() || !file.commit()) {
    result.ErrorText = WriteFailedText(fileName, file.errorString(), language);
    file.cancelWriting();
    return result;
  }
  result.ErrorTitle.clear();
  result.Succeeded = true;
  if (!autoSaving) projekt.BoardModified = false;
  return result;
}
