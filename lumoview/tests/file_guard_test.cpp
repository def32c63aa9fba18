// What LumoView refuses to open, and a database it may not write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <sstream>

#include "forms/testing/scripted.h"
#include "lumoview/cli.h"
#include "lumoview/form1.h"
#include "lumoview/tests/fixture.h"
#include "test_support/file_bytes.h"

namespace brindle::lumoview {
namespace {

using forms::Answer;
using forms::testing::TestDesktop;
using test_support::ReadBytes;
using test_support::WriteBytes;
using namespace testing;

// A FIFO would block, /dev/zero would fill the memory, a file past the size limit no
// real database reaches: none of them is read.
std::vector<std::pair<std::string, std::string>> Unopenable(const Sandbox& box) {
  const auto fifo = box.Dir() / "fifo.pdb";
  mkfifo(fifo.c_str(), 0600);
  const auto huge = box.Dir() / "huge.pdb";
  WriteBytes(huge, MakeDatabase(ThreePrograms()));
  std::filesystem::resize_file(huge, kPdbMaxFileSize + 1);  // sparse
  return {{"/dev/zero", "not a regular file"},
          {fifo.string(), "not a regular file"},
          {huge.string(),
           "it holds 1073741825 bytes, more than the 1073741824 that a file of its kind can hold"}};
}

TEST(LumoViewFileGuard, ListRefusesWhatIsNoDatabaseFileInOneLine) {
  Sandbox box;
  for (const auto& [path, says] : Unopenable(box)) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"--list", path}, out, err), 1) << path;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "LumoView: cannot read " + path + ": " + says + "\n");
  }
}

TEST(LumoViewFileGuard, OpenRefusesWhatIsNoDatabaseFileWithAMessage) {
  Sandbox box;
  box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  ASSERT_TRUE(form.Text1.UserType("edited"));
  const std::string shown = form.sDbFile;
  for (const auto& [path, says] : Unopenable(box)) {
    // Not saved: what was refused keeps the edits all the same.
    desktop.messages.Expect("The programs have been changed. Save the changes to " + shown +
                                " before another file is opened?\n\nNo drops them.",
                            Answer::kNo);
    desktop.messages.Expect("The file could not be opened: cannot read " + path + ": " + says +
                            ".\nThe programs shown are unchanged.");
    desktop.files.AnswerFile(path);
    EXPECT_TRUE(form.btnOpen.UserClick());
    desktop.messages.Verify();
    EXPECT_EQ(form.sDbFile, shown);
    EXPECT_EQ(form.List1.List(0), "edited");
    EXPECT_TRUE(form.bDbModified);
  }
}

// A database named at start goes through the same checks, and one that is not there at
// all is refused too; the default database is not opened in its place.
TEST(LumoViewFileGuard, StartFileRefusedWithAMessageLeavesNoDatabase) {
  Sandbox box;
  box.InstallDefaultDatabase(MakeDatabase(ThreePrograms()));
  auto refused = Unopenable(box);
  const std::string missing = (box.Dir() / "missing.pdb").string();
  refused.emplace_back(missing, "No such file or directory");
  for (const auto& [path, says] : refused) {
    TestDesktop desktop;
    Form1 form(desktop.services);
    form.SetStartFile(path);
    desktop.messages.Expect("The file could not be opened: cannot read " + path + ": " + says +
                            ".\nThe programs shown are unchanged.");
    form.Load();
    desktop.messages.Verify();
    EXPECT_EQ(form.sDbFile, "") << path;
    EXPECT_EQ(form.List1.ListCount(), 0);
    EXPECT_FALSE(form.List1.Enabled());
    EXPECT_TRUE(form.btnOpen.Enabled());
  }
}

// The save respects the file's protection, for root too: a 0444 database is a failed
// save with the usual question, and stays as it was.
TEST(LumoViewFileGuard, AReadOnlyDatabaseIsNeverReplaced) {
  Sandbox box;
  const std::string original = MakeDatabase(ThreePrograms());
  const auto path = box.InstallDefaultDatabase(original);
  chmod(path.c_str(), 0444);
  TestDesktop desktop;
  Form1 form(desktop.services);
  form.Load();
  ASSERT_TRUE(form.Text1.UserType("edited"));
  desktop.messages.Expect("The programs could not be saved: cannot write " + path.string() +
                              ": the file is read-only.\nThe file was left as it was."
                              "\n\nClose anyway and lose the changes?",
                          Answer::kNo);
  EXPECT_FALSE(form.UserClose());
  desktop.messages.Verify();
  EXPECT_EQ(ReadBytes(path), original);
  struct stat info {};
  stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

}  // namespace
}  // namespace brindle::lumoview
