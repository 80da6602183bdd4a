// MulDiv, rounding, checked conversions and currency arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MathUtils.h"

using namespace plat;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Builds a currency from its raw count; the cases below take 10000 raw as 1, so 15000 is 1.5.
TCurrency Curr(int64_t raw) { return TCurrency::FromRaw(raw); }
}  // namespace

// MulDiv rounds an exact half away from zero: 10*3/4 is 7.5 and gives 8, -7.5 gives -8. The
// product of a and b may need 62 bits, as with INT32_MAX cubed over INT32_MAX. A zero divisor, or
// a result past 32 bits such as INT32_MIN/-1 = 2^31, gives -1.
TEST(MathUtils, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, result;
  } cases[] = {
      {10, 3, 4, 8},          // 7.5
      {-10, 3, 4, -8},
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, -4, -8},
      {5, 1, 2, 3},           // 2.5
      {7, 1, 2, 4},           // 3.5
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {-2, 1, 3, -1},
      {100, 96, 72, 133},
      {8, 96, 72, 11},        // 10.67
      {0, 5, 7, 0},
      {5, 7, 0, -1},          // zero divisor
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product needs 62 bits
      {INT32_MAX, INT32_MAX, 1, -1},                 // result beyond 32 bits
      {INT32_MIN, 1, -1, -1},
      {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MAX, 2, 4, 1073741824},                 // 1073741823.5
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

// An exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.49999999999999994,
// the double just below 0.5, gives 0. Values above 2^52 are already whole and come back unchanged.
// -2^63 fits int64, but 2^63, -1e19, NaN and infinities raise ERangeError.
TEST(MathUtils, RoundHalfEven) {
  struct Case {
    double value;
    int64_t result;
  } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999999, 2}, {2.5000001, 3},
      {-2.5000001, -3}, {0.49999999999999994, 0}, {4503599627370497.0, 4503599627370497}, {1e18, 1000000000000000000},
      {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.result) << c.value;
  for (double bad : {kNaN, kInf, -kInf, 9223372036854775808.0, -1e19})
    EXPECT_THROW(RoundHalfEven(bad), ERangeError) << bad;
}

