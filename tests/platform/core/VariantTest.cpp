// TVariant: type codes, conversions, errors, comparison with Null and across
// types, arithmetic, arrays and use as a Format argument.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

using namespace plat;

namespace {

// Runs f and returns the message of the EVariantError it throws, or "no error" if it returns
// normally; any other exception class escapes to the test, so a wrong class fails the test instead
// of being compared as text.
std::string VariantError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVariantError& e) {
    return e.Message();
  }
  return "no error";
}

}  // namespace

// Each case pairs a constructed value with the type code it must report. int8_t widens to
// varSmallint, an unsigned 32-bit value widens to varInt64, and a char, a C string and a
// std::string all become varString.
TEST(Variant, TypeCodes) {
  struct Case {
    TVariant value;
    TVarType type;
  } cases[] = {
      {TVariant(), varEmpty},
      {Null(), varNull},
      {TVariant(5), varInteger},
      {TVariant(int16_t{5}), varSmallint},
      {TVariant(int8_t{5}), varSmallint},
      {TVariant(uint8_t{5}), varByte},
      {TVariant(int64_t{5}), varInt64},
      {TVariant(5u), varInt64},
      {TVariant(1.5), varDouble},
      {TVariant(1.5f), varSingle},
      {TVariant(true), varBoolean},
      {TVariant("x"), varString},
      {TVariant('x'), varString},
      {TVariant(std::string("x")), varString},
      {TVariant(TCurrency::FromInt(1)), varCurrency},
      {TVariant::FromDate(1.5), varDate},
      {VarArrayOf({1, "a"}), static_cast<TVarType>(varArray | varVariant)},
  };
  // The expected type's name is streamed on failure, so a mismatch shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(VarType(c.value), c.type) << VarTypeName(c.type);
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  // Unassigned is varEmpty, which is a different type from Null, so VarIsNull rejects it.
  EXPECT_FALSE(VarIsNull(Unassigned()));
  EXPECT_TRUE(VarIsArray(VarArrayOf({})));
  EXPECT_EQ(VarTypeName(varArray | varVariant), "Array of Variant");
  EXPECT_EQ(VarTypeName(varCurrency), "Currency");
  // The largest uint64_t cannot be held in varInt64, so construction itself raises overflow rather
  // than wrapping.
  EXPECT_EQ(VariantError([] { TVariant(std::numeric_limits<uint64_t>::max()); }), "Variant overflow");
}

