// LumoView --extract of a full database (32,767 programs of 20 to 400 bytes) against a
// plain C writer of the same files (open, write, close each), and its growth from a
// tenth of that.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_database.h"
#include "bench/ratio.h"
#include "bench/scratch.h"
#include "common/pdb.h"
#include "lumoview/extract.h"

namespace {

using namespace brindle;

BRINDLE_RATIO("BM_Extract/32767", "BM_PlainCWriter/32767", 3);
// 32767 is just over ten times 3276, so a limit of 12 leaves about a fifth above linear growth.
BRINDLE_RATIO("BM_Extract/32767", "BM_Extract/3276", 12);
BRINDLE_RATIO("BM_PlainCWriter/32767", "BM_PlainCWriter/3276", 12);

// A database of count programs and the files an extract makes of it.
struct Database {
  std::string path;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
};

// Builds each database on the first request for its count and keeps it, so repeated runs of a
// benchmark reuse it. References handed out stay valid because a std::map does not move its
// entries when others are added.
class Fixture {
 public:
  const Database& Get(int count) {
    auto found = databases_.find(count);
    if (found != databases_.end()) return found->second;
    Database& made = databases_[count];
    const PdbDatabase db = bench::ProgramDatabase(count);
    for (std::size_t i = 0; i < db.records.size(); ++i) {
      const std::string_view body = db.records[i];
      // The closing zero byte of the record is left out: a 20-byte record 0 becomes 0.bas with 19
      // bytes. The view points into db, which ends with this call, so the pair keeps its own copy.
      made.files.emplace_back(std::to_string(i) + ".bas", body.substr(0, body.size() - 1));
    }
    made.path = (dir_ / ("db" + std::to_string(count) + ".pdb")).string();
    bench::WriteBytes(made.path, SerializePdb(db));
    return made;
  }

  // An existing folder is accepted, since the library may call a benchmark function several times
  // while it settles the iteration count.
  std::string Folder(const std::string& name) {
    const auto folder = dir_ / name;
    std::filesystem::create_directories(folder);
    return folder.string();
  }

 private:
  bench::ScratchDir dir_{"extract"};
  std::map<int, Database> databases_;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_Extract(benchmark::State& state) {
  // Fetched before the timed loop, so generating and writing the database is not measured.
  const Database& db = Data().Get(static_cast<int>(state.range(0)));
  const std::string out = Data().Folder("extract" + std::to_string(state.range(0)));
  for (auto _ : state) {
    std::ostringstream err;
    if (lumoview::ExtractPrograms(out, db.path, err) != 0) state.SkipWithError("extract failed");
  }
}
BENCHMARK(BM_Extract)->Arg(3276)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_PlainCWriter(benchmark::State& state) {
  const Database& db = Data().Get(static_cast<int>(state.range(0)));
  const std::string out = Data().Folder("plain" + std::to_string(state.range(0)));
  for (auto _ : state) {
    // The contents are already in memory, so this baseline spends no time reading or parsing the
    // database.
    for (const auto& [name, contents] : db.files) {
      const std::string path = out + "/" + name;
      // After the first pass the files exist, and O_TRUNC empties them before they are rewritten.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      benchmark::DoNotOptimize(::write(fd, contents.data(), contents.size()));
      ::close(fd);
    }
  }
}
BENCHMARK(BM_PlainCWriter)->Arg(3276)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
