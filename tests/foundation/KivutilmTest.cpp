// Minimum, maximum, the clamps and the range-checked ceiling of Kivutilm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Kivutilm.h"
#include "platform/core/Exceptions.h"

using namespace kiv;

namespace {

// Each row checks both clamps. When the bounds cross, the lower one wins, so 5 in 10..3 gives 10.
// kivMinMaxNotDefault ignores any bound equal to the default: with default 0, -7 in 0..9 stays -7,
// while 5 in 0..3 is still cut to 3 by the upper bound.
TEST(Kivutilm, MinMaxAndClamps) {
  struct Case {
    int32_t value, lower, upper, defaultValue;
    int32_t minMax, notDefault;
  } const cases[] = {
      {5, 0, 10, -1, 5, 5},
      {-3, 0, 10, -1, 0, 0},
      {12, 0, 10, -1, 10, 10},
      // Crossed bounds: the lower one wins.
      {5, 10, 3, -1, 10, 10},
      // A bound equal to the default does not clamp.
      {5, 0, 3, 0, 3, 3},
      {50, 0, 0, 0, 0, 50},
      {-7, 0, 9, 0, 0, -7},
      {INT32_MIN, INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MIN, 100, 0, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kivMinMax(c.value, c.lower, c.upper), c.minMax) << c.value << " in " << c.lower << ".." << c.upper;
    EXPECT_EQ(kivMinMaxNotDefault(c.value, c.lower, c.upper, c.defaultValue), c.notDefault)
        << c.value << " in " << c.lower << ".." << c.upper << " default " << c.defaultValue;
  }
  // The min and max checks include equal arguments and the full int32 extremes.
  EXPECT_EQ(kivMin(3, 7), 3);
  EXPECT_EQ(kivMin(7, 3), 3);
  EXPECT_EQ(kivMin(-2, -2), -2);
  EXPECT_EQ(kivMax(3, 7), 7);
  EXPECT_EQ(kivMax(7, 3), 7);
  EXPECT_EQ(kivMax(INT32_MIN, INT32_MAX), INT32_MAX);
}

// The value is truncated toward zero, and one is added only when a positive fraction remains. So
// 2.25 gives 3 and -2.75 gives -2, while even 1e-30 becomes 1. The value 2147483646.5 is the
// highest that still fits.
TEST(Kivutilm, CeilTruncatesTowardZeroAndAddsOneForAPositiveFraction) {
  struct Case {
    long double value;
    int32_t expected;
  } const cases[] = {
      {2.0L, 2},        {2.25L, 3},  {-2.75L, -2}, {-2.0L, -2}, {0.0L, 0},
      {-0.5L, 0},       {0.001L, 1}, {1e-30L, 1},  {-0.0L, 0},  {2147483646.5L, 2147483647},
      {2147483647.0L, 2147483647},   {-2147483648.0L, INT32_MIN}, {-2147483648.75L, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(kivCeil(c.value), c.expected) << static_cast<double>(c.value);
}

// Each value's ceiling falls outside int32; for example, 2147483647.25 would need 2147483648.
// Infinities and NaN are included too. Each must raise ERangeError mentioning "32-bit", and a
// normal return is counted as a failure.
TEST(Kivutilm, CeilOutsideThe32BitRangeIsAClearError) {
  const long double bad[] = {2147483647.25L, 2147483648.0L, -2147483649.0L, 1e20L,
                             std::numeric_limits<long double>::infinity(),
                             -std::numeric_limits<long double>::infinity(),
                             std::numeric_limits<long double>::quiet_NaN()};
  for (long double v : bad) {
    try {
      kivCeil(v);
      ADD_FAILURE() << "no error for " << static_cast<double>(v);
    } catch (const plat::ERangeError& e) {
      EXPECT_NE(e.Message().find("32-bit"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
