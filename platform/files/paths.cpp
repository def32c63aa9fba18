/*
 * Joins paths as text and resolves them against a file system that may tell upper from lower case.
 * ResolvePath goes through a path one component at a time, keeping a spelling that exists and
 * otherwise looking for an entry that differs only in case; each search runs in the folder chosen
 * by the steps before it. SetCurrentDirectory resolves its argument this way first, whereas
 * JoinPath never looks at the disk. The current directory belongs to the whole process, so
 * changing it also changes where relative paths are resolved.
 */
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/internal.h"
#include "platform/files/files.h"

namespace brindle::files {
namespace {

std::string ToNative(std::string part) {
  // Where '/' separates, a backslash is taken as a separator too and never as part of a name.
  if constexpr (kSeparator == '/') {
    for (char& c : part) {
      if (c == '\\') c = '/';
    }
  }
  return part;
}

// Empty components are dropped: "/a//b/" gives "a" and "b". ResolvePath therefore restores the
// leading and trailing slash itself.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    const auto end = path.find('/', start);
    const auto stop = end == std::string::npos ? path.size() : end;
    if (stop > start) parts.push_back(path.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The entry of dir that equals name without regard to case; the smallest such name
// when several do (a case-sensitive file system can hold "A" and "a" side by side).
bool FindNoCase(const std::string& dir, const std::string& name, std::string* found) {
  // An empty dir is the start of a relative path, hence the current directory.
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(handle)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (detail::EqualNoCase(candidate, name) && (!any || candidate < *found)) {
      *found = candidate;
      any = true;
    }
  }
  closedir(handle);
  return any;
}

std::string Append(const std::string& base, const std::string& part) {
  if (base.empty()) return part;
  if (base.back() == '/') return base + part;
  return base + "/" + part;
}

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string left = ToNative(dir);
  std::string right = ToNative(name);
  if (left.empty()) return right;
  if (right.empty()) return left;
  while (!right.empty() && right.front() == kSeparator) right.erase(0, 1);
  if (left.back() != kSeparator) left += kSeparator;
  return left + right;
}

// With only /data/Docs on disk, "/DATA/docs/new.txt" becomes "/data/Docs/new.txt": the missing
// last part keeps its spelling, so the result can name a file yet to be created.
std::string ResolvePath(const std::string& path) {
  if (path.empty()) return path;
  std::string out = path.front() == '/' ? "/" : "";
  bool parentExists = true;
  for (const std::string& part : SplitComponents(path)) {
    std::string chosen = part;
    if (parentExists && part != "." && part != "..") {
      const std::string exact = Append(out, part);
      struct stat info {};
      // An exact spelling wins over other cases. lstat does not follow links, so a link whose
      // target is missing still counts as present.
      if (lstat(exact.c_str(), &info) != 0) {
        std::string found;
        if (FindNoCase(out, part, &found)) {
          chosen = found;
        } else {
          // Below a missing component there is no folder to search, so the remaining parts are
          // taken as spelled.
          parentExists = false;
        }
      }
    }
    out = Append(out, chosen);
  }
  if (path.size() > 1 && path.back() == '/' && out.back() != '/') out += '/';
  return out;
}

std::string CurrentDirectory() {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

Status SetCurrentDirectory(const std::string& dir) {
  const std::string resolved = ResolvePath(dir);
  if (chdir(resolved.c_str()) == 0) return {};
  return Status::Error("cannot change to the directory " + dir + ": " + std::strerror(errno));
}

std::string ProgramDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link the current directory stands in.
  if (ec) return CurrentDirectory();
  return exe.parent_path().string();
}

std::string DefaultPilotDirectory() {
  std::string home;
  // An empty HOME counts as unset; then the user database is asked, and "/" is the last resort.
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr) {
    home = user->pw_dir;
  }
  return JoinPath(home.empty() ? "/" : home, "pilot");
}

}  // namespace brindle::files
