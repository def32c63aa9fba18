#include "test_support/temp_hive.h"

#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "platform/winreg/hive.h"

namespace brindle::test_support {

TempHive::TempHive() {
  if (const Status made = hive::UsePrivateForTesting(dir_.path()); !made.ok()) {
    ADD_FAILURE() << "cannot make a registry of the test's own: " << made.message();
  }
}

TempHive::~TempHive() { hive::Reset(); }

void TempHive::Use(const std::string& file) {
  if (const Status set = process::SetEnvironment("BRINDLE_HIVE", file); !set.ok()) {
    ADD_FAILURE() << set.message();
  }
  hive::Reset();
}

}  // namespace brindle::test_support
