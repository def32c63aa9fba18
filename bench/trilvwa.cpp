// The drawing codec against a plain copy of the same pixel bytes, on three kinds of
// picture: sparse dots with one stroke per band, dense random ink, and a hand drawing of
// strokes and lines. The portable word path runs beside the machine's best one, so that
// what the vector band functions gain shows in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "trilvwa/codec_impl.h"
#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;
namespace codec = brindle::trilvwa::codec_detail;

enum class Kind { kSparse, kDense, kDrawing };

constexpr int kWidth = 160;
// One bit per pixel: 160 / 8 = 20 bytes to a row, with no padding.
constexpr int kStride = 20;

// Clears (inks) pixel x of row y, when it lies on the picture.
void Ink(std::vector<std::uint8_t>& bits, int rows, int x, int y) {
  // Strokes and lines may run off the page, so the test comes before the index is worked out; a
  // negative x or y would otherwise reach outside the buffer.
  if (x < 0 || x >= kWidth || y < 0 || y >= rows) return;
  // The leftmost pixel is the highest bit, and a cleared bit is ink. Pixel x = 10 of row 2 is in
  // byte 2 * 20 + 1 = 41, under the mask 0x80 >> 2 = 0x20.
  bits[static_cast<std::size_t>(y * kStride + x / 8)] &=
      static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
}

// Some rows of each band carry a few scattered dots, one row of each band a solid stroke.
void DrawSparse(std::vector<std::uint8_t>& bits, int rows, std::mt19937& random) {
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* row = bits.data() + static_cast<std::ptrdiff_t>(r) * kStride;
    // Rows 3, 11, 19 and so on get the stroke: bytes 4 to 11 cleared, which inks pixels 32 to 95.
    if (r % 8 == 3) std::memset(row + 4, 0x00, 8);
    for (int dot = 0; dot < 3; ++dot) {
      // Dots may fall on each other or on the stroke, so a row gains at most three inked pixels
      // here, sometimes none.
      row[random() % kStride] &= static_cast<std::uint8_t>(~(1u << (random() % 8)));
    }
  }
}

// Every byte random: nearly every byte of every band holds ink.
void DrawDense(std::vector<std::uint8_t>& bits, std::mt19937& random) {
  // Only the low byte of each random number is kept. A byte is without ink only when it comes out
  // as 0xFF, about one time in 256.
  for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>(random());
}

// What a hand drawing holds: pen strokes two pixels wide that wander and curve, and a
// few straight ruled lines, on a white page.
void DrawDrawing(std::vector<std::uint8_t>& bits, int rows, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The number of strokes grows with the height, which keeps the ink about equally dense: 171
  // strokes for 2040 rows, 13 for 144.
  const int strokes = rows / 12 + 1;
  for (int s = 0; s < strokes; ++s) {
    double x = unit(random) * kWidth;
    double y = unit(random) * rows;
    double angle = unit(random) * 6.283;
    // Each stroke takes 30 to 119 steps, each one pixel long.
    const int steps = 30 + static_cast<int>(random() % 90);
    for (int step = 0; step < steps; ++step) {
      // The direction turns by at most 0.3 radians a step, so the stroke bends gradually instead
      // of jumping about.
      angle += (unit(random) - 0.5) * 0.6;
      x += std::cos(angle);
      y += std::sin(angle);
      const int px = static_cast<int>(x);
      const int py = static_cast<int>(y);
      // Four pixels in a square at each step make the stroke two pixels wide in whatever direction
      // it runs.
      Ink(bits, rows, px, py);
      Ink(bits, rows, px + 1, py);
      Ink(bits, rows, px, py + 1);
      Ink(bits, rows, px + 1, py + 1);
    }
  }
  const int lines = rows / 48 + 1;
  for (int l = 0; l < lines; ++l) {
    const double x0 = unit(random) * kWidth;
    const double y0 = unit(random) * rows;
    const double x1 = unit(random) * kWidth;
    // The far end lies at most 30 rows above or below the near one, possibly off the page, where
    // Ink drops the pixels.
    const double y1 = y0 + (unit(random) - 0.5) * 60;
    // There are at least as many steps as the line is long, so no step moves more than one pixel
    // and the line has no gaps. The added 1 also keeps the division by steps below from dividing
    // by zero when both ends meet.
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
    for (int step = 0; step <= steps; ++step) {
      const double t = static_cast<double>(step) / steps;
      Ink(bits, rows, static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t));
    }
  }
}

// A picture together with its encoded record, made once before the timed loop so that neither the
// drawing nor this first encoding is measured. BM_Encode reads header and bits, and BM_Decode
// reads record and pictureLen. The bits start as 0xFF, a white page, because the drawing functions
// only ever clear bits.
struct Picture {
  Picture(Kind kind, int rows) : bits(static_cast<std::size_t>(rows) * kStride, 0xFF) {
    header.biSize = 40;
    header.biWidth = kWidth;
    // A negative height marks rows stored from the top down, which agrees with Ink, where row 0 is
    // at the start of the buffer.
    header.biHeight = -rows;
    header.biPlanes = 1;
    header.biBitCount = 1;
    // The seed is the row count, so a kind and height give the same picture in every run, and
    // encoding and decoding are timed on the same one.
    std::mt19937 random(static_cast<unsigned>(rows));
    switch (kind) {
      case Kind::kSparse: DrawSparse(bits, rows, random); break;
      case Kind::kDense: DrawDense(bits, random); break;
      case Kind::kDrawing: DrawDrawing(bits, rows, random); break;
    }
    std::int32_t lengths[3];
    // The first call has no output buffer and serves only to learn the size of the record; the
    // second fills it. Both need the same input and name, or the size would not fit.
    const std::int32_t size = TvBmpToTpEx(&header, bits.data(), nullptr, "bench", nullptr,
                                          &lengths[0], &lengths[1], &lengths[2]);
    record.resize(static_cast<std::size_t>(size));
    // The picture's length is kept because BM_Decode needs it to find the extra part, which
    // follows the picture in the record.
    TvBmpToTpEx(&header, bits.data(), nullptr, "bench", record.data(), &pictureLen, &lengths[1],
                &lengths[2]);
  }

