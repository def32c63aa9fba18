// The simulator's walk and its user folder, on a temporary hive and Pilot Desktop folder.
// Receivers named here are not running: that is reported and the sync goes on.
#include "tools/hotsync/hotsync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/layout.h"
#include "common/registry.h"
#include "platform/files/files.h"
#include "platform/winreg/hive.h"
#include "test_support/temp_hive.h"

namespace brindle::hotsync {
namespace {

namespace fs = std::filesystem;
using Values = std::vector<std::pair<std::string, RegValue>>;

// GoogleTest makes a new fixture for each test, so each one starts with its own hive and folder,
// and no value set by one test reaches another.
class HotSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(hive_.Dir().empty());
    dir_ = hive_.Dir();
    // The hive has to be open before the first Put below.
    ASSERT_EQ(hive::Open(), Status());
    pilot_ = dir_ / "pilot";
    // This is the spelling on disk. The tests name the same folders in other letter cases to see
    // that they are still found.
    fs::create_directories(pilot_ / "Pat Doe" / "LumoView");
    fs::create_directories(dir_ / "handheld");
    // FindUserDirectory looks for users.dat and the user folders under this path. Without it the
    // lookup would fall back to the default Pilot directory, outside the temporary folder.
    Put("Core", {{"Path", pilot_.string()}});
  }
  static void Put(const std::string& key, const Values& values) {
    HKEY h = nullptr;
    const std::string path = layout::KeyPath(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, layout::kKeyAccess,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values) {
      // Type 4 (REG_DWORD) goes with a number and type 1 (REG_SZ) with text, as the variant holds
      // them.
      SetValueEx(h, name, std::holds_alternative<std::int32_t>(value) ? 4 : 1, value);
    }
    RegCloseKey(h);
  }
  static void Write(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete for the
    // next reader. Binary mode keeps control bytes and line ends as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& path) {
    const Result<std::string> bytes = files::ReadFile(path.string());
    return bytes.ok() ? *bytes : "(missing)";
  }

  test_support::TempHive hive_;
  fs::path dir_, pilot_;
};

