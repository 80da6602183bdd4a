// How the server driver reads: the round trips an open, a window and a query
// batch cost (read from the client library's protocol trace of the test's
// connection), the shared table lock that rides with the open's first read,
// keyset reads after a key as one row comparison that the index answers, in
// the index order whatever NULLs the key columns hold, and query results
// read a window at a time through a server cursor.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "DbTestSupport.h"
#include "platform/db/drivers/PostgreSQLDriverPrivate.h"

using namespace plat;
using namespace dbtest;

namespace {

// The messages between the test's connection and the server while it lives.
class TProtocolTrace {
public:
  explicit TProtocolTrace(TDatabase* db) {
    auto* conn = dynamic_cast<pgsql::TPgConnection*>(&db->Handle()->Connection());
    if (conn == nullptr) throw std::runtime_error("not a connection of the server driver");
    fConn = conn->Handle();
    fFile = open_memstream(&fBuffer, &fSize);
    PQtrace(fConn, fFile);
    PQsetTraceFlags(fConn, PQTRACE_SUPPRESS_TIMESTAMPS);
  }
  ~TProtocolTrace() {
    Stop();
    std::free(fBuffer);
  }

  // Stops tracing; the messages from the client ("F") and the server ("B"),
  // one line each: direction, length, message type, details.
  const std::vector<std::string>& Stop() {
    if (fFile == nullptr) return fLines;
    PQuntrace(fConn);
    std::fclose(fFile);
    fFile = nullptr;
    std::istringstream in(std::string(fBuffer, fSize));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) fLines.push_back(line);
    return fLines;
  }

  // Each wait for the server ends what the client sent with a Sync (or is
  // one simple Query).
  int RoundTrips() {
    int n = 0;
    for (auto& l : Stop())
      if (IsFrontend(l, "Sync") || IsFrontend(l, "Query")) ++n;
    return n;
  }
  // Syncs sent together count once: a pipeline's groups share its wait.
  int Waits() {
    int n = 0;
    bool sending = false;
    for (auto& l : Stop()) {
      bool front = l.rfind("F\t", 0) == 0;
      if (front && !sending) ++n;
      sending = front;
    }
    return n;
  }
  // The most rows one answer of the server brought.
  int MostRowsAtOnce() {
    int most = 0, rows = 0;
    for (auto& l : Stop()) {
      if (l.rfind("F\t", 0) == 0) rows = 0;
      if (l.rfind("B\t", 0) == 0 && l.find("\tDataRow\t") != std::string::npos) most = std::max(most, ++rows);
    }
    return most;
  }
  // The messages the client sent, for failure messages.
  std::string Sent() {
    std::string out;
    for (auto& l : Stop())
      if (l.rfind("F\t", 0) == 0) out += l.substr(0, 160) + "\n";
    return out;
  }
  // Messages the client sent that hold `text`.
  int Count(const std::string& text) {
    int n = 0;
    for (auto& l : Stop())
      if (l.rfind("F\t", 0) == 0 && l.find(text) != std::string::npos) ++n;
    return n;
  }

private:
  static bool IsFrontend(const std::string& line, const char* type) {
    if (line.rfind("F\t", 0) != 0) return false;
    size_t a = line.find('\t', 2);
    return a != std::string::npos && line.compare(a + 1, std::string::npos, type) == 0;
  }

  PGconn* fConn = nullptr;
  FILE* fFile = nullptr;
  char* fBuffer = nullptr;
  size_t fSize = 0;
  std::vector<std::string> fLines;
};

class ServerReadsTest : public DbTest {
protected:
  int64_t Scalar(TDbConnection& conn, const std::string& sql) {
    auto stmt = conn.Prepare(sql);
    return stmt->Step() ? stmt->ColumnInt(0) : -1;
  }
  int64_t Scalar(const std::string& sql) { return Scalar(fDatabase->Handle()->Connection(), sql); }
  // Advisory locks the test's own session holds.
  int64_t OwnTableLocks() {
    return Scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()");
  }
  TDatabase* SecondDatabase() {
    auto* second = new TDatabase(fOwner.get());
    second->SetDatabaseName("SECONDDB");
    second->SetDriverName(GetParam());
    for (auto& [k, v] : ServerParams().Items) second->Params()->Add(k + "=" + v);
    second->SetLoginPrompt(false);
    second->Open();
    return second;
  }
  TTable* SecondTable(const std::string& name) {
    auto* t = new TTable(fOwner.get());
    t->SetDatabaseName("SECONDDB");
    t->SetTableName(name);
    return t;
  }
};

