// Libraries on Windows: the system's loader and its search order, as the programs always
// used it. An export is bound by the name given, decorated or not.
#include "platform/dynlib/dynlib.h"

#include <windows.h>

#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::dynlib {
namespace {

// The name the ANSI calls take: the code page's bytes, with the system's separator.
std::string SystemName(const std::string& module) {
  std::string name = codepage::FromUtf8(module);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The system's text for an error code, on one line.
std::string Reason(DWORD code) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = size != 0 && text != nullptr ? codepage::ToUtf8(std::string(text, size))
                                                    : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return reason;
}

}  // namespace

Handle Load(const std::string& module, std::string* error) {
  HMODULE library = LoadLibraryA(SystemName(module).c_str());
  if (library == nullptr && error != nullptr) {
    *error = "cannot load " + module + ": " + Reason(GetLastError());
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
      LoadLibraryExA(SystemName(module).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (library == nullptr) return {};
  char path[MAX_PATH + 1] = {};
  const DWORD size = GetModuleFileNameA(library, path, MAX_PATH);
  FreeLibrary(library);
  return size == 0 || size >= MAX_PATH ? std::string() : codepage::ToUtf8(std::string(path, size));
}

}  // namespace brindle::dynlib
