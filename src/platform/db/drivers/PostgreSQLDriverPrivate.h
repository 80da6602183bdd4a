// The pieces of the POSTGRESQL driver its implementation files share: the
// server type ids it converts, value and name conversions, the statement
// and the connection classes. Not part of the public interface (see
// PostgreSQLDriver.h for the stored form and the parameters).
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DBErrors.h"
#include "platform/db/drivers/Driver.h"
#include "platform/db/drivers/PostgreSQLDriver.h"

namespace plat::pgsql {

// Server type ids of the built-in types the driver converts.
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
};

// --- names, values and types (PostgreSQLDriverValues.cpp) -------------------------

std::string FoldName(std::string s);
std::string Quote(const std::string& name);
std::vector<std::string> Split(const std::string& s, char sep, size_t maxParts);
int32_t ToInt(const std::string& s);
DBIResult CodeOfState(const std::string& state);
int32_t NativeOfState(const std::string& state);
[[noreturn]] void Raise(DBIResult code, const std::string& message, const std::string& state, const std::string& sql);
std::string FormatFloat(double v);
std::string DateText(double days);
std::string TimeText(double days);
std::optional<double> ParseDate(const char* s);
std::optional<double> ParseTime(const char* s);
std::optional<double> ParseTimestamp(const char* s);
std::string HexDecode(const char* s, size_t n);
std::string ParamText(const TDbValue& v, Oid type, bool& binary);
TDbValue NumericValue(const char* s);
TDbValue ValueOf(const char* s, int length, Oid type);
std::string ServerTypeOf(const TColumnDesc& c);
TFieldType FieldTypeOfServer(Oid type, int32_t typmod, int32_t& size, int32_t& precision);
std::string ColumnComment(const TColumnDesc& c);
bool ReadColumnComment(const std::string& comment, const std::string& storedName, TColumnDesc& c);
std::string IndexComment(const TIndexDesc& ix);

class TPgConnection;

class TPgDialect final : public TSqlDialect {
public:
  std::string QuoteIdent(const std::string& name) const override { return Quote(name); }
  std::string RowIdColumn() const override { return "\"$rowid\""; }
  std::string NoCase(const std::string& expr) const override { return "lower(" + expr + ")"; }
  bool RowComparisons() const override { return true; }
  std::string OrderTerm(const std::string& expr, bool descending) const override {
    // The row id is never NULL: ordered plainly, its primary key and the
    // indexes that end with it serve the order.
    if (expr == RowIdColumn()) return descending ? expr + " DESC" : expr;
    return expr + (descending ? " DESC NULLS LAST" : " NULLS FIRST");
  }
};

// What the driver knows of one table of the server.
struct TPgTable {
  Oid Id = 0;
  TTableDesc Desc;
  std::vector<int> AttNums;  // server column number of each column of Desc
};

// --- statements -----------------------------------------------------------------

// Whether a server cursor WITH HOLD can run the statement: a SELECT, VALUES
// or TABLE without FOR UPDATE / FOR SHARE.
bool HoldableCursorFor(const std::string& sql);

class TPgStatement final : public TDbStatement {
public:
  // `text` is the statement as the server runs it (`sql` with names put in
  // their stored form); errors name `sql`.
  TPgStatement(TPgConnection& conn, const std::string& sql, const std::string& text);
  ~TPgStatement() override;

  int ParamCount() const override { return static_cast<int>(fParamTypes.size()); }
  void Bind(int index, const TDbValue& value) override;
  bool Step() override;
  void Reset() override {
    Clear();
    CloseServerCursor();
    fState = stIdle;
  }
  int ColumnCount() const override { return static_cast<int>(fColumns.size()); }
  std::string ColumnName(int column) const override;
  std::string ColumnDeclType(int column) const override;
  std::string ColumnTable(int column) const override;
  TDbValue Column(int column) const override {
    if (PQgetisnull(fResult, fRow, column)) return TDbValue();
    return ValueOf(PQgetvalue(fResult, fRow, column), PQgetlength(fResult, fRow, column),
                   fColumns[static_cast<size_t>(column)].Type);
  }
  int64_t ColumnInt(int column) const override {
    const char* s = PQgetvalue(fResult, fRow, column);
    Oid type = fColumns[static_cast<size_t>(column)].Type;
    if (type == kBool) return s[0] == 't' ? 1 : 0;
    if (type == kFloat8 || type == kFloat4 || type == kNumeric) return static_cast<int64_t>(std::strtod(s, nullptr));
    return std::strtoll(s, nullptr, 10);
  }
  int64_t RowsAffected() const override { return fChanges; }
  // Only a statement a holdable cursor can run (a query without a locking
  // clause) is read in batches; others are read whole.
  void SetFetchBatch(int rows) override {
    Reset();
    fBatch = fChangesData || !HoldableCursorFor(fSQL) ? 0 : rows;
  }

private:
  struct TColumn {
    std::string Name;
    Oid Type = 0;
    int32_t TypeMod = -1;
    Oid Table = 0;
    int TableColumn = 0;
  };
  enum TState : uint8_t { stIdle, stRows, stDone };

