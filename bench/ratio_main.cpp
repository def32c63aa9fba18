/*
 * Runs the registered benchmarks, then prints how the time of each declared pair compares with its
 * baseline's. Static registrars fill one shared list before main starts; main hands the library a
 * reporter that keeps times by benchmark name, and afterwards looks up both names of each pair.
 * The names must therefore match the library's own, arguments included.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

#include "bench/ratio.h"

namespace brindle::bench {

// The list is built on the first call, so a registrar in another source file can add to it during
// static initialization, whatever the order of the files.
std::vector<RatioPair>& Pairs() {
  static std::vector<RatioPair> pairs;
  return pairs;
}

namespace {

// Console output as usual, plus the time per iteration of every run by name.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  explicit RecordingReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        // The figure is in the run's own time unit, so both sides of a pair must use the same one:
        // 2 ms against 1000 ns would give 0.002. A later run of the same name replaces the earlier
        // figure.
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }
  const std::map<std::string, double>& Times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace brindle::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  brindle::bench::RecordingReporter reporter(
      isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int failed = 0;
  for (const auto& pair : brindle::bench::Pairs()) {
    auto a = reporter.Times().find(pair.name);
    auto b = reporter.Times().find(pair.baseline);
    // A filter on the command line can leave either side out; the last test keeps the division
    // below from a zero baseline.
    if (a == reporter.Times().end() || b == reporter.Times().end() || b->second <= 0) {
      std::printf("ratio %s / %s: not measured\n", pair.name.c_str(), pair.baseline.c_str());
      continue;
    }
    double ratio = a->second / b->second;
    // This must come before the goal is compared, as any measured ratio would be above a goal of
    // 0.
    if (pair.goal <= 0) {
      std::printf("ratio %s / %s = %.2f (for comparison)\n", pair.name.c_str(),
                  pair.baseline.c_str(), ratio);
      continue;
    }
    std::printf("ratio %s / %s = %.2f (goal <= %g)%s\n", pair.name.c_str(),
                pair.baseline.c_str(), ratio, pair.goal,
                ratio <= pair.goal ? "" : "  ** above goal");
    if (ratio > pair.goal) ++failed;
  }
  // Ratios above their goal are reported, not failed: timings vary between machines.
  return 0;
}
