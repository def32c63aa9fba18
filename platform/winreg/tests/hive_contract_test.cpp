// The registry contract on the SQLite hive, one fresh hive file per test.
#include <memory>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/contract_suite.h"
#include "test_support/temp_hive.h"

namespace brindle::winreg::testing {
namespace {

struct SqliteHive {
  static inline std::unique_ptr<test_support::TempHive> temp;

  static void SetUp() {
    temp = std::make_unique<test_support::TempHive>();
    ASSERT_EQ(hive::Open(), Status());
  }
  static void TearDown() { temp.reset(); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Hive, RegistryContract, SqliteHive);

}  // namespace brindle::winreg::testing
