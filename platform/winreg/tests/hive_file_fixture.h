// Hive files for the tests of opening and checking the hive: a fresh folder, a sound
// hive's bytes, and reading and writing files and SQL beside the registry calls.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/registry_contract.h"
#include "platform/winreg/tests/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string SqlText(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::string text = "(cannot open)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      text = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return text;
}

// Sets or clears one environment variable for the length of a scope.
class EnvSetting {
 public:
  EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvSetting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class HiveFileTest : public ::testing::Test {
 protected:
  void TearDown() override { hive::Reset(); }

  // Points the registry at path; the next call opens it.
  void UseHive(const std::string& path) {
    setenv("BRINDLE_HIVE", path.c_str(), 1);
    hive::Reset();
  }

  // The bytes of a sound hive of several pages, checkpointed into the one file.
  std::string SoundHiveBytes() {
    std::string path = dir_.File("sound.sqlite");
    UseHive(path);
    EXPECT_EQ(hive::Open(), Status());
    for (int i = 0; i < 40; ++i) {
      Key key;
      std::string name = "Software\\Sound\\Key" + std::to_string(i);
      EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, name.c_str(), key.out()), ERROR_SUCCESS);
      EXPECT_EQ(SetText(key.get(), "Filler", std::string(300, 'f')), ERROR_SUCCESS);
    }
    hive::Reset();
    return ReadFile(path);
  }

  TempDir dir_;
};

}  // namespace brindle::winreg::testing
