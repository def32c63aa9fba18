#include "platform/codepage/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/codepage/table_read.h"
#include "platform/codepage/utf8.h"

namespace brindle::codepage {
namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five bytes it leaves undefined. Every other
// byte is the Latin-1 character of the same number.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The length of the run of bytes below 0x80 at the start of s, eight at a time.
std::size_t AsciiRun(std::string_view s) {
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t n = 0;
  for (std::uint64_t word; n + 8 <= s.size(); n += 8) {
    std::memcpy(&word, s.data() + n, 8);
    if ((word & kTops) != 0) break;
  }
  while (n < s.size() && static_cast<unsigned char>(s[n]) < 0x80) ++n;
  return n;
}

}  // namespace

CodePage::CodePage(std::string name, const std::array<std::optional<char32_t>, 256>& defined)
    : name_(std::move(name)) {
  // A character claimed twice keeps its first byte; the later byte is treated as
  // undefined so that every byte still has a character of its own.
  // The characters taken so far, sorted: a few hundred, so a list serves better than a
  // hash set (every program builds its code page at start).
  std::vector<char32_t> used;
  used.reserve(512);
  const auto take = [&used](char32_t ch) {
    const auto at = std::lower_bound(used.begin(), used.end(), ch);
    if (at != used.end() && *at == ch) return false;
    used.insert(at, ch);
    return true;
  };
  std::array<bool, 256> has{};
  for (int b = 0; b < 256; ++b) {
    if (defined[b] && take(*defined[b])) {
      chars_[b] = *defined[b];
      has[b] = true;
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (has[b]) continue;
    char32_t standIn = static_cast<char32_t>(b);
    for (char32_t base = 0xF700; !take(standIn); base += 0x100) {
      standIn = base + static_cast<char32_t>(b);
    }
    chars_[b] = standIn;
  }

  ascii_ = true;
  for (int b = 0; b < 0x80; ++b) ascii_ = ascii_ && chars_[b] == static_cast<char32_t>(b);
  latin_.fill(-1);
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = chars_[b];
    utf8_size_[b] = static_cast<std::uint8_t>(utf8::Append(ch, utf8_[b].data()));
    if (ch < 0x100) {
      latin_[ch] = static_cast<std::int16_t>(b);
    } else {
      others_.emplace_back(ch, static_cast<unsigned char>(b));
    }
  }
  std::sort(others_.begin(), others_.end());

  for (int b = 0; b < 256; ++b) {
    upper_utf8_size_[b] =
        static_cast<std::uint8_t>(utf8::Append(ToUpper(chars_[b]), upper_utf8_[b].data()));
  }
}

const CodePage& CodePage::Windows1252() {
  static const CodePage page = [] {
    std::array<std::optional<char32_t>, 256> defined;
    for (int b = 0; b < 256; ++b) {
      if (b < 0x80 || b >= 0xA0) {
        defined[b] = static_cast<char32_t>(b);
      } else if (kWindows1252High[b - 0x80] != 0) {
        defined[b] = kWindows1252High[b - 0x80];
      }
    }
    return CodePage("WINDOWS-1252", defined);
  }();
  return page;
}

std::optional<unsigned char> CodePage::Encode(char32_t ch) const {
  if (ch < 0x100) {
    if (latin_[ch] < 0) return std::nullopt;
    return static_cast<unsigned char>(latin_[ch]);
  }
  const auto it = std::lower_bound(
      others_.begin(), others_.end(), ch,
      [](const std::pair<char32_t, unsigned char>& entry, char32_t key) { return entry.first < key; });
  if (it == others_.end() || it->first != ch) return std::nullopt;
  return it->second;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  AppendUtf8(bytes, &out);
  return out;
}

void CodePage::AppendUtf8(std::string_view bytes, std::string* out) const {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (ascii_) {
      const std::size_t run = AsciiRun(bytes.substr(i));
      out->append(bytes.data() + i, run);
      i += run;
      if (i == bytes.size()) break;
    }
    const auto b = static_cast<unsigned char>(bytes[i++]);
    out->append(utf8_[b].data(), utf8_size_[b]);
  }
}

