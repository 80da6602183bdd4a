// The keyset cursor on a table (see the design note in Cursor.h); the
// shared cursor and database parts live in Cursor.cpp.
//
// How a table cursor finds rows: every question ("the rows after this key",
// "the rows of this range", "how many rows before this key") is split into
// pieces, each of which is one index range: equality on a prefix of the order
// columns and at most one comparison on the next column. A piece runs as one
// indexed SELECT ... ORDER BY <index order> LIMIT n; NULLs (which sort first)
// get pieces of their own, so no piece needs an OR. Where the connection
// compares row values, consecutive pieces of "after this key" that run the
// same way in SQL order become one piece, "(a, b, rowid) > (?, ?, ?)", which
// the index answers as one range (see RowRun for when that selects the same
// rows). Statements are prepared once per piece shape and kept. The class is
// kept whole in this one file: its window, piece and statement code share
// private state throughout.
#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/db/Cursor.h"

namespace plat {

// ---------------------------------------------------------------------------
// TTableCursor

namespace {

constexpr size_t kChunk = 256;
constexpr size_t kMaxWindow = 1024;

// A comparison on one column, in the SQL (ascending) order of its values;
// ckRowGt and ckRowLt compare the row of the columns from that position on.
enum TCondKind : uint8_t { ckNone, ckGt, ckLt, ckBetween, ckIsNull, ckNotNull, ckRowGt, ckRowLt };

struct TPiece {
  std::vector<TDbValue> Eq;   // equality on the first Eq.size() order positions
  TCondKind Cond = ckNone;    // on order position Eq.size()
  TDbValue A, B;              // ckGt/ckLt: A; ckBetween: A < x < B
  std::vector<TDbValue> Row;  // ckRowGt/ckRowLt: positions Eq.size() .. Eq.size() + Row.size() - 1
};

class TTableCursor final : public TEngineCursor {
public:
  TTableCursor(TEngineDatabase& db, const TTableDesc& table, bool exclusive, bool readOnly)
      : TEngineCursor(db), fTable(table), fExclusive(exclusive), fReadOnly(readOnly) {
    fColumns = table.Columns;
    auto& conn = db.Connection();
    if (!conn.LockTable(table.Name, exclusive))
      throw EDBEngineError(DBIERR_FILEBUSY, std::string("Table is busy: ") + table.Name +
                                                (exclusive ? " is open elsewhere and cannot be opened exclusively"
                                                           : " is open exclusively elsewhere"));
    fLocked = true;
    const auto& d = conn.Dialect();
    fQuotedTable = d.QuoteIdent(table.Name);
    fSelectList = d.RowIdColumn();
    for (auto& c : table.Columns) fSelectList += ", " + d.QuoteIdent(c.Name);
    SwitchToIndex(nullptr, {});
  }
  ~TTableCursor() override {
    ReleaseSlots();
    if (fLocked) {
      try {
        fDatabase.Connection().UnlockTable(fTable.Name);
      } catch (...) {
      }
    }
  }

  std::string TableName() const override { return fTable.Name; }
  bool CanModify() const override { return !fReadOnly; }
  int SeqNumKind() const override { return fTable.Type == ttParadox ? 1 : 0; }
  bool Exclusive() const { return fExclusive; }

  void SetToBegin() override {
    fPos = posBOF;
    fWinPos = -1;
  }
  void SetToEnd() override {
    fPos = posEOF;
    fWinPos = -1;
  }

  bool Next(TCursorRow& row) override {
    if (fPos == posEOF) return false;
    if (fPos == posBOF) {
      if (!fWin.empty() && fWinAtStart) return StandAt(0, row);
      fChunk = 1;
      auto rows = Fetch(FirstPieces(), false, fChunk);
      return Restart(std::move(rows), true, false, fChunk, row);
    }
    if (fPos == posOn && fWinPos >= 0) {
      if (static_cast<size_t>(fWinPos) + 1 < fWin.size()) return StandAt(fWinPos + 1, row);
      if (fWinAtEnd) return AtEnd();
      fChunk = std::min(fChunk * 4, kChunk);
      auto rows = Fetch(AfterPieces(KeyOf(fWin.back()), fWin.back().RowId), false, fChunk);
      bool end = rows.size() < fChunk;
      if (rows.empty()) {
        fWinAtEnd = true;
        return AtEnd();
      }
      for (auto& r : rows) fWin.push_back(std::move(r));
      fWinAtEnd = end;
      long next = fWinPos + 1;
      while (fWin.size() > kMaxWindow) {
        fWin.pop_front();
        fWinAtStart = false;
        --next;
      }
      return StandAt(next, row);
    }
    fChunk = 4;
    auto rows = Fetch(AfterPieces(fKey, fRowId), false, fChunk);
    return Restart(std::move(rows), false, false, fChunk, row);
  }

  bool Prior(TCursorRow& row) override {
    if (fPos == posBOF) return false;
    if (fPos == posEOF) {
      if (!fWin.empty() && fWinAtEnd) return StandAt(static_cast<long>(fWin.size()) - 1, row);
      fChunk = 1;
      auto rows = Fetch(LastPieces(), true, fChunk);
      return RestartBackward(std::move(rows), true, fChunk, row);
    }
    if (fPos == posOn && fWinPos >= 0) {
      if (fWinPos > 0) return StandAt(fWinPos - 1, row);
      if (fWinAtStart) return AtBegin();
      fChunk = std::min(fChunk * 4, kChunk);
      auto rows = Fetch(BeforePieces(KeyOf(fWin.front()), fWin.front().RowId), true, fChunk);
      bool start = rows.size() < fChunk;
      if (rows.empty()) {
        fWinAtStart = true;
        return AtBegin();
      }
      long added = static_cast<long>(rows.size());
      for (auto& r : rows) fWin.push_front(std::move(r));
      fWinAtStart = start;
      while (fWin.size() > kMaxWindow) {
        fWin.pop_back();
        fWinAtEnd = false;
      }
      return StandAt(added - 1, row);
    }
    fChunk = 4;
    auto rows = Fetch(BeforePieces(fKey, fRowId), true, fChunk);
    return RestartBackward(std::move(rows), false, fChunk, row);
  }

