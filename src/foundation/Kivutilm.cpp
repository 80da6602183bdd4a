// Kivutilm: the integer helpers of the layout code (minimum, maximum, the two
// clamps and the range-checked ceiling).
#include "foundation/Kivutilm.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Exceptions.h"

namespace kiv {

// Returns b when the two are equal.
int32_t kivMin(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t kivMax(int32_t a, int32_t b) { return b < a ? a : b; }

int32_t kivMinMax(int32_t value, int32_t lower, int32_t upper) {
  if (lower > value) return lower;
  if (upper < value) return upper;
  return value;
}

// A bound equal to defaultValue is skipped rather than applied: value 50 with lower 0, upper 0 and
// default 0 stays 50, while lower 10 with default 0 lifts 5 to 10.
int32_t kivMinMaxNotDefault(int32_t value, int32_t lower, int32_t upper, int32_t defaultValue) {
  if (lower > value && lower != defaultValue) return lower;
  if (upper < value && upper != defaultValue) return upper;
  return value;
}

int32_t kivCeil(long double value) {
  long double whole = std::trunc(value);
  // For 2.25, trunc gives 2 and the positive remainder 0.25 gives 3; a whole value such as 4.0
  // leaves a remainder of 0 and stays 4.
  long double result = value - whole > 0.0L ? whole + 1.0L : whole;
  // NaN fails both comparisons.
  if (!(result >= static_cast<long double>(INT32_MIN) && result <= static_cast<long double>(INT32_MAX))) {
    char text[64];
    // The message prints the value with up to 21 significant digits.
    std::snprintf(text, sizeof text, "%.21Lg", value);
    throw plat::ERangeError("kivCeil: " + std::string(text) + " is outside the 32-bit integer range");
  }
  // The check above keeps this cast within the int32_t range.
  return static_cast<int32_t>(result);
}

}  // namespace kiv
