// TvTpToBmpEx on arbitrary picture parts. Input: one byte, the picture length; then the
// record. The picture part gets a buffer of exactly that length, so any read outside it
// is caught. The decoder trusts the extra part, so the bytes behind the picture part
// serve as one only when they hold the bands they declare; otherwise it is empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "trilvwa/trilvwa.h"

namespace {

int Bits(unsigned value) { return __builtin_popcount(value); }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t pictureLen = data[0];
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;

  std::vector<std::uint8_t> picture(pictureLen, 0);
  const std::size_t copied = pictureLen < restSize ? pictureLen : restSize;
  if (copied > 0) std::memcpy(picture.data(), rest, copied);
  std::vector<std::uint8_t> extra{0};
  if (restSize > pictureLen && ExtraPartIsSound(rest + pictureLen, restSize - pictureLen)) {
    extra.assign(rest + pictureLen, rest + restSize);
  }

  const std::size_t bands = (pictureLen >= 3 ? picture[2] : 0) + std::size_t{extra[0]};
  // Exactly what the bands need; new[] gives a real pointer even for no bands.
  std::unique_ptr<std::uint8_t[]> bits(new std::uint8_t[bands * 160]);
  brindle::trilvwa::BITMAPINFO info;
  std::int32_t rows = 0;
  TvTpToBmpEx(picture.data(), static_cast<std::int32_t>(pictureLen), extra.data(), nullptr,
              &info, bits.get(), &rows);
  TvTpToBmpEx(picture.data(), static_cast<std::int32_t>(pictureLen), extra.data(), nullptr,
              &info, nullptr, &rows);
  return 0;
}
