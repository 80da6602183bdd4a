// A TDBGrid on local tables of 1,000,000 and 1,000 rows: open the table
// under the grid, press Ctrl+End, then PgUp a hundred times (of eight rows
// each, so the small table has room for all of them), every step painted. The grid reads only the rows it shows, so the
// two must cost about the same. The reference reads the same rows straight through the SQL engine: the last page, then
// a hundred pages before it by key. The program prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

constexpr int kPageUps = 100;

struct TFixture {
  std::string dir;
  sqlite3* raw = nullptr;
  TComponent* owner = nullptr;

  TFixture() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivgridbench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    owner = new TComponent(nullptr);
    auto* db = new TDatabase(owner);
    db->SetDatabaseName("GRIDBENCH");
    db->SetDriverName(StandardDriverName);
    db->Params()->Add("PATH=" + dir);
    db->Open();
    for (const char* name : {"big", "small"}) {
      std::unique_ptr<TTable> t(new TTable(nullptr));
      t->SetDatabaseName("GRIDBENCH");
      t->SetTableName(name);
      t->FieldDefs().Add("Id", ftInteger, 0, true);
      t->FieldDefs().Add("Name", ftString, 30);
      t->FieldDefs().Add("Amount", ftFloat);
      t->IndexDefs()->Add("", "Id", {ixPrimary, ixUnique});
      t->CreateTable();
    }
    std::string file = dir + "/" + StandardDataFileName;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 10000);
    Fill("big.db", 1000000);
    Fill("small.db", 1000);
    sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  ~TFixture() {
    sqlite3_close_v2(raw);
    delete owner;
    Session()->DropConnections();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Fill(const std::string& table, int rows) {
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string sql = "INSERT INTO \"" + table + "\" (Id, Name, Amount) VALUES (?, ?, ?)";
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr);
    for (int i = 1; i <= rows; ++i) {
      std::string name = "Name " + std::to_string(i);
      sqlite3_bind_int(s, 1, i);
      sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 3, i * 0.25);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
};

TFixture& Fix() {
  static TFixture* f = new TFixture();
  return *f;
}

// A form with a grid on a table; the table is opened in each iteration.
struct TGridForm {
  TForm* form = nullptr;
  TDBGrid* grid = nullptr;
  TTable* table = nullptr;
  explicit TGridForm(const std::string& tableName) {
    table = new TTable(Fix().owner);
    table->SetDatabaseName("GRIDBENCH");
    table->SetTableName(tableName);
    auto* source = new TDataSource(Fix().owner);
    source->SetDataSet(table);
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 500, 400);
    grid = new TDBGrid(form);
    grid->SetParent(form);
    // Short enough that a hundred pages stay inside the small table, so
    // both tables do the same work.
    grid->SetBounds(10, 10, 460, 160);
    grid->SetDataSource(source);
    form->Show();
    grid->SetFocus();
    UpdateWindow(form->Handle());
  }
  ~TGridForm() {
    delete form;
    delete table;
  }
  void Run() {
    table->Open();
    UpdateWindow(form->Handle());
    input::KeyDown(VK_CONTROL);
    input::PressKey(VK_END);
    input::KeyUp(VK_CONTROL);
    UpdateWindow(form->Handle());
    for (int i = 0; i < kPageUps; ++i) {
      input::PressKey(VK_PRIOR);
      UpdateWindow(form->Handle());
    }
    table->Close();
  }
};

void BM_GridEndAndPageUps(benchmark::State& state) {
  TGridForm f(state.range(0) == 1000000 ? "big.db" : "small.db");
  for (auto _ : state) f.Run();
}
BENCHMARK(BM_GridEndAndPageUps)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same rows read straight from the engine: the last page, then each
// page before it by key, every column of every row read.
void BM_RawEndAndPageUps(benchmark::State& state) {
  const std::string table = state.range(0) == 1000000 ? "big.db" : "small.db";
  // As many rows as the grid shows.
  int page = 0;
  {
    TGridForm f(table);
    f.table->Open();
    page = f.grid->RowCount() - 1;
    f.table->Close();
  }
  sqlite3* raw = Fix().raw;
  sqlite3_stmt* last = nullptr;
  sqlite3_stmt* before = nullptr;
  std::string head = "SELECT Id, Name, Amount FROM \"" + table + "\" ";
  sqlite3_prepare_v2(raw, (head + "ORDER BY Id DESC LIMIT ?").c_str(), -1, &last, nullptr);
  sqlite3_prepare_v2(raw, (head + "WHERE Id < ? ORDER BY Id DESC LIMIT ?").c_str(), -1, &before, nullptr);
  auto readAll = [](sqlite3_stmt* s) {
    int64_t lowest = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      lowest = sqlite3_column_int64(s, 0);
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
    }
    sqlite3_reset(s);
    return lowest;
  };
  for (auto _ : state) {
    sqlite3_bind_int(last, 1, page);
    int64_t top = readAll(last);
    for (int i = 0; i < kPageUps && top > 1; ++i) {
      sqlite3_bind_int64(before, 1, top);
      sqlite3_bind_int(before, 2, page);
      top = readAll(before);
    }
  }
  sqlite3_finalize(last);
  sqlite3_finalize(before);
}
BENCHMARK(BM_RawEndAndPageUps)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("KIV_BACKEND", "headless", 0);
  Fix();
  return kivbench::RunWithRatios(
      argc, argv, "ratios of CPU time (1.00 = same cost)",
      {{"grid, open + Ctrl+End + 100 PgUp, 1,000,000 rows / 1,000 rows", "BM_GridEndAndPageUps/1000000",
        "BM_GridEndAndPageUps/1000"},
       {"raw engine, same rows, 1,000,000 rows / 1,000 rows", "BM_RawEndAndPageUps/1000000",
        "BM_RawEndAndPageUps/1000"},
       {"grid / raw engine (1,000,000 rows)", "BM_GridEndAndPageUps/1000000", "BM_RawEndAndPageUps/1000000"}},
      kivbench::TRatioClock::Cpu);
}
