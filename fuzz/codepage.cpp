// The code-page conversions on arbitrary bytes, for the built-in table and a few pages
// from iconv: every byte string survives code page -> UTF-8 -> code page, and a UTF-8
// text whose characters all have a byte comes back unchanged from the other way round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/codepage.h"

namespace {

const std::vector<brindle::codepage::CodePage>& Pages() {
  static const std::vector<brindle::codepage::CodePage> pages = [] {
    std::vector<brindle::codepage::CodePage> all{brindle::codepage::CodePage::Windows1252()};
    for (const char* name : {"CP437", "KOI8-R", "ISO-8859-15", "CP1251"}) {
      if (auto page = brindle::codepage::CodePage::Load(name); page.ok()) all.push_back(*page);
    }
    return all;
  }();
  return pages;
}

void CheckPage(const brindle::codepage::CodePage& page, std::string_view input) {
  // As code-page bytes.
  const std::string utf8 = page.ToUtf8(input);
  std::size_t unmappable = 0;
  if (page.FromUtf8(utf8, &unmappable) != input || unmappable != 0) std::abort();
  if (brindle::codepage::Length(utf8) != input.size()) std::abort();
  // Case folding is stable: capitals fold to themselves.
  const std::string upper = page.UpperUtf8(input);
  for (unsigned char byte : input) {
    const char32_t capital = brindle::codepage::ToUpper(page.Decode(byte));
    if (brindle::codepage::ToUpper(capital) != capital) std::abort();
  }
  (void)upper;
  // As UTF-8 typed into a field: one byte per character, '?' for what has none.
  unmappable = 0;
  const std::string bytes = page.FromUtf8(input, &unmappable);
  if (bytes.size() != brindle::codepage::Length(input)) std::abort();
  if (unmappable == 0 && page.ToUtf8(bytes) != input) std::abort();
  if (page.CanEncode(input) != (unmappable == 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const brindle::codepage::CodePage& page : Pages()) CheckPage(page, input);
  return 0;
}
