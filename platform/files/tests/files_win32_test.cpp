// The Win32 file operations, on the system's own file system (under Wine in the test
// run): its case-insensitive names, the ANSI calls' code page and its read-only files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/files/batch_writer.h"
#include "platform/files/files.h"

namespace brindle::files {
namespace {

// Gives each test a new folder with a random name below the system's temporary one. Make and Read
// use the standard library rather than the operations under test, apart from JoinPath, so a fault
// in ReadFile or ReplaceFile cannot hide itself.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = (std::filesystem::temp_directory_path() /
            ("brindle-files-" + std::to_string(random()))).string();
    ASSERT_TRUE(std::filesystem::create_directory(dir_));
  }
  // Windows refuses to delete a read-only file, and one test leaves such a file, so write
  // permission comes back first. The error_code overloads keep a failed cleanup from throwing.
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return JoinPath(dir_, name); }
  void Make(const std::string& name, const std::string& text = "x") const {
    // u8path takes the name as UTF-8, whatever the code page; binary mode keeps line ends as they
    // are given.
    std::ofstream(std::filesystem::u8path(Path(name)), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::u8path(Path(name)), std::ios::binary);
    // The empty braces are the end iterator. A file that cannot be opened reads as an empty
    // string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The order of a directory listing is up to the file system. Sorting is by byte, so capitals
  // come first: "Memo.pdb" before "memo".
  static std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
};

TEST(Win32Paths, JoinWithBackslashesAndTheDefaultPilotDirectory) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  // Slashes on either side turn into backslashes, "dir\" and "\name" share a single separator, and
  // an empty folder adds none.
  for (const Case& c : {Case{"c:\\pilot", "Alice", "c:\\pilot\\Alice"},
                        Case{"a/b", "c\\d", "a\\b\\c\\d"},
                        Case{"dir\\", "\\name", "dir\\name"},
                        Case{"", "name", "name"}}) {
    EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }
  EXPECT_EQ(DefaultPilotDirectory(), "c:\\pilot");
  EXPECT_EQ(ResolvePath("C:\\Pilot\\x"), "C:\\Pilot\\x");
}

TEST_F(Win32Files, SearchesFollowTheKitsRulesAndTheCodePage) {
  // "memo.*" must also find "memo", which has no extension, and "Memo.pdb.1", which has two, but
  // not "Memos.pdb". In UTF-8 the small and capital accented e are C3 A9 and C3 89, so folding
  // ASCII letters alone would not match them.
  for (const char* name : {"Memo.pdb", "memo", "Memo.pdb.1", "Memos.pdb", "Other.txt",
                           "Caf\u00e9.pdb"}) {
    Make(name);
  }
  using Names = std::vector<std::string>;
  EXPECT_EQ(Sorted(FindFiles(Path("memo.*"))), (Names{"Memo.pdb", "Memo.pdb.1", "memo"}));
  EXPECT_EQ(Sorted(FindFiles(Path("*.TXT"))), (Names{"Other.txt"}));
  EXPECT_EQ(Sorted(FindFiles(Path("CAF\u00c9.*"))), (Names{"Caf\u00e9.pdb"}));
  EXPECT_EQ(Sorted(FindNameWithExtensions(Path("MEMO"))),
            (Names{"Memo.pdb", "Memo.pdb.1", "memo"}));
  EXPECT_TRUE(FindFiles(Path("missing\\*")).empty());
  EXPECT_TRUE(FileExists(Path("MEMO.PDB")));
  EXPECT_FALSE(FileExists(dir_));
}

TEST_F(Win32Files, MoveDeleteAndCopy) {
  Make("a.pdb", "one");
  Make("b.pdb", "two");
  // "B.PDB" is the existing "b.pdb" on this file system, so the move is refused. "A.pdb" below
  // names the source itself, which makes that move a mere change of case.
  const Status onto = MoveFile(Path("a.pdb"), Path("B.PDB"));
  EXPECT_NE(onto.message().find("the target exists"), std::string::npos) << onto.message();
  EXPECT_EQ(Read("b.pdb"), "two");
  const Status moved = MoveFile(Path("a.pdb"), Path("A.pdb"));
  EXPECT_TRUE(moved.ok()) << moved.message();
  // FindFiles returns the stored spelling, so this sees that the case really changed; FileExists
  // could not tell.
  EXPECT_EQ(FindFiles(Path("a.*")), std::vector<std::string>{"A.pdb"});

  const Status copied = CopyFile(Path("A.pdb"), Path("c.pdb"));
  EXPECT_TRUE(copied.ok()) << copied.message();
  EXPECT_EQ(Read("c.pdb"), "one");
  // Both spellings open one file, and the read below shows that the refusal came before its
  // content was touched.
  const Status itself = CopyFile(Path("c.pdb"), Path("C.PDB"));
  EXPECT_NE(itself.message().find("onto itself"), std::string::npos) << itself.message();
  EXPECT_EQ(Read("c.pdb"), "one");

  const Status deleted = DeleteFile(Path("C.pdb"));
  EXPECT_TRUE(deleted.ok()) << deleted.message();
  EXPECT_FALSE(FileExists(Path("c.pdb")));
  const Status again = DeleteFile(Path("c.pdb"));
  // rfind from position 0 tests whether the message starts with these words.
  EXPECT_EQ(again.message().rfind("cannot delete ", 0), 0u) << again.message();
}

