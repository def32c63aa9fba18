// Enumeration through the handle's cursor: every answer is the one a count from the
// start gives at the time of the call, whoever changed the key in between; the queries
// walk an index; and work that only reads takes no write lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/winreg/enum_sql.h"
#include "platform/winreg/hive.h"
#include "test_support/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {
namespace {

constexpr const char* kKey = "Software\\Walk";

// A connection of its own to the hive file: to SQLite a writer as foreign as another
// process.
class Other {
 public:
  explicit Other(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~Other() { sqlite3_close(db_); }
  Other(const Other&) = delete;
  Other& operator=(const Other&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error != nullptr ? error : "");
    sqlite3_free(error);
  }
  // The lines of EXPLAIN QUERY PLAN for sql, joined.
  std::string Plan(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db_, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &stmt,
                           nullptr) != SQLITE_OK) {
      return sqlite3_errmsg(db_);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
      plan += "; ";
    }
    sqlite3_finalize(stmt);
    return plan;
  }

 private:
  sqlite3* db_ = nullptr;
};

class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(hive::Open(), Status());
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key); }

  void AddValues(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(name.c_str()),
                               static_cast<DWORD>(name.size() + 1)),
                ERROR_SUCCESS);
    }
  }
  void AddSubkeys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      HKEY sub = nullptr;
      ASSERT_EQ(RegCreateKeyA(key, name.c_str(), &sub), ERROR_SUCCESS);
      RegCloseKey(sub);
    }
  }
  // The name at index, or "" for ERROR_NO_MORE_ITEMS, or "error <code>".
  std::string ValueName(HKEY of, DWORD index) {
    char name[64];
    DWORD size = sizeof name;
    const LONG rc = RegEnumValueA(of, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return "";
    return rc == ERROR_SUCCESS ? std::string(name, size) : "error " + std::to_string(rc);
  }
  std::string SubkeyName(HKEY of, DWORD index) {
    char name[64];
    const LONG rc = RegEnumKeyA(of, index, name, sizeof name);
    if (rc == ERROR_NO_MORE_ITEMS) return "";
    return rc == ERROR_SUCCESS ? std::string(name) : "error " + std::to_string(rc);
  }

  test_support::TempHive temp;
  HKEY key = nullptr;
};

std::string KeyId() { return "(SELECT id FROM keys WHERE name = CAST('Walk' AS BLOB))"; }

// Values are made A to E; the walk reads indexes 0 and 1 (A, B), the change is made,
// and the walk goes on at index 2 and 3.
struct ValueChange {
  const char* what;
  bool otherConnection;
  std::string sqlOrName;  // SQL for the other connection, else a value to delete here
  const char* at2;
  const char* at3;
};

TEST_F(Enumeration, ValuesChangedBetweenCallsAnswerAsACountFromTheStart) {
  const std::vector<ValueChange> cases = {
      {"nothing", true, "SELECT 1", "C", "D"},
      {"deleted in front of the cursor", true, "DELETE FROM vals WHERE fold = CAST('A' AS BLOB)",
       "D", "E"},
      {"deleted behind the cursor", true, "DELETE FROM vals WHERE fold = CAST('C' AS BLOB)", "D",
       "E"},
      {"added at the end", true,
       "INSERT INTO vals(key, name, fold, type, data) VALUES(" + KeyId() +
           ", CAST('F' AS BLOB), CAST('F' AS BLOB), 1, x'00')",
       "C", "D"},
      {"all deleted", true, "DELETE FROM vals", "", ""},
      {"deleted in front by this process", false, "A", "D", "E"},
  };
  for (const ValueChange& c : cases) {
    SCOPED_TRACE(c.what);
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    AddValues({"A", "B", "C", "D", "E"});
    EXPECT_EQ(ValueName(key, 0), "A");
    EXPECT_EQ(ValueName(key, 1), "B");
    if (c.otherConnection) {
      Other(temp.dir().File("hive.sqlite")).Exec(c.sqlOrName);
    } else {
      ASSERT_EQ(RegDeleteValueA(key, c.sqlOrName.c_str()), ERROR_SUCCESS);
    }
    EXPECT_EQ(ValueName(key, 2), c.at2);
    EXPECT_EQ(ValueName(key, 3), c.at3);
  }
}

