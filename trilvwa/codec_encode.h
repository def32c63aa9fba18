// TvBmpToTpEx's work, on any path: finding the window, then encoding its bands.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "trilvwa/codec_bands.h"
#include "trilvwa/codec_paths.h"
#include "trilvwa/trilvwa.h"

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
std::uint8_t* EncodeBandsOn(const std::uint8_t* first, std::int64_t stride,
                            std::int64_t fullBands, int partialRows, std::int64_t room,
                            std::uint8_t* out) {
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

template <Path P>
std::int32_t BmpToTp(const BITMAPINFOHEADER* pInfo, const std::uint8_t* pBits,
                     const char* pszName, std::uint8_t* pOut, std::int32_t* pnPictureLen,
                     std::int32_t* pnExtraLen, std::int32_t* pnNameLen) {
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

  const std::size_t nameLen = pszName != nullptr ? std::strlen(pszName) : 0;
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
    std::uint8_t* out = pOut + kFirstBand;
    if (readBands > 0) {
      const std::int64_t room = kBlankBandSize * (bands - readBands) + 1 +
                                static_cast<std::int64_t>(nameLen) + 1;
      out = EncodeBandsOn<P>(row(first), stride, fullBands, partialRows, room, out);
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

}  // namespace brindle::trilvwa::codec_detail
