#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/pdb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindle;
  const PdbReadResult first =
      ReadPdb(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first.database.records.size() > first.database.entries.size()) std::abort();
  if (!first.ok()) {
    if (first.status.message().empty()) std::abort();
    return 0;
  }
  const PdbDatabase& a = first.database;
  const PdbReadResult second = ReadPdb(SerializePdb(a));
  const PdbDatabase& b = second.database;
  if (!second.ok() || b.records != a.records || b.appInfo != a.appInfo ||
      b.entries.size() != a.entries.size() || b.header.creator != a.header.creator ||
      b.header.name != a.header.name) {
    std::abort();
  }
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    if (a.entries[i].attributes != b.entries[i].attributes) std::abort();
  }
  return 0;
}
