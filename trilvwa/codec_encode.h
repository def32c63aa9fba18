// TvBmpToTpEx's work, on any path: finding the window, then measuring or writing the
// record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "trilvwa/codec_bands.h"
#include "trilvwa/codec_encode_bands.h"
#include "trilvwa/codec_paths.h"
#include "trilvwa/trilvwa.h"

namespace brindle::trilvwa::codec_detail {

// The rows that the picture covers: from the first inked row to the last, widened to at
// least kMinWindow + 1 rows, in bands of kBandRows. Rows past the bitmap's end count as
// white.
struct Window {
  std::int64_t first = 0;      // the window's first row
  std::int64_t bands = 0;      // may exceed kMaxBands: the caller refuses such a bitmap
  std::int64_t fullBands = 0;  // bands wholly inside the bitmap, from `first` on
  int partialRows = 0;         // rows of the one band that the bitmap ends in, or 0

  // Bands that read rows of the bitmap; those behind them are white.
  std::int64_t ReadBands() const { return fullBands + (partialRows > 0 ? 1 : 0); }
};

inline constexpr int kBlankBandSize = 4;  // a white band: no columns, N = 3

inline Window FindWindow(const std::uint8_t* pBits, std::int64_t height, std::int64_t stride) {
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

  Window window;
  window.first = first;
  window.bands = (last - first) / kBandRows + 1;
  window.fullBands = height > first ? std::min(window.bands, (height - first) / kBandRows) : 0;
  if (window.fullBands < window.bands && first + window.fullBands * kBandRows < height) {
    window.partialRows = static_cast<int>(height - first - window.fullBands * kBandRows);
  }
  return window;
}

// The picture part's length (format word, band count and bands) that WritePicture would
// write, without writing it.
inline std::int64_t PictureSize(const Window& window, const std::uint8_t* pBits,
                                std::int64_t stride) {
  auto row = [&](std::int64_t r) { return pBits + r * stride; };
  std::int64_t pictureLen = kFirstBand;
  for (std::int64_t b = 0; b < window.fullBands; ++b) {
    pictureLen += EncodedBandSize(ReadBand<true>(row(window.first + b * kBandRows), stride, 0));
  }
  if (window.partialRows > 0) {
    pictureLen += EncodedBandSize(ReadBand<false>(
        row(window.first + window.fullBands * kBandRows), stride, window.partialRows));
  }
  return pictureLen + kBlankBandSize * (window.bands - window.ReadBands());
}

// Writes the picture part to pOut and returns its length. `tail` bytes (the extra part and
// the name) follow it in the record, written afterwards.
template <Path P>
std::int64_t WritePicture(const Window& window, const std::uint8_t* pBits, std::int64_t stride,
                          std::int64_t tail, std::uint8_t* pOut) {
  const std::int64_t readBands = window.ReadBands();
  std::uint8_t* out = pOut + kFirstBand;
  if (readBands > 0) {
    const std::int64_t room = kBlankBandSize * (window.bands - readBands) + tail;
    out = EncodeBandsOn<P>(pBits + window.first * stride, stride, window.fullBands,
                           window.partialRows, room, out);
  }
  for (std::int64_t b = readBands; b < window.bands; ++b) {
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
    out[3] = 3;
    out += kBlankBandSize;
  }
  pOut[0] = 0;
  pOut[1] = 0;
  pOut[2] = static_cast<std::uint8_t>(window.bands);
  return out - pOut;
}

// Finds the window, then either measures the record (pOut null) or writes it.
template <Path P>
std::int32_t BmpToTp(const BITMAPINFOHEADER* pInfo, const std::uint8_t* pBits,
                     const char* pszName, std::uint8_t* pOut, std::int32_t* pnPictureLen,
                     std::int32_t* pnExtraLen, std::int32_t* pnNameLen) {
  const std::int64_t height = std::llabs(std::int64_t{pInfo->biHeight});
  const std::int64_t stride = brindle::trilvwa::RowBytes(pInfo->biWidth);
  const Window window = FindWindow(pBits, height, stride);
  if (window.bands > kMaxBands) return brindle::trilvwa::kTooManyBands;

  const std::size_t nameLen = pszName != nullptr ? std::strlen(pszName) : 0;
  // The extra part is its end mark alone; the name keeps its terminating zero.
  const std::int64_t tail = 1 + static_cast<std::int64_t>(nameLen) + 1;
  if (pOut == nullptr) {
    return static_cast<std::int32_t>(PictureSize(window, pBits, stride) + tail);
  }

  const std::int64_t pictureLen = WritePicture<P>(window, pBits, stride, tail, pOut);
  std::uint8_t* out = pOut + pictureLen;
  *out++ = 0;  // no further bands
  if (nameLen > 0) std::memcpy(out, pszName, nameLen);
  out[nameLen] = 0;
  *pnPictureLen = static_cast<std::int32_t>(pictureLen);
  *pnExtraLen = 1;
  *pnNameLen = static_cast<std::int32_t>(nameLen + 1);
  return static_cast<std::int32_t>(pictureLen + tail);
}

}  // namespace brindle::trilvwa::codec_detail
