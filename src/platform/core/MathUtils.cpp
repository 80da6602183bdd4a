// Integer scaling and checked floating-point to integer conversions. Each
// conversion tests the range before converting, because converting an
// out-of-range double to an integer type is undefined behaviour in C++.
#include "platform/core/MathUtils.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Exceptions.h"

namespace plat {

namespace {

[[noreturn]] void OutOfRange(double value, const char* target) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  throw ERangeError(std::string("Value ") + text + " is out of the range of " + target);
}

// The nearest integral double, halves to even; independent of the FPU mode.
double NearestEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;  // exact for every double
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t quotient = product / denominator;
  int64_t remainder = product % denominator;
  // |remainder| < |denominator| <= 2^31, so doubling it cannot overflow.
  int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  int64_t divisor = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
  if (twice >= divisor) quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int32_t>(quotient);
}

int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) OutOfRange(value, "Int64");
  double r = NearestEven(value);
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) OutOfRange(value, "Int64");
  return static_cast<int64_t>(r);
}

int32_t RoundToInt32(double value) {
  if (!std::isfinite(value)) OutOfRange(value, "Integer");
  double r = NearestEven(value);
  if (r > 2147483647.0 || r < -2147483648.0) OutOfRange(value, "Integer");
  return static_cast<int32_t>(r);
}

int32_t TruncToInt32(double value) {
  if (!std::isfinite(value)) OutOfRange(value, "Integer");
  double t = std::trunc(value);
  if (t > 2147483647.0 || t < -2147483648.0) OutOfRange(value, "Integer");
  return static_cast<int32_t>(t);
}

int64_t Trunc(double value) {
  if (!std::isfinite(value)) OutOfRange(value, "Int64");
  double t = std::trunc(value);
  if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) OutOfRange(value, "Int64");
  return static_cast<int64_t>(t);
}

double Int(double value) { return std::trunc(value); }

double Frac(double value) { return value - std::trunc(value); }

}  // namespace plat
