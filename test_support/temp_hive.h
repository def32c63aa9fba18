// A registry of a test's own: the hive file in a fresh TempDir, or on Windows a private
// key of the system's registry.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/registry.h"
#include "test_support/temp_dir.h"

namespace brindle::test_support {

// Makes the process's registry a private, empty one (hive::UsePrivateForTesting): a
// hive.sqlite in a fresh TempDir that $BRINDLE_HIVE names, opened by the next registry
// call or hive::Open, or on Windows a fresh key that stands for HKEY_CURRENT_USER; ends
// it (hive::Reset) before the folder is removed. A test that cannot have one fails;
// whether the hive opens is the test's to check. Fixtures hold one as a member (or are
// one) instead of calling hive::Reset themselves.
class TempHive {
 public:
  TempHive();
  ~TempHive();
  TempHive(const TempHive&) = delete;
  TempHive& operator=(const TempHive&) = delete;

  // The folder, which tests may fill with files of their own.
  std::filesystem::path Dir() const { return dir_.path(); }
  const TempDir& dir() const { return dir_; }
  // The hive file (none on Windows).
  std::string path() const { return dir_.File("hive.sqlite"); }

  // Points $BRINDLE_HIVE at another file (which tests make or spoil themselves) and
  // closes the hive, so that the next call opens that one. For the hive file's own tests.
  static void Use(const std::string& file);

  // Stores values (numbers as REG_DWORD, texts as REG_SZ) in the key at keyPath below
  // HKEY_CURRENT_USER, made when missing; a value that cannot be stored fails the test.
  static void SetValues(const std::string& keyPath,
                        const std::vector<std::pair<std::string, RegValue>>& values);

 private:
  TempDir dir_;
};

}  // namespace brindle::test_support
