// Number texts of the money viewer: the list's fixed two-decimal columns and the general
// number text of the detail frame and the exports. The decimal separator is passed in
// (code-page bytes), so that the texts do not depend on the process's C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brindle::cashview {

// The shortest text of value with at most seven significant digits: no trailing zeros,
// no separator for whole values, never an exponent (12.5, -3, 1234.56, 1234568).
std::string GeneralNumber(float value, std::string_view decimal = ".");

// value rounded to two decimals (halves away from zero), at least one digit before the
// separator, a leading minus for negative values, no grouping, filled with blanks on the
// left to width; a longer text is not cut. Appended to out.
void AppendFixed2(std::string& out, float value, std::size_t width, std::string_view decimal = ".");

// AppendFixed2 into the bytes at at, for a value below 1e16 in magnitude (every amount a
// record can hold); returns the end. Writes at most Fixed2Size(width, decimal) bytes.
char* WriteFixed2(char* at, float value, std::size_t width, std::string_view decimal);
// The same for a whole number of cents (|cents| below 1e18): the text WriteFixed2 gives
// a value of exactly cents / 100.
char* WriteCents(char* at, std::int64_t cents, std::size_t width, std::string_view decimal);
constexpr std::size_t Fixed2Size(std::size_t width, std::string_view decimal) {
  // A sign, 16 digits, the separator and two decimals; at least 16, as blanks are
  // written 16 at a time.
  return width > 19 + decimal.size() ? width : 19 + decimal.size();
}

// The decimal separator of the user's locale (LC_NUMERIC as the program has set it), in
// the code page; "." when the locale gives none.
std::string LocaleDecimalSeparator();

}  // namespace brindle::cashview
