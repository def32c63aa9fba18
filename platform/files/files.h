// Windows-style file operations on the local file system. Paths are UTF-8; names
// compare without regard to case where the file system itself does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/status.h"

#ifdef _WIN32
// <windows.h> maps these names to its ANSI or wide calls (MoveFile to MoveFileA); here
// they are this namespace's own functions, whichever header came first. Win32 code calls
// the system's by their full names.
#undef MoveFile
#undef DeleteFile
#undef CopyFile
#undef ReplaceFile
#undef SetCurrentDirectory
#endif

namespace brindle::files {

// The platform's path separator, and whether its text files end their lines with CR LF
// (Windows) rather than LF alone.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
inline constexpr bool kCrLfLineEnds = true;
#else
inline constexpr char kSeparator = '/';
inline constexpr bool kCrLfLineEnds = false;
#endif

// Joins two path parts with the platform's separator. A registry-style part ("a\b")
// has its backslashes turned into the separator on platforms that use '/'.
std::string JoinPath(const std::string& dir, const std::string& name);

// Windows wildcard match of one file name against a pattern: '*' any run, '?' one
// character, case-insensitive; a pattern ending in ".*" also matches the name without
// the dot ("name.*" matches "name" and "name.anything").
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The names (not paths) of the entries of the pattern's directory whose names match
// its last component, in directory order. The directory part is resolved as
// ResolvePath does. An unreadable or missing directory gives an empty list.
std::vector<std::string> FindFiles(const std::string& pattern);

// The names of the entries beside path that are its last component itself or that
// component followed by '.' and anything: the search "NAME.*" with NAME taken literally
// ('*' and '?' in it stand for themselves), without regard to case. Directory order;
// the folder is read once. An unreadable or missing folder gives an empty list.
std::vector<std::string> FindNameWithExtensions(const std::string& path);

// True when two file names are the same without regard to case, as the searches
// compare them.
bool SameFileName(const std::string& a, const std::string& b);

// True when path names an existing regular file (after ResolvePath).
bool FileExists(const std::string& path);

// Renames a file; fails when the target exists. A failure's message is one line.
Status MoveFile(const std::string& from, const std::string& to);
Status DeleteFile(const std::string& path);
// Copies a regular file through ReplaceFile (so a protected target is not replaced and a
// link at the target is replaced itself), giving the copy the source's permission bits.
// Refuses to copy a file onto itself, however the two paths are spelt (case, ".", "..",
// links).
Status CopyFile(const std::string& from, const std::string& to);

std::string CurrentDirectory();
Status SetCurrentDirectory(const std::string& dir);

// The directory that holds the running program file.
std::string ProgramDirectory();

// Makes a new, empty folder "<prefix>-<random>" in the system's folder for temporary
// files, which only this user may enter where the file system has modes; its path. The
// name is one that did not exist: a folder of that name that appears meanwhile is never
// taken. The caller removes it.
Result<std::string> MakeTempDirectory(const std::string& prefix);

// Resolves every component of path against the file system without regard to case
// (an exact match wins over a case-insensitive one). Components that do not exist are
// kept as written, so the result is also a good path to create. On Windows: path.
std::string ResolvePath(const std::string& path);

// Where the registry names no Pilot Desktop directory: "c:\pilot" on Windows, ~/pilot
// elsewhere.
std::string DefaultPilotDirectory();

// No limit on the size of a file that ReadFile reads.
inline constexpr std::uint64_t kNoSizeLimit = UINT64_MAX;

// What keeps a whole-file read from starting.
enum class ReadCheck {
  kOk,
  kCannotOpen,      // missing, no permission, ...
  kNotRegularFile,  // a folder, FIFO, device or socket
  kTooLarge,        // more than the caller's limit
};

// Whether ReadFile(path, ..., maxSize) would start reading, and why not (one line
// naming path); *kind, when given, says which of the reasons it is (kOk on success).
// Opens the file without blocking, so a FIFO with no writer or a device never stalls
// the caller, and reads nothing.
Status CheckReadable(const std::string& path, std::uint64_t maxSize = kNoSizeLimit,
                     ReadCheck* kind = nullptr);

// Reads a whole regular file of at most maxSize bytes. Anything CheckReadable refuses
// is refused before a byte is read; a file that grows past maxSize while it is read, a
// read error or too little memory also fail, with one line naming path.
Result<std::string> ReadFile(const std::string& path, std::uint64_t maxSize = kNoSizeLimit);

// Where a writer puts its bytes. Write returns false once the sink has failed; later
// writes then do nothing and also return false, and status() says why: the system's
// reason for a file ("No space left on device"), without the file's name, which the
// one who opened the file adds.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Write(const void* data, std::size_t size) = 0;
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // Success while every write has worked.
  virtual Status status() const = 0;
};

// Writes a file without ever destroying the old one, and the only way the kit rewrites
// a file. fill writes into a temporary file in the same folder, created under an
// unpredictable name with O_CREAT|O_EXCL|O_NOFOLLOW; it is flushed to disk and renamed
// over path. When fill returns false or anything fails, the temporary file is removed,
// the old file is as it was, and the failure is one line naming path: "cannot write
// PATH: REASON", where REASON is the sink's own when a write failed ("No space left on
// device") and "the data could not be produced" when fill gave up by itself.
//  - Protection: an existing file that may not be written is never replaced; that is a
//    failure. "May not be written" means the process lacks write access to it
//    (access(2), which honours ACLs and read-only mounts) or none of its write bits is
//    set, so that a 0444 file is protected for root too, who passes every access check.
//  - Symbolic links: a link standing at path is itself replaced by the new file; what it
//    points at is never opened or changed. (Links in the folders above are followed.)
//  - Mode: a replaced regular file's mode; otherwise the new file gets 0666 less the
//    umask.
//  - Leftovers: temporary files of this naming pattern (".NAME.tmp-PID-N-R") in the
//    folder whose writing process no longer runs, as after a SIGKILL mid-write, are
//    removed first.
//  - Path components are resolved without regard to case (ResolvePath); anything but a
//    regular file or a link at path (a folder, a device) is a failure.
Status ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill);

class FileReplacement;
namespace detail {
// ReplaceFile with the permissions to give the new file: the old file's mode when mode
// is negative and the file exists, otherwise mode (or 0666 less the umask). Not for
// callers outside platform/files.
Status WriteReplacing(const std::string& path, const std::function<bool(Sink&)>& fill,
                      int mode);
}  // namespace detail

// ReplaceFile for a writer that makes its bytes over time, between other work: Open
// checks the target and creates the temporary file, sink() takes the bytes as they
// come (each write goes straight to the file, so the caller decides how much is held
// in memory), and Commit flushes the file to disk and renames it over path. Until a
// successful Commit the old file is as it was; destroyed before one, or after a failed
// Commit, the object removes its temporary file. The rules are ReplaceFile's, which is
// built on this: protection, links, mode and leftovers as described there. Failures are
// one line naming path.
class FileReplacement {
 public:
  FileReplacement();
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  Status Open(const std::string& path);
  // Valid from a successful Open until Commit or Abandon. Once a write fails, the
  // sink refuses the rest and Commit reports why.
  Sink& sink();
  Status Commit();
  // Removes the temporary file now; the old file stays. Nothing when none is open.
  void Abandon();

 private:
  friend Status detail::WriteReplacing(const std::string& path,
                                       const std::function<bool(Sink&)>& fill, int mode);
  // mode as in WriteReplacing.
  Status OpenWithMode(const std::string& path, int mode);
  Status Fail(const std::string& reason);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brindle::files
