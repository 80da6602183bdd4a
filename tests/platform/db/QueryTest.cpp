// Queries, stored procedures and the SQL parameter parser.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

using namespace plat;
using namespace dbtest;

namespace {

TEST(SqlParams, FindsParametersOutsideQuotesAndComments) {
  struct Case {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"select * from t where a = :a and b = :b", "select * from t where a = ? and b = ?", {"a", "b"}},
      {"x = ':no' and \":no\" = :yes", "x = ':no' and \":no\" = ?", {"yes"}},
      {"a::int = :v -- :c\n/* :d */", "a::int = ? -- :c\n/* :d */", {"v"}},
      {"where \"a b\" = :\"a b\" or c = :a", "where \"a b\" = ? or c = ?", {"a b", "a"}},
      {"it''s :p", "it''s ?", {"p"}},
      {"ends with :", "ends with :", {}},
      {"'open :x", "'open :x", {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // ParseSQLParams returns the rewritten text and the parameter names as separate members,
    // compared here one by one.
    auto r = ParseSQLParams(c.sql);
    EXPECT_EQ(r.Text, c.text);
    EXPECT_EQ(r.Names, c.names);
  }
}

// Every test starts from three customers and three orders: Ann (1) has orders 10 and 11, Bob (2)
// has 12 and Cy (3) has none, which the master-detail test depends on.
class QueryTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skipped driver gets no tables, so the fixture must return before MakeTable.
    if (IsSkipped()) return;
    MakeTable("cust", {"CustNo:Integer", "Name:String:20"}, {":CustNo:P"});
    MakeTable("orders", {"OrderNo:Integer", "CustNo:Integer", "Amount:Float"}, {":OrderNo:P", "ByCust:CustNo"});
    Exec("INSERT INTO \"cust.db\" (CustNo, Name) VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')");
    Exec("INSERT INTO \"orders.db\" (OrderNo, CustNo, Amount) VALUES (10, 1, 5), (11, 1, 7), (12, 2, 1)");
  }
};

TEST_P(QueryTest, ParametersAndResults) {
  // With cust = 1 and min = 1, orders 10 (Amount 5) and 11 (Amount 7) pass and order 12 belongs to
  // another customer.
  auto* q = NewQuery("SELECT OrderNo, Amount FROM \"orders.db\" WHERE CustNo = :cust AND Amount > :min ORDER BY OrderNo");
  EXPECT_EQ(q->ParamCount(), 2);
  // The text keeps the SQL with each parameter as '?' and ends with a line break.
  EXPECT_EQ(q->Text(), "SELECT OrderNo, Amount FROM \"orders.db\" WHERE CustNo = ? AND Amount > ? ORDER BY OrderNo\r\n");
  try {
    // Opening before any value is set fails and names the first parameter, cust.
    q->Open();
    FAIL();
  } catch (EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "No value for parameter 'cust'");
  }
  q->ParamByName("cust")->SetAsInteger(1);
  q->ParamByName("min")->SetAsFloat(1);
  q->Open();
  EXPECT_EQ(Column(q, "OrderNo"), (std::vector<std::string>{"10", "11"}));
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->FieldByName("Amount")->DataType(), ftFloat);
  q->Last();
  EXPECT_EQ(q->FieldByName("OrderNo")->AsInteger(), 11);
  q->Prior();
  EXPECT_EQ(q->FieldByName("OrderNo")->AsInteger(), 10);
  // Without SetRequestLive the result is read-only, so Edit must throw.
  EXPECT_FALSE(q->CanModify());  // not asked to be live
  EXPECT_THROW(q->Edit(), EDatabaseError);
  // Changing the SQL closes the query and keeps the values of kept parameters.
  q->SQL()->SetText("SELECT count(*) AS N FROM \"orders.db\" WHERE CustNo = :cust");
  EXPECT_FALSE(q->Active());
  // Only cust is left after the new SQL; it keeps its value 1, so the count for customer 1 is 2.
  EXPECT_EQ(q->ParamCount(), 1);
  q->Open();
  EXPECT_EQ(q->FieldByName("N")->AsInteger(), 2);
  EXPECT_EQ(q->FieldByName("N")->DataType(), ftInteger);
  EXPECT_THROW(q->ParamByName("nope"), EDatabaseError);
}