  bool Current(TCursorRow& row) override {
    if (fPos != posOn) return false;
    if (fWinPos >= 0) {
      row = fWin[static_cast<size_t>(fWinPos)];
      return true;
    }
    if (!ReadRow(fRowId, row)) return false;
    return true;
  }

  TCursorBookmark Bookmark() const override {
    TCursorBookmark b;
    if (fPos == posOn) b.RowId = fRowId;
    return b;
  }

  bool SetToBookmark(const TCursorBookmark& bookmark) override {
    TCursorRow row;
    if (bookmark.RowId == 0 || !ReadRow(bookmark.RowId, row)) return false;
    if (!InRange(row) || !Accept(row)) return false;
    StandOnRow(row);
    return true;
  }

  void SetToCrack(const TCursorRow& row) override {
    if (row.Values.size() < fColumns.size()) {
      fPos = posBOF;
      return;
    }
    fKey = KeyOf(row);
    fRowId = row.RowId;
    fPos = posCrack;
    fWinPos = -1;
  }

  int CompareBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) override {
    if (a.RowId == b.RowId) return 0;
    TCursorRow ra, rb;
    bool ha = ReadRow(a.RowId, ra), hb = ReadRow(b.RowId, rb);
    if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
    return CompareRows(ra, rb);
  }

  void Refresh() override {
    if (fPos == posOn && fWinPos >= 0) fKey = KeyOf(fWin[static_cast<size_t>(fWinPos)]);
    fWin.clear();
    fWinPos = -1;
    fWinAtStart = fWinAtEnd = false;
  }

  int64_t RecordCount() override {
    if (HasRestFilters()) return CountByScan(nullptr);
    if (!fHasRange) return CountPieces({TPiece()});
    return CountPieces(IntervalPieces({}, fLow, fLowIncl, fHigh, fHighIncl));
  }

  int64_t SeqNo() override {
    if (fPos != posOn) return 0;
    if (HasRestFilters()) {
      TCursorRow here;
      if (!ReadRow(fRowId, here)) return 0;
      return CountByScan(&here) + 1;
    }
    std::vector<TDbValue> key = fWinPos >= 0 ? KeyOf(fWin[static_cast<size_t>(fWinPos)]) : fKey;
    key.push_back(TDbValue::Integer(fRowId));
    auto pieces = fHasRange ? IntervalPieces({}, fLow, fLowIncl, key, false) : LePieces({}, key, false);
    return CountPieces(pieces) + 1;
  }

  void Insert(TCursorRow& row) override {
    CheckWritable();
    const auto& d = fDatabase.Connection().Dialect();
    row.Values.resize(fColumns.size());
    // Auto-increment fields left empty take the next number in the statement
    // itself, so that two writers never draw the same one.
    std::vector<bool> mask(fColumns.size());
    for (size_t i = 0; i < fColumns.size(); ++i) mask[i] = fColumns[i].Type == ftAutoInc && row.Values[i].IsNull();
    if (fInsertSql.empty() || mask != fInsertMask) {
      std::string cols, vals;
      for (size_t i = 0; i < fColumns.size(); ++i) {
        cols += (i ? ", " : "") + d.QuoteIdent(fColumns[i].Name);
        vals += i ? ", " : "";
        vals += mask[i]
                    ? "(SELECT coalesce(max(" + d.QuoteIdent(fColumns[i].Name) + "), 0) + 1 FROM " + fQuotedTable + ")"
                    : std::string("?");
      }
      // Only numbers the statement draws itself need reading back.
      bool drawn = std::find(mask.begin(), mask.end(), true) != mask.end();
      fInsertSql = "INSERT INTO " + fQuotedTable + " (" + cols + ") VALUES (" + vals + ")" + (drawn ? Returning() : "");
      fInsertMask = mask;
      fInsertReturns = drawn;
    }
    auto lease = fDatabase.Lease(fInsertSql);
    auto& stmt = *lease;
    int n = 0;
    for (size_t i = 0; i < fColumns.size(); ++i)
      if (!mask[i]) stmt.Bind(++n, row.Values[i]);
    TCursorRow stored;
    bool got = RunChange(stmt, row, 0, stored);
    if (!fInsertReturns) {
      stored.Values = row.Values;
      stored.RowId = fDatabase.Connection().LastInsertRowId();
      got = true;
    }
    if (!got) throw EDBEngineError(DBIERR_RECNOTFOUND, "Inserted record not found in table " + fTable.Name);
    row = stored;
    PlaceRow(stored, true);
  }

  void Modify(TCursorRow& row, const std::vector<TDbValue>& original, TUpdateMode check) override {
    CheckWritable();
    const auto& d = fDatabase.Connection().Dialect();
    std::vector<std::string> names;
    std::vector<TFieldType> types;
    for (size_t i = 0; i < fColumns.size(); ++i) {
      names.push_back(d.QuoteIdent(fColumns[i].Name));
      types.push_back(fColumns[i].Type);
    }
    row.Values.resize(fColumns.size());
    std::vector<size_t> written = ChangedColumns(row.Values, original);
    std::string sets;
    for (size_t i : written) sets += (sets.empty() ? "" : ", ") + names[i] + " = ?";
    std::vector<TDbValue> checks;
    std::string condition = RecordCheckCondition(d, names, types, row.Values, original, check, checks);
    auto lease =
        fDatabase.Lease("UPDATE " + fQuotedTable + " SET " + sets + " WHERE " + d.RowIdColumn() + " = ?" + condition);
    auto& stmt = *lease;
    int n = 0;
    for (size_t i : written) stmt.Bind(++n, row.Values[i]);
    stmt.Bind(++n, TDbValue::Integer(row.RowId));
    for (const TDbValue& v : checks) stmt.Bind(++n, v);
    TCursorRow stored;
    RunChange(stmt, row, row.RowId, stored);
    TCursorRow current;
    if (stmt.RowsAffected() == 0) {
      if (ReadStoredRow(row.RowId, current))
        throw EDBEngineError(DBIERR_RECCHANGED, "Record changed by another user (table " + fTable.Name + ")");
      throw EDBEngineError(DBIERR_RECDELETED, "Record deleted by another user (table " + fTable.Name + ")");
    }
    // Fields this edit left alone may hold another user's newer values.
    if (written.size() < fColumns.size() && ReadStoredRow(row.RowId, current)) row.Values = current.Values;
    PlaceRow(row, false);
  }

