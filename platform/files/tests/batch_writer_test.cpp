/*
 * Runs BatchWriter against real folders on a POSIX system and then looks at the names, bytes and
 * modes left there. The tests cover the choice between names that differ only in case, symbolic
 * links in the place of a target, writes that fail part of the way, and a process that ends in the
 * middle of a file.
 */
#include "platform/files/batch_writer.h"
#include "platform/files/testing/failing_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/tests/temp_dir.h"

namespace brindle::files {
namespace {

using testing::TempDir;

// The names that do not start with a dot: what a user sees in the folder.
std::vector<std::string> Visible(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List()) {
    // A writer that is killed cannot clear up after itself, so a hidden leftover must not count as
    // a result.
    if (name[0] != '.') names.push_back(name);
  }
  return names;
}

TEST(BatchWriter, WritesUnderTheNamesTheFolderHolds) {
  TempDir dir;
  dir.Write("3.BAS", "old three");
  dir.Write("a.bas", "old a");
  dir.Write("A.BAS", "old A");
  ::chmod((dir / "3.BAS").c_str(), 0600);
  BatchWriter writer;
  const Status opened = writer.Open(dir.path());
  ASSERT_TRUE(opened.ok()) << opened.message();
  struct Case {
    const char* name;
    const char* bytes;
  };
  // "a.bas" could go to either of two files here: the exact spelling takes the new bytes and
  // "A.BAS" keeps "old A". The last case shows that empty content still makes a file.
  for (const Case& c : {Case{"1.bas", "one"}, Case{"3.bas", "three"}, Case{"a.bas", "new a"},
                        Case{"1.BAS", "one again"}, Case{"empty.bas", ""}}) {
    const Status written = writer.Write(c.name, c.bytes);
    EXPECT_TRUE(written.ok()) << c.name << ": " << written.message();
  }
  // "3.bas" went into "3.BAS", keeping its mode; "1.BAS" into the "1.bas" just written.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"1.bas", "3.BAS", "A.BAS", "a.bas", "empty.bas"}));
  EXPECT_EQ(dir.Read("1.bas"), "one again");
  EXPECT_EQ(dir.Read("3.BAS"), "three");
  EXPECT_EQ(dir.Read("a.bas"), "new a");
  EXPECT_EQ(dir.Read("A.BAS"), "old A");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "3.BAS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(BatchWriter, NeverWritesThroughAPlantedLink) {
  TempDir dir;
  TempDir elsewhere;
  elsewhere.Write("victim", "precious");
  std::filesystem::create_directory(dir / "out");
  // One link has the exact name that is written later, the other is found only by ignoring case,
  // so both ways to a target are tried.
  std::filesystem::create_symlink(elsewhere / "victim", dir / "out/0.bas");
  std::filesystem::create_symlink(elsewhere / "victim", dir / "out/1.BAS");
  BatchWriter writer;
  ASSERT_TRUE(writer.Open(dir / "out").ok());
  EXPECT_TRUE(writer.Write("0.bas", "program zero").ok());
  EXPECT_TRUE(writer.Write("1.bas", "program one").ok());
  EXPECT_EQ(elsewhere.Read("victim"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "out/0.bas"));
  EXPECT_EQ(dir.Read("out/0.bas"), "program zero");
  EXPECT_EQ(dir.Read("out/1.BAS"), "program one");
}

TEST(BatchWriter, FailuresLeaveTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.Write("keep.bas", "old");
  std::filesystem::create_directory(dir / "sub.bas");
  BatchWriter writer;
  ASSERT_TRUE(writer.Open(dir.path()).ok());
  // The producer hands over "half" before it returns false, so the failure comes when data has
  // already been taken, and the old content must still survive.
  EXPECT_EQ(writer.Write("keep.bas", [](Sink& sink) { return sink.Write("half") && false; })
                .message(),
            "cannot write " + (dir / "keep.bas") + ": the data could not be produced");
  {
    // Two of the five bytes of "whole" get through before the disk is full. The block ends the
    // device, so that the refusals below have causes of their own.
    testing::FailingDevice disk(2);
    EXPECT_EQ(writer.Write("keep.bas", "whole").message(),
              "cannot write " + (dir / "keep.bas") + ": No space left on device");
  }
  EXPECT_FALSE(writer.Write("sub.bas", "x").ok());  // a folder is not replaced
  EXPECT_FALSE(writer.Write("../escape.bas", "x").ok());
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"keep.bas", "sub.bas"}));
  EXPECT_EQ(dir.Read("keep.bas"), "old");

  BatchWriter missing;
  EXPECT_EQ(missing.Open(dir / "none").message(),
            "cannot open the folder " + (dir / "none") + ": No such file or directory");
}

// A writer killed half way through a file: the files before it are whole, and its own
// final name never appears.
TEST(BatchWriter, InterruptedBatchLeavesNoHalfWrittenFileUnderAFinalName) {
  TempDir dir;
  const std::string whole(4096, 'w');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BatchWriter writer;
    // _exit runs no destructors or exit handlers, so the child leaves the folder and the test
    // framework to the parent. Its status tells where it ended: 2 when the folder did not open, 3
    // when the last write returned, 0 only from inside the producer.
    if (!writer.Open(dir.path()).ok()) ::_exit(2);
    for (int i = 0; i < 3; ++i) (void)writer.Write(std::to_string(i) + ".bas", whole);
    (void)writer.Write("3.bas", [&](Sink& sink) {
      sink.Write(whole.substr(0, 100));
      ::_exit(0);  // the process ends here, as on a kill
      return true;
    });
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The fourth file got 100 of its bytes at most, so "3.bas" must be missing from the list, not
  // merely short.
  EXPECT_EQ(Visible(dir), (std::vector<std::string>{"0.bas", "1.bas", "2.bas"}));
  for (const std::string& name : Visible(dir)) EXPECT_EQ(dir.Read(name), whole) << name;
}

}  // namespace
}  // namespace brindle::files
