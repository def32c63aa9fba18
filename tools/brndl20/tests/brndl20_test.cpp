// The stand-in conduit library, loaded by module name as the sync simulator loads it, on
// a host whose services are scripted.
#include "tools/brndl20/brndl20.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"
#include "test_support/temp_dir.h"
#include "tools/brndl20/steps.h"

namespace brindle::brndl20 {
namespace {

namespace fs = std::filesystem;
using SyncEntry = int (*)(const BrndlHost*, const BrndlEntry*);

// Plays the host: it answers as scripted and records the calls for the tests to compare. The C
// callbacks are static functions and find their object through pContext, which holds this; a
// copied FakeHost would still report to the one it was copied from.
struct FakeHost {
  std::map<std::string, int> answers;  // command -> BRNDL_*; absent: BRNDL_SENT
  std::vector<std::string> sent;
  std::vector<std::string> steps;
  std::vector<std::string> backups;
  BrndlHost host{BRNDL_HOST_VERSION, this, &Send, &Backup, &Print};

  static int Send(void* context, const char* service, const char* topic, const char* command,
                  char* error, int size) {
    auto* self = static_cast<FakeHost*>(context);
    // Recorded before the answer is looked up, so a send scripted to fail is in the list as well.
    self->sent.push_back(std::string(service) + "/" + topic + ": " + command);
    const auto answer = self->answers.find(command);
    if (answer == self->answers.end()) return BRNDL_SENT;
    // The text is written for a scripted BRNDL_NOT_RUNNING too; Notify shows it just for other
    // failures.
    std::snprintf(error, static_cast<std::size_t>(size), "no reply within 600 s");
    return answer->second;
  }
  // As TrilVwA's routine does with no copies yet: the file becomes copy 1.
  static int Backup(void* context, const char* file, int limit) {
    auto* self = static_cast<FakeHost*>(context);
    self->backups.push_back(std::string(file) + " " + std::to_string(limit));
    std::error_code ec;
    fs::rename(file, std::string(file) + ".1", ec);
    // 2 stands for one backup made, as Copy subtracts one before it prints the count. A failed
    // rename gives 0, which makes Copy stop.
    return ec ? 0 : 2;
  }
  static void Print(void* context, const char* entry, const char* action, const char* result) {
    static_cast<FakeHost*>(context)->steps.push_back(std::string(entry) + ": " + action + ": " +
                                                     result);
  }
};

// Loads the library anew for a test and calls it through its exported function, with a PC file and
// a handheld file in separate folders of a scratch directory.
class Brndl20Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp skips the test body, but TearDown still runs. That is why library_
    // starts as null and is tested before it is unloaded.
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path();
    const auto loaded = dynlib::Load("brndl20.dll");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    library_ = *loaded;
    // The cast must match the signature of BrndlSyncEntry in brndl20.h; the compiler cannot check
    // it, because the function is found by name at run time.
    sync_ = reinterpret_cast<SyncEntry>(dynlib::Bind(library_, "BrndlSyncEntry"));
    ASSERT_NE(sync_, nullptr);
    pc_ = (dir_ / "pc" / "lumovw.pdb").string();
    handheld_ = (dir_ / "handheld" / "lumoDB.pdb").string();
    fs::create_directories(dir_ / "pc");
    fs::create_directories(dir_ / "handheld");
  }
  void TearDown() override {
    if (library_ != nullptr) dynlib::Unload(library_);
  }

  // Writes text to path with a time the given seconds in the past.
  static void Put(const std::string& path, const std::string& text, int age) {
    std::ofstream(path, std::ios::binary) << text;
    // Static, so that the base is taken once and shared by later calls. Two files put with age 50
    // then have exactly the same time, which the "as new" case needs; a fresh now() in each call
    // would make the second one slightly newer.
    static const auto base = fs::file_time_type::clock::now();
    fs::last_write_time(path, base - std::chrono::seconds(age));
  }
  static std::string Read(const std::string& path) {
    const Result<std::string> bytes = files::ReadFile(path);
    // A file that cannot be read gives "(none)", which the case table uses as the expected content
    // of a missing file.
    return bytes.ok() ? *bytes : "(none)";
  }

  // A DDE-mode entry: service and topic are set and both command lines are null. It points into
  // pc_ and handheld_, so it must not outlive the fixture or a change to those strings. The limit
  // of 5 comes back in the recorded backups as " 5".
  BrndlEntry Dde(int direction, int flags = 0) const {
    return BrndlEntry{"Application1 LumoView",
                      pc_.c_str(),
                      handheld_.c_str(),
                      direction,
                      5,
                      "LumoView",
                      "notify",
                      nullptr,
                      nullptr,
                      flags};
  }

