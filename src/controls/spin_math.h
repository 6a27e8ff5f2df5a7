#pragma once
// Arithmetic of the numeric input controls, kept apart from the widgets so that
// the stepping rules can be checked without a window.

#include <QString>

#include <optional>

// The text read as a decimal number; "," counts as ".". Surrounding blanks, a
// sign and an exponent are accepted; anything else, and non-finite numbers,
// give nothing.
std::optional<double> ParseDecimal(const QString& text);

// Fixed-point text with `decimals` places and "." as separator, whatever the
// locale. The last place is rounded halves-to-even, like every other rounding.
QString FormatFixed(double v, int decimals);

// Whether a click steps by five and a drag step by ten increments.
bool SpinIsCoarse(int nachkommaStellen, float max, float step);

// Rounds to 1/10000, the resolution the controls commit, as Single.
float RoundToTenThousandth(double v);

double ClampSpin(double v, float min, float max);

// One click step from v. Coarse without Ctrl goes to the next (or previous)
// multiple of five steps; otherwise one step. The result is clamped and
// rounded to 1/10000.
float SpinClickStep(double v, float step, bool coarseNoCtrl, bool up, float min, float max);

// One drag step of n (signed, already accelerated) increments from v. Coarse
// without Ctrl rounds v + n tens of steps to a multiple of ten steps.
float SpinDragStep(double v, int n, float step, bool coarseNoCtrl, float min, float max);

// A limit in mm as whole mil: rounded to tenths of a mil, the tenth cut off.
float MmLimitToMil(float mm);

// The accelerated step count of a drag that moved dy pixels upwards since the
// last step (8 pixels a step; 2 steps become 4, 3 become 9).
int SpinDragSteps(int dy);
