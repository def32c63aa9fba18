// The drawing record codec: 1-bit bitmaps (160 pixels of each row) to drawing records
// and back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "trilvwa/trilvwa.h"

namespace {

using brindle::trilvwa::BITMAPINFO;
using brindle::trilvwa::BITMAPINFOHEADER;

constexpr int kColumns = 20;           // byte columns the drawing covers: 160 pixels
constexpr int kBandRows = 8;           // pixel rows per band
constexpr std::int64_t kMinWindow = 144;  // rows of the smallest picture
constexpr int kMaxBands = 255;         // the band count is one byte
constexpr int kFirstBand = 3;          // format word and band count come first
constexpr int kMaxBandBytes = 3 + kColumns + kColumns * kBandRows;  // 183, plus N

constexpr std::uint8_t kWhite = 0xFF;

bool RowHasInk(const std::uint8_t* row) {
  // The drawing's 20 bytes as two words and a half; any bit clear is ink.
  std::uint64_t a;
  std::uint64_t b;
  std::uint32_t c;
  std::memcpy(&a, row, 8);
  std::memcpy(&b, row + 8, 8);
  std::memcpy(&c, row + 16, 4);
  return (a & b & (std::uint64_t{c} | 0xFFFFFFFF00000000u)) != ~std::uint64_t{0};
}

// Bit reversal of a byte: the record numbers columns and rows from the high bit down,
// the column sets below from the low bit up.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1u) << (7 - bit);
    table[v] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

int LowestBit(std::uint32_t v) { return __builtin_ctz(v); }
// Row of the highest set bit of a column mask: bit 7 is row 0.
int FirstRow(unsigned mask) { return __builtin_clz(mask) - 24; }

// Encodes one band whose rows are rows[0..7] (null for rows beyond the bitmap, which
// count as white) into out, the trailing length byte included. Returns the bytes
// written: N + 1.
int EncodeBand(const std::uint8_t* const rows[kBandRows], std::uint8_t* out) {
  std::uint8_t columnMasks[kColumns];
  std::uint8_t ink[kColumns * kBandRows];
  std::uint32_t columns = 0;  // column i in bit i
  int nMasks = 0;
  int nInk = 0;
  for (int i = 0; i < kColumns; ++i) {
    std::uint8_t columnMask = 0;
    for (int j = 0; j < kBandRows; ++j) {
      if (rows[j] == nullptr) continue;
      const std::uint8_t byte = rows[j][i];
      if (byte != kWhite) {
        columnMask |= static_cast<std::uint8_t>(0x80u >> j);
        ink[nInk++] = static_cast<std::uint8_t>(~byte);
      }
    }
    if (columnMask != 0) {
      columns |= 1u << i;
      columnMasks[nMasks++] = columnMask;
    }
  }
  out[0] = kReversed[columns & 0xFF];
  out[1] = kReversed[(columns >> 8) & 0xFF];
  out[2] = kReversed[(columns >> 16) & 0x0F];
  std::memcpy(out + 3, columnMasks, static_cast<std::size_t>(nMasks));
  std::memcpy(out + 3 + nMasks, ink, static_cast<std::size_t>(nInk));
  const int length = 3 + nMasks + nInk;
  out[length] = static_cast<std::uint8_t>(length);
  return length + 1;
}

int CountBits(std::uint32_t value) { return __builtin_popcount(value); }

// The columns of a band mask, column i in bit i; bits 3 to 0 of its third byte are no
// column and are ignored.
std::uint32_t BandColumns(const std::uint8_t* band) {
  return std::uint32_t{kReversed[band[0]]} | (std::uint32_t{kReversed[band[1]]} << 8) |
         (std::uint32_t{kReversed[band[2] & 0xF0]} << 16);
}

// Bytes of band content (masks and ink, without the length byte) that the band at band
// declares, reading no further than available bytes; -1 when they do not fit.
int DeclaredBandBytes(const std::uint8_t* band, std::int64_t available) {
  if (available < 3) return -1;
  const int nMasks = CountBits(BandColumns(band));
  if (3 + nMasks > available) return -1;
  int nInk = 0;
  for (int m = 0; m < nMasks; ++m) nInk += CountBits(band[3 + m]);
  if (3 + nMasks + nInk > available) return -1;
  return 3 + nMasks + nInk;
}

// Decodes one band into the 8 rows of 20 bytes at rows. Returns the bytes it read.
int DecodeBand(const std::uint8_t* band, std::uint8_t* rows) {
  std::memset(rows, kWhite, kColumns * kBandRows);
  const std::uint32_t columns = BandColumns(band);
  const std::uint8_t* masks = band + 3;
  const std::uint8_t* ink = masks + CountBits(columns);
  for (std::uint32_t c = columns; c != 0; c &= c - 1) {
    const int i = LowestBit(c);
    for (unsigned m = *masks++; m != 0;) {
      const int j = FirstRow(m);
      rows[j * kColumns + i] = static_cast<std::uint8_t>(~*ink++);
      m ^= 0x80u >> j;
    }
  }
  return static_cast<int>(ink - band);
}

// Walks the picture part backwards from its last byte and checks that every one of the
// g1 bands lies behind offset 3 and holds what its masks declare.
bool PicturePartIsSound(const std::uint8_t* record, std::int64_t pictureLen, int g1) {
  std::int64_t p = pictureLen - 1;
  for (int k = g1 - 1; k >= 0; --k) {
    if (p < kFirstBand) return false;
    const std::int64_t start = p - record[p];
    if (start < kFirstBand) return false;
    if (DeclaredBandBytes(record + start, p - start) < 0) return false;
    p = start - 1;
  }
  return true;
}

}  // namespace