  test_support::TempDir scratch_;
  fs::path dir_;
  dynlib::Handle library_ = nullptr;
  SyncEntry sync_ = nullptr;
  std::string pc_, handheld_;
  FakeHost host_;
};

// Runs a whole sync for each row and compares both files afterwards. The files hold their own
// side's name, so the content shows which one won.
TEST_F(Brndl20Test, DirectionsDecideWhichCopyWins) {
  struct Case {
    const char* situation;
    int direction;
    int pcAge, handheldAge;  // -1: the file does not exist
    const char* pcAfter;
    const char* handheldAfter;
    // True just where an existing PC file is overwritten; writing to the handheld or creating the
    // PC file makes no backup.
    bool backup;
  };
  for (const Case& c : {
           // The ages are seconds in the past, so the smaller number is the newer file: 10 beats
           // 100, and the handheld's text lands in the PC file.
           Case{"bothway, handheld newer", 0, 100, 10, "handheld", "handheld", true},
           Case{"bothway, PC newer", 1, 10, 100, "pc", "pc", false},
           Case{"bothway, as new", 0, 50, 50, "pc", "handheld", false},
           Case{"bothway, only on the handheld", 0, -1, 10, "handheld", "handheld", false},
           Case{"bothway, only on the PC", 1, 10, -1, "pc", "pc", false},
           Case{"handheld over PC, PC newer", 2, 10, 100, "handheld", "handheld", true},
           Case{"handheld over PC, no handheld copy", 2, 10, -1, "pc", "(none)", false},
           Case{"PC over handheld, handheld newer", 3, 100, 10, "pc", "pc", false},
           Case{"PC over handheld, no PC file", 3, -1, 10, "(none)", "handheld", false},
           Case{"a stored direction out of range counts as bothway", 7, 100, 10, "handheld",
                "handheld", true},
       }) {
    // Files of the previous row, its .1 backup included, would otherwise stand in for files this
    // row says are missing.
    fs::remove_all(dir_ / "pc");
    fs::remove_all(dir_ / "handheld");
    fs::create_directories(dir_ / "pc");
    fs::create_directories(dir_ / "handheld");
    if (c.pcAge >= 0) Put(pc_, "pc", c.pcAge);
    if (c.handheldAge >= 0) Put(handheld_, "handheld", c.handheldAge);
    // The backups are counted per row; sent and steps may pile up, as this test does not read
    // them.
    host_.backups.clear();
    const BrndlEntry entry = Dde(c.direction);
    // 0 is expected in the rows without a source as well, since having nothing to copy is not a
    // failed step.
    EXPECT_EQ(sync_(&host_.host, &entry), 0) << c.situation;
    EXPECT_EQ(Read(pc_), c.pcAfter) << c.situation;
    EXPECT_EQ(Read(handheld_), c.handheldAfter) << c.situation;
    EXPECT_EQ(host_.backups.size(), c.backup ? 1u : 0u) << c.situation;
    if (c.backup) {
      EXPECT_EQ(host_.backups[0], pc_ + " 5");
      // The backup must hold the old PC text, which shows that it was made before the copy was
      // written.
      EXPECT_EQ(Read(pc_ + ".1"), "pc") << c.situation;
    }
  }
}

// Checks the full order of steps: start, exchange, backup, copy, finish. A second sync on the same
// files then shows that the copied time stops a repeat.
TEST_F(Brndl20Test, DdeModeNotifiesAroundTheExchangeAndReportsEveryStep) {
  Put(pc_, "pc", 100);
  Put(handheld_, "handheld", 10);
  const BrndlEntry entry = Dde(0);
  ASSERT_EQ(sync_(&host_.host, &entry), 0);
  EXPECT_EQ(host_.sent, (std::vector<std::string>{"LumoView/notify: sync start",
                                                  "LumoView/notify: sync finished"}));
  const std::string e = "Application1 LumoView: ";
  // The 8 bytes are the text "handheld", and the 1 backup file is the fake's result of 2 less one.
  EXPECT_EQ(host_.steps, (std::vector<std::string>{
                             e + "send \"sync start\" to LumoView/notify: acknowledged",
                             e + "exchange data (bothway sync): handheld over PC",
                             e + "back up " + pc_ + ": done (1 backup files)",
                             e + "copy " + handheld_ + " to " + pc_ + ": done (8 bytes)",
                             e + "send \"sync finished\" to LumoView/notify: acknowledged"}));
  // The copy has the handheld's time, so the next bothway sync copies nothing.
  host_.steps.clear();
  ASSERT_EQ(sync_(&host_.host, &entry), 0);
  // Step 0 is the start notification, so the exchange is step 1.
  EXPECT_EQ(host_.steps[1],
            e + "exchange data (bothway sync): both files are as new: nothing copied");
}

