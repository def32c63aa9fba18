// tamsel: the conduit manager. GUI by default; --list prints the conduit list and exits.
// The window lives in its own library (window.cpp), so that the command-line modes run
// without loading the window toolkit.
#include <cstdio>
#include <cstring>
#include <string>

#include "forms/window_library.h"
#include "manager/entries.h"
#include "platform/winreg/hive.h"

namespace {

constexpr const char* kUsage =
    "Usage: tamsel [--list | --help | --version]\n"
    "Manages the conduit entries of the Pilot Desktop set-up in the user's registry hive.\n"
    "  (none)     open the window\n"
    "  --list     print the conduit list, one line per entry, and exit (reads only)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "The hive is $BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "tamsel: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc > 2 || (!mode.empty() && mode != "--list" && mode != "--help" && mode != "--version")) {
    std::fprintf(stderr, "tamsel: unknown option '%s'\n%s", argc > 2 ? argv[2] : argv[1], kUsage);
    return 2;
  }
  if (mode == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (mode == "--version") {
    std::printf("tamsel %s\n", BRINDLE_VERSION);
    return 0;
  }
  if (mode.empty()) {
    return brindle::forms::RunWindowLibrary("tamsel", BRINDLE_WINDOW_LIBRARY, argc, argv);
  }

  // --list
  if (const std::string error = brindle::hive::Open(); !error.empty()) return Fail(error);
  for (const std::string& line : brindle::manager::ReadConduitListing().lines) {
    std::printf("%s\n", line.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the list");
}
