// Several processes on one hive, and a writer killed mid-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/winreg/hive.h"
#include "platform/winreg/tests/registry_contract.h"
#include "platform/winreg/tests/spawn.h"
#include "platform/winreg/tests/temp_hive.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {
namespace {

// Puts one hive under several writers at once, both helper processes and threads of this process,
// and then checks that no completed write was lost. The fixture names the file in BRINDLE_HIVE
// before a child starts, so the children inherit it and open the same hive. A test reads a child's
// output to the end before it waits for it, and only then looks at the result through Registry
// calls. The tests with heavy writers close the hive with Reset and let SQLite check the file over
// a separate read-only connection.
std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      // The text belongs to the statement, so it has to be copied into result before the statement
      // is finalized.
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  // SQLite usually hands out a connection even when opening fails, so it is closed on both paths;
  // closing a null one does nothing.
  sqlite3_close(db);
  return result;
}

// Reads a number, reporting a wrong status or type without ending the test, as gtest's ASSERT
// macros cannot be used in a function that returns a value. If the stored size is not four bytes,
// the result stays 0xFFFFFFFF, which none of the callers expects, so their comparison fails too.
DWORD Dword(HKEY key, const char* name) {
  Stored value = Read(key, name);
  EXPECT_EQ(value.status, ERROR_SUCCESS) << name;
  EXPECT_EQ(value.type, REG_DWORD) << name;
  DWORD number = 0xFFFFFFFF;
  if (value.bytes.size() == sizeof number) std::memcpy(&number, value.bytes.data(), 4);
  return number;
}

class HiveProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("hive.sqlite");
    // Set before Reset, so that the next use of the hive starts from the new path.
    setenv("BRINDLE_HIVE", path_.c_str(), 1);
    hive::Reset();
  }
  // Runs before dir_ is destroyed, so the hive is let go before its folder is.
  void TearDown() override { hive::Reset(); }

  TempDir dir_;
  std::string path_;
};

TEST_F(HiveProcessTest, FourProcessesShareOneHive) {
  constexpr int kWorkers = 4;
  constexpr int kRounds = 500;
  // The workers find no hive yet: they also race to create it.
  std::vector<std::unique_ptr<Child>> workers;
  // All workers are started before the first is waited for; otherwise they would run one after
  // another and never compete.
  for (int i = 0; i < kWorkers; ++i) {
    workers.push_back(std::make_unique<Child>(std::vector<std::string>{
        HIVE_WORKER_PROGRAM, "share", std::to_string(i), std::to_string(kRounds)}));
    ASSERT_TRUE(workers.back()->started());
  }
  for (int i = 0; i < kWorkers; ++i) {
    std::string errors = workers[i]->ReadAllErrors();
    EXPECT_EQ(workers[i]->Wait(), 0) << "worker " << i << ": " << errors;
  }

  ASSERT_EQ(hive::Open(), Status());
  Key shared;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brindle Workers", 0, 0x3F,
                          shared.out()),
            ERROR_SUCCESS);
  // Four workers with 500 rounds each must give exactly 2000. Two that both read 7 and both stored
  // 8 would leave it one short.
  EXPECT_EQ(Dword(shared.get(), "Counter"), static_cast<DWORD>(kWorkers * kRounds))
      << "no update of the shared value may be lost";
  for (int i = 0; i < kWorkers; ++i) {
    std::string name = "Worker" + std::to_string(i);
    Key own;
    ASSERT_EQ(RegOpenKeyExA(shared.get(), name.c_str(), 0, 0x3F, own.out()), ERROR_SUCCESS);
    // Rounds count from 0, so the last of 500 is 499.
    EXPECT_EQ(Dword(own.get(), "Round"), static_cast<DWORD>(kRounds - 1));
    std::string text = "Software\\Brindle Workers\\" + name + " round " +
                       std::to_string(kRounds - 1);
    // The worker stores the text with its terminating NUL, hence the extra character.
    EXPECT_EQ(Read(own.get(), "Text").bytes, text + '\0');
    // Each round makes and deletes a subkey Scratch, so one still listed here would be a delete
    // that got lost.
    EXPECT_EQ(SubkeyNames(own.get()), std::vector<std::string>{});
  }
  hive::Reset();
  EXPECT_EQ(IntegrityCheck(path_), "ok");
}

