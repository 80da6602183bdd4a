// The POSTGRESQL driver on the server's client library (see
// PostgreSQLDriver.h for the stored form and the parameters).
//
// Statements are prepared on the server once, with the layer's '?'
// parameters renumbered to the server's $n, and values always travel as
// parameters; identifiers are quoted, and the few literals that DDL cannot
// take as parameters (catalogue comments) are escaped by the client library.
// Values are converted by the server types the statement describes: dates
// and times become the layer's day numbers, booleans 0/1, byte strings blobs.
//
// Failures raise EDBEngineError with the server's message, its SQLSTATE and
// the statement. A statement that changes data inside a transaction runs
// under a savepoint, so its failure (a key violation) leaves the transaction
// usable, as on the local driver. A lost connection raises a clear error;
// the next statement reconnects and prepares its statements again, except
// while a transaction was open: the server has rolled it back, so Commit
// fails and Rollback ends it before anything runs again.
//
// Round trips: what needs no answer of its own rides with the next read in
// one round trip (the client library's pipeline mode): the shared table
// lock an open asks for, and the close of a finished server cursor (in a
// group of its own, so that its fate touches nothing after it). Query
// results read in batches come from a cursor declared WITH HOLD, whose first
// batch is fetched in the DECLARE's round trip. Writes take waiting locks
// first, so a refused lock never lets a write through.
//
// This file holds the connection and the driver's registration; the
// statements are in PostgreSQLDriverStatement.cpp, names, values and types in
// PostgreSQLDriverValues.cpp, and PostgreSQLDriverPrivate.h declares what
// they share.
#include "platform/db/drivers/PostgreSQLDriverPrivate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/DateTime.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace pgsql {

// Builds the keyword/value pairs for the client library from the parameter list. Each named
// parameter is added only when it is non-empty.
TPgConnection::TPgConnection(const TDbParams& params) {
  std::vector<std::pair<std::string, std::string>> kv;
  std::string conninfo = params.Value("CONNINFO");
  // CONNINFO becomes the first dbname entry. With the expand flag set at the PQconnectdbParams
  // call, the client library reads that entry as a connection string.
  if (!conninfo.empty()) kv.emplace_back("dbname", conninfo);
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) kv.emplace_back(key, value);
  };
  add("host", params.Value("SERVER NAME"));
  add("port", params.Value("PORT"));
  add("dbname", params.Value("DATABASE NAME"));
  add("user", params.Value("USER NAME"));
  add("password", params.Value("PASSWORD"));
  add("sslmode", params.Value("SSLMODE"));
  kv.emplace_back("client_encoding", "UTF8");
  kv.emplace_back("application_name", "kiv");
  // An empty CONNECT TIMEOUT gets a default of 10 here, and the add call below then skips the
  // empty value. A given value such as 30 skips this line and is added below, so exactly one
  // connect_timeout entry is passed.
  if (params.Value("CONNECT TIMEOUT").empty()) kv.emplace_back("connect_timeout", "10");
  add("connect_timeout", params.Value("CONNECT TIMEOUT"));
  // The arrays point into the strings in kv, which must outlive the PQconnectdbParams call. Both
  // arrays end with the null that the call needs.
  std::vector<const char*> keys, values;
  for (auto& [k, v] : kv) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  fConn = PQconnectdbParams(keys.data(), values.data(), conninfo.empty() ? 0 : 1);
  if (fConn == nullptr) throw EDBEngineError(DBIERR_NOMEMORY, "Cannot allocate a server connection");
  // The message is copied and its trailing newlines stripped before PQfinish frees it. The handle
  // is released here because a destructor does not run for a constructor that throws.
  if (PQstatus(fConn) != CONNECTION_OK) {
    std::string message = PQerrorMessage(fConn);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    PQfinish(fConn);
    fConn = nullptr;
    Raise(DBIERR_CANTOPENDB, "Cannot connect to the server: " + message, "08001", "");
  }
  const char* host = PQhost(fConn);
  // An absent host gives an empty part, so the location reads like ":5432/db".
  fLocation = std::string(host ? host : "") + ":" + PQport(fConn) + "/" + PQdb(fConn);
  fSchemaParam = params.Value("SCHEMA NAME");
  // SetUpSession can throw, for example for an unknown schema. The handle is finished and the
  // exception passed on for the same reason as above.
  try {
    SetUpSession();
  } catch (...) {
    PQfinish(fConn);
    fConn = nullptr;
    throw;
  }
  // fSchema is the server's current_schema as read by SetUpSession. It is shown only when a schema
  // was asked for.
  if (!fSchemaParam.empty()) fLocation += "/" + fSchema;
}

TPgConnection::~TPgConnection() {
  if (fConn) PQfinish(fConn);
}

const std::string& TPgConnection::DriverName() const {
  static const std::string name = PostgreSQLDriverName;
  return name;
}

// ALTER TABLE ... ADD PRIMARY KEY on a table that has this driver's row id column becomes a
// TPgAddPrimaryKey statement. Every other statement is prepared with its bare table names
// resolved.
std::unique_ptr<TDbStatement> TPgConnection::Prepare(const std::string& sql) {
  std::vector<TSqlToken> tokens = SqlTokens(sql);
  std::string table;
  std::vector<std::string> columns;
  if (ParseAddPrimaryKey(tokens, table, columns)) {
    if (const TPgTable* t = TableOfDriver(table))
      return std::make_unique<TPgAddPrimaryKey>(*this, sql, t->Desc.Name, std::move(columns));
  }
  return std::make_unique<TPgStatement>(*this, sql, ResolveBareTableNames(sql, tokens));
}