// Sets the two kinds of failed start against each other: with no receiver the copy is made and the
// sync returns 0, while a receiver that fails to reply blocks the copy and the sync returns 1.
TEST_F(Brndl20Test, AReceiverNotRunningIsReportedAndAFailedStartKeepsTheFile) {
  Put(pc_, "pc", 100);
  Put(handheld_, "handheld", 10);
  host_.answers["sync start"] = BRNDL_NOT_RUNNING;
  host_.answers["sync finished"] = BRNDL_NOT_RUNNING;
  // Direction 2 ignores the times, so a PC file left as it was can be due to nothing but the
  // failed start.
  BrndlEntry entry = Dde(2);
  EXPECT_EQ(sync_(&host_.host, &entry), 0);
  EXPECT_EQ(Read(pc_), "handheld");
  EXPECT_EQ(host_.steps.front(),
            "Application1 LumoView: send \"sync start\" to LumoView/notify: not running, the "
            "sync goes on");

  // No reply: the program may be saving still, so its file is not touched; it is still
  // told that the sync is over.
  Put(pc_, "pc", 100);
  host_.answers["sync start"] = BRNDL_FAILED;
  // Without a scripted answer the fake replies BRNDL_SENT, so the end succeeds and the result of 1
  // comes from the start alone.
  host_.answers.erase("sync finished");
  // Cleared so that back() and the step numbers below refer to the second sync.
  host_.sent.clear();
  host_.steps.clear();
  EXPECT_EQ(sync_(&host_.host, &entry), 1);
  EXPECT_EQ(Read(pc_), "pc");
  EXPECT_EQ(host_.sent.back(), "LumoView/notify: sync finished");
  EXPECT_EQ(host_.steps[0],
            "Application1 LumoView: send \"sync start\" to LumoView/notify: failed: no reply "
            "within 600 s");
  EXPECT_EQ(host_.steps[1],
            "Application1 LumoView: exchange data: skipped: the start was not acknowledged");
}

// The same files and direction would copy and back up without the flag, so unchanged files prove
// that the flag works.
TEST_F(Brndl20Test, ADryRunSendsAndWritesNothing) {
  Put(pc_, "pc", 100);
  Put(handheld_, "handheld", 10);
  const BrndlEntry entry = Dde(2, BRNDL_DRY_RUN);
  EXPECT_EQ(sync_(&host_.host, &entry), 0);
  EXPECT_TRUE(host_.sent.empty());
  EXPECT_TRUE(host_.backups.empty());
  EXPECT_EQ(Read(pc_), "pc");
  // The four are start, exchange, copy and finish. A dry run mentions the backup within the copy
  // step, so it has no step of its own.
  EXPECT_EQ(host_.steps.size(), 4u);
}

// The commands run the process test's child beside the test program: it writes the
// file it is given and exits with the code it is given.
TEST_F(Brndl20Test, ExecuteModePrintsTheCommandsAndRunsThemOnlyWhenAsked) {
  // The paths are put in double quotes below because one file name has blanks in it: unquoted,
  // "made by start" would reach the child as three arguments.
  const std::string child = files::JoinPath(files::ProgramDirectory(), PROCESS_CHILD);
  const std::string made = (dir_ / "made by start").string();
  const std::string start = "\"" + child + "\" \"" + made + "\" 0";
  const std::string end = "\"" + child + "\" \"" + (dir_ / "end.txt").string() + "\" 1";
  // The null handheld file takes the exchange out of the test, and the null service and topic make
  // this an Execute-mode entry. With flags of 0 the commands are printed but not run.
  BrndlEntry entry{"Application2 Jolt", pc_.c_str(), nullptr, 0, 5, nullptr, nullptr,
                   start.c_str(),       end.c_str(), 0};
  EXPECT_EQ(sync_(&host_.host, &entry), 0);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(host_.steps,
            (std::vector<std::string>{
                "Application2 Jolt: command at sync start: " + start + ": not run (--exec runs it)",
                "Application2 Jolt: exchange data: no handheld copy given: nothing exchanged",
                "Application2 Jolt: command at sync end: " + end + ": not run (--exec runs it)"}));
  host_.steps.clear();
  entry.nFlags = BRNDL_EXEC;
  EXPECT_EQ(sync_(&host_.host, &entry), 1);  // the end command exits with 1
  EXPECT_TRUE(fs::exists(made));
  EXPECT_EQ(host_.steps.back(), "Application2 Jolt: command at sync end: " + end + ": exit code 1");
  // Neither run may notify anybody: Execute mode puts command lines in place of both messages.
  EXPECT_TRUE(host_.sent.empty());

  host_.steps.clear();
  entry.szExecStart = "no-such-program-brindle --x";
  // An empty end command is reported as "none" and succeeds, so the 1 below is due to the start
  // command.
  entry.szExecEnd = "";
  EXPECT_EQ(sync_(&host_.host, &entry), 1);
  // The system's own words follow.
  const std::string cannot =
      "Application2 Jolt: command at sync start: no-such-program-brindle --x: cannot start: "
      "no-such-program-brindle: ";
  // rfind with position 0 tests whether the step begins with this text. The reason after it
  // differs between systems, so the next check asks merely that there is one.
  EXPECT_EQ(host_.steps[0].rfind(cannot, 0), 0u) << host_.steps[0];
  EXPECT_GT(host_.steps[0].size(), cannot.size());
}