// Each entry stands for one way through the walk: disabled, nameless, another conduit's, one with
// data to copy and one with commands only. No Application2 is written, so the walk also has to go
// on past a gap in the numbers.
TEST_F(HotSyncTest, WalksTheEntriesInNumberOrderWithTheirSkipsAndDirections) {
  const std::string s = std::string(layout::kBrindleConduitDll);
  // Execute mode runs platform/process's test child beside the test program, which
  // writes the file it is given and exits with the code it is given.
  const std::string child =
      "\"" + files::JoinPath(files::ProgramDirectory(), PROCESS_CHILD) + "\"";
  // The paths are quoted because they may contain spaces. The start command exits with 0 and the
  // end command with 1, so Application5 has one success and one failure.
  const std::string start = child + " \"" + (dir_ / "start.txt").string() + "\" 0";
  const std::string end = child + " \"" + (dir_ / "end.txt").string() + "\" 1 --end";
  Put("Preferences", {{"LastUserDir", (pilot_ / "pat doe").string()}});  // any case
  Put("Application0", {{"Name", std::string("Off")}, {"Conduit", s}, {"Disabled", 1}});
  Put("Application1", {{"Conduit", s}});  // no Name
  Put("Application3", {{"Name", std::string("Other")}, {"Conduit", std::string("other.dll")}});
  // NextSyncDirection 3 has to win over SyncDirection 2 for this one sync: the report says that
  // the PC overwrites the Pilot. Afterwards the 3 is gone and the 2 is still there.
  Put("Application4", {{"Name", std::string("Lumo")},
                       {"Conduit", std::string("BRNDL20.DLL")},
                       {"Remote0", std::string("lumoDB")},
                       {"Directory", std::string("LUMOVIEW")},
                       {"File0", std::string("LumoVw.PDB")},
                       {"SyncDirection", 2},
                       {"NextSyncDirection", 3},
                       {"NotifyAppService", std::string("NobodyServesThis")},
                       {"NotifyAppTopic", std::string("notify")}});
  // Without Remote0 there is nothing to exchange, yet both commands still have to run.
  Put("Application5", {{"Name", std::string("Runs")},
                       {"Conduit", s},
                       {"NotifyExecStart", start},
                       {"NotifyExecEnd", end}});
  // The two texts differ in length, 7 bytes here and 13 on the handheld, so the reported "7 bytes"
  // also shows which copy was written.
  Write(pilot_ / "Pat Doe" / "LumoView" / "lumovw.pdb", "pc copy");
  Write(dir_ / "handheld" / "LUMODB.pdb", "handheld copy");

  std::ostringstream out, err;
  Options options;
  options.handheld = (dir_ / "handheld").string();
  options.exec = true;
  EXPECT_EQ(Sync(options, out, err), 1) << out.str() << err.str();  // the end command fails
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    // The lines about loading are left out; the rest is compared exactly, order included.
    if (line.find(": load ") == std::string::npos) lines.push_back(line);
  }
  // Names in their spelling on disk where the file system tells case apart.
  const std::string user = files::ResolvePath((pilot_ / "pat doe").string());
  // Resolved with files::ResolvePath, which FindUserDirectory uses too, so the expected text fits
  // file systems that tell case apart and those that don't. The files have to exist by now for
  // their spelling on disk to be found.
  const std::string pc = files::ResolvePath(files::JoinPath(user, "LUMOVIEW\\LumoVw.PDB"));
  const std::string hh = files::ResolvePath((dir_ / "handheld" / "lumoDB.pdb").string());
  const std::string lumo = "Application4 Lumo: send \"sync ";
  // The last line counts Application4 as synced and Application5 as failed because of its end
  // command. The three skipped entries appear in neither number.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "HotSync: user folder: " + user,
                "Application0 Off: skip: disabled", "Application1: skip: the entry has no Name",
                "Application3 Other: skip: not a Brindle entry (conduit other.dll): left to its "
                "own conduit",
                lumo + "start\" to NobodyServesThis/notify: not running, the sync goes on",
                "Application4 Lumo: exchange data (PC overwrites Pilot): PC over handheld",
                "Application4 Lumo: copy " + pc + " to " + hh + ": done (7 bytes)",
                lumo + "finished\" to NobodyServesThis/notify: not running, the sync goes on",
                "Application4 Lumo: delete NextSyncDirection: done",
                "Application5 Runs: find the handheld copy: the entry has no Remote0",
                "Application5 Runs: command at sync start: " + start + ": exit code 0",
                "Application5 Runs: exchange data: no handheld copy given: nothing exchanged",
                "Application5 Runs: command at sync end: " + end + ": exit code 1",
                "HotSync: done: Brindle entries: 1 synced, 1 failed"}));
  EXPECT_EQ(Read(hh), "pc copy");
  EXPECT_FALSE(fs::exists(pc + ".1"));  // the PC file was not replaced: no backup
  EXPECT_TRUE(
      IsNothing(ReadKeyValue(layout::KeyPath("Application4"), "NextSyncDirection")));
  EXPECT_EQ(std::get<std::int32_t>(
                ReadKeyValue(layout::KeyPath("Application4"), "SyncDirection")),
            2);
}

TEST_F(HotSyncTest, TheUserFolderComesFromTheRegistryUsersDatOrTheCommandLine) {
  // users.dat: one user "Pat Doe" whose folder is "Pat Doe".
  std::string users(1, '\1');
  // Each '\7' is the length of the seven-character "Pat Doe" after it: first the user's name, then
  // the folder.
  users += std::string(16, '\0') + '\7' + "Pat Doe" + '\7' + "Pat Doe";
  Write(pilot_ / "users.dat", users);
  struct Case {
    std::string user;
    std::string dir;  // empty: an error
  };
  const std::string pat = (pilot_ / "Pat Doe").string();
  // A folder named in another case: its spelling on disk where the file system tells
  // case apart.
  const std::string upper = (pilot_ / "PAT DOE").string();
  // A plain name is looked up in users.dat, and a text with a slash is taken as a folder. "Nobody"
  // is neither a user nor a folder, so it fails. The empty user fails as well, because LastUserDir
  // isn't set until after this loop.
  for (const Case& c :
       {Case{"PAT DOE", pat}, Case{"pat doe", pat}, Case{pat, pat},
        Case{upper, files::ResolvePath(upper)}, Case{"Nobody", ""}, Case{"", ""}}) {
    const Result<std::string> found = FindUserDirectory(c.user);
    EXPECT_EQ(found.ok(), !c.dir.empty()) << c.user << ": " << found.message();
    if (found.ok()) {
      EXPECT_EQ(*found, c.dir) << c.user;
    } else {
      EXPECT_FALSE(found.message().empty());
    }
  }
  // The same empty user that failed in the loop now succeeds, since the registry names a folder.
  Put("Preferences", {{"LastUserDir", pat}});
  const Result<std::string> last = FindUserDirectory("");
  ASSERT_TRUE(last.ok()) << last.message();
  EXPECT_EQ(*last, pat);
}

}  // namespace
}  // namespace brindle::hotsync
