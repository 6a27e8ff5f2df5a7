/*
 * Creates, initialises and frees board object records and supplies the memory for them and their
 * point lists. On Linux two pools, one for records and one for short point lists, draw on a shared
 * arena of large pages; elsewhere, and under AddressSanitizer, the plain heap serves both. A
 * record normally comes from NewObjekt and then goes through one Init function, which sets its
 * kind and gives the shared fields their meaning for that kind. FreeObjektLists later relies on
 * that kind to choose what to release.
 */
#include "model/objekt.h"

#include <memory_resource>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "model/geometry.h"
#include "model/objekt_geometry.h"

TObjekt::~TObjekt() = default;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A pool would hide use after free from AddressSanitizer, so here every record and point list gets
// a heap block of its own.
#define KORVANE_HEAP_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_HEAP_RECORDS 1
#endif
#endif

#if !defined(KORVANE_HEAP_RECORDS) && defined(__linux__)
// Memory for the record and point pools in regions of whole large pages,
// handed out in order and never given back (the pools keep what is freed
// for reuse).
class TLargePageArena final : public std::pmr::memory_resource {
 public:
  // 2 MiB, the usual large page size on x86-64. The rounding mask in do_allocate needs a power of
  // two.
  static constexpr std::size_t Large = std::size_t(2) << 20;

 private:
  void* do_allocate(std::size_t bytes, std::size_t align) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Rounds the fill mark up to the alignment: with used_ 10 and align 8 the block starts at 16.
    std::size_t at = (used_ + align - 1) / align * align;
    // A request that does not fit starts a new region; the rest of the old one is left unused,
    // while blocks already handed out from it stay valid.
    if (!region_ || at + bytes > size_) {
      // Rounded up to whole large pages: a request of 3 MiB makes a region of 4 MiB.
      size_ = (bytes + Large - 1) / Large * Large;
      // One page more than asked, so that the region can start on a large
      // page's boundary.
      void* raw = mmap(nullptr, size_ + Large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (raw == MAP_FAILED) throw std::bad_alloc();
      // Moves up to the next large page boundary, by less than one large page, so the extra page
      // mapped above still leaves size_ bytes behind start.
      const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + Large - 1) & ~(Large - 1);
      // Only a hint, so the result is not checked: if the kernel declines, the region works with
      // ordinary pages.
      madvise(reinterpret_cast<void*>(start), size_, MADV_HUGEPAGE);
      region_ = reinterpret_cast<char*>(start);
      used_ = at = 0;
    }
    used_ = at + bytes;
    return region_ + at;
  }
  // Does nothing because the pools above keep freed blocks and hand them out again.
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  // Each pool has its own lock, but both draw on this arena, so it needs one too.
  std::mutex mutex_;
  char* region_ = nullptr;
  std::size_t size_ = 0, used_ = 0;
};

// Never destroyed: records and point lists may outlive every other static.
TLargePageArena& Arena() {
  static auto* arena = new TLargePageArena;
  return *arena;
}

std::pmr::memory_resource& RecordPool() {
  // The second option sets the largest block the pool manages to one record; the 0 leaves the
  // blocks per chunk to the library.
  static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, sizeof(TObjekt)}, &Arena());
  return *pool;
}

// Lists longer than this (a big zone's outline) come from the heap, which
// gives their memory back when they shrink or go.
constexpr std::size_t MaxPooledPoints = 4096;

std::pmr::memory_resource& PointPool() {
  static auto* pool = new std::pmr::synchronized_pool_resource(std::pmr::pool_options{0, MaxPooledPoints}, &Arena());
  return *pool;
}
#endif

}  // namespace

void* AllocatePoints(std::size_t bytes) {
#if defined(KORVANE_HEAP_RECORDS) || !defined(__linux__)
  return ::operator new(bytes);
#else
  // The limit counts bytes, not points: 4096 bytes still come from the pool, 4097 from the heap.
  if (bytes > MaxPooledPoints) return ::operator new(bytes);
  return PointPool().allocate(bytes, alignof(TFloatPoint));
#endif
}

