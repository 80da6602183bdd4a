// The cursor on a query result. Rows are numbered in the order the statement
// returns them; the cursor keeps a window of rows around its position and
// reads on from the running statement (which reads a window at a time from
// a server), so browsing forward never holds more than the window. Moving
// back past the window runs the statement again and reads up to the wanted
// row (a query has no key to seek by).
//
// A query is live when it is a plain SELECT of columns (or *) from one table
// with optional WHERE and ORDER BY: then the row id is read with every row
// and changes are written to that table.
#include <algorithm>
#include <cctype>
#include <deque>

#include "platform/db/Cursor.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace {

// The most rows the cursor keeps in fWin, and also the batch size asked of the driver. RowAt drops
// rows from the front of the window once it grows past this.
constexpr size_t kQueryWindow = 256;

// Lower-cases byte by byte through unsigned char, so bytes of 0x80 and above reach std::tolower as
// valid values. Only ASCII letters change, so the length stays the same, which LiveTableOf relies
// on.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Pos is the byte offset in the SQL where the token starts; for quoted tokens that is the opening
// quote.
struct TToken {
  enum Kind : uint8_t { Word, Quoted, Symbol, Literal } K;
  std::string Text;  // words lower-cased; quoted identifiers unquoted
  size_t Pos;
};

// Splits SQL into words, quoted identifiers, literals and symbols (comments dropped).
std::vector<TToken> Tokenize(const std::string& sql) {
  std::vector<TToken> out;
  size_t i = 0, n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(sql[i] == '*' && sql[i + 1] == '/')) ++i;
      i = std::min(n, i + 2);
    } else if (c == '\'') {
      // A string literal keeps its quotes, and a doubled quote stays inside it: 'it''s' becomes
      // one Literal token of 7 characters. An unclosed literal runs to the end of the text.
      size_t s = i++;
      while (i < n) {
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({TToken::Literal, sql.substr(s, i - s), s});
    } else if (c == '"' || c == '[' || c == '`') {
      // Double quotes and backquotes take a doubled closer as an escape, so "a""b" gives a"b.
      // Brackets end at the first ']'.
      char close = c == '[' ? ']' : c;
      size_t s = i++;
      std::string t;
      while (i < n) {
        if (sql[i] == close) {
          if (close != ']' && i + 1 < n && sql[i + 1] == close) {
            t += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t += sql[i++];
      }
      out.push_back({TToken::Quoted, t, s});
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
               static_cast<unsigned char>(c) >= 0x80) {
      // Words may contain '.', so schema.table is a single Word. Numbers also land here as Words.
      size_t s = i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '$' ||
                       sql[i] == '.' || static_cast<unsigned char>(sql[i]) >= 0x80))
        ++i;
      out.push_back({TToken::Word, Lower(sql.substr(s, i - s)), s});
    } else {
      // Every other character is its own one-character Symbol, so "<=" becomes two tokens.
      out.push_back({TToken::Symbol, std::string(1, c), i});
      ++i;
    }
  }
  return out;
}

