// The hive file and the files SQLite keeps beside it, as the start-up check sees them.
#pragma once

#include <sys/stat.h>

#include <string>

namespace brindle::winreg {

// Whether this process may write path: 0, or the errno value that says why not.
int WriteDenied(const std::string& path);

// The folder that holds path ("." for a bare name).
std::string FolderOf(const std::string& path);

// The identity and state of one file, to tell whether it changed meanwhile.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};

  static FileState Of(const std::string& path);
  friend bool operator==(const FileState& a, const FileState& b);
};

// The hive and the journal files beside it.
struct HiveFiles {
  FileState db, wal, shm, journal;

  static HiveFiles Of(const std::string& path);
  // Equal when no program changed the data meanwhile: the WAL index changes under every
  // reader (a check's own recovery writes it), so only whether it exists counts.
  friend bool operator==(const HiveFiles& a, const HiveFiles& b) {
    return a.db == b.db && a.wal == b.wal && a.journal == b.journal &&
           a.shm.exists == b.shm.exists;
  }
};

}  // namespace brindle::winreg