  void PrepareOnServer();
  void Execute();
  void FetchBatch();
  // Makes `r` (a FETCH's answer) the rows to step through; raises when it failed.
  void TakeBatch(PGresult* r);
  void CloseServerCursor();
  void Clear() {
    if (fResult) PQclear(fResult);
    fResult = nullptr;
    fRow = -1;
    fRows = 0;
  }

  TPgConnection& fConn;
  std::string fText;  // with $n parameters
  std::string fName;
  uint64_t fGeneration = 0;
  bool fChangesData = false;
  bool fChangesCatalog = false;
  std::vector<Oid> fParamTypes;
  std::vector<std::optional<std::string>> fValues;
  std::vector<int> fFormats;
  std::vector<TColumn> fColumns;
  PGresult* fResult = nullptr;
  int fRow = -1;
  int fRows = 0;
  int64_t fChanges = 0;
  TState fState = stIdle;
  int fBatch = 0;           // rows a fetch reads through a server cursor; 0: the whole result at once
  std::string fCursorName;  // the open server cursor of a batched run
  uint64_t fCursorGeneration = 0;
  bool fCursorHeld = false;  // declared outside a transaction: it lasts until closed
};

// --- names in statements ---------------------------------------------------------

// One token of a statement: a bare word, a quoted identifier (its text
// unquoted), a literal (string, dollar-quoted text, number) or one
// punctuation character.
struct TSqlToken {
  enum TKind : uint8_t { Word, Quoted, Literal, Punct } Kind = Punct;
  std::string Text;
  size_t Pos = 0;
  size_t Len = 0;
};

std::vector<TSqlToken> SqlTokens(const std::string& sql);

// The table names after FROM, INTO, UPDATE, JOIN or TABLE that may need
// their stored form: bare words, and quoted names not in lower case (not
// schema-qualified, not the server's own pg_ catalogues, not the table a
// CREATE statement makes), in order.
std::vector<const TSqlToken*> BareTableNames(const std::vector<TSqlToken>& tokens);

// "ALTER TABLE [ONLY] name ADD [CONSTRAINT c] PRIMARY KEY (col, ...)" in any
// case and spacing: the table and the columns; false for any other statement.
bool ParseAddPrimaryKey(const std::vector<TSqlToken>& tokens, std::string& table, std::vector<std::string>& columns);

// ALTER TABLE ... ADD PRIMARY KEY on a table of the driver: its row id holds
// the server's primary key, so the key becomes the table's primary index
// (a unique index the catalogue marks primary) instead.
class TPgAddPrimaryKey final : public TDbStatement {
public:
  TPgAddPrimaryKey(TPgConnection& conn, const std::string& sql, std::string table, std::vector<std::string> columns)
      : fConn(conn), fTable(std::move(table)), fColumns(std::move(columns)) {
    fSQL = sql;
  }
  int ParamCount() const override { return 0; }
  void Bind(int index, const TDbValue&) override {
    Raise(DBIERR_INVALIDPARAM, "Cannot bind parameter " + std::to_string(index), "", fSQL);
  }
  // Adds the key each time it runs; it returns no rows.
  bool Step() override;
  void Reset() override {}
  int ColumnCount() const override { return 0; }
  std::string ColumnName(int) const override { return {}; }
  std::string ColumnDeclType(int) const override { return {}; }
  std::string ColumnTable(int) const override { return {}; }
  TDbValue Column(int) const override { return TDbValue(); }
  int64_t RowsAffected() const override { return 0; }

private:
  TPgConnection& fConn;
  std::string fTable;
  std::vector<std::string> fColumns;
};

