// The AVX2 band encoder: two bands at once, one in each 128-bit lane. The unpacks and
// byte shuffles of the SSSE3 encoder work within lanes, so the same steps turn and pack
// both bands. See codec_sse2.h for when it is built.
#pragma once

#include "trilvwa/codec_ssse3.h"

#ifdef TRILVWA_CODEC_RUNTIME

namespace brindle::trilvwa::codec_detail {

// TurnRows in both lanes.
TRILVWA_TARGET("avx2,popcnt")
inline void TurnRows(const __m256i r[kBandRows], __m256i x, __m256i y,
                     __m256i v[kColumns / 2]) {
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
    v[2 * q] = _mm256_unpacklo_epi32(u[q], u[q + 4]);
    v[2 * q + 1] = _mm256_unpackhi_epi32(u[q], u[q + 4]);
  }
  const __m256i a = _mm256_unpacklo_epi8(x, y);
  const __m256i b = _mm256_unpackhi_epi8(x, y);
  const __m256i c = _mm256_unpacklo_epi8(a, b);
  const __m256i d = _mm256_unpackhi_epi8(a, b);
  v[8] = _mm256_unpacklo_epi8(c, d);
  v[9] = _mm256_unpackhi_epi8(c, d);
}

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

  TurnRows(r, x, y, band.v);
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

// The packed pieces of a pair of bands, and each band's column masks.
struct PackedPair {
  __m256i ink[kColumns / 2];
  __m256i masks;
  __m256i tailMasks;
  ColumnWords columnMask[2];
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
  const ColumnWords& columnMask = pair.columnMask[kLane];
  for (int m = 0; m < kColumns / 2; ++m) {
    const __m128i w = Lane<kLane>(pair.ink[m]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), w);
    n += std::popcount(columnMask[2 * m]);
    StoreHigh(out + n, w);
    n += std::popcount(columnMask[2 * m + 1]);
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
  pair.columnMask[0] =
      ColumnWords(_mm256_castsi256_si128(band.masks), _mm256_castsi256_si128(band.tailMasks));
  pair.columnMask[1] = ColumnWords(_mm256_extracti128_si256(band.masks, 1),
                                   _mm256_extracti128_si256(band.tailMasks, 1));
  const ColumnWords& a = pair.columnMask[0];
  const ColumnWords& b = pair.columnMask[1];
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
    pair.ink[m] = _mm256_shuffle_epi8(
        _mm256_xor_si256(band.v[m], white),
        Lanes(ControlPair(kInkCompress[a[2 * m]], kInkCompress[a[2 * m + 1]]),
              ControlPair(kInkCompress[b[2 * m]], kInkCompress[b[2 * m + 1]])));
  }
  // The first band's spill lands where the second is written afterwards.
  const int first = WriteLane<0>(pair, out);
  return first + WriteLane<1>(pair, out + first);
}

}  // namespace brindle::trilvwa::codec_detail

#endif  // TRILVWA_CODEC_RUNTIME
