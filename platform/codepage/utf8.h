// UTF-8 reading and writing shared by the code page sources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::codepage::utf8 {

// Returned by Next for a malformed sequence.
inline constexpr char32_t kMalformed = 0xFFFFFFFF;

// Reads the character at s[*pos] and moves *pos past it. A malformed sequence (a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a sequence
// cut short) gives kMalformed and moves past its longest valid-looking beginning, so
// that "\xE2\x82" followed by "A" is one malformed character and then 'A'.
char32_t Next(std::string_view s, std::size_t* pos);

// Appends ch in UTF-8 to out; returns the number of bytes written (1 to 4).
std::size_t Append(char32_t ch, char* out);

}  // namespace brindle::codepage::utf8
