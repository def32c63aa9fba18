// The codec's vector band functions for x86-64. SSE2, which every x86-64 processor has,
// is always built; the SSSE3 and AVX2 functions carry their instruction sets as target
// attributes, so that the library still runs on any x86-64 processor, and codec_impl.h
// calls them only after asking the processor (GCC and Clang; other compilers get the
// SSE2 functions only). Defining TRILVWA_CODEC_PORTABLE leaves all of them out.
//
// Encoding turns a band column-major: unpack rounds leave each register holding two
// columns, a column's eight rows in one 64-bit half, row 0 in its low byte. SSE2 then
// packs the inked bytes of both halves with the byte moves of PackBytes (its 64-bit
// shifts never cross from one half into the other); SSSE3 and AVX2 pack them with one
// byte shuffle from a table. Decoding (SSSE3 and AVX2) spreads each column's ink bytes by
// its mask with one shuffle, and turns the columns back into rows.
#pragma once

#include "trilvwa/codec_bands.h"

#if !defined(TRILVWA_CODEC_PORTABLE) && (defined(__x86_64__) || defined(_M_X64))
#define TRILVWA_CODEC_SSE2 1
#include <immintrin.h>
#if defined(__GNUC__)
#define TRILVWA_CODEC_RUNTIME 1
#define TRILVWA_TARGET(features) __attribute__((target(features)))
#endif
#endif

#ifdef TRILVWA_CODEC_SSE2

