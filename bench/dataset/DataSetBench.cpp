// Dataset operations on a local table of 1,000,000 rows (primary index on
// Id, secondary index ByName) against the raw SQL engine API running the
// equivalent statements on the same file. Each pair reports the same work:
// the dataset reads every field of each record it stands on, as the raw side
// reads every column of each row it steps to.
//
// Filtering: Filtered on with a selective expression that runs inside the
// SQL, then First, Last and RecordCount, on the million-row table and on a
// thousand-row one holding the same matching records.
//
// Peak memory: two child processes browse the whole table and a ten-row
// table; their peak resident sizes are reported side by side.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchPeak.h"
#include "DataSetSide.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

// The big table holds one million rows, and this is also the modulus of the name and key
// sequences.
constexpr int kRows = 1000000;

std::string NameOf(int i) {
  // Names in another order than the ids, unique.
  char b[32];
  // 7919 shares no factor with 1,000,000, so ids 1..kRows map to distinct names: NameOf(1) is
  // "N0007919" and NameOf(kRows) is "N0000000". %07d keeps every name the same width.
  std::snprintf(b, sizeof b, "N%07d", static_cast<int>((static_cast<int64_t>(i) * 7919) % kRows));
  return b;
}

// Builds one temporary database: three tables are defined through TTable, then filled through a
// raw SQLite handle on the same file.
struct TFixture {
  std::string dir;
  std::string file;
  sqlite3* raw = nullptr;
  TComponent* owner = nullptr;
  TDatabase* db = nullptr;

  TFixture() {
    const char* base = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp rewrites the trailing
    // XXXXXX in place, hence pattern.data(), and a failure aborts the run.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivbench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    // The raw handle opens this file. The SQL below addresses the table the dataset calls "big" as
    // "big.db".
    file = dir + "/" + StandardDataFileName;
    owner = new TComponent(nullptr);
    db = new TDatabase(owner);
    db->SetDatabaseName("BENCH");
    db->SetDriverName(StandardDriverName);
    db->Params()->Add("PATH=" + dir);
    db->Open();
    auto make = [&](const std::string& name) {
      // Tables used only to create the schema have no owner and are freed by unique_ptr when make
      // returns.
      std::unique_ptr<TTable> t(new TTable(nullptr));
      t->SetDatabaseName("BENCH");
      t->SetTableName(name);
      t->FieldDefs().Add("Id", ftInteger, 0, true);
      t->FieldDefs().Add("Name", ftString, 30);
      t->FieldDefs().Add("City", ftString, 20);
      t->FieldDefs().Add("Amount", ftFloat);
      // Id carries the primary, unique index; ByName indexes Name and is the index the
      // FindKeySecondary benchmark searches.
      t->IndexDefs()->Add("", "Id", {ixPrimary, ixUnique});
      t->IndexDefs()->Add("ByName", "Name", {});
      t->CreateTable();
    };
    make("big");
    make("small");
    make("thousand");
    // The file is opened without SQLITE_OPEN_CREATE, so it must already exist; this call comes
    // after the tables are created.
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Waits up to 10,000 ms for a lock held by another connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 10000);
    Fill("big.db", kRows);
    Fill("small.db", 10);
    // The "thousand" table holds ids 1..1000, which gives the filter benchmark the same 500
    // matching records as the big table.
    Fill("thousand.db", 1000);
    // The table is built before the run: its pages are in the main file.
    sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  ~TFixture() {
    sqlite3_close_v2(raw);
    delete owner;
    Session()->DropConnections();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // All rows go in one transaction through one statement that is rebound and reset per row. Row i
  // gets Name NameOf(i), City Lisbon for odd i and Oslo for even i, and Amount i·0.5; id 3 is
  // Lisbon, 1.5.
  void Fill(const std::string& table, int rows) {
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string sql = "INSERT INTO \"" + table + "\" (Id, Name, City, Amount) VALUES (?, ?, ?, ?)";
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr);
    for (int i = 1; i <= rows; ++i) {
      std::string name = NameOf(i);
      sqlite3_bind_int(s, 1, i);
      // SQLITE_TRANSIENT makes SQLite copy name, which is destroyed at the end of each pass. The
      // city literals are static and are bound without a copy.
      sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, i % 2 ? "Lisbon" : "Oslo", -1, SQLITE_STATIC);
      sqlite3_bind_double(s, 4, i * 0.5);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
  // Returns a new, closed table on the BENCH database; the caller opens it and deletes it.
  TTable* Table(const std::string& name) {
    auto* t = new TTable(owner);
    t->SetDatabaseName("BENCH");
    t->SetTableName(name);
    return t;
  }
};

// The fixture is built on the first call and never deleted, so every benchmark shares one set of
// tables and one raw handle for the whole process.
TFixture& Fix() {
  static TFixture* f = new TFixture();
  return *f;
}

// Steps one row and reads every column.
bool StepRow(sqlite3_stmt* s) {
  // Any result other than SQLITE_ROW, including SQLITE_DONE after the last row, returns false.
  if (sqlite3_step(s) != SQLITE_ROW) return false;
  int n = sqlite3_column_count(s);
  for (int c = 0; c < n; ++c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, c)); break;
      case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, c)); break;
      case SQLITE_TEXT: {
        // Text is copied into a std::string so its bytes are actually read; NULL and blob columns
        // are passed over.
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
        benchmark::DoNotOptimize(text);
        break;
      }
      default: break;
    }
  }
  return true;
}

