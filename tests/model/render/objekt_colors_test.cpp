/*
 * Checks the colour rules of the object painters as tables, without drawing anything. A case
 * alters a new context and a new pad, and the function under test must then return the colour that
 * the case derives from that same context. Most tables go through RunTable; tests whose function
 * takes further arguments or returns no colour loop by hand or pass an adapting lambda. Cases that
 * switch on several flags at once show which rule wins, so dropping a flag that looks redundant
 * weakens the test.
 */
#include "model/render/objekt_colors.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/layers.h"
#include "model/objekt_geometry.h"

namespace {

using TSetup = std::function<void(TContext&, TObjekt&)>;

// The expected colour is a function because the context does not exist yet when the table is
// built. It is evaluated after setup, so a case can name a palette slot or a context field without
// knowing the value in it.
struct TColorCase {
  const char* name;
  TSetup setup;
  std::function<TColor(const TContext&)> expected;
};

// A pad on C1 with a solder-mask opening, no via.
TObjektPtr BasePad() {
  // Size.X and Size.Y come from the 5000 and 2000 given here. They must differ for the pad to have
  // copper: cases that need a bare hole set Size.Y equal to Size.X.
  TObjektPtr p = NewObjekt();
  InitPad(*p, {1000, -1000}, LayerC1, 5000, 2000, PadRound);
  p->Visible = true;
  return p;
}

template <typename F>
void RunTable(const std::vector<TColorCase>& cases, F colourOf) {
  for (const TColorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Context and pad are made anew in each round, so the flags set by one case cannot leak into
    // the next.
    TContext ctx;
    // Three different values, so that a function returning the wrong one of these fields fails
    // instead of matching by chance.
    ctx.PhotoBoardColor = 0x167516;
    ctx.PrintLayerColor = 0x123456;
    ctx.CurrentLayerColor = 0x654321;
    TObjektPtr p = BasePad();
    // Setup has to run before both sides of the comparison, since it may change what either of
    // them reads.
    c.setup(ctx, *p);
    EXPECT_EQ(colourOf(ctx, *p), c.expected(ctx));
  }
}

// Reads a palette slot of the case's own context. In the tables below slot 0 is the background, 1
// is C1, 2 is S1, 3 is C2, 5 is I1, 7 the outline colour and 9 the plated holes.
auto Layer(int i) {
  return [i](const TContext& ctx) { return ctx.LayerColors[i]; };
}
auto Fixed(TColor c) {
  return [c](const TContext&) { return c; };
}

// The photo rules for openings and copper are tested with both flags on. With the photo view on
// but anti-aliasing off, a through pad keeps its layer colour, as the plain photo case shows.
void AaPhoto(TContext& ctx, bool bottom) {
  ctx.Antialiasing = true;
  ctx.PhotoViewActive = true;
  ctx.PhotoViewBottom = bottom;
}

}  // namespace

// Rules are applied in sequence and a later match replaces the earlier colour. A through pad with
// an opening on C1 starts at slot 1, moves to slot 9 for being a through pad and ends at slot 7 in
// the mask view. In the bottom photo view the same pad shows the finish, although a plain C1 pad
// would be on the hidden side.
TEST(ObjektLayerColor, LaterRulesOverrideEarlierOnes) {
  const std::vector<TColorCase> cases = {
      {"pad on C1", [](TContext&, TObjekt&) {}, Layer(1)},
      {"track on C2", [](TContext&, TObjekt& p) { p.Kind = TRACK; p.Layer = LayerC2; p.SolderMask = false; }, Layer(3)},
      {"no layer is black", [](TContext&, TObjekt& p) { p.Layer = 0; }, Fixed(0x000000)},
      {"through pad: plated holes", [](TContext&, TObjekt& p) { p.Via = true; }, Layer(9)},
      {"through pad on I1", [](TContext&, TObjekt& p) { p.Via = true; p.Layer = LayerI1; }, Layer(9)},
      {"via flag on silkscreen is no through pad", [](TContext&, TObjekt& p) { p.Via = true; p.Layer = LayerS1; }, Layer(2)},
      {"through pad in the plain photo view keeps its layer",
       [](TContext& c, TObjekt& p) { p.Via = true; c.PhotoViewActive = true; c.Antialiasing = false; }, Layer(1)},
      {"mask view: opening shows in the outline colour", [](TContext& c, TObjekt&) { c.SolderMaskView = true; }, Layer(7)},
      {"mask view: through pad with opening", [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.Via = true; }, Layer(7)},
      {"mask view: no opening", [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.SolderMask = false; }, Layer(1)},
      {"mask view: opening only on outer copper",
       [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.Kind = TRACK; p.Layer = LayerI1; }, Layer(5)},
      {"mask view: hole without copper has no opening",
       [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.Size.Y = p.Size.X; }, Layer(1)},
      {"mask view: mask-only zone",
       [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.Kind = ZONE; p.SolderMask = false; p.MaskOnly = true; },
       Layer(7)},
      {"photo: through pad without opening is copper",
       [](TContext& c, TObjekt& p) { AaPhoto(c, false); p.Via = true; p.SolderMask = false; },
       [](const TContext& c) { return c.PhotoCopperColor; }},
      {"photo top: opening on C1 shows the finish", [](TContext& c, TObjekt&) { AaPhoto(c, false); },
       [](const TContext& c) { return c.PhotoFinishColor; }},
      {"photo top: opening on C2 is hidden", [](TContext& c, TObjekt& p) { AaPhoto(c, false); p.Layer = LayerC2; },
       [](const TContext& c) { return c.PhotoHiddenColor; }},
      {"photo bottom: opening on C2 shows the finish", [](TContext& c, TObjekt& p) { AaPhoto(c, true); p.Layer = LayerC2; },
       [](const TContext& c) { return c.PhotoFinishColor; }},
      {"photo bottom: through pad on C1 is on both sides",
       [](TContext& c, TObjekt& p) { AaPhoto(c, true); p.Via = true; },
       [](const TContext& c) { return c.PhotoFinishColor; }},
      {"photo: mask-only zone on the hidden side",
       [](TContext& c, TObjekt& p) { AaPhoto(c, true); p.Kind = ZONE; p.MaskOnly = true; },
       [](const TContext& c) { return c.PhotoHiddenColor; }},
      {"photo: copper without opening keeps the (photo) layer colour",
       [](TContext& c, TObjekt& p) { AaPhoto(c, false); p.SolderMask = false; }, Layer(1)},
  };
  RunTable(cases, ObjektLayerColor);
}