namespace brindle::trilvwa::codec_detail {

// The step masks of the columns a and b, a in the low half.
inline __m128i StepPair(const std::uint64_t* a, const std::uint64_t* b) {
  return _mm_castpd_si128(_mm_loadh_pd(
      _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
      reinterpret_cast<const double*>(b)));
}

// What PackPair needs of a ByteSelection, in half the room: the tables stay small enough
// to share the first-level cache with the picture.
struct PackSteps {
  std::uint64_t step[3];
  std::int64_t count;
};
static_assert(sizeof(PackSteps) == 32);

constexpr PackSteps ToPackSteps(const ByteSelection& s) {
  return {{s.step[0], s.step[1], s.step[2]}, s.count};
}

// By the flags of the selected bytes, byte k in bit k.
inline constexpr std::array<PackSteps, 256> kPackSteps = [] {
  std::array<PackSteps, 256> table{};
  for (std::size_t m = 0; m < 256; ++m) table[m] = ToPackSteps(kSelections[m]);
  return table;
}();

// By a column mask as the record holds it (bit 7 for the first row): the bytes of the
// rows that hold ink, in a column word whose byte k is row k.
inline constexpr std::array<PackSteps, 256> kInkPackSteps = [] {
  std::array<PackSteps, 256> table{};
  for (std::size_t m = 0; m < 256; ++m) table[m] = ToPackSteps(kSelections[kReversed[m]]);
  return table;
}();

// PackBytes on both halves of w: lo selects in the low half, hi in the high one.
inline __m128i PackPair(__m128i w, const PackSteps& lo, const PackSteps& hi) {
  __m128i moving = _mm_and_si128(w, StepPair(&lo.step[0], &hi.step[0]));
  w = _mm_or_si128(_mm_xor_si128(w, moving), _mm_srli_epi64(moving, 8));
  moving = _mm_and_si128(w, StepPair(&lo.step[1], &hi.step[1]));
  w = _mm_or_si128(_mm_xor_si128(w, moving), _mm_srli_epi64(moving, 16));
  moving = _mm_and_si128(w, StepPair(&lo.step[2], &hi.step[2]));
  return _mm_or_si128(_mm_xor_si128(w, moving), _mm_srli_epi64(moving, 32));
}

inline __m128i LoadTail(const std::uint8_t* p) {
  std::int32_t v = 0;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// movhps: one store, no alignment asked.
inline void StoreHigh(std::uint8_t* p, __m128i x) {
  _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(x));
}

// A band turned column-major, with its column masks.
struct TurnedBand {
  __m128i v[kColumns / 2];  // columns 2m and 2m + 1; v[8] and v[9] are columns 16 to 19
  __m128i masks;            // column masks of columns 0 to 15, as the record holds them
  __m128i tailMasks;        // of columns 16 to 19 in the low four bytes, the rest 0
};

inline TurnedBand TurnBand(const std::uint8_t* row0, std::int64_t stride) {
  const __m128i white = _mm_set1_epi8(-1);
  __m128i r[kBandRows];
  __m128i tails[kBandRows];
  for (int j = 0; j < kBandRows; ++j) {
    r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + j * stride));
    tails[j] = LoadTail(row0 + j * stride + 16);
  }
  // Columns 16 to 19: rows 0 to 3 in x, 4 to 7 in y, one row per 32 bits.
  const __m128i x = _mm_unpacklo_epi64(_mm_unpacklo_epi32(tails[0], tails[1]),
                                       _mm_unpacklo_epi32(tails[2], tails[3]));
  const __m128i y = _mm_unpacklo_epi64(_mm_unpacklo_epi32(tails[4], tails[5]),
                                       _mm_unpacklo_epi32(tails[6], tails[7]));

  TurnedBand band;
  // The column masks, each row's inked bytes contributing its bit.
  band.masks = _mm_setzero_si128();
  for (int j = 0; j < kBandRows; ++j) {
    band.masks = _mm_or_si128(
        band.masks, _mm_andnot_si128(_mm_cmpeq_epi8(r[j], white),
                                     _mm_set1_epi8(static_cast<char>(0x80 >> j))));
  }
  __m128i tailMasks = _mm_or_si128(
      _mm_andnot_si128(_mm_cmpeq_epi8(x, white),
                       _mm_set_epi32(0x10101010, 0x20202020, 0x40404040,
                                     static_cast<int>(0x80808080u))),
      _mm_andnot_si128(_mm_cmpeq_epi8(y, white),
                       _mm_set_epi32(0x01010101, 0x02020202, 0x04040404, 0x08080808)));
  tailMasks = _mm_or_si128(tailMasks, _mm_srli_si128(tailMasks, 8));
  tailMasks = _mm_or_si128(tailMasks, _mm_srli_si128(tailMasks, 4));
  band.tailMasks = _mm_and_si128(tailMasks, _mm_cvtsi32_si128(-1));

  __m128i t[8];
  for (int p = 0; p < 4; ++p) {
    t[2 * p] = _mm_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    t[2 * p + 1] = _mm_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  __m128i u[8];
  for (int h = 0; h < 2; ++h) {
    u[4 * h + 0] = _mm_unpacklo_epi16(t[4 * h + 0], t[4 * h + 2]);
    u[4 * h + 1] = _mm_unpackhi_epi16(t[4 * h + 0], t[4 * h + 2]);
    u[4 * h + 2] = _mm_unpacklo_epi16(t[4 * h + 1], t[4 * h + 3]);
    u[4 * h + 3] = _mm_unpackhi_epi16(t[4 * h + 1], t[4 * h + 3]);
  }
  for (int q = 0; q < 4; ++q) {
    band.v[2 * q] = _mm_unpacklo_epi32(u[q], u[q + 4]);
    band.v[2 * q + 1] = _mm_unpackhi_epi32(u[q], u[q + 4]);
  }
  const __m128i a = _mm_unpacklo_epi8(x, y);
  const __m128i b = _mm_unpackhi_epi8(x, y);
  const __m128i c = _mm_unpacklo_epi8(a, b);
  const __m128i d = _mm_unpackhi_epi8(a, b);
  band.v[8] = _mm_unpacklo_epi8(c, d);
  band.v[9] = _mm_unpackhi_epi8(c, d);
  return band;
}

