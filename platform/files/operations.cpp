#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/internal.h"

namespace brindle::files {
namespace {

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

std::vector<std::string> detail::FindInFolder(
    const std::string& path,
    const std::function<bool(const std::string&, const std::string&)>& keep) {
  std::vector<std::string> names;
  const auto slash = path.rfind('/');
  std::string dir;
  std::string mask = path;
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    mask = path.substr(slash + 1);
  }
  const std::string resolved = dir.empty() ? "." : ResolvePath(dir);
  DIR* handle = opendir(resolved.c_str());
  if (handle == nullptr) return names;
  while (const dirent* entry = readdir(handle)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (keep(mask, name)) names.push_back(name);
  }
  closedir(handle);
  return names;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Status MoveFile(const std::string& from, const std::string& to) {
  const std::string what = "cannot move " + from + " to " + to + ": ";
  const std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  struct stat sourceInfo {};
  if (::lstat(source.c_str(), &sourceInfo) != 0) return Status::Error(what + std::strerror(errno));
  struct stat targetInfo {};
  if (::lstat(target.c_str(), &targetInfo) == 0 && SameFile(sourceInfo, targetInfo) &&
      SameEntry(source, target)) {
    // The target is the source under another spelling: a change of case only.
    target = (std::filesystem::path(target).parent_path() /
              std::filesystem::path(to).filename()).string();
    if (source == target) return {};
    if (::rename(source.c_str(), target.c_str()) != 0) {
      return Status::Error(what + std::strerror(errno));
    }
    return {};
  }
  if (const int code = RenameNoReplace(source, target); code != 0) {
    return Status::Error(what + (code == EEXIST ? "the target exists" : std::strerror(code)));
  }
  return {};
}

Status DeleteFile(const std::string& path) {
  if (::unlink(ResolvePath(path).c_str()) == 0) return {};
  return Status::Error("cannot delete " + path + ": " + std::strerror(errno));
}

Status CopyFile(const std::string& from, const std::string& to) {
  const std::string what = "cannot copy " + from + " to " + to + ": ";
  const std::string source = ResolvePath(from);
  const std::string target = ResolvePath(to);
  // Without blocking, so that a FIFO in the source's place cannot stall the copy.
  Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return Status::Error(what + std::strerror(errno));
  struct stat sourceInfo {};
  if (::fstat(in.get(), &sourceInfo) != 0) return Status::Error(what + std::strerror(errno));
  if (!S_ISREG(sourceInfo.st_mode)) return Status::Error(what + "not a regular file");
  (void)::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) == 0 && SameFile(sourceInfo, targetInfo)) {
    return Status::Error(what + "a file cannot be copied onto itself");
  }
  int readError = 0;
  Status written = detail::WriteReplacing(
      target, [&](Sink& sink) { return Pump(in.get(), sink, &readError); },
      static_cast<int>(sourceInfo.st_mode & 0777));
  if (written.ok()) return {};
  if (readError != 0) return Status::Error(what + std::strerror(readError));
  return written;
}

namespace {

// Opens path for reading without blocking and checks what it is. fd gets the open file
// when the answer is kOk; *failure says why not otherwise.
ReadCheck OpenForReading(const std::string& path, std::uint64_t maxSize, int* fd,
                         struct stat* info, Status* failure) {
  const std::string what = "cannot read " + path + ": ";
  const int opened = ::open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) {
    *failure = Status::Error(what + std::strerror(errno));
    return ReadCheck::kCannotOpen;
  }
  ReadCheck check = ReadCheck::kOk;
  if (::fstat(opened, info) != 0) {
    *failure = Status::Error(what + std::strerror(errno));
    check = ReadCheck::kCannotOpen;
  } else if (!S_ISREG(info->st_mode)) {
    *failure = Status::Error(what + "not a regular file");
    check = ReadCheck::kNotRegularFile;
  } else if (static_cast<std::uint64_t>(info->st_size) > maxSize) {
    *failure = Status::Error(what + "it holds " + std::to_string(info->st_size) +
                             " bytes, more than the " + std::to_string(maxSize) +
                             " that a file of its kind can hold");
    check = ReadCheck::kTooLarge;
  }
  if (check != ReadCheck::kOk) {
    ::close(opened);
    return check;
  }
  // Regular files never block; the flag only had to keep open() from waiting.
  (void)::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  *fd = opened;
  return check;
}

}  // namespace

Status CheckReadable(const std::string& path, std::uint64_t maxSize, ReadCheck* kind) {
  int fd = -1;
  struct stat info {};
  Status failure;
  const ReadCheck check = OpenForReading(path, maxSize, &fd, &info, &failure);
  if (fd >= 0) ::close(fd);
  if (kind != nullptr) *kind = check;
  return failure;
}

Result<std::string> ReadFile(const std::string& path, std::uint64_t maxSize) {
  const std::string what = "cannot read " + path + ": ";
  int opened = -1;
  struct stat st {};
  Status failure;
  if (OpenForReading(path, maxSize, &opened, &st, &failure) != ReadCheck::kOk) return failure;
  Fd in(opened);
  const Status grew = Status::Error(what + "it grew past its size limit while being read");
  try {
    // Read straight into a buffer of the file's size; keep going past it in case the
    // file grew meanwhile, up to the limit.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
      if (size == data.size()) {
        if (size > maxSize) return grew;
        const std::uint64_t cap = maxSize == kNoSizeLimit ? SIZE_MAX : maxSize + 1;
        data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(2 * data.size(), cap)));
      }
      const ssize_t got = ::read(in.get(), data.data() + size, data.size() - size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Status::Error(what + std::strerror(errno));
      if (got == 0) break;
      size += static_cast<std::size_t>(got);
    }
    if (size > maxSize) return grew;
    data.resize(size);
    return data;
  } catch (const std::bad_alloc&) {
    return Status::Error(what + "not enough memory to hold it");
  }
}

}  // namespace brindle::files
