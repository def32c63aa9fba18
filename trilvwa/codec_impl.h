// The drawing record codec's internals: 1-bit bitmaps (160 pixels of each row) to
// drawing records and back, shared by the library's two routines and by the tests, which
// run both sets of band functions against a byte-at-a-time reading of the format.
//
// The portable band functions hold a band as three words of ink flags, one per group of
// eight byte columns (the third group has only columns 16 to 19): bit 8 * i + j of a
// group's word stands for row j of the group's column i. Taking the set bits from the
// lowest up visits the inked bytes in the record's order, column by column and top row
// first, so the loops that copy ink run once per inked byte and never test a white byte
// on its own. On x86-64 the encoder's band functions use 16-byte registers instead
// (SSE2, which every x86-64 processor has; decoding keeps the word path, see TpToBmp).
// Defining TRILVWA_CODEC_PORTABLE leaves the vector band functions out.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "trilvwa/trilvwa.h"

#if !defined(TRILVWA_CODEC_PORTABLE) && \
    (defined(__x86_64__) || defined(_M_X64)) && (defined(__SSE2__) || defined(_M_X64))
#define TRILVWA_CODEC_SSE2 1
#include <emmintrin.h>
#endif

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

// ---- Encoding ----

// Where the byte of bit q of a group's word lies from the group's first byte in the
// band's first row, for rows `stride` bytes apart.
struct NoRowOffsets {
  explicit NoRowOffsets(std::int64_t /*stride*/) {}
};

struct RowOffsets {
  explicit RowOffsets(std::int64_t stride) {
    for (int q = 0; q < 64; ++q) at[q] = (q & 7) * stride + q / 8;
  }
  std::ptrdiff_t at[64];
};

// The ink flags of the band whose first row is row0. Without kAllRows only the first
// `count` rows exist; the others count as white and are not read.
template <bool kAllRows>
inline GroupInk ReadBand(const std::uint8_t* row0, std::int64_t stride, int count) {
  std::uint64_t white0 = 0;
  std::uint64_t white1 = 0;
  // The last group's four bytes of two rows share a word: row 2p in the low half, row
  // 2p + 1 in the high half, both with their flags in bit 2p.
  std::uint64_t whitePairs = 0;
  for (int p = 0; p < kBandRows / 2; ++p) {
    std::uint64_t tails = 0;
    for (int h = 0; h < 2; ++h) {
      const int j = 2 * p + h;
      std::uint64_t a = kAllWhite;
      std::uint64_t b = kAllWhite;
      std::uint64_t c = 0xFFFFFFFFu;
      if (kAllRows || j < count) {
        const std::uint8_t* row = row0 + j * stride;
        a = LoadWord(row);
        b = LoadWord(row + 8);
        c = LoadHalfWord(row + 16);
      }
      // Row j's flags end up in bit j of every byte.
      white0 = (white0 >> 1) | WhiteBytes(a);
      white1 = (white1 >> 1) | WhiteBytes(b);
      tails |= c << (32 * h);
    }
    whitePairs |= WhiteBytes(tails) >> (7 - 2 * p);
  }
  const std::uint64_t white2 = (whitePairs & 0xFFFFFFFFu) | ((whitePairs >> 32) << 1);
  // Every row of every column has its bit among the white flags: the rest is ink.
  return {~white0, ~white1, ~white2 & 0xFFFFFFFFu};
}

// Bytes of the band's record, its length byte included: N + 1.
inline int EncodedBandSize(const GroupInk& ink) {
  const std::uint64_t columns =
      NonZeroBytes(ink[0]) | (NonZeroBytes(ink[1]) << 1) | (NonZeroBytes(ink[2]) << 2);
  return 3 + CountBits(columns) + CountBits(ink[0]) + CountBits(ink[1]) + CountBits(ink[2]) + 1;
}

// Bytes that EncodeBand may write beyond the band's length byte.
inline constexpr int kEncodeSpill = 8;