void TPgConnection::AddPrimaryKey(const std::string& table, const std::vector<std::string>& columns,
                                  const std::string& sql) {
  // The description is copied because AddIndexTo, and a reconnect, clear the cache that t points
  // into.
  const TPgTable* t = FindTable(table);
  if (t == nullptr) Raise(DBIERR_NOSUCHTABLE, "Table does not exist: " + table, "42P01", sql);
  TTableDesc desc = t->Desc;
  TIndexDesc ix;
  // The index gets an empty name and the primary and unique options. AddIndex runs CheckNewIndex
  // on it, so the table's type must allow a primary index.
  ix.Options = TIndexOptions{ixPrimary, ixUnique};
  for (auto& name : columns) {
    int c = desc.ColumnIndex(name);
    if (c < 0) Raise(DBIERR_NOSUCHFIELD, "Field '" + name + "' not found (table " + desc.Name + ")", "42703", sql);
    ix.Columns.push_back(c);
  }
  AddIndex(desc, ix);
}

int64_t TPgConnection::LastInsertRowId() {
  // lastval() gives the session's latest sequence value, which the bigserial row id and the row id
  // trigger both draw. A result without rows yields 0.
  PGresult* r = Run("SELECT lastval()", true);
  int64_t id = PQntuples(r) ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
  PQclear(r);
  return id;
}

// tiRepeatableRead maps to REPEATABLE READ; every other level runs as READ COMMITTED.
void TPgConnection::StartTransaction(TTransIsolation isolation) {
  if (InTransaction())
    throw EDBEngineError(DBIERR_ACTIVETRAN, "A transaction is already active on the database " + fLocation);
  Command(std::string("BEGIN ISOLATION LEVEL ") +
          (isolation == tiRepeatableRead ? "REPEATABLE READ" : "READ COMMITTED"));
  fInTransaction = true;
}

// The order matters. A lost transaction is ended first, then a transaction the server has already
// failed, and only then is COMMIT sent.
void TPgConnection::Commit() {
  if (!InTransaction())
    throw EDBEngineError(DBIERR_NOACTIVETRAN, "No transaction is active on the database " + fLocation);
  if (fTransactionLost) {
    EndLostTransaction();
    Raise(DBIERR_IO, "The connection to the server was lost during the transaction; the server rolled it back", "08006",
          "COMMIT");
  }
  // A failed transaction is rolled back explicitly, so the caller gets a message about the failed
  // statement. Cursors still drop their cached rows through OnRollback.
  if (PQtransactionStatus(fConn) == PQTRANS_INERROR) {
    Command("ROLLBACK");
    fInTransaction = false;
    if (OnRollback) OnRollback();
    Raise(DBIERR_QRYEXEC, "The transaction was rolled back: a statement in it failed", "25P02", "COMMIT");
  }
  PGresult* r = Run("COMMIT", true);
  std::string status = PQcmdStatus(r);
  PQclear(r);
  fInTransaction = false;
  // The server answers COMMIT with another command tag, such as ROLLBACK, when it rolled the
  // transaction back. fInTransaction is already cleared either way.
  if (status != "COMMIT") {
    if (OnRollback) OnRollback();
    Raise(DBIERR_QRYEXEC, "The server rolled the transaction back instead of committing it", "40000", "COMMIT");
  }
}

// A lost transaction sends nothing, since the server already ended it; the flags are just cleared.
// OnRollback runs in both cases.
void TPgConnection::Rollback() {
  if (!InTransaction())
    throw EDBEngineError(DBIERR_NOACTIVETRAN, "No transaction is active on the database " + fLocation);
  if (fTransactionLost) {
    EndLostTransaction();
  } else {
    Command("ROLLBACK");
    fInTransaction = false;
  }
  if (OnRollback) OnRollback();
}

// Lists tables, partitioned tables, views, materialized views and foreign tables of the current
// schema, each in its display spelling.
std::vector<std::string> TPgConnection::TableNames() {
  std::vector<std::string> names;
  auto stmt = Prepare(
      "SELECT c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c "
      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
      "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') ORDER BY c.relname");
  while (stmt->Step()) names.push_back(DisplayName(stmt->Column(0).Bytes, stmt->Column(1).Bytes));
  return names;
}

// DISTINCT folds overloads into one name. The driver's own row id trigger function is left out.
std::vector<std::string> TPgConnection::StoredProcNames() {
  std::vector<std::string> names;
  auto stmt = Prepare(
      "SELECT DISTINCT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = current_schema() AND p.prokind IN ('f', 'p') AND p.proname <> 'kiv$rowid' "
      "ORDER BY p.proname");
  while (stmt->Step()) names.push_back(stmt->Column(0).Bytes);
  return names;
}

