// Byte-order and line-end conversions shared by the database viewers.
#pragma once

#include <cstdint>
#include <string>

namespace brindle {

// The two bytes exchanged. The argument is left unchanged; the swap is its own inverse
// and serves both directions (file order <-> native order).
std::int16_t SwapWord(const std::int16_t& w);

// The four bytes in reverse order, as a signed number with exactly those bits.
std::int32_t SwapLong(const std::int32_t& d);

// d holds four file bytes b0 b1 b2 b3 in memory order (b0 first in the file), as a
// plain 4-byte read puts them; the result is b0*65536 + b1*256 + b2, 0 to 16,777,215.
std::int32_t SwapUInt(const std::int32_t& d);

// Handheld text to PC text, in place: cut before the first zero character, then a
// carriage return in front of every line feed (so CR LF becomes CR CR LF).
void AddCR(std::string& s);

// PC text to handheld text, in place: every carriage return removed, wherever it stands.
void RemoveCR(std::string& s);

}  // namespace brindle