  BITMAPINFOHEADER header{};
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> record;
  std::int32_t pictureLen = 0;
};

// The baseline copies 20 bytes a row: 40,800 for 2040 rows and 2,880 for 144. A copy takes no
// notice of what the bytes hold, so one kind of picture serves as baseline for all three.
void BM_CopyPixels(benchmark::State& state) {
  const Picture picture(Kind::kSparse, static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.bits.size());
  for (auto _ : state) {
    std::memcpy(out.data(), picture.bits.data(), picture.bits.size());
    benchmark::DoNotOptimize(out.data());
    // Tells the compiler that the copied bytes may be read, so that it cannot drop the copy as
    // having no effect.
    benchmark::ClobberMemory();
  }
}

// The exported routines, as callers run them.
std::int32_t ExportedEncode(const BITMAPINFOHEADER* info, const std::uint8_t* bits,
                            const char* name, std::uint8_t* out, std::int32_t* picture,
                            std::int32_t* extra, std::int32_t* nameLen) {
  // The wrapper gives the exported routine the signature that codec::Routines holds, which has no
  // place for the null argument here.
  return TvBmpToTpEx(info, bits, nullptr, name, out, picture, extra, nameLen);
}

std::int32_t ExportedDecode(const std::uint8_t* record, std::int32_t pictureLen,
                            const std::uint8_t* extra, BITMAPINFO* info, std::uint8_t* bits,
                            std::int32_t* rows) {
  return TvTpToBmpEx(record, pictureLen, extra, nullptr, info, bits, rows);
}

constexpr codec::Routines kExported = {&ExportedEncode, &ExportedDecode};

void BM_Encode(benchmark::State& state, Kind kind, codec::Routines routines = kExported) {
  const Picture picture(kind, static_cast<int>(state.range(0)));
  // The buffer has the size of the record that the exported routine made, so any other routines
  // passed in must not write more than that for the same picture.
  std::vector<std::uint8_t> out(picture.record.size());
  std::int32_t lengths[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(routines.encode(&picture.header, picture.bits.data(), "bench",
                                             out.data(), &lengths[0], &lengths[1], &lengths[2]));
    benchmark::ClobberMemory();
  }
}

void BM_Decode(benchmark::State& state, Kind kind, codec::Routines routines = kExported) {
  const Picture picture(kind, static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.bits.size());
  BITMAPINFO info;
  std::int32_t rows = 0;
  for (auto _ : state) {
    // The extra part is passed as a pointer into the same record, pictureLen bytes from its start.
    benchmark::DoNotOptimize(routines.decode(picture.record.data(), picture.pictureLen,
                                             picture.record.data() + picture.pictureLen, &info,
                                             out.data(), &rows));
    benchmark::ClobberMemory();
  }
}

const codec::Routines kPortable = codec::RoutinesFor(codec::Path::kPortable);

// The argument is the number of rows: 2040 make 255 bands of 8, and 144 make 18. It also ends the
// benchmark's name, as in BM_CopyPixels/2040.
BENCHMARK(BM_CopyPixels)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Encode, sparse, Kind::kSparse)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Encode, dense, Kind::kDense)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Encode, drawing, Kind::kDrawing)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Decode, sparse, Kind::kSparse)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Decode, dense, Kind::kDense)->Arg(2040)->Arg(144);
BENCHMARK_CAPTURE(BM_Decode, drawing, Kind::kDrawing)->Arg(2040)->Arg(144);
// The portable runs have no declared ratio; their times stand in the ordinary table, to be read
// against dense/2040 and drawing/2040.
BENCHMARK_CAPTURE(BM_Encode, dense_portable, Kind::kDense, kPortable)->Arg(2040);
BENCHMARK_CAPTURE(BM_Encode, drawing_portable, Kind::kDrawing, kPortable)->Arg(2040);
BENCHMARK_CAPTURE(BM_Decode, dense_portable, Kind::kDense, kPortable)->Arg(2040);
BENCHMARK_CAPTURE(BM_Decode, drawing_portable, Kind::kDrawing, kPortable)->Arg(2040);

BRINDLE_RATIO("BM_Encode/sparse/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Encode/dense/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Encode/drawing/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Decode/sparse/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Decode/dense/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Decode/drawing/2040", "BM_CopyPixels/2040", 10);
// Here the fixed cost of a call is spread over 2,880 bytes instead of 40,800, and the goal leaves
// more room: 15 times the copy.
BRINDLE_RATIO("BM_Encode/sparse/144", "BM_CopyPixels/144", 15);
BRINDLE_RATIO("BM_Encode/dense/144", "BM_CopyPixels/144", 15);
BRINDLE_RATIO("BM_Encode/drawing/144", "BM_CopyPixels/144", 15);
BRINDLE_RATIO("BM_Decode/sparse/144", "BM_CopyPixels/144", 15);
BRINDLE_RATIO("BM_Decode/dense/144", "BM_CopyPixels/144", 15);
BRINDLE_RATIO("BM_Decode/drawing/144", "BM_CopyPixels/144", 15);

}  // namespace
