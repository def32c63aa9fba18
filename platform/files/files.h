// Windows-style file operations on the local file system. Paths are UTF-8; names
// compare without regard to case where the file system itself does not.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brindle::files {

// The platform's path separator.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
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

// True when path names an existing regular file (after ResolvePath).
bool FileExists(const std::string& path);

// Renames a file; fails when the target exists. *error gets a one-line reason.
bool MoveFile(const std::string& from, const std::string& to, std::string* error = nullptr);
bool DeleteFile(const std::string& path, std::string* error = nullptr);
// Copies a file, replacing the target. Refuses to copy a file onto itself, however
// the two paths are spelt (case, ".", "..", links).
bool CopyFile(const std::string& from, const std::string& to, std::string* error = nullptr);

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& dir, std::string* error = nullptr);

// The directory that holds the running program file.
std::string ProgramDirectory();

// Resolves every component of path against the file system without regard to case
// (an exact match wins over a case-insensitive one). Components that do not exist are
// kept as written, so the result is also a good path to create. On Windows: path.
std::string ResolvePath(const std::string& path);

// Where the registry names no Pilot Desktop directory: "c:\pilot" on Windows, ~/pilot
// elsewhere.
std::string DefaultPilotDirectory();

// Reads a whole file. False with *error set when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string* bytes, std::string* error = nullptr);

// Where a writer puts its bytes. Write returns false once the sink has failed; later
// writes then do nothing and also return false.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool Write(const void* data, std::size_t size) = 0;
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
};

// Writes a file without ever destroying the old one: fill writes into a temporary file
// in the same folder, which is flushed to disk and renamed over path, keeping the old
// file's permissions. When fill returns false or anything fails, the temporary file is
// removed, the old file is as it was, and *error holds a one-line reason.
bool ReplaceFile(const std::string& path, const std::function<bool(Sink&)>& fill,
                 std::string* error = nullptr);

}  // namespace brindle::files
