/*
 * Runs the command-line modes inside the test process and compares exit code, standard output and
 * standard error exactly or by count. The database tests build an image from a list of programs,
 * write it into a sandbox directory and pass its path to Cli, which captures both streams. Exit
 * code 0 stands for success, 1 for a database that could not be read whole and 2 for wrong usage.
 * The usage test also checks which arguments open the window instead.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lumoview/cli.h"
#include "lumoview/tests/fixture.h"
#include "platform/files/files.h"
#include "test_support/command_line.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

// toTerminal takes the place of the StandardOutputIsTerminal() answer that main passes on, so both
// output forms can be checked wherever the tests run.
test_support::CliRun Cli(const std::vector<std::string>& args, bool toTerminal = false) {
  return test_support::RunCli([&](std::ostream& out, std::ostream& err) {
    return RunCommandLine(args, out, err, toTerminal);
  });
}

TEST(LumoViewCli, ListPrintsListedPrograms) {
  Sandbox box;
  const auto db = box.Dir() / "progs.pdb";
  auto programs = ThreePrograms();
  // Shows up as 0x40 in the third column. The expected rows go from 0 to 2 because the number
  // printed is the record index, which a deleted program still uses up.
  programs[2].attributes |= kPdbDirty;
  WriteBytes(db, MakeDatabase(programs));
  const auto run = Cli({"--list", db.string()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "0\tABCD\t0x00\t10 PRINT \"HI\"\n"
            "2\t1A2B\t0x40\t5 REM caf\xC3\xA9\n");
  EXPECT_EQ(run.err, "");
}

// The first line without its CRs, in UTF-8; on a terminal its control characters are
// spelt out. Enough programs that the list goes out in more than one block.
TEST(LumoViewCli, ListShowsEachFirstLineAsStored) {
  struct Case {
    std::string body;
    std::string shown;
    std::string onTerminal;
  };
  // Bodies with a zero byte inside need an explicit length, since a string made from a bare
  // literal stops at the first zero. The last case shows that a terminal gets the byte's own
  // number, \x81, and not its two UTF-8 bytes C2 81.
  const std::vector<Case> cases = {
      {std::string("A\rB\r\nsecond\n\0", 14), "AB", "AB"},
      {"no zero, no line end", "no zero, no line end", "no zero, no line end"},
      {std::string("\0behind", 7), "", ""},
      {"\x1b]0;title\a\tx\n", "\x1b]0;title\a\tx", "\\x1b]0;title\\x07\tx"},
      {"8-bit \xE9\x80 and C1 \x81\n", "8-bit \xC3\xA9\xE2\x82\xAC and C1 \xC2\x81",
       "8-bit \xC3\xA9\xE2\x82\xAC and C1 \\x81"},
  };
  Sandbox box;
  const auto db = box.Dir() / "progs.pdb";
  std::vector<testing::Program> programs;
  const std::string filler(100, 'f');
  // With index, id, attributes and line end these rows come to 111,890 bytes.
  for (int i = 0; i < 1000; ++i) programs.push_back({filler + "\n\0", 1});
  for (const Case& c : cases) programs.push_back({c.body, 2});
  WriteBytes(db, MakeDatabase(programs));
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    std::string want;
    for (int i = 0; i < 1000; ++i) want += std::to_string(i) + "\t1\t0x00\t" + filler + "\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The cases follow the 1000 filler programs, so case 0 is listed as record 1000.
      want += std::to_string(1000 + i) + "\t2\t0x00\t" +
              (terminal ? cases[i].onTerminal : cases[i].shown) + "\n";
    }
    const auto run = Cli({"--list", db.string()}, terminal);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, want);
  }
}

TEST(LumoViewCli, ExtractWritesEachListedProgram) {
  Sandbox box;
  const auto db = box.Dir() / "progs.pdb";
  const std::string bytes = MakeDatabase(ThreePrograms());
  WriteBytes(db, bytes);
  const auto out = box.Dir() / "out";
  std::filesystem::create_directory(out);
  const auto run = Cli({"--extract", out.string(), db.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  // The platform's line ends: LF here, CR LF on Windows.
  const std::string eol = files::kCrLfLineEnds ? "\r\n" : "\n";
  EXPECT_EQ(ReadBytes(out / "0.bas"), "10 PRINT \"HI\"" + eol + "20 GOTO 10");
  EXPECT_FALSE(std::filesystem::exists(out / "1.bas"));  // deleted
  // Extraction keeps the code page's byte E9, where the listing prints the same character as C3
  // A9.
  EXPECT_EQ(ReadBytes(out / "2.bas"), "5 REM caf\xE9" + eol);
  EXPECT_EQ(ReadBytes(db), bytes);
}

TEST(LumoViewCli, UnreadableOrIncompleteDatabaseFails) {
  Sandbox box;
  const auto db = box.Dir() / "short.pdb";
  std::string bytes = MakeDatabase(ThreePrograms());
  // Offset 76 is the high byte of the big-endian record count, so a count of 3 becomes 0x4003, or
  // 16,387.
  bytes[76] = 0x40;  // far more records than the list holds
  WriteBytes(db, bytes);
  const auto out = box.Dir() / "out";
  std::filesystem::create_directory(out);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--list", db.string()},
           {"--extract", out.string(), db.string()}}) {
    const auto run = Cli(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    // The record list starts at offset 78 with 8 bytes per entry, so entry 9 starts at 78 + 9 * 8
    // = 150.
    EXPECT_EQ(run.err, "LumoView: " + db.string() +
                           " could not be read completely: record list entry 9 at offset 150: "
                           "the record list is cut short\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(out));

  const auto missing = Cli({"--list", (box.Dir() / "none.pdb").string()});
  EXPECT_EQ(missing.code, 1);
  // Only the number of lines is checked, so the wording of the message may differ.
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
}

TEST(LumoViewCli, UsageAndInformation) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  for (const Case& c : std::vector<Case>{{{"--help"}, 0},
                                         {{"--version"}, 0},
                                         {{"--list"}, 2},
                                         {{"--extract", "dir"}, 2},
                                         {{"--bogus"}, 2},
                                         {{"--help", "x"}, 2}}) {
    const auto run = Cli(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    // Exactly one stream is written: standard output on success, standard error on wrong usage.
    EXPECT_EQ(run.out.empty(), c.code != 0) << c.args[0];
    EXPECT_EQ(run.err.empty(), c.code == 0) << c.args[0];
  }
  EXPECT_EQ(Cli({"--version"}).out, "LumoView 2.0\n");
  EXPECT_TRUE(WantsWindow({}));
  EXPECT_TRUE(WantsWindow({"/home/me/lumovw.pdb"}));
  EXPECT_TRUE(WantsWindow({"lumovw.pdb"}));
  EXPECT_FALSE(WantsWindow({"--list"}));
  EXPECT_FALSE(WantsWindow({"-x"}));
  // Two files are no window start; they go to the command line, which rejects them with 2 below.
  EXPECT_FALSE(WantsWindow({"a.pdb", "b.pdb"}));
  EXPECT_FALSE(WantsWindow({""}));
  EXPECT_EQ(Cli({"a.pdb", "b.pdb"}).code, 2);
}

// Database bytes reach a terminal escaped, a file or pipe unchanged.
TEST(LumoViewCli, ListEscapesControlCharactersOnlyForATerminal) {
  Sandbox box;
  const auto db = box.Dir() / "ctl.pdb";
  // ESC [2J, an OSC title sequence ended by BEL, a tab, DEL and 0x9D (a C1 control in
  // Windows-1252's undefined slots).
  const std::string line = "\x1b[2J\x1b]0;owned\x07\tA\x7f\x9d";
  WriteBytes(db, MakeDatabase({{line + "\nREST\0", 0x0}}));
  struct Case {
    bool terminal;
    std::string shown;
  };
  // The tab stays a tab in both forms, as it does between the columns.
  for (const Case& c : {Case{true, "\\x1b[2J\\x1b]0;owned\\x07\tA\\x7f\\x9d"},
                        Case{false, "\x1b[2J\x1b]0;owned\x07\tA\x7f\xc2\x9d"}}) {
    const auto run = Cli({"--list", db.string()}, c.terminal);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "0\t0\t0x00\t" + c.shown + "\n") << c.terminal;
  }
}

}  // namespace
}  // namespace brindle::lumoview
