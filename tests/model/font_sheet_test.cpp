// Draws the whole glyph set and a few sample lines into glyphs.png in the working
// directory (the test's build directory), for a person to look at; the copy in
// docs/ is made from it. The checks only make sure every glyph left ink in its cell.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/font.h"
#include "model/objekt.h"

namespace {

constexpr double Zoom = 0.0032;       // pixels per unit
constexpr double CellUnits = 36000;   // 115 pixels
constexpr int Columns = 16;
constexpr int Rows = GlyphCount / Columns;
constexpr int32_t GlyphHeight = 20000;
constexpr double SampleTop = Rows * CellUnits + 6000;
constexpr double SampleLine = 22000;
constexpr int32_t SampleHeight = 14000;

QPointF ToPixel(TFloatPoint p) { return QPointF(p.X * Zoom, -p.Y * Zoom); }

void DrawText(QPainter& painter, const TContext& ctx, const std::string& s, double x, double y,
              int32_t height, int32_t thickness, int32_t style, const QColor& colour) {
  TObjektPtr t = NewObjekt();
  InitText(*t, TFloatPoint{float(x), float(y)}, s, 0, height, thickness, style, 2, false, false);
  TextToStrokes(ctx, *t, false);
  for (const auto& stroke : t->Strokes) {
    if (stroke->Points.size() < 2) continue;
    QPainterPath path(ToPixel(stroke->Points[0]));
    for (size_t i = 1; i < stroke->Points.size(); ++i) path.lineTo(ToPixel(stroke->Points[i]));
    painter.setPen(QPen(colour, stroke->Width * Zoom, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
  }
}

// The cell's top-left corner in units (y up: the top is the larger y).
double CellLeft(int index) { return (index % Columns) * CellUnits; }
double CellTop(int index) { return -(index / Columns) * CellUnits; }
double Baseline(int index) { return CellTop(index) - 28500; }

void DrawCell(QPainter& painter, const TContext& ctx, int code) {
  const int index = code - GlyphFirstCode;
  const double left = CellLeft(index);
  const double top = CellTop(index);
  const QRectF cell(ToPixel(TFloatPoint{float(left), float(top)}),
                    ToPixel(TFloatPoint{float(left + CellUnits), float(top - CellUnits)}));
  if (*GlyphTable[index] == '\0') painter.fillRect(cell, QColor(235, 235, 235));
  painter.setPen(QPen(QColor(170, 170, 170), 1));
  painter.drawRect(cell);
  // Baseline and capital height.
  const double k = GlyphHeight / 90.0;
  painter.setPen(QPen(QColor(200, 220, 255), 1));
  for (const double y : {Baseline(index), Baseline(index) + 80 * k})
    painter.drawLine(ToPixel(TFloatPoint{float(left), float(y)}),
                     ToPixel(TFloatPoint{float(left + CellUnits), float(y)}));
  DrawText(painter, ctx, std::to_string(code), left + 1200, top - 4500, 3600, 0, 1,
           QColor(60, 110, 200));
  // A text of one blank would draw the stand-in period.
  if (code != ' ')
    DrawText(painter, ctx, std::string(1, char(code)), left + 3500, Baseline(index), GlyphHeight,
             1, 1, Qt::black);
}

// Dark pixels inside the glyph area of a cell (below its label).
int InkInCell(const QImage& image, int code) {
  const int index = code - GlyphFirstCode;
  const QPointF a = ToPixel(TFloatPoint{float(CellLeft(index)), float(CellTop(index) - 5500)});
  const QPointF b = ToPixel(
      TFloatPoint{float(CellLeft(index) + CellUnits), float(CellTop(index) - CellUnits)});
  int ink = 0;
  for (int y = int(a.y()) + 1; y < int(b.y()) - 1; ++y)
    for (int x = int(a.x()) + 2; x < int(b.x()) - 1; ++x)
      if (qGray(image.pixel(x, y)) < 80) ++ink;
  return ink;
}

TEST(GlyphSheet, DrawsEveryGlyph) {
  TContext ctx;
  // Windows-1252: the sample lines show the composed letters and signs.
  const std::vector<std::string> samples = {
      "Korvane 6.0  R12 100nF \xB1" "5% 25\xB0" "C  3,3V @ 2A",
      "\xC4\xD6\xDC \xE4\xF6\xFC \xDF  \xC0\xC9\xCE\xD5\xC7 \xE0\xE9\xEE\xF5\xE7  "
      "\x80 \xA3 \xB5 \xA9 \xAE \xBD \xD8\xF8 \xC6\xE6",
  };
  const double width = Columns * CellUnits;
  const double height = SampleTop + 9 * SampleLine;
  QImage image(int(width * Zoom) + 1, int(height * Zoom) + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int code = GlyphFirstCode; code < GlyphFirstCode + GlyphCount; ++code)
      DrawCell(painter, ctx, code);
    int line = 0;
    for (int style = 0; style < 3; ++style)
      for (int thickness = 0; thickness < 3; ++thickness) {
        const double y = -SampleTop - (line + 0.8) * SampleLine;
        DrawText(painter, ctx, samples[line % 2], 4000, y, SampleHeight, thickness, style,
                 Qt::black);
        ++line;
      }
  }
  // Grey levels are all the picture needs and keep the file small.
  EXPECT_TRUE(image.convertToFormat(QImage::Format_Grayscale8).save("glyphs.png"));

  for (int code = GlyphFirstCode; code < GlyphFirstCode + GlyphCount; ++code) {
    SCOPED_TRACE(code);
    if (code == 32 || code == 160)
      EXPECT_EQ(InkInCell(image, code), 0);
    else
      EXPECT_GT(InkInCell(image, code), 20);
  }
}

}  // namespace
