#include "tools/reg/unicode.h"

#include <cstdint>

namespace brindle::regfile {
namespace {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUnit(std::uint16_t unit, std::string* out) {
  out->push_back(static_cast<char>(unit & 0xFF));
  out->push_back(static_cast<char>(unit >> 8));
}

// Decodes one UTF-8 sequence at s[*pos]; false for anything malformed, overlong or a
// surrogate.
bool NextUtf8(std::string_view s, std::size_t* pos, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(*pos);
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    *out = lead;
    ++*pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (s.size() - *pos <= extra) return false;
  for (std::size_t i = 1; i <= extra; ++i) {
    const unsigned char b = byte(*pos + i);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *pos += extra + 1;
  *out = c;
  return true;
}

}  // namespace

bool Utf16LeToUtf8(std::string_view utf16, std::string* utf8, std::size_t* consumed) {
  utf8->clear();
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(utf16[i]) |
                                      (static_cast<unsigned char>(utf16[i + 1]) << 8));
  };
  std::size_t i = 0;
  bool ok = true;
  while (i + 1 < utf16.size()) {
    const std::uint16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= utf16.size()) {
        ok = false;
        break;
      }
      const std::uint16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) {
        ok = false;
        break;
      }
      AppendUtf8(0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (low - 0xDC00)), utf8);
      i += 4;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      ok = false;
      break;
    } else {
      AppendUtf8(u, utf8);
      i += 2;
    }
  }
  if (ok && i != utf16.size()) ok = false;  // a byte left over
  if (consumed != nullptr) *consumed = i;
  return ok;
}

bool Utf8ToUtf16Le(std::string_view utf8, std::string* utf16) {
  utf16->clear();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      AppendUnit(static_cast<std::uint16_t>(0xD800 + (c >> 10)), utf16);
      AppendUnit(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)), utf16);
    } else {
      AppendUnit(static_cast<std::uint16_t>(c), utf16);
    }
  }
  return true;
}

}  // namespace brindle::regfile

#include "tools/reg/regfile.h"

namespace brindle::regfile {

std::string Latin1Codec::ToUtf8(std::string_view bytes) const {
  std::string out;
  for (const char b : bytes) AppendUtf8(static_cast<unsigned char>(b), &out);
  return out;
}

std::string Latin1Codec::FromUtf8(std::string_view utf8, std::size_t* unmappable) const {
  std::string out;
  std::size_t bad = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      ++pos;
      c = 0x110000;
    }
    if (c > 0xFF) {
      ++bad;
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (unmappable != nullptr) *unmappable = bad;
  return out;
}

}  // namespace brindle::regfile
