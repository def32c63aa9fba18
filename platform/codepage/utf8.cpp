#include "platform/codepage/utf8.h"

namespace brindle::codepage::utf8 {

char32_t Next(std::string_view s, std::size_t* pos) {
  const auto lead = static_cast<unsigned char>(s[(*pos)++]);
  if (lead < 0x80) return lead;

  // The lead byte fixes the length and the range the second byte may take; the narrow
  // ranges are what rule out overlong forms, surrogates and values past U+10FFFF.
  int trail = 0;
  char32_t ch = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    ch = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    ch = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    ch = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kMalformed;
  }
  for (int i = 0; i < trail; ++i) {
    if (*pos >= s.size()) return kMalformed;
    const auto next = static_cast<unsigned char>(s[*pos]);
    if (next < low || next > high) return kMalformed;
    low = 0x80;
    high = 0xBF;
    ++*pos;
    ch = (ch << 6) | (next & 0x3Fu);
  }
  return ch;
}

std::size_t Append(char32_t ch, char* out) {
  if (ch < 0x80) {
    out[0] = static_cast<char>(ch);
    return 1;
  }
  if (ch < 0x800) {
    out[0] = static_cast<char>(0xC0 | (ch >> 6));
    out[1] = static_cast<char>(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (ch >> 12));
    out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (ch & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (ch >> 18));
  out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (ch & 0x3F));
  return 4;
}

}  // namespace brindle::codepage::utf8
