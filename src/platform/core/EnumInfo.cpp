// Value names of enumerations (see EnumInfo.h): parsed once from the list the
// KIV_ENUM macro turns into text, looked up without regard to ASCII case.
#include "platform/core/EnumInfo.h"

#include "platform/core/Text.h"

namespace plat {

TEnumInfo::TEnumInfo(const char* typeName, const char* names) : fTypeName(typeName) {
  std::string all = names;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    std::string name(TrimAsciiSpace(std::string_view(all).substr(start, comma - start)));
    if (!name.empty()) fNames.push_back(name);
    start = comma + 1;
  }
}

const std::string& TEnumInfo::Name(int ordinal) const {
  static const std::string empty;
  return ordinal >= 0 && ordinal < Count() ? fNames[static_cast<size_t>(ordinal)] : empty;
}

int TEnumInfo::Value(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(fNames[static_cast<size_t>(i)], name)) return i;
  return -1;
}

const TEnumInfo& EnumInfoOf(bool*) {
  static const TEnumInfo info("Boolean", "False, True");
  return info;
}

}  // namespace plat
