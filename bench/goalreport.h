// A console reporter that, after the usual table, prints each of a benchmark's goals: one figure
// over another (a run's real time per iteration, or one of its counters), the figures themselves
// and whether the ratio is within the goal. With repetitions, the ratio of the means is given with
// the smallest and largest ratio of single repetitions. A goal may also bound one figure alone.
// A benchmark's main runs it:
//   return goalreport::Main(argc, argv, {{"driver / loop, 1,000 panels", {"BM_Driver/1000"},
//                                         {"BM_Loop/1000"}, 1.05}});
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace goalreport {

// A run by its name and arguments ("BM_Load/1000/1"), and a counter of it (none: the real time
// per iteration, in seconds).
struct Figure {
  std::string run;
  std::string counter = {};
};

// One figure over another, or (with no run under it) one figure alone, at the most `most`.
struct Goal {
  std::string what;
  Figure over, under;
  double most;
};

class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(std::vector<Goal> goals)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), goals_(std::move(goals)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      std::map<std::string, double> values;
      values[""] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [counter, value] : run.counters) values[counter] = value.value;
      runs_[name].push_back(values);
    }
  }

  void Finalize() override {
    std::ostream& out = GetOutputStream();
    bool header = false;
    for (const Goal& goal : goals_) {
      const std::vector<double> over = Values(goal.over);
      const std::vector<double> under =
          goal.under.run.empty() ? std::vector<double>(over.size(), 1.0) : Values(goal.under);
      if (over.empty() || under.empty()) continue;
      if (!header) out << "\nGoals\n";
      header = true;
      const double a = Mean(over), b = Mean(under), ratio = a / b;
      char figures[64] = "";
      if (!goal.under.run.empty()) std::snprintf(figures, sizeof figures, "  (%.4g / %.4g)", a, b);
      char line[256];
      std::snprintf(line, sizeof line, "%-48s %6.2f%s  goal <= %.2f: %s", goal.what.c_str(), ratio,
                    figures, goal.most, ratio <= goal.most ? "met" : "NOT met");
      out << line;
      if (over.size() > 1 && over.size() == under.size()) {
        double low = HUGE_VAL, high = 0;
        for (size_t i = 0; i < over.size(); ++i) {
          low = std::min(low, over[i] / under[i]);
          high = std::max(high, over[i] / under[i]);
        }
        std::snprintf(line, sizeof line, "  repetitions %.2f to %.2f", low, high);
        out << line;
      }
      out << "\n";
    }
    ConsoleReporter::Finalize();
  }

 private:
  std::vector<double> Values(const Figure& f) const {
    std::vector<double> v;
    const auto found = runs_.find(f.run);
    if (found == runs_.end()) return v;
    for (const auto& values : found->second) {
      const auto value = values.find(f.counter);
      if (value != values.end()) v.push_back(value->second);
    }
    return v;
  }
  static double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  }

  std::vector<Goal> goals_;
  std::map<std::string, std::vector<std::map<std::string, double>>> runs_;
};

// Runs the benchmarks; on the console (the default format) with the goals after the table.
inline int Main(int argc, char** argv, std::vector<Goal> goals) {
  bool console = true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
      console = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    Reporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}

// CTest's brief run sets TALVO_BENCH_SMOKE: a case then runs one iteration in place of its fixed
// amount of work.
inline bool Smoke() { return std::getenv("TALVO_BENCH_SMOKE") != nullptr; }
inline benchmark::IterationCount Work(benchmark::IterationCount iterations) { return Smoke() ? 1 : iterations; }

}  // namespace goalreport
