#pragma once
// A small picture to draw objects into, on either drawing path: the
// anti-aliased one (an export-sized frame of the AGG primitives) or the plain
// one (a GDI canvas on a QImage with the board mapping). Board point (x, y)
// lands at pixel (x * zoom, -y * zoom) on both.

#include <QImage>
#include <cmath>
#include <memory>

#include "model/color.h"
#include "model/context.h"
#include "model/geometry.h"
#include "model/objekt.h"
#include "model/render/agg_primitives.h"
#include "model/render/objekt_draw.h"
#include "model/world_mapping.h"
#include "platform/gdi_canvas.h"

class TDrawPicture {
 public:
  // zoom: pixels per unit; the picture is w x h pixels.
  TDrawPicture(bool antialiased, int w, int h, double zoom) : w_(w), h_(h) {
    ctx.Antialiasing = antialiased;
    ctx.ViewZoom = zoom;
    ctx.ScreenMode = ScreenExportBitmap;
    ctx.Agg = &agg_;
    agg_.ExportSize = QSize(w, h);
  }
  ~TDrawPicture() { Finish(); }

  bool Antialiased() const { return ctx.Antialiasing; }

  // Starts the frame (after the test has set up ctx).
  TGdiCanvas& Canvas() {
    if (canvas_) return *canvas_;
    if (ctx.Antialiasing) {
      AggBeginFrame(ctx);
      AggSelectBlender(ctx, AggPixfmt);
      // The canvas only carries the pen colour and mode here.
      carrier_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
      canvas_ = std::make_unique<TGdiCanvas>(&carrier_);
    } else {
      image_ = QImage(w_, h_, QImage::Format_ARGB32_Premultiplied);
      image_.fill(ToQColor(ctx.LayerColors[0]));
      canvas_ = std::make_unique<TGdiCanvas>(&image_);
      canvas_->SetWorldTransform(SetWorldMapping(ctx));
    }
    return *canvas_;
  }

  // Ends drawing; the picture can then be read.
  const QImage& Finish() {
    if (finished_) return image_;
    if (!canvas_) Canvas();
    canvas_.reset();
    if (ctx.Antialiasing) {
      image_ = agg_.AggBitmap.copy();
      AggEndFrame(ctx);
    }
    finished_ = true;
    return image_;
  }

  // Reads the picture as drawn so far; drawing may go on afterwards.
  TColor At(int x, int y) {
    if (!canvas_ && !finished_) Canvas();
    const QImage& live = ctx.Antialiasing ? agg_.AggBitmap : image_;
    return FromQColor(live.pixelColor(x, y));
  }
  // The pixel under a board point.
  TColor AtBoard(double x, double y) {
    return At(int(std::floor(x * ctx.ViewZoom)), int(std::floor(-y * ctx.ViewZoom)));
  }
  bool Save(const QString& file) { return Finish().save(file); }

  TContext ctx;

 private:
  int w_, h_;
  TAggState agg_;
  QImage image_, carrier_;
  std::unique_ptr<TGdiCanvas> canvas_;
  bool finished_ = false;
};

inline const char* PathName(bool antialiased) { return antialiased ? "anti-aliased" : "plain"; }

// How far apart two colours are: the largest channel difference.
inline int ColorDistance(TColor a, TColor b) {
  const int dr = std::abs(int(ColorRed(a)) - ColorRed(b));
  const int dg = std::abs(int(ColorGreen(a)) - ColorGreen(b));
  const int db = std::abs(int(ColorBlue(a)) - ColorBlue(b));
  return std::max(dr, std::max(dg, db));
}