TEST_F(Enumeration, SubkeysChangedBetweenCallsAnswerAsACountFromTheStart) {
  AddSubkeys({"b", "D", "a", "C"});
  EXPECT_EQ(SubkeyName(key, 0), "a");
  EXPECT_EQ(SubkeyName(key, 1), "b");
  // Another connection adds "Aa" in front of the cursor: everything moves up by one.
  Other(temp.dir().File("hive.sqlite"))
      .Exec("INSERT INTO keys(parent, name, fold) VALUES(" + KeyId() +
            ", CAST('Aa' AS BLOB), CAST('AA' AS BLOB))");
  EXPECT_EQ(SubkeyName(key, 2), "b");
  EXPECT_EQ(SubkeyName(key, 3), "C");
  // This process deletes "a": everything moves down again.
  ASSERT_EQ(RegDeleteKeyA(key, "a"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyName(key, 3), "D");
  EXPECT_EQ(SubkeyName(key, 4), "");
}

TEST_F(Enumeration, LongWalkAcrossBatchesWithRetriesAndAChangeInTheMiddle) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("Value" + std::to_string(1000 + i));
  AddValues(names);
  for (DWORD i = 0; i < 300; ++i) {
    // A buffer too small first, as callers that grow their buffer do.
    char small[2];
    DWORD size = sizeof small;
    ASSERT_EQ(RegEnumValueA(key, i, small, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    ASSERT_EQ(ValueName(key, i), names[i]);
    if (i == 200) {
      Other(temp.dir().File("hive.sqlite"))
          .Exec("DELETE FROM vals WHERE fold = CAST('VALUE1000' AS BLOB)");
      names.erase(names.begin());
    }
    if (i + 1 >= names.size()) break;
  }
  EXPECT_EQ(ValueName(key, static_cast<DWORD>(names.size())), "");
  // Two handles to one key keep cursors of their own.
  HKEY second = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kKey, &second), ERROR_SUCCESS);
  EXPECT_EQ(ValueName(second, 5), names[5]);
  EXPECT_EQ(ValueName(key, 0), names[0]);
  EXPECT_EQ(ValueName(second, 6), names[6]);
  RegCloseKey(second);
}

// A read transaction answers from its snapshot, also while another connection commits;
// the rows read in it are not trusted once it has ended.
TEST_F(Enumeration, RowsReadInAReadTransactionAreNotTrustedAfterIt) {
  AddValues({"A", "B", "C", "D"});
  ASSERT_EQ(hive::InReadTransaction([&] {
              EXPECT_EQ(ValueName(key, 0), "A");
              Other(temp.path())
                  .Exec("DELETE FROM vals WHERE fold = CAST('B' AS BLOB)");
              EXPECT_EQ(ValueName(key, 1), "B");
              return Status();
            }),
            Status());
  EXPECT_EQ(ValueName(key, 1), "C");
  EXPECT_EQ(ValueName(key, 2), "D");
  EXPECT_EQ(ValueName(key, 3), "");
}

TEST_F(Enumeration, KeyDeletedByAnotherConnectionMidWalk) {
  AddValues({"A", "B"});
  AddSubkeys({"x", "y"});
  EXPECT_EQ(ValueName(key, 0), "A");
  EXPECT_EQ(SubkeyName(key, 0), "x");
  Other other(temp.dir().File("hive.sqlite"));
  other.Exec("DELETE FROM vals WHERE key = " + KeyId());
  other.Exec("DELETE FROM keys WHERE parent = " + KeyId());
  other.Exec("DELETE FROM keys WHERE name = CAST('Walk' AS BLOB)");
  EXPECT_EQ(ValueName(key, 1), "error " + std::to_string(ERROR_KEY_DELETED));
  EXPECT_EQ(SubkeyName(key, 1), "error " + std::to_string(ERROR_KEY_DELETED));
}

TEST_F(Enumeration, QueriesSearchAnIndexAndNeverSort) {
  Other other(temp.dir().File("hive.sqlite"));
  for (const char* sql : {sql::kEnumValue, sql::kEnumKeyAfter, sql::kEnumKeyFrom}) {
    const std::string plan = other.Plan(sql);
    SCOPED_TRACE(sql);
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << plan;
    EXPECT_NE(plan.find("INDEX"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
  EXPECT_NE(other.Plan(sql::kEnumValue).find(sql::kValueOrderIndexName), std::string::npos);
}

// Another connection holds the write lock the whole time: a start that took it would
// wait for it and fail.
TEST_F(Enumeration, ReadOnlyWorkTakesNoWriteLock) {
  AddValues({"A", "B"});
  AddSubkeys({"x"});
  RegCloseKey(key);
  key = nullptr;
  hive::Reset();
  Other writer(temp.dir().File("hive.sqlite"));
  writer.Exec("BEGIN IMMEDIATE");
  EXPECT_EQ(hive::Open(), Status());
  HKEY read = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &read), ERROR_SUCCESS);
  EXPECT_EQ(ValueName(read, 1), "B");
  EXPECT_EQ(SubkeyName(read, 0), "x");
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyA(read, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(read, "A", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // Opening an existing key through RegCreateKeyEx reads only, too.
  HKEY created = nullptr;
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ, nullptr, &created, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(created);
  RegCloseKey(read);
  writer.Exec("ROLLBACK");
}

// While this process has the hive open, SQLite holds a shared lock on its wal-index (on
// the byte after the eight lock bytes behind the 120-byte header, where its unix VFS keeps
// it). Another process that found no such lock would reset the wal-index under this one.
// Watching the hive for changes must not lose that lock.
TEST_F(Enumeration, KeepsTheHivesLockOnItsSharedMemory) {
  AddValues({"A", "B"});
  EXPECT_EQ(ValueName(key, 1), "B");
  const std::string shm = temp.dir().File("hive.sqlite-shm");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(shm.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128;
    lock.l_len = 1;
    const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::_exit(held ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock is gone";
}

}  // namespace
}  // namespace brindle::winreg::testing
