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
      const long written = detail::writeCall(fd_, bytes, size);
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

  Status status() const override {
    return failed_ ? Status::Error(std::strerror(errno_)) : Status();
  }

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

// Whether the existing file at target may be replaced, and why not.
Status Protection(const std::filesystem::path& target, const struct stat& info) {
  // Root passes every access check, so the write bits decide for it as well.
  if ((info.st_mode & 0222) == 0) return Status::Error("the file is read-only");
  if (detail::accessCheck(target.c_str(), W_OK) != 0) {
    return Status::Error("the file may not be written (" + Reason(errno) + ")");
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

Status FileReplacement::Fail(const std::string& reason) {
  const std::string path = state_ != nullptr ? state_->path : std::string();
  Abandon();
  return Status::Error("cannot write " + path + ": " + reason);
}

Status FileReplacement::Open(const std::string& path) { return OpenWithMode(path, -1); }

Status FileReplacement::OpenWithMode(const std::string& path, int mode) {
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
  if (exists && !s.replacesFile && !S_ISLNK(old.st_mode)) return Fail("not a regular file");
  if (s.replacesFile) {
    if (const Status why = Protection(s.target, old); !why.ok()) return Fail(why.message());
  }

  RemoveLeftovers(FolderOf(s.target));
  s.fd = CreateTemporary(s.target, &s.tempPath);
  if (s.fd < 0) {
    s.tempPath.clear();  // nothing of ours to remove
    return Fail("cannot create a temporary file in its folder: " + Reason(errno));
  }
  s.sink = FdSink(s.fd);
  return {};
}

Sink& FileReplacement::sink() { return state_->sink; }

Status FileReplacement::Commit() {
  if (state_ == nullptr || state_->fd < 0) return Fail("nothing is being written");
  State& s = *state_;
  if (const Status written = s.sink.status(); !written.ok()) return Fail(written.message());
  if (::fsync(s.fd) != 0) return Fail("cannot flush to disk: " + Reason(errno));
  int wanted = s.mode;
  if (wanted < 0 && s.replacesFile) wanted = static_cast<int>(s.oldMode & 07777);
  if (wanted >= 0 && ::fchmod(s.fd, static_cast<mode_t>(wanted)) != 0) {
    return Fail("cannot set its permissions: " + Reason(errno));
  }
  const int fd = s.fd;
  s.fd = -1;
  if (::close(fd) != 0) return Fail(Reason(errno));
  if (::rename(s.tempPath.c_str(), s.target.c_str()) != 0) {
    return Fail("cannot put the new file in place: " + Reason(errno));
  }
  s.tempPath.clear();  // it is the file now
  SyncDirectory(s.target);
  state_.reset();
  return {};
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

long (*writeCall)(int fd, const void* data, std::size_t size) = [](int fd, const void* data,
                                                                   std::size_t size) -> long {
  return ::write(fd, data, size);
};

Status WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                      int mode) {
  FileReplacement file;
  if (Status opened = file.OpenWithMode(path, mode); !opened.ok()) return opened;
  // On an exception the file's destructor removes the temporary file.
  if (!fill(file.sink())) {
    const Status written = file.sink().status();
    return file.Fail(written.ok() ? "the data could not be produced" : written.message());
  }
  return file.Commit();
}

}  // namespace detail

Status ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill) {
  return detail::WriteReplacing(path, fill, -1);
}

}  // namespace brindle::files
