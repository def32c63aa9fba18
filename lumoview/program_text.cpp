#include "lumoview/program_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/conversions.h"
#include "platform/codepage/codepage.h"

namespace brindle::lumoview {
namespace {

// Each byte's UTF-8 form in the process's code page, and which bytes stand for the
// ASCII character of the same number (those are copied in runs).
struct Table {
  std::array<std::string, 256> utf8;
  std::array<bool, 256> plain{};
  std::string crlf;
  // Every byte below 0x80 but LF is plain, as in every code page built on ASCII: runs
  // are then found eight or sixteen bytes at a time.
  bool ascii = true;
  // What each byte becomes in the text (LF: the CR LF pair), kForm bytes each so that
  // one fixed-size copy writes any of them; widest is the longest.
  static constexpr std::size_t kForm = 8;
  std::array<std::array<char, kForm>, 256> form{};
  std::array<std::uint8_t, 256> formSize{};
  std::size_t widest = 1;

  Table() {
    const codepage::CodePage& page = codepage::Current();
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      utf8[b] = page.ToUtf8(std::string_view(&byte, 1));
      plain[b] = b != '\n' && utf8[b].size() == 1 && utf8[b][0] == byte;
      if (b < 0x80 && b != '\n' && !plain[b]) ascii = false;
    }
    if (utf8['\n'] != "\n") ascii = false;
    crlf = utf8['\r'] + utf8['\n'];
    for (int b = 0; b < 256; ++b) {
      const std::string& text = b == '\n' ? crlf : utf8[b];
      std::memcpy(form[b].data(), text.data(), text.size());  // at most 4 + 4 bytes
      formSize[b] = static_cast<std::uint8_t>(text.size());
      widest = std::max(widest, text.size());
    }
  }
};

const Table& Bytes() {
  static const Table table;
  return table;
}

std::string_view Cut(std::string_view body) { return body.substr(0, body.find('\0')); }

// Whether any of the eight bytes is LF or has its top bit set.
bool StopsRun(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  const std::uint64_t lf = word ^ (kOnes * '\n');
  return ((word | ((lf - kOnes) & ~lf)) & kTops) != 0;
}

// The length of the run of plain bytes at the start of s.
std::size_t PlainRun(const Table& table, std::string_view s) {
  std::size_t n = 0;
  if (table.ascii) {
    for (std::uint64_t word; n + 8 <= s.size(); n += 8) {
      std::memcpy(&word, s.data() + n, 8);
      if (StopsRun(word)) break;
    }
  }
  while (n < s.size() && table.plain[static_cast<unsigned char>(s[n])]) ++n;
  return n;
}

constexpr std::size_t kBlock = 16;

// Room the writers need behind a text for their last fixed-size copy.
constexpr std::size_t kSlack = kBlock + Table::kForm;

// Writes what byte becomes; returns where the text goes on.
char* PutForm(const Table& table, unsigned char byte, char* out) {
  std::memcpy(out, table.form[byte].data(), Table::kForm);
  return out + table.formSize[byte];
}

#ifdef __SSE2__
// Writes the text of the first limit (1 to 16) of the sixteen bytes at in, reading up to
// sixteen more behind them, at *out, with room for sixteen bytes more than it takes.
// The bytes between LFs, zero bytes and 8-bit bytes are copied whole, the table gives
// those; the input goes on by sixteen bytes whatever they hold, so blocks do not wait
// for each other. False when the text ended: at a zero byte or at limit short of 16.
inline __attribute__((always_inline)) bool WriteBlock(const Table& table, const char* in,
                                                   unsigned limit, char** out) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  auto stops = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                                     _mm_cmpeq_epi8(block, _mm_setzero_si128()))) |
      _mm_movemask_epi8(block));
  stops |= (0xFFFFu << limit) & 0xFFFFu;
  char* to = *out;
  unsigned from = 0;
  while (stops != 0) {
    const auto at = static_cast<unsigned>(__builtin_ctz(stops));
    stops &= stops - 1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)));
    to += at - from;
    const auto byte = static_cast<unsigned char>(in[at]);
    if (at >= limit || byte == 0) {
      *out = to;
      return false;
    }
    to = PutForm(table, byte, to);
    from = at + 1;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)));
  *out = to + (kBlock - from);
  return true;
}
#endif

