#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "trilvwa/trilvwa.h"

namespace {

namespace fs = std::filesystem;

using brindle::test_support::TempDir;

struct BackupCase {
  const char* situation;
  std::vector<std::string> before;  // besides the live file "data.pdb", when live
  bool live;
  std::int32_t limit;
  std::int32_t result;
  std::vector<std::string> after;
};

class Backup : public ::testing::TestWithParam<BackupCase> {};

TEST_P(Backup, RenamesAndPrunes) {
  const BackupCase& c = GetParam();
  TempDir dir;
  if (c.live) dir.Write("data.pdb", "live");
  for (const std::string& name : c.before) dir.Write(name, "x");
  const std::string file = dir.path() + "/data.pdb";
  EXPECT_EQ(MakeBackupFiles(file.c_str(), c.limit), c.result);
  std::vector<std::string> after = c.after;
  std::sort(after.begin(), after.end());
  EXPECT_EQ(dir.List(), after);
}

INSTANTIATE_TEST_SUITE_P(
    MakeBackupFiles, Backup,
    ::testing::Values(
        BackupCase{"missing_file_changes_nothing", {"data.pdb.1"}, false, 5, 0, {"data.pdb.1"}},
        BackupCase{"first_copy", {}, true, 5, 2, {"data.pdb.1"}},
        BackupCase{"oldest_copy_pruned",
                   {"data.pdb.1", "data.pdb.2", "data.pdb.3"}, true, 5, 4,
                   {"data.pdb.2", "data.pdb.3", "data.pdb.4"}},
        BackupCase{"number_follows_the_highest", {"data.pdb.2", "data.pdb.7"}, true, 10, 4,
                   {"data.pdb.2", "data.pdb.7", "data.pdb.8"}},
        BackupCase{"limit_above_the_count_deletes_nothing",
                   {"data.pdb.1", "data.pdb.2"}, true, 5, 4,
                   {"data.pdb.1", "data.pdb.2", "data.pdb.3"}},
        BackupCase{"limit_two_leaves_no_copy", {"data.pdb.1", "data.pdb.2"}, true, 2, 1, {}},
        BackupCase{"limit_zero_leaves_no_copy", {}, true, 0, 1, {}},
        BackupCase{"stray_file_stops_pruning", {"data.pdb.bak"}, true, 2, 2,
                   {"data.pdb.bak", "data.pdb.1"}},
        BackupCase{"numbers_read_like_atoi", {"data.pdb. 12x", "data.pdb.+3"}, true, 10, 4,
                   {"data.pdb. 12x", "data.pdb.+3", "data.pdb.13"}},
        BackupCase{"copies_match_without_regard_to_case", {"DATA.PDB.3"}, true, 10, 3,
                   {"DATA.PDB.3", "data.pdb.4"}},
        BackupCase{"oldest_copy_in_another_case_pruned", {"Data.Pdb.1", "data.pdb.2"}, true,
                   4, 3, {"data.pdb.2", "data.pdb.3"}},
        BackupCase{"other_files_are_left_alone", {"data.pdc.1", "data.1", "xdata.pdb.1"}, true,
                   2, 1, {"data.pdc.1", "data.1", "xdata.pdb.1"}}),
    [](const auto& param) { return std::string(param.param.situation); });

// Where '*' and '?' are legal in file names, the file's own name matches only itself;
// only the part behind it follows the "name.*" rule.
TEST(MakeBackupFiles, WildcardCharactersInTheNameAreTakenLiterally) {
  {
    TempDir probe;
    probe.Write("*", "x");
    if (probe.List().empty()) GTEST_SKIP() << "the file system takes no '*' in a name";
  }
  struct Case {
    const char* file;
    std::vector<std::string> present;  // the file itself and others
    std::int32_t limit;
    std::int32_t result;
    std::vector<std::string> after;
  };
  for (const Case& c : std::vector<Case>{
           {"da*a.pdb", {"da*a.pdb", "da*a.pdb.2", "data.pdb.7", "daXXa.pdb.1"}, 10, 3,
            {"da*a.pdb.2", "da*a.pdb.3", "data.pdb.7", "daXXa.pdb.1"}},
           {"a?.pdb", {"a?.pdb", "a?.pdb.1", "ab.pdb.1", "ab.pdb.2"}, 2, 1,
            {"ab.pdb.1", "ab.pdb.2"}},
           {"d*.pdb", {"data.pdb", "data.pdb.1"}, 5, 0, {"data.pdb", "data.pdb.1"}},
           {"*", {"*", "*x.1", "x.1"}, 5, 2, {"*.1", "*x.1", "x.1"}}}) {
    TempDir dir;
    for (const std::string& name : c.present) dir.Write(name, "x");
    const std::string file = dir.path() + "/" + c.file;
    EXPECT_EQ(MakeBackupFiles(file.c_str(), c.limit), c.result) << c.file;
    std::vector<std::string> after = c.after;
    std::sort(after.begin(), after.end());
    EXPECT_EQ(dir.List(), after) << c.file;
  }
}

// Many copies pruned in one call: the outcome is that of pruning one at a time.
TEST(MakeBackupFiles, PrunesThousandsOfCopiesDownToTheLimit) {
  TempDir dir;
  dir.Write("data.pdb", "live");
  for (int n = 1; n <= 5000; ++n) dir.Write("data.pdb." + std::to_string(n), "x");
  dir.Write("data.pdb.bak", "x");  // number 0, first in line: stops the pruning at once
  const std::string file = dir.path() + "/data.pdb";
  EXPECT_EQ(MakeBackupFiles(file.c_str(), 3), 5002);
  EXPECT_EQ(dir.List().size(), 5002u);
  fs::remove(dir.path() + "/data.pdb.bak");

  dir.Write("data.pdb", "live");
  EXPECT_EQ(MakeBackupFiles(file.c_str(), 4), 3);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"data.pdb.5001", "data.pdb.5002"}));
  EXPECT_EQ(dir.Read("data.pdb.5002"), "live");
}

