// Side-by-side ratios for the benchmark programs: every program times the
// library's operation and its reference in the same run and prints, after the
// usual table, one line per pair. A ratio is numerator time / denominator
// time; each program says in its heading which way round it reads.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kivbench {

// One printed line: the label and the two benchmark names (as Google
// Benchmark reports them, arguments included: "BM_Grid/1000").
struct TRatio {
  std::string What;
  std::string Numerator;
  std::string Denominator;
};

// Which clock the ratios use: wall time for work that waits on a server or
// the disk, CPU time for work that only computes.
enum class TRatioClock { Real, Cpu };

class TRatioReporter : public benchmark::ConsoleReporter {
public:
  TRatioReporter(std::string heading, std::vector<TRatio> ratios, TRatioClock clock)
      : fHeading(std::move(heading)), fRatios(std::move(ratios)), fClock(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        fTimes[r.benchmark_name()] = fClock == TRatioClock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the ratios whose two sides both ran (a filter may leave some out).
  void PrintRatios() const {
    std::printf("\n%s\n", fHeading.c_str());
    size_t width = 0;
    for (const TRatio& r : fRatios) width = std::max(width, r.What.size());
    for (const TRatio& r : fRatios) {
      auto a = fTimes.find(r.Numerator), b = fTimes.find(r.Denominator);
      if (a == fTimes.end() || b == fTimes.end() || b->second <= 0) continue;
      std::printf("  %-*s %8.2f\n", static_cast<int>(width), r.What.c_str(), a->second / b->second);
    }
  }

private:
  std::string fHeading;
  std::vector<TRatio> fRatios;
  TRatioClock fClock;
  std::map<std::string, double> fTimes;
};

// The main function of a benchmark program: runs what the command line
// selects, then prints the ratios.
inline int RunWithRatios(int argc, char** argv, std::string heading, std::vector<TRatio> ratios, TRatioClock clock) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter(std::move(heading), std::move(ratios), clock);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kivbench
