// Opening the hive file so that nothing is written to it until it is known to be a hive.
#pragma once

#include <sqlite3.h>

#include <string>

namespace brindle::winreg {

// The layout of the tables, kept in PRAGMA user_version. A hive of a later version is
// refused rather than misread.
constexpr int kSchemaVersion = 1;

// Opens the hive at path: a missing file is created (with its folder); an existing one
// must be a regular file that this process may read and write, in a folder where the
// hive's -wal and -shm files can be made, and SQLite itself must find it sound (after
// its own recovery of a WAL left behind) and holding a hive of this schema version or
// an earlier one made with the process's code page, or nothing at all.
// On success *db is the open connection, without SQLite's own mutex (one thread at a
// time, as the caller's lock ensures), and the result empty; otherwise *db is null,
// the result is one line naming the file, what is wrong and that the file was left
// untouched, and neither the file nor its folder has been changed (no -wal or -shm
// file was made beside it).
std::string OpenVerified(const std::string& path, sqlite3** db);

}  // namespace brindle::winreg
