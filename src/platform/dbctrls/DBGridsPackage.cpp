// The package frame of the data grid and the navigator: its start-up
// registers the grid, its column classes and the navigator for streaming,
// so a form file can name them; the shut-down step takes them out again.
// Listed last among the sources.
#include <iterator>
#include <vector>

#include "platform/core/Modules.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"

namespace {

using plat::TClassInfo;

// Function-local, because the steps run from the library's constructor.
const std::vector<const TClassInfo*>& GridClasses() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TDBGrid::StaticClass(), &plat::TColumn::StaticClass(), &plat::TColumnTitle::StaticClass(),
      &plat::TDBGridColumns::StaticClass(), &plat::TDBNavigator::StaticClass()};
  return classes;
}

void StartUp() {
  for (const TClassInfo* cls : GridClasses()) plat::RegisterClass(*cls);
}

void ShutDown() {
  for (const TClassInfo* cls : GridClasses()) plat::UnRegisterClass(*cls);
}

constexpr plat::TUnitEntry kUnits[] = {
    {"DBGrids", &StartUp, &ShutDown},
};

constexpr plat::TPackageInfo kPackage = {
    "plat_dbctrls", plat::puAnyTime, nullptr, 0, kUnits, static_cast<uint32_t>(std::size(kUnits)), nullptr,
};

}  // namespace

KIV_PACKAGE(kPackage)
