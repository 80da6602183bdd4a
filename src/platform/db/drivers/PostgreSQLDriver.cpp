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
#include "platform/db/drivers/PostgreSQLDriver.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/core/DateTime.h"
#include "platform/db/DBErrors.h"
#include "platform/db/drivers/Driver.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace {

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

std::string FoldName(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Quote(const std::string& name) {
  std::string r = "\"";
  for (char c : FoldName(name)) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::vector<std::string> Split(const std::string& s, char sep, size_t maxParts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < maxParts) {
    size_t at = s.find(sep, start);
    if (at == std::string::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

int32_t ToInt(const std::string& s) {
  int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// --- errors -------------------------------------------------------------------

DBIResult CodeOfState(const std::string& state) {
  if (state == "23505") return DBIERR_KEYVIOL;
  if (state == "23502") return DBIERR_REQDERR;
  if (state == "23503") return DBIERR_FOREIGNKEYERR;
  if (state == "42P01") return DBIERR_NOSUCHTABLE;
  if (state == "42703") return DBIERR_NOSUCHFIELD;
  if (state == "42P07") return DBIERR_TABLEEXISTS;
  if (state == "3F000" || state == "3D000") return DBIERR_UNKNOWNDB;
  if (state == "40001" || state == "40P01" || state == "55P03") return DBIERR_LOCKED;
  if (state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0) return DBIERR_IO;
  if (state.rfind("28", 0) == 0) return DBIERR_CANTOPENDB;
  if (state.rfind("42", 0) == 0) return DBIERR_QRYSYNTAX;
  return DBIERR_QRYEXEC;
}

// The server's state code packed into the native error number (six bits a
// character, as the server itself packs it).
int32_t NativeOfState(const std::string& state) {
  int32_t n = 0;
  for (size_t i = 0; i < state.size() && i < 5; ++i) n |= ((state[i] - '0') & 0x3F) << (6 * i);
  return n;
}

[[noreturn]] void Raise(DBIResult code, const std::string& message, const std::string& state, const std::string& sql) {
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!state.empty()) text += "\nSQLSTATE: " + state;
  if (!sql.empty()) text += "\nSQL: " + sql;
  EDBEngineError e(code, text, NativeOfState(state));
  e.SetSQLState(state);
  throw e;
}

// --- values -------------------------------------------------------------------

std::string FormatFloat(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v);  // the shortest text that reads back as v
  return std::string(b, r.ptr);
}

// Day numbers (days since 1899-12-30, the time as the fraction) and the
// server's ISO texts.
std::string DateText(double days) {
  int y = 0, m = 0, d = 0;
  DecodeDate(days, y, m, d);
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}

std::string TimeText(double days) {
  double t = std::fabs(days - std::trunc(days));
  int64_t ms = std::llround(t * kMSecsPerDay);
  if (ms >= static_cast<int64_t>(kMSecsPerDay)) ms = static_cast<int64_t>(kMSecsPerDay) - 1;
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  return b;
}

std::optional<double> ParseDate(const char* s) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(s, "%d-%d-%d", &y, &m, &d) != 3) return std::nullopt;
  TDateTime v = 0;
  if (!TryEncodeDate(y, m, d, v)) return std::nullopt;
  return v;
}

std::optional<double> ParseTime(const char* s) {
  int h = 0, mi = 0;
  double sec = 0;
  if (std::sscanf(s, "%d:%d:%lf", &h, &mi, &sec) != 3) return std::nullopt;
  return (h * 3600.0 + mi * 60.0 + sec) / kSecsPerDay;
}

std::optional<double> ParseTimestamp(const char* s) {
  auto date = ParseDate(s);
  if (!date) return std::nullopt;
  const char* space = std::strchr(s, ' ');
  if (space == nullptr) return date;
  auto time = ParseTime(space + 1);
  if (!time) return date;
  return ComposeDateTime(*date, *time);
}

std::string HexDecode(const char* s, size_t n) {
  std::string out;
  if (n < 2 || s[0] != '\\' || s[1] != 'x') return std::string(s, n);
  out.reserve((n - 2) / 2);
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 2; i + 1 < n; i += 2) out += static_cast<char>(nib(s[i]) << 4 | nib(s[i + 1]));
  return out;
}

// A value as the text the server reads for a parameter of type `type`;
// `binary` is set for byte strings sent as they are.
std::string ParamText(const TDbValue& v, Oid type, bool& binary) {
  binary = false;
  switch (v.Kind) {
    case dvNull: return {};
    case dvInteger:
      if (type == kBool) return v.Int != 0 ? "t" : "f";
      if (type == kDate) return DateText(static_cast<double>(v.Int));
      if (type == kTimestamp || type == kTimestampTz) return DateText(static_cast<double>(v.Int)) + " 00:00:00";
      return std::to_string(v.Int);
    case dvFloat:
      if (type == kBool) return v.Float != 0 ? "t" : "f";
      if (type == kDate) return DateText(v.Float);
      if (type == kTime) return TimeText(v.Float);
      if (type == kTimestamp || type == kTimestampTz) return DateText(v.Float) + " " + TimeText(v.Float);
      if ((type == kInt2 || type == kInt4 || type == kInt8) && v.Float == std::trunc(v.Float) &&
          std::fabs(v.Float) < 9.2e18)
        return std::to_string(static_cast<int64_t>(v.Float));
      return FormatFloat(v.Float);
    case dvText:
      if (type == kBytea) binary = true;
      return v.Bytes;
    case dvBlob:
      binary = type != kText && type != kVarchar && type != kBpchar;
      return v.Bytes;
  }
  return {};
}

// A numeric as a double when the double holds its digits exactly, else as
// its decimal text, so that money and BCD values keep every digit.
TDbValue NumericValue(const char* s) {
  std::string text(s);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  double d = std::strtod(s, nullptr);
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
  std::string shortest = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
  if (shortest == "-0") shortest = "0";
  return shortest == text ? TDbValue::Real(d) : TDbValue::Text(text);
}

