#pragma once
// Grid pitches as menus, presets and settings keep them: a GridTag, an
// eight-digit decimal number U M1..M6 P holding the value as it was typed
// (U: 1 mm, 2 µm, 3 mil; M: six mantissa digits; P: the separator stands
// before mantissa digit P, 0 for none). Also snapping to the grid and the
// texts that show a pitch. No widgets here; the decimal separator is a
// parameter so that results do not depend on the machine's locale.

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/types.h"

struct TContext;

// Menu items with a Tag up to this are titles, separators or commands.
inline constexpr int32_t GridTagCommandLimit = 10;

// Positions of the grid dialog's unit box; the tag's unit digit is one more.
enum TGridUnitIndex : int { GridUnitMm = 0, GridUnitMicrometre = 1, GridUnitMil = 2 };

inline constexpr const char* MillimetreSymbol = "mm";
inline constexpr const char* MicrometreSymbol = "\u00B5m";
inline constexpr const char* MilSymbol = "mil";

// A value between the unit box's units (0 mm, 1 µm, 2 mil).
double GridValueToMm(double value, int unit);
double GridValueFromMm(double mm, int unit);

// The built-in pitches: the inch-based group and the metric one.
extern const std::array<int32_t, 8> InchGridTags;
extern const std::array<int32_t, 11> MetricGridTags;

// The pitch of tag in millimetres; nothing when tag is no grid tag (wrong
// number of digits, unknown unit, a zero value).
std::optional<double> TryDecodeGridTag(int32_t tag);
// The same with 0 for a tag that is none; callers multiply by 10000 for units.
double DecodeGridTag(int32_t tag);

// The tag of a number typed in the grid dialog (separator sep) in the unit of
// the unit box. Nothing for a text that is no number of at most six digits
// with at most one separator, or whose value is 0.
std::optional<int32_t> EncodeGridTag(const QString& number, int unitIndex, QChar sep);

// The grid point nearest to p on the grid of pitch (units) anchored at
// origin; halves go to the even grid line. A pitch of 0 or one that is not a
// finite number has no grid points: p comes back unchanged.
double SnapToGridAxis(double p, double pitch, double origin);
TFloatPoint SnapToGrid(TFloatPoint p, double pitch, TIntPoint origin);
// With the context's GridPitch and UserOrigin.
TFloatPoint SnapToGrid(const TContext& ctx, TFloatPoint p);

// A pitch in units as text: "50 mil", "1.27 mm", "39.6875 µm".
QString GridValueText(double units, bool inMil, QChar sep);
// The grid button's text: GridValueText padded on the left to 11 characters
// in mil and 9 in millimetres.
QString GridButtonText(double units, bool inMil, QChar sep);
// A grid item's caption: the pitch in the display unit, then the other unit
// in parentheses, "1.27 mm (50 mil)".
QString GridTagCaption(int32_t tag, bool useMil, QChar sep);
// The pitch of a tag in the display unit only.
QString GridTagText(int32_t tag, bool useMil, QChar sep);

// Whether an item of tag carries the check mark for the current pitch
// (compared at 10^-4 units, so equal pitches spelled differently match).
bool GridTagMatchesPitch(int32_t tag, double pitchUnits);

// Where a new own grid goes among the own grids (in menu order, the command
// items after them): InsertAt is its index, or -1 when an equal pitch stands
// before the place it would take; EqualAt the equal own grid found, or -1.
struct TUserGridPlace {
  int InsertAt = -1;
  int EqualAt = -1;
};
TUserGridPlace PlaceUserGrid(const std::vector<int32_t>& ownTags, int32_t newTag);
