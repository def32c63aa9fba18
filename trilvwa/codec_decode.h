// TvTpToBmpEx's work, on any path: checking the picture part, then decoding its bands
// and those of the extra part.
#pragma once

#include <cstdint>
#include <cstring>

#include "trilvwa/codec_bands.h"
#include "trilvwa/codec_paths.h"
#include "trilvwa/trilvwa.h"

namespace brindle::trilvwa::codec_detail {

#ifdef TRILVWA_CODEC_RUNTIME
// The ink bytes that the `count` column masks at masks declare; with `wide`, 24 bytes
// from masks are readable.
TRILVWA_ALWAYS_INLINE int DeclaredInk(const std::uint8_t* masks, int count, bool wide) {
  if (!wide) {
    int ink = 0;
    for (int k = 0; k < count; ++k) ink += std::popcount(masks[k]);
    return ink;
  }
  auto first = [](int bytes) {
    return bytes >= 8 ? kAllWhite : bytes <= 0 ? 0 : (std::uint64_t{1} << (8 * bytes)) - 1;
  };
  return std::popcount(LoadWord(masks) & first(count)) +
         std::popcount(LoadWord(masks + 8) & first(count - 8)) +
         std::popcount(LoadWord(masks + 16) & first(count - 16));
}

// ReadPicturePart's checks without its ink flags, for the vector decoders: starts[k]
// receives the offset of band k.
TRILVWA_ALWAYS_INLINE bool FindPictureBands(const std::uint8_t* record,
                                            std::int64_t pictureLen, int g1,
                                            std::int32_t* starts) {
  std::int64_t p = pictureLen - 1;
  for (int k = g1 - 1; k >= 0; --k) {
    if (p < kFirstBand) return false;
    const int length = record[p];
    const std::int64_t start = p - length;
    if (start < kFirstBand || length < 3) return false;
    const std::uint8_t* band = record + start;
    const int nMasks = std::popcount((unsigned{band[0]} << 16) | (unsigned{band[1]} << 8) |
                                     (band[2] & 0xF0u));
    if (3 + nMasks > length) return false;
    const int ink = DeclaredInk(band + 3, nMasks, pictureLen - start >= 3 + 24);
    if (3 + nMasks + ink > length) return false;
    starts[k] = static_cast<std::int32_t>(start);
    p = start - 1;
  }
  return true;
}

TRILVWA_TARGET("ssse3,popcnt") __attribute__((flatten)) inline bool FindPictureBandsSsse3(
    const std::uint8_t* record, std::int64_t pictureLen, int g1, std::int32_t* starts) {
  return FindPictureBands(record, pictureLen, g1, starts);
}

// Decodes the g1 bands found by FindPictureBands. A band too near the end of the picture
// part for the vector reads is copied out first.
TRILVWA_ALWAYS_INLINE void DecodeBands(const std::uint8_t* record, std::int64_t pictureLen,
                                       const std::int32_t* starts, int g1,
                                       std::uint8_t* bits) {
  for (int k = 0; k < g1; ++k) {
    const std::int64_t start = starts[k];
    const std::int64_t end = k + 1 < g1 ? starts[k + 1] : pictureLen;
    const int length = record[end - 1];
    const std::uint8_t* band = record + start;
    // The band and its length byte, then zeros as far as the vector reads go.
    constexpr std::int64_t kPastBand = VectorDecodeReach(3) - 4;
    static_assert(VectorDecodeReach(255) - 256 <= kPastBand);
    std::uint8_t copy[256 + kPastBand];
    if (pictureLen - start < VectorDecodeReach(length)) {
      std::memcpy(copy, band, static_cast<std::size_t>(length) + 1);
      std::memset(copy + length + 1, 0, kPastBand);
      band = copy;
    }
    DecodeBandSsse3(band, bits + k * kBandBytes);
  }
}

TRILVWA_TARGET("ssse3,popcnt") __attribute__((flatten)) inline void DecodeBandsSsse3(
    const std::uint8_t* record, std::int64_t pictureLen, const std::int32_t* starts, int g1,
    std::uint8_t* bits) {
  DecodeBands(record, pictureLen, starts, g1, bits);
}
#endif

// Fills the header and colour table of a top-down 160-pixel picture of `bands` bands.
inline void FillInfo(BITMAPINFO* pInfo, int bands) {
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
}

// The portable and SSE2 paths place a band's few ink bytes one by one from its ink flags;
// the shuffle paths spread whole columns. The extra part, which the encoder leaves
// empty, always takes the portable way.
template <Path P>
std::int32_t TpToBmp(const std::uint8_t* pRecord, std::int32_t nPictureLen,
                     const std::uint8_t* pExtra, BITMAPINFO* pInfo, std::uint8_t* pBits,
                     std::int32_t* pnRows) {
  if (nPictureLen < 2) return brindle::trilvwa::kBadPicturePart;
  const std::int32_t format = pRecord[0] | (pRecord[1] << 8);
  if (format != 0) return format;
  if (nPictureLen < kFirstBand) return brindle::trilvwa::kBadPicturePart;
  const int g1 = pRecord[2];
#ifdef TRILVWA_CODEC_RUNTIME
  constexpr bool kShuffle = P == Path::kSsse3 || P == Path::kAvx2;
#else
  constexpr bool kShuffle = false;
#endif
  StoredBand pictureBands[kShuffle ? 1 : kMaxBands];
  [[maybe_unused]] std::int32_t starts[kShuffle ? kMaxBands : 1];
  bool sound = false;
  if constexpr (kShuffle) {
#ifdef TRILVWA_CODEC_RUNTIME
    sound = FindPictureBandsSsse3(pRecord, nPictureLen, g1, starts);
#endif
  } else {
    sound = ReadPicturePart(pRecord, nPictureLen, g1, pictureBands);
  }
  if (!sound) return brindle::trilvwa::kBadPicturePart;
  const int g2 = pExtra[0];
  const int bands = g1 + g2;
  FillInfo(pInfo, bands);
  if (pBits == nullptr) return 0;

  if constexpr (kShuffle) {
#ifdef TRILVWA_CODEC_RUNTIME
    DecodeBandsSsse3(pRecord, nPictureLen, starts, g1, pBits);
#endif
  } else {
    for (int k = 0; k < g1; ++k) DecodeBand(pictureBands[k], pBits + k * kBandBytes);
  }
  // The extra part runs forwards: its first band is the picture's bottom band.
  const std::uint8_t* q = pExtra + 1;
  for (int k = bands - 1; k >= g1; --k) {
    q = DecodeBand(ReadStoredBand(q, BandColumns(q)), pBits + k * kBandBytes);
    ++q;  // its length byte
  }
  *pnRows = kBandRows * g1;
  return kBandBytes * bands - 1;
}

}  // namespace brindle::trilvwa::codec_detail
