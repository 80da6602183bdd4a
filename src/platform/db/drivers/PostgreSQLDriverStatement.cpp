// The POSTGRESQL driver's statements: renumbering parameters, reading the
// names a statement uses, ALTER TABLE ... ADD PRIMARY KEY on driver tables,
// and TPgStatement (prepared on the server, run with parameters, read in
// batches through a server cursor when asked).
#include "platform/db/drivers/PostgreSQLDriverPrivate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/DateTime.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat::pgsql {

// --- statements ---------------------------------------------------------------

// The statement with '?' renumbered to $1, $2, ... outside quotes and comments.
std::string Renumber(const std::string& sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 8);
  count = 0;
  size_t n = sql.size();
  for (size_t i = 0; i < n; ++i) {
    char c = sql[i];
    // A doubled quote inside the text is an escaped quote and does not end it. Example: 'it''s ?'
    // is copied whole and its '?' is not numbered.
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
      // An unterminated quote leaves j at n, so the length is capped at the last character;
      // otherwise the copy includes the closing quote. Setting i to j lets the loop's ++i step
      // past it.
      out.append(sql, i, std::min(j, n - 1) - i + 1);
      i = j;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      // A line comment is copied through its newline, or to the end of the text if there is none.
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
    // Only "$$", or '$' followed by a letter or '_', can open a dollar quote, so positional
    // parameters such as $1 are copied as ordinary characters.
    if (c == '$' && i + 1 < n &&
        (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
      // A dollar-quoted string: $tag$ ... $tag$.
      size_t end = sql.find('$', i + 1);
      if (end != std::string::npos) {
        // The tag includes both dollar signs, e.g. "$fn$"; for "$$" the range checked by all_of is
        // empty, so it counts as a tag.
        std::string tag = sql.substr(i, end - i + 1);
        bool isTag = std::all_of(tag.begin() + 1, tag.end() - 1,
                                 [](char x) { return std::isalnum(static_cast<unsigned char>(x)) || x == '_'; });
        // A '$' directly after a letter or digit belongs to an identifier such as a$b$, and is not
        // a quote. A candidate that fails either check falls through and is copied as a plain
        // character.
        if (isTag && (i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1])))) {
          size_t close = sql.find(tag, end + 1);
          // j is the last '$' of the closing tag. Example: "$$x$$" gives end 1, close 3, j 4. With
          // no closing tag, the rest of the text is copied.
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

// Skips leading spaces and '(' and lowercases the first run of letters. Any word other than
// SELECT, VALUES, SHOW or TABLE counts as a change, so a WITH query, text starting with a comment,
// or empty text all return true.
bool ChangesData(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  return word != "select" && word != "values" && word != "show" && word != "table";
}

// Works on tokens, so comments and quoted text cannot supply the words it looks for. It accepts
// only a read whose first word is SELECT, VALUES or TABLE and which has no FOR UPDATE, FOR SHARE,
// FOR NO KEY ... or FOR KEY ... locking clause anywhere.
bool HoldableCursorFor(const std::string& sql) {
  std::vector<TSqlToken> tokens = SqlTokens(sql);
  if (tokens.empty() || tokens[0].Kind != TSqlToken::Word) return false;
  std::string first = FoldName(tokens[0].Text);
  if (first != "select" && first != "values" && first != "table") return false;
  for (size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].Kind != TSqlToken::Word || tokens[k + 1].Kind != TSqlToken::Word) continue;
    if (FoldName(tokens[k].Text) != "for") continue;
    std::string next = FoldName(tokens[k + 1].Text);
    if (next == "update" || next == "share" || next == "no" || next == "key") return false;
  }
  return true;
}

// Only leading spaces are skipped here, not '('. Execute uses the result to call CatalogChanged
// after a CREATE, ALTER, DROP or COMMENT succeeds.
bool ChangesCatalog(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  return word == "create" || word == "alter" || word == "drop" || word == "comment";
}

