// tamsel's command-line modes. They only read the hive and need no display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brindle::manager {

// True when args (without the program name) ask for the window: no arguments at all.
bool WantsWindow(const std::vector<std::string>& args);

// Runs a command-line mode and returns the exit code: 0 done, 1 the hive cannot be opened
// or the list cannot be written (one line on err), 2 wrong usage.
//   --list             the conduit list as the window shows it, one line per entry; stores
//                      nothing
//   --help, --version
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brindle::manager
