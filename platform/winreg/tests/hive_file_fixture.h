// Hive files for the tests of opening and checking the hive: a fresh folder, a sound
// hive's bytes, and reading and writing files and SQL beside the registry calls.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/registry_contract.h"
#include "test_support/sqlite_text.h"
#include "test_support/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using test_support::SqlText;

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
  // Points the registry at path; the next call opens it.
  void UseHive(const std::string& path) { test_support::TempHive::Use(path); }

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

  // The hive is closed when the test ends, before its folder goes.
  test_support::TempHive temp_;
  const test_support::TempDir& dir_ = temp_.dir();
};

}  // namespace brindle::winreg::testing
