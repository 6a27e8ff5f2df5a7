#include "model/font.h"

#include <algorithm>
#include <string>

#include "model/objekt_geometry.h"
#include "model/outline.h"

namespace {

constexpr std::string_view PenUpToken = "XXXXXX";

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// "+dd" or "-dd"; check with IsSignedPair first.
bool IsSignedPair(std::string_view s) {
  return (s[0] == '+' || s[0] == '-') && IsDigit(s[1]) && IsDigit(s[2]);
}

int32_t SignedPair(std::string_view s) {
  const int32_t v = (s[1] - '0') * 10 + (s[2] - '0');
  return s[0] == '-' ? -v : v;
}

// Anything that is neither a pen-up nor a well-formed point ends the glyph, so a
// damaged glyph can never make the reader run past its string.
TIntPoint ParseToken(std::string_view glyph, int i) {
  if (i < 0) return GlyphEnd;
  const size_t at = static_cast<size_t>(i) * GlyphTokenLength;
  if (at + GlyphTokenLength > glyph.size()) return GlyphEnd;
  const std::string_view token = glyph.substr(at, GlyphTokenLength);
  if (token == PenUpToken) return GlyphPenUp;
  if (!IsSignedPair(token.substr(0, 3)) || !IsSignedPair(token.substr(3, 3))) return GlyphEnd;
  return {SignedPair(token.substr(0, 3)), SignedPair(token.substr(3, 3))};
}

double WidthFactor(int32_t style) {
  if (style == 2) return 1.6;
  if (style == 1) return 1.2;
  return 0.8;
}

// Thickness classes other than 0..2 keep the current track width and get no
// letter spacing.
int32_t StrokeWidth(const TContext& ctx, float thickness, double scale) {
  if (thickness == 2) return RoundHalfEven(scale / 0.7 * 10);
  if (thickness == 1) return RoundHalfEven(scale * 10);
  if (thickness == 0) return RoundHalfEven(scale / 1.8 * 10);
  return ctx.TrackWidth;
}

int32_t LetterSpacing(float thickness, double scale) {
  if (thickness == 2) return RoundHalfEven(scale * 28);
  if (thickness == 1) return RoundHalfEven(scale * 22);
  if (thickness == 0) return RoundHalfEven(scale * 16);
  return 0;
}

int MirroredRotation(int32_t r) { return r == 0 ? 0 : 360 - r; }

bool IsBlankText(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' '; });
}

// The strokes are built right here rather than as ordinary new tracks: they
// belong to the text, so they must never show up as an undo step of their own.
void AppendGlyph(const TContext& ctx, double sx, double sy, uint8_t c, std::vector<TObjektPtr>& list,
                 double widthFactor, double scale, int32_t strokeWidth) {
  const std::string_view glyph = GetGlyph(c);
  for (int i = 0;; ++i) {
    const TIntPoint pt = ParseToken(glyph, i);
    if (pt == GlyphEnd) return;
    if (pt == GlyphPenUp) {
      TObjektPtr stroke = NewObjekt();
      InitTrack(*stroke, strokeWidth, ctx.ActiveLayer);
      stroke->Clearance = ctx.GroundClearance;
      list.push_back(std::move(stroke));
    } else if (!list.empty()) {
      AppendPoint(*list.back(), TFloatPoint{static_cast<float>(sx + pt.X * scale * widthFactor),
                                            static_cast<float>(sy + pt.Y * scale)});
    }
  }
}

void MirrorAboutPos(TObjekt& t) {
  // The mirror routines flip the text's flag and rotation as they would for a
  // user's mirroring; here only the strokes are to change, so both are put back.
  if (t.HatchAuto) {
    MirrorObjektVert(t, t.Pos);
    t.HatchAuto = !t.HatchAuto;
    t.SpokeWidth = MirroredRotation(t.SpokeWidth);
  }
  if (t.Thermal) {
    MirrorObjektHorz(t, t.Pos);
    t.Thermal = !t.Thermal;
    t.SpokeWidth = MirroredRotation(t.SpokeWidth);
  }
}

void RotateAboutPos(const TContext& ctx, TObjekt& t) {
  const int32_t r = t.SpokeWidth;
  if (r == 0) return;
  t.SpokeWidth = 0;
  TContext turned = ctx;
  turned.RotationAngle = r;
  RotateObjekt(turned, t, t.Pos);
  t.SpokeWidth = r;
}

void MoveCentreTo(const TContext& ctx, TObjekt& t, const TIntRect& was) {
  const TIntRect now = ObjektBounds(ctx, t);
  const double dx = (double(was.Left) + was.Right) / 2 - (double(now.Left) + now.Right) / 2;
  const double dy = (double(was.Top) + was.Bottom) / 2 - (double(now.Top) + now.Bottom) / 2;
  MoveObjekt(t, dx, dy);
}

}  // namespace

std::string_view GetGlyph(uint8_t c) {
  const char* glyph = c >= GlyphFirstCode ? GlyphTable[c - GlyphFirstCode] : "";
  if (*glyph == '\0') glyph = GlyphTable['.' - GlyphFirstCode];
  return glyph;
}

TIntPoint GetGlyphPoint(uint8_t c, int i) { return ParseToken(GetGlyph(c), i); }

int32_t GlyphWidth(uint8_t c) {
  if (c == ' ') return 1;
  const std::string_view glyph = GetGlyph(c);
  int32_t width = 0;
  for (int i = 0;; ++i) {
    const TIntPoint pt = ParseToken(glyph, i);
    if (pt == GlyphEnd) return width;
    if (pt != GlyphPenUp) width = std::max(width, pt.X);
  }
}

void AddGlyphStrokes(const TContext& ctx, TFloatPoint start, uint8_t c,
                     std::vector<TObjektPtr>& list, double widthFactor, double scale) {
  AppendGlyph(ctx, start.X, start.Y, c, list, widthFactor, scale, ctx.TrackWidth);
}

void TextToStrokes(const TContext& ctx, TObjekt& t, bool keepCentre) {
  const bool hadStrokes = !t.Strokes.empty();
  TIntRect was{};
  if (hadStrokes) {
    was = ObjektBounds(ctx, t);
    t.Strokes.clear();
  }
  const double f = WidthFactor(t.Width);
  const double k = t.Size.X / 90.0;
  const std::string text = IsBlankText(t.Text) ? std::string(".") : t.Text;
  const int32_t strokeWidth = StrokeWidth(ctx, t.Size.Y, k);
  const int32_t spacing = LetterSpacing(t.Size.Y, k);

  double x = t.Pos.X;
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    AppendGlyph(ctx, x, t.Pos.Y, c, t.Strokes, f, k, strokeWidth);
    x += RoundHalfEven(f * k * GlyphWidth(c)) + spacing;
  }

  MirrorAboutPos(t);
  RotateAboutPos(ctx, t);
  if (hadStrokes && keepCentre) MoveCentreTo(ctx, t, was);
}