// The table of a plain single-table SELECT, and where the select list starts;
// empty when the statement is anything else.
std::string LiveTableOf(const std::string& sql, size_t& selectEnd) {
  auto t = Tokenize(sql);
  if (t.empty() || t[0].K != TToken::Word || t[0].Text != "select") return {};
  size_t i = 1;
  if (i < t.size() && t[i].K == TToken::Word && t[i].Text == "all") ++i;
  // The offset just past the SELECT keyword. The constructor inserts the row id column there.
  selectEnd = t[0].Pos + 6;
  // The select list: * or plain column names separated by commas.
  bool expectItem = true;
  for (; i < t.size(); ++i) {
    auto& k = t[i];
    if (k.K == TToken::Word && k.Text == "from" && !expectItem) break;
    if (expectItem) {
      if (k.K == TToken::Symbol && k.Text == "*") {
      } else if (k.K == TToken::Quoted || (k.K == TToken::Word && k.Text != "from" && k.Text != "distinct")) {
      } else {
        return {};
      }
      expectItem = false;
    } else {
      if (k.K == TToken::Symbol && k.Text == ",")
        expectItem = true;
      else
        return {};
    }
  }
  // FROM was never reached, so the statement is not live.
  if (i >= t.size()) return {};
  ++i;  // from
  if (i >= t.size() || (t[i].K != TToken::Word && t[i].K != TToken::Quoted)) return {};
  // A Quoted token already holds the name unquoted. A Word holds it lower-cased, so the text is
  // read back from the SQL at the same offset and length.
  std::string table = t[i].Text;
  if (t[i].K == TToken::Word) {
    // An unquoted name keeps its case as written.
    table = sql.substr(t[i].Pos, t[i].Text.size());
  }
  ++i;
  // Any of these words anywhere after the table name makes the statement not live.
  static const char* const refused[] = {"join",   "union",  "group", "having", "distinct", "intersect", "except",
                                        "select", "window", "limit", "offset", "values",   "natural",   "cross"};
  for (; i < t.size(); ++i) {
    if (t[i].K == TToken::Symbol && (t[i].Text == "," || t[i].Text == "(")) {
      // A comma after FROM (before WHERE) joins tables; parentheses may hold a subquery.
      if (t[i].Text == ",") {
        // Scans every earlier token, so a WHERE or ORDER anywhere before the comma makes it
        // allowed: "ORDER BY a, b" passes, "FROM t, u" does not.
        bool afterWhere = false;
        for (size_t j = 0; j < i; ++j)
          if (t[j].K == TToken::Word && (t[j].Text == "where" || t[j].Text == "order")) afterWhere = true;
        if (!afterWhere) return {};
      }
    }
    if (t[i].K == TToken::Word)
      for (auto* r : refused)
        if (t[i].Text == r) return {};
  }
  return table;
}

class TQueryCursor final : public TEngineCursor {
public:
  TQueryCursor(TEngineDatabase& db, const std::string& sql, const std::vector<TDbValue>& params, bool live,
               bool uniDirectional)
      : TEngineCursor(db), fParams(params), fUniDirectional(uniDirectional) {
    // Live example: "SELECT a FROM t" becomes "SELECT" + " " + RowIdColumn() + "," + " a FROM t".
    // The row id is then statement column 0, and first skips it.
    std::string text = sql;
    if (live) {
      size_t selectEnd = 0;
      std::string table = LiveTableOf(sql, selectEnd);
      TTableDesc desc;
      // If the table is unknown to the connection, the cursor stays read-only and runs the SQL
      // unchanged.
      if (!table.empty() && db.Connection().DescribeTable(table, desc)) {
        fLiveTable = desc;
        fLive = true;
        text = sql.substr(0, selectEnd) + " " + db.Connection().Dialect().RowIdColumn() + "," + sql.substr(selectEnd);
      }
    }
    fSql = text;
    fStmt = db.Connection().Prepare(fSql);
    // Read a window at a time (where the driver can), so that a large result
    // is never held whole, browsing back and forth alike.
    fStmt->SetFetchBatch(static_cast<int>(kQueryWindow));
    // A statement with no result columns, such as an UPDATE, cannot back a cursor and is refused.
    if (fStmt->ColumnCount() == 0)
      throw EDBEngineError(DBIERR_QRYEXEC, std::string(dbmsg::NoResultSet) + "\nSQL: " + sql);
    BindParams(*fStmt);
    int first = fLive ? 1 : 0;
    // The first row is stepped now so its values can give column types. fPending marks it as not
    // yet taken, and fStmtPos stays 0.
    bool hasRow = fStmt->Step();
    fStmtPos = 0;
    fPending = hasRow;
    fDone = !hasRow;
    // An empty result has a known count of 0, so RowAt fails at once for any row.
    if (!hasRow) fCount = 0;
    for (int c = first; c < fStmt->ColumnCount(); ++c) {
      std::string name = fStmt->ColumnName(c);
      if (name == "$rowid") continue;
      TColumnDesc col;
      col.Name = name;
      std::string decl = fStmt->ColumnDeclType(c);
      // A declared type is mapped by FieldTypeOfSql. Otherwise the type comes from the first row's
      // value. With no row the value is empty, which yields ftString of size 255.
      if (!decl.empty()) {
        col.Type = FieldTypeOfSql(decl, col.Size, col.Precision);
      } else {
        TDbValue v = hasRow ? fStmt->Column(c) : TDbValue();
        switch (v.Kind) {
          case dvInteger: col.Type = ftInteger; break;
          case dvFloat: col.Type = ftFloat; break;
          case dvBlob: col.Type = ftBlob; break;
          default: col.Type = ftString; col.Size = 255;
        }
      }
      if (fLive) {
        int tc = fLiveTable.ColumnIndex(name);
        std::string origin = fStmt->ColumnTable(c);
        // A single result column that is not a column of the live table makes the whole cursor
        // read-only, since CanModify and CheckLive look only at fLive.
        if (tc < 0 || Lower(origin) != Lower(fLiveTable.Name)) {
          fLive = false;  // an expression or a column of another table: read-only
        } else {
          // Takes the table's column description but keeps the name as the result shows it, such
          // as an alias.
          col = fLiveTable.Columns[static_cast<size_t>(tc)];
          col.Name = name;
          fTableColumn.push_back(tc);
        }
      }
      fResultColumn.push_back(c);
      fColumns.push_back(col);
    }
  }

