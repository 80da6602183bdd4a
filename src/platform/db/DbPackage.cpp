// The package frame of the database layer: its information record and its
// modules in order. The start-up step of each module registers its
// streamable classes (so forms that name datasets, data sources or
// persistent fields can be read from text); the shut-down step takes them
// out again. Listed last among the sources.
#include <iterator>
#include <vector>

#include "platform/core/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

namespace {

using plat::TClassInfo;

// The classes of each module. Function-local, because the steps run from
// the library's constructor (before dynamic initialisation may have run).
template <int Module>
const std::vector<const TClassInfo*>& ModuleClasses();

// The data sources and the field classes.
template <>
const std::vector<const TClassInfo*>& ModuleClasses<0>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TDataSource::StaticClass(),    &plat::TStringField::StaticClass(),
      &plat::TSmallintField::StaticClass(), &plat::TIntegerField::StaticClass(),
      &plat::TWordField::StaticClass(),     &plat::TAutoIncField::StaticClass(),
      &plat::TFloatField::StaticClass(),    &plat::TCurrencyField::StaticClass(),
      &plat::TBCDField::StaticClass(),      &plat::TBooleanField::StaticClass(),
      &plat::TDateField::StaticClass(),     &plat::TTimeField::StaticClass(),
      &plat::TDateTimeField::StaticClass(), &plat::TBytesField::StaticClass(),
      &plat::TVarBytesField::StaticClass(), &plat::TBlobField::StaticClass(),
      &plat::TMemoField::StaticClass(),     &plat::TGraphicField::StaticClass(),
  };
  return classes;
}

// Sessions, databases, tables, queries and stored procedures.
template <>
const std::vector<const TClassInfo*>& ModuleClasses<1>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TSession::StaticClass(), &plat::TDatabase::StaticClass(),   &plat::TTable::StaticClass(),
      &plat::TQuery::StaticClass(),   &plat::TStoredProc::StaticClass(),
  };
  return classes;
}

constexpr plat::TUnitEntry kUnits[] = {
    plat::ClassUnit<&ModuleClasses<0>>("DB"),
    plat::ClassUnit<&ModuleClasses<1>>("DBTables"),
};

constexpr plat::TPackageInfo kPackage = {
    "plat_db", plat::puAnyTime, nullptr, 0, kUnits, static_cast<uint32_t>(std::size(kUnits)), nullptr,
};

}  // namespace

KIV_PACKAGE(kPackage)
