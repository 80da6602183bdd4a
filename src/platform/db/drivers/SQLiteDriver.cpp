// The STANDARD driver on the embedded SQL engine (see SQLiteDriver.h for the
// stored form). Maps the engine's result codes to DBIERR_ codes, keeps the
// table type rules (which indexes a Paradox, dBase or ASCII table may have)
// and provides the cross-process table locks.
#include "platform/db/drivers/SQLiteDriver.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/core/Text.h"
#include "platform/db/DBErrors.h"

namespace plat {

namespace {

std::string Upper(std::string s) {
  // The unsigned char cast keeps bytes above 127 out of toupper's undefined negative range.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Pairs a field type with the declared column type used for it.
struct TTypeName {
  TFieldType Type;
  const char* Name;
};

// The first name of a type is the one new tables get. BCD columns are made
// as "DECIMAL BLOB": the engine then keeps each value as it is bound, so a
// value that a double cannot hold (bound as its exact decimal text) is not
// turned into a float; plain "DECIMAL" columns of older tables still read.
const TTypeName kTypeNames[] = {
    {ftBCD, "DECIMAL BLOB"},
    {ftString, "VARCHAR"},        {ftSmallint, "SMALLINT"},      {ftInteger, "INTEGER"},
    {ftWord, "WORD INTEGER"},     {ftBoolean, "BOOLEAN"},        {ftFloat, "FLOAT"},
    {ftCurrency, "MONEY REAL"},   {ftBCD, "DECIMAL"},            {ftDate, "DATE"},
    {ftTime, "TIME"},             {ftDateTime, "TIMESTAMP"},     {ftBytes, "BYTES BLOB"},
    {ftVarBytes, "VARBYTES BLOB"}, {ftAutoInc, "AUTOINC INTEGER"}, {ftBlob, "BLOB"},
    {ftMemo, "MEMO TEXT"},        {ftGraphic, "GRAPHIC BLOB"},   {ftFmtMemo, "FMTMEMO BLOB"},
    {ftParadoxOle, "PDOXOLE BLOB"}, {ftDBaseOle, "DBASEOLE BLOB"}, {ftTypedBinary, "TYPEDBINARY BLOB"},
};

DBIResult MapResult(int extended, const std::string& message) {
  // The low eight bits of an extended code are its primary code; constraint subcodes are then
  // compared whole.
  switch (extended & 0xFF) {
    case SQLITE_CONSTRAINT:
      if (extended == SQLITE_CONSTRAINT_NOTNULL) return DBIERR_REQDERR;
      if (extended == SQLITE_CONSTRAINT_FOREIGNKEY) return DBIERR_FOREIGNKEYERR;
      return DBIERR_KEYVIOL;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DBIERR_LOCKED;
    case SQLITE_READONLY: return DBIERR_READONLYDB;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return DBIERR_DATACORRUPT;
    case SQLITE_IOERR:
    case SQLITE_FULL: return DBIERR_IO;
    case SQLITE_NOMEM: return DBIERR_NOMEMORY;
    case SQLITE_CANTOPEN: return DBIERR_CANTOPENDB;
    default:
      // Other errors are recognised by the start of the engine's message text.
      if (message.rfind("no such table", 0) == 0) return DBIERR_NOSUCHTABLE;
      if (message.rfind("no such column", 0) == 0) return DBIERR_NOSUCHFIELD;
      return DBIERR_QRYEXEC;
  }
}

[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, const std::string& what, const std::string& sql) {
  // Without a connection there is no last error to ask for, so rc itself supplies the code and a
  // generic message.
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  std::string engine = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  DBIResult code = MapResult(extended, engine);
  std::string message = what.empty() ? engine : what + ": " + engine;
  if (!sql.empty()) message += "\nSQL: " + sql;
  throw EDBEngineError(code, message, extended);
}

class TSqliteDialect final : public TSqlDialect {
public:
  std::string RowIdColumn() const override { return "\"$rowid\""; }
  std::string NoCase(const std::string& expr) const override { return expr + " COLLATE NOCASE"; }
  // LIKE folds ASCII case here; a case-sensitive prefix also compares the
  // leading characters exactly.
  std::string PrefixMatch(const std::string& expr, const std::string& prefix, bool noCase,
                          std::vector<TDbValue>& binds) const override {
    // The binds must be pushed in placeholder order: pattern, length, then prefix. For prefix
    // "Ab", case-sensitive, the binds are "Ab%", 2 and "Ab". The character count from Utf8Length
    // is used because substr counts characters, not bytes.
    binds.push_back(TDbValue::Text(LikeLiteral(prefix) + "%"));
    if (noCase) return expr + " LIKE ? ESCAPE '\\'";
    binds.push_back(TDbValue::Integer(Utf8Length(prefix)));
    binds.push_back(TDbValue::Text(prefix));
    return "(" + expr + " LIKE ? ESCAPE '\\' AND substr(" + expr + ", 1, ?) = ?)";
  }
};

class TSqliteStatement final : public TDbStatement {
public:
  TSqliteStatement(sqlite3* db, const std::string& sql) : fDb(db) {
    fSQL = sql;
    const char* tail = nullptr;
    // PERSISTENT hints to the engine that the statement will be reused many times.
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &fStmt,
                                &tail);
    if (rc != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(db);
      int extended = sqlite3_extended_errcode(db);
      DBIResult code = MapResult(extended, msg);
      // A failed prepare concerns the statement text, so the generic execution error is reported
      // as a syntax error.
      if (code == DBIERR_QRYEXEC) code = DBIERR_QRYSYNTAX;
      throw EDBEngineError(code, msg + "\nSQL: " + sql, extended);
    }
    // The engine yields no statement for text that is empty or only comments.
    if (fStmt == nullptr) throw EDBEngineError(DBIERR_QRYSYNTAX, "No SQL statement available\nSQL: " + sql);
    while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
    // Only whitespace or text starting with ';' may follow the first statement; any other
    // remainder means a second statement, which would otherwise be silently skipped.
    if (tail && *tail && *tail != ';') {
      sqlite3_finalize(fStmt);
      fStmt = nullptr;
      throw EDBEngineError(DBIERR_QRYSYNTAX, "Only one SQL statement can be run at a time\nSQL: " + sql);
    }
  }
  ~TSqliteStatement() override { sqlite3_finalize(fStmt); }

  int ParamCount() const override { return sqlite3_bind_parameter_count(fStmt); }
  void Bind(int index, const TDbValue& v) override {
    // The engine refuses new bindings on a statement that has been stepped and not reset.
    // Resetting keeps the earlier bindings, so only the changed parameter needs binding again.
    if (fDone || sqlite3_stmt_busy(fStmt)) {
      sqlite3_reset(fStmt);
      fDone = false;
    }
    int rc = SQLITE_OK;
    switch (v.Kind) {
      case dvNull: rc = sqlite3_bind_null(fStmt, index); break;
      case dvInteger: rc = sqlite3_bind_int64(fStmt, index, v.Int); break;
      case dvFloat: rc = sqlite3_bind_double(fStmt, index, v.Float); break;
      case dvText:
        // SQLITE_TRANSIENT makes the engine copy the bytes, so v may go away right after the call.
        rc = sqlite3_bind_text64(fStmt, index, v.Bytes.data(), v.Bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      case dvBlob: rc = sqlite3_bind_blob64(fStmt, index, v.Bytes.data(), v.Bytes.size(), SQLITE_TRANSIENT); break;
    }
    if (rc != SQLITE_OK) RaiseSqlite(fDb, rc, "Cannot bind parameter " + std::to_string(index), fSQL);
  }
  bool Step() override {
    // After a finished run or an error, the next Step starts the statement over with its current
    // bindings.
    if (fDone) {
      sqlite3_reset(fStmt);
      fDone = false;
    }
    int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW) return true;
    fDone = true;
    if (rc == SQLITE_DONE) {
      // The change count is taken only when a run completes, so RowsAffected reports the last
      // finished run.
      fChanges = sqlite3_changes64(fDb);
      return false;
    }
    // The code and message are read before the reset, which could otherwise replace them.
    int extended = sqlite3_extended_errcode(fDb);
    std::string msg = sqlite3_errmsg(fDb);
    sqlite3_reset(fStmt);
    throw EDBEngineError(MapResult(extended, msg), msg + "\nSQL: " + fSQL, extended);
  }
  void Reset() override {
    sqlite3_reset(fStmt);
    fDone = false;
  }
  int ColumnCount() const override { return sqlite3_column_count(fStmt); }
  std::string ColumnName(int c) const override {
    const char* n = sqlite3_column_name(fStmt, c);
    return n ? n : "";
  }
  std::string ColumnDeclType(int c) const override {
    const char* n = sqlite3_column_decltype(fStmt, c);
    return n ? n : "";
  }
  std::string ColumnTable(int c) const override {
    const char* n = sqlite3_column_table_name(fStmt, c);
    return n ? n : "";
  }
  TDbValue Column(int c) const override {
    switch (sqlite3_column_type(fStmt, c)) {
      case SQLITE_INTEGER: return TDbValue::Integer(sqlite3_column_int64(fStmt, c));
      case SQLITE_FLOAT: return TDbValue::Real(sqlite3_column_double(fStmt, c));
      case SQLITE_TEXT: {
        // The text is fetched before its byte count, in the order the engine's documentation
        // requires, and an empty value's null pointer becomes "".
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, c));
        return TDbValue::Text(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(fStmt, c))));
      }
      case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_column_blob(fStmt, c));
        return TDbValue::Blob(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(fStmt, c))));
      }
      default: return TDbValue();
    }
  }
  int64_t ColumnInt(int c) const override { return sqlite3_column_int64(fStmt, c); }
  int64_t RowsAffected() const override { return fChanges; }

