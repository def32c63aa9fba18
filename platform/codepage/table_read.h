// The platform's half of CodePage::Load (load_posix.cpp, load_win32.cpp): reading one
// code page's table from the system. Internal to platform/codepage.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace brindle::codepage::detail {

enum class TableRead {
  kRead,           // *defined holds the character of every byte the page defines
  kUnknown,        // the system knows no code page of that name
  kNotSingleByte,  // it does, but some character takes more than one byte
};

// upper: the page's name in upper case ("KOI8-R", "CP437", "WINDOWS-1251").
TableRead ReadTable(const std::string& upper, std::array<std::optional<char32_t>, 256>* defined);

}  // namespace brindle::codepage::detail