TRILVWA_API std::int32_t TRILVWA_CALL TvBmpToTpEx(const BITMAPINFOHEADER* pInfo,
                                                  const std::uint8_t* pBits,
                                                  const void* /*pReserved*/,
                                                  const char* pszName, std::uint8_t* pOut,
                                                  std::int32_t* pnPictureLen,
                                                  std::int32_t* pnExtraLen,
                                                  std::int32_t* pnNameLen) {
  const std::int64_t height = std::llabs(std::int64_t{pInfo->biHeight});
  const std::int64_t stride = brindle::trilvwa::RowBytes(pInfo->biWidth);
  auto row = [&](std::int64_t r) { return pBits + r * stride; };

  std::int64_t first = 0;
  while (first < height && !RowHasInk(row(first))) ++first;
  std::int64_t last = height - 1;
  if (first == height) {
    first = height - 1;
    last = 0;
  } else {
    while (!RowHasInk(row(last))) --last;
  }
  if (last - first < kMinWindow) first = last - kMinWindow > 0 ? last - kMinWindow : 0;
  if (first + kMinWindow > last) last = first + kMinWindow - 1;

  const std::int64_t bands = (last - first) / kBandRows + 1;
  if (bands > kMaxBands) return brindle::trilvwa::kTooManyBands;

  // A size query encodes each band into a scratch band and keeps only its length.
  std::uint8_t scratch[kMaxBandBytes + 1];
  std::uint8_t* out = pOut != nullptr ? pOut + kFirstBand : nullptr;
  std::int64_t pictureLen = kFirstBand;
  for (std::int64_t b = 0; b < bands; ++b) {
    const std::uint8_t* rows[kBandRows];
    for (int j = 0; j < kBandRows; ++j) {
      const std::int64_t r = first + b * kBandRows + j;
      rows[j] = r < height ? row(r) : nullptr;
    }
    const int written = EncodeBand(rows, out != nullptr ? out : scratch);
    if (out != nullptr) out += written;
    pictureLen += written;
  }

  const std::size_t nameLen = pszName != nullptr ? std::strlen(pszName) : 0;
  const std::int64_t total = pictureLen + 1 + static_cast<std::int64_t>(nameLen) + 1;
  if (pOut == nullptr) return static_cast<std::int32_t>(total);

  pOut[0] = 0;
  pOut[1] = 0;
  pOut[2] = static_cast<std::uint8_t>(bands);
  *out++ = 0;  // no further bands
  if (nameLen > 0) std::memcpy(out, pszName, nameLen);
  out[nameLen] = 0;
  *pnPictureLen = static_cast<std::int32_t>(pictureLen);
  *pnExtraLen = 1;
  *pnNameLen = static_cast<std::int32_t>(nameLen + 1);
  return static_cast<std::int32_t>(total);
}

TRILVWA_API std::int32_t TRILVWA_CALL TvTpToBmpEx(const std::uint8_t* pRecord,
                                                  std::int32_t nPictureLen,
                                                  const std::uint8_t* pExtra,
                                                  const void* /*pReserved*/,
                                                  BITMAPINFO* pInfo, std::uint8_t* pBits,
                                                  std::int32_t* pnRows) {
  if (nPictureLen < 2) return brindle::trilvwa::kBadPicturePart;
  const std::int32_t format = pRecord[0] | (pRecord[1] << 8);
  if (format != 0) return format;
  if (nPictureLen < kFirstBand) return brindle::trilvwa::kBadPicturePart;
  const int g1 = pRecord[2];
  if (!PicturePartIsSound(pRecord, nPictureLen, g1)) return brindle::trilvwa::kBadPicturePart;
  const int g2 = pExtra[0];
  const int bands = g1 + g2;

  BITMAPINFOHEADER& header = pInfo->bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kColumns * 8;
  header.biHeight = -kBandRows * bands;
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biCompression = 0;
  header.biSizeImage = 0;
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
  header.biClrUsed = 0;
  header.biClrImportant = 0;
  pInfo->bmiColors[0] = {0x00, 0x00, 0x00, 0x00};
  pInfo->bmiColors[1] = {0xFF, 0xFF, 0xFF, 0x00};
  if (pBits == nullptr) return 0;

  constexpr int kBandBytes = kColumns * kBandRows;
  const std::uint8_t* p = pRecord + nPictureLen - 1;
  for (int k = g1 - 1; k >= 0; --k) {
    const std::uint8_t* band = p - *p;
    DecodeBand(band, pBits + k * kBandBytes);
    p = band - 1;
  }
  // The extra part runs forwards: its first band is the picture's bottom band.
  const std::uint8_t* q = pExtra + 1;
  for (int k = bands - 1; k >= g1; --k) {
    q += DecodeBand(q, pBits + k * kBandBytes);
    ++q;  // its length byte
  }
  *pnRows = kBandRows * g1;
  return kBandBytes * bands - 1;
}