// Whitespace and comments are dropped. Each token records its start and its length in the source,
// including any quotes. Punctuation is always one character, so "::" yields two Punct tokens.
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
    // Text holds the body with doubled quotes collapsed. Double quotes make a Quoted identifier;
    // single quotes make a Literal.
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
      // For an unterminated quote j is n, and the min keeps i from going past the end.
      i = std::min(j + 1, n);
    } else if (c == '$' && i + 1 < n &&
               (sql[i + 1] == '$' || std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
      // A dollar-quoted text: $tag$ ... $tag$.
      size_t end = sql.find('$', i + 1);
      // A dollar-quoted body becomes a Literal with empty Text. If either the tag or its closing
      // copy is missing, the token swallows the rest of the input.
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
      // A number takes letters and dots too, so "12.5e3" is one Literal (with empty Text), while
      // "1e-3" splits at the '-'.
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

// The returned pointers point into tokens, which must outlive them. A name is kept when it follows
// FROM, TABLE, INTO, UPDATE or JOIN, except for the cases skipped below.
std::vector<const TSqlToken*> BareTableNames(const std::vector<TSqlToken>& tokens) {
  std::vector<const TSqlToken*> names;
  bool creates = !tokens.empty() && tokens[0].Kind == TSqlToken::Word && FoldName(tokens[0].Text) == "create";
  // Per parenthesis level: whether a SELECT began there, so that FROM inside
  // EXTRACT(YEAR FROM d) or TRIM(BOTH FROM s) is not taken for a table.
  std::vector<bool> selects{true};
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TSqlToken& t = tokens[k];
    if (t.Kind == TSqlToken::Punct && t.Text == "(") selects.push_back(false);
    // The outermost level is never popped, so an unbalanced ')' cannot empty the stack.
    if (t.Kind == TSqlToken::Punct && t.Text == ")" && selects.size() > 1) selects.pop_back();
    // "SELECT EXTRACT(YEAR FROM d) FROM t": the '(' pushes false, so d is skipped; the ')' pops
    // back to the top level, which is true, so t is kept. A subquery marks its own level true.
    if (t.Kind == TSqlToken::Word && FoldName(t.Text) == "select") selects.back() = true;
    if (t.Kind != TSqlToken::Word && t.Kind != TSqlToken::Quoted) continue;
    if (k == 0 || tokens[k - 1].Kind != TSqlToken::Word) continue;
    std::string keyword = FoldName(tokens[k - 1].Text);
    if (keyword == "from") {
      if (!selects.back()) continue;
      // In "IS DISTINCT FROM x", x is a value, not a table.
      if (k >= 2 && tokens[k - 2].Kind == TSqlToken::Word && FoldName(tokens[k - 2].Text) == "distinct") continue;
    } else if (keyword == "table") {
      // In a CREATE statement, TABLE introduces the name being created.
      if (creates) continue;
    } else if (keyword != "into" && keyword != "update" && keyword != "join") {
      continue;
    }
    // Names followed by '.' are schema-qualified, and words beginning "pg_" are system tables;
    // neither is reported.
    if (k + 1 < tokens.size() && tokens[k + 1].Kind == TSqlToken::Punct && tokens[k + 1].Text == ".") continue;
    if (t.Kind == TSqlToken::Word && FoldName(t.Text).rfind("pg_", 0) == 0) continue;
    // A quoted name that is folded already names what it says.
    if (t.Kind == TSqlToken::Quoted && FoldName(t.Text) == t.Text) continue;
    names.push_back(&t);
  }
  return names;
}

// Accepts only ALTER TABLE [ONLY] name ADD [CONSTRAINT name] PRIMARY KEY (col, ...) with an
// optional ';' and nothing after it. Names are taken as raw token text, and the constraint name is
// read and discarded. A qualified table name such as s.t fails, because '.' is not ADD. Example:
// "alter table t add primary key (a, b);" gives "t" and {a, b}.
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
  // columns is cleared only after the prefix has matched, so a later failure can leave it partly
  // filled.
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
  // The work is done in a single call, and returning false reports no rows.
  fConn.AddPrimaryKey(fTable, fColumns, fSQL);
  return false;
}

TPgStatement::TPgStatement(TPgConnection& conn, const std::string& sql, const std::string& text) : fConn(conn) {
  fSQL = sql;
  int count = 0;
  // Placeholders are renumbered in text, while the data and catalog checks read sql. The count is
  // not kept: the parameter count comes from the server's describe.
  fText = Renumber(text, count);
  fChangesData = ChangesData(sql);
  fChangesCatalog = ChangesCatalog(sql);
  PrepareOnServer();
}

