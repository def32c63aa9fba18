#include "common/conversions.h"

#include <algorithm>
#include <cstring>

namespace brindle {

std::int16_t SwapWord(const std::int16_t& w) {
  const auto u = static_cast<std::uint16_t>(w);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
}

std::int32_t SwapLong(const std::int32_t& d) {
  const auto u = static_cast<std::uint32_t>(d);
  const std::uint32_t r = (u << 24) | ((u & 0xFF00u) << 8) | ((u >> 8) & 0xFF00u) | (u >> 24);
  return static_cast<std::int32_t>(r);
}

std::int32_t SwapUInt(const std::int32_t& d) {
  unsigned char b[4];
  std::memcpy(b, &d, sizeof b);
  return static_cast<std::int32_t>((std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) |
                                   std::uint32_t{b[2]});
}

void AddCR(std::string& s) {
  const auto zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  const auto lineFeeds = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
  if (lineFeeds == 0) return;
  std::string out;
  out.reserve(s.size() + lineFeeds);
  for (char c : s) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  s = std::move(out);
}

void RemoveCR(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '\r'), s.end()); }

}  // namespace brindle
