// TvTpToBmpEx on arbitrary picture parts. Input: two bytes, the picture length (low byte
// first), so that pictures of all 255 bands are reachable; then the record. The picture
// part gets a buffer of exactly that length, so any read outside it is caught. The
// decoder trusts the extra part, so the bytes behind the picture part serve as one only
// when they hold the bands they declare; otherwise it is empty. Beyond memory faults the
// target checks the results: a refused record leaves every output as it was, a decoded
// one reports its size and row count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "trilvwa/trilvwa.h"

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

int Bits(unsigned value) { return __builtin_popcount(value); }

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool ExtraPartIsSound(const std::uint8_t* extra, std::size_t size) {
  if (size < 1) return false;
  std::size_t at = 1;
  for (int band = 0; band < extra[0]; ++band) {
    if (size - at < 3) return false;
    const unsigned mask =
        ((unsigned{extra[at]} << 16) | (unsigned{extra[at + 1]} << 8) | extra[at + 2]) >> 4;
    const std::size_t masks = static_cast<std::size_t>(Bits(mask));
    at += 3;
    if (size - at < masks) return false;
    std::size_t ink = 0;
    for (std::size_t m = 0; m < masks; ++m) ink += static_cast<std::size_t>(Bits(extra[at + m]));
    at += masks;
    if (size - at < ink + 1) return false;
    at += ink + 1;
  }
  return true;
}

bool AllUntouched(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != kUntouched) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t pictureLen = data[0] | std::size_t{data[1]} << 8;
  const std::uint8_t* rest = data + 2;
  const std::size_t restSize = size - 2;

  std::vector<std::uint8_t> picture(pictureLen, 0);
  const std::size_t copied = pictureLen < restSize ? pictureLen : restSize;
  if (copied > 0) std::memcpy(picture.data(), rest, copied);
  std::vector<std::uint8_t> extra{0};
  if (restSize > pictureLen && ExtraPartIsSound(rest + pictureLen, restSize - pictureLen)) {
    extra.assign(rest + pictureLen, rest + restSize);
  }

  const int g1 = pictureLen >= 3 ? picture[2] : 0;
  const std::size_t bands = static_cast<std::size_t>(g1) + extra[0];
  const std::int32_t format = pictureLen >= 2 ? picture[0] | picture[1] << 8 : 0;
  // Exactly what the bands need; new[] gives a real pointer even for no bands.
  std::unique_ptr<std::uint8_t[]> bits(new std::uint8_t[bands * 160]);
  std::memset(bits.get(), kUntouched, bands * 160);
  brindle::trilvwa::BITMAPINFO info;
  std::memset(&info, kUntouched, sizeof info);
  std::int32_t rows = -7;

  const std::int32_t result =
      TvTpToBmpEx(picture.data(), static_cast<std::int32_t>(pictureLen), extra.data(), nullptr,
                  &info, bits.get(), &rows);
  const bool refused = result == brindle::trilvwa::kBadPicturePart || format != 0;
  if (refused) {
    Require(format == 0 || result == format);
    Require(AllUntouched(&info, sizeof info) && AllUntouched(bits.get(), bands * 160));
    Require(rows == -7);
  } else {
    Require(result == static_cast<std::int32_t>(160 * bands) - 1);
    Require(rows == 8 * g1);
    Require(info.bmiHeader.biHeight == -8 * static_cast<std::int32_t>(bands));
  }

  rows = -7;
  const std::int32_t headerOnly =
      TvTpToBmpEx(picture.data(), static_cast<std::int32_t>(pictureLen), extra.data(), nullptr,
                  &info, nullptr, &rows);
  Require(headerOnly == (refused ? result : 0));
  Require(rows == -7);
  return 0;
}