TDbValue ValueOf(const char* s, int length, Oid type) {
  switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return TDbValue::Integer(std::strtoll(s, nullptr, 10));
    case kBool: return TDbValue::Integer(s[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8: return TDbValue::Real(std::strtod(s, nullptr));
    case kNumeric: return NumericValue(s);
    case kMoney: {
      std::string digits;
      for (const char* p = s; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-') digits += *p;
      return TDbValue::Real(std::strtod(digits.c_str(), nullptr));
    }
    case kDate:
      if (auto d = ParseDate(s)) return TDbValue::Real(*d);
      break;
    case kTime:
      if (auto t = ParseTime(s)) return TDbValue::Real(*t);
      break;
    case kTimestamp:
    case kTimestampTz:
      if (auto t = ParseTimestamp(s)) return TDbValue::Real(*t);
      break;
    case kBytea: return TDbValue::Blob(HexDecode(s, static_cast<size_t>(length)));
    default: break;
  }
  return TDbValue::Text(std::string(s, static_cast<size_t>(length)));
}

// --- types --------------------------------------------------------------------

std::string ServerTypeOf(const TColumnDesc& c) {
  switch (c.Type) {
    case ftString: return "varchar(" + std::to_string(c.Size) + ") COLLATE \"C\"";
    case ftSmallint: return "smallint";
    case ftInteger:
    case ftWord:
    case ftAutoInc: return "integer";
    case ftBoolean: return "boolean";
    case ftFloat: return "double precision";
    case ftCurrency: return "numeric(19,4)";
    case ftBCD: return "numeric(" + std::to_string(c.Precision > 0 ? c.Precision : 32) + "," + std::to_string(c.Size) + ")";
    case ftDate: return "date";
    case ftTime: return "time(3)";
    case ftDateTime: return "timestamp(3)";
    case ftMemo: return "text COLLATE \"C\"";
    default: return "bytea";
  }
}

// The field type of a column the driver did not make.
TFieldType FieldTypeOfServer(Oid type, int32_t typmod, int32_t& size, int32_t& precision) {
  size = 0;
  precision = 0;
  switch (type) {
    case kInt2: return ftSmallint;
    case kInt4:
    case kInt8:
    case kOid: return ftInteger;
    case kBool: return ftBoolean;
    case kFloat4:
    case kFloat8: return ftFloat;
    case kMoney: return ftCurrency;
    case kNumeric:
      if (typmod >= 4) {
        precision = ((typmod - 4) >> 16) & 0xFFFF;
        size = (typmod - 4) & 0xFFFF;
        return ftBCD;
      }
      return ftFloat;
    case kDate: return ftDate;
    case kTime: return ftTime;
    case kTimestamp:
    case kTimestampTz: return ftDateTime;
    case kBytea: return ftBlob;
    case kText: return ftMemo;
    case kVarchar:
    case kBpchar:
      size = typmod > 4 ? typmod - 4 : 255;
      if (size > 255) return ftMemo;
      return ftString;
    default: size = 255; return ftString;
  }
}

// The catalogue comment of a column: "kiv;<type>;<size>;<precision>;<name>".
std::string ColumnComment(const TColumnDesc& c) {
  return "kiv;" + std::to_string(static_cast<int>(c.Type)) + ";" + std::to_string(c.Size) + ";" +
         std::to_string(c.Precision) + ";" + c.Name;
}

bool ReadColumnComment(const std::string& comment, const std::string& storedName, TColumnDesc& c) {
  auto p = Split(comment, ';', 5);
  if (p.size() != 5 || p[0] != "kiv" || FoldName(p[4]) != storedName) return false;
  int type = ToInt(p[1]);
  if (type <= ftUnknown || type > ftTypedBinary) return false;
  c.Type = static_cast<TFieldType>(type);
  c.Size = ToInt(p[2]);
  c.Precision = ToInt(p[3]);
  c.Name = p[4];
  return true;
}

// The catalogue comment of an index: "kiv;<options>;<field numbers>;<name>".
std::string IndexComment(const TIndexDesc& ix) {
  std::string o;
  if (ix.Options.Contains(ixPrimary)) o += 'P';
  if (ix.Options.Contains(ixUnique)) o += 'U';
  if (ix.Options.Contains(ixDescending)) o += 'D';
  if (ix.Options.Contains(ixCaseInsensitive)) o += 'C';
  std::string cols;
  for (int c : ix.Columns) cols += (cols.empty() ? "" : ",") + std::to_string(c);
  return "kiv;" + o + ";" + cols + ";" + ix.Name;
}

class TPgConnection;

class TPgDialect final : public TSqlDialect {
public:
  std::string QuoteIdent(const std::string& name) const override { return Quote(name); }
  std::string RowIdColumn() const override { return "\"$rowid\""; }
  std::string NoCase(const std::string& expr) const override { return "lower(" + expr + ")"; }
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
  void SetFetchBatch(int rows) override {
    Reset();
    fBatch = fChangesData ? 0 : rows;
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
  int fBatch = 0;            // rows a fetch reads through a server cursor; 0: the whole result at once
  std::string fCursorName;  // the open server cursor of a batched run
  uint64_t fCursorGeneration = 0;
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

// --- the connection ---------------------------------------------------------------

class TPgConnection final : public TDbConnection {
public:
  explicit TPgConnection(const TDbParams& params);
  ~TPgConnection() override {
    if (fConn) PQfinish(fConn);
  }

  const std::string& DriverName() const override {
    static const std::string name = PostgreSQLDriverName;
    return name;
  }
  bool IsSQLBased() const override { return true; }
  const TSqlDialect& Dialect() const override { return fDialect; }
  std::string Location() const override { return fLocation; }

  // Statements may name a table made through the driver without its
  // default extension (ERRLOG for "errlog.db") where the server has no table
  // of the bare name, or quoted in another case ("ERRLOG.DB"); such names
  // are put in their stored, quoted form.
  std::unique_ptr<TDbStatement> Prepare(const std::string& sql) override {
    std::vector<TSqlToken> tokens = SqlTokens(sql);
    std::string table;
    std::vector<std::string> columns;
    if (ParseAddPrimaryKey(tokens, table, columns)) {
      if (const TPgTable* t = TableOfDriver(table))
        return std::make_unique<TPgAddPrimaryKey>(*this, sql, t->Desc.Name, std::move(columns));
    }
    return std::make_unique<TPgStatement>(*this, sql, ResolveBareTableNames(sql, tokens));
  }

  // The primary index of a table of the driver, from the columns by name.
  void AddPrimaryKey(const std::string& table, const std::vector<std::string>& columns, const std::string& sql) {
    const TPgTable* t = FindTable(table);
    if (t == nullptr) Raise(DBIERR_NOSUCHTABLE, "Table does not exist: " + table, "42P01", sql);
    TTableDesc desc = t->Desc;
    TIndexDesc ix;
    ix.Options = TIndexOptions{ixPrimary, ixUnique};
    for (auto& name : columns) {
      int c = desc.ColumnIndex(name);
      if (c < 0) Raise(DBIERR_NOSUCHFIELD, "Field '" + name + "' not found (table " + desc.Name + ")", "42703", sql);
      ix.Columns.push_back(c);
    }
    AddIndex(desc, ix);
  }

  // The catalogue changed behind the driver (DDL run as a statement).
  void CatalogChanged() { fTables.clear(); }
  int64_t LastInsertRowId() override {
    PGresult* r = Run("SELECT lastval()", true);
    int64_t id = PQntuples(r) ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
    PQclear(r);
    return id;
  }

  void StartTransaction(TTransIsolation isolation) override {
    if (InTransaction())
      throw EDBEngineError(DBIERR_ACTIVETRAN, "A transaction is already active on the database " + fLocation);
    Command(std::string("BEGIN ISOLATION LEVEL ") +
            (isolation == tiRepeatableRead ? "REPEATABLE READ" : "READ COMMITTED"));
    fInTransaction = true;
  }
  void Commit() override {
    if (!InTransaction())
      throw EDBEngineError(DBIERR_NOACTIVETRAN, "No transaction is active on the database " + fLocation);
    if (fTransactionLost) {
      EndLostTransaction();
      Raise(DBIERR_IO, "The connection to the server was lost during the transaction; the server rolled it back",
            "08006", "COMMIT");
    }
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
    if (status != "COMMIT") {
      if (OnRollback) OnRollback();
      Raise(DBIERR_QRYEXEC, "The server rolled the transaction back instead of committing it", "40000", "COMMIT");
    }
  }
  void Rollback() override {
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
  bool InTransaction() const override { return fInTransaction || fTransactionLost; }

  std::vector<std::string> TableNames() override {
    std::vector<std::string> names;
    auto stmt = Prepare(
        "SELECT c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
        "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') ORDER BY c.relname");
    while (stmt->Step()) names.push_back(DisplayName(stmt->Column(0).Bytes, stmt->Column(1).Bytes));
    return names;
  }

  std::vector<std::string> StoredProcNames() override {
    std::vector<std::string> names;
    auto stmt = Prepare(
        "SELECT DISTINCT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = current_schema() AND p.prokind IN ('f', 'p') AND p.proname <> 'kiv$rowid' "
        "ORDER BY p.proname");
    while (stmt->Step()) names.push_back(stmt->Column(0).Bytes);
    return names;
  }

  // Functions and procedures of the schema. A function's outputs are its OUT
  // parameters or, without them, its value as the parameter "Result".
  bool DescribeStoredProc(const std::string& name, uint16_t overload, TProcDesc& desc) override {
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
      if (types[i].empty()) continue;
      TProcParamDesc p;
      int32_t size = 0, precision = 0;
      p.Type = FieldTypeOfServer(static_cast<Oid>(std::strtoul(types[i].c_str(), nullptr, 10)), -1, size, precision);
      p.Name = i < names.size() && !names[i].empty() && names[i] != "?" ? names[i] : "Param" + std::to_string(i + 1);
      char mode = i < modes.size() && !modes[i].empty() ? modes[i][0] : 'i';
      p.Kind = mode == 'o' || mode == 't' ? ptOutput : (mode == 'b' ? ptInputOutput : ptInput);
      if (p.Kind != ptInput) outputs = true;
      if (p.Kind != ptOutput) {
        args += (args.empty() ? "" : ", ") + std::string("?");
      } else if (procedure) {
        args += (args.empty() ? "" : ", ") + std::string("NULL");
      }
      desc.Params.push_back(std::move(p));
    }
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

  bool DescribeTable(const std::string& name, TTableDesc& desc) override {
    const TPgTable* t = FindTable(name);
    if (t == nullptr) return false;
    desc = t->Desc;
    return true;
  }

  // The table by name (case-insensitive), read once until the driver changes it.
  const TPgTable* FindTable(const std::string& name) {
    std::string key = FoldName(name);
    auto cached = fTables.find(key);
    if (cached != fTables.end()) return &cached->second;
    auto find = Prepare(
        "SELECT c.oid, c.relname, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
        "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND c.relname = ?");
    find->Bind(1, TDbValue::Text(key));
    if (!find->Step()) return nullptr;
    TPgTable t;
    t.Id = static_cast<Oid>(find->Column(0).Int);
    t.Desc.Name = DisplayName(find->Column(1).Bytes, find->Column(2).Bytes);
    t.Desc.Type = TableTypeOfName(t.Desc.Name);
    if (t.Desc.Type == ttDefault) t.Desc.Type = ttParadox;
    ReadColumns(t);
    ReadIndexes(t);
    return &fTables.emplace(key, std::move(t)).first->second;
  }

  // The table of a result column, by its server id; nullptr for none.
  const TPgTable* TableById(Oid id) {
    if (id == 0) return nullptr;
    for (auto& [k, t] : fTables)
      if (t.Id == id) return &t;
    auto find = Prepare("SELECT c.relname FROM pg_class c WHERE c.oid = ?");
    find->Bind(1, TDbValue::Integer(id));
    if (!find->Step()) return nullptr;
    std::string name = find->Column(0).Bytes;
    find.reset();
    return FindTable(name);
  }

  void CreateTable(const TTableDesc& desc) override {
    if (desc.Name.empty() || desc.Name.find('$') != std::string::npos)
      throw EDBEngineError(DBIERR_INVALIDTABLENAME, "Invalid table name: " + desc.Name);
    if (FindTable(desc.Name)) throw EDBEngineError(DBIERR_TABLEEXISTS, "Table already exists: " + desc.Name);
    std::string q = Quote(desc.Name);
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
    Command("CREATE TRIGGER \"kiv$rowid\" BEFORE INSERT ON " + q +
            " FOR EACH ROW WHEN (NEW.\"$rowid\" IS NULL) EXECUTE FUNCTION \"kiv$rowid\"()");
    Command("COMMENT ON TABLE " + q + " IS " + Literal(desc.Name));
    for (auto& c : desc.Columns) Command("COMMENT ON COLUMN " + q + "." + Quote(c.Name) + " IS " + Literal(ColumnComment(c)));
    fTables.clear();
    TTableDesc created;
    DescribeTable(desc.Name, created);
    for (auto& ix : desc.Indexes) {
      AddIndexTo(created, ix);
      fTables.clear();
      DescribeTable(desc.Name, created);
    }
    change.Done();
  }

  void DeleteTable(const std::string& name) override {
    const TPgTable* t = FindTable(name);
    if (t == nullptr) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
    std::string q = Quote(t->Desc.Name);
    fTables.clear();
    Command("DROP TABLE " + q);
  }

  void EmptyTable(const std::string& name) override {
    const TPgTable* t = FindTable(name);
    if (t == nullptr) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
    Command("DELETE FROM " + Quote(t->Desc.Name));
  }

  void AddIndex(const TTableDesc& table, const TIndexDesc& index) override {
    TCatalogChange change(*this);
    AddIndexTo(table, index);
    change.Done();
  }

  void DeleteIndex(const TTableDesc& table, const std::string& indexName) override {
    const TIndexDesc* ix = table.FindIndex(indexName);
    if (ix == nullptr)
      throw EDBEngineError(DBIERR_NOSUCHINDEX, "Index does not exist: " + (indexName.empty() ? "(primary)" : indexName) +
                                                   " (table " + table.Name + ")");
    fTables.clear();
    Command("DROP INDEX " + Quote(table.Name + "$" + ix->Name));
  }

  // Exclusive opens: an advisory lock of the server for other sessions, and
  // the connection's own count for the opens made through it.
  bool LockTable(const std::string& name, bool exclusive) override {
    auto& held = fLocks[FoldName(name)];
    if (exclusive ? (held.Shared + held.Exclusive > 0) : held.Exclusive > 0) return false;
    if (!TryServerLock(name, exclusive)) return false;
    (exclusive ? held.Exclusive : held.Shared)++;
    return true;
  }
  void UnlockTable(const std::string& name) override {
    auto it = fLocks.find(FoldName(name));
    if (it == fLocks.end()) return;
    bool exclusive = it->second.Exclusive > 0;
    (exclusive ? it->second.Exclusive : it->second.Shared)--;
    if (it->second.Exclusive + it->second.Shared == 0) fLocks.erase(it);
    if (!Usable()) return;
    // Answered before the close returns, so that another session's open
    // right after it finds the table free.
    std::string key = std::to_string(LockKey(name));
    const char* values[] = {key.c_str()};
    PQclear(PQexecParams(fConn,
                         exclusive ? "SELECT pg_advisory_unlock($1::bigint)" : "SELECT pg_advisory_unlock_shared($1::bigint)",
                         1, nullptr, values, nullptr, nullptr, 0));
  }


  void SaveChanges() override {}

  // --- used by the statements -----------------------------------------------

  PGconn* Handle() { return fConn; }
  uint64_t Generation() const { return fGeneration; }
  std::string NextStatementName() { return "kiv" + std::to_string(++fStatementSeq); }
  bool InOpenTransaction() const { return fInTransaction; }
  bool Usable() const { return !fBroken && PQstatus(fConn) == CONNECTION_OK; }

  // Reconnects after a lost connection, unless a transaction went with it.
  void EnsureConnected(const std::string& sql) {
    if (fTransactionLost)
      Raise(DBIERR_IO,
            "The connection to the server was lost during a transaction; roll the transaction back to go on", "08006",
            sql);
    if (!fBroken && PQstatus(fConn) == CONNECTION_OK) return;
    PQreset(fConn);
    if (PQstatus(fConn) != CONNECTION_OK)
      Raise(DBIERR_IO, std::string("Cannot reconnect to the server: ") + PQerrorMessage(fConn), "08006", sql);
    fBroken = false;
    ++fGeneration;
    fTables.clear();
    fPendingDeallocate.clear();
    SetUpSession();
    for (auto& [name, held] : fLocks) {
      for (int i = 0; i < held.Exclusive; ++i) TryServerLock(name, true);
      for (int i = 0; i < held.Shared; ++i) TryServerLock(name, false);
    }
  }

  // Raises the error of a failed result (and frees it). A lost connection
  // also ends the transaction that was open.
  [[noreturn]] void Fail(PGresult* r, const std::string& sql) {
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
    if (PQstatus(fConn) != CONNECTION_OK || state.rfind("57P0", 0) == 0) {
      fBroken = true;
      if (fInTransaction) {
        fInTransaction = false;
        fTransactionLost = true;
      }
      if (state.empty() || state.rfind("08", 0) != 0) state = "08006";
      Raise(DBIERR_IO, "The connection to the server was lost: " + message, state, sql);
    }
    Raise(CodeOfState(state), message, state, sql);
  }

  // Runs a statement without parameters; raises on failure.
  PGresult* Run(const std::string& sql, bool rows) {
    EnsureConnected(sql);
    PGresult* r = PQexec(fConn, sql.c_str());
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && !(rows && status == PGRES_TUPLES_OK)) Fail(r, sql);
    return r;
  }
  void Command(const std::string& sql) { PQclear(Run(sql, false)); }

  // A statement that failed inside a transaction is undone alone.
  void Savepoint() { Command("SAVEPOINT kiv$stmt"); }
  void ReleaseSavepoint() { Command("RELEASE SAVEPOINT kiv$stmt"); }
  void UndoToSavepoint() {
    if (PQstatus(fConn) != CONNECTION_OK) return;
    PQclear(PQexec(fConn, "ROLLBACK TO SAVEPOINT kiv$stmt"));
    PQclear(PQexec(fConn, "RELEASE SAVEPOINT kiv$stmt"));
  }

  // Statements freed while the transaction could not take more commands.
  void Deallocate(const std::string& name, uint64_t generation) {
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

private:
  struct TLocks {
    int Shared = 0;
    int Exclusive = 0;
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

  std::string DisplayName(const std::string& stored, const std::string& comment) const {
    return !comment.empty() && FoldName(comment) == stored ? comment : stored;
  }

  std::string Literal(const std::string& text) {
    char* e = PQescapeLiteral(fConn, text.data(), text.size());
    if (e == nullptr) Raise(DBIERR_INVALIDPARAM, PQerrorMessage(fConn), "", "");
    std::string r = e;
    PQfreemem(e);
    return r;
  }

  int64_t LockKey(const std::string& name) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a of schema and folded name
    for (char c : fSchema + "." + FoldName(name)) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    return static_cast<int64_t>(h);
  }

  bool TryServerLock(const std::string& name, bool exclusive) {
    EnsureConnected("");
    std::string key = std::to_string(LockKey(name));
    const char* values[] = {key.c_str()};
    PGresult* r = PQexecParams(fConn,
                               exclusive ? "SELECT pg_try_advisory_lock($1::bigint)"
                                         : "SELECT pg_try_advisory_lock_shared($1::bigint)",
                               1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) Fail(r, "SELECT pg_try_advisory_lock");
    bool got = PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    return got;
  }

  void SetUpSession() {
    Command("SET DateStyle = ISO; SET client_min_messages = warning");
    if (!fSchemaParam.empty()) Command("SET search_path TO " + Quote(fSchemaParam));
    PGresult* r = Run("SELECT current_schema()", true);
    if (PQgetisnull(r, 0, 0)) {
      PQclear(r);
      Raise(DBIERR_UNKNOWNDB, "The schema " + fSchemaParam + " does not exist on the server", "3F000", "");
    }
    fSchema = PQgetvalue(r, 0, 0);
    PQclear(r);
  }

  void EndLostTransaction() {
    fTransactionLost = false;
    fInTransaction = false;
  }

  void ReadColumns(TPgTable& t) {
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

  void ReadIndexes(TPgTable& t) {
    auto stmt = Prepare(
        "SELECT ic.relname, i.indisunique, i.indisprimary, i.indkey::text, i.indoption::text, "
        "coalesce(obj_description(i.indexrelid, 'pg_class'), '') FROM pg_index i "
        "JOIN pg_class ic ON ic.oid = i.indexrelid WHERE i.indrelid = ? ORDER BY ic.relname");
    stmt->Bind(1, TDbValue::Integer(t.Id));
    while (stmt->Step()) {
      TIndexDesc ix;
      auto comment = Split(stmt->Column(5).Bytes, ';', 4);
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
        if (!options.empty() && (ToInt(options[0]) & 1)) ix.Options.Include(ixDescending);
      }
      t.Desc.Indexes.push_back(std::move(ix));
    }
    std::stable_sort(t.Desc.Indexes.begin(), t.Desc.Indexes.end(), [](const TIndexDesc& a, const TIndexDesc& b) {
      bool pa = a.Options.Contains(ixPrimary), pb = b.Options.Contains(ixPrimary);
      if (pa != pb) return pa;
      return FoldName(a.Name) < FoldName(b.Name);
    });
  }

  void AddIndexTo(const TTableDesc& table, const TIndexDesc& index) {
    auto fail = [&](DBIResult code, const std::string& why) {
      throw EDBEngineError(code, why + " (index " + (index.Name.empty() ? std::string("(primary)") : index.Name) +
                                     ", table " + table.Name + ")");
    };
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
      if (e.ErrorCode() == DBIERR_KEYVIOL)
        fail(DBIERR_KEYVIOL, "Key violation: the table holds duplicate keys for a unique index");
      throw;
    }
    (void)cols;
    Command("COMMENT ON INDEX " + name + " IS " + Literal(IndexComment(stored)));
    fTables.clear();
  }

  // The table of the driver (with its row id) that `name` names, as written
  // or with the default extension; nullptr for other tables.
  const TPgTable* TableOfDriver(const std::string& name) {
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

  std::string ResolveBareTableNames(const std::string& sql, const std::vector<TSqlToken>& tokens) {
    std::vector<const TSqlToken*> named = BareTableNames(tokens);
    if (named.empty() || !Usable() || PQtransactionStatus(fConn) == PQTRANS_INERROR) return sql;
    // What each name could stand for: a bare word the server's folded name
    // or that with ".db"; a quoted name itself or its folded form (the
    // driver stores every name folded).
    auto candidates = [](const TSqlToken& t) {
      std::string folded = FoldName(t.Text);
      return t.Kind == TSqlToken::Word ? std::vector<std::string>{folded, folded + ".db"}
                                       : std::vector<std::string>{t.Text, folded};
    };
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
    for (auto it = named.rbegin(); it != named.rend(); ++it) {
      std::vector<std::string> c = candidates(**it);
      if (has(c[0]) || !has(c[1])) continue;
      out.replace((*it)->Pos, (*it)->Len, Quote(c[1]));
    }
    return out;
  }


  PGconn* fConn = nullptr;
  std::string fLocation;
  std::string fSchemaParam;
  std::string fSchema;
  TPgDialect fDialect;
  uint64_t fStatementSeq = 0;
  uint64_t fGeneration = 1;
  bool fInTransaction = false;
  bool fTransactionLost = false;
  bool fBroken = false;  // the session is gone; reconnect before the next statement
  std::map<std::string, TPgTable> fTables;  // by folded name
  std::map<std::string, TLocks> fLocks;     // by folded name
  std::vector<std::string> fPendingDeallocate;
};

TPgConnection::TPgConnection(const TDbParams& params) {
  std::vector<std::pair<std::string, std::string>> kv;
  std::string conninfo = params.Value("CONNINFO");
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
  if (params.Value("CONNECT TIMEOUT").empty()) kv.emplace_back("connect_timeout", "10");
  add("connect_timeout", params.Value("CONNECT TIMEOUT"));
  std::vector<const char*> keys, values;
  for (auto& [k, v] : kv) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  fConn = PQconnectdbParams(keys.data(), values.data(), conninfo.empty() ? 0 : 1);
  if (fConn == nullptr) throw EDBEngineError(DBIERR_NOMEMORY, "Cannot allocate a server connection");
  if (PQstatus(fConn) != CONNECTION_OK) {
    std::string message = PQerrorMessage(fConn);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    PQfinish(fConn);
    fConn = nullptr;
    Raise(DBIERR_CANTOPENDB, "Cannot connect to the server: " + message, "08001", "");
  }
  const char* host = PQhost(fConn);
  fLocation = std::string(host ? host : "") + ":" + PQport(fConn) + "/" + PQdb(fConn);
  fSchemaParam = params.Value("SCHEMA NAME");
  try {
    SetUpSession();
  } catch (...) {
    PQfinish(fConn);
    fConn = nullptr;
    throw;
  }
  if (!fSchemaParam.empty()) fLocation += "/" + fSchema;
}

// --- statements ---------------------------------------------------------------

// The statement with '?' renumbered to $1, $2, ... outside quotes and comments.
std::string Renumber(const std::string& sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 8);
  count = 0;
  size_t n = sql.size();
  for (size_t i = 0; i < n; ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      out.append(sql, i, std::min(j, n - 1) - i + 1);
      i = j;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      size_t j = sql.find('\n', i);
      if (j == std::string::npos) j = n - 1;
      out.append(sql, i, j - i + 1);
      i = j;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t j = sql.find("*/", i + 2);
      j = j == std::string::npos ? n - 1 : j + 1;
      out.append(sql, i, j - i + 1);
      i = j;
      continue;
    }
    if (c == '$' && i + 1 < n && (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])) ||
                                  sql[i + 1] == '_')) {
      // A dollar-quoted string: $tag$ ... $tag$.
      size_t end = sql.find('$', i + 1);
      if (end != std::string::npos) {
        std::string tag = sql.substr(i, end - i + 1);
        bool isTag = std::all_of(tag.begin() + 1, tag.end() - 1, [](char x) {
          return std::isalnum(static_cast<unsigned char>(x)) || x == '_';
        });
        if (isTag && (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
          size_t close = sql.find(tag, end + 1);
          size_t j = close == std::string::npos ? n - 1 : close + tag.size() - 1;
          out.append(sql, i, j - i + 1);
          i = j;
          continue;
        }
      }
    }
    if (c == '?') {
      out += "$" + std::to_string(++count);
      continue;
    }
    out += c;
  }
  return out;
}

bool ChangesData(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  return word != "select" && word != "values" && word != "show" && word != "table";
}

bool ChangesCatalog(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  return word == "create" || word == "alter" || word == "drop" || word == "comment";
}

std::vector<TSqlToken> SqlTokens(const std::string& sql) {
  std::vector<TSqlToken> tokens;
  size_t n = sql.size();
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  for (size_t i = 0; i < n;) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      size_t j = sql.find('\n', i);
      i = j == std::string::npos ? n : j + 1;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t j = sql.find("*/", i + 2);
      i = j == std::string::npos ? n : j + 2;
      continue;
    }
    TSqlToken t;
    t.Pos = i;
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      std::string text;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            text += c;
            j += 2;
            continue;
          }
          break;
        }
        text += sql[j++];
      }
      t.Kind = c == '"' ? TSqlToken::Quoted : TSqlToken::Literal;
      t.Text = text;
      i = std::min(j + 1, n);
    } else if (c == '$' && i + 1 < n && (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])) ||
                                         sql[i + 1] == '_')) {
      // A dollar-quoted text: $tag$ ... $tag$.
      size_t end = sql.find('$', i + 1);
      std::string tag = end == std::string::npos ? std::string() : sql.substr(i, end - i + 1);
      size_t close = tag.empty() ? std::string::npos : sql.find(tag, end + 1);
      t.Kind = TSqlToken::Literal;
      i = close == std::string::npos ? n : close + tag.size();
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < n && isWord(sql[j])) ++j;
      t.Kind = TSqlToken::Word;
      t.Text = sql.substr(i, j - i);
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
      t.Kind = TSqlToken::Literal;
      i = j;
    } else {
      t.Kind = TSqlToken::Punct;
      t.Text = std::string(1, c);
      ++i;
    }
    t.Len = i - t.Pos;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::vector<const TSqlToken*> BareTableNames(const std::vector<TSqlToken>& tokens) {
  std::vector<const TSqlToken*> names;
  bool creates = !tokens.empty() && tokens[0].Kind == TSqlToken::Word && FoldName(tokens[0].Text) == "create";
  // Per parenthesis level: whether a SELECT began there, so that FROM inside
  // EXTRACT(YEAR FROM d) or TRIM(BOTH FROM s) is not taken for a table.
  std::vector<bool> selects{true};
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TSqlToken& t = tokens[k];
    if (t.Kind == TSqlToken::Punct && t.Text == "(") selects.push_back(false);
    if (t.Kind == TSqlToken::Punct && t.Text == ")" && selects.size() > 1) selects.pop_back();
    if (t.Kind == TSqlToken::Word && FoldName(t.Text) == "select") selects.back() = true;
    if (t.Kind != TSqlToken::Word && t.Kind != TSqlToken::Quoted) continue;
    if (k == 0 || tokens[k - 1].Kind != TSqlToken::Word) continue;
    std::string keyword = FoldName(tokens[k - 1].Text);
    if (keyword == "from") {
      if (!selects.back()) continue;
      if (k >= 2 && tokens[k - 2].Kind == TSqlToken::Word && FoldName(tokens[k - 2].Text) == "distinct") continue;
    } else if (keyword == "table") {
      if (creates) continue;
    } else if (keyword != "into" && keyword != "update" && keyword != "join") {
      continue;
    }
    if (k + 1 < tokens.size() && tokens[k + 1].Kind == TSqlToken::Punct && tokens[k + 1].Text == ".") continue;
    if (t.Kind == TSqlToken::Word && FoldName(t.Text).rfind("pg_", 0) == 0) continue;
    // A quoted name that is folded already names what it says.
    if (t.Kind == TSqlToken::Quoted && FoldName(t.Text) == t.Text) continue;
    names.push_back(&t);
  }
  return names;
}

