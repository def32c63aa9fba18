// Walks of deep key trees: reg's tree walk (as query /v NAME /s makes it) and the key
// move, over a chain of keys 1,000 and 8,000 levels deep. Eight times the depth must cost
// about eight times as much: a walk that did work per level for every key (opening each
// by its whole path) would cost 64 times as much.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ratio.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"
#include "tools/reg/hive_tree.h"
#include "trilvwa/trilvwa.h"

namespace {

constexpr int kShallow = 1000;
constexpr int kDeep = 8000;

// A hive with one chain of kShallow and one of kDeep keys, each key holding a value.
class DeepHive {
 public:
  DeepHive() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brindle-bench-tree-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    setenv("BRINDLE_HIVE", (folder_ + "/hive.sqlite").c_str(), 1);
    brindle::hive::Reset();
    if (!brindle::hive::Open().ok()) std::abort();
    for (int depth : {kShallow, kDeep}) Plant(depth);
  }
  ~DeepHive() {
    brindle::hive::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static std::string Root(int depth) { return "Software\\Deep" + std::to_string(depth); }

 private:
  static void Plant(int depth) {
    (void)brindle::hive::InTransaction(
        [&] {
          HKEY key = nullptr;
          RegCreateKeyA(HKEY_CURRENT_USER, (Root(depth) + "\\From").c_str(), &key);
          for (int i = 0; i < depth; ++i) {
            HKEY next = nullptr;
            RegCreateKeyA(key, "k", &next);
            RegSetValueExA(next, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
            RegCloseKey(key);
            key = next;
          }
          RegCloseKey(key);
          return brindle::Status();
        });
  }
  std::string folder_;
};

DeepHive& Hive() {
  static DeepHive hive;
  return hive;
}

void BM_WalkDeepTree(benchmark::State& state) {
  Hive();
  const std::string root = DeepHive::Root(static_cast<int>(state.range(0))) + "\\From";
  for (auto _ : state) {
    std::size_t found = 0;
    const LONG status = brindle::reg::WalkTree(root, [&](HKEY key, const std::string&, std::size_t) {
      brindle::reg::Value value;
      if (brindle::reg::ReadValue(key, "v", &value) == ERROR_SUCCESS) ++found;
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) state.SkipWithError("walk failed");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_WalkDeepTree)->Arg(kShallow)->Arg(kDeep)->Unit(benchmark::kMillisecond);

// There and back, so that every iteration starts from the same tree.
void BM_MoveDeepTree(benchmark::State& state) {
  Hive();
  HKEY root = nullptr;
  RegOpenKeyA(HKEY_CURRENT_USER, DeepHive::Root(static_cast<int>(state.range(0))).c_str(), &root);
  for (auto _ : state) {
    if (RegRenameKey(root, "From", root, "To") != ERROR_SUCCESS ||
        RegRenameKey(root, "To", root, "From") != ERROR_SUCCESS) {
      state.SkipWithError("move failed");
    }
  }
  RegCloseKey(root);
}
BENCHMARK(BM_MoveDeepTree)->Arg(kShallow)->Arg(kDeep)->Unit(benchmark::kMillisecond);

BRINDLE_RATIO("BM_WalkDeepTree/8000", "BM_WalkDeepTree/1000", 12);
BRINDLE_RATIO("BM_MoveDeepTree/8000", "BM_MoveDeepTree/1000", 12);

}  // namespace
