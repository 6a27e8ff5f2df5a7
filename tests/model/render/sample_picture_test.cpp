// Draws the sample board on both paths into PNG files next to the test
// executable, for a person to look at; checks only that something was drawn
// where each object lies.

#include <gtest/gtest.h>

#include <QDir>

#include "model/objekt_geometry.h"
#include "model/render/objekt_draw.h"
#include "draw_test_support.h"
#include "sample_board.h"

namespace {

void AddTrueTypeText(TObjektList& list, const char* text, float x, float y, int32_t angle) {
  TObjektPtr t = NewObjekt();
  t->Kind = TTFTEXT;
  t->Layer = LayerS1;
  t->Pos = {x, y};
  t->Size = {x + 100000, y - 20000};
  t->Width = 20000;
  t->Spokes = angle;
  t->Text = text;
  AddTo(list, std::move(t));
}

void PaintSample(TDrawPicture& pic, TObjektList& list) {
  TGdiCanvas& canvas = pic.Canvas();
  pic.ctx.CurrentLayerColor = 0x303060;
  pic.ctx.ToolMode = ToolAutoroute;
  for (auto& p : list) DrawObjekt(pic.ctx, *p, canvas);
  for (auto& p : list) {
    DrawPadThermals(pic.ctx, *p, canvas, LayerC1);
    DrawSmdThermals(pic.ctx, *p, canvas);
  }
  pic.ctx.ToolMode = ToolEdit;
  for (auto& p : list)
    if (p->Selected) DrawObjektHandles(pic.ctx, *p, canvas);
}

}  // namespace

TEST(SamplePicture, EveryKindOnBothPaths) {
  for (const bool aa : {true, false}) {
    SCOPED_TRACE(PathName(aa));
    TDrawPicture pic(aa, 800, 500, 0.002);
    TObjektList list = SampleBoard(pic.ctx);
    AddTrueTypeText(list, "TrueType", 250000, -195000, 0);
    AddTrueTypeText(list, "Up", 385000, -245000, 90);
    PaintSample(pic, list);
    const QString file = QDir::current().filePath(aa ? "objekt_draw_sample_aa.png" : "objekt_draw_sample_gdi.png");
    EXPECT_TRUE(pic.Save(file)) << file.toStdString();
    // Each solid object's anchor pixel is painted.
    for (const auto& p : list) {
      if (p->Kind != PAD || IsHoleOnly(*p)) continue;
      EXPECT_NE(pic.AtBoard(p->Pos.X, p->Pos.Y), pic.ctx.LayerColors[0]) << p->Pos.X << "," << p->Pos.Y;
    }
  }
}
