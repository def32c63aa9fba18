#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "trilvwa/tests/mono_header.h"
#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;
using Bytes = std::vector<std::uint8_t>;

// A white 1-bit bitmap whose rows the test inks.
struct Bitmap {
  Bitmap(int width, int height, bool topDown = false)
      : header(trilvwa_test::MonoHeader(width, topDown ? -height : height)),
        stride(static_cast<int>(brindle::trilvwa::RowBytes(width))),
        rows(height),
        bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xFF) {}
  std::uint8_t* Row(int r) { return bits.data() + static_cast<std::ptrdiff_t>(r) * stride; }
  void InkRows(int from, int to) {
    for (int r = from; r <= to; ++r) Row(r)[r % 20] = 0x5A;
  }

  BITMAPINFOHEADER header{};
  int stride;
  int rows;
  Bytes bits;
};

struct Encoded {
  std::int32_t result = 0;
  std::int32_t query = 0;
  std::int32_t pictureLen = -1;
  std::int32_t extraLen = -1;
  std::int32_t nameLen = -1;
  Bytes record;
};

Encoded Encode(const Bitmap& bitmap, const char* name) {
  Encoded e;
  e.query = TvBmpToTpEx(&bitmap.header, bitmap.bits.data(), nullptr, name, nullptr,
                        &e.pictureLen, &e.extraLen, &e.nameLen);
  EXPECT_EQ(e.pictureLen, -1) << "a size query stores no lengths";
  if (e.query <= 0) return e;
  e.record.assign(static_cast<std::size_t>(e.query) + 16, 0xEE);
  e.result = TvBmpToTpEx(&bitmap.header, bitmap.bits.data(), nullptr, name, e.record.data(),
                         &e.pictureLen, &e.extraLen, &e.nameLen);
  EXPECT_TRUE(std::all_of(e.record.begin() + e.query, e.record.end(),
                          [](std::uint8_t b) { return b == 0xEE; }))
      << "wrote past the length it reported";
  e.record.resize(static_cast<std::size_t>(e.query));
  return e;
}

struct Decoded {
  std::int32_t result = 0;
  std::int32_t rows = -7;
  BITMAPINFO info{};
  Bytes bits;
};

