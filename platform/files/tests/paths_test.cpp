/*
 * Tests how paths are joined, matched to the names on disk, searched by pattern and derived from
 * the process's surroundings. The tests rely on a case-sensitive file system, where two spellings
 * of a name can exist side by side. Those that change the current directory or HOME put the old
 * value back, because both are shared by the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/tests/temp_dir.h"

namespace brindle::files {
namespace {

using testing::TempDir;

TEST(JoinPath, UsesTheSeparatorAndTurnsRegistryBackslashes) {
  EXPECT_EQ(JoinPath("/home/u/pilot", "users.dat"), "/home/u/pilot/users.dat");
  EXPECT_EQ(JoinPath("/home/u/pilot/", "users.dat"), "/home/u/pilot/users.dat");
  EXPECT_EQ(JoinPath("/home/u/pilot", "\\lumoview\\lumovw.pdb"),
            "/home/u/pilot/lumoview/lumovw.pdb");
  // Backslashes in the folder turn as well, not just those in the name. An empty folder or an
  // empty name adds no separator.
  EXPECT_EQ(JoinPath("c:\\pilot", "Smith"), "c:/pilot/Smith");
  EXPECT_EQ(JoinPath("", "a.pdb"), "a.pdb");
  EXPECT_EQ(JoinPath("dir", ""), "dir");
}

class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Pilot/SmithJ/LumoView");
    dir.Write("Pilot/SmithJ/LumoView/LumoVw.PDB", "x");
  }
  TempDir dir;
};

TEST_F(ResolvePathTest, EveryComponentWithoutRegardToCase) {
  EXPECT_EQ(ResolvePath(dir / "pilot/smithj/lumoview/lumovw.pdb"),
            dir / "Pilot/SmithJ/LumoView/LumoVw.PDB");
  // "." and ".." stay in the result; only the case of the names around them is corrected.
  EXPECT_EQ(ResolvePath(dir / "PILOT/./SMITHJ/../SmithJ/lumoVIEW"),
            dir / "Pilot/./SmithJ/../SmithJ/LumoView");
}

TEST_F(ResolvePathTest, MissingPartsAreKeptAsWritten) {
  // "LumoView" exists under "SmithJ" but not under "Jones", so everything after the first missing
  // part keeps the caller's spelling.
  EXPECT_EQ(ResolvePath(dir / "pilot/Jones/lumoview/new.pdb"),
            dir / "Pilot/Jones/lumoview/new.pdb");
  EXPECT_EQ(ResolvePath(dir / "pilot/smithj/New.pdb"), dir / "Pilot/SmithJ/New.pdb");
}

TEST_F(ResolvePathTest, ExactMatchWinsOverAnotherCase) {
  // "Pilot" now holds both "SmithJ" and "smithj", and each exact spelling must lead to its own
  // folder.
  std::filesystem::create_directories(dir / "Pilot/smithj");
  dir.Write("Pilot/smithj/lumovw.pdb", "y");
  EXPECT_EQ(ResolvePath(dir / "Pilot/smithj/lumovw.pdb"), dir / "Pilot/smithj/lumovw.pdb");
  EXPECT_EQ(ResolvePath(dir / "Pilot/SmithJ/LumoView"), dir / "Pilot/SmithJ/LumoView");
}

TEST_F(ResolvePathTest, RelativePathsResolveFromTheCurrentDirectory) {
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(dir / "PILOT").ok());
  // The system reports the current directory with symbolic links resolved, so the expected path is
  // made canonical too.
  EXPECT_EQ(std::filesystem::path(CurrentDirectory()),
            std::filesystem::canonical(dir / "Pilot"));
  // A relative path stays relative and is only corrected in case.
  EXPECT_EQ(ResolvePath("smithj/lumoview"), "SmithJ/LumoView");
  ASSERT_TRUE(SetCurrentDirectory(before).ok());
  const Status changed = SetCurrentDirectory(dir / "nowhere");
  EXPECT_FALSE(changed.ok());
  EXPECT_NE(changed.message().find("nowhere"), std::string::npos) << changed.message();
}

TEST(FindFiles, ListsMatchingNamesOfACaseInsensitiveDirectory) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Backups");
  for (const char* name : {"Notes.txt", "notes.txt.1", "NOTES.TXT.12", "notes.txt.bak",
                           "notes.txt1", "other.txt"}) {
    dir.Write(std::string("Backups/") + name, "");
  }
  std::vector<std::string> found = FindFiles(dir / "backups/notes.txt.*");
  std::sort(found.begin(), found.end());
  // "Notes.txt" matches though it has nothing after the extension; "notes.txt1" does not, as the
  // pattern wants a dot there.
  EXPECT_EQ(found, (std::vector<std::string>{"NOTES.TXT.12", "Notes.txt", "notes.txt.1",
                                             "notes.txt.bak"}));
  EXPECT_TRUE(FindFiles(dir / "missing/*").empty());
  EXPECT_EQ(FindFiles(dir / "Backups/*").size(), 6u);
}

TEST(ProgramDirectory, HoldsTheRunningTest) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  // Depends on the test binary being named "files_test".
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "files_test"));
}

TEST(DefaultPilotDirectory, IsPilotUnderHome) {
  const char* old = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards `old` only tells
  // whether HOME was set at all, so an unset HOME is not restored as an empty one.
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultPilotDirectory(), "/home/someone/pilot");
  if (old) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
}  // namespace brindle::files