  bool CanModify() const override { return fLive; }
  bool BiDirectional() const override { return !fUniDirectional; }
  std::string TableName() const override { return fLive ? fLiveTable.Name : std::string(); }

  void SetToBegin() override { fOrdinal = 0; }
  void SetToEnd() override { fOrdinal = -1; }

  // At EOF (-1) Next stays there. From BOF (0) it reads row 1. A failed read moves to EOF.
  bool Next(TCursorRow& row) override {
    if (fOrdinal < 0) return false;
    int64_t target = fOrdinal + 1;
    if (!RowAt(target, row)) {
      fOrdinal = -1;
      return false;
    }
    fOrdinal = target;
    return true;
  }

  // From EOF the target is the last row, found through Count(). From row 1 the target is 0, which
  // moves to BOF.
  bool Prior(TCursorRow& row) override {
    if (fUniDirectional) NotSupported("moving back in a unidirectional result");
    if (fOrdinal == 0) return false;
    int64_t target = fOrdinal < 0 ? Count() : fOrdinal - 1;
    if (target < 1 || !RowAt(target, row)) {
      fOrdinal = 0;
      return false;
    }
    fOrdinal = target;
    return true;
  }

  bool Current(TCursorRow& row) override {
    // After Delete the cursor sits on a crack, and Current reports no row until a move.
    if (fOrdinal <= 0 || fCrack) return false;
    return RowAt(fOrdinal, row);
  }

  // The row id is filled in only while the row is still in the window; otherwise it stays 0 and
  // SetToBookmark goes by the ordinal alone.
  TCursorBookmark Bookmark() const override {
    TCursorBookmark b;
    if (fOrdinal > 0) {
      b.Ordinal = fOrdinal;
      if (fLive) {
        for (size_t i = 0; i < fWin.size(); ++i)
          if (fWinFirst + static_cast<int64_t>(i) == fOrdinal) b.RowId = fWin[i].RowId;
      }
    }
    return b;
  }

  bool SetToBookmark(const TCursorBookmark& bookmark) override {
    if (bookmark.Ordinal <= 0) return false;
    // A live bookmark first checks that its ordinal still holds the same row id. If not, it
    // searches the whole result for that row id, re-running the statement, so a row that moved is
    // still found.
    if (fLive && bookmark.RowId != 0) {
      TCursorRow row;
      if (RowAt(bookmark.Ordinal, row) && row.RowId == bookmark.RowId) {
        fOrdinal = bookmark.Ordinal;
        fCrack = false;
        return true;
      }
      int64_t found = FindRowId(bookmark.RowId);
      if (found <= 0) return false;
      fOrdinal = found;
      fCrack = false;
      return true;
    }
    TCursorRow row;
    if (!RowAt(bookmark.Ordinal, row)) return false;
    fOrdinal = bookmark.Ordinal;
    fCrack = false;
    return true;
  }

