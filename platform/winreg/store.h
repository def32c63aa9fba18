// The process's one connection to the hive file and the statements every registry call
// runs. Not thread-safe by itself: the registry calls serialise on Lock().
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/status.h"
#include "platform/winreg/handles.h"
#include "platform/winreg/winreg.h"

namespace brindle::winreg {

enum class Stmt {
  kKeyExists,
  kChild,
  kInsertKey,
  kHasChildren,
  kChildStats,
  kValueStats,
  kDeleteKey,
  kDeleteKeyValues,
  kGetValue,
  kUpdateValue,
  kInsertValue,
  kDeleteValue,
  kEnumKeyAfter,
  kEnumKeyFrom,
  kEnumValue,
  kDataVersion,
  kBegin,
  kBeginImmediate,
  kCommit,
  kRollback,
  kSavepoint,
  kRelease,
  kCount
};

// One prepared statement in use: bound on construction of the call, reset when done.
class Query {
 public:
  explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Query() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // Always a blob, also when empty: names and data are bytes, never text or NULL.
  Query& Bind(int index, std::string_view bytes) {
    sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                        SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) const { return std::string(View(column)); }
  // Valid until the next Step or the end of the query.
  std::string_view View(int column) const;

 private:
  sqlite3_stmt* stmt_;
};

class Store {
 public:
  static Store& Instance();

  // Serialises the process's registry calls; recursive so that InTransaction can hold
  // it while its function makes calls.
  std::recursive_mutex& Mutex() { return mutex_; }

  // Opens and checks the hive if it is not open yet. A failure's line names the file and
  // the reason (and nothing was written); the connection is then closed again.
  Status EnsureOpen();
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Db() { return db_; }

  // The statement, prepared on its first use. On a hive that passed the start-up check
  // every one of them prepares; should one fail all the same, its query fails on its
  // first step (SQLITE_MISUSE) and changes nothing.
  Query Prepared(Stmt which) { return Query(Statement(which)); }

  // Runs one fixed statement (BEGIN, COMMIT, ...); returns the SQLite code.
  int Exec(const char* sql);
  // Runs a prepared statement that returns no rows; SQLITE_OK when it did.
  int Run(Stmt which);

  // The hive as this connection sees it now. Call inside the transaction whose reads the
  // stamp is to vouch for: another process's commit changes data_version, this
  // connection's own writes its change count, and a rollback the rollback count. Inside
  // an outer transaction the stamp names it instead of another process's last commit.
  HiveStamp Stamp();
  // Whether the hive is still as it was at stamp, told without a transaction. False
  // means "look": the hive may or may not have changed. A stamp taken inside an outer
  // transaction is only ever unchanged inside that same transaction.
  bool Unchanged(const HiveStamp& stamp);

  // Whether an InTransaction is in progress: each call's transaction is then a savepoint
  // of it.
  bool InOuterTransaction() const { return outerTransaction_; }
  // Called once the outer transaction's snapshot is fixed (its first read done or its
  // write lock taken), and when it ends.
  void SetOuterTransaction(bool inside);

  // Key ids found by path (a Call's PathKey), so that opening a key it has opened before
  // takes one query. An entry is only a hint: it is checked against the hive before use,
  // which is enough because keys never move and their ids are never reused.
  std::optional<std::int64_t> FindPath(const std::string& pathKey) const;
  void RememberPath(std::string pathKey, std::int64_t id);
  void ForgetPath(const std::string& pathKey);
  // After a rollback, whose keys' ids are handed out again.
  void ForgetPaths() { paths_.clear(); }

 private:
  Store() = default;
  // The steps of EnsureOpen, in their order; each failure closes the connection.
  Status Connect(const std::string& path);
  static void CloseAtExit();
  Status StartWal(const std::string& path);
  Status MakeTables(const std::string& path);
  sqlite3_stmt* Statement(Stmt which);
  // One line for a failed step, with SQLite's reason; rollBack ends the open transaction
  // first. Closes the connection.
  Status Fail(const std::string& path, const char* what, bool rollBack = false);

  bool EnableWal();
  // Notes in a new hive the code page its names are folded with.
  bool RecordCodePage();

  // Whether the tables and indexes of this version still have to be made.
  bool NeedsSetUp();

  std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  // Tells one connection from the next, so that no stamp outlives its connection.
  std::uint64_t connection_ = 0;
  std::uint64_t rollbacks_ = 0;
  WalWatch wal_;
  sqlite3_stmt* statements_[static_cast<int>(Stmt::kCount)] = {};
  bool outerTransaction_ = false;
  // Numbers the outer transactions; snapshot_ is the current one's, 0 outside.
  std::uint64_t snapshots_ = 0;
  std::uint64_t snapshot_ = 0;
  std::unordered_map<std::string, std::int64_t> paths_;
};

// The registry's code for a failed SQLite call.
LONG ErrorFromSqlite(int rc);

// One registry call's transaction: a write call takes the write lock at once so that it
// waits for other writers instead of failing on upgrade; inside InTransaction each
// write call is a savepoint, so a failed call leaves nothing of itself behind (a read
// call there runs in the caller's transaction as it is).
class CallTransaction {
 public:
  CallTransaction(Store& store, bool write);
  ~CallTransaction();
  CallTransaction(const CallTransaction&) = delete;
  CallTransaction& operator=(const CallTransaction&) = delete;

  // ERROR_SUCCESS when the transaction began.
  LONG status() const { return status_; }
  // Keeps what the call did; returns the error when the commit fails.
  LONG Commit();

 private:
  Store& store_;
  LONG status_ = ERROR_SUCCESS;
  bool open_ = false;
};

}  // namespace brindle::winreg
