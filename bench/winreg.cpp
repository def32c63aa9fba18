// One registry read as the programs make it (open the key, read a value, close the key)
// against the bare prepared SQLite query for the same value on the same hive file; and
// whole keys read through the enumeration calls (reg query /s and reg export, run
// in-process as the tool runs them, and a bare RegEnumKey walk) against selecting the
// same rows with SQLite, at 1,000, 10,000 and 100,000 entries in one key. The export
// does all that the tool does: it writes its file beside the hive, flushes it to disk
// and renames it into place.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"
#include "tools/reg/commands.h"

namespace {

constexpr const char* kPilotDesktop = "Software\\Palm Computing\\Pilot Desktop";
constexpr const char* kEntry = "Software\\Palm Computing\\Pilot Desktop\\Application7";

// A hive file in a temporary folder with a set-up of the usual size: a dozen conduit
// entries of a dozen values each.
class BenchHive {
 public:
  BenchHive() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brindle-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    path_ = folder_ + "/hive.sqlite";
    setenv("BRINDLE_HIVE", path_.c_str(), 1);
    brindle::hive::Reset();
    if (!brindle::hive::Open().ok()) std::abort();
    for (int entry = 0; entry < 12; ++entry) {
      std::string name = std::string(kPilotDesktop) + "\\Application" + std::to_string(entry);
      HKEY key = nullptr;
      if (RegCreateKeyA(HKEY_CURRENT_USER, name.c_str(), &key) != ERROR_SUCCESS) std::abort();
      for (int value = 0; value < 12; ++value) {
        std::string text = "value " + std::to_string(value) + " of " + name;
        std::string value_name = value == 5 ? "Conduit" : "Value" + std::to_string(value);
        RegSetValueExA(key, value_name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
      }
      RegCloseKey(key);
    }
    for (int count : {1000, 10000, 100000}) FillKey(count);
  }
  ~BenchHive() {
    brindle::hive::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

 private:
  // Software\Bench\Values<count> with count values, Software\Bench\Keys<count> with
  // count empty subkeys; one transaction each, so that making them takes a moment only.
  static void FillKey(int count) {
    const brindle::Status filled = brindle::hive::InTransaction(
        [count] {
          HKEY values = nullptr;
          HKEY keys = nullptr;
          const std::string suffix = std::to_string(count);
          if (RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Bench\\Values" + suffix).c_str(),
                            &values) != ERROR_SUCCESS ||
              RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Bench\\Keys" + suffix).c_str(),
                            &keys) != ERROR_SUCCESS) {
            return brindle::Status::Error("could not fill the key");
          }
          for (int i = 0; i < count; ++i) {
            const std::string name = "Value" + std::to_string(i);
            const std::string text = "data of value number " + std::to_string(i);
            RegSetValueExA(values, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
            HKEY sub = nullptr;
            RegCreateKeyA(keys, ("Key" + std::to_string(i)).c_str(), &sub);
            RegCloseKey(sub);
          }
          RegCloseKey(values);
          RegCloseKey(keys);
          return brindle::Status();
        });
    if (!filled.ok()) std::abort();
  }

  std::string folder_;
  std::string path_;
};

BenchHive& Hive() {
  static BenchHive hive;
  return hive;
}

void BM_RegistryOpenQueryClose(benchmark::State& state) {
  Hive();
  BYTE data[256];
  for (auto _ : state) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kEntry, 0, 0x3F, &key) != ERROR_SUCCESS) {
      state.SkipWithError("open failed");
      break;
    }
    DWORD type = 0;
    DWORD size = sizeof data;
    LONG rc = RegQueryValueExA(key, "Conduit", nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_RegistryOpenQueryClose);

// The same value straight from the table, the key's id already known.
void BM_SqlitePreparedSelect(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Hive().path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_int64 key_id = 0;
  {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, kEntry, 0, 0x3F, &key);
    RegCloseKey(key);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT k.id FROM keys k JOIN vals v ON v.key = k.id"
                       " WHERE k.name = CAST('Application7' AS BLOB)"
                       " AND v.fold = CAST('CONDUIT' AS BLOB)",
                       -1, &find, nullptr);
    if (sqlite3_step(find) == SQLITE_ROW) key_id = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
  }
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2", -1,
                     &select, nullptr);
  BYTE data[256];
  for (auto _ : state) {
    sqlite3_bind_int64(select, 1, key_id);
    sqlite3_bind_blob(select, 2, "CONDUIT", 7, SQLITE_STATIC);
    if (sqlite3_step(select) != SQLITE_ROW) {
      state.SkipWithError("select failed");
      break;
    }
    int size = sqlite3_column_bytes(select, 1);
    std::memcpy(data, sqlite3_column_blob(select, 1), static_cast<std::size_t>(size));
    sqlite3_reset(select);
    benchmark::DoNotOptimize(data);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_SqlitePreparedSelect);

BRINDLE_RATIO("BM_RegistryOpenQueryClose", "BM_SqlitePreparedSelect", 3);

constexpr std::int64_t kSizes[] = {1000, 10000, 100000};

