// The file operations on Windows: FindFirstFileA and the other ANSI file calls. Names are
// matched by the kit's own wildcard rules, not the system's (which also match the short
// 8.3 names).
#include "platform/files/internal_win32.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/files/internal.h"

namespace brindle::files {
namespace {

// Reads the calling thread's last error code, so it belongs directly after the call that failed;
// another system call in between may overwrite the code.
std::string LastReason() { return detail::Reason(GetLastError()); }

}  // namespace

// Lists the entries of the folder part of path whose names keep accepts, given the mask and the
// name. The names come back without their folder, in the order the system reports them, and
// folders are not filtered out.
std::vector<std::string> detail::FindInFolder(
    const std::string& path,
    const std::function<bool(const std::string&, const std::string&)>& keep) {
  std::vector<std::string> names;
  // A drive colon ends the folder part too: "c:\docs\*.txt" splits into "c:\docs\" and "*.txt",
  // and "c:*.txt" into "c:" and "*.txt", which stays in that drive's current directory.
  const auto cut = path.find_last_of("\\/:");
  const std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string mask = cut == std::string::npos ? path : path.substr(cut + 1);
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(detail::Ansi(dir + "*").c_str(), &found);
  // A folder that cannot be searched gives the same empty list as one without a match.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = detail::Utf8(found.cFileName);
    // In a do-while loop, continue still evaluates the condition, so this moves on to the next
    // entry.
    if (name == "." || name == "..") continue;
    if (keep(mask, name)) names.push_back(name);
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return names;
}

namespace {

// Identity of an open file: its volume and index.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  // An index is unique only within its volume, so both are compared, and both files must stay open
  // meanwhile for the numbers to be dependable. A failed query counts as "not the same".
  return GetFileInformationByHandle(a, &one) != 0 && GetFileInformationByHandle(b, &two) != 0 &&
         one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
         one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

// Shares reading, writing and deletion, so this handle does not keep others from using the file,
// and one file can be opened twice for SameFile. Nothing is created when path is missing; the
// caller owns the handle.
HANDLE OpenToRead(const std::string& path) {
  return CreateFileA(detail::Ansi(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads the rest of file into sink; false with *readError set when reading fails.
bool Pump(HANDLE file, Sink& sink, DWORD* readError) {
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) {
      *readError = GetLastError();
      return false;
    }
    // A successful read of zero bytes is the end of the file.
    if (got == 0) return true;
    // The sink refused the data: *readError stays as the caller set it, which is how callers
    // starting from 0 tell this from a failed read.
    if (!sink.Write(buffer, got)) return false;
  }
}

// Opens path for reading and checks what it is; *file gets it when the answer is kOk.
ReadCheck OpenForReading(const std::string& path, std::uint64_t maxSize, HANDLE* file,
                         std::uint64_t* size, Status* failure) {
  const std::string what = "cannot read " + path + ": ";
  // Folders are sorted out before opening, because CreateFileA with these flags refuses them with
  // a mere access error.
  const DWORD attributes = GetFileAttributesA(detail::Ansi(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *failure = Status::Error(what + "not a regular file");
    return ReadCheck::kNotRegularFile;
  }
  detail::Win32Handle opened(OpenToRead(path));
  if (!opened.ok()) {
    *failure = Status::Error(what + LastReason());
    return ReadCheck::kCannotOpen;
  }
  // Device names and pipes can be opened like files but have no meaningful size, so they are
  // turned away before it is asked for.
  if (GetFileType(opened.get()) != FILE_TYPE_DISK) {
    *failure = Status::Error(what + "not a regular file");
    return ReadCheck::kNotRegularFile;
  }
  LARGE_INTEGER length{};
  if (GetFileSizeEx(opened.get(), &length) == 0) {
    *failure = Status::Error(what + LastReason());
    return ReadCheck::kCannotOpen;
  }
  *size = static_cast<std::uint64_t>(length.QuadPart);
  // The limit itself is allowed: with maxSize 100, a file of 100 bytes passes and one of 101 is
  // refused.
  if (*size > maxSize) {
    *failure = Status::Error(what + "it holds " + std::to_string(*size) +
                             " bytes, more than the " + std::to_string(maxSize) +
                             " that a file of its kind can hold");
    return ReadCheck::kTooLarge;
  }
  *file = opened.get();
  // Ownership passes to the caller: CheckReadable closes the handle itself, while CopyFile and
  // ReadFile wrap it in a Win32Handle again.
  static_cast<void>(opened.Release());
  return ReadCheck::kOk;
}

}  // namespace

// Does not open the file. A folder gives false, and so does a failed attribute query, whatever its
// cause.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(detail::Ansi(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True when both paths name one existing file.
bool SameExistingFile(const std::string& a, const std::string& b) {
  detail::Win32Handle one(OpenToRead(a));
  detail::Win32Handle two(OpenToRead(b));
  return one.ok() && two.ok() && SameFile(one.get(), two.get());
}

Status MoveFile(const std::string& from, const std::string& to) {
  const std::string source = detail::Ansi(from);
  const std::string target = detail::Ansi(to);
  // Moving "a.txt" to "A.txt" comes here, since the strings differ but the file is one. Identical
  // strings, and folders, which OpenToRead cannot open, take the single move below.
  if (source != target && SameExistingFile(from, to)) {
    // Another spelling of the same name: a change of case, in two steps, because not
    // every file system renames a name onto itself.
    const std::string step = source + ".case-" + std::to_string(GetCurrentProcessId());
    if (MoveFileExA(source.c_str(), step.c_str(), 0) != 0) {
      if (MoveFileExA(step.c_str(), target.c_str(), 0) != 0) return {};
      // The code is kept before the move back to the old name, which can overwrite it.
      const DWORD code = GetLastError();
      MoveFileExA(step.c_str(), source.c_str(), 0);
      return Status::Error("cannot move " + from + " to " + to + ": " + detail::Reason(code));
    }
  } else if (MoveFileExA(source.c_str(), target.c_str(), 0) != 0) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused.
    return {};
  }
  // Reached when the single move fails or when the first of the two steps does; in both cases the
  // source still has its old name.
  const DWORD code = GetLastError();
  return Status::Error("cannot move " + from + " to " + to + ": " +
                         (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                              ? std::string("the target exists")
                              : detail::Reason(code)));
}

Status DeleteFile(const std::string& path) {
  if (DeleteFileA(detail::Ansi(path).c_str()) != 0) return {};
  return Status::Error("cannot delete " + path + ": " + LastReason());
}

Status CopyFile(const std::string& from, const std::string& to) {
  const std::string what = "cannot copy " + from + " to " + to + ": ";
  HANDLE opened = INVALID_HANDLE_VALUE;
  std::uint64_t size = 0;
  Status failure;
  const ReadCheck check = OpenForReading(from, kNoSizeLimit, &opened, &size, &failure);
  if (check == ReadCheck::kNotRegularFile) return Status::Error(what + "not a regular file");
  if (check != ReadCheck::kOk) {
    // The failure text begins with OpenForReading's own prefix, which is cut off so that only the
    // reason follows "cannot copy". For "a.txt" the prefix "cannot read a.txt: " is 19 characters
    // long.
    return Status::Error(what + failure.message().substr(("cannot read " + from + ": ").size()));
  }
  detail::Win32Handle in(opened);
  detail::Win32Handle target(OpenToRead(to));
  // Compares the open files rather than the names, so another spelling of the same path is caught
  // too. A target that cannot be opened, as when it does not exist yet, skips this check.
  if (target.ok() && SameFile(in.get(), target.get())) {
    return Status::Error(what + "a file cannot be copied onto itself");
  }
  // WriteReplacing moves a new file over this name, and a handle still open here could make that
  // fail.
  target.Close();
  DWORD readError = 0;
  Status written = detail::WriteReplacing(
      to, [&](Sink& sink) { return Pump(in.get(), sink, &readError); }, -1);
  if (written.ok()) return {};
  // After a failed read WriteReplacing only knows that the data could not be produced, so the read
  // error replaces its message. Otherwise its own message about the target stands.
  if (readError != 0) return Status::Error(what + detail::Reason(readError));
  return written;
}

// Runs the same checks as ReadFile without reading any data. kind may be null; otherwise it is set
// on success as well as on failure.
Status CheckReadable(const std::string& path, std::uint64_t maxSize, ReadCheck* kind) {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::uint64_t size = 0;
  Status failure;
  const ReadCheck check = OpenForReading(path, maxSize, &file, &size, &failure);
  if (check == ReadCheck::kOk) CloseHandle(file);
  if (kind != nullptr) *kind = check;
  return failure;
}

Result<std::string> ReadFile(const std::string& path, std::uint64_t maxSize) {
  const std::string what = "cannot read " + path + ": ";
  HANDLE opened = INVALID_HANDLE_VALUE;
  std::uint64_t size = 0;
  Status failure;
  if (OpenForReading(path, maxSize, &opened, &size, &failure) != ReadCheck::kOk) return failure;
  detail::Win32Handle in(opened);
  try {
    std::string data;
    // The size only saves reallocations; the file may still grow before it is read, so Collect
    // checks the limit again.
    data.reserve(static_cast<std::size_t>(size));
    struct Collect : Sink {
      std::string* out;
      std::uint64_t limit;
      bool Write(const void* part, std::size_t length) override {
        // Tested before appending, so data never exceeds the limit: with a limit of 10 and 8 bytes
        // held, a part of 4 is refused whole.
        if (out->size() + length > limit) return false;
        out->append(static_cast<const char*>(part), length);
        return true;
      }
      Status status() const override { return {}; }
    } collect;
    collect.out = &data;
    collect.limit = maxSize;
    DWORD readError = 0;
    if (!Pump(in.get(), collect, &readError)) {
      // With no read error, Pump can only have stopped because Collect refused a part, and its one
      // ground for that is the limit.
      if (readError != 0) return Status::Error(what + detail::Reason(readError));
      return Status::Error(what + "it grew past its size limit while being read");
    }
    return data;
  } catch (const std::bad_alloc&) {
    return Status::Error(what + "not enough memory to hold it");
  }
}

}  // namespace brindle::files
