// TVariant: the classic variant of field values, parameters and key values.
//
// Design note
// -----------
// * A variant holds one of the classic types (VarType codes as in the
//   classic library): empty (Unassigned), Null, the integer types, single
//   and double, currency, date, boolean, string (UTF-8) or an array of
//   variants (VarArrayOf). It is a value: copies are independent.
// * Conversions follow the classic rules: Unassigned converts to 0, "" or
//   False; booleans are -1 (True) and 0 as numbers and "True"/"False" as
//   text; floating-point values round half to even when they become
//   integers; strings are parsed in the current number and date formats.
//   Converting Null, an array, or text that is not a number raises
//   EVariantError "Invalid variant type conversion"; a value outside the
//   target range raises EVariantError "Variant overflow".
// * Comparison: Null equals Null and is less than any other value; strings
//   compare with AnsiCompareStr; a string against a number or date is
//   converted to that type first; other values compare as numbers. Arrays
//   do not compare ("Invalid variant operation").
// * Arithmetic (+ - * /): Null gives Null; strings concatenate with +;
//   integers stay integers while they fit 64 bits, currency stays currency,
//   anything with a double or date gives a double (a date plus a number
//   stays a date); / always gives a double.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Currency.h"
#include "platform/core/Format.h"

namespace plat {

using TVarType = uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

class TVariant {
public:
  TVariant() = default;
  // Integers map by width: 8-bit unsigned to varByte, other types up to 16
  // bits to varSmallint, 32-bit signed to varInteger, wider ones to varInt64.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  TVariant(T value) {
    if constexpr (std::is_same_v<T, uint8_t>)
      fType = varByte;
    else if constexpr (sizeof(T) <= 2)
      fType = varSmallint;
    else if constexpr (sizeof(T) == 4 && std::is_signed_v<T>)
      fType = varInteger;
    else
      fType = varInt64;
    if constexpr (std::is_same_v<T, uint64_t> || std::is_same_v<T, unsigned long long>) CheckUInt64(value);
    fInt = static_cast<int64_t>(value);
  }
  TVariant(bool value) : fType(varBoolean), fInt(value ? 1 : 0) {}
  TVariant(char value) : fType(varString), fString(1, value) {}
  TVariant(float value) : fType(varSingle), fFloat(value) {}
  TVariant(double value) : fType(varDouble), fFloat(value) {}
  TVariant(TCurrency value) : fType(varCurrency), fInt(value.Raw()) {}
  TVariant(const char* value) : fType(varString), fString(value ? value : "") {}
  TVariant(std::string value) : fType(varString), fString(std::move(value)) {}
  TVariant(std::string_view value) : fType(varString), fString(value) {}
  static TVariant FromDate(double dateTime);
  static TVariant NullValue();
  static TVariant ArrayOf(std::initializer_list<TVariant> items);
  static TVariant ArrayOf(std::vector<TVariant> items);

  // The type code; arrays report varArray | varVariant.
  TVarType VarType() const { return fType; }
  bool IsEmpty() const { return fType == varEmpty; }
  bool IsNull() const { return fType == varNull; }
  bool IsArray() const { return (fType & varArray) != 0; }

  // Conversions (see the design note).
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  std::string AsString() const;
  TCurrency AsCurrency() const;
  double AsDateTime() const;
  // This value converted to `type` (Empty and Null convert only to themselves
  // and to varString / varEmpty as the classic rules allow).
  TVariant AsType(TVarType type) const;

  // Arrays (index 0 to HighBound); other values raise EVariantError.
  int ArrayHighBound() const;
  const TVariant& operator[](int index) const;
  TVariant& operator[](int index);

  bool operator==(const TVariant& other) const;
  bool operator<(const TVariant& other) const;
  bool operator!=(const TVariant& other) const { return !(*this == other); }
  bool operator>(const TVariant& other) const { return other < *this; }
  bool operator<=(const TVariant& other) const { return !(other < *this); }
  bool operator>=(const TVariant& other) const { return !(*this < other); }

  TVariant operator+(const TVariant& other) const;
  TVariant operator-(const TVariant& other) const;
  TVariant operator*(const TVariant& other) const;
  TVariant operator/(const TVariant& other) const;
  TVariant operator-() const;

  // Text of a string variant (valid while the variant lives).
  const std::string& StringRef() const { return fString; }

private:
  static void CheckUInt64(uint64_t value);
  const std::vector<TVariant>& Items() const;

  TVarType fType = varEmpty;
  int64_t fInt = 0;      // integer types, boolean, currency (raw)
  double fFloat = 0;     // single, double, date
  std::string fString;
  std::vector<TVariant> fItems;
};

TVariant Null();
TVariant Unassigned();
bool VarIsNull(const TVariant& v);
bool VarIsEmpty(const TVariant& v);
bool VarIsArray(const TVariant& v);
TVarType VarType(const TVariant& v);
// The text of `v`; "" for Null and Unassigned.
std::string VarToStr(const TVariant& v);
TVariant VarArrayOf(std::initializer_list<TVariant> items);
int VarArrayHighBound(const TVariant& v);
TVariant VarAsType(const TVariant& v, TVarType type);
// Name of a type code ("Integer", "String", "Array of Variant", ...).
std::string VarTypeName(TVarType type);

// Format argument of a variant: numbers and dates as numbers, the rest as text.
TFormatArg FormatArgOf(const TVariant& v);

}  // namespace plat
