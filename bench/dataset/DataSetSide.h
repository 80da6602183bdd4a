// The dataset side of the dataset benchmarks: the same operations on a table
// of `rows` rows (primary index on Id, secondary index ByName), whatever the
// driver under it. Each reads every field of each record it stands on.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/db/Table.h"

namespace kivbench {

// Reads every field of the current record.
inline void Touch(plat::TDataSet* t) {
  for (int i = 0; i < t->FieldCount(); ++i) {
    plat::TDbValue v;
    t->Fields(i)->GetData(v);
    benchmark::DoNotOptimize(v);
  }
}

// Each takes a closed table component and frees it at the end.
inline void OpenFirst(benchmark::State& state, plat::TTable* t) {
  for (auto _ : state) {
    t->Open();
    t->First();
    Touch(t);
    t->Close();
  }
  delete t;
}

inline void FirstLast(benchmark::State& state, plat::TTable* t) {
  t->Open();
  for (auto _ : state) {
    t->First();
    t->Last();
    Touch(t);
  }
  delete t;
}

inline void Next100k(benchmark::State& state, plat::TTable* t) {
  t->Open();
  for (auto _ : state) {
    t->First();
    for (int i = 0; i < 100000; ++i) {
      t->Next();
      Touch(t);
    }
  }
  delete t;
}

inline void FindKeyByName(benchmark::State& state, plat::TTable* t, int rows,
                          const std::function<std::string(int)>& nameOf) {
  t->SetIndexName("ByName");
  t->Open();
  int i = 1;
  for (auto _ : state) {
    i = static_cast<int>(int64_t{i} * 48271 % rows + 1);
    if (!t->FindKey({plat::TDbValue::Text(nameOf(i))})) state.SkipWithError("key not found");
    Touch(t);
  }
  delete t;
}

inline void SetRangeFirst(benchmark::State& state, plat::TTable* t, int rows) {
  t->Open();
  int i = 1;
  for (auto _ : state) {
    i = static_cast<int>(int64_t{i} * 48271 % (rows - 1000) + 1);
    t->SetRange({plat::TDbValue::Integer(i)}, {plat::TDbValue::Integer(i + 999)});
    Touch(t);
  }
  delete t;
}

// Browses the whole table forward, then backward; false when it is empty.
inline bool BrowseAll(plat::TTable* t) {
  t->Open();
  int64_t n = 0;
  while (!t->Eof()) {
    Touch(t);
    t->Next();
    ++n;
  }
  t->Last();
  while (!t->BOF()) t->Prior();
  return n > 0;
}

}  // namespace kivbench