// Decodes with pExtra at the byte behind the picture part, as a caller of the encoder does.
Decoded Decode(const Bytes& record, std::int32_t pictureLen, const std::uint8_t* extra) {
  Decoded d;
  int bands = record.size() >= 3 ? record[2] + extra[0] : 0;
  d.bits.assign(static_cast<std::size_t>(bands) * 160 + 32, 0xEE);
  d.result = TvTpToBmpEx(record.data(), pictureLen, extra, nullptr, &d.info, d.bits.data(),
                         &d.rows);
  return d;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Bytes kBlankBand = {0x00, 0x00, 0x00, 0x03};

Bytes Repeat(const Bytes& part, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(TvBmpToTpEx, BlankPictureIsEighteenEmptyBands) {
  Bitmap bitmap(160, 150);
  Encoded e = Encode(bitmap, "Cats");
  const Bytes expected =
      Concat({{0x00, 0x00, 0x12}, Repeat(kBlankBand, 18), {0x00}, {'C', 'a', 't', 's', 0}});
  EXPECT_EQ(e.query, 81);
  EXPECT_EQ(e.result, 81);
  EXPECT_EQ(e.record, expected);
  EXPECT_EQ(e.pictureLen, 75);
  EXPECT_EQ(e.extraLen, 1);
  EXPECT_EQ(e.nameLen, 5);
}

TEST(TvBmpToTpEx, BandHoldsMasksInkAndLength) {
  Bitmap bitmap(160, 144);
  bitmap.Row(0)[0] = 0x7F;   // pixel 0 black
  bitmap.Row(3)[19] = 0x00;  // pixels 152 to 159 black
  bitmap.Row(7)[19] = 0xFE;  // pixel 159 black
  Encoded e = Encode(bitmap, "");
  // Band mask: columns 0 and 19. Column masks: row 0; rows 3 and 7. Ink inverted.
  const Bytes band0 = {0x80, 0x00, 0x10, 0x80, 0x11, 0x80, 0xFF, 0x01, 0x08};
  const Bytes expected =
      Concat({{0x00, 0x00, 0x12}, band0, Repeat(kBlankBand, 17), {0x00}, {0x00}});
  EXPECT_EQ(e.record, expected);
  EXPECT_EQ(e.result, static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(e.pictureLen, static_cast<std::int32_t>(expected.size()) - 2);
  EXPECT_EQ(e.nameLen, 1);
}

TEST(TvBmpToTpEx, FullyInkedBandIsTheLongest) {
  Bitmap bitmap(160, 144);
  for (int r = 0; r < 8; ++r) std::memset(bitmap.Row(r), 0x00, 20);
  Encoded e = Encode(bitmap, "");
  ASSERT_GT(e.record.size(), 3u + 184u);
  EXPECT_EQ(Bytes(e.record.begin() + 3, e.record.begin() + 6), (Bytes{0xFF, 0xFF, 0xF0}));
  EXPECT_TRUE(std::all_of(e.record.begin() + 6, e.record.begin() + 26,
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(e.record[3 + 183], 183);
}

// Which rows the bands cover, by where the ink lies.
struct WindowCase {
  const char* situation;
  int height;
  int inkFrom;  // -1: no ink
  int inkTo;
  int bands;
  int firstRow;
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, BandsStartAtTheWindowsFirstRow) {
  const WindowCase& c = GetParam();
  Bitmap bitmap(160, c.height);
  if (c.inkFrom >= 0) bitmap.InkRows(c.inkFrom, c.inkTo);
  Encoded e = Encode(bitmap, "x");
  ASSERT_GT(e.result, 0);
  EXPECT_EQ(e.record[2], c.bands);

  Decoded d = Decode(e.record, e.pictureLen, e.record.data() + e.pictureLen);
  EXPECT_EQ(d.result, 160 * c.bands - 1);
  ASSERT_EQ(d.rows, 8 * c.bands);
  for (int k = 0; k < d.rows; ++k) {
    const int source = c.firstRow + k;
    Bytes want(20, 0xFF);
    if (source < c.height) want.assign(bitmap.Row(source), bitmap.Row(source) + 20);
    EXPECT_EQ(Bytes(d.bits.begin() + k * 20, d.bits.begin() + k * 20 + 20), want)
        << "decoded row " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TvBmpToTpEx, Window,
    ::testing::Values(
        WindowCase{"blank picture", 150, -1, -1, 18, 0},
        WindowCase{"short ink ending late", 300, 150, 155, 19, 11},
        WindowCase{"one inked row, far down", 400, 300, 300, 19, 156},
        WindowCase{"ink almost everywhere", 300, 0, 294, 37, 0},
        WindowCase{"picture shorter than the window", 100, 99, 99, 18, 0},
        WindowCase{"ink ending at row 143", 300, 143, 143, 18, 0},
        WindowCase{"ink ending at row 144", 300, 144, 144, 19, 0},
        WindowCase{"window of exactly 144 rows", 300, 20, 164, 19, 20},
        WindowCase{"no rows at all", 0, -1, -1, 18, 0},
        WindowCase{"255 bands", 2040, 0, 2039, 255, 0}),
    [](const auto& param) {
      std::string name = param.param.situation;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(TvBmpToTpEx, MoreThan255BandsIsRefusedWithoutWriting) {
  Bitmap bitmap(160, 2048);
  bitmap.InkRows(0, 0);
  bitmap.InkRows(2047, 2047);
  std::int32_t lengths[3] = {-5, -5, -5};
  EXPECT_EQ(TvBmpToTpEx(&bitmap.header, bitmap.bits.data(), nullptr, "big", nullptr,
                        &lengths[0], &lengths[1], &lengths[2]),
            -1);
  Bytes out(70000, 0xEE);
  EXPECT_EQ(TvBmpToTpEx(&bitmap.header, bitmap.bits.data(), nullptr, "big", out.data(),
                        &lengths[0], &lengths[1], &lengths[2]),
            -1);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xEE; }));
  EXPECT_EQ(lengths[0], -5);
  EXPECT_EQ(lengths[1], -5);
  EXPECT_EQ(lengths[2], -5);
}

TEST(TvBmpToTpEx, ReadsOnlyTheFirst160PixelsOfWiderRows) {
  Bitmap narrow(160, 200);
  Bitmap wide(200, 200, /*topDown=*/true);
  narrow.InkRows(170, 180);
  for (int r = 0; r < 200; ++r) {
    std::memcpy(wide.Row(r), narrow.Row(r), 20);
    std::memset(wide.Row(r) + 20, 0x00, static_cast<std::size_t>(wide.stride - 20));
  }
  EXPECT_EQ(Encode(wide, "w").record, Encode(narrow, "w").record);
}

// Row k of the decoded picture is row first + k of the source, where the window's first
// row follows from where the ink lies.
int WindowFirstRow(const Bitmap& bitmap) {
  int first = 0;
  while (first < bitmap.rows &&
         std::all_of(bitmap.bits.begin() + first * bitmap.stride,
                     bitmap.bits.begin() + first * bitmap.stride + 20,
                     [](std::uint8_t b) { return b == 0xFF; })) {
    ++first;
  }
  int last = bitmap.rows - 1;
  if (first == bitmap.rows) return 0;
  while (std::all_of(bitmap.bits.begin() + last * bitmap.stride,
                     bitmap.bits.begin() + last * bitmap.stride + 20,
                     [](std::uint8_t b) { return b == 0xFF; })) {
    --last;
  }
  return last - first < 144 ? std::max(0, last - 144) : first;
}

TEST(TvBmpToTpEx, RandomPicturesComeBackRowForRow) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int width = 160 + static_cast<int>(random() % 80);
    const int height = static_cast<int>(random() % 700);
    Bitmap bitmap(width, height, random() % 2 == 0);
    // Ink in a few runs of rows, some sparse and some dense, the rest white.
    const int runs = static_cast<int>(random() % 4);
    for (int run = 0; run < runs && height > 0; ++run) {
      const int from = static_cast<int>(random() % static_cast<unsigned>(height));
      const int to = std::min(height - 1, from + static_cast<int>(random() % 60));
      const unsigned density = random() % 100;
      for (int r = from; r <= to; ++r) {
        for (int i = 0; i < bitmap.stride; ++i) {
          if (random() % 100 < density) {
            bitmap.Row(r)[i] = static_cast<std::uint8_t>(random());
          }
        }
      }
    }
    const std::string name = "pic" + std::to_string(seed);
    Encoded e = Encode(bitmap, name.c_str());
    ASSERT_GT(e.result, 0);
    EXPECT_EQ(e.result, e.query);
    EXPECT_EQ(e.result, e.pictureLen + e.extraLen + e.nameLen);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.record.data()) + e.pictureLen + 1),
              name);

    Decoded d = Decode(e.record, e.pictureLen, e.record.data() + e.pictureLen);
    const int bands = e.record[2];
    EXPECT_EQ(d.result, 160 * bands - 1);
    EXPECT_EQ(d.info.bmiHeader.biHeight, -8 * bands);
    ASSERT_EQ(d.rows, 8 * bands);
    const int first = WindowFirstRow(bitmap);
    for (int k = 0; k < d.rows; ++k) {
      const int source = first + k;
      Bytes want(20, 0xFF);
      if (source < height) want.assign(bitmap.Row(source), bitmap.Row(source) + 20);
      ASSERT_EQ(Bytes(d.bits.begin() + k * 20, d.bits.begin() + k * 20 + 20), want)
          << "decoded row " << k;
    }
    // Every inked source row lies inside the window.
    for (int r = 0; r < height; ++r) {
      const bool inked = !std::all_of(bitmap.Row(r), bitmap.Row(r) + 20,
                                      [](std::uint8_t b) { return b == 0xFF; });
      if (inked) {
        EXPECT_GE(r, first);
        EXPECT_LT(r, first + d.rows);
      }
    }
  }
}

