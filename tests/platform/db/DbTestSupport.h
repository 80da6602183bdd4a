// Fixture and helpers of the database tests. Every test body runs once per
// driver: the fixture makes a database component "TESTDB" on a fresh store
// of that driver (a directory for STANDARD; a server database for drivers
// that need one, skipped with a message where none is available).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

namespace dbtest {

// The drivers the test bodies run against.
std::vector<std::string> TestDrivers();

class DbTest : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a table: fields as "Name:Type:Size[:R]" ("Id:Integer", "Name:String:20:R"),
  // indexes as "Name:Fields:Options" where options are letters P, U, D, C.
  void MakeTable(const std::string& name, const std::vector<std::string>& fields,
                 const std::vector<std::string>& indexes = {});
  // Runs an SQL statement on TESTDB.
  void Exec(const std::string& sql);
  // A table component on TESTDB owned by the fixture.
  plat::TTable* NewTable(const std::string& tableName);
  plat::TQuery* NewQuery(const std::string& sql);
  // The values of one field over the whole dataset, from First to the end.
  std::vector<std::string> Column(plat::TDataSet* ds, const std::string& field);
  // The directory of the STANDARD store.
  const std::string& DataDir() const { return fDataDir; }
  bool IsServer() const { return GetParam() != "STANDARD"; }
  // Parameters of a second connection to this test's server store.
  plat::TDbParams ServerParams() const;
  // A connection of its own to this test's store (as another user or
  // process has it), with `extra` parameters added.
  std::unique_ptr<plat::TDbConnection> OtherConnection(const plat::TDbParams& extra = {}) const;

  std::unique_ptr<plat::TComponent> fOwner;
  plat::TDatabase* fDatabase = nullptr;
  std::string fDataDir;
  std::string fSchema;  // the server store of this test; "" for STANDARD
};

inline plat::TDbValue I(int64_t v) { return plat::TDbValue::Integer(v); }
inline plat::TDbValue S(const std::string& v) { return plat::TDbValue::Text(v); }
inline plat::TDbValue F(double v) { return plat::TDbValue::Real(v); }
inline plat::TDbValue N() { return plat::TDbValue(); }

}  // namespace dbtest
