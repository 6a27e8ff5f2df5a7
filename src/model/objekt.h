#pragma once
// TObjekt: the one record of every board object. In memory it is a plain type
// with owned lists and non-owning links; the 77-byte file head is written and
// read field by field by the project file code, never as a block of memory.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/polygon32.h"
#include "model/types.h"

// Object kinds.
inline constexpr uint8_t LINE = 1;     // older files only, becomes a track on load
inline constexpr uint8_t PAD = 2;      // through-hole pad
inline constexpr uint8_t TTFTEXT = 3;  // TrueType text of older files
inline constexpr uint8_t ZONE = 4;     // filled or open polygon
inline constexpr uint8_t CIRCLE = 5;   // circle, ring or arc
inline constexpr uint8_t TRACK = 6;
inline constexpr uint8_t TEXT = 7;     // vector-font text
inline constexpr uint8_t SMDPAD = 8;

// Pad shapes (Form of a PAD).
inline constexpr uint8_t PadRound = 1;
inline constexpr uint8_t PadOctagon = 2;
inline constexpr uint8_t PadSquare = 3;
inline constexpr uint8_t PadOvalH = 4;
inline constexpr uint8_t PadOctagonH = 5;
inline constexpr uint8_t PadRectH = 6;
inline constexpr uint8_t PadOvalV = 7;
inline constexpr uint8_t PadOctagonV = 8;
inline constexpr uint8_t PadRectV = 9;

inline constexpr int32_t ThermalMarkerValid = 123456789;
inline constexpr int32_t DefaultPadSpokes = 0x55555555;  // up, right, down, left on every layer
inline constexpr int32_t DefaultSmdSpokes = 0x55;

// Size of the record head in the project file.
inline constexpr int ObjektHeadSize = 77;

// Point lists are kept beside the records, from pools of their own on the
// same large pages (see TObjekt::operator new).
void* AllocatePoints(std::size_t bytes);
void FreePoints(void* p, std::size_t bytes) noexcept;
template <class T>
struct TPointAllocator {
  using value_type = T;
  TPointAllocator() = default;
  template <class U>
  TPointAllocator(const TPointAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePoints(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreePoints(p, n * sizeof(T)); }
  friend bool operator==(const TPointAllocator&, const TPointAllocator&) { return true; }
};
using TPointList = std::vector<TFloatPoint, TPointAllocator<TFloatPoint>>;

struct TObjekt;
using TObjektPtr = std::unique_ptr<TObjekt>;
// An owning, ordered object list: drawing and file order. Addresses stay put.
using TObjektList = std::vector<TObjektPtr>;

struct TObjekt {
  TObjekt() = default;
  TObjekt(const TObjekt&) = delete;  // copies go through CopyObjekt and a relink
  TObjekt& operator=(const TObjekt&) = delete;
  ~TObjekt();
  // Records come from a pool of their own: a paint walks tens of thousands
  // of them, and packed on large pages they cost far fewer address
  // translations than spread over the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // --- Head: the fields stored in the project file, in file order but for
  // the group and link lists, which come after the flags: a paint walks tens
  // of thousands of records and should touch only their first cache lines. ---
  uint8_t Kind = 0;
  TFloatPoint Pos{};
  TFloatPoint Size{};
  int32_t Width = 0;
  bool Selected = false;
  uint8_t Layer = 0;
  uint8_t Form = 0;
  TPointList Points;                // tracks, zones, pad outline, SMD corners
  uint16_t BauteilNr = 0;           // component number, 0 = none
  uint8_t Mark = 0;                 // working mark of list algorithms
  int32_t Spokes = 0;               // pad: 4 spoke bytes; SMD: low byte; circle: start angle
  uint8_t Reserved1 = 0;
  bool Fill = false;
  int32_t Clearance = 0;
  bool Autorouted = false;
  bool Thermal = false;
  bool HatchAuto = false;
  bool Cutout = false;
  int32_t SpokeWidth = 0;
  bool Via = false;
  bool SolderMask = false;
  std::array<uint8_t, 3> Reserved2{};
  int32_t ThermalMarker = 0;
  std::array<uint8_t, 8> Reserved3{};
  bool MaskOnly = false;
  std::array<uint8_t, 2> Reserved4{};

