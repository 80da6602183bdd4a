// Engine cursors: the record source under every dataset.
//
// Design note
// -----------
// A cursor walks the rows of one table in the order of one index, or the rows
// of one query result, with the classic cursor positions: before the first
// row (BOF), after the last (EOF), on a row, or on the "crack" where a row was
// deleted. A table cursor never loads the table: its position is the key of
// the row it stands on (the index fields and the row id that breaks ties),
// and moving fetches a small window of rows after or before that key with
// indexed range queries. Ranges (SetRange) and key searches (SeekKey) are
// tuples of the leading index fields, compared in index order. So opening,
// First, Last, a key search or a range change cost the same on a million rows
// as on ten; only counting rows (RecordCount, SeqNo) reads the range.
//
// Filters installed on a cursor (AddFilter) are asked for every fetched row;
// rejected rows are skipped as if they were not there. A filter may also
// come with an SQL condition that selects exactly the rows it accepts: a
// table cursor then adds the conditions of the leading filters (in priority
// order, up to the first without one) to every statement it runs, so
// filtered navigation and counting keep the keyset cost, and asks the other
// filters per row. Rows read by row id (bookmarks, written rows) are asked
// of every filter.
//
// Rows read through a cursor are cached in its window until something moves
// outside it or Refresh drops it; changes made by other cursors (or other
// processes) are seen after Refresh, or when a row is read again for Edit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/DBErrors.h"
#include "platform/db/drivers/Driver.h"

namespace plat {

class TEngineDatabase;

// The WHERE condition (starting with " AND ", or empty) that a rewrite of a
// row by Modify adds to its row id test, and the values to bind for it in
// order: `names` are the quoted column names, `types` their field types.
// The columns a rewrite of a row writes: those whose value differs from
// `original`, so that another user's change of the others is kept; every
// column when `original` is empty or nothing differs.
std::vector<size_t> ChangedColumns(const std::vector<TDbValue>& values, const std::vector<TDbValue>& original);
std::string RecordCheckCondition(const TSqlDialect& dialect, const std::vector<std::string>& names,
                                 const std::vector<TFieldType>& types, const std::vector<TDbValue>& values,
                                 const std::vector<TDbValue>& original, TUpdateMode check,
                                 std::vector<TDbValue>& binds);

// One row: its row id (0 when the source has none) and one value per column.
struct TCursorRow {
  int64_t RowId = 0;
  std::vector<TDbValue> Values;
};

// Where a cursor stands; also the content of a bookmark.
struct TCursorBookmark {
  int64_t RowId = 0;    // tables and live queries
  int64_t Ordinal = 0;  // queries: 1-based row number in the result
  bool operator==(const TCursorBookmark&) const = default;
};

// A record filter: returns whether the row belongs to the view.
using TCursorFilterFn = std::function<bool(const TCursorRow& row)>;

// A condition in the SQL of the cursor's connection, with one '?' per value
// of `Binds`, in order.
struct TSqlCondition {
  std::string Sql;
  std::vector<TDbValue> Binds;
};

// Search conditions of SeekKey (the classic keySEARCHEQ ... keySEARCHGEQ).
enum TKeySearch : uint8_t { ksEqual, ksGreater, ksGreaterEqual };

class TEngineCursor {
public:
  explicit TEngineCursor(TEngineDatabase& database);
  virtual ~TEngineCursor();
  TEngineCursor(const TEngineCursor&) = delete;
  TEngineCursor& operator=(const TEngineCursor&) = delete;

  TEngineDatabase& Database() const { return fDatabase; }
  // A number no other cursor of the process had or will have. Filter handles
  // are numbered per cursor, so a holder of handles keeps the serial of the
  // cursor that issued them and never hands them to another cursor, even one
  // made later at the same address.
  uint64_t Serial() const { return fSerial; }
  // The table name, or "" for a query result.
  virtual std::string TableName() const { return {}; }
  const std::vector<TColumnDesc>& Columns() const { return fColumns; }
  virtual bool CanModify() const { return false; }
  virtual bool BiDirectional() const { return true; }
  // The classic iSeqNums of the cursor properties: 1 when records are
  // numbered by sequence (Paradox), 0 by physical record number, 2 neither.
  virtual int SeqNumKind() const { return 2; }

  // Navigation. Next and Prior move and read; false at EOF / BOF (the cursor
  // then stands there). Current reads the row the cursor stands on; false on
  // BOF, EOF or a crack.
  virtual void SetToBegin() = 0;
  virtual void SetToEnd() = 0;
  virtual bool Next(TCursorRow& row) = 0;
  virtual bool Prior(TCursorRow& row) = 0;
  virtual bool Current(TCursorRow& row) = 0;
  virtual TCursorBookmark Bookmark() const = 0;
  // False when the row is gone (or outside the range and filters).
  virtual bool SetToBookmark(const TCursorBookmark& bookmark) = 0;
  // Stands on the crack where `row` was (a row deleted elsewhere): Next and
  // Prior go on from its place in the order.
  virtual void SetToCrack(const TCursorRow& row) { (void)row; }
  // Order of two bookmarks in the cursor's order (-1, 0, 1).
  virtual int CompareBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) = 0;
  // Drops cached rows; the next read sees the stored data.
  virtual void Refresh() = 0;

  // Rows in the current range that the filters accept.
  virtual int64_t RecordCount() = 0;
  // 1-based position of the current row in the range; 0 off a row.
  virtual int64_t SeqNo() = 0;

