// Code pages other than the built-in one, read from iconv once into a table.

#include <errno.h>
#include <iconv.h>

#include <string>

#include "platform/codepage/table_read.h"

namespace brindle::codepage {
namespace {

class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-32LE", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one byte alone, from the initial shift state. The characters it gives
  // (none for a byte the code page does not define), or false when the byte only
  // begins a longer sequence.
  bool Convert(unsigned char byte, std::u32string* chars) {
    chars->clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    char out[64];
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    const std::size_t done = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    if (done == static_cast<std::size_t>(-1)) {
      if (errno == EINVAL) return false;
      return true;  // EILSEQ: undefined in this code page
    }
    iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
    const std::size_t size = sizeof out - out_left;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(out + i);
      chars->push_back(static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                             (static_cast<std::uint32_t>(p[3]) << 24)));
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

namespace detail {

TableRead ReadTable(const std::string& upper, std::array<std::optional<char32_t>, 256>* defined) {
  Converter converter(upper);
  if (!converter.ok()) return TableRead::kUnknown;
  std::u32string chars;
  for (int b = 0; b < 256; ++b) {
    if (!converter.Convert(static_cast<unsigned char>(b), &chars) || chars.size() > 1) {
      return TableRead::kNotSingleByte;
    }
    if (chars.size() == 1 && chars[0] <= 0x10FFFF && (chars[0] < 0xD800 || chars[0] > 0xDFFF)) {
      (*defined)[b] = chars[0];
    }
  }
  return TableRead::kRead;
}

}  // namespace detail

}  // namespace brindle::codepage