TEST(TvTpToBmpEx, EighteenBandsGive144Rows) {
  const Bytes record = Concat({{0x00, 0x00, 0x12}, Repeat(kBlankBand, 18), {0x00}});
  Decoded d = Decode(record, 75, record.data() + 75);
  EXPECT_EQ(d.result, 2879);
  EXPECT_EQ(d.rows, 144);
  EXPECT_TRUE(std::all_of(d.bits.begin(), d.bits.begin() + 2880,
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(d.bits.begin() + 2880, d.bits.end(),
                          [](std::uint8_t b) { return b == 0xEE; }));
}

TEST(TvTpToBmpEx, FillsTheHeaderAndColourTable) {
  const Bytes record = Concat({{0x00, 0x00, 0x02}, Repeat(kBlankBand, 2), {0x00}});
  Decoded d = Decode(record, 11, record.data() + 11);
  const BITMAPINFOHEADER& h = d.info.bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 160);
  EXPECT_EQ(h.biHeight, -16);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 0u);
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
  std::uint8_t colours[8];
  std::memcpy(colours, d.info.bmiColors, 8);
  EXPECT_EQ(Bytes(colours, colours + 8), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
}

TEST(TvTpToBmpEx, NonZeroFormatWordIsReturnedAndNothingWritten) {
  const Bytes record = {0x34, 0x12, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00};
  BITMAPINFO info;
  std::memset(&info, 0xEE, sizeof info);
  Bytes bits(200, 0xEE);
  std::int32_t rows = -7;
  EXPECT_EQ(TvTpToBmpEx(record.data(), 7, record.data() + 7, nullptr, &info, bits.data(), &rows),
            0x1234);
  const Bytes infoBytes(reinterpret_cast<std::uint8_t*>(&info),
                        reinterpret_cast<std::uint8_t*>(&info) + sizeof info);
  EXPECT_EQ(infoBytes, Bytes(48, 0xEE));
  EXPECT_EQ(bits, Bytes(200, 0xEE));
  EXPECT_EQ(rows, -7);
}

