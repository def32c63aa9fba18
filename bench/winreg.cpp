// One registry read as the programs make it (open the key, read a value, close the key)
// against the bare prepared SQLite query for the same value on the same hive file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/ratio.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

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
    if (!brindle::hive::Open().empty()) std::abort();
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
  }
  ~BenchHive() {
    brindle::hive::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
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

}  // namespace
