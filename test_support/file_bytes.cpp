/*
 * Moves whole files in binary mode, so that Windows leaves line ends alone and tests see the exact
 * bytes.
 */
#include "test_support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace brindle::test_support {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // An ofstream creates a file but no folders, so these must come first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace brindle::test_support
