// The server driver beyond what every driver shares: field definitions that
// read back as they were created, names written without quotes, server
// errors with their state and statement, two connections under the record
// check, and a connection lost in the middle of an edit or a transaction.
#include <gtest/gtest.h>
#include <unistd.h>

#include "DbTestSupport.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"

using namespace plat;
using namespace dbtest;

namespace {

// Base for the server driver's tests: each one works on the shared test database, and several also
// reach the server through a second, separate connection to check what was written or to act on
// the test's own session.
class ServerTest : public DbTest {
protected:
  // Each call opens a new connection that is dropped with the returned pointer, so it shares no
  // session state, locks or transaction with the test's own connection.
  std::unique_ptr<TDbConnection> Other() { return OtherConnection(); }

  // Reads the first column of the first row as a count, or -1 when the statement yields no row.
  int64_t CountWhere(TDbConnection& conn, const std::string& sql) {
    auto stmt = conn.Prepare(sql);
    return stmt->Step() ? stmt->ColumnInt(0) : -1;
  }

  // Ends this test's server session from another connection, as a server
  // restart does.
  void CutConnection() {
    // The pid of the test's own session, the one the other connection will end.
    auto stmt = fDatabase->Handle()->Connection().Prepare("SELECT pg_backend_pid()");
    ASSERT_TRUE(stmt->Step());
    int64_t pid = stmt->ColumnInt(0);
    stmt.reset();
    auto other = Other();
    // pg_terminate_backend answers true for a session it signalled, which reads back as 1.
    auto kill = other->Prepare("SELECT pg_terminate_backend(?)");
    kill->Bind(1, I(pid));
    ASSERT_TRUE(kill->Step());
    ASSERT_EQ(kill->ColumnInt(0), 1);
    // The server ends the session asynchronously; wait until it is gone.
    for (int i = 0; i < 200; ++i) {
      // The loop polls up to 200 times at 10 ms, about two seconds, until the pid no longer
      // appears among the server's sessions.
      auto alive = other->Prepare("SELECT count(*) FROM pg_stat_activity WHERE pid = ?");
      alive->Bind(1, I(pid));
      if (alive->Step() && alive->ColumnInt(0) == 0) return;
      usleep(10000);
    }
    // Reached only if the session outlived every poll.
    FAIL() << "the server session did not end";
  }
};

// The column strings read as name:type[:size[:R]], and the index strings as name:fields:options,
// with P, C, D and U matching the primary, case-insensitive, descending and unique flags checked
// below.
TEST_P(ServerTest, FieldDefinitionsReadBackAsCreated) {
  MakeTable("Kinds", {"Id:Integer:0:R", "Name:String:30", "Small:Smallint", "W:Word", "Flag:Boolean", "Fl:Float",
                      "Money:Currency", "Amount:BCD:3", "Day:Date", "Clock:Time", "Stamp:DateTime", "Raw:Bytes:4",
                      "VarRaw:VarBytes:8", "Counter:AutoInc", "Data:Blob", "Notes:Memo", "Pic:Graphic",
                      "Fmt:FmtMemo", "Ole:ParadoxOle", "DOle:DBaseOle", "Typed:TypedBinary"},
            {":Id:P", "ByName:Name:C", "ByDayDesc:Day;Id:D", "UniqueStamp:Stamp:U"});
  // Read by a connection that has never seen the table.
  auto other = Other();
  TTableDesc desc;
  // The name is asked for in another case, and the description returns the stored one, Kinds.db.
  ASSERT_TRUE(other->DescribeTable("KINDS.DB", desc));
  EXPECT_EQ(desc.Name, "Kinds.db");
  auto* t = NewTable("Kinds");
  t->FieldDefs().Update();
  // The dataset's own field definitions and the server description agree on the count.
  ASSERT_EQ(static_cast<int>(desc.Columns.size()), t->FieldDefs().Count());
  struct Expected {
    const char* name;
    TFieldType type;
    int32_t size;
  } expected[] = {{"Id", ftInteger, 0},      {"Name", ftString, 30},      {"Small", ftSmallint, 0},
                  {"W", ftWord, 0},          {"Flag", ftBoolean, 0},      {"Fl", ftFloat, 0},
                  {"Money", ftCurrency, 0},  {"Amount", ftBCD, 3},        {"Day", ftDate, 0},
                  {"Clock", ftTime, 0},      {"Stamp", ftDateTime, 0},    {"Raw", ftBytes, 4},
                  {"VarRaw", ftVarBytes, 8}, {"Counter", ftAutoInc, 0},   {"Data", ftBlob, 0},
                  {"Notes", ftMemo, 0},      {"Pic", ftGraphic, 0},       {"Fmt", ftFmtMemo, 0},
                  {"Ole", ftParadoxOle, 0},  {"DOle", ftDBaseOle, 0},     {"Typed", ftTypedBinary, 0}};
  ASSERT_EQ(desc.Columns.size(), std::size(expected));
  for (size_t i = 0; i < desc.Columns.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(desc.Columns[i].Name, expected[i].name);
    EXPECT_EQ(desc.Columns[i].Type, expected[i].type);
    EXPECT_EQ(desc.Columns[i].Size, expected[i].size);
    // Only Id is declared with the R flag, so only the first column is required.
    EXPECT_EQ(desc.Columns[i].Required, i == 0);
  }
  // The four index specs: the primary key and the three named ones.
  ASSERT_EQ(desc.Indexes.size(), 4u);
  EXPECT_TRUE(desc.Indexes[0].Options.Contains(ixPrimary));
  const TIndexDesc* byName = desc.FindIndex("ByName");
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(byName->Options.Contains(ixCaseInsensitive));
  // Columns are positions in the field list: Name is position 1.
  EXPECT_EQ(byName->Columns, std::vector<int>{1});
  const TIndexDesc* byDay = desc.FindIndex("ByDayDesc");
  ASSERT_NE(byDay, nullptr);
  EXPECT_TRUE(byDay->Options.Contains(ixDescending));
  // Day is position 8 (Id, Name, Small, W, Flag, Fl, Money, Amount, Day), then Id at 0, in the
  // order the index spec lists them.
  EXPECT_EQ(byDay->Columns, (std::vector<int>{8, 0}));
  const TIndexDesc* unique = desc.FindIndex("UniqueStamp");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Options.Contains(ixUnique));
  // Hand-written statements name the table's fields without quotes.
  Exec("INSERT INTO \"kinds.db\" (Id, Name, Day) VALUES (1, 'one', DATE '2024-02-29')");
  // The unquoted Name and Day in this statement resolve to the table's mixed-case fields.
  auto* q = NewQuery("SELECT Id, Name, Day FROM \"kinds.db\" WHERE Name = :n");
  q->ParamByName("n")->SetAsString("one");
  q->Open();
  // The field keeps the case it was created with, not the server's folded name.
  EXPECT_EQ(q->Fields(1)->FieldName(), "Name");
  EXPECT_EQ(q->FieldByName("Day")->AsDateTime(), EncodeDate(2024, 2, 29));
}