bool ParseAddPrimaryKey(const std::vector<TSqlToken>& tokens, std::string& table, std::vector<std::string>& columns) {
  size_t k = 0;
  auto word = [&](const char* w) {
    if (k < tokens.size() && tokens[k].Kind == TSqlToken::Word && FoldName(tokens[k].Text) == w) {
      ++k;
      return true;
    }
    return false;
  };
  auto punct = [&](char p) {
    if (k < tokens.size() && tokens[k].Kind == TSqlToken::Punct && tokens[k].Text[0] == p) {
      ++k;
      return true;
    }
    return false;
  };
  auto name = [&](std::string& out) {
    if (k < tokens.size() && (tokens[k].Kind == TSqlToken::Word || tokens[k].Kind == TSqlToken::Quoted)) {
      out = tokens[k++].Text;
      return true;
    }
    return false;
  };
  if (!word("alter") || !word("table")) return false;
  word("only");
  if (!name(table) || !word("add")) return false;
  std::string constraint;
  if (word("constraint") && !name(constraint)) return false;
  if (!word("primary") || !word("key") || !punct('(')) return false;
  columns.clear();
  do {
    std::string column;
    if (!name(column)) return false;
    columns.push_back(column);
  } while (punct(','));
  if (!punct(')')) return false;
  punct(';');
  return k == tokens.size();
}

