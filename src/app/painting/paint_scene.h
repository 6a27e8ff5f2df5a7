#pragma once
// What one paint of a board needs to know, shared by the view painter, the
// ground planes and the grid: the options of the view (menus, panels), the
// hooks through which the overlays of other parts take their turn, and the
// scene of the paint in progress (target, clip, the objects that can show).

#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/painting/objekt_index.h"
#include "model/board.h"
#include "model/color.h"
#include "model/context.h"
#include "model/drc_error.h"
#include "model/objekt.h"
#include "model/types.h"

class TGdiCanvas;
struct TPaintScene;

// Grid options of the main window's menu.
struct TGridOptions {
  bool Visible = true;  // "RasterSichtbar" (Rastersichtbar1 ticked)
  bool Dots = false;    // "Punktraster" (R_Punkte instead of R_Linien)
  int Marking = 4;      // "RasterMarkierung": every n-th line or dot marked, 0 = none
};

// Settings of the photo-view panel that the painter reads. The copper, finish
// and hidden-side colours are in the context (object drawing reads them too).
struct TPhotoViewPanel {
  TColor BoardColor = 0x167516;  // CB_Platine
  TColor SilkColor = 0xE6E6E6;
  bool XRay = true;              // CB_XRay
  bool Silkscreen = true;        // CB_Bestueckung
};

// The overlays and pictures owned by other parts of the view. Each runs at its
// place in the paint order, in the main view once for every tile painted (the
// scene's DeviceClip and the context's mapping are then the tile's); an empty
// hook is skipped. In the anti-aliased painter they draw into
// ctx.Agg->AggBitmap, through the primitives or a QPainter of their own
// (scene.Canvas there only carries pen colour and the board mapping); in the
// plain painter on scene.Canvas.
struct TPaintHooks {
  // The template image; over the active layer's ground plane fill and in the
  // template step.
  std::function<void(TPaintScene&)> TemplateImage;
  std::function<void(TPaintScene&)> RubberBands;
  std::function<void(TPaintScene&)> BauteilMarks;      // component reference marks
  std::function<void(TPaintScene&)> MacroBauteilMark;  // the macro's own mark (macro preview)
  std::function<void(TPaintScene&)> MillingContours;
  std::function<void(TPaintScene&)> OriginMarker;
};

struct TViewOptions {
  TGridOptions Grid;
  bool AllGroundPlanes = true;  // "AlleAutoMassen"
  uint8_t DrillHoleColor = 0;   // 0 background, 1 white, 2 black
  TPhotoViewPanel Photo;
  bool TemplateOnly = false;       // the template-only button is held
  bool MacroBauteilMark = false;   // macro preview: CB_Bauteil ticked and pick-and-place data
  bool DrcPanelVisible = false;    // P_DRC shown
  std::vector<const TDrcError*> DrcMarks;  // the selected rows of the error list
  TPaintHooks Hooks;
};

// One paint in progress.
struct TPaintScene {
  TPaintScene(TContext& ctx, const TViewOptions& options) : Ctx(ctx), Options(options) {}
  TContext& Ctx;
  const TViewOptions& Options;
  // Layer visibility comes from here; null: every layer counts as shown.
  const TPlatine* Board = nullptr;
  // The painted list (in the mirrored photo view: mirrored copies).
  TObjektList* List = nullptr;
  // The canvas the objects are drawn through: the view canvas of the plain
  // painter; for the anti-aliased one a canvas that only carries pen colour,
  // pen mode and the board mapping (the pixels go to ctx.Agg->AggBitmap).
  TGdiCanvas* Canvas = nullptr;
  // Plain painter only: the canvas is the main paint box's.
  bool MainPaintBox = false;
  // Objects whose bounds meet the clip, in list order (the clip cache), and
  // beside each what it is sorted by.
  std::vector<TObjekt*> Objekts;
  std::vector<TPaintFacts> Facts;
  // The same objects sorted once into the groups the passes draw, each in
  // list order (SortIntoPasses), so that no pass walks the whole list.
  struct TBuckets {
    // Unselected, no through pad, no mask-only zone; index = layer, [0] any
    // other layer.
    std::array<std::vector<TObjekt*>, 8> Layer;
    std::vector<TObjekt*> ThroughPads;   // unselected
    std::vector<TObjekt*> MaskOnly;      // mask-only zones
    std::vector<TObjekt*> MaskOpenings;  // with a mask opening, and mask-only zones
    std::vector<TObjekt*> Selected;
    std::vector<TObjekt*> Pads;          // PAD records (drill holes)
  } Buckets;
  // Selected objects in the whole painted list, or -1 when not known (then
  // the list is counted).
  int64_t SelectedCount = -1;
  // Pixels of the target that this paint must get right; per-pixel work (plane
  // fill and merge, grid) stays inside it.
  QRect DeviceClip;
  // The clip in board units, normalised (the canvas's clip rectangle).
  TIntRect Clip{};
};