TEST_P(ServerReadsTest, AnOpenAsksForItsSharedLockWithItsFirstRead) {
  MakeTable("people", {"Id:Integer", "Name:String:20"}, {":Id:P"});
  Exec("INSERT INTO \"people.db\" (Id, Name) VALUES (1, 'Ann'), (2, 'Bob')");
  auto* t = NewTable("people");
  t->Open();  // the first open prepares its statements
  t->Close();
  {
    TProtocolTrace trace(fDatabase);
    t->Open();
    trace.Stop();
    // The lock and the first window in one round trip.
    EXPECT_EQ(trace.RoundTrips(), 1) << trace.Sent();
    EXPECT_EQ(trace.Count("\"kiv$lock\""), 1) << trace.Sent();
  }
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Ann");
  EXPECT_EQ(OwnTableLocks(), 1);
  {
    TProtocolTrace trace(fDatabase);
    t->Close();
    // The release, answered before Close returns.
    EXPECT_EQ(trace.RoundTrips(), 1) << trace.Sent();
  }
  EXPECT_EQ(OwnTableLocks(), 0);
  // Opens of one connection share one lock of the server.
  auto* u = NewTable("people");
  t->Open();
  u->Open();
  EXPECT_EQ(OwnTableLocks(), 1);
  SecondDatabase();
  auto* x = SecondTable("people");
  x->SetExclusive(true);
  t->Close();
  EXPECT_THROW(x->Open(), EDBEngineError);  // u still has it open
  u->Close();
  EXPECT_EQ(OwnTableLocks(), 0);
  x->Open();  // right after the last close
  // Held exclusively elsewhere: the open fails on its first read, names the
  // table, and leaves nothing held or waiting.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      t->Open();
      FAIL() << "a shared open of a table held exclusively elsewhere";
    } catch (EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), DBIERR_FILEBUSY);
      EXPECT_NE(e.Message().find("people"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(OwnTableLocks(), 0);
  }
  x->Close();
  t->Open();
  EXPECT_EQ(t->RecordCount(), 2);
  // A write takes the lock before it runs: refused, it changes nothing.
  t->Close();
  x->Open();
  auto* w = NewQuery("UPDATE \"people.db\" SET Name = 'Zed'");
  auto& conn = fDatabase->Handle()->Connection();
  EXPECT_TRUE(conn.LockTable("people.db", false));  // waits for the next statement
  try {
    w->ExecSQL();
    ADD_FAILURE() << "a write under a refused lock";
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_FILEBUSY);
  }
  conn.UnlockTable("people.db");
  x->Close();
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"people.db\" WHERE Name = 'Zed'"), 0);
}

// Rows of (A, B) with NULLs and repeats at both positions, and the order of
// their ids under an index on A;B (row ids follow the ids).
struct TKeyRow {
  int Id;
  std::optional<std::string> A;
  std::optional<int> B;
};

std::vector<TKeyRow> KeyRows(int count) {
  std::vector<TKeyRow> rows;
  const char* as[] = {nullptr, "a", "b", "c"};
  for (int i = 1; i <= count; ++i) {
    TKeyRow r{i, std::nullopt, std::nullopt};
    if (const char* a = as[(i * 7) % 4]) r.A = a;
    if ((i * 5) % 6 != 0) r.B = (i * 3) % 5;
    rows.push_back(r);
  }
  return rows;
}