// The overload-th function of that name, counted in oid order, is picked by OFFSET. proallargtypes
// is null when every argument is an input, so the input type list stands in. A null argument name
// comes out as '?'.
bool TPgConnection::DescribeStoredProc(const std::string& name, uint16_t overload, TProcDesc& desc) {
  auto stmt = Prepare(
      "SELECT p.proname, p.prokind, coalesce(array_to_string(p.proallargtypes, ' '), p.proargtypes::text), "
      "coalesce(array_to_string(p.proargmodes, ' '), ''), coalesce(array_to_string(p.proargnames, ' ', '?'), ''), "
      "p.prorettype, p.proretset FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = current_schema() AND p.proname = ? AND p.prokind IN ('f', 'p') ORDER BY p.oid "
      "OFFSET ? LIMIT 1");
  stmt->Bind(1, TDbValue::Text(FoldName(name)));
  stmt->Bind(2, TDbValue::Integer(overload));
  if (!stmt->Step()) return false;
  desc = TProcDesc();
  desc.Name = stmt->Column(0).Bytes;
  bool procedure = stmt->Column(1).Bytes == "p";
  auto types = Split(stmt->Column(2).Bytes, ' ', 1000);
  auto modes = Split(stmt->Column(3).Bytes, ' ', 1000);
  auto names = Split(stmt->Column(4).Bytes, ' ', 1000);
  auto returns = static_cast<Oid>(stmt->Column(5).Int);
  std::string args;
  bool outputs = false;
  for (size_t i = 0; i < types.size(); ++i) {
    // Empty entries, as from an empty type list, describe no parameter.
    if (types[i].empty()) continue;
    TProcParamDesc p;
    int32_t size = 0, precision = 0;
    p.Type = FieldTypeOfServer(static_cast<Oid>(std::strtoul(types[i].c_str(), nullptr, 10)), -1, size, precision);
    p.Name = i < names.size() && !names[i].empty() && names[i] != "?" ? names[i] : "Param" + std::to_string(i + 1);
    // Without a mode list every argument is an input. Modes 'o' and 't' are outputs, 'b' is
    // input/output, and any other mode is an input.
    char mode = i < modes.size() && !modes[i].empty() ? modes[i][0] : 'i';
    p.Kind = mode == 'o' || mode == 't' ? ptOutput : (mode == 'b' ? ptInputOutput : ptInput);
    if (p.Kind != ptInput) outputs = true;
    // Inputs get a '?'. A procedure's outputs need a NULL placeholder in CALL, while a function's
    // outputs take no argument. Example: function f(a in, b out) gives SELECT * FROM "f"(?), and
    // procedure p(a in, b out) gives CALL "p"(?, NULL).
    if (p.Kind != ptOutput) {
      args += (args.empty() ? "" : ", ") + std::string("?");
    } else if (procedure) {
      args += (args.empty() ? "" : ", ") + std::string("NULL");
    }
    desc.Params.push_back(std::move(p));
  }
  // Only a function without output parameters and with a non-void return type gets a Result
  // parameter for its return value.
  if (!outputs && !procedure && returns != 2278 /* void */) {
    TProcParamDesc r;
    r.Name = "Result";
    int32_t size = 0, precision = 0;
    r.Type = FieldTypeOfServer(returns, -1, size, precision);
    r.Kind = ptResult;
    desc.Params.push_back(std::move(r));
  }
  desc.CallSql = (procedure ? "CALL " : "SELECT * FROM ") + Quote(desc.Name) + "(" + args + ")";
  return true;
}

bool TPgConnection::DescribeTable(const std::string& name, TTableDesc& desc) {
  const TPgTable* t = FindTable(name);
  if (t == nullptr) return false;
  desc = t->Desc;
  return true;
}

// Looks up the cache by folded name. A miss reads the catalog, columns and indexes and stores the
// result. Callers must not keep the pointer across anything that clears fTables: CreateTable,
// DeleteTable, DeleteIndex, AddIndexTo or a reconnect.
const TPgTable* TPgConnection::FindTable(const std::string& name) {
  std::string key = FoldName(name);
  auto cached = fTables.find(key);
  if (cached != fTables.end()) return &cached->second;
  auto find = Prepare(
      "SELECT c.oid, c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c "
      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
      "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND c.relname = ?");
  find->Bind(1, TDbValue::Text(key));
  // An unknown table is not cached, so the next lookup asks the server again.
  if (!find->Step()) return nullptr;
  TPgTable t;
  t.Id = static_cast<Oid>(find->Column(0).Int);
  t.Desc.Name = DisplayName(find->Column(1).Bytes, find->Column(2).Bytes);
  // The type follows the name's extension; a name without one counts as Paradox.
  t.Desc.Type = TableTypeOfName(t.Desc.Name);
  if (t.Desc.Type == ttDefault) t.Desc.Type = ttParadox;
  ReadColumns(t);
  ReadIndexes(t);
  return &fTables.emplace(key, std::move(t)).first->second;
}

// Oid 0 stands for no table. The cache is scanned first, then the name is looked up on the server
// and loaded through FindTable.
const TPgTable* TPgConnection::TableById(Oid id) {
  if (id == 0) return nullptr;
  for (auto& [k, t] : fTables)
    if (t.Id == id) return &t;
  auto find = Prepare("SELECT c.relname FROM pg_class c WHERE c.oid = ?");
  find->Bind(1, TDbValue::Integer(id));
  if (!find->Step()) return nullptr;
  std::string name = find->Column(0).Bytes;
  // The lookup statement is released before FindTable prepares statements of its own.
  find.reset();
  return FindTable(name);
}

