// The hive's start-up check on arbitrary files. Input: one byte of flags (bit 0: a WAL
// file lies beside the database, bit 1: an empty WAL index too), four bytes of the
// database's length (little-endian, cut to what there is), the database, then the WAL.
// A hive that the check refuses stays byte for byte as it was, with no file made beside
// it; a hive that opens takes a few registry calls.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

namespace {

namespace fs = std::filesystem;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzz-hive-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("BRINDLE_HIVE", (pattern + "/hive.sqlite").c_str(), 1);
    return pattern;
  }();
  return folder;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Use() {
  HKEY key = nullptr;
  char name[256];
  RegEnumKeyA(HKEY_CURRENT_USER, 0, name, sizeof name);
  if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Fuzz", &key) == ERROR_SUCCESS) {
    const BYTE data[] = {'x', 0};
    RegSetValueExA(key, "V", 0, REG_SZ, data, sizeof data);
    RegCloseKey(key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::string path = Folder() + "/hive.sqlite";
  const std::string input(reinterpret_cast<const char*>(data), size);
  const unsigned flags = data[0];
  std::size_t dbSize = data[1] | data[2] << 8 | data[3] << 16 | std::size_t{data[4]} << 24;
  if (dbSize > size - 5) dbSize = size - 5;
  const std::string db = input.substr(5, dbSize);
  const std::string wal = input.substr(5 + dbSize);

  brindle::hive::Reset();
  for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(path + side);
  Write(path, db);
  if (flags & 1) Write(path + "-wal", wal);
  if (flags & 2) Write(path + "-shm", "");

  const std::string message = brindle::hive::Open().message();
  if (message.find('\n') != std::string::npos) std::abort();
  if (message.empty()) {
    Use();
  } else if (message.find("left untouched") != std::string::npos) {
    // What the check refuses stays as it was; a set-up that fails later (damage that only
    // a write finds) may have seen SQLite fold the WAL back, as any open and close does.
    if (Read(path) != db) std::abort();
    if ((flags & 1) ? Read(path + "-wal") != wal : fs::exists(path + "-wal")) std::abort();
    if (!(flags & 2) && fs::exists(path + "-shm")) std::abort();
  }
  brindle::hive::Reset();
  return 0;
}
