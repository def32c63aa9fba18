/*
 * Converts between UTF-8, UTF-16LE and Latin-1 by way of single code points, with NextUtf8 as the
 * strict decoder and AppendCodePoint as the encoder. The UTF conversions stop at the first fault
 * and keep the output made so far, whereas Latin1Codec::FromUtf8 carries on with a question mark
 * and counts the losses. UTF-16 is built and read byte by byte, so the machine's own byte order
 * plays no part.
 */
#include "tools/reg/unicode.h"

#include <cstdint>

namespace brindle::regfile {
namespace {

// Does not check its input; callers pass no surrogates and nothing above 0x10FFFF. U+00E9 becomes
// 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void AppendCodePoint(char32_t c, std::string* out) {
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

// Decodes one UTF-8 sequence at s[*pos]; false for anything malformed, overlong or a
// surrogate.
bool NextUtf8(std::string_view s, std::size_t* pos, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must ensure that *pos is inside s.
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
  // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. *pos moves only after this
  // check, so on failure it still marks the bad sequence.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *pos += extra + 1;
  *out = c;
  return true;
}

}  // namespace

bool Utf16LeToUtf8(std::string_view utf16, std::string* utf8, std::size_t* consumed) {
  utf8->clear();
  const auto unit = [&](std::size_t i) {
    // Without the unsigned casts a negative char would be sign-extended and spoil the other byte.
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
      // D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, plus 0x10000 is U+1F600.
      AppendCodePoint(0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (low - 0xDC00)), utf8);
      i += 4;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      ok = false;
      break;
    } else {
      AppendCodePoint(u, utf8);
      i += 2;
    }
  }
  if (ok && i != utf16.size()) ok = false;  // a byte left over
  // After a fault i still stands at the start of the bad unit or pair.
  if (consumed != nullptr) *consumed = i;
  return ok;
}

// The output is cleared first, so utf8 must not view the same string.
bool Utf8ToUtf16Le(std::string_view utf8, std::string* utf16) {
  utf16->clear();
  return AppendUtf8AsUtf16Le(utf8, utf16);
}

bool AppendUtf8AsUtf16Le(std::string_view utf8, std::string* utf16) {
  // Room for the longest outcome, two bytes for each byte, written in place: the text is
  // mostly ASCII, and a unit at a time through push_back would cost more than the rest.
  const std::size_t start = utf16->size();
  // ASCII is the worst case at two bytes for one; a four-byte sequence becomes a pair, also four
  // bytes.
  utf16->resize(start + 2 * utf8.size());
  char* out = utf16->data() + start;
  auto unit = [&out](std::uint32_t u) {
    out[0] = static_cast<char>(u & 0xFF);
    out[1] = static_cast<char>(u >> 8);
    out += 2;
  };
  std::size_t pos = 0;
  bool ok = true;
  while (pos < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
      unit(lead);
      ++pos;
      continue;
    }
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      ok = false;
      break;
    }
    if (c >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, which splits into D83D and DE00.
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  // Trims the unused room, after a fault as well, so earlier contents and the clean part remain.
  utf16->resize(static_cast<std::size_t>(out - utf16->data()));
  return ok;
}

}  // namespace brindle::regfile

#include "tools/reg/regfile.h"

namespace brindle::regfile {

std::string Latin1Codec::ToUtf8(std::string_view bytes) const {
  std::string out;
  for (const char b : bytes) AppendCodePoint(static_cast<unsigned char>(b), &out);
  return out;
}

void Codec::AppendUtf16Le(std::string_view bytes, std::string* out) const {
  // Every code-page byte has a character, so this cannot fail.
  AppendUtf8AsUtf16Le(ToUtf8(bytes), out);
}

// Latin-1 bytes equal their code points, so a zero high byte completes the unit without the detour
// through UTF-8.
void Latin1Codec::AppendUtf16Le(std::string_view bytes, std::string* out) const {
  for (const char b : bytes) {
    out->push_back(b);
    out->push_back('\0');
  }
}

void Latin1Codec::AppendUtf8(std::string_view bytes, std::string* out) const {
  for (const char b : bytes) AppendCodePoint(static_cast<unsigned char>(b), out);
}

std::string Latin1Codec::FromUtf8(std::string_view utf8, std::size_t* unmappable) const {
  std::string out;
  std::size_t bad = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      // NextUtf8 left pos alone, so step over one byte to make progress. The value set next lies
      // above any code point and falls into the '?' branch; a cut-off E2 82 thus counts twice.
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
  // A '?' in the result may also come from the input; only this count tells whether anything was
  // lost.
  if (unmappable != nullptr) *unmappable = bad;
  return out;
}

}  // namespace brindle::regfile