void TPgConnection::CreateTable(const TTableDesc& desc) {
  // '$' is refused because index names are built as table$index.
  if (desc.Name.empty() || desc.Name.find('$') != std::string::npos)
    throw EDBEngineError(DBIERR_INVALIDTABLENAME, "Invalid table name: " + desc.Name);
  if (FindTable(desc.Name)) throw EDBEngineError(DBIERR_TABLEEXISTS, "Table already exists: " + desc.Name);
  std::string q = Quote(desc.Name);
  // Each table gets a hidden "$rowid" bigserial key as its stable row id. ReadColumns skips that
  // column.
  std::string sql = "CREATE TABLE " + q + " (\"$rowid\" bigserial PRIMARY KEY";
  CheckNewFields(desc);
  for (auto& c : desc.Columns) {
    sql += ", " + Quote(c.Name) + " " + ServerTypeOf(c);
    if (c.Required) sql += " NOT NULL";
  }
  sql += ")";
  TCatalogChange change(*this);
  Command(sql);
  // An explicit NULL row id draws the next number too, as on the local driver.
  Command(
      "CREATE OR REPLACE FUNCTION \"kiv$rowid\"() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
      "NEW.\"$rowid\" := nextval(pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || "
      "quote_ident(TG_TABLE_NAME), '$rowid')); RETURN NEW; END $f$");
  // The trigger fires only when an insert gives the row id as NULL, so an explicit row id is kept.
  Command("CREATE TRIGGER \"kiv$rowid\" BEFORE INSERT ON " + q +
          " FOR EACH ROW WHEN (NEW.\"$rowid\" IS NULL) EXECUTE FUNCTION \"kiv$rowid\"()");
  // The table comment holds the name as given, so DisplayName can restore its spelling over the
  // folded stored name.
  Command("COMMENT ON TABLE " + q + " IS " + Literal(desc.Name));
  for (auto& c : desc.Columns)
    Command("COMMENT ON COLUMN " + q + "." + Quote(c.Name) + " IS " + Literal(ColumnComment(c)));
  // The cache is cleared and re-read after the table and after each index, so CheckNewIndex sees
  // the indexes already added, for example an existing primary index.
  fTables.clear();
  TTableDesc created;
  DescribeTable(desc.Name, created);
  for (auto& ix : desc.Indexes) {
    AddIndexTo(created, ix);
    fTables.clear();
    DescribeTable(desc.Name, created);
  }
  // Done is reached only when every step above has succeeded.
  change.Done();
}

void TPgConnection::DeleteTable(const std::string& name) {
  const TPgTable* t = FindTable(name);
  if (t == nullptr) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
  // The quoted name is taken before the cache is cleared, since t points into that cache.
  std::string q = Quote(t->Desc.Name);
  fTables.clear();
  Command("DROP TABLE " + q);
}

void TPgConnection::EmptyTable(const std::string& name) {
  const TPgTable* t = FindTable(name);
  if (t == nullptr) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
  // DELETE leaves the row id sequence as it is, so row ids are not reused after emptying.
  Command("DELETE FROM " + Quote(t->Desc.Name));
}

void TPgConnection::AddIndex(const TTableDesc& table, const TIndexDesc& index) {
  TCatalogChange change(*this);
  AddIndexTo(table, index);
  change.Done();
}

// The server index name is table$index, built as in AddIndexTo. An unnamed primary index gives
// "table$".
void TPgConnection::DeleteIndex(const TTableDesc& table, const std::string& indexName) {
  const TIndexDesc* ix = table.FindIndex(indexName);
  if (ix == nullptr)
    throw EDBEngineError(DBIERR_NOSUCHINDEX, "Index does not exist: " + (indexName.empty() ? "(primary)" : indexName) +
                                                 " (table " + table.Name + ")");
  fTables.clear();
  Command("DROP INDEX " + Quote(table.Name + "$" + ix->Name));
}

// Counts shared and exclusive opens per folded name. Exclusive opens ask the server at once;
// shared opens ask it with the next statement.
bool TPgConnection::LockTable(const std::string& name, bool exclusive) {
  std::string key = FoldName(name);
  auto at = fLocks.find(key);
  if (at == fLocks.end()) {
    at = fLocks.emplace(key, TLocks()).first;
    at->second.Name = name;
  }
  TLocks& held = at->second;
  // An exclusive open is refused when anything is held here, and a shared open only when an
  // exclusive one is held. Two shared opens of one table both pass.
  if (exclusive ? (held.Shared + held.Exclusive > 0) : held.Exclusive > 0) return false;
  if (exclusive) {
    if (!TryServerLock(name, true)) {
      // The entry is dropped, since no open holds it after a refusal.
      fLocks.erase(at);
      return false;
    }
    held.Exclusive++;
    held.Held = true;
    return true;
  }
  // The first shared open asks the server (with the next statement); the
  // others share its lock. After a refusal the next open asks again.
  if (!held.Held && !held.Pending) {
    held.Pending = true;
    ++fPendingLocks;
  }
  held.Shared++;
  return true;
}

void TPgConnection::UnlockTable(const std::string& name) {
  auto it = fLocks.find(FoldName(name));
  if (it == fLocks.end()) return;
  TLocks& l = it->second;
  // A name holds either exclusive or shared opens, so the nonzero count is the one released.
  bool exclusive = l.Exclusive > 0;
  (exclusive ? l.Exclusive : l.Shared)--;
  if (l.Exclusive + l.Shared > 0) return;
  bool held = l.Held;
  // The pending count is kept in step with the entries it counts before the entry goes.
  if (l.Pending) --fPendingLocks;
  fLocks.erase(it);
  // A lock never asked for (or refused) has nothing to release.
  if (!held || !Usable()) return;
  // Answered before the close returns, so that another session's open
  // right after it finds the table free.
  std::string key = std::to_string(LockKey(name));
  const char* values[] = {key.c_str()};
  PQclear(PQexecPrepared(fConn, exclusive ? "kiv$unlockx" : "kiv$unlock", 1, values, nullptr, nullptr, 0));
}

void TPgConnection::RaiseBusy(const std::string& name, bool exclusive) {
  throw EDBEngineError(DBIERR_FILEBUSY, std::string("Table is busy: ") + name +
                                            (exclusive ? " is open elsewhere and cannot be opened exclusively"
                                                       : " is open exclusively elsewhere"));
}

// Used when the client library has no pipeline mode. Pending locks are asked one at a time. The
// first refusal raises and leaves the remaining ones pending for a later statement.
void TPgConnection::TakePendingLocks() {
  for (auto& [key, l] : fLocks) {
    if (!l.Pending) continue;
    bool got = TryServerLock(l.Name, false);
    l.Pending = false;
    --fPendingLocks;
    l.Held = got;
    if (!got) RaiseBusy(l.Name, false);
  }
}