sqlite3_stmt* Prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  // A statement that fails to compile aborts the run, so no benchmark times a null statement.
  if (sqlite3_prepare_v2(Fix().raw, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
  return s;
}

// The raw queries read "$rowid" along with the four declared columns, five values per row.
constexpr const char* kCols = "\"$rowid\", Id, Name, City, Amount";

// --- Open + First -------------------------------------------------------------

void BM_OpenFirst_DataSet(benchmark::State& state) { kivbench::OpenFirst(state, Fix().Table("big")); }
void BM_OpenFirst_Raw(benchmark::State& state) {
  for (auto _ : state) {
    // The statement is prepared and finalized inside the loop, so each iteration pays for
    // compiling it, just as OpenFirst opens and closes the table each time.
    sqlite3_stmt* s = Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" ORDER BY Id LIMIT 16");
    StepRow(s);
    sqlite3_finalize(s);
  }
}

// --- Last -------------------------------------------------------------------

void BM_Last_DataSet(benchmark::State& state) { kivbench::FirstLast(state, Fix().Table("big")); }
void BM_Last_Raw(benchmark::State& state) {
  // Both statements are prepared once, matching FirstLast, which opens the table once before
  // timing.
  sqlite3_stmt* first = Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" ORDER BY Id LIMIT 16");
  sqlite3_stmt* last = Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" ORDER BY Id DESC LIMIT 16");
  for (auto _ : state) {
    StepRow(first);
    // Resetting rewinds a statement, so its next step returns the first row again.
    sqlite3_reset(first);
    StepRow(last);
    sqlite3_reset(last);
  }
  sqlite3_finalize(first);
  sqlite3_finalize(last);
}

// --- 100,000 x Next -----------------------------------------------------------