// Writes the band whose 8 rows start at row0, `stride` bytes apart, to out, its length
// byte included,
// and returns N + 1; up to kEncodeSpill bytes behind it may be written too, as with
// EncodeBand.
inline int EncodeBandSse2(const std::uint8_t* row0, std::int64_t stride, std::uint8_t* out) {
  const __m128i white = _mm_set1_epi8(-1);
  const __m128i zero = _mm_setzero_si128();
  const TurnedBand band = TurnBand(row0, stride);
  alignas(16) std::uint8_t columnMask[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask), band.masks);
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask + 16), band.tailMasks);

  // Band mask and the column masks that are not 0.
  const unsigned inked =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(band.masks, zero))) & 0xFFFFu;
  const unsigned inkedTail =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(band.tailMasks, zero))) & 0xFu;
  out[0] = kReversed[inked & 0xFFu];
  out[1] = kReversed[inked >> 8];
  out[2] = kReversed[inkedTail];
  int n = 3;
  const PackSteps& group0 = kPackSteps[inked & 0xFFu];
  const PackSteps& group1 = kPackSteps[inked >> 8];
  const __m128i packedMasks = PackPair(band.masks, group0, group1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), packedMasks);
  n += static_cast<int>(group0.count);
  StoreHigh(out + n, packedMasks);
  n += static_cast<int>(group1.count);
  const ByteSelection& group2 = kSelections[inkedTail];
  StoreWord(out + n, PackBytes(LoadWord(columnMask + 16), group2));
  n += group2.count;

  // Inverted, white bytes become 0: only ink is left to pack.
  for (int m = 0; m < kColumns / 2; ++m) {
    const PackSteps& lo = kInkPackSteps[columnMask[2 * m]];
    const PackSteps& hi = kInkPackSteps[columnMask[2 * m + 1]];
    const __m128i w = PackPair(_mm_xor_si128(band.v[m], white), lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), w);
    n += static_cast<int>(lo.count);
    StoreHigh(out + n, w);
    n += static_cast<int>(hi.count);
  }
  out[n] = static_cast<std::uint8_t>(n);
  return n + 1;
}

// ---- SSSE3 ----
#ifdef TRILVWA_CODEC_RUNTIME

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
  alignas(16) std::uint8_t columnMask[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask), band.masks);
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask + 16), band.tailMasks);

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

// Stores 8 rows of 20 bytes: rows 0 to 7 of columns 0 to 15 in r, columns 16 to 19 of
// rows 0 to 3 in the 32-bit lanes of x and of rows 4 to 7 in y.
inline void StoreRows(const __m128i r[kBandRows], __m128i x, __m128i y, std::uint8_t* rows) {
  for (int j = 0; j < kBandRows; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + j * kColumns), r[j]);
  }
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
  alignas(16) std::uint8_t columnMask[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask),
                  _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks)),
                                   control));
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask + 16),
                  _mm_shuffle_epi8(LoadLow(masks + c01), LoadLow(kExpand[b2].data())));

  // Each pair of columns spread by its masks, the two columns' bytes of a row side by
  // side: word j of v[m] is row j of columns 2m and 2m + 1.
  const __m128i white = _mm_set1_epi8(-1);
  const std::uint8_t* ink = masks + c01 + kBitCount[b2];
  __m128i v[kColumns / 2];
  for (int m = 0; m < kColumns / 2; ++m) {
    const unsigned lo = columnMask[2 * m];
    const unsigned hi = columnMask[2 * m + 1];
    // The two columns' ink lies side by side, at most 16 bytes.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink));
    const int count = std::popcount(lo);
    ink += count + std::popcount(hi);
    const __m128i spread = _mm_unpacklo_epi8(
        LoadLow(kExpand[lo].data()),
        _mm_add_epi8(LoadLow(kExpand[hi].data()), _mm_set1_epi8(static_cast<char>(count))));
    v[m] = _mm_xor_si128(_mm_shuffle_epi8(bytes, spread), white);
  }
  // Words to rows: three rounds of unpacking.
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
  __m128i r[kBandRows];
  for (int q = 0; q < 4; ++q) {
    r[2 * q] = _mm_unpacklo_epi64(u[q], u[q + 4]);
    r[2 * q + 1] = _mm_unpackhi_epi64(u[q], u[q + 4]);
  }
  StoreRows(r, _mm_unpacklo_epi16(v[8], v[9]), _mm_unpackhi_epi16(v[8], v[9]), rows);
}

// ---- AVX2 ----
//
// Two bands at once, one in each 128-bit lane: the unpacks and byte shuffles of the SSSE3
// encoder work within lanes, so the same steps turn and pack both bands.

// A pair of bands turned column-major, as TurnedBand, the first band in the low lanes.
struct TurnedPair {
  __m256i v[kColumns / 2];
  __m256i masks;
  __m256i tailMasks;
};

