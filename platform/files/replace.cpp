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
      StartWriteBack(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool failed() const { return failed_; }
  int error() const { return errno_; }

 private:
  // A large file goes to the disk while it is still being written, so that the fsync at
  // the end waits for its last part only, not for all of it.
  void StartWriteBack(std::size_t written) {
#ifdef __linux__
    pending_ += written;
    if (pending_ < kWriteBackStep) return;
    // Only a hint: where it is not supported the fsync does all the work as before.
    (void)::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(pending_),
                            SYNC_FILE_RANGE_WRITE);
    flushed_ += pending_;
    pending_ = 0;
#else
    (void)written;
#endif
  }

  static constexpr std::size_t kWriteBackStep = 1 << 20;
  std::size_t flushed_ = 0;  // bytes handed to the disk so far
  std::size_t pending_ = 0;  // bytes written since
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

struct FileReplacement::State {
  std::string path;  // as the caller named it, for messages
  std::filesystem::path target;
  std::string tempPath;
  int fd = -1;
  FdSink sink{-1};
  bool replacesFile = false;
  mode_t oldMode = 0;
  int mode = -1;
};

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(const std::string& reason, std::string* error) {
  const std::string path = state_ != nullptr ? state_->path : std::string();
  Abandon();
  if (error != nullptr) *error = "cannot write " + path + ": " + reason;
  return false;
}

bool FileReplacement::Open(const std::string& path, std::string* error) {
  return OpenWithMode(path, -1, error);
}

bool FileReplacement::OpenWithMode(const std::string& path, int mode, std::string* error) {
  Abandon();
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.mode = mode;
  // A symbolic link at the target is replaced itself: what it points at is never
  // opened, so a planted link cannot steer the write into another file.
  s.target = ResolvePath(path);
  struct stat old {};
  const bool exists = ::lstat(s.target.c_str(), &old) == 0;
  s.replacesFile = exists && S_ISREG(old.st_mode);
  s.oldMode = old.st_mode;
  if (exists && !s.replacesFile && !S_ISLNK(old.st_mode)) return Fail("not a regular file", error);
  if (s.replacesFile) {
    if (const std::string why = Protection(s.target, old); !why.empty()) return Fail(why, error);
  }

  RemoveLeftovers(FolderOf(s.target));
  s.fd = CreateTemporary(s.target, &s.tempPath);
  if (s.fd < 0) {
    s.tempPath.clear();  // nothing of ours to remove
    return Fail("cannot create a temporary file in its folder: " + Reason(errno), error);
  }
  s.sink = FdSink(s.fd);
  return true;
}

Sink& FileReplacement::sink() { return state_->sink; }

bool FileReplacement::Commit(std::string* error) {
  if (state_ == nullptr || state_->fd < 0) return Fail("nothing is being written", error);
  State& s = *state_;
  if (s.sink.failed()) return Fail(Reason(s.sink.error()), error);
  if (::fsync(s.fd) != 0) return Fail("cannot flush to disk: " + Reason(errno), error);
  int wanted = s.mode;
  if (wanted < 0 && s.replacesFile) wanted = static_cast<int>(s.oldMode & 07777);
  if (wanted >= 0 && ::fchmod(s.fd, static_cast<mode_t>(wanted)) != 0) {
    return Fail("cannot set its permissions: " + Reason(errno), error);
  }
  const int fd = s.fd;
  s.fd = -1;
  if (::close(fd) != 0) return Fail(Reason(errno), error);
  if (::rename(s.tempPath.c_str(), s.target.c_str()) != 0) {
    return Fail("cannot put the new file in place: " + Reason(errno), error);
  }
  s.tempPath.clear();  // it is the file now
  SyncDirectory(s.target);
  state_.reset();
  return true;
}

void FileReplacement::Abandon() {
  if (state_ == nullptr) return;
  const int code = errno;  // a caller's message may still name it
  if (state_->fd >= 0) ::close(state_->fd);
  if (!state_->tempPath.empty()) ::unlink(state_->tempPath.c_str());
  state_.reset();
  errno = code;
}

namespace detail {

int (*accessCheck)(const char* path, int mode) = ::access;

bool WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                    int mode, std::string* error) {
  FileReplacement file;
  if (!file.OpenWithMode(path, mode, error)) return false;
  // On an exception the file's destructor removes the temporary file.
  if (!fill(file.sink())) {
    const FdSink& sink = file.state_->sink;
    return file.Fail(sink.failed() ? Reason(sink.error()) : "the data could not be produced",
                     error);
  }
  return file.Commit(error);
}

}  // namespace detail

bool ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill,
                 std::string* error) {
  return detail::WriteReplacing(path, fill, -1, error);
}

}  // namespace brindle::files
