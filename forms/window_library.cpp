#include "forms/window_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace brindle::forms {

namespace {

// The folder of the running program's file, whatever path or link it was started by.
std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

int Fail(const std::string& program, const std::string& path, const char* why) {
  std::fprintf(stderr, "%s: cannot open the window: %s: %s\n", program.c_str(), path.c_str(),
               why != nullptr ? why : "unknown error");
  return 1;
}

}  // namespace

int RunWindowLibrary(const std::string& program, const std::string& library, int argc,
                     char** argv) {
  const std::filesystem::path folder = ProgramFolder();
  const std::string path = (folder / library).string();
  if (folder.empty()) return Fail(program, library, "the program's own folder is unknown");
  // Local binding: the library's copies of the shared code stay its own.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return Fail(program, path, dlerror());
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "BrindleWindowMain"));
  if (entry == nullptr) return Fail(program, path, "it has no window entry");
  // Never unloaded: the toolkit's exit handlers still run from it after main returns.
  return entry(argc, argv);
}

}  // namespace brindle::forms
