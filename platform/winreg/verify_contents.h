// What SQLite says of an open hive: sound, damaged, or another program's database.
#pragma once

#include <sqlite3.h>

#include <string>

namespace brindle::winreg {

struct Finding {
  std::string reason;    // empty: a usable hive (or an empty database)
  bool damaged = false;  // SQLite itself reports the file as corrupt or not a database
};

// Runs SQLite's quick_check, then the schema version and code-page checks, in one read
// transaction. Writes nothing.
Finding CheckContents(sqlite3* db);

// A more telling reason for damage that SQLite has reported in a file without a WAL,
// from its header and size (cut short, not a database at all); otherwise SQLite's own.
std::string DescribeDamage(const std::string& path, const std::string& sqliteReason);

// path with the characters that have a meaning in a file: URI escaped.
std::string UriPath(const std::string& path);

}  // namespace brindle::winreg
