// LumoView's command-line modes. They only read the database and need no display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brindle::lumoview {

// True when args (without the program name) ask for the window: no arguments at all, or
// one that is no option (the database to open, see Form1::SetStartFile).
bool WantsWindow(const std::vector<std::string>& args);

// Runs a command-line mode and returns the exit code: 0 done, 1 the database could not
// be read completely or a file could not be written (one line on err), 2 wrong usage.
// Only a regular file of at most kPdbMaxFileSize bytes is read as a database.
//   --list DB          one line per listed program: index, unique ID, attributes, first
//                      line; when outIsTerminal, control characters other than tab are
//                      shown as \xNN, otherwise the bytes go out unchanged
//   --extract DIR DB   each listed program into DIR/<index>.bas
//   --help, --version
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool outIsTerminal = false);

}  // namespace brindle::lumoview