  void Delete(int64_t rowId) override {
    CheckWritable();
    const auto& d = fDatabase.Connection().Dialect();
    TCursorRow old;
    bool had = ReadRow(rowId, old);
    auto lease = fDatabase.Lease("DELETE FROM " + fQuotedTable + " WHERE " + d.RowIdColumn() + " = ?");
    auto& stmt = *lease;
    stmt.Bind(1, TDbValue::Integer(rowId));
    while (stmt.Step()) {
    }
    if (stmt.RowsAffected() == 0 || !had)
      throw EDBEngineError(DBIERR_RECDELETED, "Record deleted by another user (table " + fTable.Name + ")");
    Refresh();
    fKey = KeyOf(old);
    fRowId = rowId;
    fPos = posCrack;
    fChunk = 4;
  }

  void SwitchToIndex(const TIndexDesc* index, const std::vector<int>& fields) override {
    TCursorRow here;
    bool on = fPos == posOn && ReadRow(fRowId, here);
    fOrder.clear();
    const TIndexDesc* ix = index;
    if (ix == nullptr && fields.empty() && fTable.Type == ttParadox) ix = fTable.PrimaryIndex();
    if (ix) {
      for (int c : ix->Columns)
        fOrder.push_back({c, ix->Options.Contains(ixDescending), ix->Options.Contains(ixCaseInsensitive)});
    } else {
      for (int c : fields) fOrder.push_back({c, false, false});
    }
    fFetchSql.clear();
    ReleaseSlots();
    ResetRangeValues();
    Refresh();
    if (on) {
      StandOnRow(here);
    } else {
      fPos = posBOF;
    }
  }

  std::vector<int> OrderColumns() const override {
    std::vector<int> r;
    for (auto& o : fOrder) r.push_back(o.Column);
    return r;
  }

  bool SeekKey(TKeySearch search, const std::vector<TDbValue>& keyIn, int partialLength) override {
    if (fOrder.empty())
      throw EDBEngineError(DBIERR_NOSUCHINDEX, "No index currently active (table " + fTable.Name + ")");
    std::vector<TDbValue> key(keyIn.begin(), keyIn.begin() + std::min(keyIn.size(), fOrder.size()));
    std::vector<TPiece> pieces;
    bool inclusive = search != ksGreater;
    int belowLow = fHasRange && !fLow.empty() ? ComparePrefix(key, fLow) : 1;
    if (belowLow < 0 || (belowLow == 0 && !fLowIncl)) {
      pieces = GePieces({}, fLow, fLowIncl);
    } else {
      pieces = GePieces({}, key, inclusive);
    }
    fChunk = 1;
    auto rows = Fetch(pieces, false, fChunk);
    if (search == ksEqual) {
      if (rows.empty() || !KeyMatches(rows.front(), key, partialLength)) return false;
    }
    if (rows.empty()) {
      Refresh();
      fPos = posEOF;
      return false;
    }
    bool end = rows.size() < fChunk;
    fWin.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    fWinAtStart = false;
    fWinAtEnd = end;
    TCursorRow r;
    StandAt(0, r);
    return true;
  }

  void SetRange(const std::vector<TDbValue>& low, bool lowInclusive, const std::vector<TDbValue>& high,
                bool highInclusive) override {
    if (fOrder.empty())
      throw EDBEngineError(DBIERR_NOSUCHINDEX, "No index currently active (table " + fTable.Name + ")");
    fLow.assign(low.begin(), low.begin() + std::min(low.size(), fOrder.size()));
    fHigh.assign(high.begin(), high.begin() + std::min(high.size(), fOrder.size()));
    fLowIncl = lowInclusive;
    fHighIncl = highInclusive;
    fHasRange = true;
    Refresh();
    fPos = posBOF;
  }

  void ResetRange() override {
    if (!fHasRange) return;
    ResetRangeValues();
    Refresh();
  }
  bool HasRange() const override { return fHasRange; }

  void FiltersChanged() override {
    // The statements carry the pushed conditions: make them anew.
    fFetchSql.clear();
    ReleaseSlots();
    Refresh();
  }

  bool ReadRow(int64_t rowId, TCursorRow& row) {
    for (auto& r : fWin)
      if (r.RowId == rowId) {
        row = r;
        return true;
      }
    return ReadStoredRow(rowId, row);
  }

  // The row as stored now, past the window.
  bool ReadStoredRow(int64_t rowId, TCursorRow& row) {
    auto lease = fDatabase.Lease("SELECT " + fSelectList + " FROM " + fQuotedTable + " WHERE " +
                                 fDatabase.Connection().Dialect().RowIdColumn() + " = ?");
    auto& stmt = *lease;
    stmt.Bind(1, TDbValue::Integer(rowId));
    bool found = stmt.Step();
    if (found) RowFrom(stmt, row);
    stmt.Reset();
    return found;
  }

private:
  enum TPos : uint8_t { posBOF, posEOF, posOn, posCrack };
  struct TOrderCol {
    int Column;
    bool Desc;
    bool NoCase;
  };