TRILVWA_TARGET("avx2,popcnt")
inline __m256i Lanes(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

TRILVWA_TARGET("avx2,popcnt")
inline TurnedPair TurnBandPair(const std::uint8_t* rowA, const std::uint8_t* rowB,
                               std::int64_t stride) {
  const __m256i white = _mm256_set1_epi8(-1);
  __m256i r[kBandRows];
  __m256i tails[kBandRows];
  for (int j = 0; j < kBandRows; ++j) {
    const std::uint8_t* a = rowA + j * stride;
    const std::uint8_t* b = rowB + j * stride;
    r[j] = Lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    tails[j] = Lanes(LoadTail(a + 16), LoadTail(b + 16));
  }
  const __m256i x = _mm256_unpacklo_epi64(_mm256_unpacklo_epi32(tails[0], tails[1]),
                                          _mm256_unpacklo_epi32(tails[2], tails[3]));
  const __m256i y = _mm256_unpacklo_epi64(_mm256_unpacklo_epi32(tails[4], tails[5]),
                                          _mm256_unpacklo_epi32(tails[6], tails[7]));
  TurnedPair band;
  band.masks = _mm256_setzero_si256();
  for (int j = 0; j < kBandRows; ++j) {
    band.masks = _mm256_or_si256(
        band.masks, _mm256_andnot_si256(_mm256_cmpeq_epi8(r[j], white),
                                        _mm256_set1_epi8(static_cast<char>(0x80 >> j))));
  }
  const int top = static_cast<int>(0x80808080u);
  __m256i tailMasks = _mm256_or_si256(
      _mm256_andnot_si256(_mm256_cmpeq_epi8(x, white),
                          _mm256_set_epi32(0x10101010, 0x20202020, 0x40404040, top,
                                           0x10101010, 0x20202020, 0x40404040, top)),
      _mm256_andnot_si256(_mm256_cmpeq_epi8(y, white),
                          _mm256_set_epi32(0x01010101, 0x02020202, 0x04040404, 0x08080808,
                                           0x01010101, 0x02020202, 0x04040404, 0x08080808)));
  tailMasks = _mm256_or_si256(tailMasks, _mm256_srli_si256(tailMasks, 8));
  tailMasks = _mm256_or_si256(tailMasks, _mm256_srli_si256(tailMasks, 4));
  band.tailMasks = _mm256_and_si256(tailMasks, _mm256_set_epi32(0, 0, 0, -1, 0, 0, 0, -1));

  __m256i t[8];
  for (int p = 0; p < 4; ++p) {
    t[2 * p] = _mm256_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
    t[2 * p + 1] = _mm256_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
  }
  __m256i u[8];
  for (int h = 0; h < 2; ++h) {
    u[4 * h + 0] = _mm256_unpacklo_epi16(t[4 * h + 0], t[4 * h + 2]);
    u[4 * h + 1] = _mm256_unpackhi_epi16(t[4 * h + 0], t[4 * h + 2]);
    u[4 * h + 2] = _mm256_unpacklo_epi16(t[4 * h + 1], t[4 * h + 3]);
    u[4 * h + 3] = _mm256_unpackhi_epi16(t[4 * h + 1], t[4 * h + 3]);
  }
  for (int q = 0; q < 4; ++q) {
    band.v[2 * q] = _mm256_unpacklo_epi32(u[q], u[q + 4]);
    band.v[2 * q + 1] = _mm256_unpackhi_epi32(u[q], u[q + 4]);
  }
  const __m256i a = _mm256_unpacklo_epi8(x, y);
  const __m256i b = _mm256_unpackhi_epi8(x, y);
  const __m256i c = _mm256_unpacklo_epi8(a, b);
  const __m256i d = _mm256_unpackhi_epi8(a, b);
  band.v[8] = _mm256_unpacklo_epi8(c, d);
  band.v[9] = _mm256_unpackhi_epi8(c, d);
  return band;
}

// One lane of a register of a pair of bands.
template <int kLane>
TRILVWA_TARGET("avx2,popcnt")
inline __m128i Lane(__m256i x) {
  if constexpr (kLane == 0) {
    return _mm256_castsi256_si128(x);
  } else {
    return _mm256_extracti128_si256(x, 1);
  }
}

// The packed pieces of a pair of bands; columnMask holds the first band's column masks
// at 0 (columns 0 to 15) and 32 (16 to 19), the second band's at 16 and 48.
struct PackedPair {
  __m256i ink[kColumns / 2];
  __m256i masks;
  __m256i tailMasks;
  alignas(32) std::uint8_t columnMask[64];
  unsigned inked;      // bit k: column k of the first band, 16 + k of the second
  unsigned inkedTail;  // bits 0 to 3: columns 16 to 19 of the first band, 16 to 19 of the second
};

// Writes lane kLane's band to out as EncodeBandSse2 does, and returns N + 1.
template <int kLane>
TRILVWA_TARGET("avx2,popcnt")
inline int WriteLane(const PackedPair& pair, std::uint8_t* out) {
  const unsigned inked = (pair.inked >> (16 * kLane)) & 0xFFFFu;
  const unsigned inkedTail = (pair.inkedTail >> (16 * kLane)) & 0xFu;
  out[0] = kReversed[inked & 0xFFu];
  out[1] = kReversed[inked >> 8];
  out[2] = kReversed[inkedTail];
  int n = 3;
  const __m128i masks = Lane<kLane>(pair.masks);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), masks);
  n += std::popcount(inked & 0xFFu);
  StoreHigh(out + n, masks);
  n += std::popcount(inked >> 8);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), Lane<kLane>(pair.tailMasks));
  n += std::popcount(inkedTail);
  const std::uint8_t* head = pair.columnMask + 16 * kLane;
  const std::uint8_t* tail = pair.columnMask + 32 + 16 * kLane;
  for (int m = 0; m < kColumns / 2; ++m) {
    const std::uint8_t* at = m < 8 ? head + 2 * m : tail + 2 * (m - 8);
    const __m128i w = Lane<kLane>(pair.ink[m]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), w);
    n += std::popcount(at[0]);
    StoreHigh(out + n, w);
    n += std::popcount(at[1]);
  }
  out[n] = static_cast<std::uint8_t>(n);
  return n + 1;
}

