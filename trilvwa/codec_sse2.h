// The codec's vector band functions for x86-64, and the switches that say which ones a
// build has. SSE2, which every x86-64 processor has, is always built (this file); the
// SSSE3 and AVX2 functions (codec_ssse3.h, codec_avx2.h) carry their instruction sets as
// target attributes, so that the library still runs on any x86-64 processor, and
// codec_impl.h calls them only after asking the processor (GCC and Clang; other
// compilers get the SSE2 functions only). Defining TRILVWA_CODEC_PORTABLE leaves all of
// them out.
//
// Encoding turns a band column-major: unpack rounds leave each register holding two
// columns, a column's eight rows in one 64-bit half, row 0 in its low byte. SSE2 then
// packs the inked bytes of both halves with the byte moves of PackBytes (its 64-bit
// shifts never cross from one half into the other).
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

// Column-major from rows: v[m] receives columns 2m and 2m + 1 of the 8 rows r (columns
// 0 to 15), v[8] and v[9] columns 16 to 19, from rows 0 to 3 in the 32-bit lanes of x and
// rows 4 to 7 in those of y.
inline void TurnRows(const __m128i r[kBandRows], __m128i x, __m128i y,
                     __m128i v[kColumns / 2]) {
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
    v[2 * q] = _mm_unpacklo_epi32(u[q], u[q + 4]);
    v[2 * q + 1] = _mm_unpackhi_epi32(u[q], u[q + 4]);
  }
  const __m128i a = _mm_unpacklo_epi8(x, y);
  const __m128i b = _mm_unpackhi_epi8(x, y);
  const __m128i c = _mm_unpacklo_epi8(a, b);
  const __m128i d = _mm_unpackhi_epi8(a, b);
  v[8] = _mm_unpacklo_epi8(c, d);
  v[9] = _mm_unpackhi_epi8(c, d);
}

// A band's 20 column masks as three words, column 8g + k in byte k of word g, from the
// masks of columns 0 to 15 and of 16 to 19. Reading them as bytes from a stored copy
// made the compiler store the register again for every few bytes read.
struct ColumnWords {
  ColumnWords() = default;
  ColumnWords(__m128i masks, __m128i tailMasks)
      : words{static_cast<std::uint64_t>(_mm_cvtsi128_si64(masks)),
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(masks, masks))),
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(tailMasks))} {}
  unsigned operator[](int column) const {
    return static_cast<unsigned>((words[column / 8] >> (8 * (column % 8))) & 0xFFu);
  }
  std::uint64_t words[3] = {};
};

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

  TurnRows(r, x, y, band.v);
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

}  // namespace brindle::trilvwa::codec_detail

#endif  // TRILVWA_CODEC_SSE2
