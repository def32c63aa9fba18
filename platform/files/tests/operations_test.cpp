/*
 * Exercises the library's move, delete, copy, existence and read calls on real files of a POSIX
 * system, where names differing only in case can be separate files. Each test builds its own
 * folder, makes one or more calls and then compares both the message and what the folder holds,
 * since a refused operation must leave source and target as they were. Links, FIFOs, modes and a
 * disk that fills up supply the harder cases.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/testing/failing_device.h"
#include "platform/files/tests/temp_dir.h"

namespace brindle::files {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

TEST(MoveFile, RenamesAndFindsTheSourceWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Report.TXT", "data");
  // The source is found as "Report.TXT", while the new name is taken just as written.
  const Status moved = MoveFile(dir / "report.txt", dir / "report.txt.1");
  ASSERT_TRUE(moved.ok()) << moved.message();
  EXPECT_EQ(dir.List(), (Names{"report.txt.1"}));
  EXPECT_EQ(dir.Read("report.txt.1"), "data");
}

TEST(MoveFile, NeverReplacesAnExistingTarget) {
  // Spelt the same or in another case, the target counts as existing.
  for (const char* target : {"b.txt", "B.TXT"}) {
    TempDir dir;
    dir.Write("a.txt", "new");
    dir.Write("b.txt", "old");
    // "B.TXT" is a free name to a case-sensitive system, so a bare rename would succeed and leave
    // two files that the library treats as one name.
    const Status moved = MoveFile(dir / "a.txt", dir / target);
    EXPECT_FALSE(moved.ok()) << target;
    EXPECT_NE(moved.message().find("the target exists"), std::string::npos) << moved.message();
    // A message has to fit on one line.
    EXPECT_EQ(moved.message().find('\n'), std::string::npos);
    EXPECT_EQ(dir.Read("a.txt"), "new");
    EXPECT_EQ(dir.Read("b.txt"), "old");
  }
}

// Both names lead to one file, which makes this look like the change of case tested below. POSIX
// rename does nothing and reports success for two links to the same file, so the move must compare
// names as well as the file's identity.
TEST(MoveFile, AHardLinkOfTheSourceIsAnExistingTarget) {
  TempDir dir;
  dir.Write("a.txt", "one file");
  std::filesystem::create_hard_link(dir / "a.txt", dir / "b.txt");
  const Status moved = MoveFile(dir / "a.txt", dir / "B.txt");
  EXPECT_FALSE(moved.ok());
  EXPECT_NE(moved.message().find("the target exists"), std::string::npos) << moved.message();
  EXPECT_EQ(dir.List(), (Names{"a.txt", "b.txt"}));
}

TEST(MoveFile, ChangingOnlyTheCaseRenames) {
  TempDir dir;
  dir.Write("notes.txt", "n");
  // Looked up without regard to case, the target is the source itself, which must not count as an
  // existing target.
  ASSERT_TRUE(MoveFile(dir / "notes.txt", dir / "Notes.TXT").ok());
  EXPECT_EQ(dir.List(), (Names{"Notes.TXT"}));
}

TEST(MoveFile, MissingSourceIsAnError) {
  TempDir dir;
  const Status moved = MoveFile(dir / "gone", dir / "there");
  EXPECT_FALSE(moved.ok());
  // The message has to name the source that was not found.
  EXPECT_NE(moved.message().find("gone"), std::string::npos) << moved.message();
  EXPECT_TRUE(dir.List().empty());
}

TEST(DeleteFile, RemovesAndReportsAMissingFile) {
  TempDir dir;
  dir.Write("Old.1", "");
  // "old.1" finds "Old.1"; the second call has nothing left to find and must name the path it was
  // given.
  EXPECT_TRUE(DeleteFile(dir / "old.1").ok());
  EXPECT_TRUE(dir.List().empty());
  const Status deleted = DeleteFile(dir / "old.1");
  EXPECT_FALSE(deleted.ok());
  EXPECT_NE(deleted.message().find("old.1"), std::string::npos) << deleted.message();
}

TEST(CopyFile, CopiesAndReplacesTheTargetWithTheSourceMode) {
  TempDir dir;
  // The length is given because the bytes hold a NUL, where a plain literal would end after "MZ".
  dir.Write("brndl20.dll", std::string("MZ\0\x01\xff", 5));
  chmod((dir / "brndl20.dll").c_str(), 0750);
  std::filesystem::create_directories(dir / "Pilot");
  dir.Write("Pilot/BRNDL20.DLL", "older copy");
  // Folder and file are both found in another case. The existing spelling "BRNDL20.DLL" stays,
  // while the bytes and the mode 0750 come from the source.
  const Status copied = CopyFile(dir / "brndl20.dll", dir / "pilot/brndl20.dll");
  ASSERT_TRUE(copied.ok()) << copied.message();
  EXPECT_EQ(dir.List("Pilot"), (Names{"BRNDL20.DLL"}));
  EXPECT_EQ(dir.Read("Pilot/BRNDL20.DLL"), std::string("MZ\0\x01\xff", 5));
  struct stat info {};
  ASSERT_EQ(stat((dir / "Pilot/BRNDL20.DLL").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);
}

// The copy of brndl20.dll respects a protected target as every rewrite does, and takes
// nothing but a regular file as its source.
TEST(CopyFile, LeavesAProtectedTargetAndRefusesAFifoSource) {
  TempDir dir;
  dir.Write("brndl20.dll", "new");
  dir.Write("copy.dll", "installed read-only");
  // Replacing a file by rename needs write permission on the folder only, so mode 0444 would not
  // stop it. The refusal has to come from the library's own look at the target.
  chmod((dir / "copy.dll").c_str(), 0444);
  EXPECT_EQ(CopyFile(dir / "brndl20.dll", dir / "copy.dll").message(),
            "cannot write " + (dir / "copy.dll") + ": the file is read-only");
  EXPECT_EQ(dir.Read("copy.dll"), "installed read-only");

  ASSERT_EQ(mkfifo((dir / "fifo.dll").c_str(), 0600), 0);
  // Opening a FIFO to read normally waits for a writer, so the source's kind must be known without
  // such a wait. The listing below shows that no "other.dll" was begun.
  const Status fromFifo = CopyFile(dir / "fifo.dll", dir / "other.dll");
  EXPECT_FALSE(fromFifo.ok());
  EXPECT_NE(fromFifo.message().find("not a regular file"), std::string::npos)
      << fromFifo.message();
  EXPECT_EQ(dir.List(), (Names{"brndl20.dll", "copy.dll", "fifo.dll"}));
}

TEST(CopyFile, RefusesAFileOntoItselfInAnySpelling) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Sub");
  dir.Write("Sub/lib.dll", "keep me");
  std::filesystem::create_symlink(dir / "Sub/lib.dll", dir / "link.dll");
  std::filesystem::create_hard_link(dir / "Sub/lib.dll", dir / "hard.dll");
  // The first four spellings reduce to one path once case and dots are settled. The symbolic and
  // the hard link have names of their own, so only comparing the files themselves reveals them.
  for (const std::string& other :
       {dir / "Sub/lib.dll", dir / "SUB/LIB.DLL", dir / "Sub/./lib.dll",
        dir / "Sub/../sub/Lib.dll", dir / "link.dll", dir / "hard.dll"}) {
    const Status copied = CopyFile(dir / "Sub/lib.dll", other);
    EXPECT_FALSE(copied.ok()) << other;
    EXPECT_NE(copied.message().find("onto itself"), std::string::npos) << copied.message();
    // Were the target opened for writing first, the source would be emptied before it was read.
    EXPECT_EQ(dir.Read("Sub/lib.dll"), "keep me");
  }
  // The links are still in place too: a refused copy does not replace them with files.
  EXPECT_EQ(dir.List(), (Names{"Sub", "hard.dll", "link.dll"}));
  EXPECT_EQ(dir.List("Sub"), (Names{"lib.dll"}));
}

TEST(CopyFile, MissingSourceOrTargetFolderLeavesNothingBehind) {
  TempDir dir;
  const Status noSource = CopyFile(dir / "brndl20.dll", dir / "copy.dll");
  EXPECT_FALSE(noSource.ok());
  EXPECT_NE(noSource.message().find("brndl20.dll"), std::string::npos) << noSource.message();
  dir.Write("brndl20.dll", "x");
  // The source is fine here and the target's folder is missing, so the message must name the
  // target, not the source.
  const Status noFolder = CopyFile(dir / "brndl20.dll", dir / "no/such/dir/copy.dll");
  EXPECT_FALSE(noFolder.ok());
  EXPECT_NE(noFolder.message().find("copy.dll"), std::string::npos) << noFolder.message();
  EXPECT_EQ(dir.List(), (Names{"brndl20.dll"}));
}

TEST(CopyFile, AFullDiskKeepsTheOldCopyAndSaysSo) {
  TempDir dir;
  dir.Write("brndl20.dll", std::string(300, 'n'));
  dir.Write("pilot.dll", "older copy");
  // 100 of the 300 bytes go through before writes fail, so the copy breaks off in the middle. The
  // old target must be intact, and the listing must show no partial file beside it.
  testing::FailingDevice disk(100);
  EXPECT_EQ(CopyFile(dir / "brndl20.dll", dir / "pilot.dll").message(),
            "cannot write " + (dir / "pilot.dll") + ": No space left on device");
  EXPECT_EQ(dir.Read("pilot.dll"), "older copy");
  EXPECT_EQ(dir.List(), (Names{"brndl20.dll", "pilot.dll"}));
}

TEST(FileExists, RegularFilesOnlyWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Users.DAT", "");
  std::filesystem::create_directories(dir / "folder");
  // The file is empty, so existence does not depend on size.
  EXPECT_TRUE(FileExists(dir / "users.dat"));
  EXPECT_FALSE(FileExists(dir / "folder"));
  EXPECT_FALSE(FileExists(dir / "none.dat"));
}

TEST(ReadFile, ReturnsEveryByteOrAReason) {
  TempDir dir;
  // A NUL, a CR LF pair and two bytes above 127 would show a read that stops at NUL, converts line
  // ends or decodes text.
  const std::string bytes("\0\r\n\x80\xff", 5);
  dir.Write("Data.PDB", bytes);
  const Result<std::string> got = ReadFile(dir / "data.pdb");
  ASSERT_TRUE(got.ok()) << got.message();
  EXPECT_EQ(*got, bytes);
  const Result<std::string> missing = ReadFile(dir / "missing.pdb");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("missing.pdb"), std::string::npos) << missing.message();
}

// Only regular files are read, and never one larger than the caller's limit: a FIFO
// without a writer must not block, /dev/zero must not fill the memory.
TEST(ReadFile, RefusesWhatIsNoRegularFileAndWhatIsTooLarge) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  dir.Write("small.pdb", "12345");
  // Sparse: the size is there without the bytes.
  dir.Write("huge.pdb", "");
  // 1 << 20 is 1048576, the size that the message for this file must quote.
  ASSERT_EQ(truncate((dir / "huge.pdb").c_str(), 1 << 20), 0);
  struct Case {
    std::string path;
    std::uint64_t limit;
    ReadCheck check;
    const char* says;
  };
  // The limit is inclusive: the five bytes of "small.pdb" pass with a limit of 5 and fail with 4.
  // /dev/zero is refused for its kind even without a limit, since it has no end to reach.
  for (const Case& c : std::vector<Case>{
           {dir / "fifo", kNoSizeLimit, ReadCheck::kNotRegularFile, "not a regular file"},
           {"/dev/zero", kNoSizeLimit, ReadCheck::kNotRegularFile, "not a regular file"},
           {dir / "folder", kNoSizeLimit, ReadCheck::kNotRegularFile, "not a regular file"},
           {dir / "missing", kNoSizeLimit, ReadCheck::kCannotOpen, "No such file"},
           {dir / "huge.pdb", 1000, ReadCheck::kTooLarge, "1048576 bytes, more than the 1000"},
           {dir / "small.pdb", 4, ReadCheck::kTooLarge, "5 bytes, more than the 4"},
           {dir / "small.pdb", 5, ReadCheck::kOk, ""}}) {
    // A new variable for each case, so no result carries over from the one before.
    ReadCheck kind = ReadCheck::kOk;
    const Status readable = CheckReadable(c.path, c.limit, &kind);
    EXPECT_EQ(kind, c.check) << c.path;
    EXPECT_EQ(readable.ok(), c.check == ReadCheck::kOk) << c.path;
    const Result<std::string> got = ReadFile(c.path, c.limit);
    EXPECT_EQ(got.ok(), c.check == ReadCheck::kOk) << c.path;
    if (c.check == ReadCheck::kOk) {
      EXPECT_EQ(*got, "12345");
      continue;
    }
    // ReadFile must fail with the very status that CheckReadable gives, so a caller may check
    // first and still report the same reason. The tests of the text below therefore hold for both.
    EXPECT_EQ(got.status(), readable) << c.path;
    const std::string& error = got.message();
    // The path stands in the message as the caller wrote it.
    EXPECT_EQ(error.rfind("cannot read " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace brindle::files
