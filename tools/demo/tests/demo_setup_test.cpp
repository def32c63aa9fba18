/*
 * Runs CreateDemoSetup on a temporary hive and compares the registry values, the directory tree
 * and the report with what the set-up should leave. One test follows a complete creation, the
 * other a second attempt that must be refused without a trace. Both create their pilot directories
 * below the temporary hive's own directory, so the user's real set-up stays out of play.
 */
#include "tools/demo/demo_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/pdb.h"
#include "common/registry.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "test_support/temp_hive.h"

namespace brindle::demo {
namespace {

// The hive_ member must stay declared before dir_, which is initialised from it. Both exist before
// SetUp opens the hive.
class DemoSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(hive::Open(), Status()); }
  static RegValue Read(const std::string& key, const std::string& name) {
    return ReadKeyValue("Software\\Palm Computing\\Pilot Desktop\\" + key, name);
  }
  test_support::TempHive hive_;
  const std::filesystem::path dir_ = hive_.Dir();
};

TEST_F(DemoSetupTest, CreatesTheDirectoryAndTheEntries) {
  const std::string pilot = (dir_ / "pilot").string();
  std::vector<std::string> report;
  ASSERT_FALSE(SetupExists());
  ASSERT_EQ(CreateDemoSetup(pilot, &report), Status());
  EXPECT_TRUE(SetupExists());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "pilot" / "DemoUser" / "LumoView"));
  EXPECT_EQ(Read("Core", "Path"), RegValue(pilot));
  EXPECT_EQ(Read("Preferences", "LastUserDir"), RegValue(files::JoinPath(pilot, "DemoUser")));
  for (int n = 0; n <= 2; ++n) {
    EXPECT_FALSE(IsNothing(Read("Component" + std::to_string(n), "Conduit"))) << n;
  }
  EXPECT_TRUE(IsNothing(Read("Component3", "Conduit")));
  // A sync direction alone does not make a Brindle entry: Application0 has one, but its conduit is
  // expense.dll.
  EXPECT_EQ(Read("Application0", "SyncDirection"), RegValue(std::int32_t{0}));
  EXPECT_FALSE(IsBrindleConduit("Application0"));
  EXPECT_TRUE(IsBrindleConduit("Application1"));
  EXPECT_EQ(Read("Application1", "NotifyAppService"), RegValue(std::string("LumoView")));
  EXPECT_EQ(Read("Application1", "NotifyAppTopic"), RegValue(std::string("notify")));
  // One line for the directory, one for the BASIC programs, two for the money files and eight for
  // the registry keys: 1 + 1 + 2 + 8 = 12.
  EXPECT_EQ(report.size(), 12u);

  const Result<std::string> bytes =
      files::ReadFile((dir_ / "pilot" / "DemoUser" / "LumoView" / "lumovw.pdb").string());
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  const PdbReadResult programs = ReadPdb(*bytes);
  ASSERT_TRUE(programs.ok()) << programs.status.message();
  EXPECT_EQ(programs.database.records.size(), 3u);
}

TEST_F(DemoSetupTest, NeverTouchesAnExistingSetup) {
  std::vector<std::string> report;
  ASSERT_EQ(CreateDemoSetup((dir_ / "first").string(), &report), Status());
  // Emptied so that the check below sees only what the refused call adds.
  report.clear();
  const Status again = CreateDemoSetup((dir_ / "second").string(), &report);
  EXPECT_NE(again.message().find("already"), std::string::npos) << again;
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(Read("Core", "Path"), RegValue((dir_ / "first").string()));
  // Holds because CreateDemoSetup looks for an existing set-up before it creates any directory.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "second"));
}

}  // namespace
}  // namespace brindle::demo
