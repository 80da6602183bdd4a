// Fuzz target of the filter expression parser. The first byte chooses the
// filter options, the rest is the expression. Any text is either refused
// with EDatabaseError or compiled; a compiled expression is evaluated on
// every row of a small local table, and when it translates into SQL the
// statement must run and select exactly the rows the evaluation kept.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/ExprParser.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

namespace {

using namespace plat;

// Fixture of the filter check: a table "t" with one field of each kind tested, filled with eight
// rows, plus a copy of every row as the engine cursor holds it, so that the expression can be
// evaluated row by row without moving the table.
struct TFixture {
  std::string Dir;
  std::unique_ptr<TComponent> Owner;
  TTable* Table = nullptr;
  std::vector<TCursorRow> Rows;

  TFixture() {
    // mkdtemp fills in the XXXXXX in place and creates the directory; without it no database path
    // exists, so failure aborts at once.
    char pattern[] = "/tmp/kiv-filter-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    Dir = pattern;
    Owner = std::make_unique<TComponent>(nullptr);
    // The database and the table are owned by Owner, so resetting Owner in the destructor frees
    // both before their files are removed.
    auto* db = new TDatabase(Owner.get());
    db->SetDatabaseName("FUZZDB");
    db->SetDriverName("STANDARD");
    db->Params()->Add("PATH=" + Dir);
    db->SetLoginPrompt(false);
    db->Open();
    Table = new TTable(Owner.get());
    Table->SetDatabaseName("FUZZDB");
    Table->SetTableName("t");
    Table->FieldDefs().Add("Id", ftInteger, 0, false);
    Table->FieldDefs().Add("Name", ftString, 20, false);
    // This name holds a space, so expressions and the SQL translation also meet a column name that
    // is not a plain identifier.
    Table->FieldDefs().Add("Last Name", ftString, 20, false);
    Table->FieldDefs().Add("Amount", ftFloat, 0, false);
    Table->FieldDefs().Add("Qty", ftInteger, 0, false);
    Table->FieldDefs().Add("Born", ftDate, 0, false);
    Table->FieldDefs().Add("At", ftDateTime, 0, false);
    Table->FieldDefs().Add("Paid", ftBoolean, 0, false);
    Table->FieldDefs().Add("Notes", ftMemo, 0, false);
    Table->CreateTable();
    Table->Open();
    // The names mix case variants, '*', the SQL LIKE wildcards '%' and '_', a quote, an empty
    // string and a backslash, all of which matter to pattern matching and to quoting string
    // literals.
    const char* names[] = {"Smith", "smith", "Sm*th", "50%_off", "a'b", "", "\\x", "Zed"};
    for (int i = 0; i < 8; ++i) {
      Table->Append();
      Table->FieldByName("Id")->SetAsInteger(i + 1);
      // Row 5 (i == 5) leaves Name null, while Notes below still gets the empty string.
      if (i != 5) Table->FieldByName("Name")->SetAsString(names[i]);
      // Last Name is set only where i % 3 != 0 (i = 1, 2, 4, 5, 7), taking the names in reverse,
      // e.g. i = 1 gives "Zed".
      if (i % 3) Table->FieldByName("Last Name")->SetAsString(names[7 - i]);
      // Amount is null on row 2; otherwise i = 0 gives -3 and i = 4 gives 7, so both signs and
      // fractions occur.
      if (i != 2) Table->FieldByName("Amount")->SetAsFloat(i * 2.5 - 3);
      Table->FieldByName("Qty")->SetAsInteger(i - 4);
      if (i != 4) Table->FieldByName("Born")->SetAsDateTime(EncodeDate(2020, 1, 10 + i));
      // Each row is a quarter day later, so the time part differs as well as the date.
      Table->FieldByName("At")->SetAsDateTime(EncodeDate(2020, 1, 10) + i * 0.25);
      // Paid is null on row 6, true on even rows and false on odd ones.
      if (i != 6) Table->FieldByName("Paid")->SetAsBoolean(i % 2 == 0);
      Table->FieldByName("Notes")->SetAsString(names[i]);
      Table->Post();
    }
    // Rows are copied in the table's First/Next order; a failing Current means the cursor has no
    // row there.
    for (Table->First(); !Table->Eof(); Table->Next()) {
      TCursorRow row;
      if (!Table->Handle()->Current(row)) std::abort();
      Rows.push_back(row);
    }
  }
  // Owner goes first so the table and database close before their directory is deleted; the
  // error_code overload keeps a failed removal from throwing.
  ~TFixture() {
    Owner.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

// The function-local static builds the fixture on the first input only and reuses it for every
// later one.
TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Empty input has no options byte.
  if (size == 0) return 0;
  TFixture& f = Fixture();
  TFilterOptions options;
  // Only bits 0 and 1 of the first byte count; the other bits are ignored.
  if (data[0] & 1) options.Include(foCaseInsensitive);
  if (data[0] & 2) options.Include(foNoPartialCompare);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<TExprParser> parser;
  try {
    parser = std::make_unique<TExprParser>(f.Table, text, options);
  } catch (const EDatabaseError&) {
    return 0;
  }
  std::vector<int64_t> kept;
  // The reference answer: the row ids the compiled expression keeps, in stored order.
  for (const TCursorRow& row : f.Rows)
    if (parser->Expr().MatchesRow(row)) kept.push_back(row.RowId);
  TEngineCursor* cursor = f.Table->Handle();
  TDbConnection& conn = cursor->Database().Connection();
  TSqlCondition condition;
  // Not every expression translates to SQL; false leaves nothing to compare.
  if (!parser->Expr().SqlCondition(conn.Dialect(), cursor->Columns(), condition)) return 0;
  const std::string rowId = conn.Dialect().RowIdColumn();
  // Ordering by the row id gives a fixed order, so the selection can be compared list to list with
  // kept.
  auto stmt = conn.Prepare("SELECT " + rowId + " FROM \"t.db\" WHERE " + condition.Sql + " ORDER BY " + rowId);
  // Bind positions start at 1, so bind i goes to place i + 1.
  for (size_t i = 0; i < condition.Binds.size(); ++i) stmt->Bind(static_cast<int>(i) + 1, condition.Binds[i]);
  std::vector<int64_t> selected;
  while (stmt->Step()) selected.push_back(stmt->ColumnInt(0));
  // Any difference between evaluation and SQL aborts, which makes the fuzzer keep the input.
  if (selected != kept) std::abort();
  return 0;
}