// Sends the queued cursor closes, the pending shared locks and the given queries, then reads every
// answer back in that order. The caller frees the returned results.
std::vector<PGresult*> TPgConnection::Pipeline(const std::vector<TPipelined>& queries, const std::string& sql) {
  EnsureConnected(sql);
  std::vector<PGresult*> results;
  auto freeAll = [&] {
    for (PGresult* r : results) PQclear(r);
    results.clear();
  };
#ifdef LIBPQ_HAS_PIPELINING
  bool pipelined = PQenterPipelineMode(fConn) == 1;
#else
  bool pipelined = false;
#endif
  if (!pipelined) {
    // A client library without pipelines: the same, one at a time.
    TakePendingLocks();
    // The answers to the closes are discarded.
    for (const std::string& c : fPendingClose) PQclear(PQexec(fConn, ("CLOSE " + c).c_str()));
    fPendingClose.clear();
    for (auto& q : queries)
      results.push_back(q.Prepared
                            ? PQexecPrepared(fConn, q.Prepared, q.Count, q.Values, q.Lengths, q.Formats, 0)
                            : PQexecParams(fConn, q.Sql.c_str(), q.Count, q.Types, q.Values, q.Lengths, q.Formats, 0));
    return results;
  }
#ifdef LIBPQ_HAS_PIPELINING
  // The closes are taken off the queue before sending, so a failure never sends them twice.
  std::vector<std::string> closes;
  closes.swap(fPendingClose);
  std::vector<TLocks*> locks;
  std::vector<std::string> keys;
  for (auto& [k, l] : fLocks)
    if (l.Pending) {
      locks.push_back(&l);
      keys.push_back(std::to_string(LockKey(l.Name)));
    }
  // Closes go first, with a sync of their own: whatever becomes of them
  // touches nothing after.
  bool sent = true;
  for (const std::string& c : closes)
    sent = sent && PQsendQueryParams(fConn, ("CLOSE " + c).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  if (!closes.empty()) sent = sent && PQpipelineSync(fConn) == 1;
  for (const std::string& key : keys) {
    const char* values[] = {key.c_str()};
    sent = sent && PQsendQueryPrepared(fConn, "kiv$lock", 1, values, nullptr, nullptr, 0) == 1;
  }
  for (auto& q : queries)
    sent = sent && (q.Prepared ? PQsendQueryPrepared(fConn, q.Prepared, q.Count, q.Values, q.Lengths, q.Formats, 0)
                               : PQsendQueryParams(fConn, q.Sql.c_str(), q.Count, q.Types, q.Values, q.Lengths,
                                                   q.Formats, 0)) == 1;
  sent = sent && PQpipelineSync(fConn) == 1;
  // Each statement's result is followed by a null; each sync has its own.
  bool lost = !sent;
  // Each call returns one result. For a statement it also drains the statement's trailing results
  // up to its null; a sync result has no null after it.
  auto next = [&]() -> PGresult* {
    if (lost) return nullptr;
    PGresult* r = PQgetResult(fConn);
    if (r == nullptr) {
      lost = true;
      return nullptr;
    }
    if (PQresultStatus(r) != PGRES_PIPELINE_SYNC)
      while (PGresult* extra = PQgetResult(fConn)) PQclear(extra);
    return r;
  };
  // Results are read in the order they were sent: the closes, their sync, the locks, the queries,
  // then the final sync.
  for (size_t i = 0; i < closes.size(); ++i) PQclear(next());
  if (!closes.empty()) PQclear(next());
  std::vector<PGresult*> lockResults;
  for (size_t i = 0; i < locks.size(); ++i) lockResults.push_back(next());
  for (size_t i = 0; i < queries.size(); ++i) results.push_back(next());
  PGresult* sync = next();
  // A missing or wrong final result means the stream is out of step, which is treated as a lost
  // connection.
  lost = lost || sync == nullptr || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
  PQclear(sync);
  if (PQexitPipelineMode(fConn) != 1) lost = true;
  // The locks' answers: held, refused, or not asked after all (asked again later).
  const TLocks* refused = nullptr;
  PGresult* lockError = nullptr;
  for (size_t i = 0; i < locks.size(); ++i) {
    PGresult* r = lockResults[i];
    // A lock is settled only by a one-row answer. A 't' means it is held, and the first refusal is
    // kept for the error.
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
      locks[i]->Pending = false;
      --fPendingLocks;
      locks[i]->Held = PQgetvalue(r, 0, 0)[0] == 't';
      if (!locks[i]->Held && refused == nullptr) refused = locks[i];
      PQclear(r);
    } else if (lockError == nullptr && r != nullptr) {
      lockError = r;
    } else {
      PQclear(r);
    }
  }
  // Failures are raised in this order: lost connection, lock error, refused lock. The results are
  // freed before each raise.
  if (lost) {
    freeAll();
    PQclear(lockError);
    fBroken = true;
    Fail(nullptr, sql);
  }
  if (lockError) {
    freeAll();
    Fail(lockError, sql);
  }
  if (refused) {
    freeAll();
    RaiseBusy(refused->Name, false);
  }
#endif
  return results;
}