TEST(TvTpToBmpEx, WithoutPixelBufferOnlyTheHeaderIsFilled) {
  const Bytes record = Concat({{0x00, 0x00, 0x12}, Repeat(kBlankBand, 18), {0x00}});
  BITMAPINFO info{};
  std::int32_t rows = -7;
  EXPECT_EQ(TvTpToBmpEx(record.data(), 75, record.data() + 75, nullptr, &info, nullptr, &rows),
            0);
  EXPECT_EQ(info.bmiHeader.biHeight, -144);
  EXPECT_EQ(rows, -7);
}

TEST(TvTpToBmpEx, ExtraBandsGoBelowThePicture) {
  // Picture part: two bands, each inking one row; extra part: one band inking row 0.
  const Bytes bandA = {0x80, 0x00, 0x00, 0x80, 0xFF, 0x05};  // column 0, row 0: ink 0xFF
  const Bytes bandB = {0x00, 0x10, 0x00, 0x01, 0x0F, 0x05};  // column 11, row 7: ink 0x0F
  const Bytes bandC = {0x00, 0x00, 0x10, 0x40, 0xF0, 0x05};  // column 19, row 1: ink 0xF0
  const Bytes record = Concat({{0x00, 0x00, 0x02}, bandA, bandB});
  const Bytes extra = Concat({{0x01}, bandC, {0x00, 'n', 0x00}});
  Decoded d = Decode(record, static_cast<std::int32_t>(record.size()), extra.data());
  EXPECT_EQ(d.result, 479);
  EXPECT_EQ(d.rows, 16);
  EXPECT_EQ(d.info.bmiHeader.biHeight, -24);
  Bytes expected(480, 0xFF);
  expected[0 * 20 + 0] = 0x00;
  expected[15 * 20 + 11] = 0xF0;
  expected[17 * 20 + 19] = 0x0F;
  EXPECT_EQ(Bytes(d.bits.begin(), d.bits.begin() + 480), expected);
}

