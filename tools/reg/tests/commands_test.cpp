/*
 * Runs the command entry point in process, with string streams in place of the terminal, against a
 * hive in a directory made for the one test. A typical test seeds the hive through the registry
 * API, runs one or more commands, then compares exit code, output, error text and the bytes now
 * stored or exported. Two encodings meet throughout: hive data and names are code page bytes,
 * while arguments and printed text are UTF-8, so the same é is \xE9 in the first and \xC3\xA9 in
 * the second. The hive is reached through process-wide functions and an environment variable, so
 * the fixture has to point the variable at the new path before opening, and reset the hive between
 * tests.
 */
#include "tools/reg/commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/codepage/codepage.h"
#include "platform/files/testing/failing_device.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"
#include "tools/reg/command_line.h"
#include "tools/reg/hive_tree.h"
#include "tools/reg/messages.h"
#include "tools/reg/unicode.h"

namespace brindle::reg {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// What one command run leaves behind. In these tests code is 0 for success, 1 for a command that
// failed or was refused, and 2 for wrong usage.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
// reads as an empty string, not as an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// bytes are in the file before the caller goes on.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test an open, empty hive in its own directory, plus helpers that seed and inspect it
// without going through the commands under test.
class RegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run at the same time out of each
    // other's directories.
    dir_ = fs::temp_directory_path() /
           ("reg_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by a run that died, under a process id now used again, would otherwise
    // bring old files into the test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("BRINDLE_HIVE", (dir_ / "hive.sqlite").c_str(), 1);
    // The variable is set by now, so the Open that follows finds this test's path; the reset comes
    // first because an earlier test in the same process may have used another hive.
    hive::Reset();
    ASSERT_EQ(hive::Open(), Status());
  }
  void TearDown() override {
    // Let go of the hive before its file is deleted along with the directory.
    hive::Reset();
    fs::remove_all(dir_);
  }

  // The arguments start at the subcommand, without a program name. The input is what a user would
  // type at a prompt; the default is end of input at once, which the commands take as a refusal.
  Result Reg(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = reg::Run(args, in, out, err);
    return {code, out.str(), err.str()};
  }

