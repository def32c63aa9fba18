// The fixed texts of .reg files, shared by the reader and the writer, and the full key
// names that the command line shows too.
#pragma once

#include <string>
#include <string_view>

namespace brindle::regfile {

inline constexpr std::string_view kHeader4 = "REGEDIT4";
inline constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// A key's full name, as files and messages show it: the root, then the path below it
// ("" names the root itself).
inline std::string FullKeyName(std::string_view path) {
  std::string name(kRoot);
  if (!path.empty()) {
    name += '\\';
    name += path;
  }
  return name;
}

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace brindle::regfile