std::string CodePage::FromUtf8(std::string_view utf8, std::size_t* unmappable) const {
  std::string out;
  out.reserve(utf8.size());
  std::size_t missing = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80 && latin_[lead] == lead) {
      out.push_back(static_cast<char>(lead));
      ++pos;
      continue;
    }
    const char32_t ch = utf8::Next(utf8, &pos);
    const auto byte = ch == utf8::kMalformed ? std::nullopt : Encode(ch);
    if (byte) {
      out.push_back(static_cast<char>(*byte));
    } else {
      out.push_back('?');
      ++missing;
    }
  }
  if (unmappable != nullptr) *unmappable = missing;
  return out;
}

void AppendUtf8(std::string_view bytes, std::string* out) { Current().AppendUtf8(bytes, out); }

std::string CodePage::UpperUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.append(upper_utf8_[b].data(), upper_utf8_size_[b]);
  }
  return out;
}

bool CodePage::CanEncode(std::string_view utf8) const {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t ch = utf8::Next(utf8, &pos);
    if (ch == utf8::kMalformed || !Encode(ch)) return false;
  }
  return true;
}

char32_t ToUpper(char32_t ch) {
  // Ranges where the capital lies a fixed distance below the small letter.
  struct Shift {
    char32_t first, last, down;
  };
  static constexpr Shift kShifts[] = {
      {U'a', U'z', 0x20},       {0x00E0, 0x00F6, 0x20}, {0x00F8, 0x00FE, 0x20},
      {0x03AC, 0x03AC, 0x26},   {0x03AD, 0x03AF, 0x25}, {0x03B1, 0x03C1, 0x20},
      {0x03C2, 0x03C2, 0x1F},   {0x03C3, 0x03CB, 0x20}, {0x03CC, 0x03CC, 0x40},
      {0x03CD, 0x03CE, 0x3F},   {0x0430, 0x044F, 0x20}, {0x0450, 0x045F, 0x50},
  };
  for (const Shift& s : kShifts) {
    if (ch >= s.first && ch <= s.last) return ch - s.down;
  }
  if (ch == 0x00FF) return 0x0178;
  // Ranges of capital and small letter pairs; odd tells whether the small letter of a
  // pair has the odd code.
  struct Pairs {
    char32_t first, last;
    bool odd;
  };
  static constexpr Pairs kPairs[] = {
      {0x0100, 0x012F, true},  {0x0132, 0x0137, true}, {0x0139, 0x0148, false},
      {0x014A, 0x0177, true},  {0x0179, 0x017E, false}, {0x0460, 0x0481, true},
      {0x048A, 0x04BF, true},
  };
  for (const Pairs& p : kPairs) {
    if (ch >= p.first && ch <= p.last && ((ch & 1u) != 0) == p.odd) return ch - 1;
  }
  return ch;
}

std::size_t Length(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    utf8::Next(utf8, &pos);
    ++count;
  }
  return count;
}

// The process-wide calls, on the page that each platform's Current() chooses.
std::string ToUtf8(std::string_view bytes) { return Current().ToUtf8(bytes); }

std::string FromUtf8(std::string_view utf8, std::size_t* unmappable) {
  return Current().FromUtf8(utf8, unmappable);
}

bool CanEncode(std::string_view utf8) { return Current().CanEncode(utf8); }

std::string Name() { return Current().name(); }

Result<CodePage> CodePage::Load(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Built by appending: GCC 12 at -O3 misreads "literal" + std::string as an overlapping
  // copy (-Wrestrict).
  std::string quoted = "\"";
  quoted.append(name);
  quoted.push_back('"');
  std::array<std::optional<char32_t>, 256> defined;
  switch (detail::ReadTable(upper, &defined)) {
    case detail::TableRead::kUnknown:
      return Status::Error("no code page " + quoted);
    case detail::TableRead::kNotSingleByte:
      return Status::Error(quoted + " is not a single-byte code page");
    case detail::TableRead::kRead:
      break;
  }
  return CodePage(upper, defined);
}

}  // namespace brindle::codepage
