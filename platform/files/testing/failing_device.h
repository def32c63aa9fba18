// A disk that fills up, for tests of what a program says and keeps when a write fails.
// It sits below the kit's file sinks (ReplaceFile, FileReplacement, CopyFile,
// BatchWriter): they write as always, and the device lets the first `capacity` bytes
// through to the files and then fails every write with the chosen errno, as write(2)
// does on a full disk. So the message a test sees is the one a user would see. On
// Windows the writes fail with the system's code for the errno: ERROR_DISK_FULL for
// ENOSPC, ERROR_WRITE_FAULT for any other.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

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

// What a sink says of a full disk, in the system's words: the reason that the default
// device's failures give.
std::string FullDiskReason();

}  // namespace brindle::files::testing
