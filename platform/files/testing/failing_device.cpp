#include "platform/files/testing/failing_device.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <system_error>

#ifdef _WIN32
#include "platform/files/internal_win32.h"
#else
#include <unistd.h>
#endif

#include "platform/files/internal.h"

namespace brindle::files::testing {
namespace {

std::atomic<std::size_t> room{0};
std::atomic<std::size_t> passed{0};
std::atomic<int> failure{0};

#ifdef _WIN32
// The system's code for an errno of the device.
DWORD SystemError(int errnum) { return errnum == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

int (*previous)(void* file, const void* data, unsigned long size,
                unsigned long* written) = nullptr;

int WriteUntilFull(void* file, const void* data, unsigned long size, unsigned long* written) {
  const auto now = static_cast<unsigned long>(std::min<std::size_t>(size, room.load()));
  // An empty write is still passed on when no room is left, as it needs none.
  if (size > 0 && now == 0) {
    *written = 0;
    SetLastError(SystemError(failure.load()));
    return 0;
  }
  const int ok = previous(file, data, now, written);
  if (ok != 0) {
    room -= *written;
    passed += *written;
  }
  return ok;
}
#else
long (*previous)(int fd, const void* data, std::size_t size) = nullptr;

long WriteUntilFull(int fd, const void* data, std::size_t size) {
  // A write larger than the room is cut short, not refused: with 2 bytes of room and 5 to write, 2
  // go through, and the next call for the other 3 fails.
  const std::size_t now = std::min(size, room.load());
  if (size > 0 && now == 0) {
    errno = failure.load();
    return -1;
  }
  const long written = previous(fd, data, now);
  if (written > 0) {
    room -= static_cast<std::size_t>(written);
    passed += static_cast<std::size_t>(written);
  }
  return written;
}
#endif

}  // namespace

FailingDevice::FailingDevice(std::size_t capacity, int errnum) {
  assert(previous == nullptr && "one failing device at a time");
  room = capacity;
  passed = 0;
  failure = errnum;
  // Saved before the hook goes in, since WriteUntilFull calls through it.
  previous = detail::writeCall;
  detail::writeCall = WriteUntilFull;
}

FailingDevice::~FailingDevice() {
  detail::writeCall = previous;
  // Null again, so that the next device passes the constructor's assertion.
  previous = nullptr;
}

std::size_t FailingDevice::written() const { return passed; }

std::string FullDiskReason() {
#ifdef _WIN32
  return detail::Reason(SystemError(ENOSPC));
#else
  return std::generic_category().message(ENOSPC);
#endif
}

}  // namespace brindle::files::testing
