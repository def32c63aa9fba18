// The fixed texts of .reg files, shared by the reader and the writer.
#pragma once

#include <string_view>

namespace brindle::regfile {

inline constexpr std::string_view kHeader4 = "REGEDIT4";
inline constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace brindle::regfile
