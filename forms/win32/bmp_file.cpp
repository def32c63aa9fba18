/*
 * Builds the 54-byte BMP header in memory, low byte first through Put16 and Put32, and hands it
 * with the pixel rows to files::ReplaceFile, whose Status is the result.
 */
#include "forms/win32/bmp_file.h"

#include "platform/files/files.h"

namespace brindle::forms::win32 {

namespace {

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

Status WriteBmp(const std::string& path, int width, int height,
                const std::vector<std::uint8_t>& rows) {
  // The rows must match the padded size exactly: a width of 3 is 9 bytes padded to 12, so a height
  // of 2 needs 24.
  if (width <= 0 || height <= 0 || rows.size() != BmpRowBytes(width) * static_cast<std::size_t>(height)) {
    return Status::Error("cannot write " + path + ": the picture has no pixels");
  }
  constexpr std::uint32_t kHeaders = 14 + 40;
  std::string head;
  head += "BM";
  Put32(head, kHeaders + static_cast<std::uint32_t>(rows.size()));
  Put32(head, 0);
  Put32(head, kHeaders);
  Put32(head, 40);  // BITMAPINFOHEADER
  Put32(head, static_cast<std::uint32_t>(width));
  // A positive height tells readers that the bottom row comes first.
  Put32(head, static_cast<std::uint32_t>(height));
  Put16(head, 1);   // planes
  Put16(head, 24);  // bits a pixel
  Put32(head, 0);   // no compression
  Put32(head, static_cast<std::uint32_t>(rows.size()));
  Put32(head, 3780);  // 96 dpi in pixels a metre
  Put32(head, 3780);
  Put32(head, 0);
  Put32(head, 0);
  return files::ReplaceFile(path, [&](files::Sink& sink) {
    return sink.Write(head) && sink.Write(rows.data(), rows.size());
  });
}

}  // namespace brindle::forms::win32
