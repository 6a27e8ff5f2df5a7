#include "model/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/outline.h"

namespace {

// --- An independent reader of the token encoding, to check the font against. ---

struct TParsedGlyph {
  std::vector<std::vector<TIntPoint>> strokes;
  bool wellFormed = true;
  std::string fault;
};

bool ReadNumber(const std::string& s, int32_t& v) {
  if (s.size() != 3 || (s[0] != '+' && s[0] != '-') || !std::isdigit(static_cast<unsigned char>(s[1])) ||
      !std::isdigit(static_cast<unsigned char>(s[2])))
    return false;
  v = (s[1] - '0') * 10 + (s[2] - '0');
  if (s[0] == '-') v = -v;
  return true;
}

TParsedGlyph ParseGlyph(const std::string& g) {
  TParsedGlyph out;
  auto fail = [&](std::string why) {
    out.wellFormed = false;
    out.fault = std::move(why);
    return out;
  };
  if (g.size() % 6 != 0) return fail("length not a multiple of 6");
  if (g.size() < 12) return fail("shorter than a pen-up and the end");
  if (g.substr(0, 6) != "XXXXXX") return fail("does not start with a pen-up");
  if (g.substr(g.size() - 6) != "ZZZZZZ") return fail("does not end with the end token");
  for (size_t at = 0; at + 6 < g.size(); at += 6) {
    const std::string t = g.substr(at, 6);
    if (t == "XXXXXX") {
      out.strokes.emplace_back();
      continue;
    }
    TIntPoint p;
    if (!ReadNumber(t.substr(0, 3), p.X) || !ReadNumber(t.substr(3, 3), p.Y))
      return fail("bad token " + t + " at " + std::to_string(at));
    out.strokes.back().push_back(p);
  }
  return out;
}

std::vector<TIntPoint> AllPoints(const TParsedGlyph& g) {
  std::vector<TIntPoint> pts;
  for (const auto& s : g.strokes) pts.insert(pts.end(), s.begin(), s.end());
  return pts;
}

// Codes that have no glyph of their own: DEL and the five codes Windows-1252 leaves undefined.
const std::vector<int> kFallbackCodes = {127, 129, 141, 143, 144, 157};
const std::vector<int> kBlankCodes = {32, 160};

bool Contains(const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); }

TEST(GlyphTable, EveryGlyphFollowsTheEncoding) {
  for (int c = GlyphFirstCode; c < GlyphFirstCode + GlyphCount; ++c) {
    SCOPED_TRACE("code " + std::to_string(c));
    const std::string raw = GlyphTable[c - GlyphFirstCode];
    if (Contains(kFallbackCodes, c)) {
      EXPECT_EQ(raw, "");
      continue;
    }
    const TParsedGlyph g = ParseGlyph(raw);
    ASSERT_TRUE(g.wellFormed) << g.fault;
    const auto pts = AllPoints(g);
    if (Contains(kBlankCodes, c)) {
      EXPECT_TRUE(pts.empty());
      continue;
    }
    // A one-point stroke would draw nothing on some outputs; dots are two points.
    for (const auto& s : g.strokes) EXPECT_GE(s.size(), 2u);
    ASSERT_FALSE(pts.empty());
    int32_t minX = 99, maxX = -99;
    for (const TIntPoint p : pts) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      EXPECT_LE(std::abs(p.Y), 99);
    }
    // The advance is the largest x: the ink must start at the left edge.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(GlyphWidth(static_cast<uint8_t>(c)), maxX);
  }
}

TEST(GlyphTable, CapitalsAreEightyUnitsHighOnTheBaseline) {
  for (const char c : std::string("EFHIKLMNTXZ")) {
    SCOPED_TRACE(std::string(1, c));
    const auto pts = AllPoints(ParseGlyph(GlyphTable[c - GlyphFirstCode]));
    const auto [lo, hi] = std::minmax_element(pts.begin(), pts.end(),
                                              [](TIntPoint a, TIntPoint b) { return a.Y < b.Y; });
    EXPECT_EQ(lo->Y, 0);
    EXPECT_EQ(hi->Y, 80);
  }
}

