/*
 * Builds the whole demo set-up once in a temporary hive and reads back what its money part left
 * behind. The files go through the cashview readers rather than a byte comparison, so the test
 * holds as long as the demo data stays readable and varied. Each stage feeds the next (set-up,
 * user list, database, registry entry), which is why a failed read ends the test with ASSERT,
 * while mere content checks use EXPECT.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cashview/money.h"
#include "cashview/users.h"
#include "common/registry.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/tests/temp_hive.h"
#include "tools/demo/demo_setup.h"

namespace brindle::demo {
namespace {

TEST(DemoMoney, UserListDatabaseAndEntry) {
  const winreg::testing::TempHive hive;
  const std::filesystem::path dir = hive.Dir();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(hive::Open(), Status());
  std::vector<std::string> report;
  ASSERT_EQ(CreateDemoSetup((dir / "pilot").string(), &report), Status());

  Result<std::string> bytes = files::ReadFile((dir / "pilot" / "users.dat").string());
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  const cashview::UsersReadResult users = cashview::ReadUsers(*bytes);
  ASSERT_EQ(users.status, Status());
  ASSERT_EQ(users.users.size(), 1u);
  EXPECT_EQ(users.users[0].directory, kUserDirectory);

  bytes = files::ReadFile((dir / "pilot" / kUserDirectory / "PCash" / "pcash.pdb").string());
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  const Result<cashview::MoneyDatabase> money = cashview::ReadMoneyDatabase(*bytes);
  ASSERT_TRUE(money.ok()) << money.message();
  int named = 0;
  for (const std::string& name : money->asCatName) named += name.empty() ? 0 : 1;
  EXPECT_EQ(named, 3);
  // Gathered over all transactions: different ones may supply the four features, and a single
  // missing feature fails the joint check below.
  bool checks = false, uncleared = false, multiLine = false, deleted = false;
  for (std::size_t i = 0; i < money->Count(); ++i) {
    const cashview::Transaction t = money->Trans(i);
    checks |= t.nCheckNo != 0;
    uncleared |= !t.Cleared();
    multiLine |= t.Notes().find("\r\n") != std::string::npos;
    deleted |= t.Deleted();
  }
  EXPECT_TRUE(checks && uncleared && multiLine && deleted);
  EXPECT_GE(money->Count(), 24u);

  const std::string key = "Software\\Palm Computing\\Pilot Desktop\\Application2";
  EXPECT_EQ(ReadKeyValue(key, "Creator"), RegValue(std::int32_t{0x436F696E}));
  EXPECT_EQ(ReadKeyValue(key, "SyncDirection"), RegValue(std::int32_t{2}));
  // Must be absent: a valid NextSyncDirection would take precedence over the SyncDirection checked
  // above.
  EXPECT_TRUE(IsNothing(ReadKeyValue(key, "NextSyncDirection")));
  EXPECT_EQ(ReadKeyValue(key, "NotifyAppService"), RegValue(std::string("PCashView")));
}

}  // namespace
}  // namespace brindle::demo
