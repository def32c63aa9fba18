// A disk that fills up, for tests of what a program says and keeps when a write fails.
// It sits below the kit's file sinks (ReplaceFile, FileReplacement, CopyFile,
// BatchWriter): they write as always, and the device lets the first `capacity` bytes
// through to the files and then fails every write with the chosen errno, as write(2)
// does on a full disk. So the message a test sees is the one a user would see.
#pragma once

#include <cerrno>
#include <cstddef>

namespace brindle::files::testing {

// While an object lives, every write of the sinks goes through it. One at a time; the
// count is shared by every file written meanwhile. It governs the file library linked
// into the test program: a shared library with a copy of its own (brndl20.dll) writes
// past it.
class FailingDevice {
 public:
  explicit FailingDevice(std::size_t capacity, int errnum = ENOSPC);
  ~FailingDevice();
  FailingDevice(const FailingDevice&) = delete;
  FailingDevice& operator=(const FailingDevice&) = delete;

  // The bytes that reached the files so far.
  std::size_t written() const;
};

}  // namespace brindle::files::testing
