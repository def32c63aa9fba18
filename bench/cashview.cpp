// What a user waits for when a full money database (32,767 transactions) is opened: the
// window's load, up to the list of the account shown first and the detail of its first
// line, and the texts of the lines a window first shows, against reading the same file
// with plain file calls and walking its record list. The window is the form model
// without a view, so the toolkit's drawing is not counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/ratio.h"
#include "bench/scratch.h"
#include "cashview/form1.h"
#include "cashview/money.h"
#include "cashview/money_builder.h"
#include "forms/services.h"
#include "platform/files/files.h"

namespace {

using namespace brindle;
using namespace brindle::cashview;

BRINDLE_RATIO("BM_WindowLoad", "BM_PlainReadAndWalk", 3);

struct Fixture {
  Fixture() {
    database = (dir / "pcash.pdb").string();

    std::array<std::string, kCategoryCount> accounts{"Checking", "Savings", "Cash"};
    std::array<std::string, kTypeCount> types{"", "Groceries", "Rent", "Salary", "Fuel"};
    std::vector<MoneyRecordSpec> records;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 32767; ++i) {
      seed = seed * 1103515245u + 12345u;
      MoneyRecordSpec r;
      r.attributes = static_cast<std::uint8_t>(seed >> 28) % 3;
      r.flags = (seed >> 8) & 1;
      r.checkNo = (seed >> 9) % 4 == 0 ? 1000 + static_cast<std::uint32_t>(i) : 0;
      r.whole = -static_cast<std::int32_t>((seed >> 12) % 5000);
      r.hundredths = -static_cast<std::int16_t>((seed >> 4) % 100);
      r.balanceWhole = static_cast<std::int32_t>((seed >> 3) % 100000);
      r.hour = static_cast<std::int16_t>(i % 24);
      r.minute = static_cast<std::int16_t>(i % 60);
      r.day = static_cast<std::int16_t>(1 + i % 28);
      r.month = static_cast<std::int16_t>(1 + i % 12);
      r.year = static_cast<std::int16_t>(1990 + i % 20);
      r.type = static_cast<std::uint8_t>(i % 5);
      r.desc = std::string("Transaction ") + std::to_string(i % 1000);
      const std::size_t notes = (seed >> 16) % 80;
      for (std::size_t j = 0; j < notes; ++j)
        r.notes += j % 25 == 24 ? '\n' : static_cast<char>('a' + j % 26);
      records.push_back(std::move(r));
    }
    bytes = BuildMoneyDatabase(accounts, types, records);
    bench::WriteBytes(database, bytes);
  }

  bench::ScratchDir dir{"cashview"};
  std::string database;
  std::string bytes;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_PlainReadAndWalk(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    std::string out = bench::ReadPlain(d.database, d.bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(out.data());
    const std::size_t count = (std::size_t{p[76]} << 8) | p[77];
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* e = p + 78 + 8 * i;
      sum += (std::uint32_t{e[0]} << 24 | std::uint32_t{e[1]} << 16 | std::uint32_t{e[2]} << 8 |
              e[3]) +
             e[4];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainReadAndWalk)->Unit(benchmark::kMillisecond);

// The reader alone: the file read and every record's place checked (no ratio of its own).
void BM_MoneyLoad(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    Result<std::string> bytes = files::ReadFile(d.database);
    const Result<MoneyDatabase> read =
        ReadMoneyDatabase(bytes.ok() ? std::move(*bytes) : std::string());
    if (!read.ok() || read->Count() != 32767) {
      state.SkipWithError("did not load");
      break;
    }
    benchmark::DoNotOptimize(read->asCatName.data());
  }
}
BENCHMARK(BM_MoneyLoad)->Unit(benchmark::kMillisecond);

// The desktop of a window that nobody looks at: every message is counted as a failure.
struct NoDesktop : forms::MessageBoxService, forms::FileDialogService, forms::DocumentOpener {
  forms::Answer Show(const std::string&, const std::string&, forms::Buttons) override {
    ++messages;
    return forms::Answer::kOk;
  }
  forms::FileDialogResult Run(const forms::FileDialogRequest&) override { return {}; }
  Status Open(const std::string&) override { return Status::Error("no desktop"); }
  int messages = 0;
  forms::Services services{*this, *this, *this};
};

// The lines a window shows before the user scrolls: the list is about 40 lines high at
// its largest, and a line's text is made when it is first read.
constexpr int kFirstShownLines = 40;

// The same file opened in the window, as Browse opens it: about 12,100 lines listed, of
// which the first kFirstShownLines are read (List) as a view reads them to draw them.
void BM_WindowLoad(benchmark::State& state) {
  Fixture& d = Data();
  NoDesktop desktop;
  Form1 form(desktop.services);
  for (auto _ : state) {
    if (!form.OpenDatabase(d.database) || form.ListMain.ListCount() < kFirstShownLines ||
        desktop.messages != 0) {
      state.SkipWithError("did not load");
      break;
    }
    std::size_t shown = 0;
    for (int i = 0; i < kFirstShownLines; ++i) shown += form.ListMain.List(i).size();
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond);

}  // namespace