TEST_F(HiveProcessTest, ThreadsOfOneProcessShareItsHandles) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  ASSERT_EQ(hive::Open(), Status());
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs; failures
    // is shared and therefore atomic.
    threads.emplace_back([t, &failures] {
      std::string own = "Software\\Threads\\T" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        Key key;
        // First each thread works outside a transaction on a key of its own, where it must read
        // back exactly what it wrote although the others use the same hive.
        bool ok = RegCreateKeyA(HKEY_CURRENT_USER, own.c_str(), key.out()) == ERROR_SUCCESS &&
                  SetText(key.get(), "Round", std::to_string(round)) == ERROR_SUCCESS &&
                  Read(key.get(), "Round").bytes == std::to_string(round) + '\0';
        ok = ok && hive::InTransaction(
                       [] {
                         Key shared;
                         if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Threads",
                                           shared.out()) != ERROR_SUCCESS) {
                           return Status::Error("the round failed");
                         }
                         Stored counter = Read(shared.get(), "Counter");
                         DWORD n = 0;
                         // In the very first round the value does not exist yet, so n stays 0 and
                         // 1 is stored.
                         if (counter.status == ERROR_SUCCESS) {
                           std::memcpy(&n, counter.bytes.data(), sizeof n);
                         }
                         ++n;
                         return RegSetValueExA(shared.get(), "Counter", 0, REG_DWORD,
                                               reinterpret_cast<const BYTE*>(&n),
                                               sizeof n) == ERROR_SUCCESS
                                    ? Status()
                                    : Status::Error("the round failed");
                       }).ok();
        if (!ok) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  Key shared;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Threads", shared.out()), ERROR_SUCCESS);
  // Four threads with 100 rounds each: 400.
  EXPECT_EQ(Dword(shared.get(), "Counter"), static_cast<DWORD>(kThreads * kRounds));
  // Only T0 to T3 count here; Counter is a value, not a subkey.
  EXPECT_EQ(SubkeyNames(shared.get()).size(), static_cast<std::size_t>(kThreads));
}

TEST_F(HiveProcessTest, KeyDeletedByAnotherProcess) {
  constexpr const char* kPath = "Software\\Shared Entry";
  Key mine;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kPath, mine.out()), ERROR_SUCCESS);
  ASSERT_EQ(SetText(mine.get(), "Old", "1"), ERROR_SUCCESS);
  // One handle comes from creating the key and one from opening it by path; both have to notice
  // the deletion.
  Key byPath;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPath, 0, 0x3F, byPath.out()), ERROR_SUCCESS);

  Child other({HIVE_WORKER_PROGRAM, "recreate", kPath});
  ASSERT_TRUE(other.started());
  std::string errors = other.ReadAllErrors();
  ASSERT_EQ(other.Wait(), 0) << errors;

  // The worker has already made a key of the same name again. The old handles stay bound to the
  // deleted key and must not slide over to the new one.
  EXPECT_EQ(Read(mine.get(), "Old").status, ERROR_KEY_DELETED);
  EXPECT_EQ(SetText(byPath.get(), "Old", "2"), ERROR_KEY_DELETED);
  // The same path now leads to the other process's new key.
  Key fresh;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPath, 0, 0x3F, fresh.out()), ERROR_SUCCESS);
  // 2 is what the worker's recreate job writes.
  EXPECT_EQ(Dword(fresh.get(), "Made"), 2u);
  EXPECT_EQ(Read(fresh.get(), "Old").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(HiveProcessTest, KilledWriterKeepsEveryCompletedCall) {
  std::set<DWORD> completed;
  {
    Child writer({HIVE_WORKER_PROGRAM, "writer"});
    ASSERT_TRUE(writer.started());
    std::string line;
    // The size is tested first, so no further line is awaited once there are 300. If the writer
    // ends early, ReadLine returns false and the assertion below shows its errors.
    while (completed.size() < 300 && writer.ReadLine(&line)) {
      completed.insert(static_cast<DWORD>(std::stoul(line)));
    }
    ASSERT_EQ(completed.size(), 300u) << writer.ReadAllErrors();
    // SIGKILL cannot be caught, so the writer gets no chance to flush or close anything.
    kill(writer.pid(), SIGKILL);
    // Lines already in the pipe also stand for completed calls.
    while (writer.ReadLine(&line)) completed.insert(static_cast<DWORD>(std::stoul(line)));
    // Death by a signal is reported the way shells do it: 128 + 9 = 137.
    EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
  }

  ASSERT_EQ(hive::Open(), Status());
  Key parent;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brindle Writer", 0, 0x3F,
                          parent.out()),
            ERROR_SUCCESS);
  // Only reported keys are demanded. The writer may have finished one more call and died before
  // printing its number, so an additional key is no error.
  for (DWORD i : completed) {
    std::string name = "K" + std::to_string(i);
    Key key;
    ASSERT_EQ(RegOpenKeyExA(parent.get(), name.c_str(), 0, 0x3F, key.out()), ERROR_SUCCESS)
        << name;
    EXPECT_EQ(Dword(key.get(), "N"), i);
  }
  hive::Reset();
  EXPECT_EQ(IntegrityCheck(path_), "ok");
}

}  // namespace
}  // namespace brindle::winreg::testing
