#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "platform/files/internal.h"

namespace brindle::files {
namespace {

// Temporary files are named ".NAME" + kTempMark + "PID-COUNTER-RANDOM", so that a later
// write into the folder can tell which process made one.
constexpr std::string_view kTempMark = ".tmp-";

class FdSink : public Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  using Sink::Write;

  bool Write(const void* data, std::size_t size) override {
    if (failed_) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::write(fd_, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failed_ = true;
        errno_ = written < 0 ? errno : EIO;
        return false;
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool failed() const { return failed_; }
  int error() const { return errno_; }

 private:
  int fd_;
  bool failed_ = false;
  int errno_ = 0;
};

std::string Reason(int code) { return std::strerror(code); }

std::string FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process that wrote a temporary file of ours, or 0 when name is none of ours.
pid_t WriterOf(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return 0;
  const auto mark = name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  // PID-COUNTER-RANDOM, all decimal.
  std::string_view rest = name.substr(mark + kTempMark.size());
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    const auto dash = rest.find('-');
    if ((dash == std::string_view::npos) != (i == 2)) return 0;
    parts[i] = rest.substr(0, dash);
    if (!AllDigits(parts[i])) return 0;
    rest.remove_prefix(i == 2 ? rest.size() : dash + 1);
  }
  if (parts[0].size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(parts[0])));
}

bool Running(pid_t pid) {
  // EPERM: it runs, under another user.
  return pid == getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the temporary files that writers killed before they finished left in folder.
void RemoveLeftovers(const std::string& folder) {
  DIR* handle = opendir(folder.c_str());
  if (handle == nullptr) return;
  const int dirFd = dirfd(handle);
  while (const dirent* entry = readdir(handle)) {
    const pid_t writer = WriterOf(entry->d_name);
    if (writer <= 0 || Running(writer)) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      // Another writer may have removed it first; either way it is gone.
      (void)::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  closedir(handle);
}

// Opens a fresh file beside target under a name nobody else can have picked. The name
// is never followed if something already stands there.
int CreateTemporary(const std::filesystem::path& target, std::string* tempPath) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::filesystem::path dir = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned long long random =
        (static_cast<unsigned long long>(seed()) << 32) ^ static_cast<unsigned long long>(seed());
    const std::string name = "." + target.filename().string() + std::string(kTempMark) +
                             std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(random);
    const std::filesystem::path candidate = dir.empty() ? std::filesystem::path(name) : dir / name;
    const int fd = ::open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *tempPath = candidate.string();
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

void SyncDirectory(const std::filesystem::path& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened by now; a file system that cannot sync a directory
  // (EINVAL) still holds the new file, so the outcome does not change the answer.
  (void)::fsync(fd);
  ::close(fd);
}

// Why the existing file at target must not be replaced, or "" when it may be.
std::string Protection(const std::filesystem::path& target, const struct stat& info) {
  // Root passes every access check, so the write bits decide for it as well.
  if ((info.st_mode & 0222) == 0) return "the file is read-only";
  if (detail::accessCheck(target.c_str(), W_OK) != 0) {
    return "the file may not be written (" + Reason(errno) + ")";
  }
  return {};
}

}  // namespace

namespace detail {

int (*accessCheck)(const char* path, int mode) = ::access;

bool WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                    int mode, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = "cannot write " + path + ": " + reason;
    return false;
  };

  // A symbolic link at the target is replaced itself: what it points at is never
  // opened, so a planted link cannot steer the write into another file.
  const std::filesystem::path target = ResolvePath(path);
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  const bool replacesFile = exists && S_ISREG(old.st_mode);
  if (exists && !replacesFile && !S_ISLNK(old.st_mode)) return fail("not a regular file");
  if (replacesFile) {
    if (const std::string why = Protection(target, old); !why.empty()) return fail(why);
  }

  RemoveLeftovers(FolderOf(target));
  std::string tempPath;
  const int fd = CreateTemporary(target, &tempPath);
  if (fd < 0) return fail("cannot create a temporary file in its folder: " + Reason(errno));

  auto abandon = [&](const std::string& reason) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    return fail(reason);
  };

  FdSink sink(fd);
  bool filled = false;
  try {
    filled = fill(sink);
  } catch (...) {
    ::close(fd);
    ::unlink(tempPath.c_str());
    throw;
  }
  if (!filled) {
    return abandon(sink.failed() ? Reason(sink.error()) : "the data could not be produced");
  }
  if (sink.failed()) return abandon(Reason(sink.error()));
  if (::fsync(fd) != 0) return abandon("cannot flush to disk: " + Reason(errno));
  int wanted = mode;
  if (wanted < 0 && replacesFile) wanted = static_cast<int>(old.st_mode & 07777);
  if (wanted >= 0 && ::fchmod(fd, static_cast<mode_t>(wanted)) != 0) {
    return abandon("cannot set its permissions: " + Reason(errno));
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(tempPath.c_str());
    return fail(Reason(code));
  }
  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(tempPath.c_str());
    return fail("cannot put the new file in place: " + Reason(code));
  }
  SyncDirectory(target);
  return true;
}

}  // namespace detail

bool ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill,
                 std::string* error) {
  return detail::WriteReplacing(path, fill, -1, error);
}

}  // namespace brindle::files
