#include "cashview/numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

void AppendFixed2(std::string& out, float value, std::size_t width, std::string_view decimal) {
  const double cents = std::round(std::fabs(static_cast<double>(value)) * 100.0);
  if (!(cents < 1e18)) {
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
  const auto whole = static_cast<std::uint64_t>(cents) / 100;
  const auto fraction = static_cast<unsigned>(static_cast<std::uint64_t>(cents) % 100);
  char text[32];
  std::size_t n = 0;
  if (value < 0 && cents > 0) text[n++] = '-';
  n = static_cast<std::size_t>(std::to_chars(text + n, text + sizeof text, whole).ptr - text);
  const std::size_t size = n + decimal.size() + 2;
  if (size < width) out.append(width - size, ' ');
  out.append(text, n);
  out += decimal;
  out += static_cast<char>('0' + fraction / 10);
  out += static_cast<char>('0' + fraction % 10);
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
