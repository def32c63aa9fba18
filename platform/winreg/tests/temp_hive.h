// A temporary folder for hive files, removed with everything in it; and a hive of a
// test's own in one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/winreg/hive.h"

namespace brindle::winreg::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brindle-hive-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// $BRINDLE_HIVE pointed at hive.sqlite in a fresh TempDir, with the process's hive closed
// (hive::Reset) so that the next call or hive::Open opens that one; closed again before
// the folder is removed. Whether the hive opens is the test's to check.
class TempHive {
 public:
  TempHive() {
    setenv("BRINDLE_HIVE", dir_.File("hive.sqlite").c_str(), 1);
    hive::Reset();
  }
  ~TempHive() { hive::Reset(); }
  TempHive(const TempHive&) = delete;
  TempHive& operator=(const TempHive&) = delete;

  // The folder, which tests may fill with files of their own.
  std::filesystem::path Dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace brindle::winreg::testing
