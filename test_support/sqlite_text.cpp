/*
 * Answers one query per call over a connection opened and closed within it.
 */
#include "test_support/sqlite_text.h"

#include <sqlite3.h>

namespace brindle::test_support {

std::string SqlText(const std::string& path, const char* sql, SqlAccess access) {
  const int flags = access == SqlAccess::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  sqlite3* db = nullptr;
  std::string text = "(cannot open)";
  // Neither set of flags holds SQLITE_OPEN_CREATE, so a missing file is an error here.
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    } else {
      text = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  // Needed after a failed open too, which can still leave a handle to release.
  sqlite3_close(db);
  return text;
}

}  // namespace brindle::test_support
