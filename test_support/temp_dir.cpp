#include "test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace brindle::test_support {
namespace fs = std::filesystem;

namespace {

std::string MakeFolder() {
  const std::string pattern = (fs::temp_directory_path() / "brindle-test-XXXXXX").string();
#ifdef _WIN32
  // No mkdtemp: a random name, made only if no one has it yet.
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern;
    for (auto i = name.size() - 6; i < name.size(); ++i) {
      name[i] = "0123456789abcdef"[random() % 16];
    }
    std::error_code ec;
    if (fs::create_directory(name, ec)) return name;
  }
  return "";
#else
  std::string name = pattern;
  return mkdtemp(name.data()) != nullptr ? name : std::string();
#endif
}

}  // namespace

TempDir::TempDir() : path_(MakeFolder()) {
  if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TempDir::List(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(sub.empty() ? path_ : File(sub))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brindle::test_support