bool TPgAddPrimaryKey::Step() {
  fConn.AddPrimaryKey(fTable, fColumns, fSQL);
  return false;
}

TPgStatement::TPgStatement(TPgConnection& conn, const std::string& sql, const std::string& text) : fConn(conn) {
  fSQL = sql;
  int count = 0;
  fText = Renumber(text, count);
  fChangesData = ChangesData(sql);
  fChangesCatalog = ChangesCatalog(sql);
  PrepareOnServer();
}

void TPgStatement::PrepareOnServer() {
  fConn.EnsureConnected(fSQL);
  PGconn* pg = fConn.Handle();
  bool savepoint = fConn.InOpenTransaction() && PQtransactionStatus(pg) == PQTRANS_INTRANS;
  // A statement that does not compile must not spoil the open transaction.
  if (savepoint) fConn.Savepoint();
  fName = fConn.NextStatementName();
  PGresult* r = PQprepare(pg, fName.c_str(), fText.c_str(), 0, nullptr);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    std::string state;
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
    if (savepoint) fConn.UndoToSavepoint();
    if (state.empty() || state.rfind("08", 0) == 0) fConn.Fail(r, fSQL);
    std::string message = PQresultErrorMessage(r);
    PQclear(r);
    DBIResult code = CodeOfState(state);
    if (code == DBIERR_QRYEXEC) code = DBIERR_QRYSYNTAX;
    Raise(code, message, state, fSQL);
  }
  PQclear(r);
  r = PQdescribePrepared(pg, fName.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    if (savepoint) fConn.UndoToSavepoint();
    fConn.Fail(r, fSQL);
  }
  if (savepoint) fConn.ReleaseSavepoint();
  fGeneration = fConn.Generation();
  int np = PQnparams(r);
  fParamTypes.resize(static_cast<size_t>(np));
  for (int i = 0; i < np; ++i) fParamTypes[static_cast<size_t>(i)] = PQparamtype(r, i);
  fValues.resize(fParamTypes.size());
  fFormats.resize(fParamTypes.size());
  fColumns.clear();
  for (int c = 0; c < PQnfields(r); ++c) {
    TColumn col;
    col.Name = PQfname(r, c);
    col.Type = PQftype(r, c);
    col.TypeMod = PQfmod(r, c);
    col.Table = PQftable(r, c);
    col.TableColumn = PQftablecol(r, c);
    fColumns.push_back(std::move(col));
  }
  PQclear(r);
}