TEST(GlyphTable, AccentedLettersReachAboveTheirBaseLetter) {
  // The composed letters must carry something above the plain letter (a lost accent
  // stroke would leave the plain letter) and stay within the encoding.
  const std::vector<std::pair<int, char>> cases = {
      {0xC4, 'A'}, {0xC9, 'E'}, {0xD1, 'N'}, {0xD6, 'O'}, {0xDC, 'U'},
      {0xE4, 'a'}, {0xE9, 'e'}, {0xF1, 'n'}, {0xF6, 'o'}, {0xFC, 'u'}};
  for (const auto& [code, base] : cases) {
    SCOPED_TRACE(code);
    auto top = [](const char* g) {
      int32_t y = -99;
      for (const TIntPoint p : AllPoints(ParseGlyph(g))) y = std::max(y, p.Y);
      return y;
    };
    EXPECT_GT(top(GlyphTable[code - GlyphFirstCode]), top(GlyphTable[base - GlyphFirstCode]) + 8);
  }
}

TEST(GetGlyph, CodesWithoutAGlyphUseThePeriod) {
  const std::string_view period = GetGlyph('.');
  ASSERT_EQ(period, GlyphTable['.' - GlyphFirstCode]);
  for (const int c : {0, 1, 9, 10, 31, 127, 129, 141, 143, 144, 157}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(GetGlyph(static_cast<uint8_t>(c)), period);
    EXPECT_EQ(GlyphWidth(static_cast<uint8_t>(c)), GlyphWidth('.'));
  }
  EXPECT_NE(GetGlyph('A'), period);
  EXPECT_EQ(GetGlyph(255), GlyphTable[255 - GlyphFirstCode]);
}

TEST(GetGlyphPoint, ReadsPenUpsPointsAndTheEnd) {
  const TParsedGlyph h = ParseGlyph(std::string(GetGlyph('H')));
  ASSERT_TRUE(h.wellFormed);
  int i = 0;
  for (const auto& stroke : h.strokes) {
    EXPECT_EQ(GetGlyphPoint('H', i++), GlyphPenUp);
    for (const TIntPoint p : stroke) EXPECT_EQ(GetGlyphPoint('H', i++), p);
  }
  EXPECT_EQ(GetGlyphPoint('H', i), GlyphEnd);
  // Outside the glyph the reader stops rather than reading on.
  EXPECT_EQ(GetGlyphPoint('H', i + 1), GlyphEnd);
  EXPECT_EQ(GetGlyphPoint('H', 100000), GlyphEnd);
  EXPECT_EQ(GetGlyphPoint('H', -1), GlyphEnd);
  // The H starts with a stem from the cap line down to the baseline at x = 0.
  EXPECT_EQ(GetGlyphPoint('H', 1).X, 0);
  EXPECT_EQ(GetGlyphPoint('H', 2).X, 0);
  EXPECT_EQ(std::abs(GetGlyphPoint('H', 1).Y - GetGlyphPoint('H', 2).Y), 80);
}

TEST(GlyphWidth, BlankIsOneAndOthersTheirWidestPoint) {
  EXPECT_EQ(GlyphWidth(' '), 1);
  // The digit 0 is 50 units wide: the reference glyph of the layout rules below.
  EXPECT_EQ(GlyphWidth('0'), 50);
  EXPECT_EQ(GlyphWidth(160), 0);  // the no-break space has no points at all
  EXPECT_GT(GlyphWidth('W'), GlyphWidth('I'));
}

// --- Strokes. ---

class FontFixture : public ::testing::Test {
 protected:
  TContext ctx;

  void SetUp() override {
    ctx.ActiveLayer = 2;
    ctx.GroundClearance = 1234;
    ctx.TrackWidth = 777;
  }

