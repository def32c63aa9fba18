// Libraries on Windows: the system's loader and its search order, as the programs always
// used it. An export is bound by the name given, decorated or not.
#include "platform/dynlib/dynlib.h"

#include <string>

// The file layer's Win32 helpers: paths through the code page, the system's error texts.
#include "platform/files/internal_win32.h"

namespace brindle::dynlib {

using files::detail::Ansi;
using files::detail::Reason;
using files::detail::Utf8;

namespace {

// A path is loaded from where it points. The loader looks for a relative path such as
// ".\x.dll" along its search as for a bare name, so that the program's folder would come
// before the current one; made whole first, it names the one file.
std::string LoaderName(const std::string& module) {
  const std::string name = Ansi(module);
  if (name.find_first_of("\\/") == std::string::npos) return name;
  char full[MAX_PATH + 1] = {};
  const DWORD size = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  return size == 0 || size > MAX_PATH ? name : std::string(full, size);
}

}  // namespace

Result<Handle> Load(const std::string& module) {
  HMODULE library = LoadLibraryA(LoaderName(module).c_str());
  if (library == nullptr) {
    return Status::Error("cannot load " + module + ": " + Reason(GetLastError()));
  }
  return reinterpret_cast<Handle>(library);
}

void* Bind(Handle library, const std::string& exportName) {
  if (library == nullptr || exportName.empty()) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(library), exportName.c_str()));
}

bool Unload(Handle library) {
  return library != nullptr && FreeLibrary(static_cast<HMODULE>(library)) != 0;
}

std::string Locate(const std::string& module) {
  // The loader's own search tells where a name resolves; nothing of the library runs.
  HMODULE library =
      LoadLibraryExA(Ansi(module).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (library == nullptr) return {};
  char path[MAX_PATH + 1] = {};
  const DWORD size = GetModuleFileNameA(library, path, MAX_PATH);
  FreeLibrary(library);
  return size == 0 || size >= MAX_PATH ? std::string() : Utf8(std::string(path, size));
}

}  // namespace brindle::dynlib
