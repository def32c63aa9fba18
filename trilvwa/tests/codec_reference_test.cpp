// The codec's word-at-a-time and vector paths against a byte-at-a-time reading of the
// record format, on random pictures and records: same bytes out, same results, same
// refusals. The library's routines run whichever path suits the processor; the portable
// path and every vector path that the processor runs also run on their own here, so
// that the fallbacks stay tested on machines that never use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "trilvwa/codec_impl.h"
#include "trilvwa/tests/mono_header.h"
#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;
using Bytes = std::vector<std::uint8_t>;

bool RowIsWhite(const std::uint8_t* row) {
  return std::all_of(row, row + 20, [](std::uint8_t b) { return b == 0xFF; });
}

// One band, byte by byte; rows[j] null for rows past the bitmap.
void AppendBand(const std::uint8_t* const rows[8], Bytes& out) {
  std::uint32_t columns = 0;  // column i in bit 19 - i: the band mask's order
  Bytes masks;
  Bytes ink;
  for (int i = 0; i < 20; ++i) {
    std::uint8_t mask = 0;
    for (int j = 0; j < 8; ++j) {
      if (rows[j] != nullptr && rows[j][i] != 0xFF) {
        mask |= static_cast<std::uint8_t>(0x80u >> j);
        ink.push_back(static_cast<std::uint8_t>(~rows[j][i]));
      }
    }
    if (mask != 0) {
      columns |= 1u << (19 - i);
      masks.push_back(mask);
    }
  }
  const std::size_t start = out.size();
  out.push_back(static_cast<std::uint8_t>(columns >> 12));
  out.push_back(static_cast<std::uint8_t>(columns >> 4));
  out.push_back(static_cast<std::uint8_t>(columns << 4));
  out.insert(out.end(), masks.begin(), masks.end());
  out.insert(out.end(), ink.begin(), ink.end());
  out.push_back(static_cast<std::uint8_t>(out.size() - start));
}

// The whole record, or empty for more than 255 bands.
Bytes ReferenceEncode(const std::uint8_t* bits, std::int64_t stride, std::int64_t height,
                      const std::string& name) {
  std::int64_t first = 0;
  while (first < height && RowIsWhite(bits + first * stride)) ++first;
  std::int64_t last = height - 1;
  if (first == height) {
    first = height - 1;
    last = 0;
  } else {
    while (RowIsWhite(bits + last * stride)) --last;
  }
  if (last - first < 144) first = std::max<std::int64_t>(0, last - 144);
  if (first + 144 > last) last = first + 143;
  const std::int64_t bands = (last - first) / 8 + 1;
  if (bands > 255) return {};
  Bytes out = {0, 0, static_cast<std::uint8_t>(bands)};
  for (std::int64_t b = 0; b < bands; ++b) {
    const std::uint8_t* rows[8];
    for (int j = 0; j < 8; ++j) {
      const std::int64_t r = first + 8 * b + j;
      rows[j] = r < height ? bits + r * stride : nullptr;
    }
    AppendBand(rows, out);
  }
  out.push_back(0);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  return out;
}

int Bits(unsigned v) {
  int n = 0;
  for (; v != 0; v &= v - 1) ++n;
  return n;
}

// Decodes one band into 160 bytes; returns the bytes of band content it read.
int ReferenceBand(const std::uint8_t* band, std::uint8_t* rows) {
  const unsigned columns = (unsigned{band[0]} << 12) | (unsigned{band[1]} << 4) | (band[2] >> 4);
  const std::uint8_t* masks = band + 3;
  const std::uint8_t* ink = masks + Bits(columns);
  int m = 0;
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t mask = (columns >> (19 - i)) & 1u ? masks[m++] : 0;
    for (int j = 0; j < 8; ++j) {
      rows[j * 20 + i] = (mask & (0x80u >> j)) != 0 ? static_cast<std::uint8_t>(~*ink++) : 0xFF;
    }
  }
  return static_cast<int>(ink - band);
}

// -2 when the picture part is refused, otherwise what the decoder returns.
std::int32_t ReferenceDecode(const Bytes& picture, const std::uint8_t* extra, Bytes& bits,
                             std::int32_t& rows) {
  const std::int64_t length = static_cast<std::int64_t>(picture.size());
  if (length < 2) return -2;
  if (picture[0] != 0 || picture[1] != 0) return picture[0] | (picture[1] << 8);
  if (length < 3) return -2;
  const int g1 = picture[2];
  std::vector<std::int64_t> starts(static_cast<std::size_t>(g1));
  std::int64_t p = length - 1;
  for (int k = g1 - 1; k >= 0; --k) {
    if (p < 3) return -2;
    const std::int64_t start = p - picture[static_cast<std::size_t>(p)];
    const std::int64_t available = p - start;
    if (start < 3 || available < 3) return -2;
    const std::uint8_t* band = picture.data() + start;
    const unsigned columns = (unsigned{band[0]} << 12) | (unsigned{band[1]} << 4) | (band[2] >> 4);
    const int masks = Bits(columns);
    if (3 + masks > available) return -2;
    int ink = 0;
    for (int m = 0; m < masks; ++m) ink += Bits(band[3 + m]);
    if (3 + masks + ink > available) return -2;
    starts[static_cast<std::size_t>(k)] = start;
    p = start - 1;
  }
  const int bands = g1 + extra[0];
  bits.assign(static_cast<std::size_t>(bands) * 160, 0);
  for (int k = 0; k < g1; ++k) {
    ReferenceBand(picture.data() + starts[static_cast<std::size_t>(k)], bits.data() + k * 160);
  }
  const std::uint8_t* q = extra + 1;
  for (int k = bands - 1; k >= g1; --k) q += ReferenceBand(q, bits.data() + k * 160) + 1;
  rows = 8 * g1;
  return 160 * bands - 1;
}