// After a lost transaction every statement fails until Commit or Rollback clears the flag. On a
// broken session, the reset connects again and moves on to a new generation. The caches, queued
// deallocations and closes of the old session are then dropped.
void TPgConnection::EnsureConnected(const std::string& sql) {
  if (fTransactionLost)
    Raise(DBIERR_IO, "The connection to the server was lost during a transaction; roll the transaction back to go on",
          "08006", sql);
  if (!fBroken && PQstatus(fConn) == CONNECTION_OK) return;
  PQreset(fConn);
  if (PQstatus(fConn) != CONNECTION_OK)
    Raise(DBIERR_IO, std::string("Cannot reconnect to the server: ") + PQerrorMessage(fConn), "08006", sql);
  fBroken = false;
  ++fGeneration;
  fTables.clear();
  fPendingDeallocate.clear();
  fPendingClose.clear();  // the session's cursors went with it
#ifdef LIBPQ_HAS_PIPELINING
  if (PQpipelineStatus(fConn) != PQ_PIPELINE_OFF) PQexitPipelineMode(fConn);
#endif
  // The lock statements are prepared again on the new session. Locks held before are asked for
  // again; a refusal just leaves Held false.
  SetUpSession();
  for (auto& [name, held] : fLocks)
    if (held.Held) held.Held = TryServerLock(held.Name, held.Exclusive > 0);
}

// Frees r. A broken connection, or a SQLSTATE beginning 57P0, marks the session broken and turns
// an open transaction into a lost one. Any state that does not begin with 08 is reported as 08006,
// so 57P01 becomes 08006.
[[noreturn]] void TPgConnection::Fail(PGresult* r, const std::string& sql) {
  std::string state, message;
  if (r) {
    const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    state = s ? s : "";
    message = PQresultErrorMessage(r);
    PQclear(r);
  }
  if (message.empty()) message = PQerrorMessage(fConn);
  // The server ending the session (shutdown, restart, administrator) is a
  // lost connection too, though the client may not have noticed yet.
  if (fBroken || PQstatus(fConn) != CONNECTION_OK || state.rfind("57P0", 0) == 0) {
    fBroken = true;
    if (fInTransaction) {
      fInTransaction = false;
      fTransactionLost = true;
    }
    if (state.empty() || state.rfind("08", 0) != 0) state = "08006";
    Raise(DBIERR_IO, "The connection to the server was lost: " + message, state, sql);
  }
  // Other failures are mapped from their SQLSTATE to a DBIERR_ code.
  Raise(CodeOfState(state), message, state, sql);
}

// With rows false only a command result passes. The caller owns the returned result.
PGresult* TPgConnection::Run(const std::string& sql, bool rows) {
  EnsureConnected(sql);
  PGresult* r = PQexec(fConn, sql.c_str());
  auto status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && !(rows && status == PGRES_TUPLES_OK)) Fail(r, sql);
  return r;
}

// The answers are ignored. On a dead connection nothing is sent.
void TPgConnection::UndoToSavepoint() {
  if (PQstatus(fConn) != CONNECTION_OK) return;
  PQclear(PQexec(fConn, "ROLLBACK TO SAVEPOINT kiv$stmt"));
  PQclear(PQexec(fConn, "RELEASE SAVEPOINT kiv$stmt"));
}

// A name from an earlier generation belonged to a session that is gone, so it is skipped. Inside a
// failed transaction a DEALLOCATE would fail, so the name is queued. The queue is flushed after
// the next DEALLOCATE that runs outside such a transaction.
void TPgConnection::Deallocate(const std::string& name, uint64_t generation) {
  if (generation != fGeneration || !Usable()) return;
  if (PQtransactionStatus(fConn) == PQTRANS_INERROR) {
    fPendingDeallocate.push_back(name);
    return;
  }
  PQclear(PQexec(fConn, ("DEALLOCATE " + name).c_str()));
  if (!fPendingDeallocate.empty() && PQtransactionStatus(fConn) != PQTRANS_INERROR) {
    for (auto& n : fPendingDeallocate) PQclear(PQexec(fConn, ("DEALLOCATE " + n).c_str()));
    fPendingDeallocate.clear();
  }
}

// The comment is used only when folding it gives the stored name. A comment written by anything
// else falls back to the stored name.
std::string TPgConnection::DisplayName(const std::string& stored, const std::string& comment) const {
  return !comment.empty() && FoldName(comment) == stored ? comment : stored;
}

// PQescapeLiteral returns a complete quoted literal, which is copied and then freed with
// PQfreemem.
std::string TPgConnection::Literal(const std::string& text) {
  char* e = PQescapeLiteral(fConn, text.data(), text.size());
  if (e == nullptr) Raise(DBIERR_INVALIDPARAM, PQerrorMessage(fConn), "", "");
  std::string r = e;
  PQfreemem(e);
  return r;
}

int64_t TPgConnection::LockKey(const std::string& name) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a of schema and folded name
  // The schema is part of the hashed text, so the same table name in two schemas gets two lock
  // keys. FoldName makes the key independent of case.
  for (char c : fSchema + "." + FoldName(name)) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<int64_t>(h);
}

// Runs one of the session's prepared try-lock statements, which answer at once instead of waiting.
// It returns whether the lock was granted.
bool TPgConnection::TryServerLock(const std::string& name, bool exclusive) {
  EnsureConnected("");
  std::string key = std::to_string(LockKey(name));
  const char* values[] = {key.c_str()};
  PGresult* r = PQexecPrepared(fConn, exclusive ? "kiv$lockx" : "kiv$lock", 1, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) Fail(r, "SELECT pg_try_advisory_lock");
  bool got = PQgetvalue(r, 0, 0)[0] == 't';
  PQclear(r);
  return got;
}

