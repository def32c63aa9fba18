#include "test_support/temp_hive.h"

#include <stdlib.h>

#include "platform/winreg/hive.h"

namespace brindle::test_support {

TempHive::TempHive() { Use(path()); }

TempHive::~TempHive() { hive::Reset(); }

void TempHive::Use(const std::string& file) {
  setenv("BRINDLE_HIVE", file.c_str(), 1);
  hive::Reset();
}

}  // namespace brindle::test_support