// Writes the band to out, its length byte included, and returns N + 1. The column masks
// go out a word at a time, so up to kEncodeSpill bytes behind the band may be written
// too: the caller writes what belongs there afterwards.
inline int EncodeBand(const GroupInk& ink, const std::uint8_t* row0, const RowOffsets& offsets,
               std::uint8_t* out) {
  int n = 3;
  for (int g = 0; g < kGroups; ++g) {
    const std::uint8_t columns = GatherLowFirst(NonZeroBytes(ink[g]));
    const ByteSelection& selection = kSelections[columns];
    out[g] = kReversed[columns];
    StoreWord(out + n, PackBytes(ReverseBitsInBytes(ink[g]), selection));
    n += selection.count;
  }
  std::uint8_t* o = out + n;
  for (int g = 0; g < kGroups; ++g) {
    const std::uint8_t* group = row0 + 8 * g;
    for (std::uint64_t m = ink[g]; m != 0; m &= m - 1) {
      *o++ = static_cast<std::uint8_t>(~*(group + offsets.at[std::countr_zero(m)]));
    }
  }
  n = static_cast<int>(o - out);
  out[n] = static_cast<std::uint8_t>(n);
  return n + 1;
}

// ---- Decoding ----

// A band of a record: its ink flags and where its ink bytes begin.
struct StoredBand {
  GroupInk ink;
  const std::uint8_t* inkBytes;
};

// The columns of each group of a band mask, column 8g + k in bit k of columns[g]; bits 3
// to 0 of the mask's third byte are no column and are ignored.
struct BandColumns {
  explicit BandColumns(const std::uint8_t* band)
      : columns{kReversed[band[0]], kReversed[band[1]], kReversed[band[2] & 0xF0]} {}
  int Count() const {
    return kSelections[columns[0]].count + kSelections[columns[1]].count +
           kSelections[columns[2]].count;
  }
  std::uint8_t columns[kGroups];
};

// Reads the ink flags of the band at band. Reads the column masks and one byte behind
// them, an ink byte or the band's length byte.
inline StoredBand ReadStoredBand(const std::uint8_t* band, const BandColumns& columns) {
  const std::uint8_t* masks = band + 3;
  StoredBand stored{};
  int next = 0;
  for (int g = 0; g < kGroups; ++g) {
    std::uint64_t word = 0;
    const int groupColumns = g + 1 < kGroups ? 8 : kLastGroupColumns;
    for (int k = 0; k < groupColumns; ++k) {
      const unsigned present = (columns.columns[g] >> k) & 1u;
      word |= std::uint64_t{static_cast<unsigned>(masks[next]) * present} << (8 * k);
      next += static_cast<int>(present);
    }
    stored.ink[g] = ReverseBitsInBytes(word);
  }
  stored.inkBytes = masks + next;
  return stored;
}

// Bytes from a band's start that ReadStoredBandFast reads.
inline constexpr int kFastReadBytes = 3 + 16 + 8;

// The same, reading the masks a word at a time: band must have kFastReadBytes readable.
inline StoredBand ReadStoredBandFast(const std::uint8_t* band, const BandColumns& columns) {
  const std::uint8_t* masks = band + 3;
  StoredBand stored{};
  int next = 0;
  for (int g = 0; g < kGroups; ++g) {
    const ByteSelection& selection = kSelections[columns.columns[g]];
    stored.ink[g] = ReverseBitsInBytes(SpreadBytes(LoadWord(masks + next), selection));
    next += selection.count;
  }
  stored.inkBytes = masks + next;
  return stored;
}

// The set bits of the three words; the byte sums stay below 256.
inline int InkCount(const GroupInk& ink) {
  std::uint64_t sum = 0;
  for (std::uint64_t x : ink) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    sum += (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  }
  return static_cast<int>((sum * kByteOnes) >> 56);
}

