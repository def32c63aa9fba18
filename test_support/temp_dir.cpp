/*
 * Makes a scratch folder, gives tests byte and listing access to it, and removes it at the end.
 * The path string is the only state: left empty when no folder could be made, it tells the
 * destructor to remove nothing.
 */
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "test_support/file_bytes.h"

namespace brindle::test_support {
namespace fs = std::filesystem;

namespace {

// name inside folder; name is UTF-8 whatever the platform's narrow paths are (the code
// page on Windows).
fs::path Inside(const std::string& folder, const std::string& name) {
  // From a u8string the path converts UTF-8 itself; a plain string would be read in the code page
  // on Windows, turning the two bytes C3 A9 into two letters.
  return fs::path(folder) / fs::path(std::u8string(name.begin(), name.end()));
}

std::string Made(const Result<std::string>& made) {
  if (!made.ok()) ADD_FAILURE() << "cannot make a temporary folder: " << made.message();
  return made.ok() ? *made : std::string();
}

}  // namespace

TempDir::TempDir() : path_(Made(files::MakeTempDirectory("brindle-test"))) {}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // The overloads that take an error_code report failure without throwing, since an exception
  // leaving a destructor ends the program.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Inside(path_, name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  return ReadBytes(Inside(path_, name));
}

std::vector<std::string> TempDir::List(const std::string& sub) const {
  std::vector<std::string> names;
  const fs::path folder = sub.empty() ? fs::path(path_) : Inside(path_, sub);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Directory order is unspecified; sorting by bytes puts "B" before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brindle::test_support
