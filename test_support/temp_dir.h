// A scratch folder for one test (or one fixture), removed with everything in it when the
// object goes. Every suite that needs files of its own makes them here.
#pragma once

#include <string>
#include <vector>

namespace brindle::test_support {

class TempDir {
 public:
  // Makes a fresh folder under the system's temporary folder (files::MakeTempDirectory).
  // When none can be made the test fails (a non-fatal failure) and path() is empty.
  TempDir();
  // Removes the folder and everything in it, first giving the owner back every right on
  // the folder itself, which tests may have taken away.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside the folder (name may hold further folders).
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

  // Names given to Write, Read and List and the names List returns are UTF-8, whatever
  // the platform's paths are (the code page on Windows).
  // Writes bytes to name, replacing what was there.
  void Write(const std::string& name, const std::string& bytes) const;
  // The bytes of name; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  // Every entry name in the folder (or in its subfolder sub), sorted, so that tests see
  // stray temporary files.
  std::vector<std::string> List(const std::string& sub = "") const;

 private:
  std::string path_;
};

}  // namespace brindle::test_support
