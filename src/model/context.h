#pragma once
// The working state that painters, tools, checks and the geometry share. One
// instance lives in the main window; tests and tools make their own. Widget
// references (paint boxes, scroll box, the view snapshot) stay in the app layer:
// it copies what the model needs (scroll position, paint box origin) in here.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "model/color.h"
#include "model/types.h"

// Render target of WorldToScreen; decides which device offset is subtracted.
enum TScreenMode : uint8_t {
  ScreenMainView = 0,      // the main scroll box's scroll positions
  ScreenMacroPreview = 1,  // ScreenOffset
  ScreenExportBitmap = 2,  // none
  ScreenDialogPreview = 3, // ScreenOffset
};

// Colour table: [0] background, [1..7] layers, [8] rubber bands, [9] plated
// holes, [10] grid lines, [11] grid dots.
using TFarbschema = std::array<TColor, 12>;

// State of the anti-aliased renderer (model/render/agg_primitives.h).
struct TAggState;

// The colour scheme the program starts with.
TFarbschema DefaultColorScheme();

struct TContext {
  // Current board and view.
  int32_t BoardWidth = 1600000;
  int32_t BoardHeight = 1000000;
  double ViewZoom = 0.001;  // device pixels per unit
  bool UseMil = false;
  std::string UnitText = "mm";
  TFarbschema LayerColors = DefaultColorScheme();
  bool PhotoViewActive = false;
  bool PhotoViewBottom = false;
  bool Antialiasing = true;
  uint8_t ScreenMode = ScreenMainView;
  TIntPoint ScreenOffset{};
  TIntPoint MainScrollPos{};     // scroll positions of the main scroll box
  TIntPoint MainPaintBoxPos{};   // left/top of the main paint box in its canvas
  uint8_t ActiveLayer = 3;
  std::array<bool, 8> AutoGroundPlane{};  // index = layer 1..7; [0] unused
  bool InnerLayers = false;
  double RotationAngle = 45.0;  // degrees, the step of RotateObjekt
  double PrintUnitScale = 0.1;
  int32_t GroundClearance = 4000;
  double GridPitch = 12700.0;   // units
  TIntPoint UserOrigin{0, -1000000};
  bool OriginTopLeft = false;   // setting "NullpunktOben": new boards get their origin top left
  int32_t TrackWidth = 4000;    // width of new tracks, units
  // Undo: the undo list keeps at most UndoDepth + 1 snapshots; while
  // UndoSuppressed is set no snapshot is taken (objects built internally).
  int32_t UndoDepth = 50;
  bool UndoSuppressed = false;

  // Flags and values written by painters, tools and checks, read by the object
  // painters and the geometry.
  bool PaintLocked = false;
  bool SingleSelection = false;
  uint8_t ToolMode = 0;
  TColor SelectionColor = 0xFF00FF;
  TColor ContrastColor = 0xFFFFFF;
  bool Transparency = false;
  bool DrawingPreview = false;
  bool SolderMaskView = false;
  bool BlackWhiteRender = false;
  TColor CurrentLayerColor = 0;
  TColor PhotoBoardColor = 0;
  bool PrintNegative = false;
  TColor PrintLayerColor = 0;
  bool DrawingSolderMask = false;
  int32_t PrintMaskOffsetPad = 0;
  int32_t PrintMaskOffsetSmd = 0;
  int32_t PrintMaskOffsetOther = 0;
  bool ExportMonochrome = false;
  bool OmitThermalSpokes = false;
  // While set, ListBounds counts only the selected objects of its list.
  bool SelectedOnly = false;
  // The grow amount of a pad outline is kept on the pad itself
  // (TObjekt::DrcEnlargement): a shared "last value built" goes stale as soon
  // as anything else builds a pad outline, e.g. a clearance repaint.
  bool DrcEnlargeOutlines = false;
  bool DrcOutlineMode = false;
  double DrcCornerCut = 0;
  bool ConnTestActive = false;
  // A connection test follows rubber bands (setting of the test tool).
  bool TestRubberBands = false;
  // The design-rule check is building its nets: objects already in a net are
  // not walked again.
  bool DrcRunning = false;
  // Setting "CAM_Nullpunkt": manufacturing outputs are measured from the user
  // origin.
  bool CamOrigin = true;
  // Setting "TracksOptimieren": vertex clean-up also drops straight-line
  // middle vertices.
  bool OptimizeTracks = true;

  // Photo view colours of the chosen board: copper under the resist, the
  // exposed pad finish, and the hidden side with the inner layers.
  TColor PhotoCopperColor = 0x00BE00;
  TColor PhotoFinishColor = 0x14AADC;
  TColor PhotoHiddenColor = 0x191919;
  // Node dragging: the whole selection moves, or one vertex (arc end: 0 the
  // start, other values the stop) of the dragged object; a negative index or
  // one at or above 10000 (a segment midpoint) is no vertex. An index rather
  // than a pointer, so that a changed vertex list cannot leave it dangling.
  bool MovingSelection = false;
  bool DraggingNode = false;
  int32_t DragNodeIndex = -1;

  // Anti-aliased renderer: owned by the main window or a test; null = none.
  TAggState* Agg = nullptr;
  // Option "AutoMasseDunkel": ground planes in the darkened layer colour.
  bool DarkGroundPlanes = true;
  // Above zero while objects are grown, shrunk back or moved to another origin
  // for a job (TTemporaryChange): timers must then neither save nor paint them.
  // A count, not board state: a const context can be marked too.
  mutable int32_t TemporaryChanges = 0;
};

// Marks the board's objects as temporarily changed for a scope; nests.
class TTemporaryChange {
 public:
  explicit TTemporaryChange(const TContext& ctx) : ctx_(ctx) { ++ctx_.TemporaryChanges; }
  ~TTemporaryChange() { --ctx_.TemporaryChanges; }
  TTemporaryChange(const TTemporaryChange&) = delete;
  TTemporaryChange& operator=(const TTemporaryChange&) = delete;

 private:
  const TContext& ctx_;
};

// Mouse tools (ToolMode).
enum TToolMode : uint8_t {
  ToolEdit = 0,
  ToolTrack = 1,
  ToolPad = 2,
  ToolZoom = 3,
  ToolZone = 5,
  ToolCircle = 6,
  ToolText = 7,
  ToolTest = 8,
  ToolConnections = 9,
  ToolSpecialForm = 10,
  ToolAutoroute = 11,
  ToolPaste = 12,
  ToolMeasure = 13,
  ToolSmdPad = 14,
  ToolSolderMask = 15,
  ToolPhotoView = 16,
  ToolRectangle = 17,
};

// Sets a value for a scope and puts the old one back on every exit path.
template <typename T>
class TScopedValue {
 public:
  TScopedValue(T& ref, T value) : ref_(ref), old_(std::exchange(ref, std::move(value))) {}
  ~TScopedValue() { ref_ = std::move(old_); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& ref_;
  T old_;
};
