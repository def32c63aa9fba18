// RegRenameKey of the support library TrilVwA, as the manager calls it to renumber its
// conduit entries: the library is loaded by module name and the routine bound by its
// decorated export name at the first call, not at start-up.
#pragma once

#include <string>

#include "common/status.h"
#include "platform/dynlib/dynlib.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {

inline constexpr const char* kRenameLibrary = "trilvwa.dll";
inline constexpr const char* kRenameExport = "_RegRenameKey@16";

class KeyRenamer {
 public:
  // Nothing is loaded until Bind. The names are those of the library file and its export;
  // tests pass others.
  explicit KeyRenamer(std::string library = kRenameLibrary, std::string exportName = kRenameExport);
  virtual ~KeyRenamer();
  KeyRenamer(const KeyRenamer&) = delete;
  KeyRenamer& operator=(const KeyRenamer&) = delete;

  // Loads the library and binds the routine unless that was done already. Fails, with
  // the loader's one line, when either cannot be found; the next call tries again.
  virtual Status Bind();

  // Moves the key from, with everything below it, to the name to; both are direct
  // subkeys of parent, an open key that stays the caller's. Returns the Win32 code of
  // RegRenameKey (0 on success; on failure part of the move may have been done and
  // from still exists). Only after Bind has succeeded.
  virtual LONG Rename(HKEY parent, const std::string& from, const std::string& to);

  const std::string& Library() const { return library_; }
  const std::string& ExportName() const { return exportName_; }

 private:
  std::string library_;
  std::string exportName_;
  dynlib::Handle handle_ = nullptr;
  void* rename_ = nullptr;  // the bound routine
};

}  // namespace brindle::manager