void TPgConnection::SetUpSession() {
  // The table locks' statements are prepared once per session: an open
  // then costs the server no parsing or planning of its own.
  Command(
      "SET DateStyle = ISO; SET client_min_messages = warning; "
      "PREPARE kiv$lock(bigint) AS SELECT pg_try_advisory_lock_shared($1); "
      "PREPARE kiv$lockx(bigint) AS SELECT pg_try_advisory_lock($1); "
      "PREPARE kiv$unlock(bigint) AS SELECT pg_advisory_unlock_shared($1); "
      "PREPARE kiv$unlockx(bigint) AS SELECT pg_advisory_unlock($1)");
  if (!fSchemaParam.empty()) Command("SET search_path TO " + Quote(fSchemaParam));
  PGresult* r = Run("SELECT current_schema()", true);
  // current_schema() is NULL when no schema on the search path exists, which here means SCHEMA
  // NAME names none.
  if (PQgetisnull(r, 0, 0)) {
    PQclear(r);
    Raise(DBIERR_UNKNOWNDB, "The schema " + fSchemaParam + " does not exist on the server", "3F000", "");
  }
  fSchema = PQgetvalue(r, 0, 0);
  PQclear(r);
}

void TPgConnection::EndLostTransaction() {
  fTransactionLost = false;
  fInTransaction = false;
}

