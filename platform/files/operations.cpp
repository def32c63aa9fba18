#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/internal.h"

namespace brindle::files {
namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when both paths name one directory entry: one folder and, once resolved, one
// name. A hard link of a file is the same file but another entry.
bool SameEntry(const std::string& a, const std::string& b) {
  const std::filesystem::path first(a), second(b);
  if (first.filename() != second.filename()) return false;
  auto folder = [](const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path().string() : std::string(".");
  };
  struct stat one {};
  struct stat two {};
  return ::stat(folder(first).c_str(), &one) == 0 && ::stat(folder(second).c_str(), &two) == 0 &&
         SameFile(one, two);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the rest of fd into sink; false with errno kept when reading fails.
bool Pump(int fd, Sink& sink, int* readError) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *readError = errno;
      return false;
    }
    if (got == 0) return true;
    if (!sink.Write(buffer, static_cast<std::size_t>(got))) return false;
  }
}

// renameat2 with RENAME_NOREPLACE; where the file system lacks it, a hard link and an
// unlink give the same guarantee for files.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int code = errno;
    ::unlink(to.c_str());
    return code;
  }
  return 0;
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  const auto slash = pattern.rfind('/');
  std::string dir;
  std::string mask = pattern;
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : pattern.substr(0, slash);
    mask = pattern.substr(slash + 1);
  }
  const std::string resolved = dir.empty() ? "." : ResolvePath(dir);
  DIR* handle = opendir(resolved.c_str());
  if (handle == nullptr) return names;
  while (const dirent* entry = readdir(handle)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (WildcardMatch(mask, name)) names.push_back(name);
  }
  closedir(handle);
  return names;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool MoveFile(const std::string& from, const std::string& to, std::string* error) {
  const std::string what = "cannot move " + from + " to " + to + ": ";
  const std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  struct stat sourceInfo {};
  if (::lstat(source.c_str(), &sourceInfo) != 0) {
    return Fail(error, what + std::strerror(errno));
  }
  struct stat targetInfo {};
  if (::lstat(target.c_str(), &targetInfo) == 0 && SameFile(sourceInfo, targetInfo) &&
      SameEntry(source, target)) {
    // The target is the source under another spelling: a change of case only.
    target = (std::filesystem::path(target).parent_path() /
              std::filesystem::path(to).filename()).string();
    if (source == target) return true;
    if (::rename(source.c_str(), target.c_str()) != 0) {
      return Fail(error, what + std::strerror(errno));
    }
    return true;
  }
  if (const int code = RenameNoReplace(source, target); code != 0) {
    return Fail(error, what + (code == EEXIST ? "the target exists" : std::strerror(code)));
  }
  return true;
}

bool DeleteFile(const std::string& path, std::string* error) {
  if (::unlink(ResolvePath(path).c_str()) == 0) return true;
  return Fail(error, "cannot delete " + path + ": " + std::strerror(errno));
}

bool CopyFile(const std::string& from, const std::string& to, std::string* error) {
  const std::string what = "cannot copy " + from + " to " + to + ": ";
  const std::string source = ResolvePath(from);
  const std::string target = ResolvePath(to);
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Fail(error, what + std::strerror(errno));
  struct stat sourceInfo {};
  if (::fstat(in.get(), &sourceInfo) != 0) return Fail(error, what + std::strerror(errno));
  if (!S_ISREG(sourceInfo.st_mode)) return Fail(error, what + "not a regular file");
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) == 0 && SameFile(sourceInfo, targetInfo)) {
    return Fail(error, what + "a file cannot be copied onto itself");
  }
  int readError = 0;
  std::string reason;
  const bool ok = detail::WriteReplacing(
      target, [&](Sink& sink) { return Pump(in.get(), sink, &readError); },
      static_cast<int>(sourceInfo.st_mode & 0777), &reason);
  if (ok) return true;
  if (readError != 0) return Fail(error, what + std::strerror(readError));
  return Fail(error, reason);
}

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
  const std::string what = "cannot read " + path + ": ";
  Fd in(::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Fail(error, what + std::strerror(errno));
  // Read straight into a buffer of the file's size; keep going past it in case the file
  // grew meanwhile.
  struct stat st {};
  std::size_t capacity = 64 * 1024;
  if (::fstat(in.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::string data(capacity, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == data.size()) data.resize(data.size() * 2);
    const ssize_t got = ::read(in.get(), data.data() + size, data.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(error, what + std::strerror(errno));
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  data.resize(size);
  *bytes = std::move(data);
  return true;
}

}  // namespace brindle::files
