// A baseline of the command-line benchmark: the least C++ program that does what
// tamsel --list does underneath, the select of the sqlite3 program through SQLite's C
// interface with its rows printed through iostreams. It shows what loading the C++
// runtime costs any C++ program over the sqlite3 program, which is written in C.
#include <sqlite3.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, argv[2], -1, &stmt, nullptr) != SQLITE_OK) return 1;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* name = sqlite3_column_text(stmt, 0);
    const auto* data = sqlite3_column_text(stmt, 1);
    std::cout << (name != nullptr ? reinterpret_cast<const char*>(name) : "") << ' '
              << (data != nullptr ? reinterpret_cast<const char*>(data) : "") << '\n';
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return 0;
}