  void ResetRangeValues() {
    fHasRange = false;
    fLow.clear();
    fHigh.clear();
    fLowIncl = fHighIncl = true;
  }

  void CheckWritable() {
    if (fReadOnly) throw EDBEngineError(DBIERR_TABLEREADONLY, "Table is read only: " + fTable.Name);
  }

  // Runs an INSERT or UPDATE ... RETURNING and turns constraint failures into
  // messages that name the table and the index or field. `stored` receives
  // the row as written; false when no row was written.
  bool RunChange(TDbStatement& stmt, const TCursorRow& row, int64_t ownRowId, TCursorRow& stored) {
    bool got = false;
    try {
      while (stmt.Step()) {
        if (!got) RowFrom(stmt, stored);
        got = true;
      }
    } catch (EDBEngineError& e) {
      if (e.ErrorCode() == DBIERR_KEYVIOL) {
        std::string which = ViolatedIndex(row, ownRowId);
        throw EDBEngineError(DBIERR_KEYVIOL, "Key violation in table " + fTable.Name + which, e.NativeError());
      }
      if (e.ErrorCode() == DBIERR_REQDERR) {
        std::string field;
        for (size_t i = 0; i < fColumns.size() && i < row.Values.size(); ++i)
          if (fColumns[i].Required && row.Values[i].IsNull()) {
            field = fColumns[i].Name;
            break;
          }
        throw EDBEngineError(DBIERR_REQDERR, "Field value required: " + field + " (table " + fTable.Name + ")",
                             e.NativeError());
      }
      throw;
    }
    return got;
  }

  // Puts a row written through this cursor into the window where its place
  // is known (so appending in order reads nothing back), else restarts the
  // window at it; the cursor stands on it.
  void PlaceRow(const TCursorRow& row, bool isNew) {
    if (!isNew)
      for (size_t i = 0; i < fWin.size(); ++i)
        if (fWin[i].RowId == row.RowId) {
          fWin.erase(fWin.begin() + static_cast<long>(i));
          break;
        }
    TrimWindow();
    if (!InRange(row) || !Accept(row)) {
      // Outside the view now: it stays current (read by its row id) until
      // the next move, which goes on from its place in the order.
      fWin.clear();
      fWinAtStart = fWinAtEnd = false;
      fKey = KeyOf(row);
      fRowId = row.RowId;
      fPos = posOn;
      fWinPos = -1;
      return;
    }
    TCursorRow tmp;
    if (fWin.empty()) {
      fWin.clear();
      fWin.push_back(row);
      fWinAtStart = fWinAtEnd = false;
      StandAt(0, tmp);
      return;
    }
    if (CompareRows(row, fWin.back()) > 0) {
      if (!fWinAtEnd) {
        fWin.clear();
        fWinAtStart = false;
      }
      fWin.push_back(row);
      StandAt(static_cast<long>(fWin.size()) - 1, tmp);
      return;
    }
    if (CompareRows(row, fWin.front()) < 0) {
      if (!fWinAtStart) {
        fWin.clear();
        fWinAtEnd = false;
      }
      fWin.push_front(row);
      StandAt(0, tmp);
      return;
    }
    auto at = std::lower_bound(fWin.begin(), fWin.end(), row,
                               [this](const TCursorRow& a, const TCursorRow& b) { return CompareRows(a, b) < 0; });
    long index = static_cast<long>(at - fWin.begin());
    fWin.insert(at, row);
    StandAt(index, tmp);
  }

  std::string ViolatedIndex(const TCursorRow& row, int64_t ownRowId) {
    const auto& d = fDatabase.Connection().Dialect();
    // The indexes as they are now (one may have been added since the open).
    TTableDesc current;
    if (!fDatabase.Connection().DescribeTable(fTable.Name, current)) current = fTable;
    for (auto& ix : current.Indexes) {
      if (!ix.Options.Contains(ixUnique) && !ix.Options.Contains(ixPrimary)) continue;
      std::string where;
      std::vector<TDbValue> binds;
      bool hasNull = false;
      for (int c : ix.Columns) {
        auto& v = row.Values[static_cast<size_t>(c)];
        if (v.IsNull()) hasNull = true;
        std::string col = d.QuoteIdent(fColumns[static_cast<size_t>(c)].Name);
        bool noCase = ix.Options.Contains(ixCaseInsensitive);
        where +=
            (where.empty() ? "" : " AND ") + (noCase ? d.NoCase(col) : col) + " = " + (noCase ? d.NoCase("?") : "?");
        binds.push_back(v);
      }
      if (hasNull) continue;
      auto stmt = fDatabase.Connection().Prepare("SELECT 1 FROM " + fQuotedTable + " WHERE " + where + " AND " +
                                                 d.RowIdColumn() + " <> ? LIMIT 1");
      for (size_t i = 0; i < binds.size(); ++i) stmt->Bind(static_cast<int>(i) + 1, binds[i]);
      stmt->Bind(static_cast<int>(binds.size()) + 1, TDbValue::Integer(ownRowId));
      if (stmt->Step()) {
        std::string fields;
        for (int c : ix.Columns) fields += (fields.empty() ? "" : ", ") + fColumns[static_cast<size_t>(c)].Name;
        return ", index " + (ix.Name.empty() ? std::string("(primary)") : ix.Name) + " (fields " + fields + ")";
      }
    }
    return {};
  }

  // --- positions and the window -------------------------------------------

  // Keeps the window within its size, dropping rows at the far end.
  void TrimWindow() {
    while (fWin.size() >= kMaxWindow) {
      if (fWinPos >= static_cast<long>(fWin.size() / 2)) {
        fWin.pop_front();
        fWinAtStart = false;
        if (fWinPos >= 0) --fWinPos;
      } else {
        fWin.pop_back();
        fWinAtEnd = false;
      }
    }
  }

