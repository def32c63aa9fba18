// Transposition of 1-bit bitmaps.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "trilvwa/trilvwa.h"

using brindle::trilvwa::BITMAPINFOHEADER;

TRILVWA_API std::int32_t TRILVWA_CALL TvRotateBmp(const std::uint8_t* pSourceBits,
                                                  const BITMAPINFOHEADER* pSourceInfo,
                                                  std::uint8_t* pDestBits,
                                                  const BITMAPINFOHEADER* pDestInfo) {
  const std::int64_t sourceStride = brindle::trilvwa::RowBytes(pSourceInfo->biWidth);
  const std::int64_t width = pDestInfo->biWidth;
  const std::int64_t height = std::llabs(std::int64_t{pDestInfo->biHeight});
  const std::int64_t stride = brindle::trilvwa::RowBytes(width);
  if (height > 0 && stride > 0) {
    std::memset(pDestBits, 0, static_cast<std::size_t>(height * stride));
  }
  for (std::int64_t y = 0; y < height; ++y) {
    // Destination row y is source column y, read down the source's rows.
    const std::uint8_t* sourceColumn = pSourceBits + y / 8;
    const unsigned sourceBit = 0x80u >> (y % 8);
    std::uint8_t* destRow = pDestBits + y * stride;
    for (std::int64_t x = 0; x < width; ++x) {
      if ((sourceColumn[x * sourceStride] & sourceBit) != 0) {
        destRow[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  return static_cast<std::int32_t>(height);
}
