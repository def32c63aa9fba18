// Paths on Windows: the file system compares names without regard to case itself, and
// the current directory carries its drive.
#include "platform/files/internal_win32.h"

#include <string>

namespace brindle::files {

namespace detail {

// Turns a system error code into one line without a final full stop, so that it fits inside a
// longer message: "Access is denied.\r\n" becomes "Access is denied". A code the system has no
// text for gives "error " and its number.
std::string Reason(DWORD code) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = size != 0 && text != nullptr ? Utf8(std::string(text, size))
                                                    : "error " + std::to_string(code);
  // FormatMessageA allocated the text itself, so it must be released with LocalFree, after the
  // copy above is made.
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return reason;
}

}  // namespace detail

// "c:/data" and "/x/y" give "c:\data\x\y": slashes are turned first, so the later tests need to
// look for only one separator. If either side is empty, the other comes back without further
// trimming.
std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string left = dir;
  std::string right = name;
  for (std::string* part : {&left, &right}) {
    for (char& c : *part) {
      if (c == '/') c = kSeparator;
    }
  }
  if (left.empty()) return right;
  if (right.empty()) return left;
  while (!right.empty() && right.front() == kSeparator) right.erase(0, 1);
  if (left.back() != kSeparator) left += kSeparator;
  return left + right;
}

std::string ResolvePath(const std::string& path) { return path; }

std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD size = GetCurrentDirectoryA(sizeof buffer, buffer);
  // For a buffer that is too small the call returns the size it needs, which is above MAX_PATH
  // here; the buffer then holds no usable path.
  if (size == 0 || size > MAX_PATH) return {};
  return detail::Utf8(std::string(buffer, size));
}

Status SetCurrentDirectory(const std::string& dir) {
  // A path with a drive letter changes the current drive as well.
  if (SetCurrentDirectoryA(detail::Ansi(dir).c_str()) != 0) return {};
  return Status::Error("cannot change to the directory " + dir + ": " +
                       detail::Reason(GetLastError()));
}

std::string ProgramDirectory() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD size = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A path cut short is reported as a size equal to the one passed in, so MAX_PATH itself already
  // means truncation.
  if (size == 0 || size >= MAX_PATH) return CurrentDirectory();
  std::string path(buffer, size);
  const auto slash = path.find_last_of("\\/");
  return detail::Utf8(slash == std::string::npos ? path : path.substr(0, slash));
}

std::string DefaultPilotDirectory() { return "c:\\pilot"; }

}  // namespace brindle::files