  std::vector<TDbValue> KeyOf(const TCursorRow& row) const {
    std::vector<TDbValue> k;
    k.reserve(fOrder.size());
    for (auto& o : fOrder) k.push_back(row.Values[static_cast<size_t>(o.Column)]);
    return k;
  }

  bool StandAt(long index, TCursorRow& row) {
    // The key of the position is read from the window while the cursor
    // stands in it (see CurrentKey); only the row id is kept.
    fWinPos = index;
    const TCursorRow& r = fWin[static_cast<size_t>(index)];
    fRowId = r.RowId;
    fPos = posOn;
    row = r;
    return true;
  }

  void StandOnRow(const TCursorRow& row) {
    for (size_t i = 0; i < fWin.size(); ++i)
      if (fWin[i].RowId == row.RowId) {
        fWin[i] = row;
        TCursorRow tmp;
        StandAt(static_cast<long>(i), tmp);
        return;
      }
    fWin.clear();
    fWin.push_back(row);
    fWinAtStart = fWinAtEnd = false;
    TCursorRow tmp;
    StandAt(0, tmp);
  }

  bool AtEnd() {
    fPos = posEOF;
    fWinPos = -1;
    return false;
  }
  bool AtBegin() {
    fPos = posBOF;
    fWinPos = -1;
    return false;
  }

  bool Restart(std::vector<TCursorRow> rows, bool atStart, bool, size_t chunk, TCursorRow& row) {
    if (rows.empty()) {
      Refresh();
      fWinAtStart = fWinAtEnd = atStart;  // an empty view: known from both ends
      return AtEnd();
    }
    bool end = rows.size() < chunk;
    fWin.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    fWinAtStart = atStart;
    fWinAtEnd = end;
    return StandAt(0, row);
  }

  bool RestartBackward(std::vector<TCursorRow> rows, bool atEnd, size_t chunk, TCursorRow& row) {
    if (rows.empty()) {
      Refresh();
      fWinAtStart = fWinAtEnd = atEnd;
      return AtBegin();
    }
    bool start = rows.size() < chunk;
    fWin.clear();
    for (auto& r : rows) fWin.push_front(std::move(r));
    fWinAtEnd = atEnd;
    fWinAtStart = start;
    return StandAt(static_cast<long>(fWin.size()) - 1, row);
  }

  // --- comparisons in index order ------------------------------------------

  int CompareAt(size_t position, const TDbValue& a, const TDbValue& b) const {
    if (position >= fOrder.size()) return CompareDbValues(a, b, false);
    int c = CompareDbValues(a, b, fOrder[position].NoCase);
    return fOrder[position].Desc ? -c : c;
  }

  // Compares the leading values of `key` with `bound` (which may be shorter).
  int ComparePrefix(const std::vector<TDbValue>& key, const std::vector<TDbValue>& bound) const {
    size_t n = std::min(key.size(), bound.size());
    for (size_t i = 0; i < n; ++i) {
      int c = CompareAt(i, key[i], bound[i]);
      if (c != 0) return c;
    }
    return 0;
  }

  int CompareRows(const TCursorRow& a, const TCursorRow& b) const {
    int c = ComparePrefix(KeyOf(a), KeyOf(b));
    if (c != 0) return c;
    return a.RowId < b.RowId ? -1 : (a.RowId > b.RowId ? 1 : 0);
  }

  bool InRange(const TCursorRow& row) const {
    if (!fHasRange) return true;
    auto key = KeyOf(row);
    if (!fLow.empty()) {
      int c = ComparePrefix(key, fLow);
      if (c < 0 || (c == 0 && !fLowIncl)) return false;
    }
    if (!fHigh.empty()) {
      int c = ComparePrefix(key, fHigh);
      if (c > 0 || (c == 0 && !fHighIncl)) return false;
    }
    return true;
  }

  bool KeyMatches(const TCursorRow& row, const std::vector<TDbValue>& key, int partialLength) const {
    for (size_t i = 0; i < key.size(); ++i) {
      const TDbValue& v = row.Values[static_cast<size_t>(fOrder[i].Column)];
      if (i + 1 == key.size() && partialLength > 0 && v.Kind == dvText && key[i].Kind == dvText) {
        TDbValue head = TDbValue::Text(v.Bytes.substr(0, static_cast<size_t>(partialLength)));
        if (CompareDbValues(head, key[i], fOrder[i].NoCase) != 0) return false;
        continue;
      }
      if (CompareDbValues(v, key[i], fOrder[i].NoCase) != 0) return false;
    }
    return true;
  }

  // --- pieces ----------------------------------------------------------------

  // Pieces for "order position j relates to v", given as SQL comparisons.
  void AddGt(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const TDbValue& v) const {
    TPiece p;
    p.Eq = eq;
    if (v.IsNull()) {
      p.Cond = ckNotNull;
    } else {
      p.Cond = ckGt;
      p.A = v;
    }
    out.push_back(std::move(p));
  }
  void AddLt(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const TDbValue& v) const {
    if (v.IsNull()) return;
    TPiece p;
    p.Eq = eq;
    p.Cond = ckLt;
    p.A = v;
    out.push_back(p);
    if (eq.size() < fOrder.size()) {  // the row id is never NULL
      TPiece n;
      n.Eq = eq;
      n.Cond = ckIsNull;
      out.push_back(std::move(n));
    }
  }
  bool DescAt(size_t position) const { return position < fOrder.size() && fOrder[position].Desc; }
  void AddAfter(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const TDbValue& v) const {
    if (DescAt(eq.size()))
      AddLt(out, eq, v);
    else
      AddGt(out, eq, v);
  }
  void AddBefore(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const TDbValue& v) const {
    if (DescAt(eq.size()))
      AddGt(out, eq, v);
    else
      AddLt(out, eq, v);
  }
  void AddBetween(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const TDbValue& lo,
                  const TDbValue& hi) const {
    // lo comes before hi in index order; in SQL order the ends swap for a
    // descending column.
    const TDbValue& a = DescAt(eq.size()) ? hi : lo;
    const TDbValue& b = DescAt(eq.size()) ? lo : hi;
    if (b.IsNull()) return;
    TPiece p;
    p.Eq = eq;
    if (a.IsNull()) {
      p.Cond = ckLt;
      p.A = b;
    } else {
      p.Cond = ckBetween;
      p.A = a;
      p.B = b;
    }
    out.push_back(std::move(p));
  }

