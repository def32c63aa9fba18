#include <cstdio>
#include <string>

#include "forms/window_library.h"
#include "platform/dynlib/dynlib.h"
#include "platform/files/files.h"

namespace brindle::forms {

namespace {

int Fail(const std::string& program, const std::string& why) {
  std::fprintf(stderr, "%s: cannot open the window: %s\n", program.c_str(), why.c_str());
  return 1;
}

}  // namespace

int RunWindowLibrary(const std::string& program, const std::string& library, int argc,
                     char** argv) {
  // A full path: the loader then looks nowhere else.
  const std::string path = files::JoinPath(files::ProgramDirectory(), library);
  const Result<dynlib::Handle> handle = dynlib::Load(path);
  if (!handle.ok()) return Fail(program, handle.message());
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dynlib::Bind(*handle, "BrindleWindowMain"));
  if (entry == nullptr) return Fail(program, path + ": it has no window entry");
  // Never unloaded: the window part's static objects still go at the program's exit.
  return entry(argc, argv);
}

}  // namespace brindle::forms
