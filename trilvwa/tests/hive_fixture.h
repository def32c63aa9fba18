// A fresh hive in a temporary folder for each test, and small registry helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace trilvwa_test {

class HiveTest : public ::testing::Test {
 protected:
  // The temporary hive has to exist before Open is called. A fatal failure here makes GoogleTest
  // skip the test body but still run TearDown, where resetting an empty pointer does no harm.
  void SetUp() override {
    hive_ = std::make_unique<brindle::winreg::testing::TempHive>();
    ASSERT_FALSE(hive_->Dir().empty());
    ASSERT_EQ(brindle::hive::Open(), brindle::Status());
  }
  void TearDown() override { hive_.reset(); }
  // Valid only between SetUp and TearDown, since hive_ is null outside them.
  std::string dir() const { return hive_->Dir().string(); }

 private:
  std::unique_ptr<brindle::winreg::testing::TempHive> hive_;
};

// A key opened (created) for the length of a test.
class OpenKey {
 public:
  OpenKey(HKEY parent, const char* path) {
    // A constructor can't use ASSERT, which returns from the function, so a failure is only
    // recorded; key_ then stays null and the destructor closes nothing.
    EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, 0x3F, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS)
        << path;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  // Lends the handle to registry calls; the object still owns it, so callers must not close it.
  operator HKEY() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

inline void SetString(HKEY parent, const char* path, const char* name, const std::string& text) {
  OpenKey key(parent, path);
  // The length includes the closing zero: "brndl20.dll" is 11 characters and is stored as 12
  // bytes.
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
}

// Stores exactly the bytes of data under the given type, with no closing zero added; zeros inside
// the data are kept.
inline void SetValue(HKEY parent, const char* path, const char* name, DWORD type,
                     const std::string& data) {
  OpenKey key(parent, path);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// The type and bytes of a value, or "missing" when the key or the value is not there.
inline std::string ValueOf(HKEY parent, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path, 0, 0x3F, &key) != ERROR_SUCCESS) return "missing";
  DWORD type = 0;
  DWORD size = 0;
  std::string result = "missing";
  // Asked without a buffer first, the registry reports the size, and the second query then fills a
  // string of that size.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) == ERROR_SUCCESS) {
      data.resize(size);
      // A REG_SZ "brndl20.dll" comes back as "1:brndl20.dll" plus its stored zero, 14 bytes in
      // all. An empty value gives just the type and colon, so it can't be taken for a missing one.
      result = std::to_string(type) + ":" + data;
    }
  }
  RegCloseKey(key);
  return result;
}

// A key that can't be opened for whatever reason counts as absent.
inline bool KeyExists(HKEY parent, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path, 0, 0x19, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline DWORD CountOf(HKEY parent, const char* path, bool values) {
  HKEY key = nullptr;
  // This value tells a key that can't be opened from one that is merely empty, which gives 0.
  if (RegOpenKeyExA(parent, path, 0, 0x3F, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
  DWORD subkeys = 0;
  DWORD valueCount = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &valueCount,
                   nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values ? valueCount : subkeys;
}

}  // namespace trilvwa_test