// Walks the picture part backwards from its last byte and checks that every one of the
// g1 bands lies behind offset 3 and holds what its masks declare; bands[k] receives
// band k.
inline bool ReadPicturePart(const std::uint8_t* record, std::int64_t pictureLen, int g1,
                     StoredBand* bands) {
  std::int64_t p = pictureLen - 1;
  for (int k = g1 - 1; k >= 0; --k) {
    if (p < kFirstBand) return false;
    const int length = record[p];
    const std::int64_t start = p - length;
    if (start < kFirstBand || length < 3) return false;
    const std::uint8_t* band = record + start;
    const BandColumns columns(band);
    const int nMasks = columns.Count();
    // The masks and the byte behind them lie inside the band, its length byte included.
    if (3 + nMasks > length) return false;
    bands[k] = pictureLen - start >= kFastReadBytes ? ReadStoredBandFast(band, columns)
                                                    : ReadStoredBand(band, columns);
    if (3 + nMasks + InkCount(bands[k].ink) > length) return false;
    p = start - 1;
  }
  return true;
}

// Writes the band's 8 rows of 20 bytes at rows, every byte. Returns the end of its ink.
inline const std::uint8_t* DecodeBand(const StoredBand& band, std::uint8_t* rows) {
  std::memset(rows, 0xFF, kBandBytes);
  const std::uint8_t* ink = band.inkBytes;
  for (int g = 0; g < kGroups; ++g) {
    std::uint8_t* group = rows + 8 * g;
    for (std::uint64_t m = band.ink[g]; m != 0; m &= m - 1) {
      group[kDecodedOffset[static_cast<unsigned>(std::countr_zero(m))]] =
          static_cast<std::uint8_t>(~*ink++);
    }
  }
  return ink;
}


// ---- SSE2 ----
//
// With 16-byte registers a band is turned column-major: unpack rounds leave each register
// holding two columns, a column's eight rows in one 64-bit half, row 0 in its low byte.
// The byte moves of PackBytes then work on both halves at once, since the 64-bit shifts
// never cross from one half into the other.
#ifdef TRILVWA_CODEC_SSE2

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

// Writes the band whose rows are rows[0] to rows[7] to out, its length byte included,
// and returns N + 1; up to kEncodeSpill bytes behind it may be written too, as with
// EncodeBand.
inline int EncodeBandSse2(const std::uint8_t* const rows[kBandRows], std::uint8_t* out) {
  const __m128i white = _mm_set1_epi8(-1);
  const __m128i zero = _mm_setzero_si128();
  __m128i r[kBandRows];
  __m128i tails[kBandRows];
  for (int j = 0; j < kBandRows; ++j) {
    r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j]));
    tails[j] = LoadTail(rows[j] + 16);
  }
  // Columns 16 to 19: rows 0 to 3 in x, 4 to 7 in y, one row per 32 bits.
  const __m128i x = _mm_unpacklo_epi64(_mm_unpacklo_epi32(tails[0], tails[1]),
                                       _mm_unpacklo_epi32(tails[2], tails[3]));
  const __m128i y = _mm_unpacklo_epi64(_mm_unpacklo_epi32(tails[4], tails[5]),
                                       _mm_unpacklo_epi32(tails[6], tails[7]));

  // The column masks, each row's inked bytes contributing its bit.
  __m128i masks = zero;
  for (int j = 0; j < kBandRows; ++j) {
    masks = _mm_or_si128(masks, _mm_andnot_si128(_mm_cmpeq_epi8(r[j], white),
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
  alignas(16) std::uint8_t columnMask[kColumns + 12];
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask), masks);
  _mm_store_si128(reinterpret_cast<__m128i*>(columnMask + 16), tailMasks);

  // Band mask and the column masks that are not 0.
  const unsigned inked =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(masks, zero))) & 0xFFFFu;
  const unsigned inkedTail =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tailMasks, zero))) & 0xFu;
  out[0] = kReversed[inked & 0xFFu];
  out[1] = kReversed[inked >> 8];
  out[2] = kReversed[inkedTail];
  int n = 3;
  const PackSteps& group0 = kPackSteps[inked & 0xFFu];
  const PackSteps& group1 = kPackSteps[inked >> 8];
  const __m128i packedMasks = PackPair(masks, group0, group1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), packedMasks);
  n += static_cast<int>(group0.count);
  StoreHigh(out + n, packedMasks);
  n += static_cast<int>(group1.count);
  const ByteSelection& group2 = kSelections[inkedTail];
  StoreWord(out + n, PackBytes(LoadWord(columnMask + 16) & 0xFFFFFFFFu, group2));
  n += group2.count;

  // Column-major: v[m] holds columns 2m and 2m + 1; v[8] and v[9] are columns 16 to 19.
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
  __m128i v[kColumns / 2];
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

  // Inverted, white bytes become 0: only ink is left to pack.
  for (int m = 0; m < kColumns / 2; ++m) {
    const PackSteps& lo = kInkPackSteps[columnMask[2 * m]];
    const PackSteps& hi = kInkPackSteps[columnMask[2 * m + 1]];
    const __m128i w = PackPair(_mm_xor_si128(v[m], white), lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), w);
    n += static_cast<int>(lo.count);
    StoreHigh(out + n, w);
    n += static_cast<int>(hi.count);
  }
  out[n] = static_cast<std::uint8_t>(n);
  return n + 1;
}

