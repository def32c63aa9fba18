// Where the hive lives, what Open accepts and refuses, and InTransaction.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/hive_file_fixture.h"
#include "platform/winreg/tests/registry_contract.h"
#include "platform/winreg/tests/spawn.h"
#include "test_support/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {
namespace {

// Points the process at hive files of many kinds and checks what the hive makes of them. Most
// tests call UseHive with a path under the fixture's dir_, then go through hive::Open, plain
// Registry calls or hive::InTransaction, and compare statuses, stored values or the bytes on disk.
// The opened hive and its handles are state of the whole process, so hive::Reset must come before
// a step that needs the hive closed or opened afresh.
TEST_F(HiveFileTest, PathFollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> hive, xdg, home;
    std::string expected;
  };
  // In the first row all three variables are set and BRINDLE_HIVE wins, its value used as it
  // stands. In the second XDG_CONFIG_HOME wins over HOME, and as it names only a folder,
  // /brindle/hive.sqlite is added to it.
  const Case cases[] = {
      {"/tmp/x/my.hive", "/cfg", "/home/u", "/tmp/x/my.hive"},
      {std::nullopt, "/cfg", "/home/u", "/cfg/brindle/hive.sqlite"},
      {"", "", "/home/u", "/home/u/.config/brindle/hive.sqlite"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EnvSetting hiveVar("BRINDLE_HIVE", c.hive);
    EnvSetting xdg("XDG_CONFIG_HOME", c.xdg);
    EnvSetting home("HOME", c.home);
    EXPECT_EQ(hive::Path(), c.expected) << c.expected;
  }
}

TEST_F(HiveFileTest, OpenCreatesTheHiveAndItsFolder) {
  // Neither deep nor deep/er exists yet, so Open has two levels of folder to make before SQLite
  // can create the file.
  std::string path = dir_.File("deep/er/hive.sqlite");
  UseHive(path);
  ASSERT_EQ(hive::Open(), Status());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(hive::Open(), Status()) << "opening again is harmless";
  hive::Reset();
  // This is the schema number that Open compares; the file given 7 further down is refused as
  // newer.
  EXPECT_EQ(SqlText(path, "PRAGMA user_version"), "1");
  // SQLite records WAL mode in the file itself, which is why a separate connection sees it too.
  EXPECT_EQ(SqlText(path, "PRAGMA journal_mode"), "wal");

  // An empty file holds nothing to lose: it becomes a hive.
  std::string empty = dir_.File("empty.sqlite");
  WriteFile(empty, "");
  UseHive(empty);
  EXPECT_EQ(hive::Open(), Status());
  Key key;
  // Open's success alone would not show that the tables were made; storing a key needs them.
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", key.out()), ERROR_SUCCESS);
}

TEST_F(HiveFileTest, UnusableFilesAreReportedAndLeftAlone) {
  const std::string sound = SoundHiveBytes();
  // The cuts and the damage below assume pages of 4096 bytes. With more than four of them, a file
  // cut to its first page has really lost something.
  ASSERT_GT(sound.size(), 4u * 4096);
  std::string badPage = sound;
  // Overwrites bytes 4096 to 4111, the start of the second page. The first page with the database
  // header stays intact, so the damage shows only to a check that looks further than the header.
  for (std::size_t i = 4096; i < 4096 + 16; ++i) badPage[i] = '\xFF';

  std::string foreign = dir_.File("foreign.sqlite");
  std::string newer = dir_.File("newer.sqlite");
  WriteFile(newer, sound);
  // SqlText does not create a missing file, so this makes nothing and confirms that the name is
  // still free. The plain sqlite3_open below creates the file.
  ASSERT_EQ(SqlText(foreign, "CREATE TABLE accounts(x)"), "(cannot open)");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE accounts(x); INSERT INTO accounts VALUES(1);", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // Names folded in another code page would be looked up wrongly.
  const std::pair<const char*, const char*> edits[] = {
      {"other-codepage.sqlite", "UPDATE settings SET value = 'CP437'"},
      {"no-codepage.sqlite", "DELETE FROM settings"},
      // A table without a column the hive's statements name would fail only in set-up.
      {"renamed-column.sqlite", "ALTER TABLE keys RENAME COLUMN name TO label"},
      // A view with the columns reads as the table would, but cannot be written.
      {"view.sqlite",
       "ALTER TABLE keys RENAME TO keys_data;"
       " CREATE VIEW keys AS SELECT id, parent, name, fold FROM keys_data"},
  };
  for (const auto& [file, sql] : edits) {
    // Each variant starts as a fresh copy of the sound hive, and no edit touches user_version. The
    // schema number therefore still fits, and the edit alone is what Open can object to.
    WriteFile(dir_.File(file), sound);
    ASSERT_EQ(sqlite3_open(dir_.File(file).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << file;
    sqlite3_close(db);
  }

  struct Case {
    const char* file;
    std::string bytes;  // empty: already written above
    const char* reason;
  };
  // The reasons are fragments to be found in the message. The three cuts differ in what gives them
  // away: 60 bytes do not even hold SQLite's 100-byte header, 5096 bytes are one page and 1000
  // bytes over, and 4096 bytes are a whole page, so only the expected length reveals the loss.
  const Case cases[] = {
      {"not-a-database.sqlite", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n",
       "not a registry hive (the file is not an SQLite database)"},
      {"cut-in-header.sqlite", sound.substr(0, 60), "truncated database (60 bytes"},
      {"cut-mid-page.sqlite", sound.substr(0, 4096 + 1000), "not a whole number of pages"},
      {"cut-to-one-page.sqlite", sound.substr(0, 4096), "truncated database (4096 of "},
      {"bad-page.sqlite", badPage, "corrupt database"},
      {"foreign.sqlite", "", "a database of something else"},
      {"newer.sqlite", "", "written by a newer version of the hive (schema 7)"},
      {"other-codepage.sqlite", "",
       "its names are in code page CP437, not WINDOWS-1252 (set BRINDLE_CODEPAGE=CP437)"},
      {"no-codepage.sqlite", "", "not a registry hive of this version (no code page recorded)"},
      {"renamed-column.sqlite", "", "not a registry hive of this version (no such column: name)"},
      {"view.sqlite", "",
       "not a registry hive of this version (keys, vals or settings is not a table)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = dir_.File(c.file);
    if (!c.bytes.empty()) WriteFile(path, c.bytes);
    // Must be read before the hive is opened, since it is what the file is compared with after all
    // the attempts below.
    const std::string before = ReadFile(path);
    UseHive(path);

    std::string message = hive::Open().message();
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix:
    // the message leads with the path.
    EXPECT_EQ(message.rfind("registry hive " + path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // Keeping to one line lets the checking program print the message as a single line, which is
    // compared exactly below.
    EXPECT_EQ(message.find('\n'), std::string::npos);

    // Registry calls fail and write nothing.
    Key key;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", key.out()),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0x3F, key.out()),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "V", "x"), ERROR_REGISTRY_IO_FAILED);
    // Lets go of the file in this process before another program examines it.
    hive::Reset();

    // The program gets no path as an argument; it has to find the same hive on its own and reach
    // the same verdict.
    Child check({HIVECHECK_PROGRAM});
    ASSERT_TRUE(check.started());
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    std::string errors = check.ReadAllErrors();
    EXPECT_EQ(check.Wait(), 1);
    EXPECT_EQ(errors, message + "\n");
    EXPECT_EQ(ReadFile(path), before) << "the file must stay byte for byte as it was";
    EXPECT_NE(message.find("; the file was left untouched"), std::string::npos) << message;
    // SQLite puts these two files beside a database in WAL mode when it is used. Their absence
    // shows that the refusal left nothing behind in the folder either.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
  }
}

// What counts is the characters of the code page, not the name it was given.
TEST_F(HiveFileTest, CodePageRecordedUnderAnotherNameIsTheSame) {
  const std::string path = dir_.File("alias.sqlite");
  WriteFile(path, SoundHiveBytes());
  // RETURNING makes the UPDATE yield a row, so SqlText has something to return and the test knows
  // that the setting was really changed.
  EXPECT_EQ(SqlText(path, "UPDATE settings SET value = 'CP1252' RETURNING value"), "CP1252");
  UseHive(path);
  EXPECT_EQ(hive::Open(), Status());
  Key key;
  // The odd mix of cases makes the lookup depend on folded names, the very thing a wrong code page
  // would spoil.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\sound\\key7", 0, 0x3F, key.out()),
            ERROR_SUCCESS);
}

TEST_F(HiveFileTest, UnreadableFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string path = dir_.File("locked.sqlite");
  WriteFile(path, SoundHiveBytes());
  // Mode 0 denies reading even to the owner, so the file is there but cannot be opened.
  chmod(path.c_str(), 0);
  UseHive(path);
  std::string message = hive::Open().message();
  EXPECT_NE(message.find(path + ": cannot read: "), std::string::npos) << message;
  chmod(path.c_str(), 0600);
}

TEST_F(HiveFileTest, InTransactionCommitsOrRollsBackEverything) {
  UseHive(dir_.File("hive.sqlite"));
  ASSERT_EQ(hive::Open(), Status());
  Key settings;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Settings", settings.out()),
            ERROR_SUCCESS);
  ASSERT_EQ(SetText(settings.get(), "Mode", "old"), ERROR_SUCCESS);

  // The same set of changes runs twice, and only the returned Status decides their fate. Creating
  // Made\Deeper also makes Made, whose subkey is then the reason why deleting it is refused.
  auto change = [&](bool keep) {
    Key made;
    EXPECT_EQ(RegCreateKeyA(settings.get(), "Made\\Deeper", made.out()), ERROR_SUCCESS);
    EXPECT_EQ(SetText(settings.get(), "Mode", "new"), ERROR_SUCCESS);
    // The length 4 takes in the terminating NUL, which is stored as part of the text.
    EXPECT_EQ(Read(settings.get(), "Mode").bytes, std::string("new", 4))
        << "a transaction reads its own writes";
    // A call that fails inside undoes only itself.
    EXPECT_EQ(RegDeleteKeyA(settings.get(), "Made"), ERROR_ACCESS_DENIED);
    return keep ? Status() : Status::Error("given up");
  };

  // fn's own failure comes back as it gave it.
  EXPECT_EQ(hive::InTransaction([&] { return change(false); }), Status::Error("given up"));
  EXPECT_EQ(Read(settings.get(), "Mode").bytes, std::string("old", 4));
  // The intermediate key Made has to vanish as well, not just Deeper.
  EXPECT_EQ(SubkeyNames(settings.get()), std::vector<std::string>{});

  // The refused delete inside change must not spoil the transaction around it: the other writes
  // are still committed.
  EXPECT_EQ(hive::InTransaction([&] { return change(true); }), Status());
  EXPECT_EQ(Read(settings.get(), "Mode").bytes, std::string("new", 4));
  EXPECT_EQ(SubkeyNames(settings.get()), std::vector<std::string>{"Made"});

  // The inner call is refused before its function runs. The outer function does not pass that
  // error on, so the outer transaction still succeeds.
  bool innerRan = false;
  EXPECT_EQ(hive::InTransaction([&] {
              EXPECT_EQ(hive::InTransaction([&] {
                          innerRan = true;
                          return Status();
                        }),
                        Status::Error("registry transactions do not nest"));
              return Status();
            }),
            Status());
  EXPECT_FALSE(innerRan);
}

TEST_F(HiveFileTest, HandleFromARolledBackTransactionNamesNoKey) {
  UseHive(dir_.File("hive.sqlite"));
  // A bare handle, because it has to outlive the function and the rollback to be tried afterwards.
  HKEY made = nullptr;
  EXPECT_FALSE(hive::InTransaction([&] {
                 EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Undone", &made),
                           ERROR_SUCCESS);
                 Key again;  // opening by path inside the transaction, too
                 EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Undone", again.out()),
                           ERROR_SUCCESS);
                 return Status::Error("given up");
               }).ok());
  // The next keys made take the ids that the rolled-back ones had.
  Key later;
  // The hive was new, so the undone call had made both Software and Undone. This call makes
  // Software and Later, which take the same two ids, so Later now sits where the handle made once
  // pointed.
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Later", later.out()), ERROR_SUCCESS);
  ASSERT_EQ(SetText(later.get(), "Mine", "1"), ERROR_SUCCESS);
  // Going by the id alone, this write would land in Later; the count of one value below confirms
  // that it did not.
  EXPECT_EQ(SetText(made, "Stray", "x"), ERROR_KEY_DELETED);
  EXPECT_EQ(Values(later.get()).size(), 1u);
  Key undone;
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Undone", undone.out()),
            ERROR_FILE_NOT_FOUND);
  // The handle itself is still known and can be closed, unlike one from before a Reset.
  EXPECT_EQ(RegCloseKey(made), ERROR_SUCCESS);
}

TEST_F(HiveFileTest, InTransactionReportsAnUnusableHive) {
  std::string path = dir_.File("text.sqlite");
  WriteFile(path, "plain text, not a hive\n");
  UseHive(path);
  // InTransaction opens the hive by itself, and when that fails it must return the reason without
  // calling the function.
  bool ran = false;
  const Status done = hive::InTransaction([&] {
    ran = true;
    return Status();
  });
  EXPECT_FALSE(ran);
  EXPECT_NE(done.message().find(path), std::string::npos) << done;
}

TEST_F(HiveFileTest, ResetInvalidatesOpenHandles) {
  UseHive(dir_.File("hive.sqlite"));
  // A bare handle, since the result of closing it is itself under test.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_SUCCESS);
  hive::Reset();
  // After Reset the handle is unknown altogether, which is a different answer from
  // ERROR_KEY_DELETED for a known handle whose key is gone.
  EXPECT_EQ(SetText(key, "V", "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace brindle::winreg::testing
