// Code pages other than the built-in one, read from iconv once into a table.

#include <errno.h>
#include <iconv.h>

#include <cctype>

#include "platform/codepage/codepage.h"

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

// Built by appending: GCC 12 at -O3 misreads "literal" + std::string as an overlapping
// copy (-Wrestrict).
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  out.append(name);
  out.push_back('"');
  return out;
}

std::string Upper(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Result<CodePage> CodePage::Load(std::string_view name) {
  const std::string upper = Upper(name);
  Converter converter(upper);
  if (!converter.ok()) return Status::Error("no code page " + Quoted(name));
  std::array<std::optional<char32_t>, 256> defined;
  std::u32string chars;
  for (int b = 0; b < 256; ++b) {
    if (!converter.Convert(static_cast<unsigned char>(b), &chars) || chars.size() > 1) {
      return Status::Error(Quoted(name) + " is not a single-byte code page");
    }
    if (chars.size() == 1 && chars[0] <= 0x10FFFF && (chars[0] < 0xD800 || chars[0] > 0xDFFF)) {
      defined[b] = chars[0];
    }
  }
  return CodePage(upper, defined);
}

}  // namespace brindle::codepage