void TPgStatement::PrepareOnServer() {
  fConn.EnsureConnected(fSQL);
  PGconn* pg = fConn.Handle();
  // A savepoint is used only when the connection has its transaction open and the server reports
  // it active rather than failed.
  bool savepoint = fConn.InOpenTransaction() && PQtransactionStatus(pg) == PQTRANS_INTRANS;
  // A statement that does not compile must not spoil the open transaction.
  if (savepoint) fConn.Savepoint();
  fName = fConn.NextStatementName();
  PGresult* r = PQprepare(pg, fName.c_str(), fText.c_str(), 0, nullptr);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    std::string state;
    if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
    if (savepoint) fConn.UndoToSavepoint();
    // A missing SQLSTATE or class 08 (connection exception) is passed to the connection's Fail.
    // Other errors are raised for this statement after the savepoint has been undone.
    if (state.empty() || state.rfind("08", 0) == 0) fConn.Fail(r, fSQL);
    // The message is copied before PQclear, because the pointer libpq returns belongs to the
    // result.
    std::string message = PQresultErrorMessage(r);
    PQclear(r);
    DBIResult code = CodeOfState(state);
    // A failure at prepare time is reported as a syntax error rather than as the generic execution
    // code.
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
  // The generation records which connection holds this prepared name, so Step can tell when a
  // reconnect has dropped it.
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
    // PQftable gives 0 and PQftablecol gives 0 for a result column that is not a plain table
    // column. ColumnDeclType relies on Table being 0 in that case.
    col.Table = PQftable(r, c);
    col.TableColumn = PQftablecol(r, c);
    fColumns.push_back(std::move(col));
  }
  PQclear(r);
}

TPgStatement::~TPgStatement() {
  Clear();
  // Failures while closing the cursor or deallocating are swallowed so that destruction never
  // throws. Deallocate is given the generation the name was prepared under.
  try {
    CloseServerCursor();
    fConn.Deallocate(fName, fGeneration);
  } catch (...) {
  }
}

void TPgStatement::Bind(int index, const TDbValue& value) {
  if (index < 1 || index > ParamCount())
    Raise(DBIERR_INVALIDPARAM, "Cannot bind parameter " + std::to_string(index), "", fSQL);
  // Binding while rows are pending or done resets the statement first, so the new value applies to
  // the next run.
  if (fState != stIdle) Reset();
  auto i = static_cast<size_t>(index - 1);
  if (value.IsNull()) {
    // An empty value becomes a null pointer in Execute, which libpq sends as SQL NULL.
    fValues[i].reset();
    fFormats[i] = 0;
    return;
  }
  bool binary = false;
  fValues[i] = ParamText(value, fParamTypes[i], binary);
  fFormats[i] = binary ? 1 : 0;
}

