#include "platform/winreg/verify_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/winreg/names.h"
#include "platform/winreg/verify.h"

namespace brindle::winreg {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
constexpr std::size_t kHeaderSize = 100;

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

bool IsDamage(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Whether the code page named recorded (another name of it, such as CP819 for
// ISO-8859-1) has the characters of page, and so folds names alike.
bool SameCharacters(const std::string& recorded, const codepage::CodePage& page) {
  const Result<codepage::CodePage> other = codepage::CodePage::Load(recorded);
  if (!other.ok()) return false;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (other->Decode(byte) != page.Decode(byte)) return false;
  }
  return true;
}

// Names are stored folded with the code page of the process that made the hive. Another
// code page would fold them differently: lookups would miss keys and create doubles.
// The columns that the hive's statements name, table by table: a hive whose tables lack
// one would fail only later, in the middle of its set-up.
Finding CheckTables(sqlite3* db) {
  for (const char* columns : {"SELECT id, parent, name, fold FROM keys LIMIT 0",
                              "SELECT id, key, name, fold, type, data FROM vals LIMIT 0",
                              "SELECT name, value FROM settings LIMIT 0"}) {
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db, columns, -1, &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    if (!ok) {
      return {std::string("not a registry hive of this version (") + sqlite3_errmsg(db) + ")"};
    }
  }
  // They must be tables, too: the statements that write them would not prepare on views.
  std::string tables;
  if (!QueryText(db,
                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                 " AND name IN ('keys', 'vals', 'settings')",
                 &tables)) {
    return {"cannot read: " + tables};
  }
  if (tables != "3") {
    return {"not a registry hive of this version (keys, vals or settings is not a table)"};
  }
  return {};
}

Finding CheckCodePage(sqlite3* db) {
  std::string recorded;
  if (!QueryText(db, "SELECT value FROM settings WHERE name = 'codepage'", &recorded) ||
      recorded.empty()) {
    return {"not a registry hive of this version (no code page recorded)"};
  }
  const codepage::CodePage& page = NameCodePage();
  const std::string& current = page.name();
  if (recorded == current || SameCharacters(recorded, page)) return {};
  return {"its names are in code page " + recorded + ", not " + current +
          " (set BRINDLE_CODEPAGE=" + recorded + ")"};
}

Finding CheckSnapshot(sqlite3* db) {
  std::string text;
  if (!QueryText(db, "PRAGMA quick_check(1)", &text)) {
    if (IsDamage(db)) return {"corrupt database (" + text + ")", true};
    return {"cannot read: " + text};
  }
  if (text != "ok") return {"corrupt database (" + text + ")", true};
  if (!QueryText(db, "PRAGMA user_version", &text)) return {"cannot read: " + text};
  long long version = std::stoll(text);
  if (version > kSchemaVersion) {
    return {"written by a newer version of the hive (schema " + text + ")"};
  }
  if (version < 0) return {"not a registry hive (a database of something else)"};
  if (version > 0) {
    if (Finding tables = CheckTables(db); !tables.reason.empty()) return tables;
    return CheckCodePage(db);
  }
  // Version 0 is a database that no hive has touched yet: fine only while it is empty.
  if (!QueryText(db, "SELECT count(*) FROM sqlite_master", &text)) {
    return {"cannot read: " + text};
  }
  if (text != "0") return {"not a registry hive (a database of something else)"};
  return {};
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

std::string DescribeHeader(const unsigned char* header, std::size_t got,
                           std::uint64_t fileSize) {
  std::size_t compare = got < sizeof kMagic ? got : sizeof kMagic;
  if (std::memcmp(header, kMagic, compare) != 0) {
    return "not a registry hive (the file is not an SQLite database)";
  }
  const std::string size = std::to_string(fileSize);
  if (got < kHeaderSize) return "truncated database (" + size + " bytes, shorter than its header)";
  std::uint32_t pageSize = BigEndian(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return {};
  if (fileSize % pageSize != 0) {
    return "truncated database (" + size + " bytes, not a whole number of pages)";
  }
  // The page count in the header is only trustworthy when it was written together with
  // the change counter.
  std::uint32_t pages = BigEndian(header + 28, 4);
  bool pagesValid = BigEndian(header + 24, 4) == BigEndian(header + 92, 4) && pages != 0;
  std::uint64_t expected = static_cast<std::uint64_t>(pages) * pageSize;
  if (pagesValid && fileSize < expected) {
    return "truncated database (" + size + " of " + std::to_string(expected) + " bytes)";
  }
  return {};
}

}  // namespace

Finding CheckContents(sqlite3* db) {
  // One snapshot for all checks: another process may be creating the hive meanwhile.
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return {std::string("cannot read: ") + sqlite3_errmsg(db), IsDamage(db)};
  }
  Finding found = CheckSnapshot(db);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return found;
}

std::string DescribeDamage(const std::string& path, const std::string& sqliteReason) {
  std::string described;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0) {
    unsigned char header[kHeaderSize] = {};
    ssize_t got = pread(fd, header, sizeof header, 0);
    if (got > 0) {
      described = DescribeHeader(header, static_cast<std::size_t>(got),
                                 static_cast<std::uint64_t>(info.st_size));
    }
  }
  if (fd >= 0) close(fd);
  return described.empty() ? sqliteReason : described;
}

std::string UriPath(const std::string& path) {
  std::string uri;
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri;
}

}  // namespace brindle::winreg