// The ids in index order: NULL first ascending, last descending; ties by id.
std::vector<std::string> IndexOrder(std::vector<TKeyRow> rows, bool descending) {
  auto cmp = [&](auto& x, auto& y) {
    if (!x && !y) return 0;
    if (!x) return descending ? 1 : -1;
    if (!y) return descending ? -1 : 1;
    int c = *x < *y ? -1 : (*y < *x ? 1 : 0);
    return descending ? -c : c;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const TKeyRow& x, const TKeyRow& y) {
    if (int c = cmp(x.A, y.A)) return c < 0;
    if (int c = cmp(x.B, y.B)) return c < 0;
    return x.Id < y.Id;
  });
  std::vector<std::string> ids;
  for (auto& r : rows) ids.push_back(std::to_string(r.Id));
  return ids;
}

TEST_P(ServerReadsTest, KeysetWindowsKeepTheIndexOrderWhateverNullsTheKeysHold) {
  MakeTable("k", {"Id:Integer", "A:String:4", "B:Integer", "RA:String:4:R", "RB:Integer:0:R"},
            {":Id:P", "AB:A;B:", "ABDesc:A;B:D", "RDesc:RA;RB:D"});
  auto rows = KeyRows(700);
  std::string values;
  for (auto& r : rows) {
    auto text = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("NULL"); };
    auto num = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("NULL"); };
    values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(r.Id) + ", " + text(r.A) + ", " +
              num(r.B) + ", " + (r.A ? text(r.A) : "'-'") + ", " + (r.B ? num(r.B) : "-1") + ")";
  }
  Exec("INSERT INTO \"k.db\" (Id, A, B, RA, RB) VALUES " + values);
  // RA;RB hold A;B with the NULLs as values that sort first.
  std::vector<TKeyRow> required = rows;
  for (auto& r : required) {
    if (!r.A) r.A = "-";
    if (!r.B) r.B = -1;
  }
  struct Case {
    const char* index;
    std::vector<std::string> order;
  } cases[] = {
      {"AB", IndexOrder(rows, false)},
      {"ABDesc", IndexOrder(rows, true)},
      {"RDesc", IndexOrder(required, true)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto* t = NewTable("k");
    t->SetIndexName(c.index);
    t->Open();
    // Forward over every window boundary, then back from the end.
    EXPECT_EQ(Column(t, "Id"), c.order);
    std::vector<std::string> back;
    t->Last();
    while (!t->BOF()) {
      back.push_back(t->FieldByName("Id")->AsString());
      t->Prior();
    }
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, c.order);
    // From a row in the middle both ways (the cursor's window starts there).
    size_t middle = c.order.size() / 2;
    ASSERT_TRUE(t->LocateValues("Id", {I(std::stoi(c.order[middle]))}, {}));
    t->Refresh();
    for (size_t i = middle + 1; i < middle + 300 && i < c.order.size(); ++i) {
      t->Next();
      ASSERT_EQ(t->FieldByName("Id")->AsString(), c.order[i]) << "forward at " << i;
    }
    ASSERT_TRUE(t->LocateValues("Id", {I(std::stoi(c.order[middle]))}, {}));
    t->Refresh();
    for (size_t i = middle; i-- > middle - 300;) {
      t->Prior();
      ASSERT_EQ(t->FieldByName("Id")->AsString(), c.order[i]) << "backward at " << i;
    }
    // The record number counts the rows before the key the same way.
    EXPECT_EQ(t->RecNo(), static_cast<int>(middle - 300) + 1);
    t->Close();
  }
}

