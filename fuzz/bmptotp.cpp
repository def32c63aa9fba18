// TvBmpToTpEx and TvRotateBmp on arbitrary bitmaps. Every path of the encoder that this
// processor runs must write the portable path's bytes, to buffers of exactly the size the
// query reports; every decoding path must give the same pixels back; the transposition
// must match a pixel-by-pixel reading of it.
// Input: byte 0, the width (bits 0-1: 160, 192 or 224 pixels), the name's length (bits
// 2-4) and top-down rows (bit 7); bytes 1-2, the height (low byte first, below 2,100
// rows: a little over what 255 bands hold, so that long inputs reach the refusal); bytes
// 3-4, the row where the pixel bytes begin; byte 5, the transposed picture's height less
// one; then the name, then the pixel bytes, which run on from that row as far as they
// go. The other rows are white.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "trilvwa/codec_impl.h"
#include "trilvwa/tests/mono_header.h"
#include "trilvwa/trilvwa.h"

namespace {

namespace codec = brindle::trilvwa::codec_detail;
using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;
using trilvwa_test::MonoHeader;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderBytes = 6;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Encodes with one path into a buffer of exactly the queried size; empty when refused.
Bytes Encode(codec::Path path, const BITMAPINFOHEADER& header, const std::uint8_t* bits,
             const std::string& name, std::int32_t& pictureLen) {
  const codec::Routines routines = codec::RoutinesFor(path);
  std::int32_t lengths[3] = {-5, -5, -5};
  const std::int32_t size =
      routines.encode(&header, bits, name.c_str(), nullptr, &lengths[0], &lengths[1], &lengths[2]);
  Require(lengths[0] == -5 && lengths[1] == -5 && lengths[2] == -5);
  if (size == brindle::trilvwa::kTooManyBands) return {};
  Require(size > 0);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[static_cast<std::size_t>(size)]);
  Require(routines.encode(&header, bits, name.c_str(), out.get(), &lengths[0], &lengths[1],
                          &lengths[2]) == size);
  Require(lengths[1] == 1 && lengths[2] == static_cast<std::int32_t>(name.size()) + 1);
  Require(lengths[0] + lengths[1] + lengths[2] == size);
  pictureLen = lengths[0];
  return Bytes(out.get(), out.get() + size);
}

Bytes Decode(codec::Path path, const Bytes& record, std::int32_t pictureLen) {
  // Exactly the picture part, so that reading past it is caught.
  std::unique_ptr<std::uint8_t[]> picture(new std::uint8_t[static_cast<std::size_t>(pictureLen)]);
  std::memcpy(picture.get(), record.data(), static_cast<std::size_t>(pictureLen));
  const std::size_t bytes = static_cast<std::size_t>(record[2]) * 160;
  Bytes bits(bytes);
  BITMAPINFO info;
  std::int32_t rows = -7;
  Require(codec::RoutinesFor(path).decode(picture.get(), pictureLen, record.data() + pictureLen,
                                          &info, bits.data(), &rows) ==
          static_cast<std::int32_t>(bytes) - 1);
  Require(rows == 8 * record[2]);
  return bits;
}

void CheckCodec(const BITMAPINFOHEADER& header, const Bytes& bits, const std::string& name) {
  std::int32_t pictureLen = 0;
  const Bytes want = Encode(codec::Path::kPortable, header, bits.data(), name, pictureLen);
  Bytes decoded;
  if (!want.empty()) decoded = Decode(codec::Path::kPortable, want, pictureLen);
  for (codec::Path path : codec::RunnablePaths()) {
    std::int32_t len = 0;
    Require(Encode(path, header, bits.data(), name, len) == want);
    if (want.empty()) continue;
    Require(len == pictureLen);
    Require(Decode(path, want, pictureLen) == decoded);
  }
}

bool Pixel(const std::uint8_t* bits, std::int64_t stride, int row, int column) {
  return (bits[row * stride + column / 8] & (0x80 >> (column % 8))) != 0;
}

// The source's first `height` columns of its first `width` rows, turned.
void CheckRotate(const BITMAPINFOHEADER& source, const Bytes& bits, int width, int height) {
  const BITMAPINFOHEADER dest = MonoHeader(width, -height);
  const std::int64_t stride = brindle::trilvwa::RowBytes(width);
  const std::int64_t sourceStride = brindle::trilvwa::RowBytes(source.biWidth);
  const std::size_t size = static_cast<std::size_t>(stride * height);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
  std::memset(out.get(), 0xA5, size);
  Require(TvRotateBmp(bits.data(), &source, out.get(), &dest) == height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride * 8; ++x) {
      const bool want = x < width && Pixel(bits.data(), sourceStride, x, y);
      Require(Pixel(out.get(), stride, y, x) == want);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const int width = 160 + 32 * ((data[0] & 3) % 3);
  const std::size_t nameLen = (data[0] >> 2) & 7;
  const int height = (data[1] | data[2] << 8) % 2100;
  const int firstRow = height > 0 ? (data[3] | data[4] << 8) % height : 0;
  const int turnedHeight = 1 + data[5];
  const std::uint8_t* rest = data + kHeaderBytes;
  std::size_t restSize = size - kHeaderBytes;

  std::string name;
  for (std::size_t i = 0; i < nameLen && i < restSize; ++i) {
    name.push_back(rest[i] != 0 ? static_cast<char>(rest[i]) : 'n');
  }
  rest += name.size();
  restSize -= name.size();

  const std::int64_t stride = brindle::trilvwa::RowBytes(width);
  const std::size_t total = static_cast<std::size_t>(stride * height);
  // Exactly the bitmap's rows, so that reading past them is caught.
  Bytes bits(total, 0xFF);
  const std::size_t from = static_cast<std::size_t>(stride * firstRow);
  if (total > from) std::memcpy(bits.data() + from, rest, std::min(restSize, total - from));

  BITMAPINFOHEADER header = MonoHeader(width, (data[0] & 0x80) != 0 ? -height : height);
  CheckCodec(header, bits, name);
  if (height > 0) CheckRotate(header, bits, std::min(height, 256), std::min(turnedHeight, width));
  return 0;
}
