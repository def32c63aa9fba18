// Rewriting a file on Windows: a temporary file beside the target, created new (never
// opened if something is there already), flushed, and moved over the target in one step.
#include "platform/files/internal_win32.h"

#include <atomic>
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
      if (WriteFile(file_, bytes, chunk, &written, nullptr) == 0) {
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

namespace detail {

int (*accessCheck)(const char* path, int mode) = ReadOnlyCheck;

Status WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                      int /*mode*/) {
  auto fail = [&](const std::string& reason) {
    return Status::Error("cannot write " + path + ": " + reason);
  };
  const std::string target = Ansi(path);
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail("not a regular file");
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return fail("the file is read-only");
    if (accessCheck(target.c_str(), 2) != 0) return fail("the file may not be written");
  }

  const std::string temp = TemporaryName(target);
  Win32Handle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    return fail("cannot create a temporary file in its folder: " + Reason(GetLastError()));
  }
  auto abandon = [&](const std::string& reason) {
    file.Close();
    DeleteFileA(temp.c_str());
    return fail(reason);
  };
  HandleSink sink(file.get());
  bool filled = false;
  try {
    filled = fill(sink);
  } catch (...) {
    file.Close();
    DeleteFileA(temp.c_str());
    throw;
  }
  if (const Status written = sink.status(); !written.ok()) return abandon(written.message());
  if (!filled) return abandon("the data could not be produced");
  if (FlushFileBuffers(file.get()) == 0) {
    return abandon("cannot flush to disk: " + Reason(GetLastError()));
  }
  if (!file.Close()) return abandon(Reason(GetLastError()));
  if (MoveFileExA(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    return fail("cannot put the new file in place: " + Reason(code));
  }
  return {};
}

}  // namespace detail

Status ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill) {
  return detail::WriteReplacing(path, fill, -1);
}

}  // namespace brindle::files
