// Helpers of the Win32 file operations; not part of the interface. Includes <windows.h>,
// so only Win32 parts of the platform layer include it.
#pragma once

#include <windows.h>

#include <string>

// As files.h does: the names below are the kit's functions here, the system's calls are
// named in full (MoveFileExA, DeleteFileA).
#undef MoveFile
#undef DeleteFile
#undef CopyFile
#undef ReplaceFile
#undef SetCurrentDirectory

#include "platform/codepage/codepage.h"
#include "platform/files/files.h"

namespace brindle::files::detail {

// Paths are UTF-8 inside the kit; the ANSI calls take the code page's bytes, with '\' as
// the separator.
inline std::string Ansi(const std::string& utf8) {
  std::string path = codepage::FromUtf8(utf8);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

inline std::string Utf8(const std::string& ansi) { return codepage::ToUtf8(ansi); }

// The system's text for an error code, on one line without the closing full stop.
std::string Reason(DWORD code);

// A handle closed when it goes out of scope.
class Win32Handle {
 public:
  explicit Win32Handle(HANDLE handle) : handle_(handle) {}
  ~Win32Handle() { Close(); }
  Win32Handle(const Win32Handle&) = delete;
  Win32Handle& operator=(const Win32Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  bool Close() {
    const bool closed = !ok() || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

}  // namespace brindle::files::detail