TPgStatement::~TPgStatement() {
  Clear();
  try {
    CloseServerCursor();
    fConn.Deallocate(fName, fGeneration);
  } catch (...) {
  }
}

void TPgStatement::Bind(int index, const TDbValue& value) {
  if (index < 1 || index > ParamCount())
    Raise(DBIERR_INVALIDPARAM, "Cannot bind parameter " + std::to_string(index), "", fSQL);
  if (fState != stIdle) Reset();
  auto i = static_cast<size_t>(index - 1);
  if (value.IsNull()) {
    fValues[i].reset();
    fFormats[i] = 0;
    return;
  }
  bool binary = false;
  fValues[i] = ParamText(value, fParamTypes[i], binary);
  fFormats[i] = binary ? 1 : 0;
}

bool TPgStatement::Step() {
  if (fState == stDone) Reset();
  if (fState == stIdle) {
    if (fGeneration != fConn.Generation() || !fConn.Usable()) {
      fConn.EnsureConnected(fSQL);
      if (fGeneration != fConn.Generation()) PrepareOnServer();
    }
    Execute();
    fState = stRows;
  }
  if (++fRow < fRows) return true;
  if (!fCursorName.empty() && fRows == fBatch) {
    // The next batch of a server cursor.
    FetchBatch();
    if (++fRow < fRows) return true;
  }
  Clear();
  CloseServerCursor();
  fState = stDone;
  return false;
}

