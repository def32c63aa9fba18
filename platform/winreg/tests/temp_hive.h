// A temporary folder for hive files, removed with everything in it; and a hive of a
// test's own in one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/files.h"
#include "platform/winreg/hive.h"

namespace brindle::winreg::testing {

class TempDir {
 public:
  TempDir() {
    const Result<std::string> made = files::MakeTempDirectory("brindle-hive");
    path_ = made.ok() ? *made : std::string();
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

// The registry of this process made a private, empty one (hive::UsePrivateForTesting):
// a hive.sqlite in a fresh TempDir that $BRINDLE_HIVE names, opened by the next call or
// hive::Open; closed again (hive::Reset) before the folder is removed. On Windows a
// private key of the system's registry; a test that cannot have one fails. Whether the
// hive opens is the test's to check.
class TempHive {
 public:
  TempHive() {
    if (const Status made = hive::UsePrivateForTesting(dir_.path()); !made.ok()) {
      ADD_FAILURE() << made.message();
    }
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
