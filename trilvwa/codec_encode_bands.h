// The encoder's band loop on any path: each band of the window through the path's band
// function, the vector paths' loops compiled for their instruction sets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "trilvwa/codec_bands.h"
#include "trilvwa/codec_paths.h"

namespace brindle::trilvwa::codec_detail {

// Writes the band whose rows start at row0 to out with path P's band function (up to
// kEncodeSpill bytes behind it too) and returns N + 1. `count` rows exist, the others
// count as white and are not read.
template <Path P>
TRILVWA_ALWAYS_INLINE int EncodeOneBand(const std::uint8_t* row0, std::int64_t stride, int count,
                                        [[maybe_unused]] const RowOffsets* offsets,
                                        std::uint8_t* out) {
  if constexpr (P == Path::kPortable) {
    const GroupInk ink = count == kBandRows ? ReadBand<true>(row0, stride, 0)
                                            : ReadBand<false>(row0, stride, count);
    return EncodeBand(ink, row0, *offsets, out);
  } else {
    // The vector band functions read whole rows: a short band is read from a white copy.
    std::uint8_t copy[kBandBytes];
    if (count < kBandRows) {
      std::memset(copy, 0xFF, sizeof copy);
      for (int j = 0; j < count; ++j) std::memcpy(copy + j * kColumns, row0 + j * stride, kColumns);
      row0 = copy;
      stride = kColumns;
    }
#ifdef TRILVWA_CODEC_RUNTIME
    if constexpr (P == Path::kSsse3 || P == Path::kAvx2) return EncodeBandSsse3(row0, stride, out);
#endif
#ifdef TRILVWA_CODEC_SSE2
    return EncodeBandSse2(row0, stride, out);
#else
    return 0;
#endif
  }
}

// Encodes the band rows of the window to out and returns the end of what it wrote:
// fullBands bands wholly inside the bitmap from row `first` on, then, when partialRows
// is not 0, one band that the bitmap ends in. The record holds `room` bytes behind them
// (the white bands, the extra part and the name), written afterwards.
template <Path P>
TRILVWA_ALWAYS_INLINE std::uint8_t* EncodeBands(const std::uint8_t* first, std::int64_t stride,
                                                std::int64_t fullBands, int partialRows,
                                                std::int64_t room, std::uint8_t* out) {
  const std::int64_t readBands = fullBands + (partialRows > 0 ? 1 : 0);
  std::uint8_t spill[2 * (kMaxBandBytes + 1) + kEncodeSpill];  // room for a pair of bands
  // Only the portable path looks its bytes up through a table of offsets.
  const RowOffsets* offsets = nullptr;
  [[maybe_unused]] std::conditional_t<P == Path::kPortable, RowOffsets, NoRowOffsets> table(
      stride);
  if constexpr (P == Path::kPortable) offsets = &table;
  // A band whose spill could run past the end of the record goes through the spill
  // area; every band behind it takes at least 4 bytes. Only the last two can (`room` is at
  // least 2), and none when the name is long enough.
  std::int64_t spilled = 0;
  while (spilled < readBands && 4 * spilled + room < kEncodeSpill) ++spilled;
  const std::int64_t direct = std::min(fullBands, readBands - spilled);
  std::int64_t b = 0;
#ifdef TRILVWA_CODEC_RUNTIME
  if constexpr (P == Path::kAvx2) {
    for (; b + 1 < fullBands; b += 2) {
      const std::uint8_t* row0 = first + b * kBandRows * stride;
      const bool nearEnd = b + 2 > direct;
      const int written =
          EncodeBandPairAvx2(row0, row0 + kBandRows * stride, stride, nearEnd ? spill : out);
      if (nearEnd) std::memcpy(out, spill, static_cast<std::size_t>(written));
      out += written;
    }
  }
#endif
  for (; b < direct; ++b) {
    out += EncodeOneBand<P>(first + b * kBandRows * stride, stride, kBandRows, offsets, out);
  }
  for (b = std::max<std::int64_t>(b, 0); b < readBands; ++b) {
    const int written = EncodeOneBand<P>(first + b * kBandRows * stride, stride,
                                         b < fullBands ? kBandRows : partialRows, offsets, spill);
    std::memcpy(out, spill, static_cast<std::size_t>(written));
    out += written;
  }
  return out;
}

#ifdef TRILVWA_CODEC_RUNTIME
// The loop and its band function in one function of the processor's instruction set.
TRILVWA_TARGET("ssse3,popcnt") __attribute__((flatten)) inline std::uint8_t* EncodeBandsSsse3(
    const std::uint8_t* first, std::int64_t stride, std::int64_t fullBands, int partialRows,
    std::int64_t room, std::uint8_t* out) {
  return EncodeBands<Path::kSsse3>(first, stride, fullBands, partialRows, room, out);
}

TRILVWA_TARGET("avx2,popcnt") __attribute__((flatten)) inline std::uint8_t* EncodeBandsAvx2(
    const std::uint8_t* first, std::int64_t stride, std::int64_t fullBands, int partialRows,
    std::int64_t room, std::uint8_t* out) {
  return EncodeBands<Path::kAvx2>(first, stride, fullBands, partialRows, room, out);
}
#endif

template <Path P>
TRILVWA_LINE_ALIGNED std::uint8_t* EncodeBandsOn(const std::uint8_t* first, std::int64_t stride,
                                                 std::int64_t fullBands, int partialRows,
                                                 std::int64_t room, std::uint8_t* out) {
#ifdef TRILVWA_CODEC_RUNTIME
  if constexpr (P == Path::kSsse3) {
    return EncodeBandsSsse3(first, stride, fullBands, partialRows, room, out);
  }
  if constexpr (P == Path::kAvx2) {
    return EncodeBandsAvx2(first, stride, fullBands, partialRows, room, out);
  }
#endif
#ifdef TRILVWA_CODEC_SSE2
  if constexpr (P != Path::kPortable) {
    return EncodeBands<Path::kSse2>(first, stride, fullBands, partialRows, room, out);
  }
#endif
  return EncodeBands<Path::kPortable>(first, stride, fullBands, partialRows, room, out);
}

}  // namespace brindle::trilvwa::codec_detail