TEST_P(ServerReadsTest, AWindowAfterAKeyIsOneIndexedReadOfOneRoundTrip) {
  MakeTable("big", {"Id:Integer", "A:String:8", "B:Integer"}, {":Id:P", "AB:A;B:"});
  Exec("INSERT INTO \"big.db\" (Id, A, B) SELECT i, 'k' || (i % 50), i % 7 FROM generate_series(1, 20000) AS i");
  Exec("ANALYZE \"big.db\"");
  auto* t = NewTable("big");
  t->SetIndexName("AB");
  t->Open();
  for (int read = 1; read < 600; ++read) t->Next();  // prepares the statements
  t->First();
  t->Refresh();  // nothing kept: every window is read
  {
    TProtocolTrace trace(fDatabase);
    for (int read = 1; read < 600; ++read) t->Next();
    // Windows of 4, 16, 64, 256, 256 and 256 rows: one round trip each.
    EXPECT_EQ(trace.RoundTrips(), 6) << trace.Sent();
    EXPECT_EQ(trace.Count("Parse"), 0);
  }
  // The statement of those windows: one row comparison, answered by the index.
  auto& conn = fDatabase->Handle()->Connection();
  auto find = conn.Prepare("SELECT name FROM pg_prepared_statements WHERE statement LIKE ?");
  find->Bind(1, S("%WHERE (\"a\", \"b\", \"$rowid\") > ($1, $2, $3) ORDER BY%"));
  ASSERT_TRUE(find->Step());
  std::string name = find->Column(0).Bytes;
  find.reset();
  conn.Execute("SET plan_cache_mode = force_generic_plan");
  auto explain = conn.Prepare("EXPLAIN EXECUTE " + name + "('k7', 3, 100, 256)");
  std::string plan;
  while (explain->Step()) plan += explain->Column(0).Bytes + "\n";
  explain.reset();
  conn.Execute("RESET plan_cache_mode");
  EXPECT_NE(plan.find("Index Cond: (ROW((a)::text, b, \"$rowid\") > ROW($1, $2, $3))"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Sort"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
  // The rows are the index's order.
  t->First();
  std::string lastA;
  int64_t lastB = -1;
  for (int i = 0; i < 1000; ++i, t->Next()) {
    std::string a = t->FieldByName("A")->AsString();
    int64_t b = t->FieldByName("B")->AsInteger();
    ASSERT_TRUE(a > lastA || (a == lastA && b >= lastB)) << i;
    lastA = a;
    lastB = b;
  }
}

TEST_P(ServerReadsTest, AQueryResultIsReadAWindowAtATimeBothWays) {
  MakeTable("n", {"Id:Integer", "Name:String:10"}, {":Id:P"});
  Exec("INSERT INTO \"n.db\" (Id, Name) SELECT i, 'n' || i FROM generate_series(1, 3000) AS i");
  auto openCursors = [&] { return Scalar("SELECT count(*) FROM pg_cursors WHERE is_holdable"); };
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "read-only");
    auto* q = NewQuery(live ? "SELECT Id, Name FROM \"n.db\" WHERE Id > :low ORDER BY Id"
                            : "SELECT Id, upper(Name) AS Big FROM \"n.db\" WHERE Id > :low ORDER BY Id");
    q->SetRequestLive(live);
    q->ParamByName("low")->SetAsInteger(0);
    {
      TProtocolTrace trace(fDatabase);
      q->Open();
      EXPECT_EQ(q->CanModify(), live);
      int64_t expected = 1;
      while (!q->Eof()) {
        ASSERT_EQ(q->Fields(0)->AsInteger(), expected++);
        q->Next();
      }
      EXPECT_EQ(expected, 3001);
      // Never more than a window on the client.
      EXPECT_LE(trace.MostRowsAtOnce(), 256);
      EXPECT_GE(trace.Count("FETCH"), 3000 / 256);
    }
    // Back over the windows: the statement runs again up to the row.
    for (int64_t id = 3000; id > 2500; --id) {
      q->Prior();
      ASSERT_EQ(q->Fields(0)->AsInteger(), id - 1);
    }
    EXPECT_EQ(openCursors(), 1);  // the rest waits on the server
    q->First();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
    if (live) {
      q->Edit();
      q->FieldByName("Name")->SetAsString("first");
      q->Post();
      EXPECT_EQ(Scalar("SELECT count(*) FROM \"n.db\" WHERE Name = 'first'"), 1);
    }
    q->Close();
    EXPECT_EQ(openCursors(), 0);
  }
  // A small result: the declare and its first batch share one round trip,
  // and the close waits for the next statement.
  auto* small = NewQuery("SELECT Id FROM \"n.db\" WHERE Id <= 3 ORDER BY Id");
  small->Open();
  small->Close();
  {
    TProtocolTrace trace(fDatabase);
    small->Open();
    EXPECT_EQ(Column(small, "Id"), (std::vector<std::string>{"1", "2", "3"}));
    const auto& sent = trace.Stop();
    auto declare = std::find_if(sent.begin(), sent.end(),
                                [](const std::string& l) { return l.find("\"DECLARE ") != std::string::npos; });
    ASSERT_NE(declare, sent.end()) << trace.Sent();
    auto fetch =
        std::find_if(declare, sent.end(), [](const std::string& l) { return l.find("\"FETCH ") != std::string::npos; });
    ASSERT_NE(fetch, sent.end()) << trace.Sent();
    EXPECT_TRUE(std::none_of(declare, fetch, [](const std::string& l) { return l == "F\t4\tSync"; })) << trace.Sent();
    EXPECT_EQ(trace.Count("\"CLOSE "), 1) << trace.Sent();  // the earlier open's, before the declare
  }
  small->Close();
  // Statements a held cursor cannot run are read whole.
  auto* locking = NewQuery("SELECT Id FROM \"n.db\" WHERE Id <= 2 ORDER BY Id FOR UPDATE");
  locking->Open();
  EXPECT_EQ(Column(locking, "Id"), (std::vector<std::string>{"1", "2"}));
  locking->Close();
  auto* show = NewQuery("SHOW DateStyle");
  show->Open();
  EXPECT_EQ(show->Fields(0)->AsString().rfind("ISO", 0), 0u);
}

