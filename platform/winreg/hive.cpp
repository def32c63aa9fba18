#include "platform/winreg/hive.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/winreg/handles.h"
#include "platform/winreg/store.h"

namespace brindle::hive {
namespace {

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The highest key id handed out so far.
std::int64_t LastKeyId(winreg::Store& store) {
  sqlite3_stmt* stmt = nullptr;
  std::int64_t last = winreg::kRootKeyId;
  if (sqlite3_prepare_v2(store.Db(), "SELECT seq FROM sqlite_sequence WHERE name = 'keys'",
                         -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    last = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return last;
}

}  // namespace

std::string Path() {
  std::string path = FromEnvironment("BRINDLE_HIVE");
  if (!path.empty()) return path;
  std::string config = FromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = FromEnvironment("HOME");
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return config + "/brindle/hive.sqlite";
}

Status Open() {
  auto& store = winreg::Store::Instance();
  std::lock_guard lock(store.Mutex());
  return store.EnsureOpen();
}

Status InTransaction(const std::function<Status()>& fn) {
  auto& store = winreg::Store::Instance();
  std::lock_guard lock(store.Mutex());
  auto fail = [](std::string why) { return Status::Error(std::move(why)); };
  if (store.InOuterTransaction()) return fail("registry transactions do not nest");
  if (Status opened = store.EnsureOpen(); !opened.ok()) return opened;
  if (store.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    return fail("registry hive " + Path() + ": cannot lock: " + sqlite3_errmsg(store.Db()));
  }
  std::int64_t last_key = LastKeyId(store);
  // What the transaction made is gone after a rollback, and the ids of its keys will be
  // handed out again: nothing in this process may still point at them.
  auto roll_back = [&] {
    store.Exec("ROLLBACK");
    store.ForgetPaths();
    winreg::Handles::Instance().ForgetKeysAbove(last_key);
  };
  store.SetOuterTransaction(true);
  Status kept;
  try {
    kept = fn();
  } catch (...) {
    store.SetOuterTransaction(false);
    roll_back();
    throw;
  }
  store.SetOuterTransaction(false);
  if (!kept.ok()) {
    roll_back();
    return kept;
  }
  if (store.Exec("COMMIT") != SQLITE_OK) {
    std::string why = "registry hive " + Path() + ": cannot commit: " +
                      sqlite3_errmsg(store.Db());
    roll_back();
    return fail(why);
  }
  return {};
}

Status InReadTransaction(const std::function<Status()>& fn) {
  auto& store = winreg::Store::Instance();
  std::lock_guard lock(store.Mutex());
  auto fail = [](std::string why) { return Status::Error(std::move(why)); };
  if (store.InOuterTransaction()) return fail("registry transactions do not nest");
  if (Status opened = store.EnsureOpen(); !opened.ok()) return opened;
  // query_only makes a write inside fail before it asks for the write lock, so that the
  // transaction stays a reader's. The first read fixes the snapshot.
  if (store.Exec("PRAGMA query_only = ON") != SQLITE_OK || store.Exec("BEGIN DEFERRED") != SQLITE_OK ||
      store.Exec("SELECT count(*) FROM sqlite_schema") != SQLITE_OK) {
    std::string why = "registry hive " + Path() + ": cannot read: " + sqlite3_errmsg(store.Db());
    store.Exec("COMMIT");
    store.Exec("PRAGMA query_only = OFF");
    return fail(why);
  }
  // Nothing was written, so ending the transaction either way is the same; COMMIT does
  // not count as a change for the handles' enumeration cursors, as a ROLLBACK would.
  auto finish = [&] {
    store.SetOuterTransaction(false);
    store.Exec("COMMIT");
    store.Exec("PRAGMA query_only = OFF");
  };
  store.SetOuterTransaction(true);
  Status result;
  try {
    result = fn();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result;
}

Status InOneTransaction(const std::function<Status()>& fn) {
  auto& store = winreg::Store::Instance();
  std::lock_guard lock(store.Mutex());
  if (store.InOuterTransaction()) return fn();
  return InTransaction(fn);
}

void Reset() {
  auto& store = winreg::Store::Instance();
  std::lock_guard lock(store.Mutex());
  winreg::Handles::Instance().Clear();
  store.Close();
}

bool Transactional() { return true; }

Status UsePrivateForTesting(const std::string& dir) {
  const std::string path = dir + "/hive.sqlite";
  if (::setenv("BRINDLE_HIVE", path.c_str(), 1) != 0) {
    return Status::SystemError("cannot set BRINDLE_HIVE", errno);
  }
  Reset();
  return {};
}

}  // namespace brindle::hive
