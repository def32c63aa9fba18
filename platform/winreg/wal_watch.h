// Telling, without a transaction, whether any connection has committed to the hive since
// a moment before: the header of SQLite's wal-index (the shared memory of a database in
// WAL mode), which every commit rewrites (its change counter, frame count and salts).
// The layout is SQLite's documented WAL-index format: two copies of a 48-byte header at
// the start of the first region, the second written first, so that a reader that finds
// both alike has read a header no writer was half way through.
//
// Starting a read transaction costs file-lock system calls; reading the header costs a
// memory read. A header that is alike twice means that no commit happened in between;
// a header that differs (or cannot be read) only means that the caller must look.
//
// The header is read through the connection's own mapping (the VFS's xShmMap), never
// through a second descriptor of the "-shm" file: closing one would drop the locks that
// SQLite holds on that file for the whole process.
#pragma once

#include <sqlite3.h>

#include <array>

namespace brindle::winreg {

class WalWatch {
 public:
  using Header = std::array<unsigned char, 48>;

  // Finds db's mapping of its wal-index. Call once db has read its database in WAL mode;
  // Detach before db is closed. False when there is no such mapping (then Read fails).
  bool Attach(sqlite3* db);
  void Detach() { map_ = nullptr; }

  // The current header; false when not attached or a writer is changing it just now.
  bool Read(Header* header) const;

 private:
  const volatile unsigned char* map_ = nullptr;
};

}  // namespace brindle::winreg
