// Writes many files into one folder, as an archiver unpacks them: the folder is found
// once and its names read once; each file is written under a temporary name beside its
// final one and renamed into place, so that a name never stands for a half-written file.
// No file is flushed to disk one by one: that is what makes a batch of many small files
// fast, and an interrupted batch still leaves every final name with old or whole contents
// (only hidden temporary files may stay behind after a kill).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/files/files.h"

namespace brindle::files {

class BatchWriter {
 public:
  BatchWriter() = default;
  ~BatchWriter();
  BatchWriter(const BatchWriter&) = delete;
  BatchWriter& operator=(const BatchWriter&) = delete;

  // Opens folder (its components resolved without regard to case, as ResolvePath does)
  // and reads the names in it. Fails (one line) when it is not a readable folder.
  Status Open(const std::string& folder);

  // Writes the file name (one path component) in the folder. The name used is the
  // folder's entry that matches name without regard to case, an exact match first, or
  // name as given. The temporary file has an unpredictable name and is created with
  // O_CREAT|O_EXCL|O_NOFOLLOW, so nothing planted in the folder is ever written through;
  // the rename replaces the entry itself (a symbolic link there is replaced, not
  // followed) and a file that was there keeps its permissions. When fill returns false
  // or anything fails the temporary file is removed, the old file is as it was and the
  // failure is one line, as ReplaceFile's.
  Status Write(const std::string& name, const std::function<bool(Sink&)>& fill);
  Status Write(const std::string& name, std::string_view bytes);

 private:
  // The entry name stands for now, and whether one is there.
  std::string FinalName(const std::string& name, bool* exists) const;
  void Remember(const std::string& name);

  int dir_ = -1;
  std::string folder_;
  std::unordered_set<std::string> names_;
  // Folded name -> the entry spelt as the folder holds it.
  std::unordered_map<std::u32string, std::string> folded_;
};

}  // namespace brindle::files