  // A text with the given settings, its strokes not built yet.
  TObjektPtr Text(const std::string& s, int32_t height = 20000, int32_t thickness = 1,
                  int32_t style = 1, int32_t rotation = 0, bool mirrorH = false,
                  bool mirrorV = false) {
    TObjektPtr t = NewObjekt();
    InitText(*t, TFloatPoint{100000, -50000}, s, rotation, height, thickness, style, 2, mirrorH,
             mirrorV);
    return t;
  }

  static std::vector<TFloatPoint> StrokePoints(const TObjekt& t) {
    std::vector<TFloatPoint> pts;
    for (const auto& s : t.Strokes) pts.insert(pts.end(), s->Points.begin(), s->Points.end());
    return pts;
  }

  static int PenUps(uint8_t c) {
    return int(ParseGlyph(std::string(GetGlyph(c))).strokes.size());
  }
};

TEST_F(FontFixture, AddGlyphStrokesAppendsOneTrackPerPenUp) {
  std::vector<TObjektPtr> list;
  list.push_back(NewObjekt());  // something already there stays first
  const TFloatPoint s{1000, 2000};
  AddGlyphStrokes(ctx, s, 'H', list, 1.2, 100);

  const TParsedGlyph h = ParseGlyph(std::string(GetGlyph('H')));
  ASSERT_EQ(list.size(), 1 + h.strokes.size());
  EXPECT_EQ(list[0]->Kind, 0);
  for (size_t i = 0; i < h.strokes.size(); ++i) {
    SCOPED_TRACE(i);
    const TObjekt& tr = *list[1 + i];
    EXPECT_EQ(tr.Kind, TRACK);
    EXPECT_EQ(tr.Width, 777);
    EXPECT_EQ(tr.Layer, 2);
    EXPECT_EQ(tr.Clearance, 1234);
    ASSERT_EQ(tr.Points.size(), h.strokes[i].size());
    for (size_t j = 0; j < tr.Points.size(); ++j) {
      EXPECT_FLOAT_EQ(tr.Points[j].X, 1000 + h.strokes[i][j].X * 120.0);
      EXPECT_FLOAT_EQ(tr.Points[j].Y, 2000 + h.strokes[i][j].Y * 100.0);
    }
  }
}

TEST_F(FontFixture, AddGlyphStrokesOfTheBlankIsOneEmptyStroke) {
  std::vector<TObjektPtr> list;
  AddGlyphStrokes(ctx, TFloatPoint{}, ' ', list, 1.2, 100);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]->Points.empty());
}

// Height 2 mm: scale 222.2..., widths and advances per class and style.
TEST_F(FontFixture, LayoutFollowsThicknessClassAndStyle) {
  struct Case {
    int32_t thickness, style, strokeWidth, advance;
  };
  const Case cases[] = {
      {1, 1, 2222, 13333 + 4889},  // the worked example: glyph width 50, normal, normal
      {0, 1, 1235, 13333 + 3556},  {2, 1, 3175, 13333 + 6222},
      {1, 0, 2222, 8889 + 4889},   {1, 2, 2222, 17778 + 4889},
      {3, 1, 777, 13333},          // an unknown class keeps the track width, no spacing
  };
  ASSERT_EQ(GlyphWidth('0'), 50);
  const TIntPoint first = GetGlyphPoint('0', 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.thickness << " style " << c.style);
    TObjektPtr t = Text("00", 20000, c.thickness, c.style);
    TextToStrokes(ctx, *t, false);
    const size_t perGlyph = PenUps('0');
    ASSERT_EQ(t->Strokes.size(), 2 * perGlyph);
    for (const auto& s : t->Strokes) EXPECT_EQ(s->Width, c.strokeWidth);
    const double f = c.style == 2 ? 1.6 : c.style == 1 ? 1.2 : 0.8;
    const double k = 20000.0 / 90;
    EXPECT_NEAR(t->Strokes[0]->Points[0].X, 100000 + first.X * k * f, 0.02);
    EXPECT_NEAR(t->Strokes[perGlyph]->Points[0].X, 100000 + c.advance + first.X * k * f, 0.02);
    EXPECT_NEAR(t->Strokes[0]->Points[0].Y, -50000 + first.Y * k, 0.02);
  }
  EXPECT_EQ(ctx.TrackWidth, 777);
}