// White for the connectivity bitmap beats the selection, and the selection beats both the layer
// and the plated colour. The black of a monochrome export beats the selection too, but needs the
// flag and the export screen mode together.
TEST(ObjektPenColor, BlackWhiteThenSelectionThenLayerThenMonochromeExport) {
  const std::vector<TColorCase> cases = {
      {"layer colour", [](TContext&, TObjekt&) {}, Layer(1)},
      {"selected", [](TContext&, TObjekt& p) { p.Selected = true; }, [](const TContext& c) { return c.SelectionColor; }},
      {"connectivity bitmap is white even when selected",
       [](TContext& c, TObjekt& p) { c.BlackWhiteRender = true; p.Selected = true; }, Fixed(0xFFFFFF)},
      {"selected via is not in the plated colour", [](TContext&, TObjekt& p) { p.Via = true; p.Selected = true; },
       [](const TContext& c) { return c.SelectionColor; }},
      {"monochrome image export is black",
       [](TContext& c, TObjekt& p) { c.ScreenMode = ScreenExportBitmap; c.ExportMonochrome = true; p.Selected = true; },
       Fixed(0x000000)},
      {"monochrome flag outside the export does nothing",
       [](TContext& c, TObjekt&) { c.ScreenMode = ScreenMainView; c.ExportMonochrome = true; }, Layer(1)},
  };
  RunTable(cases, ObjektPenColor);
}

