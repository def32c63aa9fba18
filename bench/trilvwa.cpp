// The drawing codec against a plain copy of the same pixel bytes. The portable word path
// runs beside the build's own, so that what the vector band functions gain shows in the
// same run.
#include <benchmark/benchmark.h>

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

// A 160-pixel picture with ink on every band: some rows of each band carry a few
// scattered dots, one row of each band a solid stroke.
struct Picture {
  explicit Picture(int rows) : bits(static_cast<std::size_t>(rows) * 20, 0xFF) {
    header.biSize = 40;
    header.biWidth = 160;
    header.biHeight = -rows;
    header.biPlanes = 1;
    header.biBitCount = 1;
    std::mt19937 random(static_cast<unsigned>(rows));
    for (int r = 0; r < rows; ++r) {
      std::uint8_t* row = bits.data() + static_cast<std::ptrdiff_t>(r) * 20;
      if (r % 8 == 3) std::memset(row + 4, 0x00, 8);
      for (int dot = 0; dot < 3; ++dot) {
        row[random() % 20] &= static_cast<std::uint8_t>(~(1u << (random() % 8)));
      }
    }
    std::int32_t picture = 0;
    std::int32_t extra = 0;
    std::int32_t name = 0;
    const std::int32_t size =
        TvBmpToTpEx(&header, bits.data(), nullptr, "bench", nullptr, &picture, &extra, &name);
    record.resize(static_cast<std::size_t>(size));
    TvBmpToTpEx(&header, bits.data(), nullptr, "bench", record.data(), &pictureLen, &extra,
                &name);
  }

  BITMAPINFOHEADER header{};
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> record;
  std::int32_t pictureLen = 0;
};

void BM_CopyPixels(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.bits.size());
  for (auto _ : state) {
    std::memcpy(out.data(), picture.bits.data(), picture.bits.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_Encode(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.record.size());
  std::int32_t lengths[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(TvBmpToTpEx(&picture.header, picture.bits.data(), nullptr, "bench",
                                         out.data(), &lengths[0], &lengths[1], &lengths[2]));
    benchmark::ClobberMemory();
  }
}

void BM_Decode(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.bits.size());
  BITMAPINFO info;
  std::int32_t rows = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TvTpToBmpEx(picture.record.data(), picture.pictureLen,
                                         picture.record.data() + picture.pictureLen, nullptr,
                                         &info, out.data(), &rows));
    benchmark::ClobberMemory();
  }
}

void BM_EncodeWordPath(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(picture.record.size());
  std::int32_t lengths[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(brindle::trilvwa::codec_detail::BmpToTp<false>(
        &picture.header, picture.bits.data(), "bench", out.data(), &lengths[0], &lengths[1],
        &lengths[2]));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_CopyPixels)->Arg(2040)->Arg(144);
BENCHMARK(BM_Encode)->Arg(2040)->Arg(144);
BENCHMARK(BM_Decode)->Arg(2040)->Arg(144);
BENCHMARK(BM_EncodeWordPath)->Arg(2040)->Arg(144);

BRINDLE_RATIO("BM_Encode/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Decode/2040", "BM_CopyPixels/2040", 10);
BRINDLE_RATIO("BM_Encode/144", "BM_CopyPixels/144", 10);
BRINDLE_RATIO("BM_Decode/144", "BM_CopyPixels/144", 10);

}  // namespace
