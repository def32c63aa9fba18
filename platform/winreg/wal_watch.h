// Telling, without a transaction, whether any connection has committed to the hive since
// a moment before: the header of SQLite's wal-index (the "-shm" file beside a database
// in WAL mode), which every commit rewrites (its change counter, frame count and salts).
// The layout is SQLite's documented WAL-index format: two copies of a 48-byte header at
// offset 0, the second written first, so that a reader that finds both alike has read a
// header no writer was half way through.
//
// Starting a read transaction costs file-lock system calls; reading the header costs a
// memory read. A header that is alike twice means that no commit happened in between;
// a header that differs (or cannot be read) only means that the caller must look.
#pragma once

#include <array>
#include <string>

namespace brindle::winreg {

class WalWatch {
 public:
  using Header = std::array<unsigned char, 48>;

  WalWatch() = default;
  ~WalWatch() { Detach(); }
  WalWatch(const WalWatch&) = delete;
  WalWatch& operator=(const WalWatch&) = delete;

  // Maps the wal-index of the database at path for reading. Call while a connection of
  // this process has the database open in WAL mode (the wal-index then exists and is not
  // truncated); Detach before that connection closes. False when there is none to map.
  bool Attach(const std::string& database_path);
  void Detach();
  bool attached() const { return map_ != nullptr; }

  // The current header; false when not attached or a writer is changing it just now.
  bool Read(Header* header) const;

 private:
  const unsigned char* map_ = nullptr;
};

}  // namespace brindle::winreg
