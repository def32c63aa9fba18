// The library loaded by module name for each test, as the manager loads it, with the
// types of its routines as a caller binds them, and a rotation whose result is known.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dynlib/dynlib.h"
#include "trilvwa/trilvwa.h"

namespace trilvwa_test {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;

using BmpToTp = std::int32_t(TRILVWA_CALL*)(const BITMAPINFOHEADER*, const std::uint8_t*,
                                            const void*, const char*, std::uint8_t*,
                                            std::int32_t*, std::int32_t*, std::int32_t*);
using TpToBmp = std::int32_t(TRILVWA_CALL*)(const std::uint8_t*, std::int32_t,
                                            const std::uint8_t*, const void*, BITMAPINFO*,
                                            std::uint8_t*, std::int32_t*);
using Rotate = std::int32_t(TRILVWA_CALL*)(const std::uint8_t*, const BITMAPINFOHEADER*,
                                           std::uint8_t*, const BITMAPINFOHEADER*);
using Backup = std::int32_t(TRILVWA_CALL*)(const char*, std::int32_t);
using Rename = LONG(TRILVWA_CALL*)(HKEY, const char*, HKEY, const char*);

// A fixture on top of Base (::testing::Test or one of its fixtures) that loads
// "trilvwa.dll" before each test and unloads it after.
template <class Base>
class WithLibrary : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    const auto loaded = brindle::dynlib::Load("trilvwa.dll");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    library_ = *loaded;
  }
  void TearDown() override {
    if (library_ != nullptr) {
      EXPECT_TRUE(brindle::dynlib::Unload(library_));
    }
    Base::TearDown();
  }
  // The routine exported as name; a name that does not bind fails the test.
  template <typename F>
  F Bind(const char* name) {
    void* address = brindle::dynlib::Bind(library_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<F>(address);
  }

  brindle::dynlib::Handle library_ = nullptr;
};

// A 16 x 24 picture of one pixel (row 2, column 5), the headers of it and of the 24 x 16
// picture that a quarter turn makes, and that picture's bits (the pixel at row 5,
// column 2). Rows of four bytes, one bit a pixel.
struct QuarterTurn {
  BITMAPINFOHEADER source{};
  BITMAPINFOHEADER dest{};
  std::vector<std::uint8_t> sourceBits;
  std::vector<std::uint8_t> expected;

  // What rotate (the routine as bound) writes of the picture into a destination whose
  // every byte was 0xFF, padding included; its result in *result.
  template <class Rotate>
  std::vector<std::uint8_t> Through(Rotate rotate, std::int32_t* result) const {
    std::vector<std::uint8_t> destBits(16 * 4, 0xFF);
    *result = rotate(sourceBits.data(), &source, destBits.data(), &dest);
    return destBits;
  }
};

inline QuarterTurn OnePixelQuarterTurn() {
  QuarterTurn turn;
  turn.source.biWidth = 16;
  turn.source.biHeight = 24;
  turn.dest.biWidth = 24;
  turn.dest.biHeight = 16;
  turn.sourceBits.assign(24 * 4, 0);
  turn.sourceBits[2 * 4 + 0] = 0x04;  // row 2, column 5
  turn.expected.assign(16 * 4, 0);
  turn.expected[5 * 4 + 0] = 0x20;  // row 5, column 2
  return turn;
}

}  // namespace trilvwa_test
