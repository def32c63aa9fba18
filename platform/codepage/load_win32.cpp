// Code pages other than the built-in one, read from the system's tables once
// (MultiByteToWideChar) into a table.

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/codepage/table_read.h"

namespace brindle::codepage {
namespace {

// The number after prefix when name is prefix and decimal digits, otherwise 0.
UINT NumberAfter(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  UINT number = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 100000) return 0;
    number = number * 10 + static_cast<UINT>(name[i] - '0');
  }
  return number;
}

// The system's number of a code page named as iconv names it ("CP437", "ISO-8859-15",
// "KOI8-R", "WINDOWS-1251"), or 0.
UINT CodePageNumber(const std::string& upper) {
  struct Named {
    const char* name;
    UINT number;
  };
  static constexpr Named kNamed[] = {
      {"KOI8-R", 20866},  {"KOI8-U", 21866},    {"US-ASCII", 20127}, {"ASCII", 20127},
      {"MACINTOSH", 10000}, {"UTF-7", 65000},   {"UTF-8", 65001},    {"UTF-16", 1200},
      {"UTF-16LE", 1200}, {"UTF-16BE", 1201},   {"UTF-32", 12000},   {"UTF-32LE", 12000},
      {"UTF-32BE", 12001}, {"SHIFT_JIS", 932},  {"EUC-JP", 20932},   {"GBK", 936},
      {"BIG5", 950},      {"EUC-KR", 949},
  };
  for (const Named& named : kNamed) {
    if (upper == named.name) return named.number;
  }
  for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
    if (const UINT part = NumberAfter(upper, prefix); part >= 1 && part <= 16) {
      return 28590 + part;
    }
  }
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM", "MS-", ""}) {
    if (const UINT number = NumberAfter(upper, prefix); number != 0) return number;
  }
  return 0;
}

// Unicode's own encodings, which the byte-oriented tables do not describe.
bool IsWideEncoding(UINT number) {
  return number == 1200 || number == 1201 || number == 12000 || number == 12001;
}

}  // namespace

namespace detail {

TableRead ReadTable(const std::string& upper, std::array<std::optional<char32_t>, 256>* defined) {
  const UINT number = CodePageNumber(upper);
  CPINFO info{};
  const bool known = number != 0 && (IsWideEncoding(number) || GetCPInfo(number, &info) != 0);
  if (!known) return TableRead::kUnknown;
  if (IsWideEncoding(number) || info.MaxCharSize != 1) return TableRead::kNotSingleByte;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide[2] = {};
    const int count = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
    // A byte the table leaves undefined fails; one that needs a surrogate pair has no
    // single character.
    if (count == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) (*defined)[b] = wide[0];
  }
  return TableRead::kRead;
}

}  // namespace detail

}  // namespace brindle::codepage
