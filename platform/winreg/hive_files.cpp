/*
 * Records what stat says of the hive and its -wal, -shm and -journal neighbours, so that comparing
 * two records shows a change in between. Write permission is asked through a replaceable function
 * pointer.
 */
#include "platform/winreg/hive_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/winreg/hive.h"

namespace brindle::winreg {
namespace {

int AccessCheck(const char* path) { return access(path, W_OK) == 0 ? 0 : errno; }

hive::WriteCheck writeCheck = AccessCheck;

}  // namespace

int WriteDenied(const std::string& path) { return writeCheck(path.c_str()); }

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

FileState FileState::Of(const std::string& path) {
  FileState state;
  struct stat info {};
  // Any failure of stat, not just a missing file, gives the default state, so two failed looks
  // compare equal.
  if (stat(path.c_str(), &info) != 0) return state;
  state.exists = true;
  state.device = info.st_dev;
  state.inode = info.st_ino;
  state.size = info.st_size;
  state.modified = info.st_mtim;
  return state;
}

bool operator==(const FileState& a, const FileState& b) {
  // Nanoseconds count too: a rewrite to the same size within one second can still show.
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
         a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

HiveFiles HiveFiles::Of(const std::string& path) {
  return HiveFiles{FileState::Of(path), FileState::Of(path + "-wal"),
                   FileState::Of(path + "-shm"), FileState::Of(path + "-journal")};
}

}  // namespace brindle::winreg

namespace brindle::hive {

void SetWriteCheckForTesting(WriteCheck check) {
  winreg::writeCheck = check != nullptr ? check : winreg::AccessCheck;
}

}  // namespace brindle::hive
