// Loading and saving a full program database (32,767 records of 20 to 400 bytes)
// against reading and writing the same bytes with plain file calls: the container alone,
// and the editor's own LoadRecords (with the list fill) and SaveRecords (with the
// conversion of the programs' texts), run through its window model without a display.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/program_database.h"
#include "bench/ratio.h"
#include "bench/scratch.h"
#include "common/pdb.h"
#include "forms/services.h"
#include "lumoview/form1.h"
#include "platform/files/files.h"

namespace {

using namespace brindle;

BRINDLE_RATIO("BM_PdbLoad", "BM_PlainRead", 3);
BRINDLE_RATIO("BM_PdbSave", "BM_PlainWrite", 3);
BRINDLE_RATIO("BM_LoadRecords/32767/min_time:0.300", "BM_PlainRead", 2);
BRINDLE_RATIO("BM_SaveRecords/32767", "BM_PlainWrite", 2);
// Growth from a tenth of the records.
BRINDLE_RATIO("BM_LoadRecords/32767/min_time:0.300", "BM_LoadRecords/3276/min_time:0.300", 12);
BRINDLE_RATIO("BM_SaveRecords/32767", "BM_SaveRecords/3276", 12);

constexpr int kRecords = 32767;

std::string DatabaseBytes(int count) { return SerializePdb(bench::ProgramDatabase(count)); }

struct Fixture {
  Fixture() {
    database = (dir / "lumovw.pdb").string();
    plain = (dir / "plain.bin").string();

    bytes = DatabaseBytes(kRecords);
    bench::WriteBytes(database, bytes);
    loaded = ReadPdb(bytes).database;
    bench::WriteBytes(Database(kRecords / 10), DatabaseBytes(kRecords / 10));
  }
  // The database file of count programs (kRecords or a tenth of it).
  std::string Database(std::int64_t count) const {
    return count == kRecords ? database : (dir / ("small" + std::to_string(count) + ".pdb")).string();
  }

  bench::ScratchDir dir{"pdb"};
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
    std::string out = bench::ReadPlain(d.database, d.bytes.size());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_PdbLoad(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    Result<std::string> bytes = files::ReadFile(d.database);
    if (!bytes.ok()) state.SkipWithError("database did not load");
    // As the editor and --list read it: the bodies stay in the file image.
    PdbReadResult read = ReadPdbImage(bytes.ok() ? std::move(*bytes) : std::string());
    if (!read.ok()) state.SkipWithError("database did not load");
    benchmark::DoNotOptimize(read.database.records.Bytes().data());
  }
}
BENCHMARK(BM_PdbLoad)->Unit(benchmark::kMillisecond);

// The plain write is made as safe as the save: a temporary file, flushed to disk and
// renamed over the old one.
void BM_PlainWrite(benchmark::State& state) {
  Fixture& d = Data();
  const std::string temporary = d.plain + ".tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, d.bytes.data(), d.bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), d.plain.c_str());
  }
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_PdbSave(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    const Status saved = files::ReplaceFile(
        d.database, [&d](files::Sink& sink) { return WritePdb(d.loaded, sink); });
    if (!saved.ok()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_PdbSave)->Unit(benchmark::kMillisecond);

// The desktop services the editor needs, answering without a display: the Open dialog
// always chooses the benchmark's database.
struct Desktop : forms::MessageBoxService, forms::FileDialogService, forms::DocumentOpener {
  forms::Answer Show(const std::string&, const std::string&, forms::Buttons) override {
    return forms::Answer::kOk;
  }
  forms::FileDialogResult Run(const forms::FileDialogRequest&) override {
    return {true, file, 1, false};
  }
  Status Open(const std::string&) override { return Status::Error("no desktop"); }
  std::string file;
  forms::Services services{*this, *this, *this};
};

// Open in the editor: the whole file read, every program listed (its text made when
// the list or the editor first reads it), in
// place of the database shown before (as after a HotSync).
void BM_LoadRecords(benchmark::State& state) {
  Fixture& d = Data();
  Desktop desktop;
  desktop.file = d.Database(state.range(0));
  lumoview::Form1 form(desktop.services);
  for (auto _ : state) {
    form.btnOpen.Click();
    if (form.List1.ListCount() != state.range(0)) state.SkipWithError("database did not load");
  }
}
// Long enough that the heap has settled: the first loads also pay for growing it.
BENCHMARK(BM_LoadRecords)
    ->Arg(kRecords / 10)
    ->Arg(kRecords)
    ->MinTime(0.3)
    ->Unit(benchmark::kMillisecond);

// The close-time save after one program was edited.
void BM_SaveRecords(benchmark::State& state) {
  Fixture& d = Data();
  Desktop desktop;
  desktop.file = (d.dir / ("edited" + std::to_string(state.range(0)) + ".pdb")).string();
  std::filesystem::copy_file(d.Database(state.range(0)), desktop.file,
                             std::filesystem::copy_options::overwrite_existing);
  lumoview::Form1 form(desktop.services);
  form.btnOpen.Click();
  form.List1.UserClickLine(100);
  form.Text1.UserType("10 PRINT \"EDITED\"\r\n");
  for (auto _ : state) {
    if (!form.SaveRecords().ok()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveRecords)->Arg(kRecords / 10)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace
