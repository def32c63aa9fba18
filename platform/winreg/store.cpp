#include "platform/winreg/store.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/winreg/enum_sql.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/names.h"
#include "platform/winreg/verify.h"

namespace brindle::winreg {
namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr std::size_t kMaxRememberedPaths = 4096;

// Keys are never renamed or moved and their ids never reused (AUTOINCREMENT), so a handle
// that holds a key id finds out reliably whether its key still exists. Values keep the
// order of their creation through their rowid; sql::kValueOrderIndex is made beside.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " UNIQUE(parent, fold));"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY,"
    " key INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " fold BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    // Names are folded with the code page of the process that made the hive; a process
    // with another code page would fold them differently (verify.cpp refuses it).
    "CREATE TABLE IF NOT EXISTS settings("
    " name TEXT PRIMARY KEY,"
    " value TEXT NOT NULL);"
    "PRAGMA user_version = 1;";
constexpr const char* kRecordCodePage =
    "INSERT OR IGNORE INTO settings(name, value) VALUES('codepage', ?1)";
static_assert(kSchemaVersion == 1, "kSchema creates version 1");

constexpr std::array<const char*, static_cast<int>(Stmt::kCount)> kStatements = {
    "SELECT 1 FROM keys WHERE id = ?1",
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
    "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent = ?1",
    "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0)"
    " FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "DELETE FROM vals WHERE key = ?1",
    // One statement, so that a read needs no transaction of its own: no row when the
    // key is gone, a row of NULLs when only the value is missing.
    "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = k.id AND v.fold = ?2"
    " WHERE k.id = ?1",
    "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2",
    "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    sql::kEnumKeyAfter,
    sql::kEnumKeyFrom,
    sql::kEnumValue,
    "PRAGMA data_version",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    // A call inside a transaction of the caller's (many calls in one snapshot).
    "SAVEPOINT call",
    "RELEASE call",
};

}  // namespace

std::string_view Query::View(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr || size <= 0) return {};
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

Store& Store::Instance() {
  static Store* store = new Store();  // outlives every static destructor that may call in
  return *store;
}

int Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

sqlite3_stmt* Store::Statement(Stmt which) {
  sqlite3_stmt*& stmt = statements_[static_cast<int>(which)];
  if (stmt == nullptr && db_ != nullptr) {
    sqlite3_prepare_v3(db_, kStatements[static_cast<int>(which)], -1, SQLITE_PREPARE_PERSISTENT,
                       &stmt, nullptr);
  }
  return stmt;
}

int Store::Run(Stmt which) {
  sqlite3_stmt* stmt = Statement(which);
  if (stmt == nullptr) return SQLITE_MISUSE;
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Store::SetOuterTransaction(bool inside) {
  outerTransaction_ = inside;
  snapshot_ = inside ? ++snapshots_ : 0;
}

HiveStamp Store::Stamp() {
  HiveStamp stamp;
  // The header before the snapshot: a commit in between then makes the stamp look older
  // than the rows read under it, never newer. Inside an outer transaction the snapshot
  // was fixed before, and a later header could be newer than the rows.
  stamp.snapshot = snapshot_;
  if (snapshot_ == 0) stamp.hasWal = wal_.Read(&stamp.wal);
  Query version = Prepared(Stmt::kDataVersion);
  if (version.Step() != SQLITE_ROW) return HiveStamp{};  // no stamp: matches none
  stamp.connection = connection_;
  stamp.dataVersion = version.Int(0);
  stamp.changes = sqlite3_total_changes64(db_);
  stamp.rollbacks = rollbacks_;
  return stamp;
}

bool Store::Unchanged(const HiveStamp& stamp) {
  if (stamp.connection != connection_ || stamp.snapshot != snapshot_ || db_ == nullptr) {
    return false;
  }
  if (stamp.changes != sqlite3_total_changes64(db_) || stamp.rollbacks != rollbacks_) return false;
  // Within one transaction's snapshot only this connection's own writes, counted above,
  // change what it reads.
  if (stamp.snapshot != 0) return true;
  if (!stamp.hasWal) return false;
  WalWatch::Header now;
  return wal_.Read(&now) && now == stamp.wal;
}

bool Store::NeedsSetUp() {
  sqlite3_stmt* stmt = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    version = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (version < kSchemaVersion) return true;
  bool indexed = false;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1",
                         -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(stmt, 1, sql::kValueOrderIndexName, -1, SQLITE_STATIC) == SQLITE_OK) {
    indexed = sqlite3_step(stmt) == SQLITE_ROW;
  }
  sqlite3_finalize(stmt);
  return !indexed;
}