  // The start of the run of `values` ending at `last` whose pieces "after
  // (`after`) or before" may be one row comparison, and whether it asks for
  // greater SQL values. Each value of the run must be non-NULL and the SQL
  // comparison go the same way at each of its positions (the row id is
  // ascending in every order). Towards greater values the row comparison
  // leaves out exactly the rows that come before: NULLs sort first, and a
  // NULL where the leading values are equal makes the test unknown, as it
  // must. Towards smaller values it would also leave out the NULLs that
  // come after, so there every column of the run must be required.
  size_t RowRun(size_t base, const std::vector<TDbValue>& values, size_t last, bool after, bool& greater) const {
    if (!fDatabase.Connection().Dialect().RowComparisons()) return last;
    size_t start = last + 1;
    for (size_t i = last + 1; i-- > 0;) {
      size_t position = base + i;
      bool g = DescAt(position) != after;
      if (values[i].IsNull() || (start <= last && g != greater)) break;
      bool required = position >= fOrder.size() || fColumns[static_cast<size_t>(fOrder[position].Column)].Required;
      if (!g && !required) break;
      greater = g;
      start = i;
    }
    return start <= last ? start : last;
  }

  // The pieces "after (`after`) or before `values`" from position eq.size()
  // on, nearest first: one range per column, or one row comparison for each
  // run of two or more columns that RowRun allows.
  void AddBeyond(std::vector<TPiece>& out, const std::vector<TDbValue>& eq, const std::vector<TDbValue>& values,
                 bool after) const {
    for (size_t last = values.size(); last-- > 0;) {
      bool greater = true;
      size_t start = RowRun(eq.size(), values, last, after, greater);
      std::vector<TDbValue> prefix = eq;
      prefix.insert(prefix.end(), values.begin(), values.begin() + static_cast<long>(start));
      if (start < last) {
        TPiece p;
        p.Eq = std::move(prefix);
        p.Cond = greater ? ckRowGt : ckRowLt;
        p.Row.assign(values.begin() + static_cast<long>(start), values.begin() + static_cast<long>(last) + 1);
        out.push_back(std::move(p));
        last = start;
      } else if (after) {
        AddAfter(out, prefix, values[last]);
      } else {
        AddBefore(out, prefix, values[last]);
      }
    }
  }

  // Rows whose values from position eq.size() on come at or after `lo`, nearest first.
  std::vector<TPiece> GePieces(std::vector<TDbValue> eq, const std::vector<TDbValue>& lo, bool inclusive) const {
    std::vector<TPiece> out;
    if (inclusive) {
      TPiece p;
      p.Eq = eq;
      p.Eq.insert(p.Eq.end(), lo.begin(), lo.end());
      out.push_back(std::move(p));
    }
    AddBeyond(out, eq, lo, true);
    return out;
  }

  // Rows whose values come at or before `hi`, nearest first (backwards).
  std::vector<TPiece> LePieces(std::vector<TDbValue> eq, const std::vector<TDbValue>& hi, bool inclusive) const {
    std::vector<TPiece> out;
    if (inclusive) {
      TPiece p;
      p.Eq = eq;
      p.Eq.insert(p.Eq.end(), hi.begin(), hi.end());
      out.push_back(std::move(p));
    }
    AddBeyond(out, eq, hi, false);
    return out;
  }

  // Disjoint pieces covering lo..hi (for counting; their order is not used).
  std::vector<TPiece> IntervalPieces(std::vector<TDbValue> eq, std::vector<TDbValue> lo, bool loIncl,
                                     std::vector<TDbValue> hi, bool hiIncl) const {
    while (!lo.empty() && !hi.empty() && CompareAt(eq.size(), lo.front(), hi.front()) == 0) {
      eq.push_back(lo.front());
      lo.erase(lo.begin());
      hi.erase(hi.begin());
    }
    if (lo.empty() && hi.empty()) {
      // Both ends reduced to the same prefix: all of it, unless an exclusive
      // end excludes exactly that prefix.
      if (!loIncl || !hiIncl) return {};
      TPiece p;
      p.Eq = eq;
      return {p};
    }
    if (lo.empty()) {
      if (!loIncl) {
        // Rows equal to the prefix on lo's length are excluded entirely; with
        // nothing of lo left, that is everything under this prefix.
        return {};
      }
      return LePieces(eq, hi, hiIncl);
    }
    if (hi.empty()) {
      if (!hiIncl) return {};
      return GePieces(eq, lo, loIncl);
    }
    if (CompareAt(eq.size(), lo.front(), hi.front()) > 0) return {};
    std::vector<TPiece> out;
    std::vector<TDbValue> eqLo = eq;
    eqLo.push_back(lo.front());
    auto ge = GePieces(eqLo, std::vector<TDbValue>(lo.begin() + 1, lo.end()), loIncl);
    out.insert(out.end(), ge.begin(), ge.end());
    AddBetween(out, eq, lo.front(), hi.front());
    std::vector<TDbValue> eqHi = eq;
    eqHi.push_back(hi.front());
    auto le = LePieces(eqHi, std::vector<TDbValue>(hi.begin() + 1, hi.end()), hiIncl);
    out.insert(out.end(), le.begin(), le.end());
    return out;
  }

