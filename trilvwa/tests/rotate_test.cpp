#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "trilvwa/tests/mono_header.h"
#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFOHEADER;
using trilvwa_test::MonoHeader;
using Bytes = std::vector<std::uint8_t>;

bool Pixel(const Bytes& bits, int stride, int row, int column) {
  return (bits[static_cast<std::size_t>(row * stride + column / 8)] & (0x80 >> (column % 8))) != 0;
}

void SetPixel(Bytes& bits, int stride, int row, int column) {
  bits[static_cast<std::size_t>(row * stride + column / 8)] |=
      static_cast<std::uint8_t>(0x80 >> (column % 8));
}

TEST(TvRotateBmp, PixelMovesAcrossTheDiagonal) {
  const BITMAPINFOHEADER source = MonoHeader(16, 24);
  const BITMAPINFOHEADER dest = MonoHeader(24, -16);
  Bytes sourceBits(4 * 24, 0);
  SetPixel(sourceBits, 4, 2, 5);
  Bytes destBits(4 * 16, 0xAA);  // every byte, padding included, is written
  EXPECT_EQ(TvRotateBmp(sourceBits.data(), &source, destBits.data(), &dest), 16);
  Bytes expected(4 * 16, 0);
  SetPixel(expected, 4, 5, 2);
  EXPECT_EQ(destBits, expected);
}

TEST(TvRotateBmp, RotatingTwiceGivesTheSourceBack) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int width = 1 + static_cast<int>(random() % 100);
    const int height = 1 + static_cast<int>(random() % 100);
    const int stride = static_cast<int>(brindle::trilvwa::RowBytes(width));
    const int turnedStride = static_cast<int>(brindle::trilvwa::RowBytes(height));
    Bytes source(static_cast<std::size_t>(stride * height), 0);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        if (random() % 2 != 0) SetPixel(source, stride, r, c);
      }
    }
    const BITMAPINFOHEADER sourceInfo = MonoHeader(width, height);
    const BITMAPINFOHEADER turnedInfo = MonoHeader(height, width);
    Bytes turned(static_cast<std::size_t>(turnedStride * width), 0x55);
    EXPECT_EQ(TvRotateBmp(source.data(), &sourceInfo, turned.data(), &turnedInfo), width);
    for (int r = 0; r < width; ++r) {
      for (int c = 0; c < height; ++c) {
        ASSERT_EQ(Pixel(turned, turnedStride, r, c), Pixel(source, stride, c, r));
      }
    }
    Bytes back(source.size(), 0x55);
    EXPECT_EQ(TvRotateBmp(turned.data(), &turnedInfo, back.data(), &sourceInfo), height);
    EXPECT_EQ(back, source);
  }
}

}  // namespace
