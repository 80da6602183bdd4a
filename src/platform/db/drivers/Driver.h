// The driver interface: what the database layer needs of a storage back end.
//
// Design note
// -----------
// A driver (TDbDriver) is registered by name ("STANDARD", later
// "POSTGRESQL") and opens connections (TDbConnection) from a database's
// parameter list. A connection runs SQL through prepared statements
// (TDbStatement, positional '?' parameters, values as TDbValue), owns the
// transaction, and answers catalog questions in the layer's own terms
// (TTableDesc: the logical field types, sizes, index options). Everything
// above the driver -- keyset cursors, ranges, queries, the Dbi... calls -- is
// written once against this interface plus the small SQL dialect hooks of
// TSqlDialect, so a second driver only implements these classes.
//
// Conventions every driver keeps:
// * Each table has a stable 64-bit row id, exposed as the column named by
//   TSqlDialect::RowIdColumn(); bookmarks and physical record numbers are row
//   ids. Row ids are never reused while a dataset may hold a bookmark.
// * Key order follows the SQL ordering of the column values with NULL first
//   in ascending order; the cursor layer compares values with
//   CompareDbValues(), which must agree with the driver's ORDER BY.
// * Failures raise EDBEngineError with a DBIERR_ code, the back end's message
//   and, for SQL, the statement text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBTypes.h"

namespace plat {

// One value in a row or a parameter.
enum TDbValueKind : uint8_t { dvNull, dvInteger, dvFloat, dvText, dvBlob };

struct TDbValue {
  TDbValueKind Kind = dvNull;
  int64_t Int = 0;
  double Float = 0;
  std::string Bytes;  // text (UTF-8) or blob bytes

  TDbValue() = default;
  static TDbValue Null() { return {}; }
  static TDbValue Integer(int64_t v) {
    TDbValue r;
    r.Kind = dvInteger;
    r.Int = v;
    return r;
  }
  static TDbValue Real(double v) {
    TDbValue r;
    r.Kind = dvFloat;
    r.Float = v;
    return r;
  }
  static TDbValue Text(std::string v) {
    TDbValue r;
    r.Kind = dvText;
    r.Bytes = std::move(v);
    return r;
  }
  static TDbValue Blob(std::string v) {
    TDbValue r;
    r.Kind = dvBlob;
    r.Bytes = std::move(v);
    return r;
  }
  bool IsNull() const { return Kind == dvNull; }
  bool operator==(const TDbValue& o) const;
};

// SQL ordering of two values: NULL < numbers < text < blobs; numbers by
// value, text by bytes or, with `noCase`, with ASCII letters folded.
int CompareDbValues(const TDbValue& a, const TDbValue& b, bool noCase);

// Logical description of a column.
struct TColumnDesc {
  std::string Name;
  TFieldType Type = ftUnknown;
  int32_t Size = 0;       // characters of strings, bytes of byte fields, scale of BCD
  int32_t Precision = 0;  // digits of BCD
  bool Required = false;
};

struct TIndexDesc {
  std::string Name;          // "" for the primary index of a Paradox table
  std::vector<int> Columns;  // indexes into TTableDesc::Columns
  TIndexOptions Options;
  std::string Expression;
};

struct TTableDesc {
  std::string Name;  // with its extension ("customer.db")
  TTableType Type = ttParadox;
  std::vector<TColumnDesc> Columns;
  std::vector<TIndexDesc> Indexes;

  int ColumnIndex(const std::string& name) const;  // case-insensitive; -1 when absent
  const TIndexDesc* PrimaryIndex() const;
  const TIndexDesc* FindIndex(const std::string& name) const;  // case-insensitive
};

// `text` as a LIKE pattern that matches it literally, with '\\' escaping
// the wildcards % and _ and itself (use ESCAPE '\\').
std::string LikeLiteral(const std::string& text);

// The SQL spelling a connection understands.
class TSqlDialect {
public:
  virtual ~TSqlDialect() = default;
  virtual std::string QuoteIdent(const std::string& name) const;
  // The row id column of every table.
  virtual std::string RowIdColumn() const = 0;
  // `expr` compared and ordered without regard to case; also applied to a
  // parameter ("?") compared with such an expression.
  virtual std::string NoCase(const std::string& expr) const = 0;
  // One ORDER BY term in the layer's order: NULL before every value when
  // ascending, after every value when descending.
  virtual std::string OrderTerm(const std::string& expr, bool descending) const {
    return descending ? expr + " DESC" : expr;
  }
  // Appended to a SELECT to limit its rows.
  virtual std::string Limit(int64_t count) const { return " LIMIT " + std::to_string(count); }
  // True when the text `expr` begins with `prefix` (with ASCII letters folded
  // when `noCase`); the values of its '?' parameters are appended to `binds`.
  // The default is LIKE with the wildcards of the prefix escaped.
  virtual std::string PrefixMatch(const std::string& expr, const std::string& prefix, bool noCase,
                                  std::vector<TDbValue>& binds) const;
  // Whether the server compares row values "(a, b) > (?, ?)" left to right
  // (the first unequal pair decides; a NULL there makes the test unknown) and
  // answers such a test from an index on (a, b), so that a keyset read after
  // a key may be one comparison instead of one range per column.
  virtual bool RowComparisons() const { return false; }
  // True when `lhs` equals `rhs`, two NULLs counting as equal.
  virtual std::string NotDistinct(const std::string& lhs, const std::string& rhs) const {
    return lhs + " IS NOT DISTINCT FROM " + rhs;
  }
};

// A stored procedure: its parameters in declaration order and the statement
// that runs it, with one '?' per input (ptInput, ptInputOutput) parameter in
// order; the outputs (ptOutput, ptInputOutput, ptResult) come back in that
// order as the columns of its first row.
struct TProcParamDesc {
  std::string Name;
  TFieldType Type = ftUnknown;
  TParamType Kind = ptInput;
};
struct TProcDesc {
  std::string Name;
  std::vector<TProcParamDesc> Params;
  std::string CallSql;
};

class TDbStatement {
public:
  virtual ~TDbStatement() = default;
  const std::string& SQL() const { return fSQL; }
  virtual int ParamCount() const = 0;
  // Parameters are numbered from 1.
  virtual void Bind(int index, const TDbValue& value) = 0;
  // Runs to the next row; false when done. Raises EDBEngineError (with the
  // statement in the message) on failure.
  virtual bool Step() = 0;
  // Ready to run again (bindings are kept).
  virtual void Reset() = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int column) const = 0;
  // The declared SQL type of a result column ("" for expressions).
  virtual std::string ColumnDeclType(int column) const = 0;
  // The table a result column comes from ("" for expressions).
  virtual std::string ColumnTable(int column) const = 0;
  virtual TDbValue Column(int column) const = 0;
  // Fast paths for the common kinds; the value must be of that kind or NULL.
  virtual int64_t ColumnInt(int column) const { return Column(column).Int; }
  // Rows changed by the last run of an INSERT, UPDATE or DELETE.
  virtual int64_t RowsAffected() const = 0;
  // Asks for a query's rows `rows` at a time as Step goes on, so that a
  // large result is never held whole (0: as the driver likes). Drivers that
  // always step through results row by row ignore it.
  virtual void SetFetchBatch(int rows) { (void)rows; }

protected:
  std::string fSQL;
};