TEST_F(FontFixture, HeightScalesAndStrokesGetTheActiveLayer) {
  TObjektPtr t = Text("H", 45000);
  TextToStrokes(ctx, *t, false);
  const auto pts = StrokePoints(*t);
  const auto [lo, hi] = std::minmax_element(pts.begin(), pts.end(),
                                            [](TFloatPoint a, TFloatPoint b) { return a.Y < b.Y; });
  EXPECT_FLOAT_EQ(lo->Y, -50000);
  EXPECT_FLOAT_EQ(hi->Y, -50000 + 40000);  // capitals are 80 of the 90 units
  for (const auto& s : t->Strokes) {
    EXPECT_EQ(s->Layer, 2);
    EXPECT_EQ(s->Clearance, 1234);
    EXPECT_EQ(s->Width, 5000);
  }
}

TEST_F(FontFixture, EmptyAndBlankTextsDrawAPeriod) {
  TObjektPtr period = Text(".");
  TextToStrokes(ctx, *period, false);
  const auto expected = StrokePoints(*period);
  ASSERT_FALSE(expected.empty());
  for (const std::string s : {"", " ", "    "}) {
    SCOPED_TRACE("'" + s + "'");
    TObjektPtr t = Text(s);
    TextToStrokes(ctx, *t, false);
    EXPECT_EQ(t->Strokes.size(), period->Strokes.size());
    EXPECT_EQ(StrokePoints(*t), expected);
    EXPECT_EQ(t->Text, s);  // only the drawing stands in, the text is kept
  }
}

TEST_F(FontFixture, BlanksInsideATextAdvanceByOneGlyphUnit) {
  TObjektPtr t = Text("0 0");
  TextToStrokes(ctx, *t, false);
  const size_t perGlyph = PenUps('0');
  ASSERT_EQ(t->Strokes.size(), 2 * perGlyph + 1);
  EXPECT_TRUE(t->Strokes[perGlyph]->Points.empty());
  // 13333 + 4889 for the 0, then R(1.2 * 222.2) + 4889 for the blank.
  const double dx = t->Strokes[perGlyph + 1]->Points[0].X - t->Strokes[0]->Points[0].X;
  EXPECT_NEAR(dx, 13333 + 4889 + 267 + 4889, 0.02);
}

TEST_F(FontFixture, CodesWithoutAGlyphAndHighCodesAreDrawn) {
  TObjektPtr t = Text("\x81");
  TextToStrokes(ctx, *t, false);
  TObjektPtr period = Text(".");
  TextToStrokes(ctx, *period, false);
  EXPECT_EQ(StrokePoints(*t), StrokePoints(*period));
  // A character above 127 is read as unsigned: the umlaut, not a fallback.
  TObjektPtr umlaut = Text("\xC4");
  TextToStrokes(ctx, *umlaut, false);
  EXPECT_EQ(umlaut->Strokes.size(), size_t(PenUps(0xC4)));
  EXPECT_GT(umlaut->Strokes.size(), size_t(PenUps('A')));
}

TEST_F(FontFixture, RebuildReplacesTheStrokes) {
  TObjektPtr t = Text("AB");
  TextToStrokes(ctx, *t, false);
  const auto first = StrokePoints(*t);
  const size_t count = t->Strokes.size();
  TextToStrokes(ctx, *t, false);
  EXPECT_EQ(t->Strokes.size(), count);
  EXPECT_EQ(StrokePoints(*t), first);
}

