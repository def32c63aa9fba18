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
  const ParseResult first =
      Parse(std::string_view(reinterpret_cast<const char*>(data), size), codec);
  if (!first.ok) {
    if (!first.operations.empty() || first.errorLine < 1) std::abort();
    return 0;
  }
  const WriteResult written = Write(first.operations, first.form, codec);
  if (!written.ok) return 0;  // a name with a line break can come in but not go out
  ParseResult second = Parse(written.bytes, codec);
  if (!second.ok || second.operations.size() != first.operations.size()) std::abort();
  for (std::size_t i = 0; i < first.operations.size(); ++i) {
    Operation a = first.operations[i];
    Operation b = second.operations[i];
    a.line = b.line = 0;
    if (!(a == b)) std::abort();
  }
  return 0;
}