TEST(MakeBackupFiles, CopyKeepsTheFilesContents) {
  TempDir dir;
  dir.Write("data.pdb", "the old database");
  const std::string file = dir.path() + "/data.pdb";
  ASSERT_EQ(MakeBackupFiles(file.c_str(), 5), 2);
  EXPECT_EQ(dir.Read("data.pdb.1"), "the old database");
}

TEST(MakeBackupFiles, NameInTheCodePageFindsTheFile) {
  TempDir dir;
  dir.Write("caf\xC3\xA9.pdb", "x");  // "café.pdb" on disk
  const std::string file = dir.path() + "/caf\xE9.pdb";  // as Windows-1252 text
  EXPECT_EQ(MakeBackupFiles(file.c_str(), 5), 2);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"caf\xC3\xA9.pdb.1"});
}

// Names are formed in 260-byte buffers: the pattern file.* and each copy's name must fit
// in 259 bytes.
TEST(MakeBackupFiles, NameTooLongForItsBuffersChangesNothing) {
  TempDir dir;
  // A folder that brings the path to the wanted length.
  auto pathOfLength = [&](std::size_t length, const std::string& leaf) {
    const std::size_t folder = length - dir.path().size() - 2 - leaf.size();
    const std::string sub = dir.path() + "/" + std::string(folder, 'd');
    fs::create_directories(sub);
    return sub + "/" + leaf;
  };

  const std::string longest = pathOfLength(257, "a");  // "a.*" and "a.1" fit exactly
  std::ofstream(longest) << "x";
  EXPECT_EQ(MakeBackupFiles(longest.c_str(), 5), 2);
  EXPECT_TRUE(fs::exists(longest + ".1"));

  // Copy 9 exists: copy 10 would need 260 bytes.
  std::ofstream(longest) << "x";
  fs::rename(longest + ".1", longest + ".9");
  EXPECT_EQ(MakeBackupFiles(longest.c_str(), 5), 0);
  EXPECT_TRUE(fs::exists(longest));
  EXPECT_TRUE(fs::exists(longest + ".9"));

  const std::string tooLong = pathOfLength(258, "bb");
  std::ofstream(tooLong) << "x";
  EXPECT_EQ(MakeBackupFiles(tooLong.c_str(), 5), 0);
  EXPECT_TRUE(fs::exists(tooLong));
  EXPECT_FALSE(fs::exists(tooLong + ".1"));
}

}  // namespace
