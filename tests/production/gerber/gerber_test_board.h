/*
 * Supplies a board context, an object list and builders that tests use to place objects and get
 * their Gerber text. A builder converts millimetres to stored units, appends the object and
 * returns a reference, so a test can still change fields before writing. Layer and WriteLayer then
 * run the list through the layer builder under a temporary origin shift, while Geometry takes a
 * snapshot that shows whether coordinates came back unchanged. The free functions split and join
 * text with CRLF line ends.
 */
#pragma once
// A 20 x 20 mm board for the Gerber tests. Positions are given in the
// millimetres the file will show (lower-left board corner at 0, 0, y up),
// so that expected coordinates and gerbv probes read straight off the code.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "model/cam_origin.h"
#include "model/font.h"
#include "model/geometry.h"
#include "model/layers.h"
#include "model/objekt_geometry.h"
#include "production/gerber/gerber_export.h"

struct GerberBoard : testing::Test {
  // Both board sides in stored units: 20 mm at 10000 units per mm.
  static constexpr int32_t Size = 200000;
  TContext ctx;
  TObjektList list;
  QTemporaryDir dir;
  TGerberExportOptions o;

  GerberBoard() {
    ctx.BoardWidth = Size;
    ctx.BoardHeight = Size;
    ctx.CamOrigin = false;
    // With CamOrigin off, the lower-left corner at y = -Size serves as origin, so a stored y of
    // -150000 appears in a layer file as 50000.
    ctx.UserOrigin = {0, -Size};
    o.Folder = dir.path();
    SetGerberFileNames(o, "t", DefaultGerberSuffixes());
  }

  static int32_t U(double mm) { return RoundHalfEven(mm * UnitsPerMm); }
  // Stored y runs from -Size at the lower edge to 0 at the upper one: At(10, 10) is (100000,
  // -100000).
  static TFloatPoint At(double x, double y) { return MakeFloatPoint(x * UnitsPerMm, y * UnitsPerMm - Size); }

  // Takes ownership. The reference is to the object and not to the list slot, so it survives later
  // pushes but not list.clear().
  TObjekt& Push(TObjektPtr p) {
    list.push_back(std::move(p));
    return *list.back();
  }
  // outer and drill are radii: 0.8 gives an aperture of 1.600 mm. Smd, by contrast, takes full
  // side lengths.
  TObjekt& Pad(double x, double y, double outer, double drill, uint8_t shape = PadRound,
               uint8_t layer = LayerC1) {
    auto p = NewObjekt();
    InitPad(*p, At(x, y), layer, U(outer), U(drill), shape);
    p->Clearance = 0;
    return Push(std::move(p));
  }
  TObjekt& Smd(double x, double y, double w, double h, uint8_t layer = LayerC1) {
    auto p = NewObjekt();
    InitSmdPad(*p, At(x, y), U(w), U(h), layer);
    p->Clearance = 0;
    return Push(std::move(p));
  }
  TObjekt& Track(std::vector<TFloatPoint> mm, double width, uint8_t layer = LayerC1) {
    auto p = NewObjekt();
    InitTrack(*p, U(width), layer);
    for (TFloatPoint q : mm) AppendPoint(*p, At(q.X, q.Y));
    p->Clearance = 0;
    return Push(std::move(p));
  }
  // The corners are left open; the writer adds the closing line. A width of 0 means no border.
  TObjekt& Zone(std::vector<TFloatPoint> mm, double width, uint8_t layer = LayerC1) {
    auto p = NewObjekt();
    InitZone(*p, U(width), layer);
    for (TFloatPoint q : mm) AppendPoint(*p, At(q.X, q.Y));
    p->Clearance = 0;
    return Push(std::move(p));
  }
  TObjekt& Box(double x0, double y0, double x1, double y1, double width = 0, uint8_t layer = LayerC1) {
    return Zone({{float(x0), float(y0)}, {float(x1), float(y0)}, {float(x1), float(y1)}, {float(x0), float(y1)}},
                width, layer);
  }
  TObjekt& Circle(double x, double y, double outer, double inner, int32_t startMdeg = 0, int32_t stopMdeg = 0,
                  uint8_t layer = LayerC1) {
    auto p = NewObjekt();
    InitCircle(*p, At(x, y), U(outer), U(inner), layer);
    // A circle keeps its start and stop angles in Spokes and Width, in thousandths of a degree.
    // Two equal angles give a full circle.
    p->Spokes = startMdeg;
    p->Width = stopMdeg;
    p->Clearance = 0;
    return Push(std::move(p));
  }
  TObjekt& Text(double x, double y, const std::string& s, uint8_t layer = LayerS1) {
    auto p = NewObjekt();
    InitText(*p, At(x, y), s, 0, U(2), 1, 1, layer, false, false);
    TextToStrokes(ctx, *p, false);
    // Strokes carry their own layer, so it is set after TextToStrokes has made them.
    for (auto& st : p->Strokes) st->Layer = layer;
    p->Clearance = 0;
    return Push(std::move(p));
  }
  void Rotate(TObjekt& p, double degrees) {
    // The angle is handed over through ctx and stays set there after the call.
    ctx.RotationAngle = degrees;
    RotateObjekt(ctx, p, ObjektCenter(ctx, p, p.Pos));
  }

  // The text of one kind's file, built as the export does.
  std::string Layer(int kind) {
    TGerberFile g;
    TCamOriginShift shift(ctx, list);
    BuildGerberLayer(ctx, list, o, kind, GetCamOrigin(ctx), g);
    return g.Text();
  }
  // One kind's file on disk, for gerbv.
  QString WriteLayer(int kind, const QString& name) {
    TGerberFile g;
    {
      TCamOriginShift shift(ctx, list);
      BuildGerberLayer(ctx, list, o, kind, GetCamOrigin(ctx), g);
    }
    g.FileName = dir.filePath(name);
    QString error;
    // EXPECT rather than ASSERT, since ASSERT needs a void function; the path is returned even if
    // saving failed.
    EXPECT_TRUE(g.SaveFile(error)) << error.toStdString();
    return g.FileName;
  }

  // Every coordinate of the board, to see that nothing moved.
  std::vector<float> Geometry() const {
    std::vector<float> v;
    const auto add = [&](const TObjekt& p) {
      // For circles Width is the stop angle, so the snapshot covers that too.
      v.insert(v.end(), {p.Pos.X, p.Pos.Y, p.Size.X, p.Size.Y, float(p.Width)});
      for (TFloatPoint q : p.Points) v.insert(v.end(), {q.X, q.Y});
    };
    for (const TObjektPtr& p : list) {
      add(*p);
      for (const TObjektPtr& s : p->Strokes) add(*s);
    }
    return v;
  }
};

// A final CRLF adds no empty entry, and a last line without one is kept: "A", CRLF, "B" gives A
// and B. Empty text gives an empty vector.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t e = text.find("\r\n", at);
    if (e == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, e - at));
    at = e + 2;
  }
  return out;
}

inline std::string Crlf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