// What the tool prints, built and dropped: the same work as `reg query KEY /s`.
void BM_RegQuerySubtree(benchmark::State& state) {
  Hive();
  const std::vector<std::string> args = {
      "query", "HKCU\\Software\\Bench\\Values" + std::to_string(state.range(0)), "/s"};
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    if (brindle::reg::Run(args, in, out, err) != 0) {
      state.SkipWithError("reg query failed");
      break;
    }
    benchmark::DoNotOptimize(out.str().size());
  }
}

void BM_RegExport(benchmark::State& state) {
  const std::string file = Hive().folder() + "/export.reg";
  const std::vector<std::string> args = {
      "export", "HKCU\\Software\\Bench\\Values" + std::to_string(state.range(0)), file,
      "/y"};
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    if (brindle::reg::Run(args, in, out, err) != 0) {
      state.SkipWithError("reg export failed");
      break;
    }
  }
}

// Every subkey name through RegEnumKey, index by index as callers walk them.
void BM_RegEnumKeys(benchmark::State& state) {
  Hive();
  const std::string path = "Software\\Bench\\Keys" + std::to_string(state.range(0));
  for (auto _ : state) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    char name[256];
    DWORD index = 0;
    while (RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS) ++index;
    RegCloseKey(key);
    if (index != static_cast<DWORD>(state.range(0))) state.SkipWithError("keys missing");
  }
}

// Every value through RegEnumValue into buffers of the right size, as callers that ask
// RegQueryInfoKey first do.
void BM_RegEnumValues(benchmark::State& state) {
  Hive();
  const std::string path = "Software\\Bench\\Values" + std::to_string(state.range(0));
  for (auto _ : state) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    char name[256];
    BYTE data[1024];
    DWORD index = 0;
    for (;; ++index) {
      DWORD name_size = sizeof name;
      DWORD data_size = sizeof data;
      DWORD type = 0;
      if (RegEnumValueA(key, index, name, &name_size, nullptr, &type, data, &data_size) !=
          ERROR_SUCCESS) {
        break;
      }
      benchmark::DoNotOptimize(data);
    }
    RegCloseKey(key);
    if (index != static_cast<DWORD>(state.range(0))) state.SkipWithError("values missing");
  }
}

// The same rows straight from the tables by a program that knows the key's id.
void SelectRows(benchmark::State& state, const char* key_prefix, const char* select) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Hive().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::string key_name = key_prefix + std::to_string(state.range(0));
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE name = CAST(?1 AS BLOB)", -1, &find, nullptr);
  sqlite3_bind_text(find, 1, key_name.c_str(), -1, SQLITE_STATIC);
  const sqlite3_int64 key_id = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
  sqlite3_finalize(find);
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db, select, -1, &rows, nullptr);
  for (auto _ : state) {
    sqlite3_bind_int64(rows, 1, key_id);
    std::int64_t count = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(rows); ++column) {
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(rows, column));
        benchmark::DoNotOptimize(sqlite3_column_blob(rows, column));
      }
      ++count;
    }
    sqlite3_reset(rows);
    if (count != state.range(0)) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
}

void BM_SqliteSelectValues(benchmark::State& state) {
  SelectRows(state, "Values", "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
}

void BM_SqliteSelectKeys(benchmark::State& state) {
  SelectRows(state, "Keys", "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold");
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t size : kSizes) b->Arg(size);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RegQuerySubtree)->Apply(Sizes);
// Each export waits for its file to reach the disk, a wait that varies a lot with what
// else uses the disk: a figure of one run says more about the disk than the export.
BENCHMARK(BM_RegExport)->Apply(Sizes)->MinTime(0.5);
BENCHMARK(BM_RegEnumValues)->Apply(Sizes);
BENCHMARK(BM_RegEnumKeys)->Apply(Sizes);
BENCHMARK(BM_SqliteSelectValues)->Apply(Sizes);
BENCHMARK(BM_SqliteSelectKeys)->Apply(Sizes);

BRINDLE_RATIO("BM_RegQuerySubtree/100000", "BM_SqliteSelectValues/100000", 3);
BRINDLE_RATIO("BM_RegExport/100000/min_time:0.500", "BM_SqliteSelectValues/100000", 3);
BRINDLE_RATIO("BM_RegEnumValues/100000", "BM_SqliteSelectValues/100000", 3);
BRINDLE_RATIO("BM_RegEnumKeys/100000", "BM_SqliteSelectKeys/100000", 3);
// Growth: the time at ten times the entries over the time at one time.
BRINDLE_RATIO("BM_RegQuerySubtree/10000", "BM_RegQuerySubtree/1000", 12);
BRINDLE_RATIO("BM_RegQuerySubtree/100000", "BM_RegQuerySubtree/10000", 12);
BRINDLE_RATIO("BM_RegExport/10000/min_time:0.500", "BM_RegExport/1000/min_time:0.500", 12);
BRINDLE_RATIO("BM_RegExport/100000/min_time:0.500", "BM_RegExport/10000/min_time:0.500", 12);
BRINDLE_RATIO("BM_RegEnumValues/10000", "BM_RegEnumValues/1000", 12);
BRINDLE_RATIO("BM_RegEnumValues/100000", "BM_RegEnumValues/10000", 12);
BRINDLE_RATIO("BM_RegEnumKeys/10000", "BM_RegEnumKeys/1000", 12);
BRINDLE_RATIO("BM_RegEnumKeys/100000", "BM_RegEnumKeys/10000", 12);

}  // namespace
