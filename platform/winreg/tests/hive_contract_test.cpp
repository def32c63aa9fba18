// The registry contract on the SQLite hive, one fresh hive file per test.
#include <stdlib.h>

#include <memory>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/contract_suite.h"
#include "platform/winreg/tests/temp_hive.h"

namespace brindle::winreg::testing {
namespace {

struct SqliteHive {
  static inline std::unique_ptr<TempDir> dir;

  static void SetUp() {
    dir = std::make_unique<TempDir>();
    setenv("BRINDLE_HIVE", dir->File("hive.sqlite").c_str(), 1);
    hive::Reset();
    ASSERT_EQ(hive::Open(), Status());
  }
  static void TearDown() {
    hive::Reset();
    dir.reset();
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Hive, RegistryContract, SqliteHive);

}  // namespace brindle::winreg::testing
