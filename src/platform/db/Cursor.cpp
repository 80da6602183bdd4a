// Engine cursors: the shared part (filters, the database's cursor list and
// its statement cache). The keyset cursor on a table lives in
// CursorTable.cpp (see the design note in Cursor.h).
#include "platform/db/Cursor.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <unordered_map>

namespace plat {

// ---------------------------------------------------------------------------
// TEngineCursor

namespace {
// Process-wide counter behind Serial(); the pre-increment in the constructor makes the first
// serial 1, so 0 is never issued.
std::atomic<uint64_t> gCursorSerial{0};
}  // namespace

// Each cursor adds itself to its database's list here and removes itself in the destructor, so
// RefreshCursors reaches every live cursor; the database must outlive its cursors because
// fDatabase is a reference.
TEngineCursor::TEngineCursor(TEngineDatabase& database) : fDatabase(database), fSerial(++gCursorSerial) {
  database.fCursors.push_back(this);
}

TEngineCursor::~TEngineCursor() {
  auto& list = fDatabase.fCursors;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TEngineCursor::NotSupported(const std::string& what) const {
  throw EDBEngineError(DBIERR_NOTSUPPORTED, "Capability not supported: " + what +
                                                (TableName().empty() ? std::string() : " (table " + TableName() + ")"));
}

void TEngineCursor::Insert(TCursorRow&) { NotSupported("inserting records"); }
void TEngineCursor::Modify(TCursorRow&, const std::vector<TDbValue>&, TUpdateMode) {
  NotSupported("modifying records");
}

// Columns differing from the original are written; when the sizes differ, nothing is compared and
// every column is written. Example: values {1, "b"}, original {1, "a"} gives {1}; identical rows
// give {0, 1}.
std::vector<size_t> ChangedColumns(const std::vector<TDbValue>& values, const std::vector<TDbValue>& original) {
  std::vector<size_t> changed;
  if (original.size() == values.size())
    for (size_t i = 0; i < values.size(); ++i)
      if (!(values[i] == original[i])) changed.push_back(i);
  // Without a known original (or with nothing changed) the whole row is written.
  if (changed.empty())
    for (size_t i = 0; i < values.size(); ++i) changed.push_back(i);
  return changed;
}

std::string RecordCheckCondition(const TSqlDialect& dialect, const std::vector<std::string>& names,
                                 const std::vector<TFieldType>& types, const std::vector<TDbValue>& values,
                                 const std::vector<TDbValue>& original, TUpdateMode check,
                                 std::vector<TDbValue>& binds) {
  std::string where;
  // upWhereKeyOnly or an unknown original checks nothing, and `binds` is left untouched.
  if (check == upWhereKeyOnly || original.empty()) return where;
  for (size_t i = 0; i < names.size() && i < original.size(); ++i) {
    // Blobs are not compared (as with the classic engines): they may be large
    // and are not part of a record's identity.
    if (types[i] >= ftBlob) continue;
    // upWhereChanged checks only the columns this edit changed; upWhereAll checks every non-blob
    // column.
    if (check == upWhereChanged && i < values.size() && values[i] == original[i]) continue;
    where += " AND " + dialect.NotDistinct(names[i], "?");
    // Binds are appended in the same order as the placeholders added to `where`, after whatever
    // the caller already put in `binds`.
    binds.push_back(original[i]);
  }
  return where;
}
void TEngineCursor::Delete(int64_t) { NotSupported("deleting records"); }
void TEngineCursor::SwitchToIndex(const TIndexDesc*, const std::vector<int>&) { NotSupported("indexes"); }
// No return statement is needed because NotSupported is [[noreturn]].
bool TEngineCursor::SeekKey(TKeySearch, const std::vector<TDbValue>&, int) { NotSupported("key searches"); }
void TEngineCursor::SetRange(const std::vector<TDbValue>&, bool, const std::vector<TDbValue>&, bool) {
  NotSupported("ranges");
}
void TEngineCursor::ResetRange() {}

int TEngineCursor::AddFilter(TCursorFilterFn filter, int priority, bool active, const TSqlCondition* sql) {
  // Handles count from 1 for each cursor and are never reused, even after DropFilter.
  int handle = ++fLastFilter;
  TFilter f{handle, priority, active, std::move(filter), sql != nullptr, sql ? *sql : TSqlCondition()};
  // upper_bound places the new filter after all filters of the same priority, so equal priorities
  // are asked in the order they were added. Example: priorities [0, 1, 1] plus a new 1 inserts at
  // index 3.
  auto at = std::upper_bound(fFilters.begin(), fFilters.end(), priority,
                             [](int p, const TFilter& x) { return p < x.Priority; });
  fFilters.insert(at, std::move(f));
  // The pushed SQL must be recomputed before FiltersChanged, because a derived cursor rebuilds its
  // statements from PushedCondition().
  UpdatePushed();
  FiltersChanged();
  return handle;
}

void TEngineCursor::ActivateFilter(int handle, bool active) {
  for (auto& f : fFilters)
    if (f.Handle == handle) {
      f.Active = active;
      UpdatePushed();
      FiltersChanged();
      return;
    }
  // An unknown handle, such as one from another cursor, raises here and changes nothing.
  throw EDBEngineError(DBIERR_INVALIDHNDL, "Invalid filter handle");
}

void TEngineCursor::DropFilter(int handle) {
  auto it = std::find_if(fFilters.begin(), fFilters.end(), [&](const TFilter& f) { return f.Handle == handle; });
  if (it == fFilters.end()) throw EDBEngineError(DBIERR_INVALIDHNDL, "Invalid filter handle");
  fFilters.erase(it);
  UpdatePushed();
  FiltersChanged();
}

bool TEngineCursor::HasActiveFilters() const {
  return std::any_of(fFilters.begin(), fFilters.end(), [](const TFilter& f) { return f.Active; });
}

bool TEngineCursor::Accept(const TCursorRow& row) const {
  for (auto& f : fFilters)
    if (f.Active && !f.Fn(row)) return false;
  return true;
}

bool TEngineCursor::AcceptRest(const TCursorRow& row) const {
  for (size_t i = fRestFrom; i < fFilters.size(); ++i)
    if (fFilters[i].Active && !fFilters[i].Fn(row)) return false;
  return true;
}

void TEngineCursor::UpdatePushed() {
  // Only a leading run can go into SQL: a callback asked before an
  // expression must still see every row the expression would reject.
  fPushed = TSqlCondition();
  size_t i = 0;
  for (; i < fFilters.size(); ++i) {
    const TFilter& f = fFilters[i];
    // Inactive filters neither join the SQL nor end the leading run. Example: [A sql, B inactive
    // without sql, C sql, D without sql, E sql] pushes A AND C, sets fRestFrom to 3 and fHasRest
    // to true.
    if (!f.Active) continue;
    if (!f.HasSql) break;
    fPushed.Sql += (fPushed.Sql.empty() ? "(" : " AND (") + f.Sql.Sql + ")";
    fPushed.Binds.insert(fPushed.Binds.end(), f.Sql.Binds.begin(), f.Sql.Binds.end());
  }
  fRestFrom = i;
  fHasRest = false;
  // fHasRest says whether AcceptRest has any active filter to ask; E is asked per row even though
  // it has SQL.
  for (; i < fFilters.size(); ++i) fHasRest = fHasRest || fFilters[i].Active;
}

// ---------------------------------------------------------------------------
// TEngineDatabase

TEngineDatabase::TEngineDatabase(std::unique_ptr<TDbConnection> connection) : fConnection(std::move(connection)) {
  // A rollback can undo rows cached in any cursor's window. The callback captures `this`, so the
  // destructor clears it.
  fConnection->OnRollback = [this] { RefreshCursors(); };
}

TEngineDatabase::~TEngineDatabase() { fConnection->OnRollback = nullptr; }

TTableDesc TEngineDatabase::DescribeTable(const std::string& name) {
  TTableDesc desc;
  if (!fConnection->DescribeTable(name, desc))
    throw EDBEngineError(DBIERR_NOSUCHTABLE,
                         "Table does not exist: " + name + " (database " + fConnection->Location() + ")");
  return desc;
}

TEngineDatabase::TLease::~TLease() {
  // A moved-from lease holds no statement and returns nothing to the pool.
  if (!fStmt) return;
  try {
    fStmt->Reset();
    auto& free = fDb->fPool[fSql];
    // At most four idle statements are kept per SQL text; further ones are destroyed when `fStmt`
    // goes out of scope. Failures are swallowed because this runs in a destructor.
    if (free.size() < 4) free.push_back(std::move(fStmt));
  } catch (...) {
  }
}

void TEngineDatabase::GiveBack(const std::string& sql, std::unique_ptr<TDbStatement> stmt) {
  if (!stmt) return;
  try {
    stmt->Reset();
    auto& free = fPool[sql];
    // The same cap of four applies as for leases.
    if (free.size() < 4) free.push_back(std::move(stmt));
  } catch (...) {
  }
}

std::unique_ptr<TDbStatement> TEngineDatabase::Take(const std::string& sql) {
  auto it = fPool.find(sql);
  if (it != fPool.end() && !it->second.empty()) {
    // Taking a statement out of the pool is what stops it being lent twice; with none idle, a
    // fresh one is prepared.
    auto stmt = std::move(it->second.back());
    it->second.pop_back();
    return stmt;
  }
  return fConnection->Prepare(sql);
}

TEngineDatabase::TLease TEngineDatabase::Lease(const std::string& sql) {
  auto it = fPool.find(sql);
  if (it != fPool.end() && !it->second.empty()) {
    auto stmt = std::move(it->second.back());
    it->second.pop_back();
    return TLease(*this, sql, std::move(stmt));
  }
  return TLease(*this, sql, fConnection->Prepare(sql));
}

void TEngineDatabase::RefreshCursors() {
  // The list is walked directly, so a Refresh must not open or close cursors on this database.
  for (auto* c : fCursors) c->Refresh();
}
}  // namespace plat
