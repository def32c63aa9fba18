// The system's 8-bit code page and Unicode (UTF-8 inside the programs).
//
// Windows-1252 unless $BRINDLE_CODEPAGE names another iconv code page (read once, at
// the first call). On Windows it is the system's ANSI code page (GetACP), the one the
// ANSI calls use, and $BRINDLE_CODEPAGE is not read. Every byte value 0 to 255 decodes to one character and encodes back
// to the same byte; Windows-1252's five undefined bytes stand for the C1 control
// characters of the same number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/status.h"

namespace brindle::codepage {

// Code-page bytes to UTF-8. Never fails.
std::string ToUtf8(std::string_view bytes);
// The same, appended to *out.
void AppendUtf8(std::string_view bytes, std::string* out);

// UTF-8 to code-page bytes, one byte per character. A character the code page cannot
// hold (or a malformed UTF-8 sequence) becomes '?', and *unmappable, when given, is the
// number of such characters.
std::string FromUtf8(std::string_view utf8, std::size_t* unmappable = nullptr);

// True when every character of utf8 has a byte in the code page.
bool CanEncode(std::string_view utf8);

// The name of the code page in use, for messages ("WINDOWS-1252").
std::string Name();

// The capital of a letter, for comparing names without regard to case: Latin (Basic,
// Latin-1 Supplement, Extended-A), Greek and Cyrillic small letters map to their capital;
// every other character, and a letter whose capital is two characters (U+00DF) or would
// change its meaning in a comparison (dotless and dotted i, long s, micro sign), maps to
// itself. A fixed table, independent of the locale, because the hive keeps names folded
// with it.
char32_t ToUpper(char32_t ch);

// Number of characters (code points) of a UTF-8 text. Each malformed sequence counts
// as one character, as FromUtf8 turns it into one '?'.
std::size_t Length(std::string_view utf8);

// One 8-bit code page: a character for each of the 256 byte values, no two alike.
// A byte that the code page leaves undefined stands for U+0000 + the byte (the C1
// control of the same number for 0x80..0x9F) or, when the code page already uses that
// character, for the private-use character U+F700 + the byte. Immutable; safe to share
// between threads.
class CodePage {
 public:
  // Windows-1252 from the built-in table.
  static const CodePage& Windows1252();

  // A single-byte code page known to iconv by name ("CP437", "ISO-8859-15"). Fails with
  // one line when iconv does not know the name or the code page is not one byte per
  // character.
  static Result<CodePage> Load(std::string_view name);

  std::string ToUtf8(std::string_view bytes) const;
  // As ToUtf8, appended to *out: for output built piece by piece in one buffer.
  void AppendUtf8(std::string_view bytes, std::string* out) const;
  std::string FromUtf8(std::string_view utf8, std::size_t* unmappable = nullptr) const;
  bool CanEncode(std::string_view utf8) const;

  // The character a byte stands for, and the byte that holds a character.
  char32_t Decode(unsigned char byte) const { return chars_[byte]; }
  std::optional<unsigned char> Encode(char32_t ch) const;

  // The text in UTF-8 with every letter in capitals (ToUpper): equal for two texts that
  // differ only in case, and ordered bytewise as Unicode orders the capitals.
  std::string UpperUtf8(std::string_view bytes) const;

  // Upper-case name ("WINDOWS-1252", "CP437").
  const std::string& name() const { return name_; }

 private:
  // defined[b] is the character of byte b, or nothing when the code page has none.
  CodePage(std::string name, const std::array<std::optional<char32_t>, 256>& defined);

  std::string name_;
  // Every byte below 0x80 stands for the ASCII character of its number, as in most code
  // pages: such text is copied in runs.
  bool ascii_ = false;
  std::array<char32_t, 256> chars_{};
  std::array<std::array<char, 4>, 256> utf8_{};  // each byte's UTF-8 form
  std::array<std::uint8_t, 256> utf8_size_{};
  std::array<std::int16_t, 256> latin_{};  // byte of U+0000..U+00FF, -1 for none
  std::vector<std::pair<char32_t, unsigned char>> others_;  // sorted by character
  std::array<std::array<char, 4>, 256> upper_utf8_{};  // UTF-8 of each byte's capital
  std::array<std::uint8_t, 256> upper_utf8_size_{};
};

// The code page of this process: $BRINDLE_CODEPAGE, read at the first call; unset or
// empty means Windows-1252. A name that cannot be used gives Windows-1252 and one line
// on standard error, once per process: BRINDLE_CODEPAGE is then set to WINDOWS-1252, so
// that every later reader (a shared library's own copy of this code, a child process)
// uses the same page without repeating the line.
const CodePage& Current();

// What Current() chooses, read from the environment now, the reason for falling back
// said as Current() says it (so a library's own copy, such as the hive's, never
// swallows it). Programs read Current() before opening the hive, so that the line comes
// before any hive error that follows from the code page.
CodePage FromEnvironment();
// The same without a word: the page named, or the failure that makes the others fall
// back to Windows-1252 ("BRINDLE_CODEPAGE: ...; using WINDOWS-1252").
Result<CodePage> EnvironmentPage();

}  // namespace brindle::codepage
