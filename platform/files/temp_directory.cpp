// A fresh folder for temporary files, the same way on every system.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/files.h"

namespace brindle::files {

Result<std::string> MakeTempDirectory(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return Status::Error("no folder for temporary files: " + error.message());
  std::random_device source;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%08x%04x", static_cast<unsigned>(source()),
                  static_cast<unsigned>(source() & 0xFFFF));
    const fs::path dir = base / (prefix + "-" + suffix);
    // False without an error when the name exists already: then another name.
    if (fs::create_directory(dir, error)) {
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, error);
      if (error) {
        const std::string why = error.message();
        fs::remove(dir, error);
        return Status::Error("cannot restrict " + dir.string() + ": " + why);
      }
      return dir.string();
    }
    if (error) {
      return Status::Error("cannot make a folder in " + base.string() + ": " + error.message());
    }
  }
  return Status::Error("cannot make a folder of a new name in " + base.string());
}

}  // namespace brindle::files
