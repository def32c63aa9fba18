#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files/files.h"
#include "platform/files/internal.h"

namespace brindle::files {
namespace {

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

// Opens a fresh file beside target under a name nobody else can have picked.
int CreateTemporary(const std::filesystem::path& target, std::string* tempPath) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::filesystem::path dir = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + ".tmp-" +
                             std::to_string(getpid()) + "-" + std::to_string(counter++) +
                             "-" + std::to_string(seed());
    const std::filesystem::path candidate = dir.empty() ? std::filesystem::path(name) : dir / name;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *tempPath = candidate.string();
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

void SyncDirectory(const std::filesystem::path& target) {
  const std::filesystem::path dir = target.parent_path();
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened by now; a file system that cannot sync a directory
  // (EINVAL) still holds the new file, so the outcome does not change the answer.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace detail {

bool WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                    int mode, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = "cannot write " + path + ": " + reason;
    return false;
  };

  // Write through a symbolic link to the file it names rather than replace the link.
  std::filesystem::path target = ResolvePath(path);
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    const auto real = std::filesystem::canonical(target, ec);
    if (!ec) target = real;
  }
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return fail("not a regular file");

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
  if (wanted < 0 && existed) wanted = static_cast<int>(old.st_mode & 07777);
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
