#include "platform/winreg/verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <chrono>

#include "platform/winreg/names.h"

namespace brindle::winreg {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
constexpr std::size_t kHeaderSize = 100;
constexpr int kHeaderAttempts = 10;

// One line, whatever SQLite's own text holds (quick_check reports on several lines).
std::string Problem(const std::string& path, const std::string& reason) {
  std::string line = "registry hive " + path + ": ";
  for (char c : reason) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// What the first 100 bytes and the file's size say, before SQLite sees the file.
std::string CheckHeader(const std::string& path, const unsigned char* header,
                        std::size_t got, std::uint64_t file_size) {
  std::size_t compare = got < sizeof kMagic ? got : sizeof kMagic;
  if (std::memcmp(header, kMagic, compare) != 0) {
    return Problem(path, "not a registry hive (the file is not an SQLite database)");
  }
  if (got < kHeaderSize) {
    return Problem(path, "truncated database (" + std::to_string(file_size) +
                             " bytes, shorter than its header)");
  }
  std::uint32_t page_size = BigEndian(header + 16, 2);
  if (page_size == 1) page_size = 65536;
  if (page_size < 512 || (page_size & (page_size - 1)) != 0) {
    return Problem(path, "corrupt database (bad page size in the header)");
  }
  if (file_size % page_size != 0) {
    return Problem(path, "truncated database (" + std::to_string(file_size) +
                             " bytes, not a whole number of pages)");
  }
  // The page count in the header is only trustworthy when it was written together with
  // the change counter.
  std::uint32_t pages = BigEndian(header + 28, 4);
  bool pages_valid = BigEndian(header + 24, 4) == BigEndian(header + 92, 4) && pages != 0;
  std::uint64_t expected = static_cast<std::uint64_t>(pages) * page_size;
  if (pages_valid && file_size < expected) {
    return Problem(path, "truncated database (" + std::to_string(file_size) + " of " +
                             std::to_string(expected) + " bytes)");
  }
  return {};
}

std::string CreateNew(const std::string& path, sqlite3** db) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return Problem(path, "cannot create its folder: " + ec.message());
  int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = *db != nullptr ? sqlite3_errmsg(*db) : sqlite3_errstr(rc);
    sqlite3_close_v2(*db);
    *db = nullptr;
    return Problem(path, "cannot create: " + reason);
  }
  return {};
}

// First row of a one-column query, or the error that stopped it.
bool QueryText(sqlite3* db, const char* sql, std::string* text) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = false;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(stmt, 0);
      *text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
      ok = true;
    } else if (rc == SQLITE_DONE) {
      text->clear();
      ok = true;
    }
  }
  if (!ok) *text = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return ok;
}

// Whether the code page named recorded (another name of it, such as CP819 for
// ISO-8859-1) has the characters of page, and so folds names alike.
bool SameCharacters(const std::string& recorded, const codepage::CodePage& page) {
  const std::optional<codepage::CodePage> other = codepage::CodePage::Load(recorded);
  if (!other) return false;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (other->Decode(byte) != page.Decode(byte)) return false;
  }
  return true;
}

// Names are stored folded with the code page of the process that made the hive. Another
// code page would fold them differently: lookups would miss keys and create doubles.
std::string CheckCodePage(const std::string& path, sqlite3* db) {
  std::string recorded;
  if (!QueryText(db, "SELECT value FROM settings WHERE name = 'codepage'", &recorded) ||
      recorded.empty()) {
    return Problem(path, "not a registry hive of this version (no code page recorded)");
  }
  const codepage::CodePage& page = NameCodePage();
  const std::string& current = page.name();
  if (recorded == current || SameCharacters(recorded, page)) return {};
  return Problem(path, "its names are in code page " + recorded + ", not " + current +
                           " (set BRINDLE_CODEPAGE=" + recorded + ")");
}

std::string CheckSnapshot(const std::string& path, sqlite3* db) {
  std::string text;
  if (!QueryText(db, "PRAGMA quick_check(1)", &text)) {
    return Problem(path, "corrupt database (" + text + ")");
  }
  if (text != "ok") return Problem(path, "corrupt database (" + text + ")");
  if (!QueryText(db, "PRAGMA user_version", &text)) {
    return Problem(path, "cannot read: " + text);
  }
  long long version = std::stoll(text);
  if (version > kSchemaVersion) {
    return Problem(path, "written by a newer version of the hive (schema " + text + ")");
  }
  if (version < 0) return Problem(path, "not a registry hive (a database of something else)");
  if (version > 0) return CheckCodePage(path, db);
  // Version 0 is a database that no hive has touched yet: fine only while it is empty.
  if (!QueryText(db, "SELECT count(*) FROM sqlite_master", &text)) {
    return Problem(path, "cannot read: " + text);
  }
  if (text != "0") return Problem(path, "not a registry hive (a database of something else)");
  return {};
}

std::string CheckContents(const std::string& path, sqlite3* db) {
  // One snapshot for all checks: another process may be creating the hive meanwhile.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::string problem = CheckSnapshot(path, db);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return problem;
}

// Header and size of an existing file, read without SQLite.
std::string CheckFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return Problem(path, std::string("cannot read: ") + std::strerror(errno));
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Problem(path, std::string("cannot read: ") + std::strerror(errno));
  unsigned char header[kHeaderSize] = {};
  ssize_t got = pread(fd, header, sizeof header, 0);
  int read_error = errno;
  close(fd);
  if (got < 0) return Problem(path, std::string("cannot read: ") + std::strerror(read_error));
  // An empty file is an empty database to SQLite: nothing in it to lose.
  if (got == 0) return {};
  return CheckHeader(path, header, static_cast<std::size_t>(got),
                     static_cast<std::uint64_t>(info.st_size));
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
    return Problem(path, std::string("cannot read: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return Problem(path, "not a regular file");

  // The file may be growing under a checkpoint of another process, which writes the
  // header before the pages behind it: a short file is only truncated if it stays so.
  for (int attempt = 0;; ++attempt) {
    std::string problem = CheckFile(path);
    if (problem.empty()) break;
    if (problem.find("truncated") == std::string::npos || attempt == kHeaderAttempts) {
      return problem;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
  std::string problem;
  if (rc != SQLITE_OK) {
    problem = Problem(path, std::string("cannot open: ") +
                                (*db != nullptr ? sqlite3_errmsg(*db) : sqlite3_errstr(rc)));
  } else {
    // Closing the last connection would copy a leftover WAL into the file: not before
    // the file is known to be sound.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(*db, 10000);
    problem = CheckContents(path, *db);
    if (problem.empty()) sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  if (!problem.empty()) {
    sqlite3_close_v2(*db);
    *db = nullptr;
  }
  return problem;
}

}  // namespace brindle::winreg