TEST_F(Win32Files, ReplaceKeepsAReadOnlyFileAndLeavesNoTemporaryFile) {
  Make("users.dat", "old");
  EXPECT_TRUE(ReplaceFile(Path("users.dat"), [](Sink& sink) { return sink.Write("new"); }).ok());
  EXPECT_EQ(Read("users.dat"), "new");
  EXPECT_FALSE(ReplaceFile(Path("users.dat"), [](Sink&) { return false; }).ok());
  EXPECT_EQ(Read("users.dat"), "new");

  // On Windows, taking away the write permission sets the file's read-only attribute.
  std::filesystem::permissions(Path("users.dat"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  const Status refused = ReplaceFile(Path("users.dat"), [](Sink& sink) { return sink.Write("x"); });
  EXPECT_NE(refused.message().find("read-only"), std::string::npos) << refused.message();
  EXPECT_EQ(Read("users.dat"), "new");
  // By now one replacement has succeeded, one producer has failed and one target was refused; a
  // temporary file left by any of them would show here.
  EXPECT_EQ(FindFiles(Path("*")), std::vector<std::string>{"users.dat"});
}

TEST_F(Win32Files, ReadChecksWhatItOpens) {
  Make("four.bin", "1234");
  const Result<std::string> bytes = ReadFile(Path("four.bin"));
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_EQ(*bytes, "1234");
  ReadCheck kind = ReadCheck::kOk;
  // Four bytes against a limit of three. `kind` started as kOk, so the value expected next can
  // only come from this call.
  EXPECT_FALSE(CheckReadable(Path("four.bin"), 3, &kind).ok());
  EXPECT_EQ(kind, ReadCheck::kTooLarge);
  EXPECT_FALSE(ReadFile(Path("four.bin"), 3).ok());
  EXPECT_FALSE(CheckReadable(dir_, kNoSizeLimit, &kind).ok());
  EXPECT_EQ(kind, ReadCheck::kNotRegularFile);
  EXPECT_FALSE(CheckReadable(Path("missing.bin"), kNoSizeLimit, &kind).ok());
  EXPECT_EQ(kind, ReadCheck::kCannotOpen);
}

TEST_F(Win32Files, CurrentDirectoryAndBatchWrites) {
  // The current directory belongs to the whole process, and Windows does not remove a folder that
  // is in use as one, so it is put back before TearDown.
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(dir_).ok());
  // Only the last component is compared, because the system may spell the folders above it in
  // another way.
  EXPECT_TRUE(SameFileName(std::filesystem::path(CurrentDirectory()).filename().string(),
                           std::filesystem::path(dir_).filename().string()));
  EXPECT_FALSE(SetCurrentDirectory(Path("missing")).ok());
  EXPECT_TRUE(SetCurrentDirectory(before).ok());
  EXPECT_FALSE(ProgramDirectory().empty());

  BatchWriter batch;
  const Status opened = batch.Open(dir_);
  ASSERT_TRUE(opened.ok()) << opened.message();
  EXPECT_TRUE(batch.Write("Memo.pdb", "first").ok());
  // The second spelling goes into the file of the first, which keeps its name "Memo.pdb" and takes
  // the new bytes.
  EXPECT_TRUE(batch.Write("MEMO.PDB", "second").ok());
  EXPECT_FALSE(batch.Write("..\\escape", "x").ok());
  EXPECT_EQ(FindFiles(Path("*")), std::vector<std::string>{"Memo.pdb"});
  EXPECT_EQ(Read("memo.pdb"), "second");
}

}  // namespace
}  // namespace brindle::files
