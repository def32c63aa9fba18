// Loading and saving a full program database (32,767 records of 20 to 400 bytes)
// against reading and writing the same bytes with plain file calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/ratio.h"
#include "common/pdb.h"
#include "platform/files/files.h"

namespace {

using namespace brindle;

BRINDLE_RATIO("BM_PdbLoad", "BM_PlainRead", 3);
BRINDLE_RATIO("BM_PdbSave", "BM_PlainWrite", 3);

struct Fixture {
  Fixture() {
    dir = std::filesystem::temp_directory_path() /
          ("brindle-bench-pdb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    database = (dir / "lumovw.pdb").string();
    plain = (dir / "plain.bin").string();

    PdbDatabase db;
    db.header.appInfoOffset = 1;
    db.appInfo.assign(10, 'a');
    std::uint32_t seed = 12345;
    for (int i = 0; i < 32767; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t length = 20 + (seed >> 8) % 381;
      std::string body(length, '\0');
      for (std::size_t j = 0; j + 1 < length; ++j) body[j] = (j % 32 == 31) ? '\n' : 'A' + j % 26;
      db.entries.push_back({0, static_cast<std::uint32_t>(i)});
      db.records.push_back(std::move(body));
    }
    bytes = SerializePdb(db);
    std::FILE* f = std::fopen(database.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    loaded = ReadPdb(bytes).database;
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path dir;
  std::string database;
  std::string plain;
  std::string bytes;
  PdbDatabase loaded;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_PlainRead(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    std::string out(d.bytes.size(), '\0');
    std::FILE* f = std::fopen(d.database.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_PdbLoad(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    std::string bytes;
    files::ReadFile(d.database, &bytes);
    PdbReadResult read = ReadPdb(bytes);
    if (!read.Complete()) state.SkipWithError("database did not load");
    benchmark::DoNotOptimize(read.database.records.Bytes().data());
  }
}
BENCHMARK(BM_PdbLoad)->Unit(benchmark::kMillisecond);

// The plain write is made as durable as the save: flushed to disk before it counts.
void BM_PlainWrite(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    const int fd = ::open(d.plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, d.bytes.data(), d.bytes.size()));
    ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_PdbSave(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    const bool ok = files::ReplaceFile(
        d.database, [&d](files::Sink& sink) { return WritePdb(d.loaded, sink); });
    if (!ok) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_PdbSave)->Unit(benchmark::kMillisecond);

}  // namespace
