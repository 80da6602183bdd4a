// Enumerations with value names: KIV_ENUM and TEnumInfo.
//
// An enumeration declared with KIV_ENUM knows the names of its values, which
// is all the property tables, the form reader and writer and the text of sets
// need of it. This header is small on purpose: a low-level header that
// declares an enumeration includes it instead of the whole type information.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Names of the values of an enumeration (ordinals 0 .. Count()-1).
class TEnumInfo {
public:
  // `names` is the comma-separated list of value names as written in code.
  TEnumInfo(const char* typeName, const char* names);
  const std::string& TypeName() const { return fTypeName; }
  int Count() const { return static_cast<int>(fNames.size()); }
  // Name of an ordinal; empty when out of range.
  const std::string& Name(int ordinal) const;
  // Ordinal of a name (case-insensitive); -1 when unknown.
  int Value(const std::string& name) const;

private:
  std::string fTypeName;
  std::vector<std::string> fNames;
};

const TEnumInfo& EnumInfoOf(bool*);

// Reads the enumeration value name of an ordinal ("alClient").
inline const std::string& GetEnumName(const TEnumInfo& info, int ordinal) { return info.Name(ordinal); }
inline int GetEnumValue(const TEnumInfo& info, const std::string& name) { return info.Value(name); }

}  // namespace plat

// Declares an enumeration with value names for the property tables. Values are
// numbered from 0 in the order given.
#define KIV_ENUM(Name, ...)                                   \
  enum Name : uint8_t { __VA_ARGS__ };                        \
  inline const ::plat::TEnumInfo& EnumInfoOf(Name*) {         \
    static const ::plat::TEnumInfo info(#Name, #__VA_ARGS__); \
    return info;                                              \
  }