TEST_P(ServerReadsTest, HeldCursorsCloseWithTheNextStatementAndSurviveTransactions) {
  MakeTable("n", {"Id:Integer"}, {":Id:P"});
  Exec("INSERT INTO \"n.db\" (Id) SELECT generate_series(1, 600)");
  auto& conn = fDatabase->Handle()->Connection();
  auto openCursors = [&] { return Scalar("SELECT count(*) FROM pg_cursors WHERE is_holdable"); };
  auto read = [&](TDbStatement& stmt, int rows) {
    int64_t sum = 0;
    for (int i = 0; i < rows && stmt.Step(); ++i) sum += stmt.ColumnInt(0);
    return sum;
  };
  // Declared outside a transaction, read on inside one that rolls back: the
  // cursor stays, and its close goes with the next statement.
  auto stmt = conn.Prepare("SELECT Id FROM \"n.db\" ORDER BY Id");
  stmt->SetFetchBatch(100);
  EXPECT_EQ(read(*stmt, 50), 50 * 51 / 2);
  conn.StartTransaction(tiReadCommitted);
  EXPECT_EQ(read(*stmt, 550), 600 * 601 / 2 - 50 * 51 / 2);
  conn.Rollback();
  EXPECT_FALSE(stmt->Step());
  EXPECT_EQ(openCursors(), 0);
  // Declared inside a transaction that rolled back: the cursor went with it,
  // and closing it in the next transaction spoils nothing there.
  conn.StartTransaction(tiReadCommitted);
  EXPECT_EQ(read(*stmt, 10), 55);
  conn.Rollback();
  conn.StartTransaction(tiReadCommitted);
  stmt.reset();
  conn.Execute("INSERT INTO \"n.db\" (Id) VALUES (601)");
  conn.Commit();
  EXPECT_EQ(Scalar("SELECT count(*) FROM \"n.db\""), 601);
  EXPECT_EQ(openCursors(), 0);
  // Declared inside a transaction that commits: held past it.
  stmt = conn.Prepare("SELECT Id FROM \"n.db\" ORDER BY Id");
  stmt->SetFetchBatch(100);
  conn.StartTransaction(tiReadCommitted);
  EXPECT_EQ(read(*stmt, 10), 55);
  conn.Commit();
  EXPECT_EQ(read(*stmt, 591), 601 * 602 / 2 - 55);
  EXPECT_FALSE(stmt->Step());
  EXPECT_EQ(openCursors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerReadsTest, testing::Values(std::string("POSTGRESQL")));

}  // namespace
