/*
 * Builds the per-driver fixture that the database tests share, plus helpers that make tables,
 * datasets and extra connections on its store. TestDrivers supplies the parameter list, and SetUp
 * reads it back through GetParam. SetUp skips the test when the driver is not built in, or when a
 * server driver has no KIV_PG_CONNINFO. Otherwise it gives a server test its own schema, points
 * the session at a test alias file, and opens a TDatabase named TESTDB whose connection parameters
 * depend on the driver. Every helper reaches the store through the name TESTDB or through fDataDir
 * and fSchema, so each one needs SetUp to have run first. TearDown frees every component owned by
 * fOwner before dropping the session's connections and, for a server, the schema.
 */
#include "DbTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/SysUtils.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "support/TestSupport.h"

namespace dbtest {

using namespace plat;

// The result feeds INSTANTIATE_TEST_SUITE_P, so each test body runs once for StandardDriverName
// and once for POSTGRESQL; whether the second run does anything is decided in SetUp, not here.
std::vector<std::string> TestDrivers() {
  std::vector<std::string> drivers{StandardDriverName};
  // A server driver runs when it is registered and the test command started
  // a server (KIV_PG_CONNINFO); its tests skip otherwise.
  drivers.push_back("POSTGRESQL");
  return drivers;
}

namespace {

// A connection of the server driver on the server the test command started.
std::unique_ptr<TDbConnection> ServerConnection(const std::string& driver) {
  // The connection is made straight from the driver, outside the session and TESTDB, and carries
  // no SCHEMA NAME, so it can create the test schema before TESTDB exists and drop it after TESTDB
  // is gone.
  TDbParams params;
  params.SetValue("CONNINFO", std::getenv("KIV_PG_CONNINFO"));
  return FindDbDriver(driver)->Connect(params);
}

}  // namespace

void DbTest::SetUp() {
  const std::string& driver = GetParam();
  // The checks run in order: a driver that was not built in skips first, then a server driver
  // without a server; only after both checks pass is anything created.
  if (FindDbDriver(driver) == nullptr)
    GTEST_SKIP() << "driver " << driver << " is not built in (its client library was not found when building)";
  if (driver != StandardDriverName && std::getenv("KIV_PG_CONNINFO") == nullptr)
    GTEST_SKIP() << "no server for driver " << driver
                 << ": KIV_PG_CONNINFO is not set (scripts/run-tests starts a throwaway server and sets it)";
  if (driver != StandardDriverName) {
    // Each test has a schema of its own on the shared server.
    static int serial = 0;
    fSchema = "kivtest_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    // The schema has to exist before Open below, because the database parameters name it through
    // SCHEMA NAME.
    ServerConnection(driver)->Execute("CREATE SCHEMA \"" + fSchema + "\"");
  }
  // fOwner owns the TDatabase and every table and query made by NewTable and NewQuery, so
  // resetting it in TearDown frees them all together.
  fOwner = std::make_unique<TComponent>(nullptr);
  fDataDir = kivtest::TestPath("data");
  std::filesystem::create_directories(fDataDir);
  // The last argument, 1, overwrites any value left by an earlier test; ReloadConfig then makes
  // the session read the alias file named here.
  setenv("KIV_DB_CONFIG", kivtest::TestPath("aliases.cfg").c_str(), 1);
  Session()->ReloadConfig();
  fDatabase = new TDatabase(fOwner.get());
  fDatabase->SetDatabaseName("TESTDB");
  fDatabase->SetDriverName(driver);
  if (driver == StandardDriverName) {
    // Parameters are added as "NAME=VALUE" text: STANDARD stores its tables in the data directory,
    // while a server store is the CONNINFO server limited to this test's schema.
    fDatabase->Params()->Add("PATH=" + fDataDir);
  } else {
    fDatabase->Params()->Add(std::string("CONNINFO=") + std::getenv("KIV_PG_CONNINFO"));
    fDatabase->Params()->Add("SCHEMA NAME=" + fSchema);
  }
  fDatabase->SetLoginPrompt(false);
  fDatabase->Open();
}

void DbTest::TearDown() {
  // Freeing the owner first closes the datasets and TESTDB; only after that can the session drop
  // the connections that remain.
  fOwner.reset();
  Session()->DropConnections();
  Session()->ReloadConfig();
  // fSchema stays empty for STANDARD, so only server tests drop anything; CASCADE also removes
  // every table the test created in the schema.
  if (!fSchema.empty()) ServerConnection(GetParam())->Execute("DROP SCHEMA \"" + fSchema + "\" CASCADE");
}

// For a server the base parameters are the same server and schema as TESTDB; for STANDARD they are
// the same data directory. The extra items are set after these base values, so an extra key with
// the same name replaces them.
std::unique_ptr<TDbConnection> DbTest::OtherConnection(const TDbParams& extra) const {
  TDbParams params;
  if (IsServer()) {
    params = ServerParams();
  } else {
    params.SetValue("PATH", fDataDir);
  }
  for (auto& [k, v] : extra.Items) params.SetValue(k, v);
  return FindDbDriver(GetParam())->Connect(params);
}

TDbParams DbTest::ServerParams() const {
  TDbParams params;
  params.SetValue("CONNINFO", std::getenv("KIV_PG_CONNINFO"));
  params.SetValue("SCHEMA NAME", fSchema);
  return params;
}

// The TTable has no owner, so the unique_ptr frees it once CreateTable has built the table in the
// store that the alias TESTDB names.
void DbTest::MakeTable(const std::string& name, const std::vector<std::string>& fields,
                       const std::vector<std::string>& indexes) {
  std::unique_ptr<TTable> table(new TTable(nullptr));
  TTable& t = *table;
  t.SetDatabaseName("TESTDB");
  t.SetTableName(name);
  // The split keeps empty parts: "Name:String:20:R" gives {"Name","String","20","R"}, ":Id:P"
  // gives {"","Id","P"}, and text with no colon gives a single part.
  auto split = [](const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      size_t c = s.find(':', start);
      parts.push_back(s.substr(start, c == std::string::npos ? std::string::npos : c - start));
      if (c == std::string::npos) break;
      start = c + 1;
    }
    return parts;
  };
  for (auto& f : fields) {
    auto p = split(f);
    // The type is looked up by its enumerator name with "ft" in front, so "Integer" becomes
    // ftInteger; a name with no such enumerator comes back negative and throws.
    const TEnumInfo& info = EnumInfoOf(static_cast<TFieldType*>(nullptr));
    int type = info.Value("ft" + p[1]);
    if (type < 0) throw std::runtime_error("bad field type " + p[1]);
    // A missing or empty size part gives 0, so "Id:Integer" has size 0 and "Amount:BCD:4" has size
    // 4; the field is required only when the fourth part is exactly "R".
    int size = p.size() > 2 && !p[2].empty() ? std::stoi(p[2]) : 0;
    bool required = p.size() > 3 && p[3] == "R";
    t.FieldDefs().Add(p[0], static_cast<TFieldType>(type), size, required);
  }
  for (auto& ix : indexes) {
    auto p = split(ix);
    TIndexOptions options;
    // Option letters can appear in any order and can be combined, such as "PU"; a spec with no
    // third part gets no options.
    std::string o = p.size() > 2 ? p[2] : "";
    if (o.find('P') != std::string::npos) options.Include(ixPrimary);
    if (o.find('U') != std::string::npos) options.Include(ixUnique);
    if (o.find('D') != std::string::npos) options.Include(ixDescending);
    if (o.find('C') != std::string::npos) options.Include(ixCaseInsensitive);
    t.IndexDefs()->Add(p[0], p[1], options);
  }
  t.CreateTable();
}

// The SQL goes straight to the connection under fDatabase and bypasses the dataset components, so
// an open dataset shows the change only after Refresh, as the tests do.
void DbTest::Exec(const std::string& sql) { fDatabase->Handle()->Connection().Execute(sql); }

TTable* DbTest::NewTable(const std::string& tableName) {
  auto* t = new TTable(fOwner.get());
  t->SetDatabaseName("TESTDB");
  t->SetTableName(tableName);
  return t;
}

TQuery* DbTest::NewQuery(const std::string& sql) {
  auto* q = new TQuery(fOwner.get());
  q->SetDatabaseName("TESTDB");
  q->SQL()->SetText(sql);
  return q;
}

// The dataset is left at Eof afterwards, and an empty dataset gives an empty vector; callers that
// need a position after this must move the cursor again.
std::vector<std::string> DbTest::Column(TDataSet* ds, const std::string& field) {
  std::vector<std::string> out;
  ds->First();
  while (!ds->Eof()) {
    out.push_back(ds->FieldByName(field)->AsString());
    ds->Next();
  }
  return out;
}

}  // namespace dbtest
