// LumoView's text layer on arbitrary record bodies: a body read from the database
// (AddCR, then to UTF-8 for the text box) and saved again unedited (from UTF-8, then
// RemoveCR) gives the stored text back without its carriage returns, cut at its first
// zero byte, in every code page the fuzzer tries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/conversions.h"
#include "platform/codepage/codepage.h"

namespace {

const std::vector<brindle::codepage::CodePage>& Pages() {
  static const std::vector<brindle::codepage::CodePage> pages = [] {
    std::vector<brindle::codepage::CodePage> all{brindle::codepage::CodePage::Windows1252()};
    for (const char* name : {"KOI8-R", "CP437"}) {
      if (auto page = brindle::codepage::CodePage::Load(name); page.ok()) all.push_back(*page);
    }
    return all;
  }();
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  std::string expected = stored.substr(0, stored.find('\0'));
  brindle::RemoveCR(expected);

  std::string shown = stored;
  brindle::AddCR(shown);
  if (shown.find('\0') != std::string::npos) std::abort();
  for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1)) {
    if (at == 0 || shown[at - 1] != '\r') std::abort();
  }
  for (const brindle::codepage::CodePage& page : Pages()) {
    std::size_t unmappable = 0;
    std::string saved = page.FromUtf8(page.ToUtf8(shown), &unmappable);
    if (unmappable != 0) std::abort();
    brindle::RemoveCR(saved);
    if (saved != expected) std::abort();
    if (saved.find('\r') != std::string::npos) std::abort();
  }
  return 0;
}