// The background in slot 0 decides the mode. Merging combines bits with OR, so on white (0xFFFFFF)
// any colour would vanish; masking uses AND, so on black it would vanish. Hence 0x202020 gives
// Merge and 0xFFFFFF gives Mask.
TEST(ObjektPenMode, TranslucentLayersMergeOnDarkAndMaskOnLight) {
  struct Case {
    const char* name;
    bool transparency, preview, photo;
    TColor background;
    TObjektPenMode expected;
  };
  // The preview and photo rows keep transparency on, which shows that either view switches the
  // translucent modes off by itself.
  const Case cases[] = {
      {"opaque", false, false, false, 0x000000, TObjektPenMode::Unchanged},
      {"dark", true, false, false, 0x202020, TObjektPenMode::Merge},
      {"light", true, false, false, 0xFFFFFF, TObjektPenMode::Mask},
      {"preview", true, true, false, 0x000000, TObjektPenMode::Unchanged},
      {"photo", true, false, true, 0x000000, TObjektPenMode::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TContext ctx;
    ctx.Transparency = c.transparency;
    ctx.DrawingPreview = c.preview;
    ctx.PhotoViewActive = c.photo;
    ctx.LayerColors[0] = c.background;
    EXPECT_EQ(ObjektPenMode(ctx), c.expected);
  }
}

// The order is preview, connectivity bitmap, negative print, print, plain photo view, background.
// The first four of these cases also set a flag of a lower rule, except the negative one, where
// PrintNegative and PrintMode together form the rule. The anti-aliased photo view falls through to
// slot 0.
TEST(ClearanceGapColor, FirstRuleThatAppliesWins) {
  const std::vector<TColorCase> cases = {
      {"background", [](TContext&, TObjekt&) {}, Layer(0)},
      {"preview before everything",
       [](TContext& c, TObjekt& p) { c.DrawingPreview = true; c.BlackWhiteRender = true; p.PrintMode = true; },
       Fixed(0x464646)},
      {"connectivity bitmap", [](TContext& c, TObjekt& p) { c.BlackWhiteRender = true; c.PrintNegative = true; p.PrintMode = true; },
       Fixed(0x000000)},
      {"negative print", [](TContext& c, TObjekt& p) { c.PrintNegative = true; p.PrintMode = true; },
       [](const TContext& c) { return c.PrintLayerColor; }},
      {"print", [](TContext& c, TObjekt& p) { p.PrintMode = true; c.PhotoViewActive = true; c.Antialiasing = false; },
       Fixed(0xFFFFFF)},
      {"plain photo view", [](TContext& c, TObjekt&) { c.PhotoViewActive = true; c.Antialiasing = false; },
       [](const TContext& c) { return c.PhotoBoardColor; }},
      {"anti-aliased photo view", [](TContext& c, TObjekt&) { c.PhotoViewActive = true; c.Antialiasing = true; }, Layer(0)},
  };
  RunTable(cases, ClearanceGapColor);
}

// The same order as for the clearance gap, but without the preview rule: a preview leaves the
// background in slot 0 here, where the gap would turn 0x464646.
TEST(ZoneBackgroundColor, FirstRuleThatAppliesWins) {
  const std::vector<TColorCase> cases = {
      {"background", [](TContext&, TObjekt&) {}, Layer(0)},
      {"a preview changes nothing", [](TContext& c, TObjekt&) { c.DrawingPreview = true; }, Layer(0)},
      {"connectivity bitmap", [](TContext& c, TObjekt& p) { c.BlackWhiteRender = true; p.PrintMode = true; }, Fixed(0)},
      {"negative print", [](TContext& c, TObjekt& p) { c.PrintNegative = true; p.PrintMode = true; },
       [](const TContext& c) { return c.PrintLayerColor; }},
      {"print", [](TContext&, TObjekt& p) { p.PrintMode = true; }, Fixed(0xFFFFFF)},
      {"plain photo view", [](TContext& c, TObjekt&) { c.PhotoViewActive = true; c.Antialiasing = false; },
       [](const TContext& c) { return c.PhotoBoardColor; }},
  };
  RunTable(cases, ZoneBackgroundColor);
}

// On outer copper a through pad takes the opposite layer's colour: from C1 slot 3, from C2 slot 1.
// An inner layer has no single opposite side and gives black. The negative case sets PrintNegative
// without PrintMode and still wins over the via rule.
TEST(PadHoleColor, ThroughPadsShowTheOtherSide) {
  const std::vector<TColorCase> cases = {
      {"plain pad: white", [](TContext&, TObjekt&) {}, Fixed(0xFFFFFF)},
      {"negative print first", [](TContext& c, TObjekt& p) { c.PrintNegative = true; p.Via = true; },
       [](const TContext& c) { return c.PrintLayerColor; }},
      {"through pad on C1", [](TContext&, TObjekt& p) { p.Via = true; }, Layer(3)},
      {"through pad on C2", [](TContext&, TObjekt& p) { p.Via = true; p.Layer = LayerC2; }, Layer(1)},
      {"through pad on I1", [](TContext&, TObjekt& p) { p.Via = true; p.Layer = LayerI1; }, Fixed(0)},
      {"through pad in the photo view", [](TContext& c, TObjekt& p) { p.Via = true; c.PhotoViewActive = true; },
       Fixed(0xFFFFFF)},
  };
  RunTable(cases, PadHoleColor);
}

// In print the thermal colour is the counterpart of the clearance gap. A normal print has spokes
// in the print colour and white gaps; a negative one has white spokes and gaps in the print
// colour. Equal colours would make the spokes disappear in the gap.
TEST(ThermalColor, FirstRuleThatAppliesWins) {
  const std::vector<TColorCase> cases = {
      {"ground plane colour", [](TContext&, TObjekt&) {}, [](const TContext& c) { return c.CurrentLayerColor; }},
      {"connectivity bitmap", [](TContext& c, TObjekt& p) { c.BlackWhiteRender = true; p.PrintMode = true; }, Fixed(0xFFFFFF)},
      {"negative print", [](TContext& c, TObjekt& p) { c.PrintNegative = true; p.PrintMode = true; }, Fixed(0xFFFFFF)},
      {"print", [](TContext&, TObjekt& p) { p.PrintMode = true; }, [](const TContext& c) { return c.PrintLayerColor; }},
  };
  RunTable(cases, ThermalColor);
}

// The photo and mask views come before the selection: a selected zone in the photo view still gets
// the zone's colour.
TEST(MaskStripeColor, GreySelectedOrTheZoneColour) {
  const TColor zone = 0x0A0B0C;
  const std::vector<TColorCase> cases = {
      {"grey", [](TContext&, TObjekt&) {}, Fixed(0x7F7F7F)},
      {"selected", [](TContext&, TObjekt& p) { p.Selected = true; }, [](const TContext& c) { return c.SelectionColor; }},
      {"photo view", [](TContext& c, TObjekt& p) { c.PhotoViewActive = true; p.Selected = true; }, Fixed(zone)},
      {"mask view", [](TContext& c, TObjekt&) { c.SolderMaskView = true; }, Fixed(zone)},
  };
  // MaskStripeColor takes the zone's colour as a third argument, so the lambda supplies it to fit
  // the two-argument call in RunTable.
  RunTable(cases, [&](const TContext& c, const TObjekt& p) { return MaskStripeColor(c, p, zone); });
}

// Starts from a via on C1 for which the answer is yes. Each refusing case changes one condition,
// so a failure points straight at the rule that broke.
TEST(ViaColorApplies, OnlyForAPlainViaInTheNormalView) {
  struct Case {
    const char* name;
    TSetup setup;
    bool clearance;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"via on C1", [](TContext&, TObjekt&) {}, false, true},
      {"no via", [](TContext&, TObjekt& p) { p.Via = false; }, false, false},
      {"selected", [](TContext&, TObjekt& p) { p.Selected = true; }, false, false},
      {"printed", [](TContext&, TObjekt& p) { p.PrintMode = true; }, false, false},
      {"clearance call", [](TContext&, TObjekt&) {}, true, false},
      {"photo view", [](TContext& c, TObjekt&) { c.PhotoViewActive = true; }, false, false},
      {"silkscreen", [](TContext&, TObjekt& p) { p.Layer = LayerS1; }, false, false},
      {"inner layer", [](TContext&, TObjekt& p) { p.Layer = LayerI2; }, false, true},
      {"connectivity bitmap", [](TContext& c, TObjekt&) { c.BlackWhiteRender = true; }, false, false},
      {"preview", [](TContext& c, TObjekt&) { c.DrawingPreview = true; }, false, false},
      {"mask view with opening", [](TContext& c, TObjekt&) { c.SolderMaskView = true; }, false, false},
      {"mask view without opening", [](TContext& c, TObjekt& p) { c.SolderMaskView = true; p.SolderMask = false; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TContext ctx;
    TObjektPtr p = BasePad();
    // Set before the setup runs, so that the "no via" case can clear it again.
    p->Via = true;
    c.setup(ctx, *p);
    EXPECT_EQ(ViaColorApplies(ctx, *p, c.clearance), c.expected);
  }
}

// A pad without copper is drawn when it is grown and the colour asked for is the one that stands
// for bare board in the current view: the background, white in print, or the photo board colour.
TEST(HoleOnlyPadDrawn, OnlyAsAGrownGapInTheBoardColour) {
  struct Case {
    const char* name;
    bool holeOnly;
    int32_t grow;
    TSetup setup;
    // A function again, because some setups replace the very background or board colour that is
    // compared.
    std::function<TColor(const TContext&)> colour;
    bool expected;
  };
  const auto none = [](TContext&, TObjekt&) {};
  const std::vector<Case> cases = {
      {"copper pad always", false, 0, none, Fixed(0x123456), true},
      {"hole without grow", true, 0, none, Layer(0), false},
      {"hole grown in the background", true, 4000, none, Layer(0), true},
      {"hole grown in another colour", true, 4000, none, Fixed(0x123456), false},
      {"hole grown in white while printed", true, 4000, [](TContext&, TObjekt& p) { p.PrintMode = true; }, Fixed(0xFFFFFF), true},
      {"white without print mode", true, 4000, [](TContext& c, TObjekt&) { c.LayerColors[0] = 0x101010; }, Fixed(0xFFFFFF), false},
      {"photo board colour", true, 4000, [](TContext& c, TObjekt&) { c.PhotoViewActive = true; c.PhotoBoardColor = 0x167516; },
       Fixed(0x167516), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TContext ctx;
    TObjektPtr p = BasePad();
    // Equal sizes leave no copper ring around the hole.
    if (c.holeOnly) p->Size.Y = p->Size.X;
    c.setup(ctx, *p);
    EXPECT_EQ(HoleOnlyPadDrawn(ctx, *p, c.colour(ctx), c.grow), c.expected);
  }
}
