#include "platform/winreg/wal_watch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace brindle::winreg {
namespace {

constexpr std::size_t kHeaderSize = std::tuple_size_v<WalWatch::Header>;
// The two header copies and the checkpoint information behind them.
constexpr std::size_t kMapSize = 136;

}  // namespace

bool WalWatch::Attach(const std::string& database_path) {
  Detach();
  const std::string shm = database_path + "-shm";
  const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  void* map = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) >= kMapSize) {
    map = ::mmap(nullptr, kMapSize, PROT_READ, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<const unsigned char*>(map);
  return true;
}

void WalWatch::Detach() {
  if (map_ != nullptr) ::munmap(const_cast<unsigned char*>(map_), kMapSize);
  map_ = nullptr;
}

bool WalWatch::Read(Header* header) const {
  if (map_ == nullptr) return false;
  Header second;
  // As SQLite's own readers do: the first copy, a barrier, the second copy.
  std::memcpy(header->data(), map_, kHeaderSize);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::memcpy(second.data(), map_ + kHeaderSize, kHeaderSize);
  // An uninitialised header (isInit, byte 12, clear) says nothing.
  return *header == second && (*header)[12] != 0;
}

}  // namespace brindle::winreg
