// The drawing record codec's two routines, built on any of the sets of band functions,
// and the choice among them: the library's exports run the best path that this build
// has and this processor runs; the tests, the fuzz target and the benchmark run every
// such path beside the portable one, which every build keeps.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trilvwa/codec_bands.h"
#include "trilvwa/codec_x86.h"
#include "trilvwa/trilvwa.h"

#if defined(__GNUC__)
#define TRILVWA_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define TRILVWA_ALWAYS_INLINE inline
#endif

namespace brindle::trilvwa::codec_detail {

// The sets of band functions, slowest first. A path that the build or the processor
// lacks runs the portable one in its place.
enum class Path { kPortable, kSse2, kSsse3, kAvx2 };

inline const char* PathName(Path path) {
  switch (path) {
    case Path::kPortable: return "portable";
    case Path::kSse2: return "sse2";
    case Path::kSsse3: return "ssse3";
    case Path::kAvx2: return "avx2";
  }
  return "?";
}

// Whether this build has the path and this processor can run it.
inline bool PathRuns(Path path) {
  switch (path) {
    case Path::kPortable: return true;
#ifdef TRILVWA_CODEC_SSE2
    case Path::kSse2: return true;
#endif
#ifdef TRILVWA_CODEC_RUNTIME
    case Path::kSsse3:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case Path::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
    default: return false;
  }
}

inline std::vector<Path> RunnablePaths() {
  std::vector<Path> paths;
  for (Path path : {Path::kPortable, Path::kSse2, Path::kSsse3, Path::kAvx2}) {
    if (PathRuns(path)) paths.push_back(path);
  }
  return paths;
}

inline Path BestPath() {
  static const Path best = RunnablePaths().back();
  return best;
}

// ---- Encoding ----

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
// is not 0, one band that the bitmap ends in.
template <Path P>
TRILVWA_ALWAYS_INLINE std::uint8_t* EncodeBands(const std::uint8_t* first, std::int64_t stride,
                                                std::int64_t fullBands, int partialRows,
                                                std::int64_t bands, std::uint8_t* out) {
  const std::int64_t readBands = fullBands + (partialRows > 0 ? 1 : 0);
  std::uint8_t spill[kMaxBandBytes + 1 + kEncodeSpill];
  // The vector paths find a band's bytes through its row pointers instead.
  const RowOffsets* offsets = nullptr;
  [[maybe_unused]] std::conditional_t<P == Path::kPortable, RowOffsets, NoRowOffsets> table(
      stride);
  if constexpr (P == Path::kPortable) offsets = &table;
  // Every later band takes at least 4 bytes and the record ends in at least two more,
  // so only the last two bands' spill could run past it.
  const std::int64_t direct = std::min(fullBands, bands - 2);
  std::int64_t b = 0;
#ifdef TRILVWA_CODEC_RUNTIME
  if constexpr (P == Path::kAvx2) {
    for (; b + 1 < direct; b += 2) {
      const std::uint8_t* row0 = first + b * kBandRows * stride;
      out += EncodeBandPairAvx2(row0, row0 + kBandRows * stride, stride, out);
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
    std::int64_t bands, std::uint8_t* out) {
  return EncodeBands<Path::kSsse3>(first, stride, fullBands, partialRows, bands, out);
}

TRILVWA_TARGET("avx2,popcnt") __attribute__((flatten)) inline std::uint8_t* EncodeBandsAvx2(
    const std::uint8_t* first, std::int64_t stride, std::int64_t fullBands, int partialRows,
    std::int64_t bands, std::uint8_t* out) {
  return EncodeBands<Path::kAvx2>(first, stride, fullBands, partialRows, bands, out);
}
#endif

template <Path P>
std::uint8_t* EncodeBandsOn(const std::uint8_t* first, std::int64_t stride,
                            std::int64_t fullBands, int partialRows, std::int64_t bands,
                            std::uint8_t* out) {
#ifdef TRILVWA_CODEC_RUNTIME
  if constexpr (P == Path::kSsse3) {
    return EncodeBandsSsse3(first, stride, fullBands, partialRows, bands, out);
  }
  if constexpr (P == Path::kAvx2) {
    return EncodeBandsAvx2(first, stride, fullBands, partialRows, bands, out);
  }
#endif
#ifdef TRILVWA_CODEC_SSE2
  if constexpr (P != Path::kPortable) {
    return EncodeBands<Path::kSse2>(first, stride, fullBands, partialRows, bands, out);
  }
#endif
  return EncodeBands<Path::kPortable>(first, stride, fullBands, partialRows, bands, out);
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
      out = EncodeBandsOn<P>(row(first), stride, fullBands, partialRows, bands, out);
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

// ---- Decoding ----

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
#endif

#ifdef TRILVWA_CODEC_RUNTIME
// Decodes the g1 bands found by FindPictureBands. A band too near the end of the picture
// part for the vector reads is copied out first.
template <Path P>
TRILVWA_ALWAYS_INLINE void DecodeBands(const std::uint8_t* record, std::int64_t pictureLen,
                                       const std::int32_t* starts, int g1,
                                       std::uint8_t* bits) {
  for (int k = 0; k < g1; ++k) {
    const std::int64_t start = starts[k];
    const std::int64_t end = k + 1 < g1 ? starts[k + 1] : pictureLen;
    const int length = record[end - 1];
    const std::uint8_t* band = record + start;
    alignas(16) std::uint8_t copy[VectorDecodeReach(255)];
    if (pictureLen - start < VectorDecodeReach(length)) {
      std::memset(copy, 0, sizeof copy);
      std::memcpy(copy, band, static_cast<std::size_t>(length) + 1);
      band = copy;
    }
    DecodeBandSsse3(band, bits + k * kBandBytes);
  }
}

TRILVWA_TARGET("ssse3,popcnt") __attribute__((flatten)) inline void DecodeBandsSsse3(
    const std::uint8_t* record, std::int64_t pictureLen, const std::int32_t* starts, int g1,
    std::uint8_t* bits) {
  DecodeBands<Path::kSsse3>(record, pictureLen, starts, g1, bits);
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
  std::int32_t starts[kShuffle ? kMaxBands : 1];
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

// One path's two routines, as the exports take their arguments (less the reserved ones).
struct Routines {
  std::int32_t (*encode)(const BITMAPINFOHEADER*, const std::uint8_t*, const char*,
                         std::uint8_t*, std::int32_t*, std::int32_t*, std::int32_t*);
  std::int32_t (*decode)(const std::uint8_t*, std::int32_t, const std::uint8_t*, BITMAPINFO*,
                         std::uint8_t*, std::int32_t*);
};

inline Routines RoutinesFor(Path path) {
  switch (path) {
    case Path::kSse2: return {&BmpToTp<Path::kSse2>, &TpToBmp<Path::kSse2>};
    case Path::kSsse3: return {&BmpToTp<Path::kSsse3>, &TpToBmp<Path::kSsse3>};
    case Path::kAvx2: return {&BmpToTp<Path::kAvx2>, &TpToBmp<Path::kAvx2>};
    case Path::kPortable: break;
  }
  return {&BmpToTp<Path::kPortable>, &TpToBmp<Path::kPortable>};
}

}  // namespace brindle::trilvwa::codec_detail
