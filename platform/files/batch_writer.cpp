#include "platform/files/batch_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/files/internal.h"

namespace brindle::files {
namespace {

std::u32string Folded(std::string_view name) {
  const std::vector<char32_t> points = detail::FoldedCodePoints(name);
  return std::u32string(points.begin(), points.end());
}

// Writes straight to the file; remembers the first failure.
class FileSink : public Sink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  using Sink::Write;

  bool Write(const void* data, std::size_t size) override {
    if (error_ != 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const long written = detail::writeCall(fd_, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : EIO;
        return false;
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }
  Status status() const override {
    return error_ != 0 ? Status::Error(std::strerror(error_)) : Status();
  }

 private:
  int fd_;
  int error_ = 0;
};

// A name nobody can have guessed; a clash (or anything planted) makes the create fail
// and another name is drawn.
int CreateTemporary(int dir, const std::string& name, std::string* temp) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%08x", random(), random());
    *temp = "." + name + suffix;
    const int fd = ::openat(dir, temp->c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

BatchWriter::~BatchWriter() {
  if (dir_ >= 0) ::close(dir_);
}

Status BatchWriter::Open(const std::string& folder) {
  if (dir_ >= 0) ::close(dir_);
  names_.clear();
  folded_.clear();
  folder_ = ResolvePath(folder);
  dir_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int listing = dir_ >= 0 ? ::dup(dir_) : -1;
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    const int code = errno;
    if (listing >= 0) ::close(listing);
    return Status::Error("cannot open the folder " + folder_ + ": " + std::strerror(code));
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") Remember(name);
  }
  ::closedir(entries);
  return {};
}

void BatchWriter::Remember(const std::string& name) {
  if (!names_.insert(name).second) return;
  folded_.emplace(Folded(name), name);  // the first spelling found stands for the rest
}

std::string BatchWriter::FinalName(const std::string& name, bool* exists) const {
  *exists = true;
  if (names_.count(name) != 0) return name;
  const auto found = folded_.find(Folded(name));
  if (found != folded_.end()) return found->second;
  *exists = false;
  return name;
}

Status BatchWriter::Write(const std::string& name, std::string_view bytes) {
  return Write(name, [bytes](Sink& sink) { return sink.Write(bytes.data(), bytes.size()); });
}

Status BatchWriter::Write(const std::string& name, const std::function<bool(Sink&)>& fill) {
  bool exists = false;
  const std::string final_name = FinalName(name, &exists);
  auto fail = [&](const std::string& reason) {
    return Status::Error("cannot write " + JoinPath(folder_, final_name) + ": " + reason);
  };
  if (dir_ < 0) return fail("the folder is not open");
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return fail("not a file name");
  }
  // A file that is replaced keeps its permissions; a link or anything else there does
  // not lend its own.
  struct stat old {};
  const bool keep_mode = exists && ::fstatat(dir_, final_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(old.st_mode);

  std::string temp;
  const int fd = CreateTemporary(dir_, final_name, &temp);
  if (fd < 0) return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
  auto abandon = [&](const std::string& reason) {
    ::close(fd);
    ::unlinkat(dir_, temp.c_str(), 0);
    return fail(reason);
  };
  FileSink sink(fd);
  bool filled = false;
  try {
    filled = fill(sink);
  } catch (...) {
    ::close(fd);
    ::unlinkat(dir_, temp.c_str(), 0);
    throw;
  }
  if (const Status written = sink.status(); !written.ok()) return abandon(written.message());
  if (!filled) return abandon("the data could not be produced");
  if (keep_mode && ::fchmod(fd, old.st_mode & 07777) != 0) {
    return abandon(std::string("cannot set its permissions: ") + std::strerror(errno));
  }
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlinkat(dir_, temp.c_str(), 0);
    return fail(std::strerror(code));
  }
  if (::renameat(dir_, temp.c_str(), dir_, final_name.c_str()) != 0) {
    const int code = errno;
    ::unlinkat(dir_, temp.c_str(), 0);
    return fail(std::string("cannot put the new file in place: ") + std::strerror(code));
  }
  Remember(final_name);
  return {};
}

}  // namespace brindle::files