TEST_P(ServerTest, ServerErrorsCarryTheirStateAndStatement) {
  MakeTable("t", {"Id:Integer", "Name:String:10"}, {":Id:P"});
  Exec("INSERT INTO \"t.db\" (Id, Name) VALUES (1, 'a')");
  struct Case {
    const char* sql;
    const char* state;
    DBIResult code;
  } cases[] = {
      {"SELEC 1", "42601", DBIERR_QRYSYNTAX},
      {"INSERT INTO \"t.db\" (Id, Name) VALUES (1, 'b')", "23505", DBIERR_KEYVIOL},
      {"SELECT * FROM \"nosuch.db\"", "42P01", DBIERR_NOSUCHTABLE},
      {"SELECT 1 / 0", "22012", DBIERR_QRYEXEC},
  };
  // Each case expects the standard SQLSTATE the server reports, mapped to the engine's code, with
  // the failing statement text inside the message.
  for (auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto* q = NewQuery(c.sql);
    try {
      q->ExecSQL();
      ADD_FAILURE() << "no error";
    } catch (EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.SQLState(), c.state);
      EXPECT_NE(e.Message().find(c.sql), std::string::npos) << e.Message();
    }
  }
  // Values travel as parameters, whatever they hold.
  const char* hostile = "x'); DROP TABLE \"t.db\"; --";
  auto* ins = NewQuery("INSERT INTO \"t.db\" (Id, Name) VALUES (2, :name)");
  // Only the first ten characters are kept, the size of the Name field; they are bound as a
  // parameter value, not spliced into the statement.
  ins->ParamByName("name")->SetAsString(std::string(hostile).substr(0, 10));
  ins->ExecSQL();
  auto* sel = NewQuery("SELECT Name FROM \"t.db\" WHERE Name = :name");
  sel->ParamByName("name")->SetAsString(std::string(hostile).substr(0, 10));
  sel->Open();
  // The same text finds its row as plain data.
  EXPECT_EQ(sel->RecordCount(), 1);
  // Two rows, seen from a fresh connection: the statement text in the value ran nothing.
  EXPECT_EQ(CountWhere(*Other(), "SELECT count(*) FROM \"t.db\""), 2);
}

