// Scratch files of a benchmark run: a folder of the run's own under the temporary folder,
// removed with everything in it when the run ends, and the data files written into it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace brindle::bench {

class ScratchDir {
 public:
  // brindle-bench-<name>-<process id>, made at once.
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("brindle-bench-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes bytes to path, replacing what was there; nothing when the file cannot be made
// (its folder missing), which the benchmark then finds.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The plain baseline of the readers' benchmarks: size bytes of path read into a buffer
// of their own with one fread.
inline std::string ReadPlain(const std::string& path, std::size_t size) {
  std::string out(size, '\0');
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    out.resize(std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
  }
  return out;
}

}  // namespace brindle::bench
