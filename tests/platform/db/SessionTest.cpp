// Sessions, aliases and their configuration file, drivers, temporary
// databases, and the engine calls.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/core/Strings.h"
#include "platform/db/Engine.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace dbtest;

namespace {

TEST(AliasConfig, ParsesAndRefusesWithTheLine) {
  // The line starting with ';' is skipped. 'PATH = /srv/a=b ' splits at its first '=' and both
  // sides are trimmed, so the value keeps its inner '='. The CRLF endings of [Other] still yield
  // the value "1".
  auto entries = ParseAliasConfig("; aliases\n[DBDEMOS]\nDRIVER=STANDARD\nPATH = /srv/a=b \n\n[Other]\r\nx=1\r\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "DBDEMOS");
  // Parameters keep file order, so DRIVER is Params[0] and PATH is Params[1].
  EXPECT_EQ(entries[0].Params[1], (std::pair<std::string, std::string>{"PATH", "/srv/a=b"}));
  EXPECT_EQ(entries[1].Params[0].second, "1");
  // Each malformed text must be refused with the number of its first bad line: a key before any
  // section, a line with no '=', an unclosed bracket, a section repeated in another case, an empty
  // section name and an empty key.
  struct Case {
    const char* text;
    const char* line;
  } bad[] = {{"PATH=/x\n", "line 1"}, {"[A]\nnoequals\n", "line 2"}, {"[A\n", "line 1"},
             {"[A]\n[a]\n", "line 2"}, {"[]\n", "line 1"},           {"[A]\n=v\n", "line 2"}};
  for (auto& c : bad) {
    SCOPED_TRACE(c.text);
    try {
      ParseAliasConfig(c.text);
      // Reached only when parsing did not throw.
      FAIL();
    } catch (EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), DBIERR_INVALIDCONFIG);
      EXPECT_NE(e.Message().find(c.line), std::string::npos) << e.Message();
    }
  }
  // Formatting and parsing again must give back the same sections and parameters.
  auto again = ParseAliasConfig(FormatAliasConfig(entries));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].Params, entries[0].Params);
}

// Parameterized by driver name, so every test below runs once per driver.
class SessionTest : public DbTest {};

TEST_P(SessionTest, AliasesLiveInTheConfigurationFile) {
  TSession* s = Session();
  EXPECT_EQ(s->ConfigFile(), kivtest::TestPath("aliases.cfg"));
  // Server drivers get an alias built from the server parameters, each added as "key=value". The
  // local store gets a standard alias on the data directory.
  if (IsServer()) {
    TStringList params;
    for (auto& [k, v] : ServerParams().Items) params.Add(k + "=" + v);
    s->AddAlias("DEMO", GetParam(), params);
  } else {
    s->AddStandardAlias("DEMO", DataDir(), "");
  }
  // Alias names match regardless of case: "demo" finds DEMO, and adding "Demo" is refused as a
  // duplicate.
  EXPECT_TRUE(s->IsAlias("demo"));
  EXPECT_THROW(s->AddStandardAlias("Demo", "/x", ""), EDBEngineError);
  // Saving and then reloading shows that the alias survives through the file, not only in memory.
  s->SaveConfigFile();
  EXPECT_NE(kivtest::ReadFile(s->ConfigFile()).find("[DEMO]"), std::string::npos);
  s->ReloadConfig();
  TStringList list;
  s->GetAliasNames(list);
  EXPECT_EQ(list.CommaText(), "DEMO");
  s->GetAliasParams("DEMO", list);
  if (IsServer())
    EXPECT_EQ(list.Values("SCHEMA NAME"), fSchema);
  else
    EXPECT_EQ(list.Values("PATH"), DataDir());
  // The alias records the driver that this test instance runs with.
  EXPECT_EQ(s->GetAliasDriverName("DEMO"), GetParam());
  // A dataset can name the alias as its database: a temporary database.
  MakeTable("t", {"A:Integer"});
  // Naming the alias instead of an open database makes the table open through a temporary
  // database.
  auto* t = NewTable("t");
  t->SetDatabaseName("DEMO");
  t->Open();
  TDatabase* db = t->Database();
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->Temporary());
  EXPECT_EQ(db->IsSQLBased(), IsServer());
  EXPECT_EQ(db->DataSetCount(), 1);
  EXPECT_EQ(db->DataSets(0), t);
  t->Close();
  s->GetDatabaseNames(list);
  EXPECT_NE(list.IndexOf("DEMO"), -1);
  // The temporary DEMO database is listed alongside TESTDB.
  EXPECT_NE(list.IndexOf("TESTDB"), -1);
  // A path works as a database name too (of a local store).
  if (!IsServer()) {
    t->SetDatabaseName(DataDir());
    t->Open();
    EXPECT_TRUE(t->Database()->Temporary());
    t->Close();
  }
  s->DeleteAlias("DEMO");
  EXPECT_FALSE(s->IsAlias("DEMO"));
  // Once the alias is deleted, asking for its parameters throws.
  EXPECT_THROW(s->GetAliasParams("DEMO", list), EDBEngineError);
  // Drivers.
  s->GetDriverNames(list);
  EXPECT_NE(list.IndexOf("STANDARD"), -1);
  s->GetDriverParams("STANDARD", list);
  EXPECT_NE(list.IndexOfName("PATH"), -1);
  EXPECT_THROW(s->GetDriverParams("NOSUCH", list), EDBEngineError);
  // A malformed configuration file names itself through the line.
  kivtest::WriteFile(s->ConfigFile(), "junk\n");
  // Reloading a malformed file does not throw by itself; the error comes from the next call that
  // reads the aliases.
  s->ReloadConfig();
  EXPECT_THROW(s->GetAliasNames(list), EDBEngineError);
}