  // Bookmarks order by row number only; row ids play no part.
  int CompareBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) override {
    return a.Ordinal < b.Ordinal ? -1 : (a.Ordinal > b.Ordinal ? 1 : 0);
  }

  // Clears the window and the known count, so the next read runs the statement again from its
  // first row.
  void Refresh() override {
    fWin.clear();
    fCount = -1;
    Restart();
  }

  // Without filters, counts by wrapping the statement, for example "SELECT count(*) FROM (SELECT
  // rowid,a FROM t) AS kiv_counted". The result is not stored in fCount. With filters, Count reads
  // through the rows that Accept keeps.
  int64_t RecordCount() override {
    if (fCount >= 0) return fCount;
    if (!HasActiveFilters()) {
      auto stmt = fDatabase.Connection().Prepare("SELECT count(*) FROM (" + fSql + ") AS kiv_counted");
      BindParams(*stmt);
      int64_t n = stmt->Step() ? stmt->ColumnInt(0) : 0;
      return n;
    }
    return Count();
  }

  int64_t SeqNo() override { return fOrdinal > 0 ? fOrdinal : 0; }

  // Result field i holds the value for table column fTableColumn[i]; missing values are inserted
  // as empty values. The new row is then located by its row id. If it falls outside the result
  // (for example by WHERE), the cursor ends at BOF.
  void Insert(TCursorRow& row) override {
    CheckLive();
    auto& conn = fDatabase.Connection();
    const auto& d = conn.Dialect();
    std::string cols, vals;
    for (size_t i = 0; i < fTableColumn.size(); ++i) {
      cols += (i ? ", " : "") + d.QuoteIdent(fLiveTable.Columns[static_cast<size_t>(fTableColumn[i])].Name);
      vals += i ? ", ?" : "?";
    }
    auto stmt = conn.Prepare("INSERT INTO " + d.QuoteIdent(fLiveTable.Name) + " (" + cols + ") VALUES (" + vals + ")");
    for (size_t i = 0; i < fTableColumn.size(); ++i)
      stmt->Bind(static_cast<int>(i) + 1, i < row.Values.size() ? row.Values[i] : TDbValue());
    RunChange(*stmt);
    row.RowId = conn.LastInsertRowId();
    Reposition(row.RowId);
  }

  void Modify(TCursorRow& row, const std::vector<TDbValue>& original, TUpdateMode check) override {
    CheckLive();
    auto& conn = fDatabase.Connection();
    const auto& d = conn.Dialect();
    std::vector<std::string> names;
    std::vector<TFieldType> types;
    for (size_t i = 0; i < fTableColumn.size(); ++i) {
      const TColumnDesc& column = fLiveTable.Columns[static_cast<size_t>(fTableColumn[i])];
      names.push_back(d.QuoteIdent(column.Name));
      types.push_back(column.Type);
    }
    // Resized so that values lines up with names and types one for one.
    std::vector<TDbValue> values(row.Values);
    values.resize(fTableColumn.size());
    std::vector<size_t> written = ChangedColumns(values, original);
    std::string sets;
    for (size_t i : written) sets += (sets.empty() ? "" : ", ") + names[i] + " = ?";
    std::vector<TDbValue> checks;
    std::string condition = RecordCheckCondition(d, names, types, values, original, check, checks);
    auto stmt = conn.Prepare("UPDATE " + d.QuoteIdent(fLiveTable.Name) + " SET " + sets + " WHERE " + d.RowIdColumn() +
                             " = ?" + condition);
    int n = 0;
    // Bound in the same order as the placeholders in the text: the SET values, then the row id,
    // then the values of the check condition.
    for (size_t i : written) stmt->Bind(++n, values[i]);
    stmt->Bind(++n, TDbValue::Integer(row.RowId));
    for (const TDbValue& v : checks) stmt->Bind(++n, v);
    RunChange(*stmt);
    // No row updated: the probe tells apart a row that still exists but failed the check (changed)
    // from one that is gone (deleted).
    if (stmt->RowsAffected() == 0) {
      auto probe =
          conn.Prepare("SELECT 1 FROM " + d.QuoteIdent(fLiveTable.Name) + " WHERE " + d.RowIdColumn() + " = ?");
      probe->Bind(1, TDbValue::Integer(row.RowId));
      if (probe->Step())
        throw EDBEngineError(DBIERR_RECCHANGED, "Record changed by another user (table " + fLiveTable.Name + ")");
      throw EDBEngineError(DBIERR_RECDELETED, "Record deleted by another user (table " + fLiveTable.Name + ")");
    }
    Reposition(row.RowId);
  }

  void Delete(int64_t rowId) override {
    CheckLive();
    auto& conn = fDatabase.Connection();
    const auto& d = conn.Dialect();
    auto stmt = conn.Prepare("DELETE FROM " + d.QuoteIdent(fLiveTable.Name) + " WHERE " + d.RowIdColumn() + " = ?");
    stmt->Bind(1, TDbValue::Integer(rowId));
    while (stmt->Step()) {
    }
    if (stmt->RowsAffected() == 0)
      throw EDBEngineError(DBIERR_RECDELETED, "Record deleted by another user (table " + fLiveTable.Name + ")");
    // If the deleted row was the last one, RowAt(at) fails and the cursor goes to EOF. For
    // example, deleting row 5 of 5 leaves fOrdinal at -1. From BOF the cursor stays at 0.
    int64_t at = fOrdinal;
    Refresh();
    // The crack where the row was: Next reads the row that took its number.
    fOrdinal = at > 0 ? at - 1 : 0;
    if (at > 0) {
      TCursorRow r;
      if (RowAt(at, r)) {
        fOrdinal = at;
        fCrack = true;
        return;
      }
      fOrdinal = -1;
    }
  }