// Picture parts that would make the decoder read outside them.
struct BadRecordCase {
  const char* situation;
  Bytes picture;
};

class BadPicturePart : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadPicturePart, IsRefusedWithoutWriting) {
  const Bytes& picture = GetParam().picture;
  const std::uint8_t noExtra = 0;
  for (bool withBits : {true, false}) {
    BITMAPINFO info;
    std::memset(&info, 0xEE, sizeof info);
    Bytes bits(4096, 0xEE);
    std::int32_t rows = -7;
    EXPECT_EQ(TvTpToBmpEx(picture.data(), static_cast<std::int32_t>(picture.size()), &noExtra,
                          nullptr, &info, withBits ? bits.data() : nullptr, &rows),
              -2);
    const Bytes infoBytes(reinterpret_cast<std::uint8_t*>(&info),
                          reinterpret_cast<std::uint8_t*>(&info) + sizeof info);
    EXPECT_EQ(infoBytes, Bytes(48, 0xEE));
    EXPECT_EQ(bits, Bytes(4096, 0xEE));
    EXPECT_EQ(rows, -7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TvTpToBmpEx, BadPicturePart,
    ::testing::Values(
        BadRecordCase{"length_points_into_the_header", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}},
        BadRecordCase{"length_points_before_the_record",
                      {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}},
        BadRecordCase{"fewer_bands_than_counted",
                      {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03}},
        BadRecordCase{"length_too_short_for_a_band_mask", {0x00, 0x00, 0x01, 0x00, 0x00, 0x02}},
        BadRecordCase{"zero_length", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        BadRecordCase{"column_masks_past_the_length",
                      {0x00, 0x00, 0x01, 0xFF, 0xFF, 0xF0, 0x03}},
        BadRecordCase{"ink_past_the_length",
                      {0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x05}},
        BadRecordCase{"second_band_damaged",
                      {0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03}},
        BadRecordCase{"only_the_format_word", {0x00, 0x00}},
        BadRecordCase{"shorter_than_the_format_word", {0x00}}),
    [](const auto& param) { return std::string(param.param.situation); });

TEST(TvTpToBmpEx, DamagingAnyLengthByteOfAValidRecordIsCaughtOrHarmless) {
  Bitmap bitmap(160, 300);
  bitmap.InkRows(0, 299);
  Encoded e = Encode(bitmap, "");
  ASSERT_GT(e.result, 0);
  // Walk the length bytes from the end and break each in turn.
  std::int32_t p = e.pictureLen - 1;
  int damaged = 0;
  while (p >= 3) {
    const std::uint8_t n = e.record[static_cast<std::size_t>(p)];
    for (std::uint8_t bad : {std::uint8_t(0), std::uint8_t(n - 1), std::uint8_t(n + 1),
                             std::uint8_t(0xFF)}) {
      Bytes broken = e.record;
      broken[static_cast<std::size_t>(p)] = bad;
      const std::uint8_t noExtra = 0;
      Bytes bits(static_cast<std::size_t>(broken[2]) * 160);
      BITMAPINFO info;
      std::int32_t rows = 0;
      const std::int32_t result =
          TvTpToBmpEx(broken.data(), e.pictureLen, &noExtra, nullptr, &info, bits.data(), &rows);
      EXPECT_TRUE(result == -2 || result == 160 * broken[2] - 1) << "at " << p;
      ++damaged;
    }
    p -= n + 1;
  }
  EXPECT_EQ(damaged, 4 * e.record[2]);
}

TEST(TvTpToBmpEx, RecordWithoutBandsIsEmpty) {
  const Bytes record = {0x00, 0x00, 0x00, 0x00};
  Decoded d = Decode(record, 3, record.data() + 3);
  EXPECT_EQ(d.result, -1);
  EXPECT_EQ(d.rows, 0);
  EXPECT_EQ(d.info.bmiHeader.biHeight, 0);
}

}  // namespace