TEST_P(QueryTest, LiveResultsForSingleTableSelects) {
  auto* q = NewQuery("SELECT * FROM \"orders.db\" WHERE CustNo = 1 ORDER BY OrderNo");
  q->SetRequestLive(true);
  q->Open();
  ASSERT_TRUE(q->CanModify());
  q->Edit();
  q->FieldByName("Amount")->SetAsFloat(50);
  q->Post();
  // After Post the cursor stays on the edited record, order 10.
  EXPECT_EQ(q->FieldByName("OrderNo")->AsInteger(), 10);
  q->Append();
  q->FieldByName("OrderNo")->SetAsInteger(13);
  q->FieldByName("CustNo")->SetAsInteger(1);
  q->Post();
  EXPECT_EQ(q->FieldByName("OrderNo")->AsInteger(), 13);
  q->First();
  // Deleting order 10, the first record, leaves 11, 12 and 13 in the table.
  q->Delete();
  auto* t = NewTable("orders");
  t->Open();
  EXPECT_EQ(Column(t, "OrderNo"), (std::vector<std::string>{"11", "12", "13"}));
  // A duplicate key through a live query: a clear error, nothing written.
  q->Append();
  q->FieldByName("OrderNo")->SetAsInteger(12);
  // Order 12 already exists, so the engine refuses the key and the query stays in insert mode
  // until Cancel.
  EXPECT_THROW(q->Post(), EDBEngineError);
  EXPECT_EQ(q->State(), dsInsert);
  q->Cancel();
  // Joins, expressions and aggregates give a read-only result.
  for (const char* sql : {"SELECT o.OrderNo, c.Name FROM \"orders.db\" o JOIN \"cust.db\" c ON o.CustNo = c.CustNo",
                          "SELECT OrderNo, Amount * 2 AS Twice FROM \"orders.db\"",
                          "SELECT CustNo, count(*) FROM \"orders.db\" GROUP BY CustNo"}) {
    SCOPED_TRACE(sql);
    // Each statement opens with rows but gives no writable result, even when live results are
    // asked for.
    auto* r = NewQuery(sql);
    r->SetRequestLive(true);
    r->Open();
    EXPECT_FALSE(r->CanModify());
    EXPECT_GT(r->RecordCount(), 0);
  }
}

TEST_P(QueryTest, SqlErrorsCarryTheEngineMessageAndTheStatement) {
  auto* q = NewQuery("SELEC * FROM \"orders.db\"");
  try {
    q->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    // The engine's syntax error carries both its own text and the statement that failed.
    EXPECT_EQ(e.ErrorCode(), DBIERR_QRYSYNTAX);
    EXPECT_NE(e.Message().find("syntax error"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("SELEC * FROM \"orders.db\""), std::string::npos) << e.Message();
  }
  q->SQL()->SetText("SELECT * FROM \"nosuch.db\"");
  try {
    // Prepare alone is enough to report a missing table.
    q->Prepare();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHTABLE);
    EXPECT_NE(e.Message().find("nosuch.db"), std::string::npos);
  }
  q->SQL()->SetText("DELETE FROM \"orders.db\"");
  // A statement without a result set must go through ExecSQL, not Open.
  EXPECT_THROW(q->Open(), EDBEngineError);  // no result set
  q->SQL()->Clear();
  // Empty SQL fails before reaching the engine, with a plain database error.
  EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST_P(QueryTest, ExecSqlAndRowsAffected) {
  auto* q = NewQuery("UPDATE \"orders.db\" SET Amount = Amount + :d WHERE CustNo = :c");
  q->ParamByName("d")->SetAsFloat(1);
  q->ParamByName("c")->SetAsInteger(1);
  q->ExecSQL();
  // Customer 1 has two orders, so two rows change: 5 becomes 6 and 7 becomes 8, while order 12
  // keeps 1.
  EXPECT_EQ(q->RowsAffected(), 2);
  EXPECT_FALSE(q->Active());
  // Local is true for every driver except a server.
  EXPECT_EQ(q->Local(), !IsServer());
  auto* t = NewTable("orders");
  t->Open();
  EXPECT_EQ(Column(t, "Amount"), (std::vector<std::string>{"6", "8", "1"}));
}

TEST_P(QueryTest, ParametersFromAMasterDataSource) {
  auto* cust = NewTable("cust");
  auto* src = new TDataSource(fOwner.get());
  src->SetDataSet(cust);
  // The parameter takes its value from the field of the same name in the master's current record,
  // and moving the master reruns the query.
  auto* q = NewQuery("SELECT OrderNo FROM \"orders.db\" WHERE CustNo = :CustNo ORDER BY OrderNo");
  q->SetDataSource(src);
  cust->Open();
  q->Open();
  EXPECT_EQ(Column(q, "OrderNo"), (std::vector<std::string>{"10", "11"}));
  cust->Next();
  EXPECT_EQ(Column(q, "OrderNo"), (std::vector<std::string>{"12"}));
  cust->Next();
  // Cy, the third customer, has no orders.
  EXPECT_TRUE(q->IsEmpty());
}

TEST_P(QueryTest, UniDirectionalAndStoredProcedures) {
  auto* q = NewQuery("SELECT OrderNo FROM \"orders.db\" ORDER BY OrderNo");
  q->SetUniDirectional(true);
  q->Open();
  q->Next();
  EXPECT_EQ(q->FieldByName("OrderNo")->AsInteger(), 11);
  // A one-way cursor refuses to move backwards.
  EXPECT_THROW(q->Prior(), EDatabaseError);
  auto* p = new TStoredProc(fOwner.get());
  p->SetDatabaseName("TESTDB");
  p->SetStoredProcName("DoIt");
  try {
    p->ExecProc();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSTOREDPROC);
    // A server has procedures, but not this one.
    std::string expected = IsServer() ? "Stored procedure not found: DoIt" : "TESTDB has no stored procedures";
    EXPECT_NE(e.Message().find(expected), std::string::npos) << e.Message();
  }
  // Opening the missing procedure fails as well and leaves it inactive.
  EXPECT_THROW(p->Open(), EDBEngineError);
  EXPECT_FALSE(p->Active());
}

// Each test runs once for every driver that TestDrivers returns.
INSTANTIATE_TEST_SUITE_P(Drivers, QueryTest, testing::ValuesIn(TestDrivers()));

}  // namespace
