#include "manager/key_renamer.h"

#include <utility>

#include "trilvwa/trilvwa.h"

namespace brindle::manager {
namespace {

// RegRenameKey as the library exports it, in the system's calling convention.
using RenameProc = LONG(TRILVWA_CALL*)(HKEY, const char*, HKEY, const char*);

}  // namespace

KeyRenamer::KeyRenamer(std::string library, std::string exportName)
    : library_(std::move(library)), exportName_(std::move(exportName)) {}

KeyRenamer::~KeyRenamer() {
  if (handle_ != nullptr) dynlib::Unload(handle_);
}

Status KeyRenamer::Bind() {
  if (rename_ != nullptr) return {};
  if (handle_ == nullptr) {
    const Result<dynlib::Handle> loaded = dynlib::Load(library_);
    if (!loaded.ok()) return loaded.status();
    handle_ = *loaded;
  }
  rename_ = dynlib::Bind(handle_, exportName_);
  if (rename_ == nullptr) {
    return Status::Error(dynlib::Locate(library_) + " has no export " + exportName_);
  }
  return {};
}

LONG KeyRenamer::Rename(HKEY parent, const std::string& from, const std::string& to) {
  if (rename_ == nullptr) return ERROR_INVALID_HANDLE;
  return reinterpret_cast<RenameProc>(rename_)(parent, from.c_str(), parent, to.c_str());
}

}  // namespace brindle::manager
