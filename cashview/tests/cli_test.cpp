/*
 * Runs the command line inside the test process and checks exit codes, listings and messages
 * against a sample database written afresh for each test. Exports are compared byte for byte with
 * the files a Form1 writes from the same database, so the two ways of exporting cannot drift
 * apart.
 */
#include "cashview/cli.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cashview/form1.h"
#include "cashview/tests/fixture.h"
#include "forms/testing/scripted.h"
#include "test_support/command_line.h"
#include "test_support/file_bytes.h"

namespace brindle::cashview {
namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

test_support::CliRun Cli(const std::vector<std::string>& args) {
  return test_support::RunCli(
      [&args](std::ostream& out, std::ostream& err) { return RunCommandLine(args, out, err); });
}

class CashViewCli : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(db, testing::SampleDatabase()); }
  Sandbox box;
  std::string db = (box.Dir() / "pcash.pdb").string();
};

TEST_F(CashViewCli, AccountsAndLists) {
  // Six columns of date, 19 of description, ten of amount, a blank and twelve of balance: ten
  // blanks fill up Groceries and four more stand before -12.50.
  const std::string line0 = " 1/ 5 Groceries              -12.50       987.50\n";
  // An account is given by name or number. Number 15 has no name but is in range, so it lists
  // nothing with code 0, while 16 and an unknown name give code 1.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--accounts", db}, 0, "0\tChecking\n1\tSavings\n3\tCash \n"},
      {{"--list", "--account", "Savings", db},
       0,
       "12/25 Interest               100.00      1100.00\n"},
      {{"--list", "--account", "1", db}, 0, "12/25 Interest               100.00      1100.00\n"},
      {{"--list", "--account", "3", db}, 0, ""},
      {{"--list", "--account", "15", db}, 0, ""},
      {{"--list", "--account", "Nope", db}, 1, ""},
      {{"--list", "--account", "16", db}, 1, ""},
  };
  for (const Case& c : cases) {
    const auto run = Cli(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[2];
    EXPECT_EQ(run.out, c.out) << c.args[2];
  }
  // Without --account the first account is listed: records 0, 3 and 4, since record 1 is in
  // Savings and record 2 is deleted.
  const auto first = Cli({"--list", db});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out.substr(0, line0.size()), line0);
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 3);

  // A description with a line end stays on its row.
  WriteBytes(db, testing::MakeDatabase({{.desc = "two\nrows"}}));
  // The line end takes two blanks, so the description fills 9 of its 19 columns and the amount
  // keeps its place.
  EXPECT_EQ(Cli({"--list", db}).out, " 1/ 1 two  rows                0.00         0.00\n");
}

TEST_F(CashViewCli, ExportsAreTheWindowsBytes) {
  // The window with every line of the first account selected.
  forms::testing::TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  desktop.files.AnswerFile(db);
  ASSERT_TRUE(form.btnOpen.UserClick());
  ASSERT_TRUE(form.ListMain.UserClickLine(form.ListMain.ListCount() - 1, forms::kShiftMask));
  for (const char* mode : {"--export-qif", "--export-csv"}) {
    const auto window = box.Dir() / "window.out";
    desktop.files.AnswerFile(window.string());
    // Index 9 is the first letter after "--export-", q or c.
    ASSERT_TRUE((mode[9] == 'q' ? form.btnQIF : form.btnCsv).UserClick());
    const auto cli = box.Dir() / "cli.out";
    const auto run = Cli({mode, cli.string(), db});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadBytes(cli), ReadBytes(window)) << mode;
    EXPECT_EQ(Cli({mode, "-", "--account", "0", db}).out, ReadBytes(window)) << mode;
  }
}

TEST_F(CashViewCli, FailuresAndUsage) {
  auto damaged = testing::SampleDatabase();
  // The header takes 78 bytes and five entries of 8 bytes follow, up to 118, so a cut at 100 falls
  // inside the third entry.
  damaged.resize(100);
  WriteBytes(box.Dir() / "damaged.pdb", damaged);
  // Code 2 stands for a wrong call, code 1 for a file that cannot be read or written. After
  // --account the path is taken as the account, which leaves no database.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string errStart;
  } cases[] = {
      {{}, 2, "CashView: no mode given\n"},
      {{"--frobnicate"}, 2, "CashView: unknown option '--frobnicate'\n"},
      {{"--list"}, 2, "CashView: wrong number of arguments for --list\n"},
      {{"--export-qif", db}, 2, "CashView: wrong number of arguments for --export-qif\n"},
      {{"--list", "--account", db}, 2, "CashView: wrong number of arguments for --list\n"},
      {{"--list", (box.Dir() / "damaged.pdb").string()},
       1,
       "CashView: " + (box.Dir() / "damaged.pdb").string() +
           " cannot be read: the record list is cut short\n"},
      {{"--export-csv", (box.Dir() / "no" / "such" / "dir.csv").string(), db}, 1, "CashView: "},
      {{"--version"}, 0, ""},
  };
  for (const Case& c : cases) {
    const auto run = Cli(c.args);
    EXPECT_EQ(run.code, c.code) << (c.args.empty() ? "" : c.args[0]);
    // Comparing just the start leaves out text that depends on the system; an empty errStart
    // matches any output.
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
  }
  EXPECT_EQ(Cli({"--version"}).out, "CashViewer 0.6\n");
  // The window takes no option and at most one database.
  struct Window {
    std::vector<std::string> args;
    bool window;
  } windows[] = {{{}, true},           {{"pcash.pdb"}, true}, {{"-"}, false},
                 {{"--help"}, false},  {{"a.pdb", "b.pdb"}, false}};
  for (const Window& w : windows) EXPECT_EQ(WantsWindow(w.args), w.window) << w.args.size();
  EXPECT_FALSE(std::filesystem::exists(box.Dir() / "no"));
}

}  // namespace
}  // namespace brindle::cashview