// The second database opens with the same server parameters under another name, so tables opened
// through it use a separate connection.
TEST_P(ServerTest, TwoConnectionsEditingOneRowMeetTheRecordCheck) {
  MakeTable("people", {"Id:Integer", "Name:String:20", "City:String:20"}, {":Id:P"});
  Exec("INSERT INTO \"people.db\" (Id, Name, City) VALUES (1, 'Ann', 'Oslo')");
  auto* second = new TDatabase(fOwner.get());
  second->SetDatabaseName("SECONDDB");
  second->SetDriverName(GetParam());
  for (auto& [k, v] : ServerParams().Items) second->Params()->Add(k + "=" + v);
  second->SetLoginPrompt(false);
  second->Open();
  auto* a = NewTable("people");
  auto* b = new TTable(fOwner.get());
  b->SetDatabaseName("SECONDDB");
  b->SetTableName("people");
  a->Open();
  b->Open();
  a->Edit();
  a->FieldByName("City")->SetAsString("Bergen");
  b->Edit();
  b->FieldByName("City")->SetAsString("Rome");
  // b's post commits first; a still holds the City it read before that.
  b->Post();
  try {
    // a's post is checked against the row as it read it, and the changed City makes the check
    // fail.
    a->Post();
    FAIL() << "a post over the other connection's change";
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_RECCHANGED);
  }
  // The failed post leaves a editing, with its pending value kept.
  EXPECT_EQ(a->State(), dsEdit);
  EXPECT_EQ(a->FieldByName("City")->AsString(), "Bergen");
  a->Cancel();
  // Only after cancelling and refreshing does a see the other connection's value.
  a->Refresh();
  EXPECT_EQ(a->FieldByName("City")->AsString(), "Rome");
  // An exclusive open waits for the other connection's opens to close, and
  // holds its own against them.
  auto* x = new TTable(fOwner.get());
  x->SetDatabaseName("SECONDDB");
  x->SetTableName("people");
  x->SetExclusive(true);
  b->Close();
  // The exclusive open is refused while a still has the table open on the first connection, even
  // after b has closed.
  EXPECT_THROW(x->Open(), EDBEngineError);  // a is open on the first connection
  a->Close();
  x->Open();
  try {
    // While x holds the table exclusively, a shared open is refused with FILEBUSY.
    a->Open();
    FAIL() << "a shared open of an exclusively held table";
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_FILEBUSY);
  }
  x->Close();
  a->Open();
  b->Open();
  // Different fields under upWhereChanged: both changes stay.
  a->SetUpdateMode(upWhereChanged);
  a->Edit();
  a->FieldByName("Name")->SetAsString("Anna");
  b->Edit();
  b->FieldByName("City")->SetAsString("Paris");
  b->Post();
  a->Post();
  b->Refresh();
  EXPECT_EQ(b->FieldByName("Name")->AsString(), "Anna");
  EXPECT_EQ(b->FieldByName("City")->AsString(), "Paris");
}

