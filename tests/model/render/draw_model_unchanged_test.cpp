// Drawing must leave the objects as it found them, whatever the view state:
// every entry point over every kind, compared as the project writer's bytes
// plus the memory-only flags the painters touch for a call.

#include <gtest/gtest.h>

#include <functional>

#include "draw_test_support.h"
#include "model/layers.h"
#include "model/project_file.h"
#include "model/render/objekt_draw.h"
#include "sample_board.h"

namespace {

// Both snapshots go through here, so the order of the fields is free. A flag that a painter sets
// for a call and puts back is checked only if it is written here or by WriteObjekt.
void PutFlags(const TObjekt& p, TByteWriter& w) {
  w.PutU8(p.Closed);
  w.PutU8(p.PrintMode);
  w.PutU8(p.Visible);
  w.PutU8(p.Selected);
  w.PutU8(p.Cutout);
  w.PutI32(p.Clearance);
}

// One buffer for the whole list, so a change that drawing one object makes to another shows up
// too.
std::vector<std::byte> Snapshot(const TObjektList& list) {
  TByteWriter w;
  for (const auto& p : list) {
    WriteObjekt(*p, w);
    PutFlags(*p, w);
    // Strokes are objects themselves; their flags are added one level deep.
    for (const auto& s : p->Strokes) PutFlags(*s, w);
  }
  return w.Bytes();
}

// The calls share one context and run back to back on each object, so a flag left changed by one
// call is still there for the next.
void DrawEverything(TDrawPicture& pic, TObjektList& list) {
  TGdiCanvas& canvas = pic.Canvas();
  for (auto& p : list) {
    DrawObjektClearance(pic.ctx, *p, canvas);
    DrawObjekt(pic.ctx, *p, canvas);
    DrawObjektKeepPen(pic.ctx, *p, canvas);
    DrawObjektInColor(pic.ctx, *p, canvas, 0x00FF00);
    DrawPadThermals(pic.ctx, *p, canvas, LayerC1);
    DrawSmdThermals(pic.ctx, *p, canvas);
    DrawObjektHandles(pic.ctx, *p, canvas);
    DrawVertexDragMarks(pic.ctx, *p);
  }
}

struct TState {
  const char* name;
  std::function<void(TContext&)> set;
};

}  // namespace

TEST(DrawingLeavesTheModelUnchanged, EveryKindEveryEntryEveryState) {
  const TState states[] = {
      {"plain", [](TContext&) {}},
      {"preview", [](TContext& c) { c.DrawingPreview = true; c.DraggingNode = true; c.DragNodeIndex = 1; }},
      {"mask print",
       [](TContext& c) {
         c.DrawingSolderMask = true;
         c.PrintMaskOffsetPad = 1000;
         c.PrintMaskOffsetSmd = 500;
         c.PrintMaskOffsetOther = 300;
       }},
      {"negative print", [](TContext& c) { c.PrintNegative = true; c.PrintLayerColor = 0x808080; }},
      {"connectivity bitmap", [](TContext& c) { c.BlackWhiteRender = true; }},
      {"mask view", [](TContext& c) { c.SolderMaskView = true; }},
      {"photo view", [](TContext& c) { c.PhotoViewActive = true; c.PhotoViewBottom = true; }},
      {"translucent", [](TContext& c) { c.Transparency = true; }},
      {"autorouter", [](TContext& c) { c.ToolMode = ToolAutoroute; c.DragNodeIndex = 0; }},
  };
  // The trace shows only the index: 3 is the selected cutout with thermal.
  const std::function<void(TObjekt&)> variants[] = {
      [](TObjekt&) {},
      [](TObjekt& p) { p.Selected = true; },
      [](TObjekt& p) { p.Cutout = true; },
      [](TObjekt& p) { p.Cutout = true; p.Selected = true; p.Thermal = true; },
  };
  for (const bool aa : {true, false}) {
    SCOPED_TRACE(PathName(aa));
    for (std::size_t v = 0; v < std::size(variants); ++v) {
      SCOPED_TRACE(v);
      for (const TState& s : states) {
        SCOPED_TRACE(s.name);
        // A new picture for each of the 2 x 4 x 9 = 72 combinations, because the setters never
        // reset what they set.
        TDrawPicture pic(aa, 400, 250, 0.001);
        s.set(pic.ctx);
        TObjektList list = SampleBoard(pic.ctx);
        // Must come before the first snapshot, or the variant's own flags would count as a change.
        for (auto& p : list) variants[v](*p);
        const std::vector<std::byte> before = Snapshot(list);
        DrawEverything(pic, list);
        // EXPECT rather than ASSERT, so the remaining combinations still run after a mismatch.
        EXPECT_EQ(Snapshot(list), before);
      }
    }
  }
}
