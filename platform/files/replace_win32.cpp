// Rewriting a file on Windows: a temporary file beside the target, created new (never
// opened if something is there already), flushed, and moved over the target in one step.
#include "platform/files/internal_win32.h"

#include <atomic>
#include <memory>
#include <random>
#include <string>

#include "platform/files/internal.h"

namespace brindle::files {
namespace {

class HandleSink : public Sink {
 public:
  explicit HandleSink(HANDLE file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (error_ == 0 && size > 0) {
      const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      if (detail::writeCall(file_, bytes, chunk, &written) == 0) {
        error_ = GetLastError();
      } else {
        bytes += written;
        size -= written;
      }
    }
    return error_ == 0;
  }
  Status status() const override {
    return error_ != 0 ? Status::Error(detail::Reason(error_)) : Status();
  }

 private:
  HANDLE file_;
  DWORD error_ = 0;
};

// ".NAME.tmp-PID-N-R" beside the target, as the other platforms name them.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static std::random_device random;
  const auto cut = target.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
  return folder + "." + name + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(random());
}

// The ANSI calls have no access(2); a read-only file is the one the system protects.
int ReadOnlyCheck(const char* path, int /*mode*/) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
             ? -1
             : 0;
}

}  // namespace

using detail::Ansi;
using detail::Reason;

struct FileReplacement::State {
  std::string path;    // as the caller named it, for messages
  std::string target;  // in the code page
  std::string temp;    // empty once there is nothing of ours to remove
  HANDLE file = INVALID_HANDLE_VALUE;  // open from Open until Commit or Abandon
  HandleSink sink{INVALID_HANDLE_VALUE};

  bool Close() {
    const bool closed = file == INVALID_HANDLE_VALUE || CloseHandle(file) != 0;
    file = INVALID_HANDLE_VALUE;
    return closed;
  }
};

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() { Abandon(); }

Status FileReplacement::Fail(const std::string& reason) {
  const std::string path = state_ != nullptr ? state_->path : std::string();
  Abandon();
  return Status::Error("cannot write " + path + ": " + reason);
}

Status FileReplacement::Open(const std::string& path) { return OpenWithMode(path, -1); }

// Windows keeps no permission bits to carry over: mode is not used.
Status FileReplacement::OpenWithMode(const std::string& path, int /*mode*/) {
  Abandon();
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.target = Ansi(path);
  const DWORD attributes = GetFileAttributesA(s.target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail("not a regular file");
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Fail("the file is read-only");
    if (detail::accessCheck(s.target.c_str(), 2) != 0) return Fail("the file may not be written");
  }
  const std::string temp = TemporaryName(s.target);
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Fail("cannot create a temporary file in its folder: " + Reason(GetLastError()));
  }
  s.temp = temp;
  s.file = file;
  s.sink = HandleSink(file);
  return {};
}

Sink& FileReplacement::sink() { return state_->sink; }

Status FileReplacement::Commit() {
  if (state_ == nullptr || state_->file == INVALID_HANDLE_VALUE) {
    return Fail("nothing is being written");
  }
  State& s = *state_;
  if (const Status written = s.sink.status(); !written.ok()) return Fail(written.message());
  if (FlushFileBuffers(s.file) == 0) return Fail("cannot flush to disk: " + Reason(GetLastError()));
  if (!s.Close()) return Fail(Reason(GetLastError()));
  if (MoveFileExA(s.temp.c_str(), s.target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return Fail("cannot put the new file in place: " + Reason(GetLastError()));
  }
  s.temp.clear();  // it is the file now
  state_.reset();
  return {};
}

void FileReplacement::Abandon() {
  if (state_ == nullptr) return;
  const DWORD code = GetLastError();  // a caller's message may still name it
  state_->Close();
  if (!state_->temp.empty()) DeleteFileA(state_->temp.c_str());
  state_.reset();
  SetLastError(code);
}

namespace detail {

int (*accessCheck)(const char* path, int mode) = ReadOnlyCheck;

int (*writeCall)(void* file, const void* data, unsigned long size, unsigned long* written) =
    [](void* file, const void* data, unsigned long size, unsigned long* written) -> int {
  return WriteFile(file, data, size, written, nullptr);
};

Status WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                      int mode) {
  FileReplacement file;
  if (Status opened = file.OpenWithMode(path, mode); !opened.ok()) return opened;
  bool filled = false;
  try {
    filled = fill(file.sink());
  } catch (...) {
    file.Abandon();
    throw;
  }
  if (!filled) {
    // A sink that failed says why; otherwise the producer gave up.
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
