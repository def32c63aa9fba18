// The SSSE3 band functions (with POPCNT): encoding packs each column's inked bytes with
// one byte shuffle from a table; decoding spreads each column's ink bytes by its mask
// with one shuffle and turns the columns back into rows. See codec_sse2.h for when they
// are built.
#pragma once

#include "trilvwa/codec_sse2.h"

#ifdef TRILVWA_CODEC_RUNTIME

namespace brindle::trilvwa::codec_detail {

using ShuffleBytes = std::array<std::uint8_t, 8>;

// Shuffle controls that pack the bytes that flags select (byte k in bit k) into the low
// bytes in their order; the other bytes become 0.
inline constexpr std::array<ShuffleBytes, 256> kCompress = [] {
  std::array<ShuffleBytes, 256> table{};
  for (unsigned f = 0; f < 256; ++f) {
    int n = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((f >> k) & 1u) table[f][n++] = static_cast<std::uint8_t>(k);
    }
    for (; n < 8; ++n) table[f][n] = 0x80;
  }
  return table;
}();

// The same by a column mask as the record holds it (bit 7 for the first row), for a
// column whose byte k is row k.
inline constexpr std::array<ShuffleBytes, 256> kInkCompress = [] {
  std::array<ShuffleBytes, 256> table{};
  for (unsigned m = 0; m < 256; ++m) table[m] = kCompress[kReversed[m]];
  return table;
}();

// The inverse of kInkCompress: byte j gets the next packed byte when bit 7 - j of the mask
// is set, else 0. Also spreads the column masks by a band mask byte.
inline constexpr std::array<ShuffleBytes, 256> kExpand = [] {
  std::array<ShuffleBytes, 256> table{};
  for (unsigned m = 0; m < 256; ++m) {
    int n = 0;
    for (unsigned j = 0; j < 8; ++j) {
      table[m][j] = ((m >> (7 - j)) & 1u) != 0 ? static_cast<std::uint8_t>(n++) : 0x80;
    }
  }
  return table;
}();

inline constexpr std::array<std::uint8_t, 256> kBitCount = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(std::popcount(v));
  return table;
}();

inline __m128i LoadLow(const void* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Shuffle controls a for the low half and b for the high one, b moved up to its half.
inline __m128i ControlPair(const ShuffleBytes& a, const ShuffleBytes& b) {
  return _mm_add_epi8(_mm_unpacklo_epi64(LoadLow(a.data()), LoadLow(b.data())),
                      _mm_set_epi64x(0x0808080808080808, 0));
}

// As EncodeBandSse2, packing with byte shuffles.
TRILVWA_TARGET("ssse3,popcnt")
inline int EncodeBandSsse3(const std::uint8_t* row0, std::int64_t stride, std::uint8_t* out) {
  const __m128i white = _mm_set1_epi8(-1);
  const __m128i zero = _mm_setzero_si128();
  const TurnedBand band = TurnBand(row0, stride);
  const ColumnWords columnMask(band.masks, band.tailMasks);

  const unsigned inked =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(band.masks, zero))) & 0xFFFFu;
  const unsigned inkedTail =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(band.tailMasks, zero))) & 0xFu;
  out[0] = kReversed[inked & 0xFFu];
  out[1] = kReversed[inked >> 8];
  out[2] = kReversed[inkedTail];
  int n = 3;
  const __m128i packedMasks = _mm_shuffle_epi8(
      band.masks, ControlPair(kCompress[inked & 0xFFu], kCompress[inked >> 8]));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), packedMasks);
  n += std::popcount(inked & 0xFFu);
  StoreHigh(out + n, packedMasks);
  n += std::popcount(inked >> 8);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n),
                   _mm_shuffle_epi8(band.tailMasks, LoadLow(kCompress[inkedTail].data())));
  n += std::popcount(inkedTail);

  for (int m = 0; m < kColumns / 2; ++m) {
    const unsigned lo = columnMask[2 * m];
    const unsigned hi = columnMask[2 * m + 1];
    const __m128i w = _mm_shuffle_epi8(_mm_xor_si128(band.v[m], white),
                                       ControlPair(kInkCompress[lo], kInkCompress[hi]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), w);
    n += std::popcount(lo);
    StoreHigh(out + n, w);
    n += std::popcount(hi);
  }
  out[n] = static_cast<std::uint8_t>(n);
  return n + 1;
}

// Bytes from a band's start that the vector decoders read, for a band whose length byte
// says `length`: the masks 16 and 8 at a time, each pair of columns' ink 16 at a time.
constexpr std::int64_t VectorDecodeReach(int length) {
  return std::max<std::int64_t>(3 + 16 + 8, std::int64_t{length} + 16);
}

