#include "cashview/numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace brindle::cashview {
std::string GeneralNumber(float value, std::string_view decimal) {
  const double v = value;
  if (v == 0 || !std::isfinite(v)) return "0";
  // Seven significant digits in scientific form: d.dddddde+X.
  char buf[32];
  const auto end =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 6).ptr;
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = sci.find('e');
  std::string digits;
  digits += sci[0];
  digits.append(sci.substr(2, e - 2));
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = v < 0 ? "-" : "";
  const int point = exponent + 1;  // digits before the separator
  if (point <= 0) {
    out += '0';
    out += decimal;
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += decimal;
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

char* WriteFixed2(char* at, float value, std::size_t width, std::string_view decimal) {
  // The value in cents, rounded half away from zero. A float times 100 is exact in a
  // double; below 2^52 adding a half is exact too, so truncating rounds as std::round
  // would, and from 2^52 on the product is whole already.
  const double exact = std::fabs(static_cast<double>(value)) * 100.0;
  const auto cents = static_cast<std::uint64_t>(exact < 0x1p52 ? exact + 0.5 : exact);
  char digits[24];  // the sign and the whole units, right to left
  char* const digitsEnd = digits + sizeof digits;
  char* p = digitsEnd;
  std::uint64_t whole = cents / 100;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (value < 0 && cents > 0) *--p = '-';
  const auto count = static_cast<std::size_t>(digitsEnd - p);
  for (std::size_t size = count + decimal.size() + 2; size < width; ++size) *at++ = ' ';
  std::memcpy(at, p, count);
  at += count;
  for (const char c : decimal) *at++ = c;
  const auto fraction = static_cast<unsigned>(cents % 100);
  *at++ = static_cast<char>('0' + fraction / 10);
  *at++ = static_cast<char>('0' + fraction % 10);
  return at;
}

void AppendFixed2(std::string& out, float value, std::size_t width, std::string_view decimal) {
  if (!(std::fabs(static_cast<double>(value)) < 1e16)) {
    // Far beyond any amount of a record (and infinities): the slow, general way.
    char wide[400];
    const auto end = std::to_chars(wide, wide + sizeof wide, static_cast<double>(value),
                                   std::chars_format::fixed, 2)
                         .ptr;
    std::string text(wide, end);
    if (const auto point = text.find('.'); point != std::string::npos)
      text.replace(point, 1, decimal);
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + Fixed2Size(width, decimal));
  const char* end = WriteFixed2(out.data() + start, value, width, decimal);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string LocaleDecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0') {
    return ".";
  }
  const std::string_view point = conv->decimal_point;
  if (point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80) return std::string(point);
  return codepage::FromUtf8(point);
}

}  // namespace brindle::cashview