void FreePoints(void* p, std::size_t bytes) noexcept {
#if defined(KORVANE_HEAP_RECORDS) || !defined(__linux__)
  (void)bytes;
  ::operator delete(p);
#else
  // The size alone tells where a block came from, so this test must stay the same as in
  // AllocatePoints, and bytes must be the size asked for there.
  if (bytes > MaxPooledPoints) {
    ::operator delete(p, bytes);
    return;
  }
  PointPool().deallocate(p, bytes, alignof(TFloatPoint));
#endif
}

void* TObjekt::operator new(std::size_t size) {
#if defined(KORVANE_HEAP_RECORDS) || !defined(__linux__)
  return ::operator new(size);
#else
  return RecordPool().allocate(size, alignof(TObjekt));
#endif
}

void TObjekt::operator delete(void* p, std::size_t size) noexcept {
#if defined(KORVANE_HEAP_RECORDS) || !defined(__linux__)
  (void)size;
  ::operator delete(p);
#else
  // Size and alignment have to match those given to allocate, since the pool finds the block's
  // place by them.
  RecordPool().deallocate(p, size, alignof(TObjekt));
#endif
}

namespace {

// clear() keeps the capacity; freeing a record's lists means giving it back.
template <typename List>
void ReleaseList(List& list) {
  list.clear();
  list.shrink_to_fit();
}

// What every initialiser does, whatever the kind.
void InitCommon(TObjekt& p, uint8_t kind, uint8_t layer) {
  // Clearance, BauteilNr and Visible are not set here or by the initialisers, so a reused record
  // keeps its old values.
  p.Kind = kind;
  p.Layer = layer;
  p.Selected = false;
  p.Autorouted = false;
  p.Cutout = false;
  p.PrintMode = false;
  p.Groups.clear();
  p.Text.clear();
  p.Name.clear();
}

}  // namespace

TObjektPtr NewObjekt() {
  // Every field not set here is zero from the member initialisers.
  auto p = std::make_unique<TObjekt>();
  p->Visible = true;
  return p;
}

void FreeObjektLists(TObjekt& p) {
  ReleaseList(p.Groups);
  // Kind must still be the one the record was filled under, or the wrong lists are released.
  switch (p.Kind) {
    case PAD:
    case SMDPAD:
      // Links does not own its partners: only the list goes, the linked objects stay.
      ReleaseList(p.Links);
      ReleaseList(p.Points);
      break;
    case ZONE:
    case TRACK:
      ReleaseList(p.Points);
      break;
    case TEXT:
      // Strokes are records themselves, so each is emptied the same way before it is destroyed;
      // null entries are skipped.
      for (TObjektPtr& stroke : p.Strokes) {
        if (stroke) FreeObjektLists(*stroke);
        stroke.reset();
      }
      ReleaseList(p.Strokes);
      break;
    default:
      break;
  }
}

void InitTrack(TObjekt& p, int32_t width, uint8_t layer) {
  InitCommon(p, TRACK, layer);
  p.Width = width;
  p.Points.clear();
  p.RouteStart = nullptr;
  p.RouteEnd = nullptr;
  p.SolderMask = false;
  p.Form = 0;  // round caps at both ends
}

void InitZone(TObjekt& p, int32_t width, uint8_t layer) {
  InitCommon(p, ZONE, layer);
  p.Width = width;
  p.Points.clear();
  // Starts closed even though it has no points yet; code that draws a zone point by point has to
  // clear this itself.
  p.Closed = true;
  p.Thermal = false;  // not hatched
  p.HatchAuto = true;
  p.SpokeWidth = width;  // hatch spacing follows the line width
  p.SolderMask = false;
}

void InitPad(TObjekt& p, TFloatPoint pos, uint8_t layer, double outerRadius, double drillRadius,
             uint8_t shape) {
  InitCommon(p, PAD, layer);
  p.Pos = pos;
  // X is the outer and Y the drill radius, the order GetPadInfo reads them back in.
  p.Size = MakeFloatPoint(outerRadius, drillRadius);
  p.Form = shape;
  p.Points = PadOutlinePoints(pos, 0, outerRadius, shape);
  // Belongs to the outline just built; code that rebuilds Points with another grow amount must
  // store it here as well.
  p.DrcEnlargement = 0;
  p.Links.clear();
  p.Via = false;
  p.SolderMask = true;
  p.Spokes = DefaultPadSpokes;
  p.SpokeWidth = 100;
  p.ThermalMarker = ThermalMarkerValid;
  p.Thermal = false;
  p.Fill = false;
}

