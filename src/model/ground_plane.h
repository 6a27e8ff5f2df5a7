#pragma once
// Black-and-white pictures of the automatic ground plane of one copper layer,
// and the test whether two objects are joined through such a plane. White is
// copper (the plane and the objects on the layer), black the gaps around
// objects, the cut-outs and everything off the board.
//
// The pictures live only for one connectivity walk: TGroundPlaneBitmaps holds
// those built during it and frees them with itself.

#include <array>
#include <cstdint>
#include <functional>

#include <QImage>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

class QPainter;

// The drawing calls of a plane rendering. The painter maps board units to
// the bitmap; BlackWhiteRender is set and Antialiasing off while they run.
// The object painters are the default; OutlinePlaneRenderer draws the same
// areas from outline polygons (hatched and open zones solid) and serves as a
// cross-check.
struct TPlaneRenderer {
  // The object in white; a cut-out as a gap.
  std::function<void(TContext&, QPainter&, TObjekt&)> DrawObjekt;
  // The gap an object keeps to the plane, in black.
  std::function<void(TContext&, QPainter&, TObjekt&)> DrawObjektClearance;
  // The thermal spokes of a pad or SMD pad on a layer, in white.
  std::function<void(TContext&, QPainter&, TObjekt&, uint8_t layer)> DrawThermals;
};
TPlaneRenderer OutlinePlaneRenderer();
// The object painters of the board view (model/render/plane_painter.cpp).
TPlaneRenderer ObjektPainterPlaneRenderer();

// Board units onto the whole bitmap: its longer side is PlaneBitmapSide
// pixels; one scale for both axes; y grows downwards from the board's top.
inline constexpr int PlaneBitmapSide = 5000;
struct TPlaneMapping {
  int Width = 0;   // pixels; 0 for a board without area
  int Height = 0;
  double PixelsPerUnit = 0;
};
TPlaneMapping PlaneBitmapMapping(const TContext& ctx);
// The pixel that holds a board point; false when it lies off the bitmap.
bool PlanePixel(const TPlaneMapping& m, TIntPoint pt, int& x, int& y);

// A new plane bitmap of one layer (Format_Mono, index 0 black, 1 white); a
// null image for a board without area.
QImage RenderLayerBitmap(TContext& ctx, TObjektList& list, uint8_t layer,
                         const TPlaneRenderer& renderer = ObjektPainterPlaneRenderer());

bool IsPlanePixelWhite(const QImage& img, int x, int y);
// Turns the 4-connected white area holding (x, y) black, row span by row span
// and without recursion; span(y, x0, x1) hears of every run it blackened.
// Nothing happens when the pixel is black or off the bitmap.
using TFillSpan = std::function<void(int y, int x0, int x1)>;
void FloodFillWhite(QImage& img, int x, int y, const TFillSpan& span = {});

// The plane bitmaps of one connectivity walk.
class TGroundPlaneBitmaps {
 public:
  explicit TGroundPlaneBitmaps(TPlaneRenderer renderer = ObjektPainterPlaneRenderer());
  TGroundPlaneBitmaps(const TGroundPlaneBitmaps&) = delete;
  TGroundPlaneBitmaps& operator=(const TGroundPlaneBitmaps&) = delete;

  // The bitmap of the layer was built during this walk.
  bool Built(uint8_t layer) const;
  // Renders the layer's bitmap when it is not built yet; null for layers
  // outside 1..7 and boards without area.
  QImage* Ensure(TContext& ctx, TObjektList& list, uint8_t layer);
  QImage* Bitmap(uint8_t layer);
  // The mapping the bitmap was rendered with.
  const TPlaneMapping& Mapping(uint8_t layer) const;
  // Frees every bitmap.
  void Clear();

 private:
  TPlaneRenderer renderer_;
  std::array<QImage, 8> bitmaps_;  // index = layer
  std::array<TPlaneMapping, 8> mappings_{};
  std::array<bool, 8> built_{};
};

// Whether a and b are joined through the plane of the layer: the white area
// at a's reference point is filled black (the fill stays, so later tests see
// that area as joined) and the answer is whether b's reference point is now
// black. A reference point off the bitmap is joined to nothing. The bitmap
// must have been built (Ensure); without it the answer is false.
bool IsLayerConnected(const TContext& ctx, TGroundPlaneBitmaps& planes, uint8_t layer,
                      const TObjekt& a, const TObjekt& b);