// Writes the band at rowA and then the one at rowB to out, their length bytes included,
// and returns the bytes of both; up to kEncodeSpill bytes behind them may be written too.
TRILVWA_TARGET("avx2,popcnt")
inline int EncodeBandPairAvx2(const std::uint8_t* rowA, const std::uint8_t* rowB,
                              std::int64_t stride, std::uint8_t* out) {
  const __m256i white = _mm256_set1_epi8(-1);
  const __m256i zero = _mm256_setzero_si256();
  const TurnedPair band = TurnBandPair(rowA, rowB, stride);
  PackedPair pair;
  _mm256_store_si256(reinterpret_cast<__m256i*>(pair.columnMask), band.masks);
  _mm256_store_si256(reinterpret_cast<__m256i*>(pair.columnMask + 32), band.tailMasks);
  pair.inked = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(band.masks, zero)));
  pair.inkedTail =
      ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(band.tailMasks, zero))) &
      0x000F000Fu;
  const unsigned inked = pair.inked;
  pair.masks = _mm256_shuffle_epi8(
      band.masks,
      Lanes(ControlPair(kCompress[inked & 0xFFu], kCompress[(inked >> 8) & 0xFFu]),
            ControlPair(kCompress[(inked >> 16) & 0xFFu], kCompress[inked >> 24])));
  pair.tailMasks = _mm256_shuffle_epi8(
      band.tailMasks, Lanes(LoadLow(kCompress[pair.inkedTail & 0xFu].data()),
                            LoadLow(kCompress[pair.inkedTail >> 16].data())));
  for (int m = 0; m < kColumns / 2; ++m) {
    const std::uint8_t* a = m < 8 ? pair.columnMask + 2 * m : pair.columnMask + 32 + 2 * (m - 8);
    const std::uint8_t* b = a + 16;
    pair.ink[m] = _mm256_shuffle_epi8(
        _mm256_xor_si256(band.v[m], white),
        Lanes(ControlPair(kInkCompress[a[0]], kInkCompress[a[1]]),
              ControlPair(kInkCompress[b[0]], kInkCompress[b[1]])));
  }
  // The first band's spill lands where the second is written afterwards.
  const int first = WriteLane<0>(pair, out);
  return first + WriteLane<1>(pair, out + first);
}

#endif  // TRILVWA_CODEC_RUNTIME

}  // namespace brindle::trilvwa::codec_detail

#endif  // TRILVWA_CODEC_SSE2