// Statement text (PostgreSQLDriverStatement.cpp): the layer's '?' renumbered to
// $1, $2, ... outside quotes and comments; whether a statement changes data
// or the catalogue.
std::string Renumber(const std::string& sql, int& count);
bool ChangesData(const std::string& sql);
bool ChangesCatalog(const std::string& sql);

// --- the connection ---------------------------------------------------------------

class TPgConnection final : public TDbConnection {
public:
  explicit TPgConnection(const TDbParams& params);
  ~TPgConnection() override;

  const std::string& DriverName() const override;
  bool IsSQLBased() const override { return true; }
  const TSqlDialect& Dialect() const override { return fDialect; }
  std::string Location() const override { return fLocation; }

  // Statements may name a table made through the driver without its
  // default extension (ERRLOG for "errlog.db") where the server has no table
  // of the bare name, or quoted in another case ("ERRLOG.DB"); such names
  // are put in their stored, quoted form.
  std::unique_ptr<TDbStatement> Prepare(const std::string& sql) override;

  // The primary index of a table of the driver, from the columns by name.
  void AddPrimaryKey(const std::string& table, const std::vector<std::string>& columns, const std::string& sql);

  // The catalogue changed behind the driver (DDL run as a statement).
  void CatalogChanged() { fTables.clear(); }
  int64_t LastInsertRowId() override;

  void StartTransaction(TTransIsolation isolation) override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return fInTransaction || fTransactionLost; }

  std::vector<std::string> TableNames() override;

  std::vector<std::string> StoredProcNames() override;

  // Functions and procedures of the schema. A function's outputs are its OUT
  // parameters or, without them, its value as the parameter "Result".
  bool DescribeStoredProc(const std::string& name, uint16_t overload, TProcDesc& desc) override;

  bool DescribeTable(const std::string& name, TTableDesc& desc) override;

  // The table by name (case-insensitive), read once until the driver changes it.
  const TPgTable* FindTable(const std::string& name);

  // The table of a result column, by its server id; nullptr for none.
  const TPgTable* TableById(Oid id);

  void CreateTable(const TTableDesc& desc) override;

  void DeleteTable(const std::string& name) override;

  void EmptyTable(const std::string& name) override;

  void AddIndex(const TTableDesc& table, const TIndexDesc& index) override;

  void DeleteIndex(const TTableDesc& table, const std::string& indexName) override;

  // Exclusive opens: an advisory lock of the server for other sessions, and
  // the connection's own count for the opens made through it. The server
  // holds one lock per table for all the opens of the connection. A shared
  // lock is asked for together with the next statement that reads (the
  // open's first window), so it costs no round trip of its own; a lock held
  // elsewhere then fails that statement with DBIERR_FILEBUSY naming the
  // table. Exclusive locks, statements that write and server cursors take
  // their locks first.
  // A release is answered before it returns, so that another session's open
  // right after it finds the table free.
  bool LockTable(const std::string& name, bool exclusive) override;
  void UnlockTable(const std::string& name) override;

  void SaveChanges() override {}

  // --- used by the statements -----------------------------------------------

  PGconn* Handle() { return fConn; }
  uint64_t Generation() const { return fGeneration; }
  std::string NextStatementName() { return "kiv" + std::to_string(++fStatementSeq); }
  bool InOpenTransaction() const { return fInTransaction; }
  bool Usable() const { return !fBroken && PQstatus(fConn) == CONNECTION_OK; }

  // Reconnects after a lost connection, unless a transaction went with it.
  void EnsureConnected(const std::string& sql);

  // Raises the error of a failed result (and frees it). A lost connection
  // also ends the transaction that was open.
  [[noreturn]] void Fail(PGresult* r, const std::string& sql);

  // Runs a statement without parameters; raises on failure.
  PGresult* Run(const std::string& sql, bool rows);

  // One statement of a pipeline: a prepared statement by name, or a text
  // with its parameters.
  struct TPipelined {
    const char* Prepared = nullptr;
    std::string Sql;
    int Count = 0;
    const Oid* Types = nullptr;
    const char* const* Values = nullptr;
    const int* Lengths = nullptr;
    const int* Formats = nullptr;
  };
  // Whether shared locks or cursor closes wait for the next statement.
  bool HasPending() const { return fPendingLocks > 0 || !fPendingClose.empty(); }
  // Runs `queries` in one round trip, after the closes and the shared
  // locks that wait; one result per query, for the caller to free. A
  // statement that fails makes the rest fail unrun. A lock held elsewhere
  // raises DBIERR_FILEBUSY and frees the results.
  std::vector<PGresult*> Pipeline(const std::vector<TPipelined>& queries, const std::string& sql);
  // Asks the server for the shared locks that wait (before a statement that
  // writes); raises DBIERR_FILEBUSY for a table held elsewhere.
  void TakePendingLocks();
  // A finished server cursor declared outside a transaction: closed with
  // the next pipeline rather than in a round trip of its own.
  void CloseLater(const std::string& cursor) { fPendingClose.push_back(cursor); }
  void Command(const std::string& sql) { PQclear(Run(sql, false)); }

  // A statement that failed inside a transaction is undone alone.
  void Savepoint() { Command("SAVEPOINT kiv$stmt"); }
  void ReleaseSavepoint() { Command("RELEASE SAVEPOINT kiv$stmt"); }
  void UndoToSavepoint();

  // Statements freed while the transaction could not take more commands.
  void Deallocate(const std::string& name, uint64_t generation);