// Stores 8 rows of 20 bytes from pairs of columns: word j of v[m] is row j of columns
// 2m and 2m + 1. Three rounds of unpacking turn the words of columns 0 to 15 into rows;
// columns 16 to 19 go out 4 bytes a row.
inline void StoreColumnPairs(const __m128i v[kColumns / 2], std::uint8_t* rows) {
  __m128i t[8];
  for (int p = 0; p < 4; ++p) {
    t[2 * p] = _mm_unpacklo_epi16(v[2 * p], v[2 * p + 1]);      // rows 0-3, 4 columns
    t[2 * p + 1] = _mm_unpackhi_epi16(v[2 * p], v[2 * p + 1]);  // rows 4-7
  }
  __m128i u[8];
  for (int h = 0; h < 2; ++h) {
    u[4 * h + 0] = _mm_unpacklo_epi32(t[4 * h + 0], t[4 * h + 2]);  // rows 0, 1
    u[4 * h + 1] = _mm_unpackhi_epi32(t[4 * h + 0], t[4 * h + 2]);  // rows 2, 3
    u[4 * h + 2] = _mm_unpacklo_epi32(t[4 * h + 1], t[4 * h + 3]);  // rows 4, 5
    u[4 * h + 3] = _mm_unpackhi_epi32(t[4 * h + 1], t[4 * h + 3]);  // rows 6, 7
  }
  for (int q = 0; q < 4; ++q) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + 2 * q * kColumns),
                     _mm_unpacklo_epi64(u[q], u[q + 4]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + (2 * q + 1) * kColumns),
                     _mm_unpackhi_epi64(u[q], u[q + 4]));
  }
  // Rows 0 to 3 of columns 16 to 19 in the 32-bit lanes of x, rows 4 to 7 in y.
  __m128i x = _mm_unpacklo_epi16(v[8], v[9]);
  __m128i y = _mm_unpackhi_epi16(v[8], v[9]);
  for (int j = 0; j < 4; ++j) {
    const std::int32_t top = _mm_cvtsi128_si32(x);
    const std::int32_t bottom = _mm_cvtsi128_si32(y);
    std::memcpy(rows + j * kColumns + 16, &top, 4);
    std::memcpy(rows + (j + 4) * kColumns + 16, &bottom, 4);
    x = _mm_srli_si128(x, 4);
    y = _mm_srli_si128(y, 4);
  }
}

// Writes the 8 rows of 20 bytes of the band at band to rows, every byte. The band's masks
// and ink must be sound, and VectorDecodeReach of its length readable from its start.
TRILVWA_TARGET("ssse3,popcnt")
inline void DecodeBandSsse3(const std::uint8_t* band, std::uint8_t* rows) {
  const unsigned b0 = band[0];
  const unsigned b1 = band[1];
  const unsigned b2 = band[2] & 0xF0u;
  const int c0 = kBitCount[b0];
  const int c01 = c0 + kBitCount[b1];
  const std::uint8_t* masks = band + 3;
  __m128i control = _mm_unpacklo_epi64(LoadLow(kExpand[b0].data()), LoadLow(kExpand[b1].data()));
  control = _mm_add_epi8(control, _mm_set_epi64x(static_cast<std::int64_t>(kByteOnes * c0), 0));
  const __m128i spreadMasks =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks)), control);
  // The column masks as words, column 8g + k in byte k of word g: taken apart in
  // registers, not through memory.
  const std::uint64_t columnWords[3] = {
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(spreadMasks)),
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(spreadMasks, spreadMasks))),
      static_cast<std::uint64_t>(
          _mm_cvtsi128_si64(_mm_shuffle_epi8(LoadLow(masks + c01), LoadLow(kExpand[b2].data()))))};

  // Each pair of columns spread by its masks, the two columns' bytes of a row side by
  // side: word j of v[m] is row j of columns 2m and 2m + 1.
  const __m128i white = _mm_set1_epi8(-1);
  const std::uint8_t* ink = masks + c01 + kBitCount[b2];
  __m128i v[kColumns / 2];
  for (int m = 0; m < kColumns / 2; ++m) {
    const std::uint64_t pair = columnWords[m / 4] >> (16 * (m % 4));
    const unsigned lo = static_cast<unsigned>(pair & 0xFFu);
    const unsigned hi = static_cast<unsigned>((pair >> 8) & 0xFFu);
    // The two columns' ink lies side by side, at most 16 bytes.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink));
    const int count = std::popcount(lo);
    ink += count + std::popcount(hi);
    const __m128i spread = _mm_unpacklo_epi8(
        LoadLow(kExpand[lo].data()),
        _mm_add_epi8(LoadLow(kExpand[hi].data()), _mm_set1_epi8(static_cast<char>(count))));
    v[m] = _mm_xor_si128(_mm_shuffle_epi8(bytes, spread), white);
  }
  StoreColumnPairs(v, rows);
}

}  // namespace brindle::trilvwa::codec_detail

#endif  // TRILVWA_CODEC_RUNTIME
