// Writing a picture as a 24-bit BMP file, the format the system's own bitmaps take. Kept
// apart from <windows.h>: the file goes through platform/files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"

namespace brindle::forms::win32 {

// rows holds height rows of width pixels, bottom row first, three bytes (blue, green,
// red) a pixel, each row padded with zeros to a multiple of four bytes, as the system's
// DIBs lay them out. Replaces path as a whole (files::ReplaceFile).
Status WriteBmp(const std::string& path, int width, int height,
                const std::vector<std::uint8_t>& rows);

// The bytes of one row in rows.
inline std::size_t BmpRowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace brindle::forms::win32
