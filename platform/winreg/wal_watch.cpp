#include "platform/winreg/wal_watch.h"

#include <atomic>
#include <cstddef>

namespace brindle::winreg {
namespace {

constexpr std::size_t kHeaderSize = std::tuple_size_v<WalWatch::Header>;
// The size of a wal-index region, as SQLite maps them.
constexpr int kRegionSize = 32768;

void Copy(const volatile unsigned char* from, WalWatch::Header* to) {
  for (std::size_t i = 0; i < kHeaderSize; ++i) (*to)[i] = from[i];
}

}  // namespace

bool WalWatch::Attach(sqlite3* db) {
  Detach();
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
      file->pMethods->xShmMap == nullptr) {
    return false;
  }
  volatile void* region = nullptr;
  // Not extending: only a region the connection has already.
  if (file->pMethods->xShmMap(file, 0, kRegionSize, 0, &region) != SQLITE_OK ||
      region == nullptr) {
    return false;
  }
  map_ = static_cast<const volatile unsigned char*>(region);
  return true;
}

bool WalWatch::Read(Header* header) const {
  if (map_ == nullptr) return false;
  Header second;
  // As SQLite's own readers do: the first copy, a barrier, the second copy.
  Copy(map_, header);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Copy(map_ + kHeaderSize, &second);
  // An uninitialised header (isInit, byte 12, clear) says nothing.
  return *header == second && (*header)[12] != 0;
}

}  // namespace brindle::winreg
