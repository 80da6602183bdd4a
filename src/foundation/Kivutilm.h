// Kivutilm: minimum, maximum, clamping and ceiling of 32-bit integers, shared
// by the layout code of the controls.
//
// Clamping checks the lower bound first, so when the bounds cross the lower
// one wins. kivCeil works on the widest floating type (the classic 80-bit
// extended value) and raises ERangeError, naming the value, for NaN and for
// results outside the 32-bit range instead of wrapping.
#pragma once

#include <cstdint>

namespace kiv {

// a if a < b, else b.
int32_t kivMin(int32_t a, int32_t b);
// a if b < a, else b.
int32_t kivMax(int32_t a, int32_t b);
// lower if lower > value; else upper if upper < value; else value.
int32_t kivMinMax(int32_t value, int32_t lower, int32_t upper);
// As kivMinMax, but a bound equal to `defaultValue` does not clamp (a bound
// left at its default means "no bound").
int32_t kivMinMaxNotDefault(int32_t value, int32_t lower, int32_t upper, int32_t defaultValue);
// The value truncated toward zero, plus one when its fractional part is
// above zero (so -2.75 gives -2).
int32_t kivCeil(long double value);

}  // namespace kiv
