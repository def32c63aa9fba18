/*
 * Points the process's registry at a scratch folder for the life of one object, and fills keys
 * through the ordinary registry calls.
 */
#include "test_support/temp_hive.h"

#include <gtest/gtest.h>

#include "common/layout.h"
#include "platform/process/process.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::test_support {

TempHive::TempHive() {
  if (const Status made = hive::UsePrivateForTesting(dir_.path()); !made.ok()) {
    ADD_FAILURE() << "cannot make a registry of the test's own: " << made.message();
  }
}

// Members are destroyed after this body, so the hive is let go while dir_ still exists.
TempHive::~TempHive() { hive::Reset(); }

void TempHive::Use(const std::string& file) {
  if (const Status set = process::SetEnvironment("BRINDLE_HIVE", file); !set.ok()) {
    ADD_FAILURE() << set.message();
  }
  hive::Reset();
}

void TempHive::SetValues(const std::string& keyPath,
                         const std::vector<std::pair<std::string, RegValue>>& values) {
  HKEY hKey = nullptr;
  DWORD disposition = 0;
  // A failed ASSERT_EQ returns at once, so the loop never runs without an open key; EXPECT_EQ
  // below carries on, so the key is still closed.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, layout::kKeyAccess, nullptr, &hKey, &disposition),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values) {
    const std::int32_t type = std::holds_alternative<std::int32_t>(value) ? REG_DWORD : REG_SZ;
    EXPECT_EQ(SetValueEx(hKey, name, type, value), 0);
  }
  RegCloseKey(hKey);
}

}  // namespace brindle::test_support
