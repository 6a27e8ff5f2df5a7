// The version-6 writer. Every field goes out explicitly, little-endian; the
// list references of the old in-memory layout are written as 0.

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <unordered_map>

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
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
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

// Grows the stream by n bytes and returns a cursor at the first of them.
TPut Reserve(TByteWriter& w, size_t n) {
  auto& bytes = w.Bytes();
  const size_t at = bytes.size();
  bytes.resize(at + n);
  return TPut{bytes.data() + at};
}

void PutHead(TByteWriter& w, const TObjekt& o) {
  TPut h = Reserve(w, ObjektHeadSize);
  h.U8(o.Kind);
  h.F32(o.Pos.X);
  h.F32(o.Pos.Y);
  h.F32(o.Size.X);
  h.F32(o.Size.Y);
  h.I32(o.Width);
  h.U8(o.Selected);
  h.U8(o.Layer);
  h.U8(o.Form);
  h.Zero(4);  // Points
  h.U16(o.BauteilNr);
  h.U8(o.Mark);
  h.I32(o.Spokes);
  h.Zero(4);  // Groups
  h.U8(o.Reserved1);
  h.U8(o.Fill);
  h.I32(o.Clearance);
  h.Zero(4);  // Links
  h.U8(o.Autorouted);
  h.U8(o.Thermal);
  h.U8(o.HatchAuto);
  h.U8(o.Cutout);
  h.I32(o.SpokeWidth);
  h.U8(o.Via);
  h.U8(o.SolderMask);
  h.Raw(o.Reserved2);
  h.I32(o.ThermalMarker);
  h.Raw(o.Reserved3);
  h.U8(o.MaskOnly);
  h.Raw(o.Reserved4);
}

void PutPoints(TByteWriter& w, const std::vector<TFloatPoint>& points) {
  TPut out = Reserve(w, points.size() * 8);
  for (const TFloatPoint& pt : points) {
    out.F32(pt.X);
    out.F32(pt.Y);
  }
}

void PutShortString(TByteWriter& w, const std::string& s, size_t capacity) {
  Reserve(w, capacity + 1).ShortString(s, capacity);
}

void PutPlatine(TByteWriter& w, const TPlatine& b) {
  TPut r = Reserve(w, PlatineRecordSize);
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

// Positions of the board's objects, built only when some link needs them.
class TIndexOf {
 public:
  explicit TIndexOf(const TObjektList& list) : list_(list) {}
  int32_t operator()(const TObjekt* p) {
    if (p == nullptr) return -1;
    if (map_.empty()) {
      map_.reserve(list_.size());
      for (size_t i = 0; i < list_.size(); ++i) map_.emplace(list_[i].get(), int32_t(i));
    }
    const auto it = map_.find(p);
    return it == map_.end() ? -1 : it->second;
  }

 private:
  const TObjektList& list_;
  std::unordered_map<const TObjekt*, int32_t> map_;
};

void PutBoard(TByteWriter& w, const TBoard& board) {
  PutShortString(w, TrimBoardName(board.TabText), BoardNameCapacity);
  PutPlatine(w, board.Platine);
  const TObjektList& list = board.Platine.ObjektList;
  w.PutI32(int32_t(list.size()));
  for (const auto& p : list) WriteObjekt(*p, w);
  TIndexOf indexOf(list);
  for (const auto& p : list) {
    if (!IsPadKind(*p)) continue;
    w.PutI32(int32_t(p->Links.size()));
    for (const TObjekt* q : p->Links) w.PutI32(indexOf(q));
  }
  for (const auto& p : list) {
    if (p->Kind != TRACK || !p->Autorouted) continue;
    w.PutI32(indexOf(p->RouteStart));
    w.PutI32(indexOf(p->RouteEnd));
  }
}

// A generous guess of the file size, so the buffer grows once.
size_t EstimatedSize(const TProjekt& projekt) {
  size_t n = 4096;
  for (const auto& board : projekt.BoardList) {
    n += 600;
    for (const auto& p : board->Platine.ObjektList) {
      n += ObjektHeadSize + 24 + p->Text.size() + p->Name.size() + 4 * p->Groups.size() +
           8 * p->Points.size() + 8 * p->Links.size() + 4;
      for (const auto& s : p->Strokes) n += ObjektHeadSize + 4 + 8 * s->Points.size();
    }
  }
  return n;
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
  PutHead(stream, p);
  WriteStreamString(stream, p.Text);
  WriteStreamString(stream, p.Name);
  stream.PutI32(int32_t(p.Groups.size()));
  {
    TPut out = Reserve(stream, 4 * p.Groups.size());
    for (int32_t id : p.Groups) out.I32(id);
  }
  switch (p.Kind) {
    case PAD:
    case ZONE:
    case TRACK:
    case SMDPAD:
      // Mask-only zones count one point more than they carry; readers rely on it.
      stream.PutI32(int32_t(p.Points.size()) + (IsMaskOnlyZone(p) ? 1 : 0));
      PutPoints(stream, p.Points);
      break;
    case TEXT:
      stream.PutI32(int32_t(p.Strokes.size()));
      for (const auto& s : p.Strokes) {
        PutHead(stream, *s);
        stream.PutI32(int32_t(s->Points.size()));
        PutPoints(stream, s->Points);
      }
      break;
    default: break;
  }
  if (IsBauteilName(p)) {
    stream.PutF32(p.PickOffset.X);
    stream.PutF32(p.PickOffset.Y);
    stream.PutU8(p.PickCenter);
    stream.PutF64(p.PickRotation);
    WriteStreamString(stream, p.Package);
    WriteStreamString(stream, p.Comment);
    stream.PutU8(p.PickPlace);
  }
}

std::vector<std::byte> ProjectFileBytes(const TProjekt& projekt) {
  TByteWriter w;
  w.Bytes().reserve(EstimatedSize(projekt));
  w.PutU32(FileMagic + FileVersion);
  w.PutI32(int32_t(projekt.BoardList.size()));
  for (const auto& board : projekt.BoardList) PutBoard(w, *board);
  w.PutI32(projekt.BoardIndex);
  const TProjektInfo& info = projekt.Info;
  PutShortString(w, info.Title, ProjektInfoCapacity);
  PutShortString(w, info.Author, ProjektInfoCapacity);
  PutShortString(w, info.Company, ProjektInfoCapacity);
  const size_t n = std::min<size_t>(info.Comment.size(), ProjektCommentCapacity);
  w.PutI32(int32_t(n));
  w.PutBytes(info.Comment.data(), n);
  return std::move(w.Bytes());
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
  const std::vector<std::byte> bytes = ProjectFileBytes(projekt);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    result.ErrorTitle = "Korvane";
    result.ErrorText = CannotWriteText(fileName, language);
    return result;
  }
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  const qint64 written = file.write(data, qint64(bytes.size()));
  if (written != qint64(bytes.size()) || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    result.ErrorTitle = "Korvane";
    result.ErrorText = WriteFailedText(fileName, reason, language);
    return result;
  }
  result.Succeeded = true;
  if (!autoSaving) projekt.BoardModified = false;
  return result;
}
