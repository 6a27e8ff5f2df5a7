#pragma once
// The built-in single-stroke font and the strokes of vector texts.
//
// A glyph is a string of 6-character tokens: "XXXXXX" lifts the pen (the
// following points start a new stroke), "ZZZZZZ" ends the glyph, anything else
// is a point "+15+80": sign and two digits for x, then for y, y pointing up.
// Capitals are 80 font units high; a text's height is 90 units.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/objekt.h"
#include "model/types.h"

inline constexpr int GlyphFirstCode = 32;
inline constexpr int GlyphCount = 224;  // codes 32..255
inline constexpr int GlyphTokenLength = 6;
inline constexpr TIntPoint GlyphPenUp{-100, -100};
inline constexpr TIntPoint GlyphEnd{-200, -200};

// The generated table (glyphs.cpp): index code - 32; "" means the code has no
// glyph of its own and is drawn as ".".
extern const char* const GlyphTable[GlyphCount];

// The glyph of an 8-bit character of the system code page; codes without one
// (including the control codes) get the glyph of ".".
std::string_view GetGlyph(uint8_t c);
// Token i of the glyph: GlyphPenUp, GlyphEnd (also past the end or for a token
// that is not a point), else the point in font units.
TIntPoint GetGlyphPoint(uint8_t c, int i);
// Advance in font units: 1 for the blank, else the largest x of the glyph, at least 0.
int32_t GlyphWidth(uint8_t c);

// Appends the strokes of c, drawn from start with x scaled by widthFactor * scale
// and y by scale. Each stroke is a new track with ctx.TrackWidth on the active
// layer with GroundClearance; building them records no undo step.
void AddGlyphStrokes(const TContext& ctx, TFloatPoint start, uint8_t c,
                     std::vector<TObjektPtr>& list, double widthFactor, double scale);

// Rebuilds the strokes of a vector text from its string, height, style,
// thickness class, mirror flags and rotation. With keepCentre, a text that had
// strokes is moved so that its bounds keep their centre.
void TextToStrokes(const TContext& ctx, TObjekt& t, bool keepCentre);