// A picture of random height and width: a few runs of rows inked sparsely or densely,
// sometimes whole bands solid.
struct RandomPicture {
  explicit RandomPicture(std::mt19937& random) {
    width = 160 + static_cast<int>(random() % 3) * 32;
    stride = brindle::trilvwa::RowBytes(width);
    height = static_cast<int>(random() % 2) == 0 ? static_cast<int>(random() % 400)
                                                  : static_cast<int>(random() % 2100);
    bits.assign(static_cast<std::size_t>(stride * height), 0xFF);
    const int runs = static_cast<int>(random() % 5);
    for (int run = 0; run < runs && height > 0; ++run) {
      const int from = static_cast<int>(random() % static_cast<unsigned>(height));
      const int to = std::min(height - 1, from + static_cast<int>(random() % 80));
      const unsigned density = random() % 101;
      for (int r = from; r <= to; ++r) {
        for (int i = 0; i < stride; ++i) {
          if (random() % 100 < density) {
            bits[static_cast<std::size_t>(r * stride + i)] =
                random() % 4 == 0 ? 0x00 : static_cast<std::uint8_t>(random());
          }
        }
      }
    }
    header = trilvwa_test::MonoHeader(width, random() % 2 == 0 ? height : -height);
  }

  int width;
  std::int64_t stride;
  int height;
  Bytes bits;
  BITMAPINFOHEADER header{};
};

// One way into the codec: the library's exports or one set of band functions.
struct CodecPath {
  const char* name;
  std::int32_t(TRILVWA_CALL* encode)(const BITMAPINFOHEADER*, const std::uint8_t*, const void*, const char*,
                         std::uint8_t*, std::int32_t*, std::int32_t*, std::int32_t*);
  std::int32_t(TRILVWA_CALL* decode)(const std::uint8_t*, std::int32_t, const std::uint8_t*, const void*,
                         BITMAPINFO*, std::uint8_t*, std::int32_t*);
};

// The exported routines' arguments, passed on to one path's routines.
template <brindle::trilvwa::codec_detail::Path P>
std::int32_t TRILVWA_CALL EncodeOn(const BITMAPINFOHEADER* info, const std::uint8_t* bits, const void*,
                      const char* name, std::uint8_t* out, std::int32_t* picture,
                      std::int32_t* extra, std::int32_t* nameLen) {
  return brindle::trilvwa::codec_detail::BmpToTp<P>(info, bits, name, out, picture, extra,
                                                    nameLen);
}

template <brindle::trilvwa::codec_detail::Path P>
std::int32_t TRILVWA_CALL DecodeOn(const std::uint8_t* record, std::int32_t pictureLen,
                      const std::uint8_t* extra, const void*, BITMAPINFO* info,
                      std::uint8_t* bits, std::int32_t* rows) {
  return brindle::trilvwa::codec_detail::TpToBmp<P>(record, pictureLen, extra, info, bits,
                                                    rows);
}

// The exports, and every path that this build has and this processor runs.
std::vector<CodecPath> Paths() {
  using brindle::trilvwa::codec_detail::Path;
  std::vector<CodecPath> paths = {{"exported", &TvBmpToTpEx, &TvTpToBmpEx}};
  for (Path path : brindle::trilvwa::codec_detail::RunnablePaths()) {
    const char* name = brindle::trilvwa::codec_detail::PathName(path);
    switch (path) {
      case Path::kPortable:
        paths.push_back({name, &EncodeOn<Path::kPortable>, &DecodeOn<Path::kPortable>});
        break;
      case Path::kSse2:
        paths.push_back({name, &EncodeOn<Path::kSse2>, &DecodeOn<Path::kSse2>});
        break;
      case Path::kSsse3:
        paths.push_back({name, &EncodeOn<Path::kSsse3>, &DecodeOn<Path::kSsse3>});
        break;
      case Path::kAvx2:
        paths.push_back({name, &EncodeOn<Path::kAvx2>, &DecodeOn<Path::kAvx2>});
        break;
    }
  }
  return paths;
}

class CodecReference : public testing::TestWithParam<CodecPath> {};