class TDbConnection {
public:
  virtual ~TDbConnection() = default;

  virtual const std::string& DriverName() const = 0;
  // True for SQL servers; false for local table drivers.
  virtual bool IsSQLBased() const = 0;
  virtual const TSqlDialect& Dialect() const = 0;
  // A description of where the data lives (a directory, a server).
  virtual std::string Location() const = 0;

  // SQL. Prepare raises EDBEngineError (DBIERR_QRYSYNTAX) naming the statement.
  virtual std::unique_ptr<TDbStatement> Prepare(const std::string& sql) = 0;
  void Execute(const std::string& sql);
  // Row id of the last row this connection inserted.
  virtual int64_t LastInsertRowId() = 0;

  // Transactions. Nested starts raise DBIERR_ACTIVETRAN.
  virtual void StartTransaction(TTransIsolation isolation) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // Catalog.
  virtual std::vector<std::string> TableNames() = 0;
  // False when there is no such table.
  virtual bool DescribeTable(const std::string& name, TTableDesc& desc) = 0;
  virtual void CreateTable(const TTableDesc& desc) = 0;
  virtual void DeleteTable(const std::string& name) = 0;
  virtual void EmptyTable(const std::string& name) = 0;
  virtual void AddIndex(const TTableDesc& table, const TIndexDesc& index) = 0;
  virtual void DeleteIndex(const TTableDesc& table, const std::string& indexName) = 0;
  virtual std::vector<std::string> StoredProcNames() { return {}; }
  // The procedure of that name (the `overload`-th of several); false when
  // there is none.
  virtual bool DescribeStoredProc(const std::string& name, uint16_t overload, TProcDesc& desc) {
    (void)name;
    (void)overload;
    (void)desc;
    return false;
  }

  // Table locks for exclusive opens, across processes. False when the lock
  // is held elsewhere in a conflicting mode.
  virtual bool LockTable(const std::string& name, bool exclusive) = 0;
  virtual void UnlockTable(const std::string& name) = 0;

  // Makes committed changes durable in the main store (the idle flush).
  virtual void SaveChanges() = 0;
  // Called when a transaction ended by Rollback, so cursors drop cached rows.
  std::function<void()> OnRollback;
};

// The rules every driver keeps for the fields of a new table (names present
// and unique without regard to case, known types, sizes) and for a new index
// of a table (fields that exist and can be indexed, which indexes each table
// type may have, names). Failures raise EDBEngineError naming the table (and
// the index). CheckNewIndex returns whether the index is the primary index.
void CheckNewFields(const TTableDesc& desc);
bool CheckNewIndex(const TTableDesc& table, const TIndexDesc& index);

// Parameter list of a connection: NAME=VALUE lines, names case-insensitive.
struct TDbParams {
  std::vector<std::pair<std::string, std::string>> Items;
  std::string Value(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
};

class TDbDriver {
public:
  virtual ~TDbDriver() = default;
  virtual const std::string& Name() const = 0;
  // The parameters a new database of this driver starts with.
  virtual TDbParams DefaultParams() const = 0;
  virtual std::unique_ptr<TDbConnection> Connect(const TDbParams& params) = 0;
};

// The driver registry. Each driver registers itself when its library loads
// (a TDbDriverRegistration at namespace scope in its source file), so the
// registry knows no driver by name.
void RegisterDbDriver(std::unique_ptr<TDbDriver> driver);
// nullptr when unknown (case-insensitive).
TDbDriver* FindDbDriver(const std::string& name);
std::vector<std::string> DbDriverNames();

// Registers a driver at static initialisation.
struct TDbDriverRegistration {
  explicit TDbDriverRegistration(std::unique_ptr<TDbDriver> driver) { RegisterDbDriver(std::move(driver)); }
};

}  // namespace plat
