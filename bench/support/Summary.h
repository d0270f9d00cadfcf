// The benchmarks' summary: after the usual table each benchmark program prints
// its key figures and ratios, which scripts/bench gathers ("summary: ..." for
// people, "figure: KEY VALUE" for the script's sums across programs).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class TSummaryReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal, as the library's own console output does.
  TSummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) Runs[r.run_name.function_name] = r;
  }

  // Runs are found by the name they were registered under, without the
  // suffixes of their options ("/real_time", "/min_time:...").

  bool Has(const std::string& name) const { return Runs.count(name) != 0; }

  // Wall-clock seconds per iteration.
  double Seconds(const std::string& name) const {
    const Run& r = Runs.at(name);
    return r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }

  double Counter(const std::string& name, const std::string& counter) const {
    const Run& r = Runs.at(name);
    auto it = r.counters.find(counter);
    return it == r.counters.end() ? 0 : static_cast<double>(it->second);
  }

  std::map<std::string, Run> Runs;
};

inline void PrintFigure(const std::string& key, double value) {
  std::printf("figure: %s %.9g\n", key.c_str(), value);
}

// "1.23 ms", "45.6 us": a time in seconds put readably.
inline std::string Readable(double seconds) {
  char text[64];
  if (seconds >= 1)
    std::snprintf(text, sizeof text, "%.3g s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
  return text;
}

// The body of every benchmark program's main: the library's set-up and
// command line, the runs through the summary reporter, then summarise prints
// the program's own figures from what ran.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(const TSummaryReporter&)>& summarise) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TSummaryReporter report;
  benchmark::RunSpecifiedBenchmarks(&report);
  summarise(report);
  benchmark::Shutdown();
  return 0;
}
