// Benchmarks that compare against a baseline measured in the same run. Each benchmark
// executable declares its pairs with BRINDLE_RATIO(name, baseline, goal); the shared
// main runs the benchmarks and then prints one line per pair:
//   ratio <name> / <baseline> = 1.84 (goal <= 3)
// A pair declared with BRINDLE_COMPARISON(name, baseline) has no goal of its own: its
// ratio is printed beside the others to show what a goal's baseline leaves out.
#pragma once

#include <string>
#include <vector>

namespace brindle::bench {

struct RatioPair {
  std::string name;
  std::string baseline;
  double goal;
};

std::vector<RatioPair>& Pairs();

struct RatioRegistrar {
  RatioRegistrar(const char* name, const char* baseline, double goal) {
    Pairs().push_back({name, baseline, goal});
  }
};

}  // namespace brindle::bench

#define BRINDLE_RATIO_CAT2(a, b) a##b
#define BRINDLE_RATIO_CAT(a, b) BRINDLE_RATIO_CAT2(a, b)
#define BRINDLE_RATIO(name, baseline, goal)                                        \
  static ::brindle::bench::RatioRegistrar BRINDLE_RATIO_CAT(brindleRatio, __LINE__)( \
      name, baseline, goal)
#define BRINDLE_COMPARISON(name, baseline) BRINDLE_RATIO(name, baseline, 0)