TEST_P(SessionTest, EngineCalls) {
  MakeTable("p", {"A:Integer", "B:String:5"}, {":A:P"});
  MakeTable("d.dbf", {"A:Integer"});
  for (int i = 1; i <= 4; ++i) {
    Exec("INSERT INTO \"p.db\" (A, B) VALUES (" + std::to_string(i * 10) + ", 'x')");
    // p holds 10, 20, 30, 40 and d.dbf holds 4, 3, 2, 1 in physical order.
    Exec("INSERT INTO \"d.dbf\" (A) VALUES (" + std::to_string(5 - i) + ")");
  }
  auto* p = NewTable("p");
  p->Open();
  CURProps props;
  ASSERT_EQ(DbiGetCursorProps(p->Handle(), props), DBIERR_NONE);
  // A Paradox-type table keeps sequence numbers; the dBase table checked below reports 0.
  EXPECT_EQ(props.iSeqNums, 1);
  EXPECT_EQ(props.szName, "p.db");
  EXPECT_EQ(props.szTableType, IsServer() ? GetParam() : "PARADOX");
  EXPECT_EQ(props.iFields, 2);
  EXPECT_EQ(props.iIndexes, 1);
  // Moving 2 from the first record lands on record 3, whose A is 30.
  p->MoveBy(2);
  int32_t seq = 0;
  ASSERT_EQ(DbiGetSeqNo(p->Handle(), seq), DBIERR_NONE);
  EXPECT_EQ(seq, 3);
  EXPECT_EQ(p->RecNo(), 3);
  TCursorRow row;
  RECProps rec;
  ASSERT_EQ(DbiGetRecord(p->Handle(), dbiNOLOCK, &row, &rec), DBIERR_NONE);
  TDbValue v;
  bool blank = true;
  // Field numbers start at 1, so field 1 is A.
  ASSERT_EQ(DbiGetField(p->Handle(), 1, row, v, blank), DBIERR_NONE);
  EXPECT_FALSE(blank);
  EXPECT_EQ(v.Int, 30);
  // The raw call returns the code without throwing; Check turns it into an exception whose message
  // names the table.
  EXPECT_EQ(DbiGetField(p->Handle(), 9, row, v, blank), DBIERR_NOSUCHFIELD);
  try {
    Check(DbiGetField(p->Handle(), 9, row, v, blank));
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHFIELD);
    EXPECT_NE(e.Message().find("p.db"), std::string::npos);
  }
  EXPECT_EQ(DbiSaveChanges(p->Handle()), DBIERR_NONE);
  // dBase: physical record numbers, in record order.
  auto* d = NewTable("d.dbf");
  d->Open();
  ASSERT_EQ(DbiGetCursorProps(d->Handle(), props), DBIERR_NONE);
  EXPECT_EQ(props.iSeqNums, 0);
  EXPECT_EQ(props.szTableType, "DBASE");
  d->Next();
  d->UpdateCursorPos();
  ASSERT_EQ(DbiGetRecord(d->Handle(), dbiNOLOCK, nullptr, &rec), DBIERR_NONE);
  // After one Next the cursor is on physical record 2, the second insert, where A = 5 - 2 = 3.
  EXPECT_EQ(rec.iPhyRecNum, 2);
  EXPECT_EQ(d->FieldByName("A")->AsInteger(), 3);
  // System information.
  SYSVersion ver;
  EXPECT_EQ(DbiGetSysVersion(ver), DBIERR_NONE);
  EXPECT_GT(ver.iVersion, 0);
  SYSInfo info;
  EXPECT_EQ(DbiGetSysInfo(info), DBIERR_NONE);
  // At least the cursors of p and d are open.
  EXPECT_GE(info.iCursors, 2);
  EXPECT_GE(info.iDatabases, 1);
  CLIENTInfo client;
  EXPECT_EQ(DbiGetClientInfo(client), DBIERR_NONE);
  EXPECT_EQ(client.szName, "test_platform_db");
  SYSConfig config;
  EXPECT_EQ(DbiGetSysConfig(config), DBIERR_NONE);
  EXPECT_EQ(config.szIniFile, Session()->ConfigFile());
  std::string user;
  // Only the call itself is exercised; the user name is not checked.
  DbiGetNetUserName(user);
  EXPECT_EQ(DbiGetCursorProps(nullptr, props), DBIERR_INVALIDHNDL);
}

