// Feeds arbitrary bytes to the .reg reader. Whatever it accepts must write back out
// and read again to the same operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/reg/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindle::regfile;
  static const Latin1Codec codec;
  const brindle::Result<RegFile> first =
      Parse(std::string_view(reinterpret_cast<const char*>(data), size), codec);
  if (!first.ok()) {
    // "LINE: reason", the line counted from 1.
    const std::string& fault = first.message();
    if (fault.empty() || fault[0] < '1' || fault[0] > '9' ||
        fault.find(": ") == std::string::npos) {
      std::abort();
    }
    return 0;
  }
  const brindle::Result<std::string> written = Write(first->operations, first->form, codec);
  if (!written.ok()) return 0;  // a name with a line break can come in but not go out
  const brindle::Result<RegFile> second = Parse(*written, codec);
  if (!second.ok() || second->operations.size() != first->operations.size()) std::abort();
  for (std::size_t i = 0; i < first->operations.size(); ++i) {
    Operation a = first->operations[i];
    Operation b = second->operations[i];
    a.line = b.line = 0;
    if (!(a == b)) std::abort();
  }
  return 0;
}
