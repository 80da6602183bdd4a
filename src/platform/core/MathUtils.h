// Integer scaling and rounding helpers.
//
// MulDiv is the classic system routine: a * b / c with a 64-bit intermediate
// product, rounded to the nearest integer with halves away from zero, and -1
// when c is zero or the result does not fit 32 bits. RoundHalfEven is the
// classic Round (banker's rounding). The checked conversions raise
// ERangeError, naming the value, for NaN, infinities and values outside the
// target range instead of producing an undefined result.
#pragma once

#include <cstdint>

namespace plat {

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Nearest integer, halves to the even neighbour; ERangeError outside int64.
int64_t RoundHalfEven(double value);
// RoundHalfEven / truncation toward zero into 32 bits, range-checked.
int32_t RoundToInt32(double value);
int32_t TruncToInt32(double value);
// Truncation toward zero into 64 bits, range-checked.
int64_t Trunc(double value);
// The integer part (toward zero) and the fractional part, as doubles.
double Int(double value);
double Frac(double value);

}  // namespace plat
