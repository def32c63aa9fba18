// A registry hive of a test's own: the hive file in a fresh TempDir.
#pragma once

#include <filesystem>
#include <string>

#include "test_support/temp_dir.h"

namespace brindle::test_support {

// Points $BRINDLE_HIVE at hive.sqlite in a fresh TempDir and closes the process's hive
// (hive::Reset), so that the next registry call or hive::Open opens that one; closes it
// again before the folder is removed. Whether the hive opens is the test's to check.
// Fixtures hold one as a member instead of calling hive::Reset themselves.
class TempHive {
 public:
  TempHive();
  ~TempHive();
  TempHive(const TempHive&) = delete;
  TempHive& operator=(const TempHive&) = delete;

  // The folder, which tests may fill with files of their own.
  std::filesystem::path Dir() const { return dir_.path(); }
  const TempDir& dir() const { return dir_; }
  // The hive file.
  std::string path() const { return dir_.File("hive.sqlite"); }

  // Points $BRINDLE_HIVE at another file (which tests make or spoil themselves) and
  // closes the hive, so that the next call opens that one.
  static void Use(const std::string& file);

 private:
  TempDir dir_;
};

}  // namespace brindle::test_support
