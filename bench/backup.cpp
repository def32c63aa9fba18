// Backup rotation that prunes thousands of copies, against the work it cannot avoid:
// reading the folder once and deleting the same files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ratio.h"
#include "platform/files/files.h"
#include "trilvwa/trilvwa.h"

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "bench-backup-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string File() const { return path_ + "/data.pdb"; }
  // The live file and copies 1 to count.
  void Fill(int count) const {
    std::ofstream(File()) << "live";
    for (int n = 1; n <= count; ++n) std::ofstream(File() + "." + std::to_string(n));
  }

 private:
  std::string path_;
};

// Rotation with a limit of 3: all but the newest copy go.
void BM_PruneCopies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Folder folder;
  const std::string file = folder.File();
  for (auto _ : state) {
    state.PauseTiming();
    folder.Fill(count);
    state.ResumeTiming();
    benchmark::DoNotOptimize(MakeBackupFiles(file.c_str(), 3));
    state.PauseTiming();
    for (const std::string& name : brindle::files::FindFiles(file + ".*")) {
      fs::remove(fs::path(file).parent_path() / name);
    }
    state.ResumeTiming();
  }
}

// The floor: one search of the folder and the deletion of as many files.
void BM_SearchOnceAndDelete(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Folder folder;
  const std::string file = folder.File();
  for (auto _ : state) {
    state.PauseTiming();
    folder.Fill(count);
    state.ResumeTiming();
    for (const std::string& name : brindle::files::FindFiles(file + ".*")) {
      (void)brindle::files::DeleteFile((fs::path(file).parent_path() / name).string());
    }
  }
}

BENCHMARK(BM_PruneCopies)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOnceAndDelete)->Arg(5000)->Unit(benchmark::kMillisecond);

BRINDLE_RATIO("BM_PruneCopies/5000", "BM_SearchOnceAndDelete/5000", 3);

}  // namespace