void BM_Next100k_DataSet(benchmark::State& state) { kivbench::Next100k(state, Fix().Table("big")); }
void BM_Next100k_Raw(benchmark::State& state) {
  sqlite3_stmt* s = Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" ORDER BY Id");
  for (auto _ : state) {
    // i runs from 0 to 100000, which is 100,001 steps: one for the first row and 100,000 for the
    // Next calls that Next100k makes after First.
    for (int i = 0; i <= 100000; ++i) StepRow(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// --- FindKey on the secondary index ---------------------------------------------

void BM_FindKeySecondary_DataSet(benchmark::State& state) {
  kivbench::FindKeyByName(state, Fix().Table("big"), kRows, NameOf);
}
void BM_FindKeySecondary_Raw(benchmark::State& state) {
  sqlite3_stmt* s =
      Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" WHERE Name = ? ORDER BY Name, \"$rowid\" LIMIT 16");
  int i = 1;
  for (auto _ : state) {
    // This is the same sequence FindKeyByName uses. From i = 1 the first key is 48271 % 1,000,000
    // + 1 = 48272, and every value stays in 1..kRows, so both sides look up the same names in the
    // same order.
    i = static_cast<int>(int64_t{i} * 48271 % kRows + 1);
    std::string name = NameOf(i);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    StepRow(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// --- SetRange + First ---------------------------------------------------------------

void BM_SetRangeFirst_DataSet(benchmark::State& state) { kivbench::SetRangeFirst(state, Fix().Table("big"), kRows); }
void BM_SetRangeFirst_Raw(benchmark::State& state) {
  sqlite3_stmt* s =
      Prepare(std::string("SELECT ") + kCols + " FROM \"big.db\" WHERE Id >= ? AND Id <= ? ORDER BY Id LIMIT 16");
  int i = 1;
  for (auto _ : state) {
    // The modulus kRows − 1000 keeps i in 1..999,000, so i..i+999 always lies within the ids; from
    // i = 1 the first range is 48272..49271.
    i = static_cast<int>(int64_t{i} * 48271 % (kRows - 1000) + 1);
    sqlite3_bind_int(s, 1, i);
    sqlite3_bind_int(s, 2, i + 999);
    StepRow(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// --- RecordCount on a range ------------------------------------------------------

void BM_RangeCount_DataSet(benchmark::State& state) {
  auto* t = Fix().Table("big");
  t->Open();
  // The range covers ids 200,000 through 299,999, so the count is 100,000 on every iteration.
  t->SetRange({TDbValue::Integer(200000)}, {TDbValue::Integer(299999)});
  for (auto _ : state) benchmark::DoNotOptimize(t->RecordCount());
  delete t;
}
void BM_RangeCount_Raw(benchmark::State& state) {
  sqlite3_stmt* s = Prepare("SELECT count(*) FROM \"big.db\" WHERE Id >= ? AND Id <= ?");
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, 200000);
    sqlite3_bind_int(s, 2, 299999);
    // count(*) yields exactly one row, so one step is enough before reading column 0.
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// --- A filter pushed into the SQL: Filtered, First, Last, RecordCount ------------------

// The last 1,000 ids, half of them in Lisbon: the same 500 records in the
// million-row table and in the thousand-row one.
std::string FilterOf(int rows) { return "Id > " + std::to_string(rows - 1000) + " AND City = 'Lisbon'"; }

void BM_FilteredFirstLastCount_DataSet(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  // Any argument other than kRows selects the thousand-row table.
  auto* t = Fix().Table(rows == kRows ? "big" : "thousand");
  t->Open();
  // For 1,000,000 rows the filter is "Id > 999000 AND City = 'Lisbon'", the odd ids
  // 999,001..999,999; for 1,000 rows it is "Id > 0 AND City = 'Lisbon'", the odd ids 1..999.
  // Either way 500 records match.
  t->SetFilter(FilterOf(rows));
  int64_t count = 0;
  for (auto _ : state) {
    t->SetFiltered(true);  // and First
    t->Last();
    count = t->RecordCount();
    // The filter is switched off at the end of each iteration, so every pass turns it on anew.
    t->SetFiltered(false);
  }
  // The count is checked only after the loop; any value but 500 marks the run as failed.
  if (count != 500) state.SkipWithError("wrong count");
  delete t;
}
void BM_FilteredFirstLastCount_Raw(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  std::string table = rows == kRows ? "\"big.db\"" : "\"thousand.db\"";
  std::string where = " WHERE Id > ? AND City = ?";
  // Prepared once: the reference pays no statement compiling.
  sqlite3_stmt* first = Prepare(std::string("SELECT ") + kCols + " FROM " + table + where + " ORDER BY Id LIMIT 1");
  sqlite3_stmt* last = Prepare(std::string("SELECT ") + kCols + " FROM " + table + where + " ORDER BY Id DESC LIMIT 1");
  sqlite3_stmt* count = Prepare("SELECT count(*) FROM " + table + where);
  // "all" reads the first row of the unfiltered table, the raw counterpart of SetFiltered(false).
  sqlite3_stmt* all = Prepare(std::string("SELECT ") + kCols + " FROM " + table + " ORDER BY Id LIMIT 1");
  for (auto _ : state) {
    for (sqlite3_stmt* s : {first, last, count}) {
      // The lower id bound (999,000 or 0) and the city are rebound before each step. For the count
      // statement, StepRow reads its single column.
      sqlite3_bind_int(s, 1, rows - 1000);
      sqlite3_bind_text(s, 2, "Lisbon", -1, SQLITE_STATIC);
      StepRow(s);
      sqlite3_reset(s);
    }
    StepRow(all);
    sqlite3_reset(all);
  }
  for (sqlite3_stmt* s : {first, last, count, all}) sqlite3_finalize(s);
}

// --- Append 10,000 records in a transaction ------------------------------------------

void RemoveAppended() {
  // The literal equals kRows, so only rows appended by the benchmarks are removed and big returns
  // to its filled state.
  sqlite3_exec(Fix().raw, "DELETE FROM \"big.db\" WHERE Id > 1000000", nullptr, nullptr, nullptr);
}

void BM_Append10k_DataSet(benchmark::State& state) {
  // Fields are looked up once before timing, so the loop only sets values.
  auto* t = Fix().Table("big");
  t->Open();
  TField* id = t->FieldByName("Id");
  TField* name = t->FieldByName("Name");
  TField* city = t->FieldByName("City");
  TField* amount = t->FieldByName("Amount");
  for (auto _ : state) {
    // Each iteration runs one transaction of 10,000 appends, committed inside the timed region.
    Fix().db->StartTransaction();
    for (int i = 1; i <= 10000; ++i) {
      t->Append();
      // The new ids run from 1,000,001 to 1,010,000, above every filled row.
      id->SetAsInteger(kRows + i);
      name->SetAsString("Appended");
      city->SetAsString("Rome");
      amount->SetAsFloat(i);
      t->Post();
    }
    Fix().db->Commit();
    // Deleting the appended rows and refreshing are not timed. Each iteration then appends the
    // same ids to an unchanged table, and the primary key never rejects them.
    state.PauseTiming();
    RemoveAppended();
    t->Refresh();
    state.ResumeTiming();
  }
  delete t;
}
void BM_Append10k_Raw(benchmark::State& state) {
  sqlite3_stmt* s = Prepare("INSERT INTO \"big.db\" (Id, Name, City, Amount) VALUES (?, ?, ?, ?)");
  for (auto _ : state) {
    // BEGIN IMMEDIATE takes the write lock as the transaction starts.
    sqlite3_exec(Fix().raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 1; i <= 10000; ++i) {
      // The reset comes before binding, so the previous row's statement is rewound; on a fresh
      // statement the first reset does nothing.
      sqlite3_reset(s);
      sqlite3_bind_int(s, 1, kRows + i);
      sqlite3_bind_text(s, 2, "Appended", -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 3, "Rome", -1, SQLITE_STATIC);
      sqlite3_bind_double(s, 4, i);
      sqlite3_step(s);
    }
    sqlite3_exec(Fix().raw, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    RemoveAppended();
    state.ResumeTiming();
  }
  sqlite3_finalize(s);
}

// --- Peak memory while browsing ---------------------------------------------------------

// Browses a whole table in a child process; returns the child's peak in kB.
long BrowsePeak(const std::string& table) {
  // The child inherits the fixture through fork and opens its own table. The table is not freed
  // because the child exits right after reporting its peak.
  return kivbench::ChildPeakKb([&] {
    auto* t = Fix().Table(table);
    return kivbench::BrowseAll(t);
  });
}

// Both children start from the parent's state at fork time, so extra_kB is the difference browsing
// 1,000,000 rows makes over browsing 10.
void BM_PeakMemory_BrowseAll(benchmark::State& state) {
  long million = 0, ten = 0;
  for (auto _ : state) {
    million = BrowsePeak("big");
    ten = BrowsePeak("small");
  }
  state.counters["peak_kB_1M_rows"] = static_cast<double>(million);
  state.counters["peak_kB_10_rows"] = static_cast<double>(ten);
  state.counters["extra_kB"] = static_cast<double>(million - ten);
}

}  // namespace

BENCHMARK(BM_OpenFirst_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFirst_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Last_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Last_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Next100k_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Next100k_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKeySecondary_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeySecondary_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRangeFirst_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetRangeFirst_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeCount_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeCount_Raw)->Unit(benchmark::kMicrosecond);
// Registered with two arguments, so the names gain a suffix:
// BM_FilteredFirstLastCount_DataSet/1000000 and BM_FilteredFirstLastCount_DataSet/1000, which main
// rebuilds below.
BENCHMARK(BM_FilteredFirstLastCount_DataSet)->Arg(kRows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilteredFirstLastCount_Raw)->Arg(kRows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append10k_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append10k_Raw)->Unit(benchmark::kMillisecond);
// A single iteration: each child browses a whole table, and one pair of peaks is the result.
BENCHMARK(BM_PeakMemory_BrowseAll)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Each operation against the same work on the raw engine: BM_<op>_DataSet / BM_<op>_Raw.
  std::vector<kivbench::TRatio> ratios;
  for (const std::string& op : std::vector<std::string>{
           "OpenFirst", "Last", "Next100k", "FindKeySecondary", "SetRangeFirst", "RangeCount",
           "FilteredFirstLastCount/" + std::to_string(kRows), "FilteredFirstLastCount/1000", "Append10k"}) {
    // Splits "FilteredFirstLastCount/1000" into base "FilteredFirstLastCount" and arg "/1000",
    // giving BM_FilteredFirstLastCount_DataSet/1000 and BM_FilteredFirstLastCount_Raw/1000.
    // Without a slash, arg is empty.
    size_t slash = op.find('/');
    std::string base = op.substr(0, slash), arg = slash == std::string::npos ? "" : op.substr(slash);
    ratios.push_back({op, "BM_" + base + "_DataSet" + arg, "BM_" + base + "_Raw" + arg});
  }
  // Uses wall-clock time, with each pair listed dataset first and raw engine second.
  return kivbench::RunWithRatios(argc, argv, "dataset time / raw engine time, wall clock (1.00 = as fast)",
                                 std::move(ratios), kivbench::TRatioClock::Real);
}
