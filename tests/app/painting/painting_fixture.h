/*
 * Lets painter tests append objects to a board, paint it through the view and read single pixels
 * of the resulting frame. Callers give millimetres with y negative inside the board; the helpers
 * scale them to board units, and the pixel lookup flips y back. SetUp fills the shared context,
 * board and options that painting and pixel lookup both read, so it has to run before either. The
 * state helpers flatten objects to bytes, so that lists can be compared before and after a paint.
 */
#pragma once
// A small board in a 400 x 250 pixel view at 0.1 mm per pixel, and ways to
// put objects on it and read the picture back in board coordinates.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/painting/board_painter.h"
#include "app/painting/board_view.h"
#include "model/board.h"
#include "model/color.h"
#include "model/context.h"
#include "model/font.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "model/project_file.h"
#include "model/render/agg_primitives.h"
#include "model/stream_string.h"

namespace painting_test {

inline constexpr int ViewW = 400;
inline constexpr int ViewH = 250;
inline constexpr int32_t Mm = UnitsPerMm;

inline TColor PixelColor(const QImage& image, int x, int y) {
  return FromQColor(QColor(image.pixel(x, y)));
}

// Every byte an object would be saved with, and the memory-only fields the
// painters touch.
inline std::vector<uint8_t> ObjektState(const TObjekt& p) {
  TByteWriter w;
  WriteObjekt(p, w);
  std::vector<uint8_t> bytes;
  for (std::byte b : w.Bytes()) bytes.push_back(uint8_t(b));
  for (bool b : {p.Visible, p.Closed, p.PrintMode, p.CopyMark, p.Selected, p.Cutout}) {
    bytes.push_back(b ? 1 : 0);
  }
  // Shifts give the bytes lowest first whatever the host's byte order.
  for (int32_t v : {p.ClipState, p.DrcEnlargement, p.Width, p.Spokes}) {
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (8 * k)));
  }
  // Strokes are objects themselves, so the walk recurses and a change in a nested stroke shows up
  // in its parent's bytes.
  for (const auto& s : p.Strokes) {
    const auto sub = ObjektState(*s);
    bytes.insert(bytes.end(), sub.begin(), sub.end());
  }
  return bytes;
}

inline std::vector<std::vector<uint8_t>> ListState(const TObjektList& list) {
  std::vector<std::vector<uint8_t>> all;
  for (const auto& p : list) all.push_back(ObjektState(*p));
  return all;
}

// "" when equal, else where the first difference is.
inline std::string StateDifference(const std::vector<std::vector<uint8_t>>& a,
                                   const std::vector<std::vector<uint8_t>>& b) {
  if (a.size() != b.size()) return "object count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    // Only the common length is compared; the length message below is reached when one state is a
    // prefix of the other.
    for (size_t k = 0; k < std::min(a[i].size(), b[i].size()); ++k) {
      if (a[i][k] != b[i][k]) {
        return "object " + std::to_string(i) + " byte " + std::to_string(k) + ": " +
               std::to_string(a[i][k]) + " vs " + std::to_string(b[i][k]);
      }
    }
    return "object " + std::to_string(i) + " length " + std::to_string(a[i].size()) + " vs " +
           std::to_string(b[i].size());
  }
  return "";
}

class TPaintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Agg = &agg;
    ctx.ViewZoom = 0.001;
    // 400000 x 0.001 = 400 px and 250000 x 0.001 = 250 px, so the board fills the view exactly.
    // Context and board each hold the size and are kept equal here.
    ctx.BoardWidth = board.Width = 400000;
    ctx.BoardHeight = board.Height = 250000;
    ctx.ActiveLayer = LayerC1;
    ctx.UserOrigin = {0, -250000};
    board.LayerVisible = {1, 1, 1, 1, 1, 1, 1};
    ctx.InnerLayers = true;
    options.Grid.Visible = false;
    view.SetViewSize({ViewW, ViewH});
  }

  // The list holds the object by pointer, so the returned reference outlasts later additions as
  // long as the object stays in the list.
  TObjekt& Add(TObjektPtr p) {
    board.ObjektList.push_back(std::move(p));
    return *board.ObjektList.back();
  }
  // Points in mm, board y up (negative inside the board).
  TObjekt& AddTrack(uint8_t layer, double widthMm, std::initializer_list<std::pair<double, double>> pts,
                    double clearanceMm = 0) {
    TObjektPtr t = NewObjekt();
    InitTrack(*t, int32_t(widthMm * Mm), layer);
    for (auto [x, y] : pts) t->Points.push_back({float(x * Mm), float(y * Mm)});
    t->Clearance = int32_t(clearanceMm * Mm);
    return Add(std::move(t));
  }
  TObjekt& AddPad(uint8_t layer, double x, double y, double outerMm, double drillMm, bool via,
                  uint8_t shape = PadRound) {
    TObjektPtr p = NewObjekt();
    InitPad(*p, {float(x * Mm), float(y * Mm)}, layer, outerMm * Mm, drillMm * Mm, shape);
    p->Via = via;
    return Add(std::move(p));
  }
  TObjekt& AddZone(uint8_t layer, std::initializer_list<std::pair<double, double>> pts) {
    TObjektPtr z = NewObjekt();
    InitZone(*z, 2540, layer);
    for (auto [x, y] : pts) z->Points.push_back({float(x * Mm), float(y * Mm)});
    return Add(std::move(z));
  }

  const QImage& PaintMain() {
    view.Paint(ctx, options, &board);
    return view.Frame();
  }
  // The pixel showing the board point (mm).
  static QPoint PixelOf(const TContext& c, double xMm, double yMm) {
    // With no scroll, the point (10, -5) mm is 100000 and 50000 units from the corner, which gives
    // pixel (100, 50). Floor keeps a point just left of or above the view at -1, where a plain
    // cast would pull it to 0.
    return QPoint(int(std::floor(xMm * Mm * c.ViewZoom - c.MainScrollPos.X)),
                  int(std::floor(-yMm * Mm * c.ViewZoom - c.MainScrollPos.Y)));
  }
  // The point has to lie inside the image, since its pixel goes to the lookup without a range
  // check.
  TColor At(const QImage& image, double xMm, double yMm) const {
    const QPoint p = PixelOf(ctx, xMm, yMm);
    return PixelColor(image, p.x(), p.y());
  }

  TContext ctx;
  TAggState agg;
  TPlatine board;
  TViewOptions options;
  TBoardView view;
};

}  // namespace painting_test
