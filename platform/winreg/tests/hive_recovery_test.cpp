// A hive that SQLite can open is used, whatever state an interrupted program left it in;
// one that cannot be used is refused for what is really wrong with it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/winreg/tests/hive_file_fixture.h"
#include "platform/winreg/tests/spawn.h"
#include "test_support/temp_hive.h"

namespace brindle::winreg::testing {
namespace {

namespace fs = std::filesystem;

// A small tmpfs over a folder for the length of a test; only root may mount one.
class SmallDisk {
 public:
  SmallDisk(const std::string& where, const char* options) : where_(where) {
    fs::create_directories(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Makes hive.sqlite on the disk the process's hive (opened by the next call); its path.
  std::string UseAsHive() const {
    const std::string path = where_ + "/hive.sqlite";
    test_support::TempHive::Use(path);
    return path;
  }
  bool MakeReadOnly() {
    return mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string where_;
  bool mounted_ = false;
};

// Writes a value of text through a raw SQLite connection that leaves everything in the
// WAL when it closes, as a program killed before its last checkpoint does.
void LeaveInWal(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  const std::string sql = "INSERT INTO keys(parent, name, fold) VALUES(1, CAST('" + key +
                          "' AS BLOB), CAST(upper('" + key + "') AS BLOB))";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(fs::exists(path + "-wal"));
}

bool HasKey(const char* name) {
  Key key;
  return RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, 0x3F, key.out()) == ERROR_SUCCESS;
}

std::string CheckInChild() {
  Child check({HIVECHECK_PROGRAM});
  std::string errors = check.ReadAllErrors();
  return check.Wait() == 0 ? "" : errors;
}

using HiveRecoveryTest = HiveFileTest;

// The disk fills while the last program folds the WAL into the file: the file's header
// already counts pages that never got written. SQLite reads them from the WAL.
TEST_F(HiveRecoveryTest, CheckpointCutShortByAFullDiskStillOpens) {
  SmallDisk disk(dir_.File("disk"), "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = disk.UseAsHive();
  const std::string big(120000, 'a');
  {
    Key key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Big", key.out()), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key.get(), "Data", big), ERROR_SUCCESS);
  }
  hive::Reset();
  ASSERT_LT(fs::file_size(path), 120000u) << "the checkpoint was expected to fail";
  ASSERT_TRUE(fs::exists(path + "-wal"));

  EXPECT_EQ(CheckInChild(), "");
  EXPECT_EQ(hive::Open(), Status());
  Key key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Big", 0, 0x3F, key.out()),
            ERROR_SUCCESS);
  EXPECT_EQ(Read(key.get(), "Data").bytes, big + '\0');
}

// What an interrupted program leaves: a WAL with or without its index. Either opens
// with everything in it, and a damaged file beside such a WAL is refused untouched.
TEST_F(HiveRecoveryTest, PendingWalIsRecoveredOrTheDamageReported) {
  const std::string sound = SoundHiveBytes();
  struct Case {
    const char* file;
    bool keepIndex;
    bool damage;
  };
  const Case cases[] = {
      {"with-index.sqlite", true, false},
      {"without-index.sqlite", false, false},
      {"damaged-with-index.sqlite", true, true},
      {"damaged-without-index.sqlite", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.File(c.file);
    WriteFile(path, sound);
    LeaveInWal(path, "Pending");
    if (!c.keepIndex) fs::remove(path + "-shm");
    if (c.damage) {
      std::string bytes = ReadFile(path);
      // The last page holds values, which the pending write did not touch.
      for (std::size_t i = bytes.size() - 4096; i < bytes.size() - 4096 + 64; ++i) {
        bytes[i] = '\xFF';
      }
      WriteFile(path, bytes);
    }
    const std::string db = ReadFile(path);
    const std::string wal = ReadFile(path + "-wal");
    UseHive(path);
    const std::string message = hive::Open().message();
    if (!c.damage) {
      EXPECT_EQ(message, "");
      EXPECT_TRUE(HasKey("Pending"));
      EXPECT_TRUE(HasKey("Software\\Sound\\Key39"));
      continue;
    }
    EXPECT_NE(message.find("corrupt database"), std::string::npos) << message;
    EXPECT_NE(message.find("the file was left untouched"), std::string::npos) << message;
    hive::Reset();
    EXPECT_TRUE(ReadFile(path) == db) << "the file must stay as it was";
    EXPECT_TRUE(ReadFile(path + "-wal") == wal) << "the WAL must stay as it was";
    EXPECT_EQ(fs::exists(path + "-shm"), c.keepIndex);
  }
}

int DenyHive(const char* path) {
  return std::string(path).ends_with("locked.sqlite") ? EACCES : 0;
}

int DenyFolder(const char* path) { return std::string(path).ends_with("locked") ? EACCES : 0; }

// Tests run as root, who may write everything: the check is told what to deny.
TEST_F(HiveRecoveryTest, ReadOnlyFileOrFolderIsNamedAsSuch) {
  const std::string sound = SoundHiveBytes();
  fs::create_directories(dir_.File("locked"));
  struct Case {
    const char* file;
    hive::WriteCheck check;
    std::string reason;
  };
  const Case cases[] = {
      {"locked.sqlite", DenyHive, "the file is read-only (Permission denied)"},
      {"locked/hive.sqlite", DenyFolder,
       "its folder " + dir_.File("locked") + " is read-only (Permission denied)"},
      {"locked/new.sqlite", DenyFolder,
       "cannot create: its folder " + dir_.File("locked") + " is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.File(c.file);
    if (!std::string(c.file).ends_with("new.sqlite")) WriteFile(path, sound);
    UseHive(path);
    hive::SetWriteCheckForTesting(c.check);
    const std::string message = hive::Open().message();
    hive::SetWriteCheckForTesting(nullptr);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find("corrupt"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(path + "-wal"));
  }
}

// The same without a test's help: a file system mounted read-only stops even root.
TEST_F(HiveRecoveryTest, HiveOnAReadOnlyFileSystemIsNamedAsSuch) {
  SmallDisk disk(dir_.File("disk"), "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = disk.UseAsHive();
  {
    Key key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", key.out()), ERROR_SUCCESS);
  }
  hive::Reset();
  ASSERT_TRUE(disk.MakeReadOnly());
  const std::string message = hive::Open().message();
  EXPECT_NE(message.find("the file is on a read-only file system"), std::string::npos)
      << message;
}

}  // namespace
}  // namespace brindle::winreg::testing

namespace brindle::winreg::testing {
namespace {

// A large import killed at any moment, its last checkpoint included: the hive opens
// after each kill, with every transaction that completed.
TEST_F(HiveRecoveryTest, KilledLargeWriterLeavesAHiveThatOpens) {
  const std::string path = dir_.File("killed.sqlite");
  UseHive(path);
  ASSERT_EQ(hive::Open(), Status());
  hive::Reset();  // the child opens the hive on its own
  const std::string filler(2000, 'f');
  for (int delayMs : {3, 11, 25, 47, 80, 130}) {
    SCOPED_TRACE(delayMs);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int round = 0;; ++round) {
        (void)hive::InTransaction(
            [&] {
              for (int i = 0; i < 300; ++i) {
                Key key;
                const std::string name =
                    "Software\\Import" + std::to_string(round % 4) + "\\K" + std::to_string(i);
                if (RegCreateKeyA(HKEY_CURRENT_USER, name.c_str(), key.out()) != 0) {
                  return Status::Error("not stored");
                }
                SetText(key.get(), "Filler", filler);
              }
              return Status();
            });
        hive::Reset();  // the end of a program: its checkpoint
      }
    }
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(hive::Open(), Status());
    EXPECT_EQ(SqlText(path, "PRAGMA quick_check"), "ok");
    hive::Reset();
  }
}

}  // namespace
}  // namespace brindle::winreg::testing

namespace brindle::winreg::testing {
namespace {

// A write that finds the disk full says so, keeps nothing of itself, and the hive is
// whole again once there is room.
TEST_F(HiveRecoveryTest, WriteOnAFullDiskSaysSoAndLosesNothing) {
  SmallDisk disk(dir_.File("disk"), "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = disk.UseAsHive();
  Key key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", key.out()), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key.get(), "Old", "old"), ERROR_SUCCESS);
  const std::string filler = dir_.File("disk/filler");
  WriteFile(filler, std::string(700 * 1024, 'f'));

  LONG status = ERROR_SUCCESS;
  const Status stored = hive::InTransaction(
      [&] {
        // More than SQLite's page cache holds, so that pages go to the WAL mid-way.
        for (int i = 0; i < 40 && status == ERROR_SUCCESS; ++i) {
          status = SetText(key.get(), ("Big" + std::to_string(i)).c_str(),
                           std::string(120000, 'a'));
        }
        return status == ERROR_SUCCESS ? Status() : Status::Error("not stored");
      });
  EXPECT_FALSE(stored.ok());
  EXPECT_EQ(status, ERROR_DISK_FULL) << stored;

  fs::remove(filler);
  hive::Reset();
  ASSERT_EQ(hive::Open(), Status());
  Key again;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, 0x3F, again.out()),
            ERROR_SUCCESS);
  EXPECT_EQ(Read(again.get(), "Old").bytes, std::string("old", 4));
  EXPECT_EQ(Read(again.get(), "Big0").status, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace brindle::winreg::testing
