// The tamsel program's command line: --list prints what the window lists, and reads only.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "manager/tests/manager_fixture.h"

namespace brindle::manager::testing {
namespace {

// Runs the real tamsel program through a shell and checks its exit code and output. Tests store
// entries through the fixture first, then call RunTamsel, which collects everything printed and
// returns it in an Outcome. The list test also opens the window in the test process, so that both
// listings come from the same stored entries. The error tests pin the one-line messages and that
// nothing was stored or overwritten.
struct Outcome {
  int exitCode = -1;
  std::string out;
};

// Runs tamsel with arguments (standard error joins standard output) and the fixture's
// BRINDLE_HIVE, after prefix (such as an env command line).
Outcome RunTamsel(const std::string& arguments, const std::string& prefix = "") {
  Outcome result;
  // The quotes keep a program path with spaces in one piece. The arguments stay unquoted so that
  // the shell splits "--list extra" into two, and a prefix has to end in a space.
  const std::string command = prefix + "'" + TAMSEL_PATH + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  // Reads until fread returns 0, so output longer than the 4096-byte buffer is collected in
  // pieces. Appending by count needs no terminator in the buffer.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // An end by signal has no exit code and gives -1, the same value as a pipe that could not be
  // opened.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST_F(ManagerTest, ListPrintsWhatTheWindowLists) {
  PutBrindle("Application0", "LumoView");
  // Has no Name, so neither listing shows it; the five lines are Application0, 2 and 4 and the two
  // components.
  PutEntry("Application1", {{"Conduit", std::string("hidden.dll")}});
  PutOther("Application2", "Memo \xC3\xA9" "dition");
  PutEntry("Application4", {{"Name", std::string("")}});
  PutEntry("Component0", {{"Conduit", std::string("Address Book")}});
  PutEntry("Component1", {{"Conduit", std::string("Date Book")}});

  const Outcome listed = RunTamsel("--list");
  EXPECT_EQ(listed.exitCode, 0) << listed.out;
  // Must be checked before Start(), so that only the --list run can have created the key.
  EXPECT_FALSE(KeyExists("ApplicationBC")) << "--list stores nothing";

  // Application3 is missing: the window offers to close the gap first.
  messages().Expect(
      "There is a gap detected in the numbering system for your conduits. Do you wish to have "
      "this gap repaired?",
      forms::Answer::kNo);
  Start();
  std::string expected;
  for (const std::string& line : Lines()) expected += line + "\n";
  EXPECT_EQ(listed.out, expected);
  EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(ManagerTest, ListOfAnEmptyHiveIsEmpty) {
  const Outcome listed = RunTamsel("--list");
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, "");
}

TEST_F(ManagerTest, CommandLineModesAndExitCodes) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* outputStarts;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: tamsel"},
      {"--version", 0, "tamsel 2.3"},
      {"--bogus", 2, "tamsel: unknown option '--bogus'"},
      {"--list extra", 2, "tamsel: unknown option 'extra'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = RunTamsel(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // rfind with position 0 matches only at the very start of the output.
    EXPECT_EQ(run.out.rfind(c.outputStarts, 0), 0u) << run.out;
  }
}

TEST_F(ManagerTest, WindowWithoutADisplayExitsWithOneLine) {
  PutBrindle("Application0", "LumoView");
  // Unsetting QT_QPA_PLATFORM as well keeps a platform chosen for the test run from standing in
  // for a display.
  const Outcome run = RunTamsel("", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out,
            "tamsel: no display ($DISPLAY and $WAYLAND_DISPLAY are unset): run 'xvfb-run " TAMSEL_PATH
            "' for the window, or '" TAMSEL_PATH " --list' for the list\n");
  EXPECT_FALSE(KeyExists("ApplicationBC")) << "the window never started";
}

TEST_F(ManagerTest, UnusableHiveExitsWithOneLine) {
  const std::string bad = (dir_ / "not-a-hive.sqlite").string();
  {
    // The inner block closes the file, so its text is on disk before tamsel opens it.
    std::ofstream file(bad);
    file << "this is not a database, and it must stay as it is\n";
  }
  test_support::TempHive::Use(bad);
  const Outcome run = RunTamsel("--list");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out.rfind("tamsel: ", 0), 0u) << run.out;
  // The first newline is also the last character, which means exactly one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  std::ifstream file(bad);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "this is not a database, and it must stay as it is\n");
}

}  // namespace
}  // namespace brindle::manager::testing
