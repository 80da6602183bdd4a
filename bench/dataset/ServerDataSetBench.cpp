// Dataset operations on a server table of 1,000,000 rows (primary index on
// Id, secondary index ByName) through the POSTGRESQL driver, against the raw
// client library running the statements the dataset runs (keyset windows
// with LIMIT) on the same server and table. Each pair reports the same work:
// the dataset reads every field of each record it stands on, as the raw side
// converts every column of each row it reads.
//
// The server is the one KIV_PG_CONNINFO names (scripts/run-bench starts a
// throwaway one); the tables live in a schema of their own, dropped at the end.
//
// Peak memory: two child processes browse the whole table and a ten-row
// table with their own connections; their peak resident sizes are reported
// side by side.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchPeak.h"
#include "DataSetSide.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/PostgreSQLDriver.h"
#include "support/BenchRatios.h"

using namespace plat;

namespace {

constexpr int kRows = 1000000;

std::string NameOf(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "N%07d", static_cast<int>((static_cast<int64_t>(i) * 7919) % kRows));
  return b;
}

void Check(PGresult* r, PGconn* c) {
  auto s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "server: %s\n", PQerrorMessage(c));
    std::abort();
  }
}

struct TFixture {
  std::string conninfo;
  std::string schema;
  PGconn* raw = nullptr;
  TComponent* owner = nullptr;
  TDatabase* db = nullptr;

  TFixture() {
    const char* ci = std::getenv("KIV_PG_CONNINFO");
    if (ci == nullptr || !*ci) {
      std::fprintf(stderr, "bench_dataset_server: KIV_PG_CONNINFO is not set (scripts/run-bench starts a server)\n");
      std::exit(1);
    }
    conninfo = ci;
    schema = "kivbench_" + std::to_string(getpid());
    raw = PQconnectdb(conninfo.c_str());
    if (PQstatus(raw) != CONNECTION_OK) {
      std::fprintf(stderr, "server: %s\n", PQerrorMessage(raw));
      std::exit(1);
    }
    Exec("CREATE SCHEMA " + schema);
    Exec("SET search_path TO " + schema);
    owner = new TComponent(nullptr);
    db = new TDatabase(owner);
    db->SetDatabaseName("BENCH");
    db->SetDriverName(PostgreSQLDriverName);
    db->Params()->Add("CONNINFO=" + conninfo);
    db->Params()->Add("SCHEMA NAME=" + schema);
    db->SetLoginPrompt(false);
    db->Open();
    auto make = [&](const std::string& name) {
      std::unique_ptr<TTable> t(new TTable(nullptr));
      t->SetDatabaseName("BENCH");
      t->SetTableName(name);
      t->FieldDefs().Add("Id", ftInteger, 0, true);
      t->FieldDefs().Add("Name", ftString, 30);
      t->FieldDefs().Add("City", ftString, 20);
      t->FieldDefs().Add("Amount", ftFloat);
      t->IndexDefs()->Add("", "Id", {ixPrimary, ixUnique});
      t->IndexDefs()->Add("ByName", "Name", {});
      t->CreateTable();
    };
    make("big");
    make("small");
    Fill("big.db", kRows);
    Fill("small.db", 10);
    Exec("VACUUM ANALYZE \"big.db\"");
    Exec("VACUUM ANALYZE \"small.db\"");
  }
  ~TFixture() {
    delete owner;
    Session()->DropConnections();
    Exec("DROP SCHEMA " + schema + " CASCADE");
    PQfinish(raw);
  }
  void Exec(const std::string& sql) {
    PGresult* r = PQexec(raw, sql.c_str());
    Check(r, raw);
    PQclear(r);
  }
  void Fill(const std::string& table, int rows) {
    Exec("INSERT INTO \"" + table +
         "\" (id, name, city, amount) SELECT i, 'N' || lpad(((i::bigint * 7919) % 1000000)::text, 7, '0'), "
         "CASE WHEN i % 2 = 1 THEN 'Lisbon' ELSE 'Oslo' END, i * 0.5 FROM generate_series(1, " +
         std::to_string(rows) + ") AS i");
  }
  TTable* Table(const std::string& name) {
    auto* t = new TTable(owner);
    t->SetDatabaseName("BENCH");
    t->SetTableName(name);
    return t;
  }
};

TFixture& Fix() {
  static TFixture* f = new TFixture();
  return *f;
}

// A statement prepared once on the raw connection.
struct TRaw {
  std::string name;
  explicit TRaw(const std::string& sql) {
    static int n = 0;
    name = "raw" + std::to_string(++n);
    PGresult* r = PQprepare(Fix().raw, name.c_str(), sql.c_str(), 0, nullptr);
    Check(r, Fix().raw);
    PQclear(r);
  }
  ~TRaw() {
    PGresult* r = PQexec(Fix().raw, ("DEALLOCATE " + name).c_str());
    PQclear(r);
  }
  // Runs with text parameters and converts every column of every row
  // (integers, doubles, strings), as the driver does; returns the rows.
  int Run(std::vector<std::string> params, std::string* lastId = nullptr) {
    std::vector<const char*> values;
    for (auto& p : params) values.push_back(p.c_str());
    PGresult* r =
        PQexecPrepared(Fix().raw, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    Check(r, Fix().raw);
    int rows = PQntuples(r);
    for (int i = 0; i < rows; ++i) {
      benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10));
      benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, i, 1), nullptr, 10));
      std::string name(PQgetvalue(r, i, 2), static_cast<size_t>(PQgetlength(r, i, 2)));
      std::string city(PQgetvalue(r, i, 3), static_cast<size_t>(PQgetlength(r, i, 3)));
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(city);
      benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, i, 4), nullptr));
    }
    if (lastId && rows) *lastId = PQgetvalue(r, rows - 1, 1);
    PQclear(r);
    return rows;
  }
};