#endif  // TRILVWA_CODEC_SSE2

// ---- The two routines, on either set of band functions ----

inline constexpr bool kHaveSimd =
#ifdef TRILVWA_CODEC_SSE2
    true;
#else
    false;
#endif

template <bool kSimd>
std::int32_t BmpToTp(const BITMAPINFOHEADER* pInfo, const std::uint8_t* pBits,
                     const char* pszName, std::uint8_t* pOut, std::int32_t* pnPictureLen,
                     std::int32_t* pnExtraLen, std::int32_t* pnNameLen) {
  static_assert(!kSimd || kHaveSimd, "no vector band functions in this build");
  const std::int64_t height = std::llabs(std::int64_t{pInfo->biHeight});
  const std::int64_t stride = brindle::trilvwa::RowBytes(pInfo->biWidth);
  auto row = [&](std::int64_t r) { return pBits + r * stride; };

  std::int64_t first = 0;
  while (first < height && !RowHasInk(row(first))) ++first;
  std::int64_t last = height - 1;
  if (first == height) {
    first = height - 1;
    last = 0;
  } else {
    while (!RowHasInk(row(last))) --last;
  }
  if (last - first < kMinWindow) first = last - kMinWindow > 0 ? last - kMinWindow : 0;
  if (first + kMinWindow > last) last = first + kMinWindow - 1;

  const std::int64_t bands = (last - first) / kBandRows + 1;
  if (bands > kMaxBands) return brindle::trilvwa::kTooManyBands;

  // Bands wholly inside the bitmap, then at most one that it ends in, then white ones.
  const std::int64_t fullBands =
      height > first ? std::min(bands, (height - first) / kBandRows) : 0;
  const bool partialBand = fullBands < bands && first + fullBands * kBandRows < height;
  const int partialRows =
      partialBand ? static_cast<int>(height - first - fullBands * kBandRows) : 0;
  const std::int64_t readBands = fullBands + (partialBand ? 1 : 0);
  constexpr int kBlankBandSize = 4;  // no columns, N = 3

  std::int64_t pictureLen = kFirstBand;
  if (pOut == nullptr) {
    for (std::int64_t b = 0; b < fullBands; ++b) {
      pictureLen += EncodedBandSize(ReadBand<true>(row(first + b * kBandRows), stride, 0));
    }
    if (partialBand) {
      pictureLen += EncodedBandSize(
          ReadBand<false>(row(first + fullBands * kBandRows), stride, partialRows));
    }
    pictureLen += kBlankBandSize * (bands - readBands);
  } else {
    std::uint8_t spill[kMaxBandBytes + 1 + kEncodeSpill];
    std::uint8_t* out = pOut + kFirstBand;
    // The vector path finds a band's bytes through its row pointers instead.
    [[maybe_unused]] const std::conditional_t<kSimd, NoRowOffsets, RowOffsets> offsets(stride);
    for (std::int64_t b = 0; b < readBands; ++b) {
      const std::uint8_t* row0 = row(first + b * kBandRows);
      // Every later band takes at least 4 bytes and the record ends in at least two
      // more, so only the last two bands' spill could run past it.
      const bool nearEnd = b + 2 >= bands;
      std::uint8_t* target = nearEnd ? spill : out;
      int written = 0;
      if constexpr (kSimd) {
#ifdef TRILVWA_CODEC_SSE2
        static constexpr std::uint8_t kWhiteRow[kColumns] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const int count = b < fullBands ? kBandRows : partialRows;
        const std::uint8_t* rows[kBandRows];
        for (int j = 0; j < kBandRows; ++j) rows[j] = j < count ? row0 + j * stride : kWhiteRow;
        written = EncodeBandSse2(rows, target);
#endif
      } else {
        const GroupInk ink = b < fullBands ? ReadBand<true>(row0, stride, 0)
                                           : ReadBand<false>(row0, stride, partialRows);
        written = EncodeBand(ink, row0, offsets, target);
      }
      if (nearEnd) std::memcpy(out, spill, static_cast<std::size_t>(written));
      out += written;
    }
    for (std::int64_t b = readBands; b < bands; ++b) {
      out[0] = 0;
      out[1] = 0;
      out[2] = 0;
      out[3] = 3;
      out += kBlankBandSize;
    }
    pictureLen = out - pOut;
  }

  const std::size_t nameLen = pszName != nullptr ? std::strlen(pszName) : 0;
  const std::int64_t total = pictureLen + 1 + static_cast<std::int64_t>(nameLen) + 1;
  if (pOut == nullptr) return static_cast<std::int32_t>(total);

  pOut[0] = 0;
  pOut[1] = 0;
  pOut[2] = static_cast<std::uint8_t>(bands);
  std::uint8_t* out = pOut + pictureLen;
  *out++ = 0;  // no further bands
  if (nameLen > 0) std::memcpy(out, pszName, nameLen);
  out[nameLen] = 0;
  *pnPictureLen = static_cast<std::int32_t>(pictureLen);
  *pnExtraLen = 1;
  *pnNameLen = static_cast<std::int32_t>(nameLen + 1);
  return static_cast<std::int32_t>(total);
}

