// The header of a one-bit picture as the library's callers fill it, for the suites and
// fuzz targets that make pictures of their own.
#pragma once

#include "trilvwa/trilvwa.h"

namespace trilvwa_test {

// A 40-byte header of one plane, one bit a pixel, width x height pixels (a negative
// height for rows from the top down); every other field zero.
inline brindle::trilvwa::BITMAPINFOHEADER MonoHeader(int width, int height) {
  brindle::trilvwa::BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 1;
  return h;
}

}  // namespace trilvwa_test