TEST(MathUtils, CheckedConversionsToInt32) {
  EXPECT_EQ(RoundToInt32(2147483647.4), INT32_MAX);
  EXPECT_EQ(RoundToInt32(-2147483648.5), INT32_MIN);  // even neighbour fits
  EXPECT_EQ(RoundToInt32(-7.5), -8);
  EXPECT_EQ(TruncToInt32(2147483647.9), INT32_MAX);
  EXPECT_EQ(TruncToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(TruncToInt32(-7.9), -7);
  // Trunc has the int64 range: -1e15 - 0.5 cuts to -1e15, but 1e19 and NaN raise.
  EXPECT_EQ(Trunc(-1e15 - 0.5), -1000000000000000);
  try {
    RoundToInt32(2147483647.5);
    FAIL() << "2147483647.5 rounds beyond the 32-bit range";
  } catch (const ERangeError& e) {
    // The message shows the value and the type name Integer.
    EXPECT_EQ(e.Message(), "Value 2147483647.5 is out of the range of Integer");
  }
  for (double bad : {kNaN, kInf, -kInf, 2147483648.0, -2147483649.0, 1e300}) {
    EXPECT_THROW(RoundToInt32(bad), ERangeError) << bad;
    EXPECT_THROW(TruncToInt32(bad), ERangeError) << bad;
  }
  EXPECT_THROW(Trunc(1e19), ERangeError);
  EXPECT_THROW(Trunc(kNaN), ERangeError);
  // Int and Frac keep the sign, so -2.75 splits into -2 and -0.75.
  EXPECT_EQ(Int(-2.75), -2.0);
  EXPECT_EQ(Frac(-2.75), -0.75);
  EXPECT_EQ(Frac(3.25), 0.25);
}

// Products and quotients rescale by 10000 and round half-even at the fourth decimal. 3*5000 raw is
// 0.00015 and rounds to the even 0.0002, 1*5000 is 0.00005 and rounds to 0, and 20/3 is 6.66666...
// and gives 66667.
TEST(Currency, ArithmeticIsExactOrRoundsHalfEven) {
  EXPECT_EQ((Curr(15000) * Curr(22500)).Raw(), 33750);  // 1.5 * 2.25
  EXPECT_EQ((Curr(1) * Curr(5000)).Raw(), 0);           // 0.00005 -> even 0
  EXPECT_EQ((Curr(3) * Curr(5000)).Raw(), 2);           // 0.00015 -> even 0.0002
  EXPECT_EQ((Curr(-3) * Curr(5000)).Raw(), -2);
  EXPECT_EQ((TCurrency::FromInt(10) / TCurrency::FromInt(3)).Raw(), 33333);
  EXPECT_EQ((TCurrency::FromInt(20) / TCurrency::FromInt(3)).Raw(), 66667);
  EXPECT_EQ((TCurrency::FromInt(-20) / TCurrency::FromInt(3)).Raw(), -66667);
  EXPECT_EQ((TCurrency::FromInt(1) / int64_t{3}).Raw(), 3333);
  EXPECT_EQ((Curr(12345) * int64_t{-3}).Raw(), -37035);
  EXPECT_EQ((Curr(10) + Curr(-25)).Raw(), -15);
  EXPECT_EQ((Curr(10) - Curr(25)).Raw(), -15);
  EXPECT_EQ((-Curr(7)).Raw(), -7);
  // A default TCurrency is zero, and ten 0.1s sum to exactly 1 because whole raw counts are added.
  TCurrency sum;
  for (int i = 0; i < 10; ++i) sum += Curr(1000);  // 0.1 ten times is exactly 1
  EXPECT_EQ(sum, TCurrency::FromInt(1));
  EXPECT_LT(Curr(-1), Curr(0));
  EXPECT_GT(TCurrency::FromInt(2), Curr(19999));
  EXPECT_NE(Curr(1), Curr(2));

  const TCurrency max = Curr(std::numeric_limits<int64_t>::max());
  const TCurrency min = Curr(std::numeric_limits<int64_t>::min());
  // Any result past the int64 raw range raises EOverflow. Dividing max by Curr(1), which is
  // 0.0001, multiplies it by 10000, while dividing by FromInt(1) gives max back.
  // FromInt(922337203685478) is past the largest whole part, 922337203685477.
  EXPECT_THROW(max + Curr(1), EOverflow);
  EXPECT_THROW(min - Curr(1), EOverflow);
  EXPECT_THROW(-min, EOverflow);
  EXPECT_THROW(max * TCurrency::FromInt(2), EOverflow);
  EXPECT_THROW(max / Curr(1), EOverflow);
  EXPECT_THROW(TCurrency::FromInt(922337203685478), EOverflow);
  // Division by a zero currency or by integer 0 raises EZeroDivide.
  EXPECT_THROW(Curr(1) / TCurrency(), EZeroDivide);
  EXPECT_THROW(Curr(1) / int64_t{0}, EZeroDivide);
  EXPECT_EQ((max / TCurrency::FromInt(1)), max);
}

TEST(Currency, ConversionsWithDoubleAndText) {
  // 1.005 has no exact double, yet it converts to 10050 raw.
  EXPECT_EQ(TCurrency::FromDouble(1.005).Raw(), 10050);  // binary error does not leak through
  EXPECT_EQ(TCurrency::FromDouble(-2.5).Raw(), -25000);
  EXPECT_EQ(TCurrency::FromDouble(123456789.5).Raw(), 1234567895000);
  EXPECT_DOUBLE_EQ(Curr(12345).ToDouble(), 1.2345);
  // NaN, infinities and magnitudes whose raw count would pass int64, such as 1e15 or
  // 922337203685478, raise ERangeError.
  for (double bad : {kNaN, kInf, 1e15, -1e15, 922337203685478.0})
    EXPECT_THROW(TCurrency::FromDouble(bad), ERangeError) << bad;
  // Beyond 2^53 scaled, nothing is lost on the way.
  EXPECT_EQ(TCurrency::FromDouble(-5000000000000.25).Raw(), -50000000000002500);
  EXPECT_EQ(TCurrency::FromDouble(123456789012345.0).Raw(), 1234567890123450000);
  EXPECT_EQ(TCurrency::FromDouble(-5000000000000.25).ToDouble(), -5000000000000.25);
  EXPECT_EQ(TCurrency::FromDouble(123456789012345.0).ToDouble(), 123456789012345.0);
  // 922337203685477.5 scales to 9223372036854775000, just under the int64 maximum.
  EXPECT_EQ(TCurrency::FromDouble(922337203685477.5).Raw(), 9223372036854775000);
  EXPECT_EQ(TCurrency::FromDouble(5e-5).Raw(), 1);  // the double lies just above the half
  EXPECT_EQ(TCurrency::FromDouble(1e-300).Raw(), 0);
  // FromString accepts leading blanks, unlike TryFromDecimalText below, and ToString writes no
  // trailing zeros.
  EXPECT_EQ(TCurrency::FromString("  -12.5").Raw(), -125000);
  EXPECT_EQ(Curr(-125000).ToString(), "-12.5");
  EXPECT_THROW(TCurrency::FromString("twelve"), EConvertError);
}

TEST(Currency, EdgeValuesRoundTripDigitForDigit) {
  struct Case {
    int64_t raw;
    const char* text;
    bool viaDouble;  // the nearest double holds the value
  } cases[] = {
      {1, "0.0001", true},
      {-1, "-0.0001", true},
      {std::numeric_limits<int64_t>::max(), "922337203685477.5807", false},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808", false},
      {(int64_t{1} << 53) - 1, "900719925474.0991", false},
      {int64_t{1} << 53, "900719925474.0992", false},
      {(int64_t{1} << 53) + 1, "900719925474.0993", false},
      {1000000000000002500, "100000000000000.25", true},
      {-50000000000002500, "-5000000000000.25", true},
      {1234567890123450000, "123456789012345", true},
      {0, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCurrency v = TCurrency::FromRaw(c.raw);
    EXPECT_EQ(v.ToDecimalText(), c.text);
    TCurrency back;
    ASSERT_TRUE(TCurrency::TryFromDecimalText(c.text, back));
    EXPECT_EQ(back, v);
    // ToDouble is the double nearest to the exact value.
    EXPECT_EQ(v.ToDouble(), std::strtod(c.text, nullptr));
    if (c.viaDouble) {
      EXPECT_EQ(TCurrency::FromDouble(v.ToDouble()), v);
    }
  }
}

// TryFromDecimalText accepts a sign and a point at either end, and rounds digits past the fourth
// half-even: 0.00005 gives 0 and 0.000051 gives 1. It refuses empty text, a bare sign or point,
// exponents, commas, blanks and values past the int64 raw range.
TEST(Currency, DecimalTextIsStrictAndRoundsHalfEven) {
  struct Case {
    const char* text;
    bool ok;
    int64_t raw;
  } cases[] = {
      {"12.5", true, 125000},        {"+7", true, 70000},           {".5", true, 5000},
      {"1.", true, 10000},           {"0.00005", true, 0},          {"0.00015", true, 2},
      {"0.000051", true, 1},         {"-0.00015", true, -2},        {"1.23450000001", true, 12345},
      {"", false, 0},                {"-", false, 0},               {".", false, 0},
      {"1e5", false, 0},             {"1,5", false, 0},             {" 1", false, 0},
      {"922337203685477.5808", false, 0}, {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCurrency v = TCurrency::FromRaw(-99);
    EXPECT_EQ(TCurrency::TryFromDecimalText(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v.Raw(), c.raw);
    }
  }
}