// Decoding has one set of band functions for every build. The vector ways tried (each
// column's ink spread by its mask in 16-byte registers, then turned back into rows; or a
// list of the ink bytes' places) came out slower than placing the few ink bytes of a
// typical band one by one; kSimd is kept so that both paths are called alike.
template <bool kSimd>
std::int32_t TpToBmp(const std::uint8_t* pRecord, std::int32_t nPictureLen,
                     const std::uint8_t* pExtra, BITMAPINFO* pInfo, std::uint8_t* pBits,
                     std::int32_t* pnRows) {
  static_assert(!kSimd || kHaveSimd, "no vector band functions in this build");
  if (nPictureLen < 2) return brindle::trilvwa::kBadPicturePart;
  const std::int32_t format = pRecord[0] | (pRecord[1] << 8);
  if (format != 0) return format;
  if (nPictureLen < kFirstBand) return brindle::trilvwa::kBadPicturePart;
  const int g1 = pRecord[2];
  StoredBand pictureBands[kMaxBands];
  if (!ReadPicturePart(pRecord, nPictureLen, g1, pictureBands)) {
    return brindle::trilvwa::kBadPicturePart;
  }
  const int g2 = pExtra[0];
  const int bands = g1 + g2;

  BITMAPINFOHEADER& header = pInfo->bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kColumns * 8;
  header.biHeight = -kBandRows * bands;
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biCompression = 0;
  header.biSizeImage = 0;
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  pInfo->bmiColors[0] = {0x00, 0x00, 0x00, 0x00};
  pInfo->bmiColors[1] = {0xFF, 0xFF, 0xFF, 0x00};
  if (pBits == nullptr) return 0;

  // The extra part runs forwards: its first band is the picture's bottom band.
  const std::uint8_t* q = pExtra + 1;
  for (int k = 0; k < g1; ++k) DecodeBand(pictureBands[k], pBits + k * kBandBytes);
  for (int k = bands - 1; k >= g1; --k) {
    q = DecodeBand(ReadStoredBand(q, BandColumns(q)), pBits + k * kBandBytes);
    ++q;  // its length byte
  }
  *pnRows = kBandRows * g1;
  return kBandBytes * bands - 1;
}

}  // namespace brindle::trilvwa::codec_detail
