// TrilVwA: the support library's five exports.
//
// Pictures: conversion between 1-bit device-independent bitmaps and the record in which
// the Pilot drawing application keeps a picture, and transposition of 1-bit bitmaps.
// Files and registry: numbered backup copies of a file, and moving a registry key with
// everything below it to a new name.
//
// Every routine works on buffers the caller owns and keeps nothing between calls. 8-bit
// text (names, paths) is in the system code page. On Windows the routines use the
// system's calling convention and are exported under the decorated names
// "_TvBmpToTpEx@32", "_TvTpToBmpEx@28", "_TvRotateBmp@16", "_MakeBackupFiles@8" and
// "_RegRenameKey@16"; on ELF they are the plain C symbols, which a decorated name binds
// through brindle::dynlib::Bind.
#pragma once

#include <cstdint>

#include "platform/winreg/winreg.h"

#ifdef _WIN32
#define TRILVWA_CALL __stdcall
#define TRILVWA_API extern "C"
#else
#define TRILVWA_CALL
#define TRILVWA_API extern "C" __attribute__((visibility("default")))
#endif

namespace brindle::trilvwa {

// The device-independent bitmap header: 40 bytes, little-endian, fields in the order
// and widths the format documents.
struct BITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;  // negative: top-down; the codec takes rows in memory order anyway
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};

struct RGBQUAD {
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;
};

// A 1-bit bitmap's header with its two colours: 48 bytes.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[2];
};

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFO) == 48);

// Bytes of one pixel row of a 1-bit bitmap of the given width: rows are padded to
// whole 32-bit words.
constexpr std::int64_t RowBytes(std::int64_t width) { return (width + 31) / 32 * 4; }

// What TvTpToBmpEx returns for a picture part that it refuses to decode.
inline constexpr std::int32_t kBadPicturePart = -2;
// What TvBmpToTpEx returns for a picture that needs more than 255 bands.
inline constexpr std::int32_t kTooManyBands = -1;

}  // namespace brindle::trilvwa

// Encodes the first 160 pixels of every row of a 1-bit bitmap (pInfo: only biWidth,
// at least 160, and biHeight are read) as a drawing record named pszName (may be empty).
// With pOut null only the record's total length is returned; otherwise the record is
// written to pOut, which must hold that many bytes, and the lengths of its picture,
// extra (always 1) and name parts (including the terminating zero) are stored. Returns
// the record's total length, or kTooManyBands, writing nothing, when the picture's
// window needs more than 255 bands (more than 2,040 rows).
TRILVWA_API std::int32_t TRILVWA_CALL TvBmpToTpEx(
    const brindle::trilvwa::BITMAPINFOHEADER* pInfo, const std::uint8_t* pBits,
    const void* pReserved, const char* pszName, std::uint8_t* pOut,
    std::int32_t* pnPictureLen, std::int32_t* pnExtraLen, std::int32_t* pnNameLen);

// Decodes a drawing record: g1 bands from the picture part (pRecord, nPictureLen bytes)
// and g2 further bands from the extra part at pExtra (whose first byte is g2; it carries
// no length and is trusted), G = g1 + g2. Fills pInfo with a top-down 160 x 8G header and
// a black/white colour table and, when pBits is not null, writes 160 * G pixel bytes
// there and 8 * g1 to *pnRows.
// Returns: the record's format word when it is not 0 (nothing written); 0 when pBits is
// null; otherwise 160 * G - 1. kBadPicturePart, nothing written, when the picture part
// is shorter than its three leading bytes or a band's length byte points before offset
// 3 or its masks and ink bytes run past that length.
TRILVWA_API std::int32_t TRILVWA_CALL TvTpToBmpEx(
    const std::uint8_t* pRecord, std::int32_t nPictureLen, const std::uint8_t* pExtra,
    const void* pReserved, brindle::trilvwa::BITMAPINFO* pInfo, std::uint8_t* pBits,
    std::int32_t* pnRows);

// Transposes a 1-bit bitmap: destination pixel (row y, column x) is source pixel
// (row x, column y). Reads the source's width and the destination's width and height;
// the source must have at least as many rows as the destination is wide and at least
// as many columns as it has rows. Every destination row byte is written. Returns the
// magnitude of the destination's height.
TRILVWA_API std::int32_t TRILVWA_CALL TvRotateBmp(
    const std::uint8_t* pSourceBits, const brindle::trilvwa::BITMAPINFOHEADER* pSourceInfo,
    std::uint8_t* pDestBits, const brindle::trilvwa::BITMAPINFOHEADER* pDestInfo);

// Renames the file pszFile to the next numbered copy pszFile.<n> and prunes the
// lowest-numbered copies while, counting the live file the caller is about to write,
// there are at least nLimit. Returns 0 when nothing was done (no such file, the rename
// failed, or the name does not fit the 260-byte names it forms), otherwise one more than
// the number of names matching pszFile.* at the end.
TRILVWA_API std::int32_t TRILVWA_CALL MakeBackupFiles(const char* pszFile, std::int32_t nLimit);

// Moves the key pszSrcName under hSrcParent, with all its values and subkeys, to
// pszDstName under hDstParent, merging into that key when it exists. Both handles stay
// the caller's. Returns a Win32 error code, 0 on success; on failure part of the move may
// have been done, and the source key still exists. ERROR_INVALID_PARAMETER, nothing
// changed, when the destination is the source itself or lies inside it: by name (letters
// a-z folded) when both parents are one handle; otherwise by a value set for the check in
// the destination's deepest existing key and removed again.
TRILVWA_API LONG TRILVWA_CALL RegRenameKey(HKEY hSrcParent, const char* pszSrcName,
                                           HKEY hDstParent, const char* pszDstName);
