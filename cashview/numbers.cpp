#include "cashview/numbers.h"

#include <bit>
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

namespace {

constexpr char kBlanks[] = "                ";  // 16

// "00" to "99", for writing two digits at a time.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

constexpr std::uint64_t kPowersOf10[20] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000,
                                            1000000000000000000,
                                            10000000000000000000u};

// Without a loop: amounts of mixed lengths cost no mispredicted branch. n | 1 has as
// many digits as n (a power of ten is even) and one for 0. The bit length gives the
// digit count or one more, in log10(2) ~ 1233 / 4096.
std::size_t DigitCount(std::uint64_t n) {
  const std::uint64_t m = n | 1;
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(m));
  const std::size_t t = (bits * 1233) >> 12;
  return t + 1 - (m < kPowersOf10[t] ? 1 : 0);
}

// Two digits as they lie in memory, from the table of pairs.
std::uint64_t Pair(std::uint32_t n) {
  std::uint16_t pair;
  std::memcpy(&pair, kPairs.text + 2 * n, sizeof pair);
  return pair;
}

// The eight decimal digits of n < 10^8 as they lie in memory on a little-endian machine,
// the leading zeros as blanks: pairs of pairs, put together in a register (no bytes
// stored and read back), without a loop or a branch.
std::uint64_t EightDigits(std::uint32_t n, std::size_t digits) {
  const std::uint32_t high = n / 10000;
  const std::uint32_t low = n - high * 10000;
  const std::uint64_t word = Pair(high / 100) | Pair(high % 100) << 16 | Pair(low / 100) << 32 |
                             Pair(low % 100) << 48;
  // The first 8 - digits bytes are the low ones.
  const std::uint64_t lead = (std::uint64_t{1} << (8 * (8 - digits))) - 1;
  return (word & ~lead) | (0x2020202020202020u & lead);
}

// A field of 8 to 16 bytes holding a number of up to eight digits with a one-byte
// separator, the usual list column, written straight into place with stores of fixed
// size: the field's end does not wait for the digits, and no store is read back.
// Writes 16 bytes.
char* WriteNarrowFixed2(char* at, std::uint32_t whole, std::size_t digits, std::size_t fraction,
                        bool minus, std::size_t width, char decimal) {
  std::memcpy(at, kBlanks, 16);
  // The eight digit places end where the separator goes. In a field narrower than 11
  // the first of them lie in front of it: they are blanks (the number fits), and are
  // shifted out; the zero bytes shifted in fall where the separator and decimals go.
  const std::uint64_t eight = EightDigits(whole, digits);
  if (width >= 11) {
    std::memcpy(at + width - 11, &eight, sizeof eight);
  } else {
    const std::uint64_t shifted = eight >> (8 * (11 - width));
    std::memcpy(at, &shifted, sizeof shifted);
  }
  if (minus) at[width - 4 - digits] = '-';
  at[width - 3] = decimal;
  std::memcpy(at + width - 2, kPairs.text + 2 * fraction, 2);
  return at + width;
}

// The text of a number of cents (its magnitude, and whether a minus goes in front).
char* WriteCentsText(char* at, std::uint64_t cents, bool minus, std::size_t width,
                     std::string_view decimal) {
  std::uint64_t whole = cents / 100;
  const auto fraction = static_cast<std::size_t>(cents - whole * 100);
  const std::size_t digits = DigitCount(whole);
  const std::size_t size = (minus ? 1 : 0) + digits + decimal.size() + 2;
  if constexpr (std::endian::native == std::endian::little) {
    if (size <= width && width >= 8 && width <= 16 && whole < 100000000 &&
        decimal.size() == 1) {
      return WriteNarrowFixed2(at, static_cast<std::uint32_t>(whole), digits, fraction, minus,
                               width, decimal[0]);
    }
  }
  if (size < width) {
    // Blanks in one store where the field is narrow: the bytes behind them are written
    // next, and Fixed2Size leaves room for 16.
    if (width <= sizeof kBlanks - 1) {
      std::memcpy(at, kBlanks, sizeof kBlanks - 1);
    } else {
      std::memset(at, ' ', width - size);
    }
    at += width - size;
  }
  if (minus) *at++ = '-';
  char* end = at + digits;
  char* p = end;
  for (; whole >= 100; whole /= 100) {
    p -= 2;
    std::memcpy(p, kPairs.text + 2 * (whole % 100), 2);
  }
  if (whole >= 10) {
    p -= 2;
    std::memcpy(p, kPairs.text + 2 * whole, 2);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  if (decimal.size() == 1) {
    *end++ = decimal[0];
  } else {
    for (const char c : decimal) *end++ = c;
  }
  std::memcpy(end, kPairs.text + 2 * fraction, 2);
  return end + 2;
}

}  // namespace

char* WriteFixed2(char* at, float value, std::size_t width, std::string_view decimal) {
  // The value in cents, rounded half away from zero. A float times 100 is exact in a
  // double; below 2^52 adding a half is exact too, so truncating rounds as std::round
  // would, and from 2^52 on the product is whole already.
  const double exact = std::fabs(static_cast<double>(value)) * 100.0;
  const auto cents = static_cast<std::uint64_t>(exact < 0x1p52 ? exact + 0.5 : exact);
  return WriteCentsText(at, cents, value < 0 && cents > 0, width, decimal);
}

char* WriteCents(char* at, std::int64_t cents, std::size_t width, std::string_view decimal) {
  const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents)
                                            : static_cast<std::uint64_t>(cents);
  return WriteCentsText(at, magnitude, cents < 0, width, decimal);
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
