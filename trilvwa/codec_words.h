// The drawing record codec's constants, word helpers and tables, shared by every set of
// band functions.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "trilvwa/trilvwa.h"

namespace brindle::trilvwa::codec_detail {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;

inline constexpr int kColumns = 20;              // byte columns the drawing covers: 160 pixels
inline constexpr int kBandRows = 8;              // pixel rows per band
inline constexpr int kBandBytes = kColumns * kBandRows;
inline constexpr int kGroups = 3;                // groups of eight byte columns, the last one short
inline constexpr int kLastGroupColumns = kColumns - 8 * (kGroups - 1);
inline constexpr std::int64_t kMinWindow = 144;  // rows of the smallest picture
inline constexpr int kMaxBands = 255;            // the band count is one byte
inline constexpr int kFirstBand = 3;             // format word and band count come first
inline constexpr int kMaxBandBytes = 3 + kColumns + kColumns * kBandRows;  // 183, plus N

inline constexpr std::uint64_t kByteOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kByteLow7 = 0x7F7F7F7F7F7F7F7Fu;
inline constexpr std::uint64_t kByteHigh = 0x8080808080808080u;
inline constexpr std::uint64_t kAllWhite = ~std::uint64_t{0};
// The third group's word holds row bytes 16 to 19; its four high bytes are no columns
// and are loaded as white so that they never hold ink.
inline constexpr std::uint64_t kNoColumns = 0xFFFFFFFF00000000u;

using GroupInk = std::array<std::uint64_t, kGroups>;

// Byte k of p in bits 8k to 8k + 7, whatever the machine's byte order.
inline std::uint64_t LoadWord(const std::uint8_t* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
  }
  return v;
}

inline std::uint64_t LoadHalfWord(const std::uint8_t* p) {
  std::uint32_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 4);
  } else {
    for (int k = 3; k >= 0; --k) v = (v << 8) | p[k];
  }
  return v;
}

inline void StoreWord(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (int k = 0; k < 8; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
}

// Bit 7 of every byte of x that is 0xFF, no other bit. The sums stay within their bytes.
constexpr std::uint64_t WhiteBytes(std::uint64_t x) {
  return x & ((x & kByteLow7) + kByteOnes) & kByteHigh;
}

// Bit 0 of every byte of x that is not 0, no other bit.
constexpr std::uint64_t NonZeroBytes(std::uint64_t x) {
  return ((x | ((x & kByteLow7) + kByteLow7)) & kByteHigh) >> 7;
}

// Gathers bit 0 of each byte (no other bit may be set) into one byte, byte k in bit k.
// The partial products land on distinct bits, so nothing carries.
constexpr std::uint8_t GatherLowFirst(std::uint64_t lowBits) {
  return static_cast<std::uint8_t>((lowBits * 0x0102040810204080u) >> 56);
}

// Reverses the bits of every byte: the record numbers rows from a byte's high bit down,
// the group words from the low bit up.
constexpr std::uint64_t ReverseBitsInBytes(std::uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
  x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((x & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Spelled out because the portable build has no population count instruction and the
// compiler would otherwise call a library routine.
constexpr int CountBits(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * kByteOnes) >> 56);
}

inline bool RowHasInk(const std::uint8_t* row) {
  return (LoadWord(row) & LoadWord(row + 8) & (LoadHalfWord(row + 16) | kNoColumns)) !=
         kAllWhite;
}

// Bit reversal of a byte, for the band mask's bytes.
inline constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1u) << (7 - bit);
    table[v] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

// Offset in a decoded band (rows of 20 bytes) of the byte that bit q of a group's word
// stands for, from the group's first column.
inline constexpr std::array<std::uint8_t, 64> kDecodedOffset = [] {
  std::array<std::uint8_t, 64> table{};
  for (int q = 0; q < 64; ++q) table[q] = static_cast<std::uint8_t>((q & 7) * kColumns + q / 8);
  return table;
}();

// Moving the bytes of a word that a byte of flags selects down next to each other
// (encoding the column masks) and back up (decoding them), without a loop: each selected
// byte moves down by the number of unselected bytes below it, in three steps of one, two
// and four bytes, each step moving the bytes whose distance has that bit. The steps never
// let two bytes meet.
struct ByteSelection {
  std::uint64_t step[3];    // bytes that move in each step, where they are before it
  std::uint64_t unstep[3];  // the same bytes where they are after it
  std::uint64_t low;      // the first `count` bytes
  int count;
};

inline constexpr std::array<ByteSelection, 256> kSelections = [] {
  std::array<ByteSelection, 256> table{};
  for (int flags = 0; flags < 256; ++flags) {
    ByteSelection& s = table[static_cast<std::size_t>(flags)];
    int at[8] = {};
    int distance[8] = {};
    int below = 0;
    for (int k = 0; k < 8; ++k) {
      at[k] = k;
      if ((flags >> k) & 1) {
        distance[k] = k - below;
        ++below;
      }
    }
    for (int step = 0; step < 3; ++step) {
      for (int k = 0; k < 8; ++k) {
        if (((flags >> k) & 1) && ((distance[k] >> step) & 1)) {
          s.step[step] |= std::uint64_t{0xFF} << (8 * at[k]);
          at[k] -= 1 << step;
        }
      }
    }
    for (int step = 0; step < 3; ++step) s.unstep[step] = s.step[step] >> (8 << step);
    s.count = below;
    s.low = below == 8 ? kAllWhite : (std::uint64_t{1} << (8 * below)) - 1;
  }
  return table;
}();

// The selected bytes of x, the others 0, packed into the low bytes in their order.
constexpr std::uint64_t PackBytes(std::uint64_t x, const ByteSelection& s) {
  for (int step = 0; step < 3; ++step) {
    const std::uint64_t moving = x & s.step[step];
    x = (x ^ moving) | (moving >> (8 << step));
  }
  return x;
}

// The inverse: the first s.count bytes of x spread to the selected places, the rest 0.
constexpr std::uint64_t SpreadBytes(std::uint64_t x, const ByteSelection& s) {
  x &= s.low;
  for (int step = 2; step >= 0; --step) {
    const std::uint64_t moving = x & s.unstep[step];
    x = (x ^ moving) | (moving << (8 << step));
  }
  return x;
}

}  // namespace brindle::trilvwa::codec_detail