// Mirroring about the origin (vertically first), then a clockwise turn about it,
// computed here from the plain strokes.
TEST_F(FontFixture, MirrorAndRotationAreAppliedAboutTheOrigin) {
  struct Case {
    bool mirrorH, mirrorV;
    int32_t rotation;
  };
  const Case cases[] = {{true, false, 30}, {false, true, 0}, {true, true, 0},
                        {false, false, 90}, {false, true, 200}, {true, false, 359}};
  TObjektPtr plain = Text("0H,");
  TextToStrokes(ctx, *plain, false);
  const auto plainPts = StrokePoints(*plain);
  const TFloatPoint o = plain->Pos;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.mirrorH << " V " << c.mirrorV << " r "
                                    << c.rotation);
    TObjektPtr t = Text("0H,", 20000, 1, 1, c.rotation, c.mirrorH, c.mirrorV);
    TextToStrokes(ctx, *t, false);
    EXPECT_EQ(t->SpokeWidth, c.rotation);
    EXPECT_EQ(t->Thermal, c.mirrorH);
    EXPECT_EQ(t->HatchAuto, c.mirrorV);
    EXPECT_EQ(t->Pos, o);
    const auto pts = StrokePoints(*t);
    ASSERT_EQ(pts.size(), plainPts.size());
    const double a = c.rotation * std::numbers::pi / 180;
    for (size_t i = 0; i < pts.size(); ++i) {
      double dx = double(plainPts[i].X) - o.X;
      double dy = double(plainPts[i].Y) - o.Y;
      if (c.mirrorV) dy = -dy;
      if (c.mirrorH) dx = -dx;
      // Clockwise with y up.
      const double x = o.X + dx * std::cos(a) + dy * std::sin(a);
      const double y = o.Y - dx * std::sin(a) + dy * std::cos(a);
      EXPECT_NEAR(pts[i].X, x, 0.1);
      EXPECT_NEAR(pts[i].Y, y, 0.1);
    }
  }
}

// Centre of the stroke points: the text's visual centre up to the stroke caps.
TFloatPoint StrokeCentre(const TObjekt& t) {
  double l = std::numeric_limits<double>::max(), r = -l, b = l, top = -l;
  for (const auto& s : t.Strokes)
    for (const TFloatPoint p : s->Points) {
      l = std::min(l, double(p.X));
      r = std::max(r, double(p.X));
      b = std::min(b, double(p.Y));
      top = std::max(top, double(p.Y));
    }
  return TFloatPoint{float((l + r) / 2), float((b + top) / 2)};
}

TFloatPoint BoundsCentre(const TContext& ctx, const TObjekt& t) {
  const TIntRect r = ObjektBounds(ctx, t);
  return TFloatPoint{float((double(r.Left) + r.Right) / 2), float((double(r.Top) + r.Bottom) / 2)};
}

TEST_F(FontFixture, KeepCentreHoldsTheVisualCentreOfARebuiltText) {
  TObjektPtr t = Text("Ab1", 20000, 1, 1, 30);
  TextToStrokes(ctx, *t, true);  // new text: keeps its origin
  EXPECT_EQ(t->Pos, (TFloatPoint{100000, -50000}));
  const TFloatPoint before = BoundsCentre(ctx, *t);
  const TFloatPoint strokesBefore = StrokeCentre(*t);

  t->Size.X = 45000;
  TextToStrokes(ctx, *t, true);
  // The bounds are whole units, so their centre may land half a unit off.
  const TFloatPoint after = BoundsCentre(ctx, *t);
  EXPECT_NEAR(after.X, before.X, 1);
  EXPECT_NEAR(after.Y, before.Y, 1);
  // The strokes themselves stay centred too, up to the caps of the thicker strokes.
  EXPECT_NEAR(StrokeCentre(*t).X, strokesBefore.X, 200);
  EXPECT_NEAR(StrokeCentre(*t).Y, strokesBefore.Y, 200);
  EXPECT_NE(t->Pos, (TFloatPoint{100000, -50000}));

  // Without keepCentre the origin stays and the text grows away from it.
  TObjektPtr u = Text("Ab1", 20000, 1, 1, 30);
  TextToStrokes(ctx, *u, false);
  u->Size.X = 45000;
  TextToStrokes(ctx, *u, false);
  EXPECT_EQ(u->Pos, (TFloatPoint{100000, -50000}));
  EXPECT_GT(std::hypot(StrokeCentre(*u).X - strokesBefore.X, StrokeCentre(*u).Y - strokesBefore.Y),
            1000);
}

}  // namespace
