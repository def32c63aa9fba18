#include "platform/files/testing/failing_device.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/files/internal.h"

namespace brindle::files::testing {
namespace {

std::atomic<std::size_t> room{0};
std::atomic<std::size_t> passed{0};
std::atomic<int> failure{0};
long (*previous)(int fd, const void* data, std::size_t size) = nullptr;

long WriteUntilFull(int fd, const void* data, std::size_t size) {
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

}  // namespace

FailingDevice::FailingDevice(std::size_t capacity, int errnum) {
  assert(previous == nullptr && "one failing device at a time");
  room = capacity;
  passed = 0;
  failure = errnum;
  previous = detail::writeCall;
  detail::writeCall = WriteUntilFull;
}

FailingDevice::~FailingDevice() {
  detail::writeCall = previous;
  previous = nullptr;
}

std::size_t FailingDevice::written() const { return passed; }

}  // namespace brindle::files::testing
