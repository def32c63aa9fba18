#include "platform/winreg/verify.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/winreg/hive_files.h"
#include "platform/winreg/verify_contents.h"

namespace brindle::winreg {
namespace {

namespace fs = std::filesystem;

constexpr int kAttempts = 10;
constexpr int kBusyTimeoutMs = 10000;
// The connection handed out: its user serialises every call on a lock of its own, so
// SQLite's own lock, taken again for every column read, is left out.
constexpr int kKeptConnection = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// One line, whatever SQLite's own text holds (quick_check reports on several lines).
std::string Problem(const std::string& path, const std::string& reason) {
  std::string line = "registry hive " + path + ": ";
  for (char c : reason) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

std::string Refusal(const std::string& path, const std::string& reason) {
  return Problem(path, reason + "; the file was left untouched");
}

std::string ReadOnly(const std::string& what, int error) {
  if (error == EROFS) return what + " is on a read-only file system";
  return what + " is read-only (" + std::strerror(error) + ")";
}

std::string CreateNew(const std::string& path, sqlite3** db) {
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) return Problem(path, "cannot create its folder: " + ec.message());
  if (int denied = WriteDenied(FolderOf(path)); denied != 0) {
    return Problem(path, "cannot create: " + ReadOnly("its folder " + FolderOf(path), denied));
  }
  int rc = sqlite3_open_v2(path.c_str(), db, kKeptConnection | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = *db != nullptr ? sqlite3_errmsg(*db) : sqlite3_errstr(rc);
    sqlite3_close_v2(*db);
    *db = nullptr;
    return Problem(path, "cannot create: " + reason);
  }
  return {};
}

// Opens the file for the check; a connection that leaves the WAL where it is when it
// closes, so that nothing is written before the file is known to be sound.
Finding OpenForCheck(const std::string& name, int flags, sqlite3** db) {
  int rc = sqlite3_open_v2(name.c_str(), db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Finding failed{std::string("cannot open: ") +
                   (*db != nullptr ? sqlite3_errmsg(*db) : sqlite3_errstr(rc))};
    sqlite3_close_v2(*db);
    *db = nullptr;
    return failed;
  }
  sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(*db, kBusyTimeoutMs);
  return {};
}

Finding CheckAndClose(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  Finding found = OpenForCheck(name, flags, &db);
  if (found.reason.empty()) found = CheckContents(db);
  sqlite3_close_v2(db);
  return found;
}

// No WAL or journal beside the file: the file alone is the database. Read as a file that
// nobody changes, SQLite makes no -wal or -shm file for it.
Finding CheckAlone(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return {"cannot read: " + ec.message()};
  const std::string uri =
      "file:" + UriPath(absolute.lexically_normal().string()) + "?immutable=1";
  return CheckAndClose(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// A WAL with its index beside the file: another program has the hive open, or one ended
// without cleaning up. A connection of our own recovers the WAL as SQLite always does,
// creating nothing, and is kept when the check passes.
Finding CheckInPlace(const std::string& path, sqlite3** db) {
  Finding found = OpenForCheck(path, kKeptConnection, db);
  if (found.reason.empty()) found = CheckContents(*db);
  if (!found.reason.empty()) {
    sqlite3_close_v2(*db);
    *db = nullptr;
  } else {
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  return found;
}

// A WAL without its index, or a rollback journal: recovery would make files beside the
// hive, or change it, so it runs on a copy in a private folder. Nobody has the hive open
// (there is no index), so a copy taken while its files stay unchanged is consistent.
Finding CheckCopy(const std::string& path, const HiveFiles& files, bool* copied) {
  std::string pattern = (fs::temp_directory_path() / "brindle-hive-check-XXXXXX").string();
  *copied = false;
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::string copy = pattern + "/hive";
  std::error_code ec;
  fs::copy_file(path, copy, ec);
  if (!ec && files.wal.exists) fs::copy_file(path + "-wal", copy + "-wal", ec);
  if (!ec && files.journal.exists) fs::copy_file(path + "-journal", copy + "-journal", ec);
  Finding found;
  if (!ec) {
    *copied = true;
    found = CheckAndClose(copy, SQLITE_OPEN_READWRITE);
  }
  fs::remove_all(pattern, ec);
  return found;
}

Finding Check(const std::string& path, const HiveFiles& files, sqlite3** db) {
  if (!files.wal.exists && !files.journal.exists) return CheckAlone(path);
  if (files.wal.exists && files.shm.exists && !files.journal.exists) {
    return CheckInPlace(path, db);
  }
  bool copied = false;
  Finding found = CheckCopy(path, files, &copied);
  // Without room for a copy, the check runs on the hive itself after all.
  return copied ? found : CheckInPlace(path, db);
}

// What an existing file must allow before SQLite looks at it.
std::string CheckAccess(const std::string& path, const HiveFiles& files) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refusal(path, std::string("cannot read: ") + std::strerror(errno));
  close(fd);
  if (int denied = WriteDenied(path); denied != 0) {
    return Refusal(path, ReadOnly("the file", denied));
  }
  if (files.wal.exists && files.shm.exists) return {};
  if (int denied = WriteDenied(FolderOf(path)); denied != 0) {
    return Refusal(path, ReadOnly("its folder " + FolderOf(path), denied) +
                             ", where the hive keeps its -wal and -shm files");
  }
  return {};
}

}  // namespace

std::string OpenVerified(const std::string& path, sqlite3** db) {
  *db = nullptr;
  if (path.empty()) {
    return "registry hive: no location (neither BRINDLE_HIVE, XDG_CONFIG_HOME nor HOME is set)";
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return CreateNew(path, db);
    return Refusal(path, std::string("cannot read: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return Refusal(path, "not a regular file");

  std::string refusal;
  bool sound = false;
  for (int attempt = 0; attempt < kAttempts && !sound; ++attempt) {
    const HiveFiles before = HiveFiles::Of(path);
    if (std::string denied = CheckAccess(path, before); !denied.empty()) return denied;
    const Finding found = Check(path, before, db);
    sound = found.reason.empty();
    if (sound) break;
    refusal = Refusal(path, found.damaged && !before.wal.exists
                                ? DescribeDamage(path, found.reason)
                                : found.reason);
    // Another program may have changed the files under a check that takes no locks.
    if (HiveFiles::Of(path) == before) return refusal;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!sound) return refusal;
  if (*db != nullptr) return {};
  const Finding opened = OpenForCheck(path, kKeptConnection, db);
  if (!opened.reason.empty()) return Refusal(path, opened.reason);
  sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

}  // namespace brindle::winreg