void InitSmdPad(TObjekt& p, TFloatPoint pos, int32_t width, int32_t height, uint8_t layer) {
  InitCommon(p, SMDPAD, layer);
  p.Pos = pos;
  // Full width and height, unlike a through-hole pad, whose Size holds radii.
  p.Size = MakeFloatPoint(width, height);
  // Halved as floating point so that odd sizes stay centred: width 25 gives 12.5 to either side. A
  // pad of 30 by 10 at (100, 50) gets its top-left corner at (85, 55).
  const double hw = width / 2.0;
  const double hh = height / 2.0;
  // Top-left, top-right, bottom-right, bottom-left with y up.
  p.Points = {MakeFloatPoint(pos.X - hw, pos.Y + hh), MakeFloatPoint(pos.X + hw, pos.Y + hh),
              MakeFloatPoint(pos.X + hw, pos.Y - hh), MakeFloatPoint(pos.X - hw, pos.Y - hh)};
  p.Links.clear();
  p.SolderMask = true;
  p.Spokes = DefaultSmdSpokes;
  p.SpokeWidth = 100;
  p.ThermalMarker = ThermalMarkerValid;
  p.Thermal = false;
}

void InitCircle(TObjekt& p, TFloatPoint centre, int32_t outerRadius, int32_t innerRadius,
                uint8_t layer) {
  InitCommon(p, CIRCLE, layer);
  p.Pos = centre;
  p.Size = MakeFloatPoint(outerRadius, innerRadius);
  p.Spokes = 0;  // start angle
  p.Width = 0;   // stop angle; equal angles make a full circle
  p.Form = 0;
  p.Points.clear();
  p.Fill = false;
  p.SolderMask = false;
}

void InitText(TObjekt& p, TFloatPoint pos, const std::string& text, int32_t rotation, int32_t height,
              int32_t thickness, int32_t style, uint8_t layer, bool mirrorH, bool mirrorV) {
  InitCommon(p, TEXT, layer);
  p.Pos = pos;
  p.Size = MakeFloatPoint(height, thickness);
  // From here on text borrows fields other kinds use differently: Width holds the style,
  // SpokeWidth the rotation, Thermal and HatchAuto the two mirror flags. Test Kind before reading
  // them.
  p.Width = style;
  p.SpokeWidth = rotation;
  p.Thermal = mirrorH;
  p.HatchAuto = mirrorV;
  p.Form = 0;
  p.Fill = true;
  p.Points.clear();
  // Destroys the strokes of an earlier text; none are built here for the new one.
  p.Strokes.clear();
  // Must follow InitCommon, which clears Text. For the same reason the caller must not pass this
  // record's own Text.
  p.Text = text;
  p.SolderMask = false;
}

TFloatPoint& AppendPoint(TObjekt& p, TFloatPoint pt) {
  p.Points.push_back(pt);
  return p.Points.back();
}

int AddPoint(TObjekt& p, TFloatPoint pt) {
  p.Points.push_back(pt);
  // Index of the new point, 0 for the first. Unlike the reference from AppendPoint it survives a
  // reallocation of the list.
  return static_cast<int>(p.Points.size()) - 1;
}

void AddGroupId(TObjekt& p, int32_t id) { p.Groups.push_back(id); }

void GetPadInfo(const TObjekt& p, TPadInfo& info) {
  info.X = p.Pos.X;
  info.Y = p.Pos.Y;
  info.DrillRadius = p.Size.Y;
  info.OuterRadius = p.Size.X;
  info.Form = p.Form;
  info.Layer = p.Layer;
  info.Clearance = p.Clearance;
  info.Via = p.Via ? 1 : 0;
}

void GetTrackInfo(const TObjekt& p, TTrackInfo& info) {
  info.Width = p.Width;
  info.Layer = p.Layer;
  // Borrowed from the record: info must not be used after p is gone, and later changes to the list
  // show through it.
  info.Points = &p.Points;
  info.Clearance = p.Clearance;
}
