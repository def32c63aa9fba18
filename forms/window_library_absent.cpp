// A build whose programs have no window part: asked for the window, a program says so and
// points at its command-line modes.
#include <cstdio>

#include "forms/window_library.h"

namespace brindle::forms {

int RunWindowLibrary(const std::string& program, const std::string& /*library*/, int /*argc*/,
                     char** /*argv*/) {
  std::fprintf(stderr,
               "%s: the window is not built for this system yet; the command-line modes "
               "work (%s --help)\n",
               program.c_str(), program.c_str());
  return 1;
}

}  // namespace brindle::forms
