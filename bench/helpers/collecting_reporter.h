#pragma once
// A console report that also keeps each benchmark's time per iteration, for the figure a
// benchmark prints against its anchor.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace dwx::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the benchmark whose name begins with name; 0 when it did not run.
  double Time(const std::string& name) const {
    for (const auto& [key, t] : times_)
      if (key.rfind(name, 0) == 0) return t;
    return 0;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace dwx::bench