private:
  void CheckLive() const {
    if (!fLive) throw EDBEngineError(DBIERR_TABLEREADONLY, "The query result is read only");
  }

  // Steps the statement to its end. A key violation is thrown again with the table name and the
  // native error. Any other error passes through unchanged.
  void RunChange(TDbStatement& stmt) {
    try {
      while (stmt.Step()) {
      }
    } catch (EDBEngineError& e) {
      if (e.ErrorCode() == DBIERR_KEYVIOL)
        throw EDBEngineError(DBIERR_KEYVIOL, "Key violation in table " + fLiveTable.Name + "\n" + e.Message(),
                             e.NativeError());
      throw;
    }
  }

  // Reruns the query and finds the row by its id. If the row is not in the result, the cursor goes
  // to BOF.
  void Reposition(int64_t rowId) {
    Refresh();
    int64_t found = FindRowId(rowId);
    fOrdinal = found > 0 ? found : 0;
    fCrack = false;
  }

  // A linear scan from row 1; it costs one pass over the result up to the row. Returns 0 when no
  // row has that id.
  int64_t FindRowId(int64_t rowId) {
    Restart();
    TCursorRow row;
    for (int64_t n = 1;; ++n) {
      if (!RowAt(n, row)) return 0;
      if (row.RowId == rowId) return n;
    }
  }

  void BindParams(TDbStatement& s) const {
    // Binds by position from 1, up to the smaller of the two counts. Extra values are ignored.
    int n = std::min<int>(s.ParamCount(), static_cast<int>(fParams.size()));
    for (int i = 0; i < n; ++i) s.Bind(i + 1, fParams[static_cast<size_t>(i)]);
  }

  // Leaves fWin as it is; callers that need a fresh window clear it themselves.
  void Restart() {
    fStmt->Reset();
    fStmtPos = 0;
    fPending = false;
    fDone = false;
  }

  // Steps the statement to its next accepted row; false at its end.
  bool StepRow(TCursorRow& row) {
    for (;;) {
      if (fDone) return false;
      // The row stepped in the constructor is taken first, without stepping again.
      if (!fPending) {
        if (!fStmt->Step()) {
          fDone = true;
          // Reaching the end fixes the count as the number of rows that Accept kept.
          fCount = fStmtPos;
          return false;
        }
      }
      fPending = false;
      row.RowId = fLive ? fStmt->ColumnInt(0) : 0;
      row.Values.resize(fResultColumn.size());
      for (size_t i = 0; i < fResultColumn.size(); ++i) row.Values[i] = fStmt->Column(fResultColumn[i]);
      // Rows turned down by the filters do not get a row number.
      if (!Accept(row)) continue;
      ++fStmtPos;
      return true;
    }
  }

  bool RowAt(int64_t ordinal, TCursorRow& row) {
    fCrack = false;
    // Served from the window when possible, so moving nearby costs no statement work.
    if (ordinal >= fWinFirst && ordinal < fWinFirst + static_cast<int64_t>(fWin.size())) {
      row = fWin[static_cast<size_t>(ordinal - fWinFirst)];
      return true;
    }
    if (fCount >= 0 && ordinal > fCount) return false;
    bool backward = !fWin.empty() && ordinal < fWinFirst;
    // A row at or before the read position, or before the window, means running the statement
    // again from the top. A unidirectional cursor refuses this.
    if (ordinal <= fStmtPos || backward) {
      if (fUniDirectional && ordinal <= fStmtPos) NotSupported("moving back in a unidirectional result");
      Restart();
      BindParams(*fStmt);
      fWin.clear();
    }
    // Read forward; when coming from behind, keep the rows just before the
    // wanted one so that moving back goes on from the window.
    TCursorRow r;
    while (fStmtPos < ordinal) {
      if (!StepRow(r)) return false;
      // A row that does not follow the window's last row starts a new window. Example: with the
      // window at rows 1..256, asking for 300 reads 257..300, dropping from the front, which
      // leaves rows 45..300.
      if (fWin.empty() || fWinFirst + static_cast<int64_t>(fWin.size()) != fStmtPos) {
        fWin.clear();
        fWinFirst = fStmtPos;
      }
      fWin.push_back(r);
      while (fWin.size() > kQueryWindow) {
        fWin.pop_front();
        ++fWinFirst;
      }
    }
    row = fWin.back();
    return true;
  }

  // Reads on from the current position until RowAt fails; reaching the end sets fCount. This
  // leaves the window at the end of the result.
  int64_t Count() {
    if (fCount >= 0) return fCount;
    TCursorRow r;
    int64_t n = std::max<int64_t>(fStmtPos, 1);
    while (RowAt(n, r)) ++n;
    return fCount >= 0 ? fCount : n - 1;
  }

  std::string fSql;
  std::vector<TDbValue> fParams;
  bool fUniDirectional;
  bool fLive = false;
  TTableDesc fLiveTable;
  std::vector<int> fTableColumn;   // per result field: column of the live table
  std::vector<int> fResultColumn;  // per result field: statement column
  std::unique_ptr<TDbStatement> fStmt;
  int64_t fStmtPos = 0;   // accepted rows read from the running statement
  bool fPending = false;  // a row stepped to but not yet taken (the first one)
  bool fDone = false;
  // -1 while the number of rows is not yet known.
  int64_t fCount = -1;
  int64_t fOrdinal = 0;  // 0 BOF, -1 EOF, else the row number
  // Set only by Delete; any RowAt clears it.
  bool fCrack = false;
  std::deque<TCursorRow> fWin;
  // The row number of fWin.front().
  int64_t fWinFirst = 1;
};

}  // namespace

// A request for a live result is downgraded to read-only when the statement does not qualify;
// callers find out through CanModify.
std::unique_ptr<TEngineCursor> OpenQueryCursor(TEngineDatabase& database, const std::string& sql,
                                               const std::vector<TDbValue>& params, bool live, bool uniDirectional) {
  return std::make_unique<TQueryCursor>(database, sql, params, live, uniDirectional);
}

}  // namespace plat
