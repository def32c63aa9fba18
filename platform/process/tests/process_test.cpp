/*
 * Checks RunAndWait against a real child program, which writes its arguments and one environment
 * variable to a file and exits with a requested code. Child() builds the argument list, Written()
 * reads the file back, and the tests compare the results with what they passed in. The variable
 * belongs to the whole test process, so the fixture clears it after each of its tests.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "test_support/temp_dir.h"

namespace brindle::process {
namespace {

class RunAndWaitTest : public ::testing::Test {
 protected:
  // Holds for a test that never set the variable too, as unsetting an absent name succeeds.
  void TearDown() override { ASSERT_TRUE(UnsetEnvironment("BRINDLE_PROCESS_TEST").ok()); }
  // The child beside this test program, told to write into out_ and exit with code.
  std::vector<std::string> Child(int code, const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {files::JoinPath(files::ProgramDirectory(), PROCESS_CHILD),
                                     out_, std::to_string(code)};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::string Written() const {
    std::ifstream in(out_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  test_support::TempDir dir_;
  // Initialised from dir_, so dir_ must stay declared before it.
  std::string out_ = dir_.File("out.txt");
};

// Each argument reaches the child as it stands, whatever quoting the system's command
// line needs for it.
TEST_F(RunAndWaitTest, ArgumentsArriveUnchanged) {
  // Backslashes before a quote are the hardest case: for a, two backslashes, a quote and b, the
  // Windows quoting writes 2 * 2 + 1 = 5 backslashes before the quote.
  const std::vector<std::string> args = {
      "plain", "two words", "", "tab\there", "say \"hi\"", "trailing\\", "c:\\pilot\\",
      "\\\\server\\share", "a\\\\\"b", "*.pdb", "100%", "--opt=1"};
  const Result<int> code = RunAndWait(Child(0, args));
  ASSERT_TRUE(code.ok()) << code.message();
  EXPECT_EQ(*code, 0);
  std::string expected;
  for (const std::string& arg : args) expected += arg + "\n";
  EXPECT_EQ(Written(), expected + "env=(unset)\n");
}

TEST_F(RunAndWaitTest, GivesTheExitCodeAndPassesTheEnvironmentOn) {
  ASSERT_TRUE(SetEnvironment("BRINDLE_PROCESS_TEST", "set here").ok());
  EXPECT_STREQ(std::getenv("BRINDLE_PROCESS_TEST"), "set here");
  const Result<int> code = RunAndWait(Child(7, {}));
  ASSERT_TRUE(code.ok()) << code.message();
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(Written(), "env=set here\n");

  ASSERT_TRUE(UnsetEnvironment("BRINDLE_PROCESS_TEST").ok());
  EXPECT_EQ(std::getenv("BRINDLE_PROCESS_TEST"), nullptr);
  // The child opens the file with "wb", so this run replaces the earlier output.
  ASSERT_TRUE(RunAndWait(Child(0, {})).ok());
  EXPECT_EQ(Written(), "env=(unset)\n");
}

TEST_F(RunAndWaitTest, AProgramThatCannotStartIsAFailureNamingIt) {
  const Result<int> missing = RunAndWait({"no-such-program-of-brindle", "x"});
  ASSERT_FALSE(missing.ok());
  // rfind from position 0 can match only at the start of the message.
  EXPECT_EQ(missing.message().rfind("no-such-program-of-brindle: ", 0), 0u) << missing.message();
  EXPECT_FALSE(RunAndWait({}).ok());
}

TEST(CurrentId, IsStableAndNotZero) {
  EXPECT_NE(CurrentId(), 0u);
  EXPECT_EQ(CurrentId(), CurrentId());
}

}  // namespace
}  // namespace brindle::process