// Runs the statement with its parameters: at once, or as a server cursor
// whose first batch is read.
void TPgStatement::Execute() {
  PGconn* pg = fConn.Handle();
  std::vector<const char*> values(fValues.size());
  std::vector<int> lengths(fValues.size());
  for (size_t i = 0; i < fValues.size(); ++i) {
    values[i] = fValues[i] ? fValues[i]->data() : nullptr;
    lengths[i] = fValues[i] ? static_cast<int>(fValues[i]->size()) : 0;
  }
  int n = static_cast<int>(values.size());
  bool savepoint = fChangesData && fConn.InOpenTransaction() && PQtransactionStatus(pg) == PQTRANS_INTRANS;
  if (savepoint) fConn.Savepoint();
  if (fBatch > 0) {
    // Held past the end of the statement's own transaction: the server keeps
    // the rows, the client reads them a batch at a time.
    std::string cursor = fName + "c";
    fResult = PQexecParams(pg, ("DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + fText).c_str(), n,
                           fParamTypes.data(), values.data(), lengths.data(), fFormats.data(), 0);
    if (PQresultStatus(fResult) == PGRES_COMMAND_OK) {
      fCursorName = cursor;
      fCursorGeneration = fConn.Generation();
    }
  } else {
    fResult = PQexecPrepared(pg, fName.c_str(), n, values.data(), lengths.data(), fFormats.data(), 0);
  }
  auto status = PQresultStatus(fResult);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    PGresult* r = fResult;
    fResult = nullptr;
    fState = stDone;
    if (status == PGRES_EMPTY_QUERY) {
      PQclear(r);
      if (savepoint) fConn.ReleaseSavepoint();
      Raise(DBIERR_QRYSYNTAX, "No SQL statement available", "", fSQL);
    }
    if (savepoint) fConn.UndoToSavepoint();
    fConn.Fail(r, fSQL);
  }
  if (savepoint) fConn.ReleaseSavepoint();
  if (fChangesCatalog) fConn.CatalogChanged();
  const char* changed = PQcmdTuples(fResult);
  fChanges = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
  fRows = PQntuples(fResult);
  fRow = -1;
  if (!fCursorName.empty()) FetchBatch();
}

