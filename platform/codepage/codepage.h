// The system's 8-bit code page and Unicode (UTF-8 inside the programs).
//
// Windows-1252 unless $BRINDLE_CODEPAGE names another iconv code page (read once, at
// the first call). Every byte value 0 to 255 decodes to one character and encodes back
// to the same byte; Windows-1252's five undefined bytes stand for the C1 control
// characters of the same number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::codepage {

// Code-page bytes to UTF-8. Never fails.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to code-page bytes, one byte per character. A character the code page cannot
// hold (or a malformed UTF-8 sequence) becomes '?', and *unmappable, when given, is the
// number of such characters.
std::string FromUtf8(std::string_view utf8, std::size_t* unmappable = nullptr);

// True when every character of utf8 has a byte in the code page.
bool CanEncode(std::string_view utf8);

// The name of the code page in use, for messages ("WINDOWS-1252").
std::string Name();

// Number of characters (code points) of a UTF-8 text.
std::size_t Length(std::string_view utf8);

}  // namespace brindle::codepage