constexpr const char* kSelect = "SELECT \"$rowid\", id, name, city, amount FROM \"big.db\" ";

void BM_OpenFirst_DataSet(benchmark::State& state) { kivbench::OpenFirst(state, Fix().Table("big")); }
void BM_OpenFirst_Raw(benchmark::State& state) {
  TRaw first(std::string(kSelect) + "ORDER BY id NULLS FIRST, \"$rowid\" LIMIT $1");
  for (auto _ : state) first.Run({"1"});
}

void BM_Last_DataSet(benchmark::State& state) { kivbench::FirstLast(state, Fix().Table("big")); }
void BM_Last_Raw(benchmark::State& state) {
  TRaw first(std::string(kSelect) + "ORDER BY id NULLS FIRST, \"$rowid\" LIMIT $1");
  TRaw last(std::string(kSelect) + "ORDER BY id DESC NULLS LAST, \"$rowid\" DESC LIMIT $1");
  for (auto _ : state) {
    first.Run({"1"});
    last.Run({"1"});
  }
}

void BM_Next100k_DataSet(benchmark::State& state) { kivbench::Next100k(state, Fix().Table("big")); }
void BM_Next100k_Raw(benchmark::State& state) {
  // Windows of 256 rows after the last key read, as a keyset browser reads.
  TRaw first(std::string(kSelect) + "ORDER BY id NULLS FIRST, \"$rowid\" LIMIT $1");
  TRaw after(std::string(kSelect) + "WHERE id > $1 ORDER BY id NULLS FIRST, \"$rowid\" LIMIT $2");
  for (auto _ : state) {
    std::string last;
    int read = first.Run({"256"}, &last);
    while (read <= 100000) read += after.Run({last, "256"}, &last);
  }
}

void BM_FindKeySecondary_DataSet(benchmark::State& state) {
  kivbench::FindKeyByName(state, Fix().Table("big"), kRows, NameOf);
}
void BM_FindKeySecondary_Raw(benchmark::State& state) {
  TRaw find(std::string(kSelect) + "WHERE name = $1 ORDER BY name NULLS FIRST, \"$rowid\" LIMIT $2");
  int i = 1;
  for (auto _ : state) {
    i = static_cast<int>(int64_t{i} * 48271 % kRows + 1);
    find.Run({NameOf(i), "1"});
  }
}

void BM_SetRangeFirst_DataSet(benchmark::State& state) { kivbench::SetRangeFirst(state, Fix().Table("big"), kRows); }
void BM_SetRangeFirst_Raw(benchmark::State& state) {
  TRaw range(std::string(kSelect) + "WHERE id >= $1 AND id <= $2 ORDER BY id NULLS FIRST, \"$rowid\" LIMIT $3");
  int i = 1;
  for (auto _ : state) {
    i = static_cast<int>(int64_t{i} * 48271 % (kRows - 1000) + 1);
    range.Run({std::to_string(i), std::to_string(i + 999), "1"});
  }
}

// Browses a whole table in a child process with a connection of its own;
// returns the child's peak in kB.
long BrowsePeak(const std::string& table) {
  Fix();
  return kivbench::ChildPeakKb([&] {
    auto* owner = new TComponent(nullptr);
    auto* db = new TDatabase(owner);
    db->SetDatabaseName("BROWSE");
    db->SetDriverName(PostgreSQLDriverName);
    db->Params()->Add("CONNINFO=" + Fix().conninfo);
    db->Params()->Add("SCHEMA NAME=" + Fix().schema);
    db->SetLoginPrompt(false);
    auto* t = new TTable(owner);
    t->SetDatabaseName("BROWSE");
    t->SetTableName(table);
    return kivbench::BrowseAll(t);
  });
}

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
BENCHMARK(BM_PeakMemory_BrowseAll)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Each operation against the same work on the raw client library: BM_<op>_DataSet / BM_<op>_Raw.
  std::vector<kivbench::TRatio> ratios;
  for (const std::string& op :
       std::vector<std::string>{"OpenFirst", "Last", "Next100k", "FindKeySecondary", "SetRangeFirst"}) {
    size_t slash = op.find('/');
    std::string base = op.substr(0, slash), arg = slash == std::string::npos ? "" : op.substr(slash);
    ratios.push_back({op, "BM_" + base + "_DataSet" + arg, "BM_" + base + "_Raw" + arg});
  }
  return kivbench::RunWithRatios(argc, argv, "dataset time / raw client library time, wall clock (1.00 = as fast)",
                                 std::move(ratios), kivbench::TRatioClock::Real);
}
