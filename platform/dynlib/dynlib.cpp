#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/files/files.h"

namespace brindle::dynlib {
namespace {

bool IsBareName(const std::string& module) {
  return module.find('/') == std::string::npos && module.find('\\') == std::string::npos;
}

std::string LastError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

// The file in dir whose name equals module without regard to case, or empty.
std::string FindIn(const std::string& dir, const std::string& module) {
  if (dir.empty()) return {};
  const std::string path = files::ResolvePath(files::JoinPath(dir, module));
  return files::FileExists(path) ? path : std::string();
}

// The installed kit keeps the libraries that its programs load by module name in
// PREFIX/lib/brindle, beside PREFIX/bin; empty when the program directory has no parent.
std::string LibraryDirectory(const std::string& programDir) {
  const std::filesystem::path dir(programDir);
  if (!dir.has_relative_path()) return {};
  return (dir.parent_path() / "lib" / "brindle").string();
}

// Where a bare name is found before the system's own search; empty when it is not.
std::string SearchOwnDirectories(const std::string& module) {
  const std::string programDir = files::ProgramDirectory();
  for (const std::string& dir :
       {programDir, LibraryDirectory(programDir), files::CurrentDirectory()}) {
    if (std::string path = FindIn(dir, module); !path.empty()) return path;
  }
  return {};
}

// "_Name@N" with N decimal digits gives "Name"; anything else gives empty.
std::string Undecorate(const std::string& name) {
  const auto at = name.rfind('@');
  if (name.size() < 4 || name.front() != '_' || at == std::string::npos || at < 2 ||
      at + 1 == name.size()) {
    return {};
  }
  for (std::size_t i = at + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return {};
  }
  return name.substr(1, at - 1);
}

}  // namespace

Result<Handle> Load(const std::string& module) {
  std::string file;
  if (IsBareName(module)) {
    file = SearchOwnDirectories(module);
  } else {
    file = files::ResolvePath(files::JoinPath("", module));
  }
  // Neither of our directories has it: the system's search, by the name as given.
  const std::string& target = file.empty() ? module : file;
  dlerror();
  Handle library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library != nullptr) return library;
  std::string reason = LastError();
  for (char& c : reason) {
    if (c == '\n') c = ' ';
  }
  return Status::Error("cannot load " + module + ": " + reason);
}

void* Bind(Handle library, const std::string& exportName) {
  if (library == nullptr || exportName.empty()) return nullptr;
  if (void* address = dlsym(library, exportName.c_str())) return address;
  // ELF symbols cannot carry the calling convention's "@N", so the plain name stands in.
  const std::string plain = Undecorate(exportName);
  return plain.empty() ? nullptr : dlsym(library, plain.c_str());
}

bool Unload(Handle library) { return library != nullptr && dlclose(library) == 0; }

std::string Locate(const std::string& module) {
  if (!IsBareName(module)) {
    const std::string path = files::ResolvePath(files::JoinPath("", module));
    return files::FileExists(path) ? path : std::string();
  }
  if (std::string path = SearchOwnDirectories(module); !path.empty()) return path;
  // Only loading tells where the system's search finds a name.
  Handle library = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return {};
  std::string path;
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
    path = map->l_name;
  }
  dlclose(library);
  return path;
}

}  // namespace brindle::dynlib