  std::vector<TPiece> FirstPieces() const {
    if (fHasRange && !fLow.empty()) return GePieces({}, fLow, fLowIncl);
    return {TPiece()};
  }
  std::vector<TPiece> LastPieces() const {
    if (fHasRange && !fHigh.empty()) return LePieces({}, fHigh, fHighIncl);
    return {TPiece()};
  }
  std::vector<TPiece> AfterPieces(std::vector<TDbValue> key, int64_t rowId) const {
    key.push_back(TDbValue::Integer(rowId));
    return GePieces({}, key, false);
  }
  std::vector<TPiece> BeforePieces(std::vector<TDbValue> key, int64_t rowId) const {
    key.push_back(TDbValue::Integer(rowId));
    return LePieces({}, key, false);
  }

  // --- SQL -----------------------------------------------------------------

  std::string ColumnExpr(size_t position) const {
    const auto& d = fDatabase.Connection().Dialect();
    if (position >= fOrder.size()) return d.RowIdColumn();
    std::string c = d.QuoteIdent(fColumns[static_cast<size_t>(fOrder[position].Column)].Name);
    return fOrder[position].NoCase ? d.NoCase(c) : c;
  }

  // The parameter compared with the column at `position` (folded like it).
  std::string ParamExpr(size_t position) const {
    bool noCase = position < fOrder.size() && fOrder[position].NoCase;
    return noCase ? fDatabase.Connection().Dialect().NoCase("?") : std::string("?");
  }

  // Equality on a NULL key value is its own shape (IS NULL), so that every
  // test is one an index answers.
  std::string WhereOf(const TPiece& p) const {
    std::string w;
    auto add = [&](const std::string& s) { w += (w.empty() ? " WHERE " : " AND ") + s; };
    for (size_t i = 0; i < p.Eq.size(); ++i)
      add(p.Eq[i].IsNull() ? ColumnExpr(i) + " IS NULL" : ColumnExpr(i) + " = " + ParamExpr(i));
    size_t at = p.Eq.size();
    std::string c = ColumnExpr(at);
    switch (p.Cond) {
      case ckNone: break;
      case ckGt: add(c + " > " + ParamExpr(at)); break;
      case ckLt: add(c + " < " + ParamExpr(at)); break;
      case ckBetween: add(c + " > " + ParamExpr(at) + " AND " + c + " < " + ParamExpr(at)); break;
      case ckIsNull: add(c + " IS NULL"); break;
      case ckNotNull: add(c + " IS NOT NULL"); break;
      case ckRowGt:
      case ckRowLt: {
        std::string columns, params;
        for (size_t k = 0; k < p.Row.size(); ++k) {
          columns += (k ? ", " : "") + ColumnExpr(at + k);
          params += (k ? ", " : "") + ParamExpr(at + k);
        }
        add("(" + columns + (p.Cond == ckRowGt ? ") > (" : ") < (") + params + ")");
        break;
      }
    }
    if (!PushedCondition().Sql.empty()) add(PushedCondition().Sql);
    return w;
  }

  int BindPiece(TDbStatement& s, const TPiece& p) const {
    int n = 0;
    for (auto& v : p.Eq)
      if (!v.IsNull()) s.Bind(++n, v);
    if (p.Cond == ckGt || p.Cond == ckLt) s.Bind(++n, p.A);
    if (p.Cond == ckBetween) {
      s.Bind(++n, p.A);
      s.Bind(++n, p.B);
    }
    for (auto& v : p.Row) s.Bind(++n, v);
    for (auto& v : PushedCondition().Binds) s.Bind(++n, v);
    return n;
  }

  std::string OrderBy(bool backward) const {
    const auto& d = fDatabase.Connection().Dialect();
    std::string o;
    for (size_t i = 0; i <= fOrder.size(); ++i) {
      bool desc = DescAt(i) != backward;
      o += (i ? ", " : " ORDER BY ") + d.OrderTerm(ColumnExpr(i), desc);
    }
    return o;
  }

  // The statement of a piece shape: the cursor keeps one per shape for its
  // own reads; a read nested in another of the same shape borrows one.
  struct TSlot {
    std::string Sql;
    std::unique_ptr<TDbStatement> Stmt;
    bool Busy = false;
  };
  class TFetchUse {
  public:
    TFetchUse(TTableCursor& c, const TPiece& p, bool backward) {
      uint64_t shape = ShapeOf(p, backward);
      TSlot& slot = c.fSlots[shape];
      if (!slot.Busy) {
        // A slot kept from before the filters changed holds another statement.
        const std::string& sql = c.FetchSql(p, backward);
        if (!slot.Stmt || slot.Sql != sql) {
          if (slot.Stmt) c.fDatabase.GiveBack(slot.Sql, std::move(slot.Stmt));
          slot.Sql = sql;
          slot.Stmt = c.fDatabase.Take(slot.Sql);
        }
        slot.Busy = true;
        fSlot = &slot;
        fStmt = slot.Stmt.get();
      } else {
        fLease.emplace(c.fDatabase.Lease(c.FetchSql(p, backward)));
        fStmt = &**fLease;
      }
    }
    ~TFetchUse() {
      if (fSlot) {
        fStmt->Reset();
        fSlot->Busy = false;
      }
    }
    TDbStatement& Stmt() { return *fStmt; }

  private:
    TSlot* fSlot = nullptr;
    TDbStatement* fStmt = nullptr;
    std::optional<TEngineDatabase::TLease> fLease;
  };

  // Equality length, condition, row length, direction and which equality
  // values are NULL.
  static uint64_t ShapeOf(const TPiece& p, bool backward) {
    uint64_t nulls = 0;
    for (size_t i = 0; i < p.Eq.size() && i < 40; ++i)
      if (p.Eq[i].IsNull()) nulls |= uint64_t{1} << i;
    return nulls << 24 | static_cast<uint64_t>(p.Row.size() & 0xff) << 16 | static_cast<uint64_t>(p.Eq.size()) << 4 |
           static_cast<uint64_t>(p.Cond) << 1 | (backward ? 1u : 0u);
  }