Status Store::EnsureOpen() {
  if (db_ != nullptr) return {};
  const std::string path = hive::Path();
  if (Status connected = Connect(path); !connected.ok()) return connected;
  CloseAtExit();
  // Only now, with the file known to be a hive or empty, does anything get written.
  if (Status started = StartWal(path); !started.ok()) return started;
  if (Status made = MakeTables(path); !made.ok()) return made;
  // The statements are prepared on their first use (Statement): a program start needs a
  // few of them, and the start-up check made sure that each of them prepares.
  // The wal-index exists once a read has been made, which NeedsSetUp did; without it
  // every enumeration step simply looks at the hive itself.
  wal_.Attach(db_);
  return {};
}

Status Store::Connect(const std::string& path) {
  sqlite3* db = nullptr;
  if (std::string problem = OpenVerified(path, &db); !problem.empty()) {
    return Status::Error(std::move(problem));
  }
  db_ = db;
  ++connection_;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_rollback_hook(
      db_, [](void* store) { ++static_cast<Store*>(store)->rollbacks_; }, this);
  return {};
}

void Store::CloseAtExit() {
  // The last connection to close folds the WAL back into the file and removes it.
  static const bool closeAtExit = std::atexit([] {
    Store& store = Instance();
    std::lock_guard lock(store.Mutex());
    store.Close();
  }) == 0;
  (void)closeAtExit;
}

Status Store::Fail(const std::string& path, const char* what, bool rollBack) {
  // The reason is taken before a rollback, which would leave "not an error" in its place.
  std::string line = "registry hive " + path + ": " + what + ": " + sqlite3_errmsg(db_);
  // SQLite's "disk I/O error" does not say that the disk is full; the system's does.
  if (const int error = sqlite3_system_errno(db_); error != 0) {
    line += std::string(" (") + std::strerror(error) + ")";
  }
  if (rollBack) Exec("ROLLBACK");
  Close();
  return Status::Error(std::move(line));
}

Status Store::StartWal(const std::string& path) {
  if (!EnableWal()) return Fail(path, "cannot enable WAL");
  Exec("PRAGMA synchronous = NORMAL");
  return {};
}

Status Store::MakeTables(const std::string& path) {
  // A hive that already has everything is only read: a program that only reads takes no
  // write lock and so never waits for a writer.
  if (!NeedsSetUp()) return {};
  if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return Fail(path, "cannot lock");
  // Another process may have made the tables meanwhile; making them again is no harm.
  if (NeedsSetUp() && (Exec(kSchema) != SQLITE_OK || Exec(sql::kValueOrderIndex) != SQLITE_OK ||
                       !RecordCodePage())) {
    return Fail(path, "cannot create the tables", true);
  }
  if (Exec("COMMIT") != SQLITE_OK) return Fail(path, "cannot commit", true);
  return {};
}

bool Store::RecordCodePage() {
  sqlite3_stmt* stmt = nullptr;
  const std::string& name = NameCodePage().name();
  bool ok = sqlite3_prepare_v2(db_, kRecordCodePage, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  return ok;
}

bool Store::EnableWal() {
  // Switching a new file to WAL while another process does the same can fail at once
  // instead of waiting on the busy handler; after a moment the other has done it.
  for (int waited = 0; waited < kBusyTimeoutMs; waited += 10) {
    sqlite3_stmt* stmt = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    int rc = sqlite3_finalize(stmt);
    if (mode == "wal") return true;
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Store::Close() {
  wal_.Detach();
  for (sqlite3_stmt*& stmt : statements_) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  SetOuterTransaction(false);
  paths_.clear();
}

std::optional<std::int64_t> Store::FindPath(const std::string& pathKey) const {
  auto found = paths_.find(pathKey);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

void Store::RememberPath(std::string pathKey, std::int64_t id) {
  if (paths_.size() >= kMaxRememberedPaths) paths_.clear();
  paths_[std::move(pathKey)] = id;
}

void Store::ForgetPath(const std::string& pathKey) { paths_.erase(pathKey); }

LONG ErrorFromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

CallTransaction::CallTransaction(Store& store, bool write) : store_(store) {
  // Inside the caller's transaction a read call needs no savepoint: it changes nothing
  // that a rollback would have to undo, and it reads the caller's snapshot either way.
  if (!write && store_.InOuterTransaction()) return;
  int rc = store_.InOuterTransaction() ? store_.Run(Stmt::kSavepoint)
           : store_.Run(write ? Stmt::kBeginImmediate : Stmt::kBegin);
  if (rc != SQLITE_OK) {
    status_ = ErrorFromSqlite(rc);
    return;
  }
  open_ = true;
}

LONG CallTransaction::Commit() {
  if (!open_) return status_;
  int rc = store_.InOuterTransaction() ? store_.Run(Stmt::kRelease) : store_.Run(Stmt::kCommit);
  if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
  open_ = false;
  return ERROR_SUCCESS;
}

CallTransaction::~CallTransaction() {
  if (!open_) return;
  if (store_.InOuterTransaction()) {
    store_.Exec("ROLLBACK TO call");
    store_.Run(Stmt::kRelease);
  } else {
    store_.Run(Stmt::kRollback);
  }
}

}  // namespace brindle::winreg
