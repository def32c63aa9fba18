// The drawing record codec's portable band functions: the encoding and decoding of one
// band, for every machine. codec_encode.h and codec_decode.h build the two routines on
// them or on the vector band functions of codec_sse2.h, codec_ssse3.h and codec_avx2.h.
//
// The portable band functions hold a band as three words of ink flags, one per group of
// eight byte columns (the third group has only columns 16 to 19): bit 8 * i + j of a
// group's word stands for row j of the group's column i. Taking the set bits from the
// lowest up visits the inked bytes in the record's order, column by column and top row
// first, so the loops that copy ink run once per inked byte and never test a white byte
// on its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "trilvwa/codec_words.h"

namespace brindle::trilvwa::codec_detail {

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

// Bytes behind a band's length byte that the band functions may write: their last
// 8-byte store starts at the length byte at the latest.
inline constexpr int kEncodeSpill = 7;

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

}  // namespace brindle::trilvwa::codec_detail