  // Stores exactly the bytes given, with no terminator added, so tests can also create data that
  // the add command would not write. The key is relative to HKEY_CURRENT_USER. A failed ASSERT
  // here leaves this helper but does not stop the calling test.
  static void Put(const std::string& key, const std::string& name, DWORD type,
                  const std::string& data) {
    OpenKey k;
    ASSERT_EQ(k.Create(key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k.get(), name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }

  // The stored value, or nullopt when the key or value is missing.
  static std::optional<Value> Get(const std::string& key, const std::string& name) {
    OpenKey k;
    Value v;
    // An error of any kind ends in nullopt, not just a missing key or value.
    if (k.Open(key, KEY_READ) != ERROR_SUCCESS || ReadValue(k.get(), name, &v) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return v;
  }

  // Flattens a tree into a list of operations that can be compared with ==. The check is an EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  static std::vector<regfile::Operation> Snapshot(const std::string& key) {
    std::vector<regfile::Operation> ops;
    EXPECT_EQ(CollectTree(key, &ops), ERROR_SUCCESS);
    return ops;
  }

  fs::path dir_;
};

// Messages as printed, with their line feed, so that a comparison covers the whole stream and
// catches extra output.
const std::string kSuccess = std::string(text::kSuccess) + "\n";
const std::string kNotFound = std::string(text::kNotFound) + "\n";

TEST_F(RegTest, QueryPrintsTheSystemToolsLayout) {
  // The s suffix matters: it keeps the zero bytes, where a plain literal converted to std::string
  // would stop at the first one.
  Put("Software\\Q", "", REG_SZ, "d\0"s);
  Put("Software\\Q", "s", REG_SZ, "caf\xE9\0"s);
  // DWORD data is stored lowest byte first, so 0a 00 00 00 is printed as 0xa.
  Put("Software\\Q", "n", REG_DWORD, "\x0a\0\0\0"s);
  Put("Software\\Q", "b", REG_BINARY, "\x01\xab");
  Put("Software\\Q", "e", REG_EXPAND_SZ, "%P%\0"s);
  Put("Software\\Q", "m", REG_MULTI_SZ, "a\0b\0\0"s);
  // Created before Sub0 but expected after it: the listing goes by name, not by order of creation.
  Put("Software\\Q\\sub1", "x", REG_SZ, "1\0"s);
  Put("Software\\Q\\Sub0", "", REG_DWORD, "\xff\xff\xff\xff"s);

  Result r = Reg({"query", "HKCU\\Software\\Q"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "\n"
            "HKEY_CURRENT_USER\\Software\\Q\n"
            "    (Default)    REG_SZ    d\n"
            "    s    REG_SZ    caf\xC3\xA9\n"
            "    n    REG_DWORD    0xa\n"
            "    b    REG_BINARY    01AB\n"
            "    e    REG_EXPAND_SZ    %P%\n"
            "    m    REG_MULTI_SZ    a\\0b\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Q\\Sub0\n"
            "HKEY_CURRENT_USER\\Software\\Q\\sub1\n"
            "\n");

  // Command, root and switches are accepted in any case, a dash works like a slash, and a trailing
  // backslash on the key is dropped.
  r = Reg({"QUERY", "hkey_current_user\\Software\\Q\\", "-S"});
  EXPECT_EQ(r.code, 0);
  // Compares from the first subkey's block onwards. If that text is missing, find gives npos and
  // substr throws, which also fails the test.
  EXPECT_EQ(r.out.substr(r.out.find("\n\nHKEY_CURRENT_USER\\Software\\Q\\Sub0")),
            "\n\n"
            "HKEY_CURRENT_USER\\Software\\Q\\Sub0\n"
            "    (Default)    REG_DWORD    0xffffffff\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Q\\sub1\n"
            "    x    REG_SZ    1\n"
            "\n");

  // The name is matched without regard to case and printed as stored, n and not N.
  r = Reg({"query", "HKCU\\Software\\Q", "/v", "N"});
  EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\Software\\Q\n    n    REG_DWORD    0xa\n\n");
  r = Reg({"query", "HKCU\\Software\\Q", "/ve"});
  EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\Software\\Q\n    (Default)    REG_SZ    d\n\n");
  // A recursive search for one name prints just the keys that have it, then the number of matches.
  r = Reg({"query", "HKCU\\Software\\Q", "/v", "x", "/s"});
  EXPECT_EQ(r.out,
            "\nHKEY_CURRENT_USER\\Software\\Q\\sub1\n    x    REG_SZ    1\n\n"
            "End of search: 1 match(es) found.\n");
  // sub1 has no default value set and is left out, so the count is 2. Without /s a missing default
  // is reported as not set instead.
  r = Reg({"query", "HKCU\\Software\\Q", "/ve", "/s"});
  EXPECT_EQ(r.out,
            "\nHKEY_CURRENT_USER\\Software\\Q\n    (Default)    REG_SZ    d\n"
            "\nHKEY_CURRENT_USER\\Software\\Q\\Sub0\n    (Default)    REG_DWORD    0xffffffff\n\n"
            "End of search: 2 match(es) found.\n");
}

TEST_F(RegTest, QueryOfWhatIsMissingFails) {
  Put("Software\\Q", "a", REG_SZ, "1\0"s);
  // The first element is spelled out as a vector because the compiler deduces the list's type from
  // it; the bare braces after it could not supply one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"query", "HKCU\\Software\\Nope"},
        {"query", "HKCU\\Software\\Q", "/v", "b"},
        {"query", "HKCU\\Software\\Q", "/v", "b", "/s"}}) {
    const Result r = Reg(args);
    EXPECT_EQ(r.code, 1) << args.back();
    // A recursive search without a match prints no count line either, just the error.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kNotFound);
  }
  // Every key has a default value, set or not, as reg.exe shows it.
  const Result r = Reg({"query", "HKCU\\Software\\Q", "/ve"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\Software\\Q\n    (Default)    REG_SZ    (value not set)\n\n");
}

// One add command and its outcome: the stored type and bytes when code is 0, otherwise the start
// of the error message.
struct AddCase {
  const char* name;
  std::vector<std::string> options;  // after "add HKCU\Software\T"
  int code;
  DWORD type;         // stored, when code is 0
  std::string data;   // stored, when code is 0
  std::string error;  // start of the error output otherwise
};

// Every case begins without the key Software\T, and a rejected one must leave it absent.
TEST_F(RegTest, AddChecksDataAgainstItsType) {
  // The DWORD limits are the edges of 32 bits: 4294967295 is stored as ff ff ff ff and 4294967296
  // is refused. 0xFfFF0001 becomes 01 00 ff ff, lowest byte first. Without /d the data is an empty
  // string with its terminator, a zero DWORD, or no bytes at all for REG_BINARY. The UTF-8
  // sequence E2 82 AC has a code page byte, 80, while CE A9 has none and is an error instead of
  // being replaced by some other character.
  const AddCase cases[] = {
      {"text", {"/v", "a", "/d", "hello"}, 0, REG_SZ, "hello\0"s, ""},
      {"text without /d", {"/v", "a"}, 0, REG_SZ, "\0"s, ""},
      {"code page text", {"/v", "a", "/d", "\xE2\x82\xAC"}, 0, REG_SZ, "\x80\0"s, ""},
      {"expand", {"/v", "a", "/t", "reg_expand_sz", "/d", "%P%"}, 0, REG_EXPAND_SZ, "%P%\0"s, ""},
      {"dword decimal", {"/v", "a", "/t", "REG_DWORD", "/d", "10"}, 0, REG_DWORD, "\x0a\0\0\0"s, ""},
      {"dword hex", {"-V", "a", "-T", "REG_DWORD", "-D", "0xFfFF0001"}, 0, REG_DWORD,
       "\x01\0\xff\xff"s, ""},
      {"dword max", {"/v", "a", "/t", "REG_DWORD", "/d", "4294967295"}, 0, REG_DWORD,
       "\xff\xff\xff\xff"s, ""},
      {"dword without /d", {"/v", "a", "/t", "REG_DWORD"}, 0, REG_DWORD, "\0\0\0\0"s, ""},
      {"binary", {"/v", "a", "/t", "REG_BINARY", "/d", "01aB"}, 0, REG_BINARY, "\x01\xab", ""},
      {"binary empty", {"/v", "a", "/t", "REG_BINARY"}, 0, REG_BINARY, "", ""},
      {"default value", {"/ve", "/d", "x"}, 0, REG_SZ, "x\0"s, ""},
      {"dword letters", {"/v", "a", "/t", "REG_DWORD", "/d", "abc"}, 1, 0, "",
       "ERROR: The data \"abc\" is not valid for REG_DWORD.\n"},
      {"dword too big", {"/v", "a", "/t", "REG_DWORD", "/d", "4294967296"}, 1, 0, "", "ERROR: The data"},
      {"dword negative", {"/v", "a", "/t", "REG_DWORD", "/d", "-1"}, 1, 0, "", "ERROR: The data"},
      {"dword empty", {"/v", "a", "/t", "REG_DWORD", "/d", ""}, 1, 0, "", "ERROR: The data"},
      {"dword bare 0x", {"/v", "a", "/t", "REG_DWORD", "/d", "0x"}, 1, 0, "", "ERROR: The data"},
      {"binary odd digits", {"/v", "a", "/t", "REG_BINARY", "/d", "012"}, 1, 0, "", "ERROR: The data"},
      {"binary not hex", {"/v", "a", "/t", "REG_BINARY", "/d", "zz"}, 1, 0, "", "ERROR: The data"},
      {"not in code page", {"/v", "a", "/d", "\xCE\xA9"}, 1, 0, "", "ERROR: The data has characters"},
      {"unknown type", {"/v", "a", "/t", "REG_QWORD", "/d", "1"}, 1, 0, "",
       "ERROR: Unknown type REG_QWORD; the types are REG_SZ, REG_EXPAND_SZ, REG_DWORD and "
       "REG_BINARY.\n"},
      {"type name not a type", {"/v", "a", "/t", "SZ"}, 1, 0, "", "ERROR: Unknown type SZ;"},
  };
  for (const AddCase& c : cases) {
    // Adds the case name to every failure reported in this round of the loop.
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"add", "HKCU\\Software\\T"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Reg(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // Each case puts its value switch first, so this is enough to tell the default value, whose
    // name is empty, from a.
    const std::string name = c.options[0] == "/ve" ? "" : "a";
    if (c.code == 0) {
      EXPECT_EQ(r.out, kSuccess);
      const auto v = Get("Software\\T", name);
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(v->type, c.type);
      EXPECT_EQ(v->data, c.data);
      // Without this the next add would find the value a, ask whether to overwrite it and be
      // canceled by the empty input; the check that a rejected case creates no key would fail as
      // well.
      ASSERT_EQ(DeleteTree("Software\\T"), ERROR_SUCCESS);
    } else {
      // Compares the beginning alone, so a case may give as much of the message as it cares about.
      EXPECT_EQ(r.err.substr(0, c.error.size()), c.error);
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(KeyExists("Software\\T")) << "nothing may be written";
    }
  }
}

// Names and data cross from UTF-8 arguments to code page bytes in the hive and back again. The
// first add also creates the missing parent of Sub.
TEST_F(RegTest, AddKeysAndNonAsciiNames) {
  EXPECT_EQ(Reg({"add", "HKCU\\Software\\Caf\xC3\xA9\\Sub"}).code, 0);
  EXPECT_TRUE(KeyExists("Software\\Caf\xE9\\Sub"));
  EXPECT_EQ(Reg({"add", "HKCU\\Software\\Caf\xC3\xA9", "/v", "N\xC3\xA4me", "/d", "\xC3\xBC"}).code, 0);
  EXPECT_EQ(Get("Software\\Caf\xE9", "N\xE4me")->data, "\xFC\0"s);
  // The value is shown under its stored name, whatever case the name was typed in.
  for (const std::string typed : {"n\xC3\xA4ME", "N\xC3\x84ME"}) {
    const Result r = Reg({"query", "HKCU\\Software\\Caf\xC3\xA9", "/v", typed});
    EXPECT_EQ(r.out,
              "\nHKEY_CURRENT_USER\\Software\\Caf\xC3\xA9\n    N\xC3\xA4me    REG_SZ    \xC3\xBC\n\n");
  }
}

TEST_F(RegTest, AddOverAnExistingValueAsksFirst) {
  Put("Software\\T", "a", REG_SZ, "old\0"s);
  const std::string question = "Value a exists, overwrite(Yes/No)? ";
  // A plain no, end of input, a word that merely starts with yes, and an empty line all count as
  // refusal, and the old data has to survive each.
  for (const std::string answer : {"no\n", "", "yess\n", "\n"}) {
    const Result r = Reg({"add", "HKCU\\Software\\T", "/v", "a", "/d", "new"}, answer);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.substr(0, question.size()), question);
    EXPECT_EQ(r.out.find(text::kSuccess), std::string::npos);
    EXPECT_EQ(r.err, std::string(text::kCanceled) + "\n");
    EXPECT_EQ(Get("Software\\T", "a")->data, "old\0"s);
  }
  // The answer may be in any case and end in a carriage return. The question repeats the name as
  // typed, A, while the value replaced is the stored a.
  Result r = Reg({"add", "HKCU\\Software\\T", "/v", "A", "/d", "yes"}, "Yes\r\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Value A exists, overwrite(Yes/No)? " + kSuccess);
  EXPECT_EQ(Get("Software\\T", "a")->data, "yes\0"s);
  r = Reg({"add", "HKCU\\Software\\T", "/v", "a", "/d", "forced", "/F"});
  EXPECT_EQ(r.code, 0);
  // The output is the success line alone, which shows that /F skipped the question.
  EXPECT_EQ(r.out, kSuccess);
  EXPECT_EQ(Get("Software\\T", "a")->data, "forced\0"s);
}

// The steps build on each other: the refused delete must leave the tree whole for the later ones,
// which take away one value, then the remaining values, then the key itself.
TEST_F(RegTest, DeleteAsksAndRemovesKeysOrValues) {
  Put("Software\\D", "a", REG_SZ, "1\0"s);
  Put("Software\\D", "b", REG_SZ, "2\0"s);
  Put("Software\\D\\S\\T", "c", REG_SZ, "3\0"s);

  Result r = Reg({"delete", "HKCU\\Software\\D"}, "n\n");
  EXPECT_EQ(r.code, 1);
  // Though the key was typed with HKCU, the question shows the full root name.
  EXPECT_EQ(r.out, "Permanently delete the registry key HKEY_CURRENT_USER\\Software\\D (Yes/No)? ");
  EXPECT_TRUE(KeyExists("Software\\D\\S\\T"));

  // A single y is accepted as yes.
  r = Reg({"delete", "HKCU\\Software\\D", "/v", "a"}, "y\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Delete the registry value a (Yes/No)? " + kSuccess);
  EXPECT_FALSE(Get("Software\\D", "a"));
  EXPECT_TRUE(Get("Software\\D", "b"));

  r = Reg({"delete", "HKCU\\Software\\D", "/v", "a", "/f"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kNotFound);

  // /va clears the values of the named key and leaves its subkeys with theirs, as the check on S\T
  // shows.
  r = Reg({"delete", "HKCU\\Software\\D", "/va", "/f"});
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(Get("Software\\D", "b"));
  EXPECT_TRUE(Get("Software\\D\\S\\T", "c"));

  r = Reg({"delete", "HKCU\\Software\\D", "/f"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kSuccess);
  EXPECT_FALSE(KeyExists("Software\\D"));
  // Deleting a key takes the tree below it but not its parent.
  EXPECT_TRUE(KeyExists("Software"));

  r = Reg({"delete", "HKCU\\Software\\D", "/f"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kNotFound);
  // The root itself is refused even with /f, and Software must still be there afterwards.
  r = Reg({"delete", "HKCU", "/f"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string(text::kRootNotDeletable) + "\n");
  EXPECT_TRUE(KeyExists("Software"));
}

TEST_F(RegTest, WrongUsageAndOtherRoots) {
  Put("Software\\A", "a", REG_SZ, "1\0"s);
  // Covers a missing or unknown command, missing and surplus operands, switches the command does
  // not know, a switch without its argument or given twice, and switches that exclude each other.
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"frob"},
      {"query"},
      {"query", "HKCU\\Software\\A", "HKCU\\B"},
      {"query", "HKCU\\Software\\A", "/x"},
      {"query", "HKCU\\Software\\A", "/f"},
      {"query", "HKCU\\Software\\A", "/v", "a", "/ve"},
      {"add", "HKCU\\Software\\A", "/v"},
      {"add", "HKCU\\Software\\A", "/v", "a", "/v", "b"},
      {"delete", "HKCU\\Software\\A", "/va", "/v", "a"},
      {"export", "HKCU\\Software\\A"},
      {"import"},
  };
  for (const auto& args : usage) {
    const Result r = Reg(args);
    EXPECT_EQ(r.code, 2) << (args.empty() ? "" : args.back());
    EXPECT_EQ(r.err.substr(0, 22), "ERROR: Invalid syntax:");
    const std::string pointer = ". Type \"reg /?\" for usage.\n";
    EXPECT_TRUE(r.err.ends_with(pointer)) << r.err;
    // With the ending checked above, one line feed means the message is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.out, "");
  }
  // Another root by short or long name, a path with no root, and a remote machine. These are
  // well-formed commands, so the code is 1 and not 2.
  for (const std::string key : {"HKLM\\Software", "HKEY_LOCAL_MACHINE\\Software", "Software\\A",
                                "\\\\pc\\HKCU\\Software"}) {
    const Result r = Reg({"query", key});
    EXPECT_EQ(r.code, 1) << key;
    EXPECT_EQ(r.err, std::string(text::kOnlyCurrentUser) + "\n");
  }
  // The doubled backslash in the key makes an empty name between Software and A.
  const Result bad = Reg({"add", "HKCU\\Software\\\\A", "/f"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, std::string(text::kInvalidKey) + "\n");
  // Help wins over the missing operands: query and import without a key or file would otherwise be
  // usage errors. The text goes to standard output with code 0.
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"/?"}, {"--help"}, {"query", "/?"}, {"IMPORT", "-?"}}) {
    const Result r = Reg(help);
    EXPECT_EQ(r.code, 0) << help.back();
    EXPECT_EQ(r.out, text::kUsage);
    EXPECT_EQ(r.err, "");
  }
  const Result version = Reg({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.substr(0, 4), "reg ");
  EXPECT_EQ(version.err, "");
  // The rejected commands above include an add and a delete aimed at this value, and none may have
  // touched it.
  EXPECT_EQ(Get("Software\\A", "a")->data, "1\0"s);
}

// A tree with every type, data that a quoted string cannot carry, non-ASCII names,
// empty values and defaults goes out and comes back byte for byte.
TEST_F(RegTest, ExportThenImportReproducesTheTree) {
  std::string all;
  // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  Put("Software\\RT", "", REG_SZ, "root default\0"s);
  Put("Software\\RT", "text", REG_SZ, "caf\xE9 \"q\" \\ \x80\0"s);
  Put("Software\\RT", "empty text", REG_SZ, "\0"s);
  // No terminator: written as a quoted string it would come back one zero byte longer, so the
  // export has to use the hex form checked below.
  Put("Software\\RT", "no terminator", REG_SZ, "abc");
  // No bytes at all, which must stay distinct from the single zero byte of the empty text above.
  Put("Software\\RT", "zero bytes", REG_SZ, "");
  Put("Software\\RT", "inner zero", REG_SZ, "a\0b\0"s);
  Put("Software\\RT", "line break", REG_SZ, "a\r\nb\0"s);
  Put("Software\\RT", "all bytes", REG_SZ, all);
  Put("Software\\RT", "expand", REG_EXPAND_SZ, "%TEMP%\\\xE9\0"s);
  Put("Software\\RT", "expand odd", REG_EXPAND_SZ, all);
  Put("Software\\RT", "multi", REG_MULTI_SZ, "\xE9t\xE9\0\0"s);
  Put("Software\\RT", "multi empty", REG_MULTI_SZ, "");
  Put("Software\\RT", "dword", REG_DWORD, "\x78\x56\x34\x12");
  // One byte where a DWORD has four; a form that writes a full number could not give the length
  // back.
  Put("Software\\RT", "short dword", REG_DWORD, "\x01");
  Put("Software\\RT", "binary", REG_BINARY, all);
  Put("Software\\RT", "empty binary", REG_BINARY, "");
  Put("Software\\RT", "none", REG_NONE, "");
  Put("Software\\RT", "qword", 11, "\x01\x02\x03\x04\x05\x06\x07\x08");
  Put("Software\\RT\\N\xE4me \xFF", "v\xE4lue", REG_SZ, "\xE4\0"s);
  Put("Software\\RT\\N\xE4me \xFF", "", REG_BINARY, "");
  // Keys without values have to be exported too, or the import could not recreate them.
  OpenKey().Create("Software\\RT\\Empty\\Deeper");
  const std::vector<regfile::Operation> before = Snapshot("Software\\RT");
  // 20 values and 4 keys: RT, the non-ASCII one, Empty and Deeper. The fixed count also keeps the
  // later comparison from passing on two empty snapshots.
  ASSERT_EQ(before.size(), 24u);

  const fs::path file = dir_ / "tree.reg";
  Result r = Reg({"export", "HKCU\\Software\\RT", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kSuccess);
  const std::string exported = ReadFile(file);
  // The byte order mark of UTF-16LE; the decoding below starts after it.
  ASSERT_EQ(exported.substr(0, 2), "\xFF\xFE");
  std::string utf8;
  ASSERT_TRUE(regfile::Utf16LeToUtf8(exported.substr(2), &utf8));
  const std::string start =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\RT]\r\n"
      "@=\"root default\"\r\n";
  EXPECT_EQ(utf8.substr(0, start.size()), start);
  // Quotes and backslashes inside a string each get a backslash in front, and the code page byte
  // 80 arrives as a proper Unicode character.
  EXPECT_NE(utf8.find("\"text\"=\"caf\xC3\xA9 \\\"q\\\" \\\\ \xE2\x82\xAC\"\r\n"), std::string::npos);
  // hex(1) is the string type as raw bytes: abc in UTF-16LE, two bytes a character, with no 00,00
  // at the end.
  EXPECT_NE(utf8.find("\"no terminator\"=hex(1):61,00,62,00,63,00\r\n"), std::string::npos);

  // The tree is removed first, so that whatever the second snapshot holds was made by the import.
  ASSERT_EQ(DeleteTree("Software\\RT"), ERROR_SUCCESS);
  r = Reg({"import", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kSuccess);
  EXPECT_EQ(Snapshot("Software\\RT"), before);

  const fs::path again = dir_ / "again.reg";
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\RT", again.string()}).code, 0);
  // Exporting the rebuilt tree must give an identical file, so the output depends on the content
  // and not on how the tree came about.
  EXPECT_EQ(ReadFile(again), exported);
}

// The key named in another case than it is stored: the file still carries the names
// as the hive has them, so an import elsewhere recreates them as they were.
TEST_F(RegTest, ExportKeepsTheStoredSpellingOfTheKey) {
  Put("Software\\Palm Computing\\Caf\xE9", "Path", REG_SZ, "c:\\pilot\0"s);
  const fs::path file = dir_ / "case.reg";
  // Differs from the stored key in case all the way, including the final é, typed here as its
  // capital C3 89.
  const Result r = Reg({"export", "hkcu\\SOFTWARE\\palm computing\\CAF\xC3\x89", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string utf8;
  ASSERT_TRUE(regfile::Utf16LeToUtf8(ReadFile(file).substr(2), &utf8));
  EXPECT_EQ(utf8,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Palm Computing\\Caf\xC3\xA9]\r\n"
            "\"Path\"=\"c:\\\\pilot\"\r\n\r\n");
}

TEST_F(RegTest, ImportsBothFileForms) {
  // In the REGEDIT4 form text is code page bytes, and hex(2) data has one byte a character:
  // 25,50,25,00 is %P% with its terminator.
  WriteFile(dir_ / "four.reg",
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\F\xE9]\r\n\"n\xE4\"=\"\x80\"\r\n"
            "\"e\"=hex(2):25,50,25,00\r\n");
  Result r = Reg({"import", (dir_ / "four.reg").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get("Software\\F\xE9", "n\xE4")->data, "\x80\0"s);
  EXPECT_EQ(Get("Software\\F\xE9", "e")->data, "%P%\0"s);

  // In the 5.00 form the same hex(2) holds UTF-16LE, so 25,00,e9,00,00,00 must be converted to the
  // three stored bytes %, E9 and 0. The section with a leading minus deletes the key that the
  // first import made.
  std::string wide;
  ASSERT_TRUE(regfile::Utf8ToUtf16Le(
      "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\F\xC3\xA9]\r\n"
      "[HKEY_CURRENT_USER\\Software\\G]\r\n\"e\"=hex(2):25,00,e9,00,00,00\r\n\"gone\"=-\r\n",
      &wide));
  // Gives the "gone"=- line something to delete.
  Put("Software\\G", "gone", REG_SZ, "x\0"s);
  WriteFile(dir_ / "five.reg", "\xFF\xFE" + wide);
  r = Reg({"import", (dir_ / "five.reg").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(KeyExists("Software\\F\xE9"));
  EXPECT_EQ(Get("Software\\G", "e")->data, "%\xE9\0"s);
  EXPECT_FALSE(Get("Software\\G", "gone"));
}

// The bad section comes last, after a deletion and a new key that are valid by themselves, so
// applying lines as they are read would leave the hive half changed.
TEST_F(RegTest, AMalformedFileChangesNothing) {
  Put("Software\\Keep", "a", REG_SZ, "1\0"s);
  const fs::path file = dir_ / "bad.reg";
  // The reported line number 6 counts from the header, blank line included. The file has bare line
  // feeds and no byte order mark, and is still read that far.
  WriteFile(file,
            "Windows Registry Editor Version 5.00\n\n"
            "[-HKEY_CURRENT_USER\\Software\\Keep]\n"
            "[HKEY_CURRENT_USER\\Software\\New]\n"
            "\"ok\"=\"fine\"\n"
            "[HKEY_LOCAL_MACHINE\\Software\\X]\n");
  Result r = Reg({"import", file.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, file.string() + ":6: key outside HKEY_CURRENT_USER\n");
  EXPECT_FALSE(KeyExists("Software\\New"));
  EXPECT_EQ(Get("Software\\Keep", "a")->data, "1\0"s);

  // A file that does not exist and a directory. The path is absolute, hence the slash at the end
  // of the expected text.
  for (const fs::path& unreadable : {dir_ / "missing.reg", dir_}) {
    r = Reg({"import", unreadable.string()});
    EXPECT_EQ(r.code, 1) << unreadable;
    EXPECT_EQ(r.err.substr(0, 20), "ERROR: Cannot read /");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  }
}

TEST_F(RegTest, ExportAsksBeforeReplacingAFile) {
  Put("Software\\E", "a", REG_SZ, "1\0"s);
  const fs::path file = dir_ / "out.reg";
  WriteFile(file, "precious");
  Result r = Reg({"export", "HKCU\\Software\\E", file.string()}, "no\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "File " + file.string() + " exists, overwrite(Yes/No)? ");
  EXPECT_EQ(ReadFile(file), "precious");
  r = Reg({"export", "HKCU\\Software\\E", file.string()}, "yes\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(ReadFile(file), "precious");
  WriteFile(file, "precious");
  r = Reg({"export", "HKCU\\Software\\E", file.string(), "/Y"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, kSuccess);
  // The byte order mark, then the W of the header line as two bytes.
  EXPECT_EQ(ReadFile(file).substr(0, 4), "\xFF\xFEW\0"s);

  // A missing key is reported without creating the output file.
  r = Reg({"export", "HKCU\\Software\\Nope", (dir_ / "none.reg").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kNotFound);
  EXPECT_FALSE(fs::exists(dir_ / "none.reg"));
  r = Reg({"export", "HKCU\\Software\\E", (dir_ / "no-such-dir" / "x.reg").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.substr(0, 20), "ERROR: Cannot write ");
  EXPECT_FALSE(fs::exists(dir_ / "out.reg.reg-new"));
}

// Only regular files are imported, and none larger than any real export: a FIFO must not
// block and /dev/zero must not fill the memory.
TEST_F(RegTest, ImportReadsOnlyRegularFilesOfABoundedSize) {
  const fs::path fifo = dir_ / "fifo.reg";
  // Nothing opens the other end, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.reg";
  WriteFile(huge, "REGEDIT4\r\n");
  // One byte over the limit, which the message gives as 1073741824. The valid header written
  // before means that size, not content, is the reason for refusal.
  fs::resize_file(huge, regfile::kMaxFileSize + 1);  // sparse
  for (const auto& [file, says] : std::vector<std::pair<std::string, std::string>>{
           {"/dev/zero", "not a regular file"},
           {fifo.string(), "not a regular file"},
           {huge.string(), "more than the 1073741824"}}) {
    const Result r = Reg({"import", file});
    EXPECT_EQ(r.code, 1) << file;
    // rfind with position 0 looks at the start of the string alone, which makes it a starts-with
    // test.
    EXPECT_EQ(r.err.rfind("ERROR: Cannot read " + file + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The export goes through a fresh temporary file: a planted link does not lead it into
// another file, a private file stays private, a read-only one is not replaced.
TEST_F(RegTest, ExportNeverWritesThroughALinkOrOverAProtectedFile) {
  Put("Software\\E", "a", REG_SZ, "1\0"s);
  const fs::path victim = dir_ / "victim";
  WriteFile(victim, "precious");
  const fs::path link = dir_ / "link.reg";
  fs::create_symlink(victim, link);
  Result r = Reg({"export", "HKCU\\Software\\E", link.string(), "/y"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The link itself is replaced by a regular file, and its former target keeps its content.
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(link).substr(0, 4), "\xFF\xFEW\0"s);
  EXPECT_EQ(ReadFile(victim), "precious");

  const fs::path mine = dir_ / "mine.reg";
  WriteFile(mine, "old");
  fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
  r = Reg({"export", "HKCU\\Software\\E", mine.string(), "/y"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The replacement takes over the old file's mode; a newly created file would otherwise get its
  // mode from the process defaults.
  EXPECT_EQ(fs::status(mine).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const fs::path locked = dir_ / "locked.reg";
  WriteFile(locked, "keep");
  // Renaming over a file needs write permission on the directory and not on the file, so the
  // read-only mode has to be checked for explicitly. /y answers the question but does not lift
  // this.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  r = Reg({"export", "HKCU\\Software\\E", locked.string(), "/y"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "ERROR: Cannot write " + locked.string() + ": the file is read-only.\n");
  EXPECT_EQ(ReadFile(locked), "keep");
}

// The tables that query and export convert by give what the code page itself gives,
// for every byte.
TEST(SystemCodecTest, TablesMatchTheCodePage) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const SystemCodec codec;
  const std::string utf8 = codepage::ToUtf8(all);
  // Starting from x shows that the codec appends to the string instead of replacing it.
  std::string appended = "x";
  codec.AppendUtf8(all, &appended);
  EXPECT_EQ(appended, "x" + utf8);
  std::string wide;
  // The expected UTF-16 comes from the same reference text, so both codec tables are measured
  // against the code page conversion.
  ASSERT_TRUE(regfile::Utf8ToUtf16Le(utf8, &wide));
  appended = "x";
  codec.AppendUtf16Le(all, &appended);
  EXPECT_EQ(appended, "x" + wide);
}

// Reading commands take a reader's snapshot: while another program holds the write lock
// in the middle of a change they neither wait for it nor see the change, and a write
// inside a snapshot fails at once instead of asking for the lock.
TEST_F(RegTest, ReadingCommandsDoNotWaitForAWriter) {
  Put("Software\\R", "a", REG_SZ, "1\0"s);
  Put("Software\\R\\Sub", "b", REG_SZ, "2\0"s);
  // Taken before the writer starts, as the result the locked query has to repeat.
  const std::string listing = Reg({"query", "HKCU\\Software\\R", "/s"}).out;
  const fs::path before = dir_ / "before.reg";
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\R", before.string()}).code, 0);

  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "hive.sqlite").c_str(), &writer), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock right away. The deletion stays uncommitted, so a reader
  // that saw it would miss the values in its listing.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM vals", nullptr, nullptr, nullptr),
            SQLITE_OK);
  Result r = Reg({"query", "HKCU\\Software\\R", "/s"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, listing);
  const fs::path during = dir_ / "during.reg";
  r = Reg({"export", "HKCU\\Software\\R", during.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(during), ReadFile(before));

  LONG status = ERROR_SUCCESS;
  // The callback returns success whatever happens to the write, whose own result travels out in
  // status; that way the transaction and the write are judged separately.
  EXPECT_EQ(hive::InReadTransaction(
      [&] {
        OpenKey key;
        status = key.Open("Software\\R", KEY_ALL_ACCESS);
        // The refusal may come from opening the key for writing or from setting the value; either
        // one satisfies the test.
        if (status == ERROR_SUCCESS) {
          status = RegSetValueExA(key.get(), "c", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>("3"), 2);
        }
        return Status();
      }),
      Status());
  EXPECT_NE(status, ERROR_SUCCESS);
  // Ends the writer's change and its lock before the last checks read the hive.
  EXPECT_EQ(sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(writer);
  EXPECT_FALSE(Get("Software\\R", "c"));
  EXPECT_EQ(Get("Software\\R", "a")->data, "1\0"s);
}

// An export that cannot be finished, because of a name no line can hold deep in the
// tree or a write that fails part way, leaves the old file as it was and nothing beside
// it, though much of the new one was written by then.
TEST_F(RegTest, AnExportThatFailsKeepsTheOldFile) {
  for (int i = 0; i < 2000; ++i) {
    // 100 characters take 200 bytes in UTF-16, so the 2000 values fill more than 400000 bytes of
    // an export.
    Put("Software\\X\\A", "value " + std::to_string(i), REG_SZ, std::string(100, 'v') + '\0');
  }
  // B sorts after A, so the name that cannot be written is met once the many values of A have been
  // handled.
  OpenKey().Create("Software\\X\\B\\line\nbreak");
  const fs::path file = dir_ / "out.reg";
  WriteFile(file, "precious");
  // Lists whatever else lies in the directory, such as a leftover temporary file. Names are
  // matched by the hive's prefix because SQLite can keep side files next to its database.
  const auto others = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "out.reg" && name.rfind("hive.sqlite", 0) != 0) names.push_back(name);
    }
    return names;
  };

  Result r = Reg({"export", "HKCU\\Software\\X", file.string(), "/y"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "ERROR: HKEY_CURRENT_USER\\Software\\X\\B\\line\nbreak: a key name with a line "
            "break cannot be written to a .reg file.\n");
  EXPECT_EQ(ReadFile(file), "precious");
  EXPECT_EQ(others(), std::vector<std::string>{});

  // The disk fills up part way.
  {
    // 200000 is less than half of what A needs, so the write fails in the middle. Exporting A
    // alone avoids the bad key name under B, and the block ends the simulated failure before the
    // files are checked.
    files::testing::FailingDevice disk(200000);
    r = Reg({"export", "HKCU\\Software\\X\\A", file.string(), "/y"});
  }
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "ERROR: Cannot write " + file.string() + ": No space left on device.\n");
  EXPECT_EQ(ReadFile(file), "precious");
  EXPECT_EQ(others(), std::vector<std::string>{});
}

TEST_F(RegTest, AnUnusableHiveStopsWithOneLine) {
  // The fixture has already opened a good hive; it must be dropped for the new path to count.
  hive::Reset();
  const fs::path bad = dir_ / "not-a-hive";
  // 4096 bytes of x have no SQLite header, so this cannot be opened as a database.
  WriteFile(bad, std::string(4096, 'x'));
  ::setenv("BRINDLE_HIVE", bad.c_str(), 1);
  const Result r = Reg({"query", "HKCU\\Software"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.substr(0, 7), "ERROR: ");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  // The foreign file must be left as it was, not turned into a new hive.
  EXPECT_EQ(ReadFile(bad), std::string(4096, 'x'));
}

}  // namespace
}  // namespace brindle::reg