// Covers an unknown host version, a null host and an entry that sets both modes at once.
TEST_F(Brndl20Test, AHostOrEntryItCannotUseIsRefused) {
  // The copy keeps pContext, so steps printed through old would also land in host_ and be caught
  // by the last check.
  BrndlHost old = host_.host;
  old.nVersion = 0;
  BrndlEntry entry = Dde(0);
  EXPECT_EQ(sync_(&old, &entry), 2);
  EXPECT_EQ(sync_(nullptr, &entry), 2);
  // The entry already has a service and topic, so a start command makes its mode ambiguous.
  entry.szExecStart = "both modes";
  EXPECT_EQ(sync_(&host_.host, &entry), 2);
  // Refusal must come before the first step, so that a host never sees half a sync of an entry
  // that cannot be used.
  EXPECT_TRUE(host_.steps.empty());
}

TEST(SplitCommandLine, AsTheWindowsRuntimeSplits) {
  using Args = std::vector<std::string>;
  // The literals are escaped for C++ as well: "a\\\"b" is the line a\"b. The last row shows that
  // shell characters are plain text, as no shell reads the line.
  const std::pair<std::string, Args> cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"notepad.exe file.txt", {"notepad.exe", "file.txt"}},
      {"  a   b\tc  ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" \"two words\"", {"C:\\Program Files\\x.exe", "two words"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\\\\server\\share", {"\\\\server\\share"}},
      {"a\\\\\"b c\"", {"a\\b c"}},  // 2 backslashes + quote: one backslash, quote groups
      {"a\\\"b", {"a\"b"}},          // 1 backslash + quote: a literal quote
      {"a\\\\\\\"b", {"a\\\"b"}},    // 3 backslashes + quote: one backslash and a quote
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"trailing\\", {"trailing\\"}},
      {"$(rm -rf x); echo `y` | z", {"$(rm", "-rf", "x);", "echo", "`y`", "|", "z"}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitCommandLine(line), args) << line;
}

// The library needs nothing but the system's own libraries (and, in a sanitizer build,
// the sanitizers' runtimes).
TEST(Brndl20Library, NeedsOnlySystemLibraries) {
  const std::string path = dynlib::Locate("brndl20.dll");
  ASSERT_FALSE(path.empty());
  // The shell's error output is dropped, so without readelf the pipe is just empty and the test is
  // skipped further down.
  FILE* out = popen(("readelf -d '" + path + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::vector<std::string> needed;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const char* start = std::strstr(line, "Shared library: [");
    if (start == nullptr) continue;
    std::string name(start + std::strlen("Shared library: ["));
    // Cuts the name at the closing bracket: "Shared library: [libc.so.6]" gives libc.so.6.
    needed.push_back(name.substr(0, name.find(']')));
  }
  pclose(out);
  if (needed.empty()) GTEST_SKIP() << "readelf is not installed";
  for (const std::string& name : needed) {
    // Names are compared by their beginning, so the version after .so does not matter: libc.so.6
    // matches libc.so.
    const bool system = name.rfind("libc.so", 0) == 0 || name.rfind("libm.so", 0) == 0 ||
                        name.rfind("libstdc++.so", 0) == 0 || name.rfind("libgcc_s.so", 0) == 0 ||
                        name.rfind("ld-linux", 0) == 0 || name.rfind("libasan.so", 0) == 0 ||
                        name.rfind("libubsan.so", 0) == 0;
    EXPECT_TRUE(system) << name;
  }
}

}  // namespace
}  // namespace brindle::brndl20