private:
  struct TLocks {
    std::string Name;  // as the first open wrote it, for messages
    int Shared = 0;
    int Exclusive = 0;
    bool Held = false;     // the server lock is held (in the mode of the counts)
    bool Pending = false;  // a shared lock waits for the next statement
  };

  // Catalogue changes made of several statements happen whole or not at all.
  class TCatalogChange {
  public:
    explicit TCatalogChange(TPgConnection& c) : fConn(c) {
      fOwn = !c.InTransaction();
      fConn.Command(fOwn ? "BEGIN" : "SAVEPOINT kiv$catalog");
    }
    ~TCatalogChange() {
      if (fOpen) {
        fConn.fTables.clear();
        if (PQstatus(fConn.fConn) == CONNECTION_OK)
          PQclear(PQexec(fConn.fConn, fOwn ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT kiv$catalog"));
      }
    }
    void Done() {
      fConn.Command(fOwn ? "COMMIT" : "RELEASE SAVEPOINT kiv$catalog");
      fOpen = false;
    }

  private:
    TPgConnection& fConn;
    bool fOwn;
    bool fOpen = true;
  };

  std::string DisplayName(const std::string& stored, const std::string& comment) const;

  std::string Literal(const std::string& text);

  int64_t LockKey(const std::string& name) const;

  bool TryServerLock(const std::string& name, bool exclusive);
  [[noreturn]] void RaiseBusy(const std::string& name, bool exclusive);

  void SetUpSession();

  void EndLostTransaction();

  void ReadColumns(TPgTable& t);

  void ReadIndexes(TPgTable& t);

  void AddIndexTo(const TTableDesc& table, const TIndexDesc& index);

  // The table of the driver (with its row id) that `name` names, as written
  // or with the default extension; nullptr for other tables.
  const TPgTable* TableOfDriver(const std::string& name);

  std::string ResolveBareTableNames(const std::string& sql, const std::vector<TSqlToken>& tokens);

  PGconn* fConn = nullptr;
  std::string fLocation;
  std::string fSchemaParam;
  std::string fSchema;
  TPgDialect fDialect;
  uint64_t fStatementSeq = 0;
  uint64_t fGeneration = 1;
  bool fInTransaction = false;
  bool fTransactionLost = false;
  bool fBroken = false;                     // the session is gone; reconnect before the next statement
  std::map<std::string, TPgTable> fTables;  // by folded name
  std::map<std::string, TLocks> fLocks;     // by folded name
  std::vector<std::string> fPendingDeallocate;
  int fPendingLocks = 0;                   // entries of fLocks with Pending
  std::vector<std::string> fPendingClose;  // cursors to close with the next pipeline
};

}  // namespace plat::pgsql