private:
  sqlite3* fDb;
  sqlite3_stmt* fStmt = nullptr;
  // True once a run has ended, by completion or error, so the next Bind or Step resets first.
  bool fDone = false;
  int64_t fChanges = 0;
};

class TSqliteConnection final : public TDbConnection {
public:
  TSqliteConnection(const std::string& directory, int busyTimeout, bool readOnly) : fDirectory(directory) {
    struct stat st;
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw EDBEngineError(DBIERR_NOSUCHDIRECTORY, "Directory does not exist: " + directory);
    fFile = directory + "/" + StandardDataFileName;
    // NOMUTEX leaves the engine's per-connection locking out, so one connection must not be used
    // by two threads at once.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(fFile.c_str(), &fDb, flags, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = fDb ? sqlite3_errmsg(fDb) : sqlite3_errstr(rc);
      sqlite3_close_v2(fDb);
      fDb = nullptr;
      throw EDBEngineError(DBIERR_CANTOPENDB, "Cannot open the database file " + fFile + ": " + msg, rc);
    }
    // Extended codes are turned on so MapResult can tell NOT NULL and foreign key failures from
    // other constraint errors.
    sqlite3_extended_result_codes(fDb, 1);
    sqlite3_busy_timeout(fDb, busyTimeout);
    try {
      // WAL is set only when writable, since changing the journal mode writes to the file.
      if (!readOnly) Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=NORMAL");
      // Reading the schema proves the file is a database (and not some other file).
      Execute("SELECT count(*) FROM sqlite_master");
    } catch (...) {
      // The destructor does not run when a constructor throws, so the handle is closed here.
      sqlite3_close_v2(fDb);
      fDb = nullptr;
      throw;
    }
  }
  ~TSqliteConnection() override {
    // The cached statement is finalized before its connection is closed.
    fSchemaStmt.reset();
    // Closing each descriptor drops the table lock taken through it.
    for (auto& [name, fd] : fLocks) ::close(fd);
    if (fDb) sqlite3_close_v2(fDb);
  }

  const std::string& DriverName() const override {
    static const std::string name = StandardDriverName;
    return name;
  }
  bool IsSQLBased() const override { return false; }
  const TSqlDialect& Dialect() const override { return fDialect; }
  std::string Location() const override { return fDirectory; }

  std::unique_ptr<TDbStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TSqliteStatement>(fDb, sql);
  }
  int64_t LastInsertRowId() override { return sqlite3_last_insert_rowid(fDb); }

  void StartTransaction(TTransIsolation) override {
    if (InTransaction())
      throw EDBEngineError(DBIERR_ACTIVETRAN, "A transaction is already active on the database " + fDirectory);
    // IMMEDIATE takes the write lock at the start, so other writers wait under the busy timeout
    // then instead of failing midway. The isolation argument is not used.
    Execute("BEGIN IMMEDIATE");
  }
  void Commit() override {
    if (!InTransaction())
      throw EDBEngineError(DBIERR_NOACTIVETRAN, "No transaction is active on the database " + fDirectory);
    Execute("COMMIT");
  }
  void Rollback() override {
    if (!InTransaction())
      throw EDBEngineError(DBIERR_NOACTIVETRAN, "No transaction is active on the database " + fDirectory);
    Execute("ROLLBACK");
    if (OnRollback) OnRollback();
  }
  // The engine leaves autocommit mode only while a transaction is open.
  bool InTransaction() const override { return sqlite3_get_autocommit(fDb) == 0; }

  std::vector<std::string> TableNames() override {
    std::vector<std::string> names;
    // The escaped underscore matches a literal '_', hiding only the engine's own sqlite_ tables.
    auto stmt = Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                        "ORDER BY name");
    while (stmt->Step()) names.push_back(stmt->Column(0).Bytes);
    return names;
  }

  bool DescribeTable(const std::string& name, TTableDesc& desc) override {
    // Descriptions are kept until the schema changes (here or in another
    // process): opening a table then reads no catalogue.
    if (!fSchemaStmt) fSchemaStmt = Prepare("PRAGMA schema_version");
    // schema_version changes with every schema change in any process on this file, so a different
    // value makes every cached description stale.
    int64_t version = fSchemaStmt->Step() ? fSchemaStmt->ColumnInt(0) : -1;
    // Resetting ends the read so the statement holds no lock between calls.
    fSchemaStmt->Reset();
    if (version != fDescVersion) {
      fDescCache.clear();
      fDescVersion = version;
    }
    // Keys are lower-cased, matching the case-insensitive lookup in ReadTable.
    auto cached = fDescCache.find(Lower(name));
    if (cached != fDescCache.end()) {
      desc = cached->second;
      return true;
    }
    if (!ReadTable(name, desc)) return false;
    fDescCache[Lower(name)] = desc;
    return true;
  }

  bool ReadTable(const std::string& name, TTableDesc& desc) {
    // The stored name, with the case it was created with.
    auto find = Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
    find->Bind(1, TDbValue::Text(name));
    if (!find->Step()) return false;
    desc = TTableDesc();
    desc.Name = find->Column(0).Bytes;
    desc.Type = TableTypeOfName(desc.Name);
    // Table names without a known extension are treated as Paradox tables.
    if (desc.Type == ttDefault) desc.Type = ttParadox;
    auto q = fDialect.QuoteIdent(desc.Name);
    // Maps the engine's column ids to positions in desc.Columns; the hidden $rowid gets -1. For
    // columns ($rowid, A, B), the map is {-1, 0, 1}.
    std::vector<int> cidToColumn;
    {
      auto info = Prepare("PRAGMA table_info(" + q + ")");
      while (info->Step()) {
        std::string colName = info->Column(1).Bytes;
        cidToColumn.push_back(-1);
        if (colName == "$rowid") continue;
        TColumnDesc c;
        c.Name = colName;
        c.Type = FieldTypeOfSql(info->Column(2).Bytes, c.Size, c.Precision);
        c.Required = info->Column(3).Int != 0;
        cidToColumn.back() = static_cast<int>(desc.Columns.size());
        desc.Columns.push_back(c);
      }
    }
    // Indexes made by this driver are named "<table>$<index>", and the primary index has nothing
    // after the '$'. Indexes without the prefix are skipped.
    std::string prefix = Lower(desc.Name) + "$";
    std::vector<std::pair<std::string, bool>> indexNames;
    {
      auto list = Prepare("PRAGMA index_list(" + q + ")");
      while (list->Step()) {
        std::string sqlName = list->Column(1).Bytes;
        if (Lower(sqlName).rfind(prefix, 0) != 0) continue;
        indexNames.emplace_back(sqlName, list->Column(2).Int != 0);
      }
    }
    for (auto& [sqlName, unique] : indexNames) {
      TIndexDesc ix;
      ix.Name = sqlName.substr(prefix.size());
      if (unique) ix.Options.Include(ixUnique);
      if (ix.Name.empty()) ix.Options.Include(ixPrimary);
      auto info = Prepare("PRAGMA index_xinfo(" + fDialect.QuoteIdent(sqlName) + ")");
      bool first = true;
      while (info->Step()) {
        // index_xinfo column 5 marks key columns, column 1 is the column id, column 3 the
        // descending flag and column 4 the collation.
        if (info->Column(5).Int == 0) continue;  // the row id that ends every index
        int cid = static_cast<int>(info->Column(1).Int);
        if (cid < 0 || cid >= static_cast<int>(cidToColumn.size()) || cidToColumn[static_cast<size_t>(cid)] < 0)
          continue;
        ix.Columns.push_back(cidToColumn[static_cast<size_t>(cid)]);
        // Descending and NOCASE are read from the first key column only, since AddIndexTo applies
        // them to every column alike.
        if (first) {
          if (info->Column(3).Int != 0) ix.Options.Include(ixDescending);
          if (SameText(info->Column(4).Bytes, "NOCASE")) ix.Options.Include(ixCaseInsensitive);
          first = false;
        }
      }
      desc.Indexes.push_back(std::move(ix));
    }
    // The primary index first, then the others by name.
    std::stable_sort(desc.Indexes.begin(), desc.Indexes.end(), [](const TIndexDesc& a, const TIndexDesc& b) {
      bool pa = a.Options.Contains(ixPrimary), pb = b.Options.Contains(ixPrimary);
      if (pa != pb) return pa;
      return Lower(a.Name) < Lower(b.Name);
    });
    return true;
  }

  void CreateTable(const TTableDesc& desc) override {
    CheckTableName(desc.Name);
    TTableDesc probe;
    if (DescribeTable(desc.Name, probe)) throw EDBEngineError(DBIERR_TABLEEXISTS, "Table already exists: " + desc.Name);
    // Each table gets a hidden "$rowid" key, which ReadTable leaves out of the column list.
    std::string sql = "CREATE TABLE " + fDialect.QuoteIdent(desc.Name) + " (\"$rowid\" INTEGER PRIMARY KEY AUTOINCREMENT";
    CheckNewFields(desc);
    for (auto& c : desc.Columns) {
      sql += ", " + fDialect.QuoteIdent(c.Name) + " " + SqlTypeOfField(c.Type, c.Size, c.Precision);
      if (c.Required) sql += " NOT NULL";
    }
    sql += ")";
    // The savepoint makes the table and all its indexes appear together: if any index fails, the
    // destructor rolls the whole creation back.
    Savepoint sp(*this);
    Execute(sql);
    TTableDesc created;
    // The description is read back from the engine, so index column numbers resolve against the
    // stored columns.
    DescribeTable(desc.Name, created);
    for (auto& ix : desc.Indexes) AddIndexTo(created, ix);
    sp.Release();
  }

  void DeleteTable(const std::string& name) override {
    TTableDesc desc;
    // The lookup is case-insensitive; the DROP uses the name as stored.
    if (!DescribeTable(name, desc)) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
    Execute("DROP TABLE " + fDialect.QuoteIdent(desc.Name));
  }

  void EmptyTable(const std::string& name) override {
    TTableDesc desc;
    if (!DescribeTable(name, desc)) throw EDBEngineError(DBIERR_NOSUCHTABLE, "Table does not exist: " + name);
    Execute("DELETE FROM " + fDialect.QuoteIdent(desc.Name));
  }

  void AddIndex(const TTableDesc& table, const TIndexDesc& index) override { AddIndexTo(table, index); }

  void DeleteIndex(const TTableDesc& table, const std::string& indexName) override {
    const TIndexDesc* ix = table.FindIndex(indexName);
    if (ix == nullptr)
      throw EDBEngineError(DBIERR_NOSUCHINDEX, "Index does not exist: " + (indexName.empty() ? "(primary)" : indexName) +
                                                   " (table " + table.Name + ")");
    // An empty name finds the primary index, whose engine name is "<table>$".
    Execute("DROP INDEX " + fDialect.QuoteIdent(table.Name + "$" + ix->Name));
  }

  bool LockTable(const std::string& name, bool exclusive) override {
    std::string path = fDirectory + "/" + StandardLockFileName;
    // A fresh descriptor per lock gives each lock its own open file description. The lock lasts
    // until that descriptor is closed, independent of the connection's other locks.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw EDBEngineError(DBIERR_IO, "Cannot open the lock file " + path + ": " + std::strerror(errno));
    struct flock lk;
    std::memset(&lk, 0, sizeof lk);
    lk.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    lk.l_whence = SEEK_SET;
    // Each table locks one byte at an offset hashed from its lower-case name; names with the same
    // hash share a byte and so lock each other.
    lk.l_start = static_cast<off_t>(LockOffset(name));
    lk.l_len = 1;
    // F_OFD_SETLK does not wait: a conflicting lock reports EAGAIN or EACCES, returned as false.
    if (::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
      int err = errno;
      ::close(fd);
      if (err == EAGAIN || err == EACCES) return false;
      throw EDBEngineError(DBIERR_IO, "Cannot lock table " + name + ": " + std::strerror(err));
    }
    // A multimap, so locking one table twice keeps both descriptors; each UnlockTable closes one.
    fLocks.emplace(Lower(name), fd);
    return true;
  }
  void UnlockTable(const std::string& name) override {
    auto it = fLocks.find(Lower(name));
    if (it == fLocks.end()) return;
    ::close(it->second);
    fLocks.erase(it);
  }

  void SaveChanges() override {
    if (InTransaction()) return;
    // A passive checkpoint copies what it can from the write-ahead log into the database file
    // without waiting on readers or writers.
    sqlite3_wal_checkpoint_v2(fDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

private:
  // A savepoint that rolls back unless released, so catalog changes made of
  // several statements happen whole or not at all.
  class Savepoint {
  public:
    explicit Savepoint(TSqliteConnection& c) : fConn(c) { fConn.Execute("SAVEPOINT kiv_catalog"); }
    ~Savepoint() {
      if (fOpen) {
        try {
          // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released as
          // well. Errors are swallowed because the destructor may run while an exception unwinds.
          fConn.Execute("ROLLBACK TO kiv_catalog");
          fConn.Execute("RELEASE kiv_catalog");
        } catch (...) {
        }
      }
    }
    void Release() {
      fConn.Execute("RELEASE kiv_catalog");
      fOpen = false;
    }

  private:
    TSqliteConnection& fConn;
    bool fOpen = true;
  };

  static uint64_t LockOffset(const std::string& name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a of the lower-case name
    for (char c : Lower(name)) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    // The result lies in 1 to 2^40, so byte 0 of the lock file is never used by a table.
    return 1 + (h % (uint64_t{1} << 40));
  }

  void CheckTableName(const std::string& name) {
    // '$' is reserved as the separator in index names, and the sqlite_ prefix is reserved by the
    // engine.
    if (name.empty() || name.find('/') != std::string::npos || name.find('$') != std::string::npos ||
        Lower(name).rfind("sqlite_", 0) == 0)
      throw EDBEngineError(DBIERR_INVALIDTABLENAME, "Invalid table name: " + name);
  }

  void AddIndexTo(const TTableDesc& table, const TIndexDesc& index) {
    auto fail = [&](DBIResult code, const std::string& why) {
      throw EDBEngineError(code, why + " (index " + (index.Name.empty() ? std::string("(primary)") : index.Name) +
                                     ", table " + table.Name + ")");
    };
    if (index.Options.Contains(ixExpression))
      fail(DBIERR_NOTSUPPORTED, "Expression indexes are not supported by the STANDARD driver");
    bool primary = CheckNewIndex(table, index);
    // The primary index is also created unique.
    bool unique = primary || index.Options.Contains(ixUnique);
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                      fDialect.QuoteIdent(table.Name + "$" + index.Name) + " ON " + fDialect.QuoteIdent(table.Name) +
                      " (";
    for (size_t i = 0; i < index.Columns.size(); ++i) {
      if (i) sql += ", ";
      // Index columns are positions in table.Columns, which is why CreateTable passes the
      // description read back after creating the table.
      sql += fDialect.QuoteIdent(table.Columns[static_cast<size_t>(index.Columns[i])].Name);
      if (index.Options.Contains(ixCaseInsensitive)) sql += " COLLATE NOCASE";
      if (index.Options.Contains(ixDescending)) sql += " DESC";
    }
    sql += ")";
    try {
      Execute(sql);
    } catch (EDBEngineError& e) {
      // Duplicate rows fail the CREATE UNIQUE INDEX with a constraint error; this rethrows it with
      // the index and table named.
      if (e.ErrorCode() == DBIERR_KEYVIOL)
        fail(DBIERR_KEYVIOL, "Key violation: the table holds duplicate keys for a unique index");
      throw;
    }
  }

  std::string fDirectory;
  std::string fFile;
  sqlite3* fDb = nullptr;
  TSqliteDialect fDialect;
  // Lower-case table name to the descriptor holding that table's lock.
  std::multimap<std::string, int> fLocks;
  std::unique_ptr<TDbStatement> fSchemaStmt;
  int64_t fDescVersion = -1;
  // Table descriptions by lower-case name, valid only while the schema version equals
  // fDescVersion.
  std::map<std::string, TTableDesc> fDescCache;
};

class TSqliteDriver final : public TDbDriver {
public:
  const std::string& Name() const override {
    static const std::string name = StandardDriverName;
    return name;
  }
  TDbParams DefaultParams() const override {
    TDbParams p;
    p.Items = {{"PATH", ""}, {"DEFAULT DRIVER", "PARADOX"}, {"ENABLE BCD", "FALSE"}, {"BUSY TIMEOUT", "10000"}};
    return p;
  }
  std::unique_ptr<TDbConnection> Connect(const TDbParams& params) override {
    std::string path = params.Value("PATH");
    if (path.empty()) path = ".";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    int timeout = 10000;
    std::string t = params.Value("BUSY TIMEOUT");
    if (!t.empty()) {
      try {
        // stoi accepts a leading number, so "500ms" gives 500; only text with no leading number is
        // refused.
        timeout = std::stoi(t);
      } catch (...) {
        throw EDBEngineError(DBIERR_INVALIDCONFIG, "Invalid BUSY TIMEOUT parameter: " + t);
      }
    }
    // READ ONLY is read here but has no entry in DefaultParams; anything but "TRUE", in any case,
    // opens for writing.
    bool readOnly = SameText(params.Value("READ ONLY"), "TRUE");
    return std::make_unique<TSqliteConnection>(path, timeout, readOnly);
  }
};

}  // namespace