TEST_P(CodecReference, EncoderWritesTheReferenceBytes) {
  const CodecPath& path = GetParam();
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const RandomPicture picture(random);
    const std::string name(random() % 6, 'n');
    const Bytes want = ReferenceEncode(picture.bits.data(), picture.stride, picture.height, name);
    std::int32_t lengths[3] = {-5, -5, -5};
    const std::int32_t size = path.encode(&picture.header, picture.bits.data(), nullptr,
                                          name.c_str(), nullptr, &lengths[0], &lengths[1],
                                          &lengths[2]);
    if (want.empty()) {
      EXPECT_EQ(size, -1);
      continue;
    }
    ASSERT_EQ(size, static_cast<std::int32_t>(want.size()));
    Bytes record(want.size() + 16, 0xEE);
    EXPECT_EQ(path.encode(&picture.header, picture.bits.data(), nullptr, name.c_str(),
                          record.data(), &lengths[0], &lengths[1], &lengths[2]),
              size);
    EXPECT_EQ(Bytes(record.begin() + size, record.end()), Bytes(16, 0xEE));
    record.resize(want.size());
    ASSERT_EQ(record, want);
    EXPECT_EQ(lengths[0], size - 2 - static_cast<std::int32_t>(name.size()));
  }
}

// The band functions write a few bytes past a band and let later bytes of the record
// cover them; the end of the record must stay untouched however little follows the last
// band: dense pictures that fill their last band or end inside it, names of every short
// length.
TEST_P(CodecReference, EncoderWritesNothingPastTheRecord) {
  const CodecPath& path = GetParam();
  std::mt19937 random(7);
  for (int height : {144, 150, 152, 2040}) {
    Bytes bits(static_cast<std::size_t>(height) * 20);
    for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>(random());
    BITMAPINFOHEADER header{};
    header.biWidth = 160;
    header.biHeight = height;
    for (std::size_t nameLen = 0; nameLen <= 8; ++nameLen) {
      SCOPED_TRACE("height " + std::to_string(height) + ", name of " + std::to_string(nameLen));
      const std::string name(nameLen, 'n');
      const Bytes want = ReferenceEncode(bits.data(), 20, height, name);
      Bytes record(want.size() + 16, 0xEE);
      std::int32_t lengths[3];
      ASSERT_EQ(path.encode(&header, bits.data(), nullptr, name.c_str(), record.data(),
                            &lengths[0], &lengths[1], &lengths[2]),
                static_cast<std::int32_t>(want.size()));
      EXPECT_EQ(Bytes(record.begin() + static_cast<std::ptrdiff_t>(want.size()), record.end()),
                Bytes(16, 0xEE));
      record.resize(want.size());
      EXPECT_EQ(record, want);
    }
  }
}

// Records from the reference encoder, with an extra part of further bands, and copies of
// their picture parts with a few bytes changed: the decoder agrees with the reference on
// every one, including which ones it refuses.
TEST_P(CodecReference, DecoderAgreesWithTheReference) {
  const CodecPath& path = GetParam();
  std::mt19937 random(1222);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RandomPicture picture(random);
    Bytes record = ReferenceEncode(picture.bits.data(), picture.stride, picture.height, "");
    if (record.empty()) continue;
    const std::size_t pictureLen = record.size() - 2;
    Bytes part(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(pictureLen));
    // The extra part: some of the picture's own bands again, walked forwards.
    Bytes extra = {0};
    const int g2 = static_cast<int>(random() % 3);
    for (int k = 0; k < g2; ++k) {
      const std::uint8_t* rows[8];
      const int r0 = picture.height > 8 ? static_cast<int>(random() % (picture.height - 8)) : 0;
      for (int j = 0; j < 8; ++j) {
        rows[j] = r0 + j < picture.height
                      ? picture.bits.data() + (r0 + j) * picture.stride
                      : nullptr;
      }
      AppendBand(rows, extra);
      ++extra[0];
    }
    const int damage = static_cast<int>(random() % 3);
    for (int d = 0; d < damage; ++d) {
      part[3 + random() % (part.size() - 3)] = static_cast<std::uint8_t>(random());
    }
    // Exactly the picture part's bytes, so that reading past it is caught.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[part.size()]);
    std::memcpy(exact.get(), part.data(), part.size());

    Bytes wantBits;
    std::int32_t wantRows = -7;
    const std::int32_t want = ReferenceDecode(part, extra.data(), wantBits, wantRows);
    const int bands = part[2] + extra[0];
    Bytes bits(static_cast<std::size_t>(bands) * 160 + 8, 0xEE);
    BITMAPINFO info;
    std::int32_t rows = -7;
    const std::int32_t got =
        path.decode(exact.get(), static_cast<std::int32_t>(part.size()), extra.data(), nullptr,
                    &info, bits.data(), &rows);
    ASSERT_EQ(got, want);
    if (want == -2) {
      ++refused;
      EXPECT_EQ(bits, Bytes(bits.size(), 0xEE));
      continue;
    }
    EXPECT_EQ(rows, wantRows);
    EXPECT_EQ(Bytes(bits.begin(), bits.end() - 8), wantBits);
    EXPECT_EQ(Bytes(bits.end() - 8, bits.end()), Bytes(8, 0xEE));
  }
  EXPECT_GT(refused, 10) << "the damage should make some records unreadable";
}

INSTANTIATE_TEST_SUITE_P(Paths, CodecReference, testing::ValuesIn(Paths()),
                         [](const testing::TestParamInfo<CodecPath>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