bool TPgStatement::Step() {
  // The state runs idle, then rows, then done. Calling Step after done resets the statement and
  // runs it again with the current bindings.
  if (fState == stDone) Reset();
  if (fState == stIdle) {
    // After a reconnect or on an unusable connection, the statement reconnects, and it prepares
    // again only if the generation actually changed.
    if (fGeneration != fConn.Generation() || !fConn.Usable()) {
      fConn.EnsureConnected(fSQL);
      if (fGeneration != fConn.Generation()) PrepareOnServer();
    }
    Execute();
    fState = stRows;
  }
  // fRow starts at -1, so the first Step returns row 0.
  if (++fRow < fRows) return true;
  // Only a full batch can have more rows behind it. Example: with fBatch 100, 250 rows arrive as
  // 100, 100, 50, and the short batch ends the read; with exactly 200, a third fetch returns 0
  // rows and ends it.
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
// whose first batch is read in the same round trip. A read carries the
// shared locks of opens that wait for it; a write or a cursor takes them
// first.
void TPgStatement::Execute() {
  PGconn* pg = fConn.Handle();
  std::vector<const char*> values(fValues.size());
  std::vector<int> lengths(fValues.size());
  for (size_t i = 0; i < fValues.size(); ++i) {
    // These pointers point into fValues, which must not change until the call returns.
    values[i] = fValues[i] ? fValues[i]->data() : nullptr;
    lengths[i] = fValues[i] ? static_cast<int>(fValues[i]->size()) : 0;
  }
  int n = static_cast<int>(values.size());
  // A refused lock must not leave a write done or a cursor declared.
  if (fChangesData || fBatch > 0) fConn.TakePendingLocks();
  // Only writes get a savepoint, so a failing write inside the caller's transaction can be undone
  // without aborting that transaction.
  bool savepoint = fChangesData && fConn.InOpenTransaction() && PQtransactionStatus(pg) == PQTRANS_INTRANS;
  if (savepoint) fConn.Savepoint();
  PGresult* fetched = nullptr;
  if (fBatch > 0) {
    // Held past the end of the statement's own transaction: the server keeps
    // the rows, the client reads them a batch at a time.
    std::string cursor = fName + "c";
    // held is true when no transaction block is open, meaning the WITH HOLD cursor outlives the
    // implicit transaction of the DECLARE. CloseServerCursor uses it to pick how to close the
    // cursor.
    bool held = PQtransactionStatus(pg) == PQTRANS_IDLE;
    std::vector<TPgConnection::TPipelined> queries(2);
    queries[0].Sql = "DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + fText;
    queries[0].Count = n;
    // The DECLARE sends the renumbered text rather than the prepared name, so the parameter types
    // from describe are supplied with it; the FETCH takes no parameters.
    queries[0].Types = fParamTypes.data();
    queries[0].Values = values.data();
    queries[0].Lengths = lengths.data();
    queries[0].Formats = fFormats.data();
    queries[1].Sql = "FETCH " + std::to_string(fBatch) + " FROM " + cursor;
    auto results = fConn.Pipeline(queries, fSQL);
    fResult = results[0];
    fetched = results[1];
    // The cursor is recorded only if the DECLARE succeeded; a failure is handled by the status
    // check below.
    if (PQresultStatus(fResult) == PGRES_COMMAND_OK) {
      fCursorName = cursor;
      fCursorGeneration = fConn.Generation();
      fCursorHeld = held;
    }
  } else if (!fChangesData && fConn.HasPending()) {
    TPgConnection::TPipelined q;
    q.Prepared = fName.c_str();
    q.Count = n;
    q.Values = values.data();
    q.Lengths = lengths.data();
    q.Formats = fFormats.data();
    fResult = fConn.Pipeline({q}, fSQL)[0];
  } else {
    fResult = PQexecPrepared(pg, fName.c_str(), n, values.data(), lengths.data(), fFormats.data(), 0);
  }
  auto status = PQresultStatus(fResult);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    PQclear(fetched);
    PGresult* r = fResult;
    fResult = nullptr;
    fState = stDone;
    // An empty query leaves the transaction intact, so its savepoint is released rather than
    // undone.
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
  // PQcmdTuples gives an empty string for commands that report no count, which gives 0. For
  // "UPDATE 3" it gives 3.
  fChanges = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
  fRows = PQntuples(fResult);
  fRow = -1;
  // Here fResult is the DECLARE's command result with no rows. TakeBatch replaces it with the
  // first FETCH, so fRows counts the batch.
  if (!fCursorName.empty()) TakeBatch(fetched);
}

void TPgStatement::CloseServerCursor() {
  if (fCursorName.empty()) return;
  // A cursor from an earlier or unusable connection went with that connection, so only its name is
  // dropped.
  if (fConn.Usable() && fCursorGeneration == fConn.Generation()) {
    // A cursor declared outside a transaction lasts until closed, so its
    // close may wait for the next statement. One declared inside went with
    // the transaction if that rolled back: closing it must not spoil the
    // transaction open now.
    if (fCursorHeld) {
      fConn.CloseLater(fCursorName);
    } else if (PQtransactionStatus(fConn.Handle()) == PQTRANS_INTRANS) {
      fConn.Savepoint();
      PGresult* r = PQexec(fConn.Handle(), ("CLOSE " + fCursorName).c_str());
      bool closed = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
      if (closed)
        fConn.ReleaseSavepoint();
      else
        fConn.UndoToSavepoint();
    } else {
      PQclear(PQexec(fConn.Handle(), ("CLOSE " + fCursorName).c_str()));
    }
  }
  fCursorName.clear();
}

// Uses the same batch size as the DECLARE's first fetch, so Step's full-batch test stays valid.
void TPgStatement::FetchBatch() {
  std::string sql = "FETCH " + std::to_string(fBatch) + " FROM " + fCursorName;
  TakeBatch(PQexec(fConn.Handle(), sql.c_str()));
}

void TPgStatement::TakeBatch(PGresult* r) {
  Clear();
  // On failure the cursor name is cleared and the state set to done before Fail, so no later close
  // or fetch is tried on this cursor.
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    fCursorName.clear();
    fState = stDone;
    fConn.Fail(r, fSQL);
  }
  fResult = r;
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
  // Unbounded text computed in the query has no table to size it, so it is reported as a
  // 255-character string.
  if (type == ftMemo && c.Table == 0) {
    type = ftString;  // computed text
    size = 255;
  }
  return SqlTypeOfField(type, size, precision);
}

std::string TPgStatement::ColumnTable(int column) const {
  // Returns an empty string for computed columns and for tables TableById does not know.
  const TPgTable* t = fConn.TableById(fColumns[static_cast<size_t>(column)].Table);
  return t ? t->Desc.Name : std::string();
}

}  // namespace plat::pgsql