TEST_P(SessionTest, EngineFiltersAndOnFilterRecord) {
  MakeTable("f", {"A:Integer"}, {":A:P"});
  for (int i = 1; i <= 10; ++i) Exec("INSERT INTO \"f.db\" (A) VALUES (" + std::to_string(i) + ")");
  auto* t = NewTable("f");
  t->Open();
  struct Ctx {
    int64_t mod;
  } ctx{2};
  hDBIFilter h = 0;
  // The context arrives as an integer and is cast back; the callback returns 1 to keep even values
  // of A.
  auto cb = [](uintptr_t data, const TCursorRow* row, int32_t) -> int16_t {
    auto* c = reinterpret_cast<Ctx*>(data);
    return row->Values[0].Int % c->mod == 0 ? 1 : 0;
  };
  ASSERT_EQ(DbiAddFilter(t->Handle(), reinterpret_cast<uintptr_t>(&ctx), 1, false, nullptr, cb, h), DBIERR_NONE);
  t->Refresh();
  // A filter is added inactive, so all 10 rows stay visible until it is activated.
  EXPECT_EQ(t->RecordCount(), 10);  // added inactive
  ASSERT_EQ(DbiActivateFilter(t->Handle(), h), DBIERR_NONE);
  t->First();
  EXPECT_EQ(Column(t, "A"), (std::vector<std::string>{"2", "4", "6", "8", "10"}));
  EXPECT_EQ(t->RecordCount(), 5);
  t->Last();
  EXPECT_EQ(t->FieldByName("A")->AsInteger(), 10);
  // The dataset's own filter event, asked in the filter state.
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) {
    EXPECT_EQ(ds->State(), dsFilter);
    accept = ds->FieldByName("A")->AsInteger() > 5;
  });
  t->SetFiltered(true);
  EXPECT_EQ(Column(t, "A"), (std::vector<std::string>{"6", "8", "10"}));
  ASSERT_EQ(DbiDeactivateFilter(t->Handle(), h), DBIERR_NONE);
  t->First();
  // With the engine filter off, only the event applies: 6 through 10.
  EXPECT_EQ(Column(t, "A"), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
  ASSERT_EQ(DbiDropFilter(t->Handle(), h), DBIERR_NONE);
  // A dropped handle is no longer valid, so dropping it again fails.
  EXPECT_EQ(DbiDropFilter(t->Handle(), h), DBIERR_INVALIDHNDL);
  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 10);
}

// Each test runs once for every driver returned by TestDrivers().
INSTANTIATE_TEST_SUITE_P(Drivers, SessionTest, testing::ValuesIn(TestDrivers()));

}  // namespace