  // --- Memory only. ---
  bool Closed = false;         // zone polygon closed (open while being drawn)
  int32_t PartnerIndex = 0;    // version 3/4 files: the pad forming one through pad with this
  bool PrintMode = false;      // drawn in one colour for print or export
  bool CopyMark = false;       // set on a source record while its list is copied
  bool Visible = false;        // near the head, with the rest painting reads
  std::vector<TObjektPtr> Strokes;  // text: its stroke tracks, owned
  // The head's lists painting leaves alone.
  std::vector<int32_t> Groups;      // group ids, innermost last
  std::vector<TObjekt*> Links;      // rubber-band partners in the same list, not owned
  TObjekt* RouteStart = nullptr;  // ends of an autorouted track, not owned
  TObjekt* RouteEnd = nullptr;
  std::string Text;            // 8-bit, Windows-1252
  std::string Name;
  TFloatPoint PickOffset{};
  uint8_t PickCenter = 0;
  double PickRotation = 0.0;
  std::string Package;
  std::string Comment;
  bool PickPlace = false;
  std::vector<TObjekt*> DrcNet;  // built and freed by the design-rule check
  // Cached outline at scale 1.0, rebuilt whenever anything it depends on
  // changes (see CachedObjektOutline); OutlineKey fingerprints those inputs.
  mutable std::unique_ptr<TPolygon32> Outline;
  mutable uint64_t OutlineKey = 0;
  std::unique_ptr<TPolygon32> GrownOutline;
  int32_t ClipState = 0;       // -1 not tested, 0 outside, 1 inside the repainted area
  bool ViaSaved = false;
  TIntRect DrcBounds{};
  // Pad: the grow amount its outline points were built with. Oval outlines
  // (whose points are the unchanged end-circle centres) and the spoke and bounds
  // rules need it.
  int32_t DrcEnlargement = 0;
};

struct TPadInfo {
  float X = 0;
  float Y = 0;
  double DrillRadius = 0;
  double OuterRadius = 0;
  uint8_t Form = 0;
  uint8_t Layer = 0;
  int32_t Clearance = 0;
  uint8_t Via = 0;
};

struct TTrackInfo {
  int32_t Width = 0;
  uint8_t Layer = 0;
  const TPointList* Points = nullptr;  // shared, not copied
  int32_t Clearance = 0;
};

TObjektPtr NewObjekt();
// Frees what the record owns apart from its strings, per kind.
void FreeObjektLists(TObjekt& p);

void InitTrack(TObjekt& p, int32_t width, uint8_t layer);
void InitZone(TObjekt& p, int32_t width, uint8_t layer);
void InitPad(TObjekt& p, TFloatPoint pos, uint8_t layer, double outerRadius, double drillRadius,
             uint8_t shape);
void InitSmdPad(TObjekt& p, TFloatPoint pos, int32_t width, int32_t height, uint8_t layer);
void InitCircle(TObjekt& p, TFloatPoint centre, int32_t outerRadius, int32_t innerRadius,
                uint8_t layer);
void InitText(TObjekt& p, TFloatPoint pos, const std::string& text, int32_t rotation, int32_t height,
              int32_t thickness, int32_t style, uint8_t layer, bool mirrorH, bool mirrorV);

// Returns the new point; valid until Points is next changed.
TFloatPoint& AppendPoint(TObjekt& p, TFloatPoint pt);
int AddPoint(TObjekt& p, TFloatPoint pt);
void AddGroupId(TObjekt& p, int32_t id);

void GetPadInfo(const TObjekt& p, TPadInfo& info);
void GetTrackInfo(const TObjekt& p, TTrackInfo& info);

// Kind tests used everywhere.
inline bool IsPadKind(const TObjekt& p) { return p.Kind == PAD || p.Kind == SMDPAD; }