// Reads the columns in attribute order. Columns described by the driver's comment take their
// description from it; others map the server type. AttNums runs in step with Columns and maps
// attribute numbers to column positions for ReadIndexes.
void TPgConnection::ReadColumns(TPgTable& t) {
  auto stmt = Prepare(
      "SELECT a.attnum, a.attname, a.atttypid, a.atttypmod, a.attnotnull, "
      "coalesce(col_description(a.attrelid, a.attnum), '') FROM pg_attribute a "
      "WHERE a.attrelid = ? AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
  stmt->Bind(1, TDbValue::Integer(t.Id));
  while (stmt->Step()) {
    std::string stored = stmt->Column(1).Bytes;
    if (stored == "$rowid") continue;
    TColumnDesc c;
    if (!ReadColumnComment(stmt->Column(5).Bytes, stored, c)) {
      c.Name = stored;
      c.Type = FieldTypeOfServer(static_cast<Oid>(stmt->Column(2).Int), static_cast<int32_t>(stmt->Column(3).Int),
                                 c.Size, c.Precision);
    }
    c.Required = stmt->Column(4).Int != 0;
    t.Desc.Columns.push_back(c);
    t.AttNums.push_back(static_cast<int>(stmt->Column(0).Int));
  }
}

void TPgConnection::ReadIndexes(TPgTable& t) {
  auto stmt = Prepare(
      "SELECT ic.relname, i.indisunique, i.indisprimary, i.indkey::text, i.indoption::text, "
      "coalesce(obj_description(i.indexrelid, 'pg_class'), '') FROM pg_index i "
      "JOIN pg_class ic ON ic.oid = i.indexrelid WHERE i.indrelid = ? ORDER BY ic.relname");
  stmt->Bind(1, TDbValue::Integer(t.Id));
  while (stmt->Step()) {
    TIndexDesc ix;
    auto comment = Split(stmt->Column(5).Bytes, ';', 4);
    // A comment in the driver's format carries the options and the column positions directly.
    if (comment.size() == 4 && comment[0] == "kiv") {
      ix.Name = comment[3];
      for (char o : comment[1]) {
        if (o == 'P') ix.Options.Include(ixPrimary);
        if (o == 'U') ix.Options.Include(ixUnique);
        if (o == 'D') ix.Options.Include(ixDescending);
        if (o == 'C') ix.Options.Include(ixCaseInsensitive);
      }
      for (auto& n : Split(comment[2], ',', 1000))
        if (!n.empty()) ix.Columns.push_back(ToInt(n));
    } else {
      // An index made elsewhere: its plain columns; the row id's own key is not one.
      auto keys = Split(stmt->Column(3).Bytes, ' ', 1000);
      auto options = Split(stmt->Column(4).Bytes, ' ', 1000);
      bool usable = true;
      for (auto& k : keys) {
        int att = ToInt(k);
        auto at = std::find(t.AttNums.begin(), t.AttNums.end(), att);
        if (at == t.AttNums.end()) {
          usable = false;
          break;
        }
        ix.Columns.push_back(static_cast<int>(at - t.AttNums.begin()));
      }
      if (!usable || ix.Columns.empty()) continue;
      ix.Name = stmt->Column(0).Bytes;
      if (stmt->Column(1).Int) ix.Options.Include(ixUnique);
      if (stmt->Column(2).Int) {
        ix.Options.Include(ixPrimary);
        ix.Name.clear();
      }
      // Only the first key's sort option is read; bit 1 marks it as descending.
      if (!options.empty() && (ToInt(options[0]) & 1)) ix.Options.Include(ixDescending);
    }
    t.Desc.Indexes.push_back(std::move(ix));
  }
  // The primary index comes first, then the rest by folded name. The stable sort keeps equal names
  // in catalog order.
  std::stable_sort(t.Desc.Indexes.begin(), t.Desc.Indexes.end(), [](const TIndexDesc& a, const TIndexDesc& b) {
    bool pa = a.Options.Contains(ixPrimary), pb = b.Options.Contains(ixPrimary);
    if (pa != pb) return pa;
    return FoldName(a.Name) < FoldName(b.Name);
  });
}

void TPgConnection::AddIndexTo(const TTableDesc& table, const TIndexDesc& index) {
  auto fail = [&](DBIResult code, const std::string& why) {
    throw EDBEngineError(code, why + " (index " + (index.Name.empty() ? std::string("(primary)") : index.Name) +
                                   ", table " + table.Name + ")");
  };
  // Expression indexes are refused before CheckNewIndex runs.
  if (index.Options.Contains(ixExpression))
    fail(DBIERR_NOTSUPPORTED, "Expression indexes are not supported by the POSTGRESQL driver");
  bool primary = CheckNewIndex(table, index);
  TIndexDesc stored = index;
  if (primary) stored.Options.Include(ixPrimary);
  bool unique = primary || index.Options.Contains(ixUnique);
  if (primary) stored.Options.Include(ixUnique);
  bool desc = index.Options.Contains(ixDescending), noCase = index.Options.Contains(ixCaseInsensitive);
  std::string cols, keys;
  for (size_t i = 0; i < index.Columns.size(); ++i) {
    std::string c = Quote(table.Columns[static_cast<size_t>(index.Columns[i])].Name);
    // With ixCaseInsensitive each key is the dialect's NoCase expression, so case-insensitive
    // comparisons can use the index.
    if (noCase) c = fDialect.NoCase(c);
    cols += (i ? ", " : "") + c;
    keys += (i ? ", " : "") + fDialect.OrderTerm(c, desc);
  }
  std::string name = Quote(table.Name + "$" + index.Name), on = Quote(table.Name);
  try {
    // A unique index holds the key alone; the row id follows the fields in a
    // second index only where the order needs it to break ties.
    if (unique) {
      Command("CREATE UNIQUE INDEX " + name + " ON " + on + " (" + keys + ")");
    } else {
      Command("CREATE INDEX " + name + " ON " + on + " (" + keys + ", \"$rowid\")");
    }
  } catch (EDBEngineError& e) {
    // A unique index over duplicate rows is reported as a key violation that names the index and
    // table.
    if (e.ErrorCode() == DBIERR_KEYVIOL)
      fail(DBIERR_KEYVIOL, "Key violation: the table holds duplicate keys for a unique index");
    throw;
  }
  (void)cols;
  // The comment stores the options, with the primary and unique flags filled in, and the column
  // positions in the form ReadIndexes reads back.
  Command("COMMENT ON INDEX " + name + " IS " + Literal(IndexComment(stored)));
  fTables.clear();
}

// Tries the name, then the name with ".db" when it has no extension. A table is returned only when
// it has the driver's "$rowid" column.
const TPgTable* TPgConnection::TableOfDriver(const std::string& name) {
  const TPgTable* t = FindTable(name);
  if (t == nullptr && TableTypeOfName(name) == ttDefault) t = FindTable(name + ".db");
  if (t == nullptr) return nullptr;
  std::string id = std::to_string(t->Id);
  const char* values[] = {id.c_str()};
  PGresult* r = PQexecParams(fConn,
                             "SELECT 1 FROM pg_attribute WHERE attrelid = $1::oid AND attname = '$rowid' "
                             "AND NOT attisdropped",
                             1, nullptr, values, nullptr, nullptr, 0);
  bool ours = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  PQclear(r);
  return ours ? t : nullptr;
}

std::string TPgConnection::ResolveBareTableNames(const std::string& sql, const std::vector<TSqlToken>& tokens) {
  std::vector<const TSqlToken*> named = BareTableNames(tokens);
  // Nothing is rewritten when there are no bare names, no usable session, or a failed transaction
  // in which the lookup would fail.
  if (named.empty() || !Usable() || PQtransactionStatus(fConn) == PQTRANS_INERROR) return sql;
  // What each name could stand for: a bare word the server's folded name
  // or that with ".db"; a quoted name itself or its folded form (the
  // driver stores every name folded).
  auto candidates = [](const TSqlToken& t) {
    std::string folded = FoldName(t.Text);
    return t.Kind == TSqlToken::Word ? std::vector<std::string>{folded, folded + ".db"}
                                     : std::vector<std::string>{t.Text, folded};
  };
  // All candidates go to the server in one array literal, with quotes and backslashes escaped for
  // its syntax.
  std::string names = "{";
  for (auto* t : named)
    for (const std::string& name : candidates(*t)) {
      if (names.size() > 1) names += ',';
      names += '"';
      for (char c : name) {
        if (c == '"' || c == '\\') names += '\\';
        names += c;
      }
      names += '"';
    }
  names += "}";
  const char* values[] = {names.c_str()};
  PGresult* r = PQexecParams(fConn,
                             "SELECT c.relname FROM pg_class c WHERE c.relname = ANY($1::text[]) "
                             "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND pg_table_is_visible(c.oid)",
                             1, nullptr, values, nullptr, nullptr, 0);
  std::vector<std::string> found;
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(r); ++i) found.push_back(PQgetvalue(r, i, 0));
  PQclear(r);
  auto has = [&](const std::string& n) { return std::find(found.begin(), found.end(), n) != found.end(); };
  std::string out = sql;
  // A name is rewritten only when its folded form is not a table but the form with ".db" is: FROM
  // customer becomes FROM "customer.db". Replacing from the end keeps the earlier positions valid.
  for (auto it = named.rbegin(); it != named.rend(); ++it) {
    std::vector<std::string> c = candidates(**it);
    if (has(c[0]) || !has(c[1])) continue;
    out.replace((*it)->Pos, (*it)->Len, Quote(c[1]));
  }
  return out;
}

}  // namespace pgsql

namespace {

using pgsql::TPgConnection;

class TPgDriver final : public TDbDriver {
public:
  const std::string& Name() const override {
    static const std::string name = PostgreSQLDriverName;
    return name;
  }
  // These are the parameters a new database starts with. CONNINFO and CONNECT TIMEOUT are read by
  // the connection too but are not listed here.
  TDbParams DefaultParams() const override {
    TDbParams p;
    p.Items = {{"SERVER NAME", ""}, {"PORT", ""},        {"DATABASE NAME", ""}, {"USER NAME", ""},
               {"PASSWORD", ""},    {"SCHEMA NAME", ""}, {"SSLMODE", ""}};
    return p;
  }
  std::unique_ptr<TDbConnection> Connect(const TDbParams& params) override {
    return std::make_unique<TPgConnection>(params);
  }
};

// Registers the driver during static initialisation.
const TDbDriverRegistration kRegistration(std::make_unique<TPgDriver>());

}  // namespace

}  // namespace plat