std::string SqlTypeOfField(TFieldType type, int32_t size, int32_t precision) {
  for (auto& t : kTypeNames)
    if (t.Type == type) {
      std::string n = t.Name;
      // Sizes are written only for these types. A BCD with precision 0 and size 2 gives "DECIMAL
      // BLOB(32,2)", the first and so new-table name for ftBCD.
      if (type == ftString || type == ftBytes || type == ftVarBytes) n += "(" + std::to_string(size) + ")";
      if (type == ftBCD) n += "(" + std::to_string(precision > 0 ? precision : 32) + "," + std::to_string(size) + ")";
      return n;
    }
  return "BLOB";
}

TFieldType FieldTypeOfSql(const std::string& declType, int32_t& size, int32_t& precision) {
  size = 0;
  precision = 0;
  std::string d = Upper(declType);
  std::string base = d, args;
  auto open = d.find('(');
  if (open != std::string::npos) {
    base = d.substr(0, open);
    auto close = d.find(')', open);
    // For "DECIMAL BLOB(18, 4)" the base is "DECIMAL BLOB" and args "18, 4"; stol skips the space,
    // giving precision 18 and size 4.
    args = d.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  auto num = [](const std::string& s) {
    try {
      return static_cast<int32_t>(std::stol(s));
    } catch (...) {
      return int32_t{0};
    }
  };
  // Both "DECIMAL BLOB" and the older "DECIMAL" match ftBCD here.
  for (auto& t : kTypeNames)
    if (base == t.Name) {
      if (t.Type == ftString || t.Type == ftBytes || t.Type == ftVarBytes) size = num(args);
      if (t.Type == ftBCD) {
        auto comma = args.find(',');
        precision = num(args.substr(0, comma));
        size = comma == std::string::npos ? 0 : num(args.substr(comma + 1));
      }
      return t.Type;
    }
  // Columns made by other programs: by the engine's affinity rules.
  if (d.find("INT") != std::string::npos) return ftInteger;
  if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos) {
    size = num(args);
    // A declared length outside 1 to 255, or none, is read as 255.
    if (size <= 0 || size > 255) size = 255;
    return ftString;
  }
  if (d.find("TEXT") != std::string::npos) return ftMemo;
  // A column with no declared type reads as a blob.
  if (d.find("BLOB") != std::string::npos || d.empty()) return ftBlob;
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
      d.find("DOUB") != std::string::npos)
    return ftFloat;
  if (d.find("BOOL") != std::string::npos) return ftBoolean;
  return ftFloat;
}

TTableType TableTypeOfName(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return ttDefault;
  // The extension after the last dot is compared without regard to case, so "Parts.DB" is a
  // Paradox table.
  std::string ext = Lower(name.substr(dot));
  if (ext == ".db") return ttParadox;
  if (ext == ".dbf") return ttDBase;
  if (ext == ".txt") return ttASCII;
  return ttDefault;
}

std::unique_ptr<TDbDriver> CreateStandardDriver() { return std::make_unique<TSqliteDriver>(); }

namespace {
// Built during static initialisation from a fresh driver instance.
const TDbDriverRegistration kRegistration(CreateStandardDriver());
}  // namespace

}  // namespace plat
