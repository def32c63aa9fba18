// Whole files as bytes, for tests that make their inputs and look at what was written.
#pragma once

#include <filesystem>
#include <string>

namespace brindle::test_support {

// The bytes of the file at path; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Writes bytes to the file at path, replacing what was there and making the folders
// above it that are missing.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace brindle::test_support