  // A slot still running (a filter changed the cursor from inside a read)
  // stays with its reader and is renewed when next used.
  void ReleaseSlots() {
    for (auto it = fSlots.begin(); it != fSlots.end();) {
      if (it->second.Busy) {
        ++it;
        continue;
      }
      if (it->second.Stmt) fDatabase.GiveBack(it->second.Sql, std::move(it->second.Stmt));
      it = fSlots.erase(it);
    }
  }

  // The SELECT of a piece shape, built once per shape.
  const std::string& FetchSql(const TPiece& p, bool backward) {
    uint64_t shape = ShapeOf(p, backward);
    auto it = fFetchSql.find(shape);
    if (it != fFetchSql.end()) return it->second;
    std::string sql = "SELECT " + fSelectList + " FROM " + fQuotedTable + WhereOf(p) + OrderBy(backward) + " LIMIT ?";
    return fFetchSql.emplace(shape, std::move(sql)).first->second;
  }

  std::string Returning() const { return " RETURNING " + fSelectList; }

  void RowFrom(const TDbStatement& s, TCursorRow& row) const {
    row.RowId = s.ColumnInt(0);
    row.Values.resize(fColumns.size());
    for (size_t i = 0; i < fColumns.size(); ++i) row.Values[i] = s.Column(static_cast<int>(i) + 1);
  }

  // Reads up to `limit` accepted rows from the pieces in order, stopping at
  // the far end of the range.
  std::vector<TCursorRow> Fetch(const std::vector<TPiece>& pieces, bool backward, size_t limit) {
    std::vector<TCursorRow> rows;
    const auto& farEnd = backward ? fLow : fHigh;
    bool farIncl = backward ? fLowIncl : fHighIncl;
    bool checkEnd = fHasRange && !farEnd.empty();
    bool filtered = HasRestFilters();
    for (auto& p : pieces) {
      TFetchUse use(*this, p, backward);
      auto& stmt = use.Stmt();
      for (;;) {
        size_t want = filtered ? limit * 4 : limit - rows.size();
        int n = BindPiece(stmt, p);
        stmt.Bind(n + 1, TDbValue::Integer(static_cast<int64_t>(want)));
        size_t got = 0;
        bool stop = false;
        TCursorRow last;
        while (stmt.Step()) {
          ++got;
          TCursorRow row;
          RowFrom(stmt, row);
          if (checkEnd) {
            int c = ComparePrefix(KeyOf(row), farEnd);
            if (backward ? (c < 0 || (c == 0 && !farIncl)) : (c > 0 || (c == 0 && !farIncl))) {
              stop = true;
              break;
            }
          }
          if (filtered) {
            // Where the filters' reading goes on from.
            last = row;
            if (!AcceptRest(row)) continue;
          }
          rows.push_back(std::move(row));
          if (rows.size() >= limit) {
            stop = true;
            break;
          }
        }
        stmt.Reset();
        if (stop) return rows;
        if (!filtered || got < want) break;
        // The filters rejected rows of a full read. Every piece list covers
        // everything from its start to the end of the order, so the rest is
        // simply what lies after the last row read.
        auto more = backward ? BeforePieces(KeyOf(last), last.RowId) : AfterPieces(KeyOf(last), last.RowId);
        auto rest = Fetch(more, backward, limit - rows.size());
        for (auto& r : rest) rows.push_back(std::move(r));
        return rows;
      }
    }
    return rows;
  }

  int64_t CountPieces(const std::vector<TPiece>& pieces) {
    int64_t total = 0;
    for (auto& p : pieces) {
      auto lease = fDatabase.Lease("SELECT count(*) FROM " + fQuotedTable + WhereOf(p));
      auto& stmt = *lease;
      BindPiece(stmt, p);
      if (stmt.Step()) total += stmt.ColumnInt(0);
      stmt.Reset();
    }
    return total;
  }

  // Counts accepted rows of the range, all of them or those before `stop`.
  int64_t CountByScan(const TCursorRow* stop) {
    int64_t n = 0;
    auto pieces = FirstPieces();
    for (;;) {
      auto rows = Fetch(pieces, false, 1024);
      for (auto& r : rows) {
        if (stop && CompareRows(r, *stop) >= 0) return n;
        ++n;
      }
      if (rows.size() < 1024) return n;
      pieces = AfterPieces(KeyOf(rows.back()), rows.back().RowId);
    }
  }

  TTableDesc fTable;
  bool fExclusive;
  bool fReadOnly;
  bool fLocked = false;
  std::string fQuotedTable;
  std::string fSelectList;
  std::vector<TOrderCol> fOrder;
  bool fHasRange = false;
  std::vector<TDbValue> fLow, fHigh;
  bool fLowIncl = true, fHighIncl = true;
  TPos fPos = posBOF;
  std::vector<TDbValue> fKey;
  int64_t fRowId = 0;
  std::deque<TCursorRow> fWin;
  long fWinPos = -1;
  bool fWinAtStart = false, fWinAtEnd = false;
  std::unordered_map<uint64_t, std::string> fFetchSql;
  std::unordered_map<uint64_t, TSlot> fSlots;
  std::string fInsertSql;
  std::vector<bool> fInsertMask;
  bool fInsertReturns = false;
  size_t fChunk = 1;  // rows to read next; grows while reading on in one direction
};

}  // namespace

std::unique_ptr<TEngineCursor> OpenTableCursor(TEngineDatabase& database, const TTableDesc& table, bool exclusive,
                                               bool readOnly) {
  return std::make_unique<TTableCursor>(database, table, exclusive, readOnly);
}

}  // namespace plat
