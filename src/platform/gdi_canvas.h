#pragma once
// The plain (not anti-aliased) drawing path: a small GDI-like canvas over a
// QPainter with anti-aliasing off, on any QPaintDevice (QImage for the screen
// and the connectivity bitmaps, QPdfWriter/QPrinter for printing, SVG or a
// metafile generator for export).
//
// Coordinates are world coordinates: whatever the world transform maps to
// device pixels (board units with SetWorldMapping's transform, y up; plain
// pixels with the identity). Pen widths and font heights are in world units
// too; width 0 is one device pixel.
//
// What it only approximates of GDI:
//  - Pixel coverage follows Qt's rasteriser (pixel centres inside), not GDI's
//    exact rules; shapes can differ by one pixel at their edges.
//  - The last pixel of a line is left out only for one-pixel pens (as GDI's
//    LineTo does, so joints of separate LineTo calls in an exclusive-or mode
//    are not drawn twice); wide pens have round caps. Pens under three
//    device pixels have square ends instead (the same pixels at that width,
//    give or take a corner), and a polyline of them is drawn as its separate
//    segments, except in the exclusive-or modes.
//  - Pen modes other than Copy need a raster target (a QImage); on other
//    devices (PDF, printer, SVG) they fall back to Copy. They also act on the
//    alpha byte as Qt defines it: Xor and NotXor keep alpha, Merge and Mask
//    combine it bitwise (opaque stays opaque).
//  - InsideFrame pens keep the pen inside the figure for Ellipse and Rectangle
//    only; elsewhere they are solid pens.
//  - Arcs, pies and chords are flattened to polylines.
//  - Text is drawn without background (GDI's transparent background mode),
//    with Qt's font engine, not anti-aliased; a font under half a device
//    pixel high draws nothing (GDI would fall back to its default size).
//    Text needs a QGuiApplication.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <memory>

class QImage;
class QPaintDevice;
class QPainter;

// Raster operation of pen and brush (ROP2), destination D, pen colour P.
enum class TGdiPenMode : uint8_t {
  Copy,    // P            (R2_COPYPEN)
  Merge,   // D | P        (R2_MERGEPEN)
  Mask,    // D & P        (R2_MASKPEN)
  Xor,     // D ^ P        (R2_XORPEN)
  NotXor,  // ~(D ^ P)     (R2_NOTXORPEN, the drag preview)
  Not,     // ~D           (R2_NOT)
};

enum class TGdiPenStyle : uint8_t {
  Solid,
  Dot,          // one-pixel dotted (cosmetic) line
  InsideFrame,  // solid; Ellipse/Rectangle keep the pen inside their box
  Null,         // no outline
};

enum class TGdiPolyFill : uint8_t { Alternate, Winding };  // even-odd, non-zero

struct TGdiFont {
  QString Family = QStringLiteral("Arial");
  // World units. false: the character (em) height, like a negative GDI
  // lfHeight; true: the cell height (ascent + descent), like a positive one.
  double Height = 0;
  bool CellHeight = false;
  bool Bold = false;
  // Escapement in degrees, counter-clockwise as seen on the device.
  double AngleDeg = 0;
};

class TGdiCanvas {
 public:
  // Begins painting on the device (anti-aliasing off, identity transform,
  // black one-pixel solid pen, no brush, pen mode Copy).
  explicit TGdiCanvas(QPaintDevice* device);
  // Borrows an active painter (e.g. of a widget's paint event); its state is
  // saved here and restored by the destructor.
  explicit TGdiCanvas(QPainter& painter);
  ~TGdiCanvas();
  TGdiCanvas(const TGdiCanvas&) = delete;
  TGdiCanvas& operator=(const TGdiCanvas&) = delete;

  bool IsActive() const;
  // Whether pen modes other than Copy work on this device (a QImage target).
  bool SupportsRasterOps() const;
  // Escape hatch for what this interface does not cover; changes made to it
  // are overwritten by the next call here.
  QPainter& Painter();
  QSize DeviceSize() const;  // pixels

  // World -> device. Keep it axis-aligned (scales, y flip, mirror, moves).
  void SetWorldTransform(const QTransform& t);
  void ResetWorldTransform();  // plain pixel mapping
  QTransform WorldTransform() const;
  // World units per device pixel along x (1 / zoom with the board mapping).
  double PixelSize() const;

  // Clip rectangle in world units; ClipRect is the normalised clip, or the
  // whole device mapped to world units when none is set.
  void SetClipRect(const QRectF& world);
  void ResetClip();
  QRectF ClipRect() const;

  // Pen: width in world units, 0 (or anything thinner than one and a half
  // device pixels, which GDI rounds to one) draws one device pixel wide.
  // Caps and joins are round.
  void SetPen(const QColor& colour, double width = 0, TGdiPenStyle style = TGdiPenStyle::Solid);
  void SetPenColor(const QColor& colour);
  void SetPenWidth(double width);
  void SetPenStyle(TGdiPenStyle style);
  QColor PenColor() const;
  double PenWidth() const;
  TGdiPenStyle PenStyle() const;
  void SetPenMode(TGdiPenMode mode);
  TGdiPenMode PenMode() const;

  // Brush: solid colour, or none (hollow).
  void SetBrush(const QColor& colour);
  void SetNoBrush();
  bool HasBrush() const;
  QColor BrushColor() const;

  // Lines: LineTo draws from the current position and moves it.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  QPointF CurrentPosition() const;
  void Polyline(const QPolygonF& points);
  // Outlined with the pen, filled with the brush.
  void Polygon(const QPolygonF& points, TGdiPolyFill fill = TGdiPolyFill::Alternate);
  // Box given by two opposite corners, any order.
  void Rectangle(double x1, double y1, double x2, double y2);
  void Ellipse(double x1, double y1, double x2, double y2);
  void Circle(double cx, double cy, double r) { Ellipse(cx - r, cy - r, cx + r, cy + r); }
  // Solid fill in the colour, no outline, pen mode ignored (GDI FillRect).
  void FillRect(double x1, double y1, double x2, double y2, const QColor& colour);

  // GDI's arc family: the ellipse of the box (two opposite corners), from the
  // ray through (xs, ys) to the ray through (xe, ye), drawn counter-clockwise
  // as seen on the device (so counter-clockwise in board units under the
  // y-up board mapping). Equal rays give the full ellipse.
  // Arc: the outline only; Pie: closed through the centre and filled;
  // Chord: closed by the straight chord and filled.
  void Arc(double x1, double y1, double x2, double y2, double xs, double ys, double xe, double ye);
  void Pie(double x1, double y1, double x2, double y2, double xs, double ys, double xe, double ye);
  void Chord(double x1, double y1, double x2, double y2, double xs, double ys, double xe, double ye);

  // Text in the pen colour, (x, y) the top-left of the unturned text cell
  // (GDI's TA_LEFT | TA_TOP), turned about it by the font's angle.
  void TextOut(double x, double y, const QString& text, const TGdiFont& font);
  // Advance width of the text in world units.
  double TextWidth(const QString& text, const TGdiFont& font) const;

  // Device-pixel access, QImage targets only (Pixel gives an invalid colour
  // elsewhere or outside the image).
  QColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, const QColor& colour);

  // Copies the image with its top-left at device pixel (x, y), plain copy,
  // world transform and pen mode ignored.
  void DrawImage(int x, int y, const QImage& image);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};