void TPgStatement::CloseServerCursor() {
  if (fCursorName.empty()) return;
  if (fConn.Usable() && fCursorGeneration == fConn.Generation())
    PQclear(PQexec(fConn.Handle(), ("CLOSE " + fCursorName).c_str()));
  fCursorName.clear();
}

void TPgStatement::FetchBatch() {
  Clear();
  std::string sql = "FETCH " + std::to_string(fBatch) + " FROM " + fCursorName;
  fResult = PQexec(fConn.Handle(), sql.c_str());
  if (PQresultStatus(fResult) != PGRES_TUPLES_OK) {
    PGresult* r = fResult;
    fResult = nullptr;
    fCursorName.clear();
    fState = stDone;
    fConn.Fail(r, fSQL);
  }
  fRows = PQntuples(fResult);
  fRow = -1;
}

std::string TPgStatement::ColumnName(int column) const {
  const TColumn& c = fColumns[static_cast<size_t>(column)];
  // A column read from a table has the name it was written with.
  if (const TPgTable* t = fConn.TableById(c.Table)) {
    for (size_t i = 0; i < t->AttNums.size(); ++i)
      if (t->AttNums[i] == c.TableColumn && FoldName(t->Desc.Columns[i].Name) == c.Name) return t->Desc.Columns[i].Name;
  }
  return c.Name;
}

std::string TPgStatement::ColumnDeclType(int column) const {
  const TColumn& c = fColumns[static_cast<size_t>(column)];
  if (const TPgTable* t = fConn.TableById(c.Table)) {
    for (size_t i = 0; i < t->AttNums.size(); ++i)
      if (t->AttNums[i] == c.TableColumn) {
        auto& d = t->Desc.Columns[i];
        return SqlTypeOfField(d.Type, d.Size, d.Precision);
      }
  }
  int32_t size = 0, precision = 0;
  TFieldType type = FieldTypeOfServer(c.Type, c.TypeMod, size, precision);
  if (type == ftMemo && c.Table == 0) {
    type = ftString;  // computed text
    size = 255;
  }
  return SqlTypeOfField(type, size, precision);
}

std::string TPgStatement::ColumnTable(int column) const {
  const TPgTable* t = fConn.TableById(fColumns[static_cast<size_t>(column)].Table);
  return t ? t->Desc.Name : std::string();
}

class TPgDriver final : public TDbDriver {
public:
  const std::string& Name() const override {
    static const std::string name = PostgreSQLDriverName;
    return name;
  }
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

const TDbDriverRegistration kRegistration(std::make_unique<TPgDriver>());

}  // namespace

}  // namespace plat