TEST_P(ServerTest, ALostConnectionKeepsTheEditAndReconnects) {
  MakeTable("people", {"Id:Integer", "Name:String:20"}, {":Id:P"});
  Exec("INSERT INTO \"people.db\" (Id, Name) VALUES (1, 'Ann'), (2, 'Bob')");
  auto* t = NewTable("people");
  t->Open();
  t->Edit();
  t->FieldByName("Name")->SetAsString("Anna");
  // The edit stays a client-side buffer; the session under it is gone before the post.
  CutConnection();
  try {
    t->Post();
    FAIL() << "a post on a lost connection";
  } catch (EDBEngineError& e) {
    // SQLSTATE class 08 is the standard class for connection exceptions.
    EXPECT_EQ(e.SQLState().substr(0, 2), "08") << e.Message();
    EXPECT_NE(e.Message().find("connection to the server was lost"), std::string::npos) << e.Message();
  }
  // The failed post keeps the record in edit with the typed value, so the next Post can retry it.
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Anna");
  // The next attempt reconnects and writes the kept values.
  t->Post();
  // The retried post is visible to another connection.
  EXPECT_EQ(CountWhere(*Other(), "SELECT count(*) FROM \"people.db\" WHERE Name = 'Anna'"), 1);
  t->Next();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Bob");

  // A transaction lost with the connection commits nothing, and says so.
  fDatabase->StartTransaction();
  // This post runs inside the transaction and is never committed.
  t->Edit();
  t->FieldByName("Name")->SetAsString("Bobby");
  t->Post();
  CutConnection();
  // Edit reads the record from the server, so on the lost session it fails and the dataset stays
  // browsing.
  EXPECT_THROW(t->Edit(), EDBEngineError);  // editing reads the record afresh
  EXPECT_EQ(t->State(), dsBrowse);
  // The engine keeps the transaction open until Commit or Rollback, even though the server already
  // discarded it.
  EXPECT_TRUE(fDatabase->InTransaction());  // until the application ends it
  try {
    // The commit fails and reports that the server rolled the work back.
    fDatabase->Commit();
    FAIL() << "a commit of a lost transaction";
  } catch (EDBEngineError& e) {
    EXPECT_NE(e.Message().find("rolled it back"), std::string::npos) << e.Message();
  }
  // The failed commit still ends the transaction on the client side.
  EXPECT_FALSE(fDatabase->InTransaction());
  EXPECT_EQ(CountWhere(*Other(), "SELECT count(*) FROM \"people.db\" WHERE Name = 'Bobby'"), 0);
  t->Refresh();
  t->First();
  // After the refresh, the first row shows the committed Anna, not the lost Bobby.
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Anna");
  // Closing and opening again works on the new session.
  t->Close();
  t->Open();
  EXPECT_EQ(t->RecordCount(), 2);
}