// The text of body, up to its first zero byte, in a code page built on ASCII, in one
// pass with nothing counted before. With inPlace the 32 bytes behind body may be read.
char* WriteAscii(const Table& table, std::string_view body, bool inPlace, char* out) {
  const char* in = body.data();
  const char* const end = in + body.size();
#ifdef __SSE2__
  for (; end - in >= static_cast<std::ptrdiff_t>(2 * kBlock); in += kBlock) {
    if (!WriteBlock(table, in, kBlock, &out)) return out;
  }
  if (inPlace) {
    for (; in < end; in += kBlock) {
      const auto limit = static_cast<unsigned>(std::min<std::ptrdiff_t>(end - in, kBlock));
      if (!WriteBlock(table, in, limit, &out)) return out;
    }
    return out;
  }
  // The rest, behind which a zero byte ends the text, goes through the same blocks.
  char rest[3 * kBlock] = {};
  std::memcpy(rest, in, static_cast<std::size_t>(end - in));
  for (const char* block = rest; WriteBlock(table, block, kBlock, &out); block += kBlock) {
  }
  return out;
#else
  (void)inPlace;
  for (; in < end; ++in) {
    const auto byte = static_cast<unsigned char>(*in);
    if (byte == 0) break;
    if (table.plain[byte]) {
      *out++ = static_cast<char>(byte);
    } else {
      out = PutForm(table, byte, out);
    }
  }
  return out;
#endif
}

// The same for any code page, a byte at a time.
char* WriteAnyPage(const Table& table, std::string_view body, char* out) {
  for (const char c : body) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    out = PutForm(table, byte, out);
  }
  return out;
}

// Whether text is ProgramText of cut when the code page is built on ASCII: 1 it is, 0 it
// is not, -1 undecided because cut holds an 8-bit byte. Sixteen bytes at a time up to the
// next LF.
int CompareAscii(std::string_view text, std::string_view cut) {
  std::size_t i = 0;
  std::size_t j = 0;
  auto line_end = [&] {
    if (text.size() - j < 2 || text[j] != '\r' || text[j + 1] != '\n') return false;
    j += 2;
    ++i;
    return true;
  };
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  while (cut.size() - i >= kBlock && text.size() - j >= kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut.data() + i));
    if (_mm_movemask_epi8(block) != 0) return -1;
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    const unsigned before = found != 0 ? static_cast<unsigned>(__builtin_ctz(found)) : kBlock;
    const __m128i theirs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + j));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, theirs)));
    const unsigned wanted = (1u << before) - 1;
    if ((same & wanted) != wanted) return 0;
    i += before;
    j += before;
    if (found != 0 && !line_end()) return 0;
  }
#endif
  while (i < cut.size()) {
    const auto byte = static_cast<unsigned char>(cut[i]);
    if ((byte & 0x80) != 0) return -1;
    if (byte == '\n') {
      if (!line_end()) return 0;
      continue;
    }
    if (j >= text.size() || static_cast<unsigned char>(text[j]) != byte) return 0;
    ++i;
    ++j;
  }
  return j == text.size() ? 1 : 0;
}

}  // namespace

std::size_t ProgramTextRoom(std::size_t bodySize) {
  return bodySize * Bytes().widest + kSlack;
}

std::size_t WriteProgramText(std::string_view body, char* out, std::size_t readableBehind) {
  const Table& table = Bytes();
  const char* const start = out;
  out = table.ascii ? WriteAscii(table, body, readableBehind >= 2 * kBlock, out)
                    : WriteAnyPage(table, body, out);
  return static_cast<std::size_t>(out - start);
}

void AppendProgramText(std::string_view body, std::string* out) {
  const std::size_t base = out->size();
  out->resize(base + ProgramTextRoom(body.size()));
  out->resize(base + WriteProgramText(body, out->data() + base));
}

std::string ProgramText(std::string_view body) {
  std::string text;
  AppendProgramText(body, &text);
  return text;
}

bool IsProgramText(std::string_view text, std::string_view body) {
  const Table& table = Bytes();
  const std::string_view cut = Cut(body);
  if (table.ascii) {
    const int same = CompareAscii(text, cut);
    if (same >= 0) return same == 1;
  }
  std::size_t j = 0;
  for (std::size_t i = 0; i < cut.size();) {
    const std::size_t run = PlainRun(table, cut.substr(i));
    if (text.size() - j < run || std::memcmp(text.data() + j, cut.data() + i, run) != 0) {
      return false;
    }
    i += run;
    j += run;
    if (i == cut.size()) break;
    const auto byte = static_cast<unsigned char>(cut[i++]);
    const std::string& form = byte == '\n' ? table.crlf : table.utf8[byte];
    if (text.substr(j, form.size()) != form) return false;
    j += form.size();
  }
  return j == text.size();
}

bool SavesAsItself(std::string_view body) {
  return !body.empty() && body.find('\0') == body.size() - 1 &&
         std::memchr(body.data(), '\r', body.size()) == nullptr;
}

std::string SavedBody(std::string_view body) {
  std::string saved(Cut(body));
  RemoveCR(saved);
  saved.push_back('\0');
  return saved;
}

}  // namespace brindle::lumoview
