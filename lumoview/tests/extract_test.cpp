/*
 * Extracts a three-program database into a folder that already holds a link and an older file,
 * then checks the bytes and names left there. The deleted record 1 yields no file, records 0 and 2
 * are named after their index, and the closing zero byte is not written out.
 */
#include "lumoview/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lumoview/tests/fixture.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

TEST(LumoViewExtract, ReplacesWhatIsThereWithoutFollowingLinks) {
  Sandbox box;
  const auto db = box.Dir() / "progs.pdb";
  WriteBytes(db, MakeDatabase(ThreePrograms()));
  const auto out = box.Dir() / "out";
  const auto victim = box.Dir() / "victim";
  WriteBytes(victim, "precious");
  std::filesystem::create_directory(out);
  std::filesystem::create_symlink(victim, out / "0.bas");
  WriteBytes(out / "2.BAS", "old program two");

  std::ostringstream err;
  EXPECT_EQ(ExtractPrograms(out.string(), db.string(), err), 0) << err.str();
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(out / "0.bas"));
  EXPECT_EQ(ReadBytes(out / "0.bas"), "10 PRINT \"HI\"\n20 GOTO 10");
  EXPECT_EQ(ReadBytes(out / "2.BAS"), "5 REM caf\xE9\n");  // the name the folder holds
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0.bas", "2.BAS"}));

  EXPECT_EQ(ExtractPrograms((box.Dir() / "none").string(), db.string(), err), 1);
  // The stream is shared with the first call, so this comparison also proves that the successful
  // extraction wrote nothing to it. The failed call returns 1 and adds one line with the system's
  // reason.
  EXPECT_EQ(err.str(), "LumoView: cannot open the folder " + (box.Dir() / "none").string() +
                           ": No such file or directory\n");
}

}  // namespace
}  // namespace brindle::lumoview