TEST_P(ServerTest, StoredProceduresWithInputAndOutputParameters) {
  // Two inputs and two OUT parameters; with amount 200 and rate 0.25 the function gives total 250
  // and tax 50.
  Exec("CREATE FUNCTION add_tax(amount numeric, rate numeric, OUT total numeric, OUT tax numeric) "
       "AS $$ SELECT amount * (1 + rate), amount * rate $$ LANGUAGE sql");
  Exec("CREATE FUNCTION twice(n integer) RETURNS integer AS $$ SELECT n * 2 $$ LANGUAGE sql");
  Exec("CREATE FUNCTION upto(n integer) RETURNS SETOF integer AS $$ SELECT generate_series(1, n) $$ LANGUAGE sql");
  TStringList names;
  Session()->GetStoredProcNames("TESTDB", names);
  // The names come back in the lower case the server stores, in alphabetical order.
  EXPECT_EQ(names.CommaText(), "add_tax,twice,upto");
  auto* p = new TStoredProc(fOwner.get());
  p->SetDatabaseName("TESTDB");
  p->SetStoredProcName("ADD_TAX");
  p->Prepare();
  // Four parameters: amount and rate, then the outputs total and tax, found under a name given in
  // upper case.
  ASSERT_EQ(p->ParamCount(), 4);
  EXPECT_EQ(p->Params()->Items(0)->ParamType(), ptInput);
  EXPECT_EQ(p->Params()->Items(2)->ParamType(), ptOutput);
  p->ParamByName("amount")->SetAsFloat(200);
  p->ParamByName("rate")->SetAsFloat(0.25);
  p->ExecProc();
  EXPECT_DOUBLE_EQ(p->ParamByName("total")->AsFloat(), 250);
  EXPECT_DOUBLE_EQ(p->ParamByName("tax")->AsFloat(), 50);
  // A plain function's value comes back as Result.
  p->SetStoredProcName("twice");
  p->Prepare();
  // The single input n plus the Result parameter that carries the return value.
  ASSERT_EQ(p->ParamCount(), 2);
  p->ParamByName("n")->SetAsInteger(21);
  p->ExecProc();
  // 21 doubled gives 42.
  EXPECT_EQ(p->ParamByName("Result")->AsInteger(), 42);
  // A set-returning function opens as a dataset.
  p->SetStoredProcName("upto");
  p->Prepare();
  p->ParamByName("n")->SetAsInteger(3);
  // A set-returning function is opened like a query rather than executed.
  p->Open();
  EXPECT_EQ(Column(p, p->Fields(0)->FieldName()), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_P(ServerTest, AUniDirectionalResultIsReadInBatches) {
  MakeTable("n", {"Id:Integer"}, {":Id:P"});
  Exec("INSERT INTO \"n.db\" (Id) SELECT generate_series(1, 3000)");
  auto openCursors = [&] {
    // Counts the holdable cursors open on the test's own connection.
    auto stmt = fDatabase->Handle()->Connection().Prepare("SELECT count(*) FROM pg_cursors WHERE is_holdable");
    return stmt->Step() ? stmt->ColumnInt(0) : -1;
  };
  auto* q = NewQuery("SELECT Id FROM \"n.db\" WHERE Id > :low ORDER BY Id");
  q->ParamByName("low")->SetAsInteger(10);
  // Uni-directional reading lets the query keep its server cursor and fetch rows as it moves
  // forward.
  q->SetUniDirectional(true);
  q->Open();
  // A second dataset on the same connection, used while the query's cursor is still open.
  auto* t = NewTable("n");
  t->Open();
  int64_t expected = 11, sum = 0;
  while (!q->Eof()) {
    ASSERT_EQ(q->FieldByName("Id")->AsInteger(), expected++);
    sum += q->FieldByName("Id")->AsInteger();
    // expected is already one past the current row, so this runs after row 1499.
    if (expected == 1500) {
      // Half-way the rest waits on the server, and the connection serves others.
      EXPECT_EQ(openCursors(), 1);
      t->Last();
      EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 3000);
    }
    q->Next();
  }
  EXPECT_EQ(expected, 3001);
  // Ids 11 through 3000 are 2990 values, so their sum is (11 + 3000) * 2990 / 2.
  EXPECT_EQ(sum, (11 + 3000) * 2990 / 2);
  // Reading past the last row has already closed the cursor, before Close.
  EXPECT_EQ(openCursors(), 0);
  q->Close();
}

TEST_P(ServerTest, StatementsNameTablesOfTheDefaultTypeWithoutTheirExtension) {
  // "errlog" is stored as "errlog.db"; a statement may write it bare.
  MakeTable("errlog", {"Stamp:DateTime:0:R", "Msg:String:40"});
  // A table with a .dbf extension, which bare names never reach.
  MakeTable("people.dbf", {"Id:Integer", "Born:Date"});
  Exec("INSERT INTO ERRLOG (Stamp, Msg) VALUES (now(), 'one')");
  Exec("insert into errlog (Stamp, Msg) values (now() + interval '1 second', 'two')");
  auto* q =
      NewQuery("Select Msg, EXTRACT(YEAR FROM Stamp) AS Y from ERRLOG where Msg IS DISTINCT FROM 'x' order by Msg");
  q->Open();
  EXPECT_EQ(Column(q, "Msg"), (std::vector<std::string>{"one", "two"}));
  q->Close();
  Exec("UPDATE errlog SET Msg = 'changed' WHERE Msg = 'one'");
  Exec("DELETE FROM ErrLog WHERE Msg = 'two'");
  // A quoted name in another case stands for the name the driver stored.
  Exec("INSERT INTO \"ERRLOG.DB\" (Stamp, Msg) VALUES (now() + interval '2 second', 'three')");
  // After the update, the delete and the quoted insert, the table holds two rows: changed and
  // three.
  EXPECT_EQ(CountWhere(fDatabase->Handle()->Connection(), "SELECT count(*) FROM \"errlog.db\""), 2);
  // Only the default extension is implied; a name that is not there stays unknown.
  EXPECT_THROW(Exec("SELECT * FROM people"), EDBEngineError);
  // A server table of the bare name is the one named, and CREATE makes it.
  Exec("CREATE TABLE errlog (Note varchar(10))");
  Exec("INSERT INTO errlog (Note) VALUES ('bare')");
  // Once a bare server table exists, the bare name means it, while the driver's table keeps its
  // own two rows.
  EXPECT_EQ(CountWhere(fDatabase->Handle()->Connection(), "SELECT count(*) FROM errlog"), 1);
  EXPECT_EQ(CountWhere(fDatabase->Handle()->Connection(), "SELECT count(*) FROM \"errlog.db\""), 2);
}

TEST_P(ServerTest, AddPrimaryKeyMakesThePrimaryIndexOfADriverTable) {
  MakeTable("ledger", {"Code:String:10:R", "Amount:Integer"});
  // Upper-case names and a CRLF line break still resolve to the driver's ledger table and its Code
  // field.
  Exec("ALTER TABLE LEDGER\r\nADD PRIMARY KEY (CODE)");
  TTable* t = NewTable("ledger");
  t->IndexDefs()->Update();
  ASSERT_EQ(t->IndexDefs()->Count(), 1);
  // The index lists the field under its stored case, Code.
  EXPECT_EQ(t->IndexDefs()->Items(0)->Fields(), "Code");
  EXPECT_TRUE(t->IndexDefs()->Items(0)->Options().Contains(ixPrimary));
  t->Open();
  t->AppendRecord({S("B"), I(2)});
  t->AppendRecord({S("A"), I(1)});
  // Appended as B then A, the rows read back in primary key order.
  EXPECT_EQ(Column(t, "Code"), (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(t->FindKey({S("B")}));
  EXPECT_EQ(t->FieldByName("Amount")->AsInteger(), 2);
  // A duplicate Code is refused; the Cancel below drops the record left pending by the failed
  // append.
  EXPECT_THROW(t->AppendRecord({S("A"), I(3)}), EDBEngineError);
  t->Cancel();
  // A second primary key, or one on a field that is not there, is refused.
  EXPECT_THROW(Exec("ALTER TABLE ledger ADD PRIMARY KEY (Amount)"), EDBEngineError);
  EXPECT_THROW(Exec("ALTER TABLE ledger ADD PRIMARY KEY (Nothing)"), EDBEngineError);
  // A table of another program takes the statement as the server does.
  Exec("CREATE TABLE foreign_codes (code varchar(5) NOT NULL)");
  // A table the driver did not create gets a plain server primary key, and exactly one is found in
  // the catalog.
  Exec("ALTER TABLE foreign_codes ADD PRIMARY KEY (code)");
  EXPECT_EQ(CountWhere(fDatabase->Handle()->Connection(),
                       "SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                       "WHERE c.relname = 'foreign_codes' AND i.indisprimary"),
            1);
}

// The suite runs under the server driver alone.
INSTANTIATE_TEST_SUITE_P(Drivers, ServerTest, testing::Values(std::string("POSTGRESQL")));

}  // namespace