// Each row gives one value and its expected integer, double, string and boolean reads. Integer
// reads round halves to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Currency raw units are
// ten-thousandths (raw 15000 reads back as 1.5), so raw 25000 is 2.5 and also rounds to 2. True
// reads as -1, and any nonzero number or numeric text is true.
TEST(Variant, Conversions) {
  struct Case {
    TVariant value;
    int32_t asInteger;
    double asDouble;
    const char* asString;
    bool asBoolean;
  } cases[] = {
      {TVariant(), 0, 0, "", false},
      {TVariant(42), 42, 42, "42", true},
      {TVariant(2.5), 2, 2.5, "2.5", true},  // halves to even
      {TVariant(3.5), 4, 3.5, "3.5", true},
      {TVariant(-2.5), -2, -2.5, "-2.5", true},
      {TVariant(0.0), 0, 0, "0", false},
      {TVariant(true), -1, -1, "True", true},
      {TVariant(false), 0, 0, "False", false},
      {TVariant("12"), 12, 12, "12", true},
      {TVariant(" 3.7"), 4, 3.7, " 3.7", true},
      {TVariant("0"), 0, 0, "0", false},
      {TVariant(TCurrency::FromRaw(15000)), 2, 1.5, "1.5", true},
      {TVariant(TCurrency::FromRaw(25000)), 2, 2.5, "2.5", true},
      {TVariant(TCurrency::FromRaw(-35000)), -4, -3.5, "-3.5", true},
      {TVariant(0.1f), 0, static_cast<double>(0.1f), "0.1", true},
      {TVariant(int64_t{-7}), -7, -7, "-7", true},
  };
  for (const Case& c : cases) {
    // Failures are labelled by the row's expected string; "0" labels two rows.
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(c.value.AsInteger(), c.asInteger);
    EXPECT_EQ(c.value.AsDouble(), c.asDouble);
    EXPECT_EQ(c.value.AsString(), c.asString);
    EXPECT_EQ(c.value.AsBoolean(), c.asBoolean);
  }
  // Boolean text matches without regard to case.
  EXPECT_TRUE(TVariant("TRUE").AsBoolean());
  EXPECT_FALSE(TVariant("false").AsBoolean());
  // Currency holds four decimal places, so "12.34565" ends up as raw 123456, which is 12.3456.
  EXPECT_EQ(TVariant("12.34565").AsCurrency(), TCurrency::FromRaw(123456));
  // -2.5 becomes raw -25000: the value times 10000.
  EXPECT_EQ(TVariant(-2.5).AsCurrency().Raw(), -25000);
  EXPECT_EQ(TVariant(7).AsCurrency(), TCurrency::FromInt(7));

  // A date plus a time fraction of 0.5, which is midday.
  TDateTime noon = ComposeDateTime(EncodeDate(2024, 3, 5), 0.5);
  TVariant date = TVariant::FromDate(noon);
  // Dates print as month/day/year with a 12-hour clock, and parsing accepts the same form without
  // seconds.
  EXPECT_EQ(date.AsString(), "3/5/2024 12:00:00 PM");
  EXPECT_EQ(date.AsDouble(), noon);
  EXPECT_EQ(TVariant("3/5/2024 12:00 PM").AsDateTime(), noon);
  // VarToStr turns Null and Unassigned into empty text, whereas AsString on Null raises (see
  // ImpossibleConversionsRaise).
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStr(Unassigned()), "");
  EXPECT_EQ(VarToStr(TVariant(3)), "3");

  // VarAsType returns a variant of the requested type with its content converted, so "42" becomes
  // a real varInteger.
  EXPECT_EQ(VarAsType(TVariant("42"), varInteger).VarType(), varInteger);
  EXPECT_EQ(VarAsType(TVariant("42"), varInteger).AsInteger(), 42);
  EXPECT_EQ(VarAsType(TVariant(3), varString).AsString(), "3");
  EXPECT_EQ(VarAsType(TVariant("3/5/2024"), varDate).AsDouble(), EncodeDate(2024, 3, 5));
  EXPECT_FALSE(VarAsType(TVariant("False"), varBoolean).AsBoolean());
  // 200 fits a byte and converts; 300 overflows in the next test.
  EXPECT_EQ(VarAsType(TVariant(200), varByte).VarType(), varByte);
  // Converting to varNull drops the value entirely.
  EXPECT_EQ(VarAsType(TVariant(5), varNull).VarType(), varNull);
}