  // Changes. Insert stores the row (its RowId is set) and stands on it;
  // Modify rewrites the row the bookmark names; `original` holds the values
  // read when the edit began and `check` says which of them must still be
  // stored (upWhereAll: every non-blob column, upWhereChanged: the columns
  // the edit changed, upWhereKeyOnly: none). When another user changed them
  // meanwhile nothing is written and EDBEngineError (DBIERR_RECCHANGED)
  // names the table, so no user's change is silently lost; an empty
  // `original` checks nothing. Delete removes the row and leaves
  // the cursor on its crack. Key violations raise EDBEngineError
  // (DBIERR_KEYVIOL) naming the table and index, and change nothing.
  virtual void Insert(TCursorRow& row);
  virtual void Modify(TCursorRow& row, const std::vector<TDbValue>& original, TUpdateMode check);
  virtual void Delete(int64_t rowId);

  // Index order, keys and ranges (tables only; others raise DBIERR_NOTSUPPORTED).
  // `index` nullptr means the natural order (the primary index of a Paradox
  // table, else the row id); `fields` (column indexes) orders by those columns
  // when no index is given and the list is not empty.
  virtual void SwitchToIndex(const TIndexDesc* index, const std::vector<int>& fields);
  // Column indexes of the current order (without the row id).
  virtual std::vector<int> OrderColumns() const { return {}; }
  virtual bool SeekKey(TKeySearch search, const std::vector<TDbValue>& key, int partialLength = 0);
  // A range on the leading order columns; empty vectors leave that end open.
  virtual void SetRange(const std::vector<TDbValue>& low, bool lowInclusive, const std::vector<TDbValue>& high,
                        bool highInclusive);
  virtual void ResetRange();
  virtual bool HasRange() const { return false; }

  // Filters, asked in priority order (lower first). Returns a handle.
  // `sql`, when given, selects the same rows as `filter`.
  int AddFilter(TCursorFilterFn filter, int priority, bool active, const TSqlCondition* sql = nullptr);
  void ActivateFilter(int handle, bool active);
  void DropFilter(int handle);
  bool HasActiveFilters() const;

protected:
  // Whether every active filter accepts the row.
  bool Accept(const TCursorRow& row) const;
  // The SQL conditions of the leading active filters that have one, joined
  // with AND ("" when none); AcceptRest asks the filters after them.
  const TSqlCondition& PushedCondition() const { return fPushed; }
  bool HasRestFilters() const { return fHasRest; }
  bool AcceptRest(const TCursorRow& row) const;
  // Called after the filters changed; the default drops cached rows.
  virtual void FiltersChanged() { Refresh(); }
  [[noreturn]] void NotSupported(const std::string& what) const;

  TEngineDatabase& fDatabase;
  std::vector<TColumnDesc> fColumns;

private:
  const uint64_t fSerial;
  struct TFilter {
    int Handle;
    int Priority;
    bool Active;
    TCursorFilterFn Fn;
    bool HasSql;
    TSqlCondition Sql;
  };
  void UpdatePushed();

  std::vector<TFilter> fFilters;
  int fLastFilter = 0;
  TSqlCondition fPushed;
  size_t fRestFrom = 0;   // index of the first filter not pushed into SQL
  bool fHasRest = false;  // an active filter from there on
};

// A connection as the engine sees it: the driver's connection, the cursors
// open on it and the table locks they hold.
class TEngineDatabase {
public:
  explicit TEngineDatabase(std::unique_ptr<TDbConnection> connection);
  ~TEngineDatabase();
  TDbConnection& Connection() const { return *fConnection; }

  // A prepared statement borrowed from the database's pool for the length of
  // one operation; it goes back (reset) when the lease ends. A statement in
  // use is never lent twice, so an operation may run inside another (a
  // filter reading another cursor of the same table).
  class TLease {
  public:
    TLease(TEngineDatabase& db, std::string sql, std::unique_ptr<TDbStatement> stmt)
        : fDb(&db), fSql(std::move(sql)), fStmt(std::move(stmt)) {}
    TLease(TLease&& other) noexcept = default;
    TLease& operator=(TLease&&) = delete;
    ~TLease();
    TDbStatement& operator*() const { return *fStmt; }
    TDbStatement* operator->() const { return fStmt.get(); }

  private:
    TEngineDatabase* fDb;
    std::string fSql;
    std::unique_ptr<TDbStatement> fStmt;
  };
  TLease Lease(const std::string& sql);
  // A statement for a cursor to keep (from the pool when there is one).
  std::unique_ptr<TDbStatement> Take(const std::string& sql);
  // Takes back a statement a cursor kept for itself (it was made for `sql`).
  void GiveBack(const std::string& sql, std::unique_ptr<TDbStatement> stmt);
  // The table of that name; raises DBIERR_NOSUCHTABLE naming it.
  TTableDesc DescribeTable(const std::string& name);
  // Every cursor on this database drops its cached rows.
  void RefreshCursors();

private:
  friend class TEngineCursor;
  std::unique_ptr<TDbConnection> fConnection;
  std::vector<TEngineCursor*> fCursors;
  std::unordered_map<std::string, std::vector<std::unique_ptr<TDbStatement>>> fPool;
};

// Opens a cursor on a table. `exclusive` locks the table against all other
// opens; a table held exclusively elsewhere raises DBIERR_FILEBUSY.
std::unique_ptr<TEngineCursor> OpenTableCursor(TEngineDatabase& database, const TTableDesc& table, bool exclusive,
                                               bool readOnly);
// Runs a query. `live` asks for a modifiable result; it is given when the
// statement is a plain single-table SELECT of columns, otherwise the result is
// read-only (check CanModify). `sql` takes '?' parameters bound from `params`.
std::unique_ptr<TEngineCursor> OpenQueryCursor(TEngineDatabase& database, const std::string& sql,
                                               const std::vector<TDbValue>& params, bool live, bool uniDirectional);

}  // namespace plat