// Conversions fail with one of two messages. "Invalid" is raised when the content cannot be read
// as the target at all: Null, non-numeric text, an impossible date or an array. "Overflow" is
// raised when the content is numeric but outside the target's range, NaN to Int64 included.
TEST(Variant, ImpossibleConversionsRaise) {
  const std::string invalid = "Invalid variant type conversion";
  const std::string overflow = "Variant overflow";
  EXPECT_EQ(VariantError([] { Null().AsInteger(); }), invalid);
  EXPECT_EQ(VariantError([] { Null().AsString(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant("abc").AsInteger(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant("abc").AsDouble(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant("maybe").AsBoolean(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant("x").AsCurrency(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant("32/1/2024").AsDateTime(); }), invalid);
  EXPECT_EQ(VariantError([] { VarArrayOf({1}).AsString(); }), invalid);
  EXPECT_EQ(VariantError([] { TVariant(1e10).AsInteger(); }), overflow);
  // 2^40 fits varInt64 but not the 32-bit integer that AsInteger returns.
  EXPECT_EQ(VariantError([] { TVariant(int64_t{1} << 40).AsInteger(); }), overflow);
  EXPECT_EQ(VariantError([] { TVariant(std::nan("")).AsInt64(); }), overflow);
  EXPECT_EQ(VariantError([] { TVariant(1e300).AsCurrency(); }), overflow);
  EXPECT_EQ(VariantError([] { VarAsType(TVariant(300), varByte); }), overflow);
  EXPECT_EQ(VariantError([] { VarAsType(TVariant(40000), varSmallint); }), overflow);
  // 1e300 is beyond single precision's range.
  EXPECT_EQ(VariantError([] { VarAsType(TVariant(1e300), varSingle); }), overflow);
}

// Null equals only Null and sorts below everything else. Unassigned equals both 0 and "". A string
// compared with a number is compared as a number, and two strings are compared as text. Since "a"
// < "B" and also "a" < "A", text order is neither plain byte order nor case-blind.
TEST(Variant, Comparisons) {
  EXPECT_TRUE(Null() == Null());
  EXPECT_FALSE(Null() == TVariant(0));
  EXPECT_TRUE(Null() != TVariant(""));
  EXPECT_TRUE(Null() < TVariant(-1000));  // Null is less than any value
  EXPECT_FALSE(TVariant(-1000) < Null());
  EXPECT_FALSE(Null() < Null());
  EXPECT_TRUE(Unassigned() == TVariant(0));
  EXPECT_TRUE(Unassigned() == TVariant(""));
  EXPECT_TRUE(Unassigned() == Unassigned());
  EXPECT_TRUE(TVariant(1) == TVariant(1.0));
  EXPECT_TRUE(TVariant("10") == TVariant(10));
  EXPECT_TRUE(TVariant("10") > TVariant(9));       // against a number: numerically
  EXPECT_TRUE(TVariant("10") < TVariant("9"));     // two strings: as text
  EXPECT_TRUE(TVariant("a") < TVariant("B"));
  EXPECT_TRUE(TVariant("a") < TVariant("A"));
  EXPECT_TRUE(TVariant("abc") == TVariant("abc"));
  // Raw 1000 is 0.1, so currency and double compare by value; raw 1 (0.0001) is still greater than
  // 0.
  EXPECT_TRUE(TVariant(TCurrency::FromRaw(1000)) == TVariant(0.1));
  EXPECT_TRUE(TVariant(TCurrency::FromInt(1)) == TVariant(1));
  EXPECT_TRUE(TVariant(TCurrency::FromRaw(1)) > TVariant(0));
  // True counts as -1 in comparisons, just as in conversions.
  EXPECT_TRUE(TVariant(true) == TVariant(-1));
  EXPECT_TRUE(TVariant(int64_t{1} << 62) > TVariant(1));
  // A date equals text that parses to the same day.
  EXPECT_TRUE(TVariant::FromDate(EncodeDate(2024, 3, 5)) == TVariant("3/5/2024"));
  EXPECT_TRUE(TVariant::FromDate(EncodeDate(2024, 3, 5)) < TVariant("3/6/2024"));
  EXPECT_TRUE(TVariant(2) >= TVariant(2));
  EXPECT_TRUE(TVariant(2) <= TVariant(2.5));
  // Non-numeric text compared with a number raises a conversion error, while arrays cannot be
  // compared at all and raise a separate operation error.
  EXPECT_EQ(VariantError([] { (void)(TVariant("abc") == TVariant(1)); }), "Invalid variant type conversion");
  EXPECT_EQ(VariantError([] { (void)(VarArrayOf({1}) == VarArrayOf({1})); }), "Invalid variant operation");
}

TEST(Variant, Arithmetic) {
  TVariant sum = TVariant(2) + TVariant(3);
  EXPECT_EQ(sum.VarType(), varInteger);
  EXPECT_EQ(sum.AsInteger(), 5);
  // int32 max plus 1 does not wrap: the result widens to varInt64 holding 2147483648.
  TVariant wide = TVariant(std::numeric_limits<int32_t>::max()) + TVariant(1);
  EXPECT_EQ(wide.VarType(), varInt64);
  EXPECT_EQ(wide.AsInt64(), 2147483648LL);
  // int64 max times 2 has no int64 result, so the result becomes varDouble.
  TVariant huge = TVariant(std::numeric_limits<int64_t>::max()) * TVariant(2);
  EXPECT_EQ(huge.VarType(), varDouble);
  EXPECT_DOUBLE_EQ(huge.AsDouble(), 2.0 * 9223372036854775807.0);
  // Two strings concatenate, and Unassigned acts as empty text.
  EXPECT_EQ((TVariant("a") + TVariant("b")).AsString(), "ab");
  EXPECT_EQ((TVariant("a") + Unassigned()).AsString(), "a");
  // A numeric string plus a number adds numerically and gives a double: "2" + 3 is 5.0, not "23".
  TVariant mixed = TVariant("2") + TVariant(3);
  EXPECT_EQ(mixed.VarType(), varDouble);
  EXPECT_EQ(mixed.AsDouble(), 5);
  // Null propagates through arithmetic even when the other operand is text.
  EXPECT_TRUE(VarIsNull(Null() + TVariant(1)));
  EXPECT_TRUE(VarIsNull(TVariant("x") * Null()));
  EXPECT_EQ((TVariant(1.5) * TVariant(2)).AsDouble(), 3);
  // / on two integers gives a double quotient, 7 / 2 = 3.5, not a truncated 3.
  TVariant quotient = TVariant(7) / TVariant(2);
  EXPECT_EQ(quotient.VarType(), varDouble);
  EXPECT_EQ(quotient.AsDouble(), 3.5);
  // Division by zero raises EZeroDivide, not EVariantError.
  EXPECT_THROW(TVariant(1) / TVariant(0), EZeroDivide);
  TVariant money = TVariant(TCurrency::FromRaw(1000)) + TVariant(TCurrency::FromRaw(2000));
  EXPECT_EQ(money.VarType(), varCurrency);
  EXPECT_EQ(money.AsCurrency(), TCurrency::FromRaw(3000));  // 0.1 + 0.2 is exactly 0.3
  EXPECT_EQ((TVariant(TCurrency::FromInt(2)) * TVariant(3)).AsCurrency(), TCurrency::FromInt(6));
  // Adding a number to a date keeps varDate and counts in days, so +1 steps onto the leap day.
  TVariant day = TVariant::FromDate(EncodeDate(2024, 2, 28)) + TVariant(1);
  EXPECT_EQ(day.VarType(), varDate);
  EXPECT_EQ(day.AsDouble(), EncodeDate(2024, 2, 29));
  // One date minus another gives a plain double count of days: 2 across the leap day.
  TVariant span = TVariant::FromDate(EncodeDate(2024, 3, 1)) - TVariant::FromDate(EncodeDate(2024, 2, 28));
  EXPECT_EQ(span.VarType(), varDouble);
  EXPECT_EQ(span.AsDouble(), 2);
  EXPECT_EQ((-TVariant(5)).AsInteger(), -5);
  EXPECT_THROW(TVariant("abc") - TVariant(1), EVariantError);
  EXPECT_THROW(VarArrayOf({1}) + TVariant(1), EVariantError);
}

// v's high bound is 3 because indices run from 0. Nested arrays are reached with chained brackets.
TEST(Variant, ArraysAreValues) {
  TVariant v = VarArrayOf({1, "two", 3.0, VarArrayOf({4})});
  EXPECT_EQ(VarArrayHighBound(v), 3);
  EXPECT_EQ(v[1].AsString(), "two");
  EXPECT_EQ(v[3][0].AsInteger(), 4);
  // Writing into the copy leaves v unchanged, so the copy does not share elements with v.
  TVariant copy = v;
  copy[0] = TVariant(9);
  EXPECT_EQ(v[0].AsInteger(), 1);
  EXPECT_EQ(copy[0].AsInteger(), 9);
  EXPECT_EQ(VariantError([&] { (void)v[4]; }), "Variant or safe array index out of bounds");
  EXPECT_EQ(VariantError([&] { (void)v[-1]; }), "Variant or safe array index out of bounds");
  EXPECT_EQ(VariantError([] { (void)TVariant(1)[0]; }), "Variant is not an array");
  // An empty array's high bound is -1, one less than its element count of 0.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
}

// %.1f turns 2.25 into 2.3, rounding the exact half upward, unlike the integer conversion above.
// %m prints currency with a currency sign and two decimals.
TEST(Variant, FormatArguments) {
  EXPECT_EQ(Format("%s %d %.1f %m", TVariant("x"), TVariant(5), TVariant(2.25), TVariant(TCurrency::FromInt(3))),
            "x 5 2.3 $3.00");
  EXPECT_EQ(Format("[%s]", Null()), "[]");
  // A boolean printed with %d gives -1.
  EXPECT_EQ(Format("%d", TVariant(true)), "-1");
  // Non-numeric text under %d raises EConvertError, a different class from the EVariantError that
  // AsInteger raises.
  EXPECT_THROW(Format("%d", TVariant("x")), EConvertError);
}
