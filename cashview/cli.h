// CashView's command-line modes. They only read the database and need no display;
// nothing is written but the export file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brindle::cashview {

// True when args (without the program name) ask for the window: no arguments at all, or
// one that is not an option (the database to show, see Form1::OpenAtLoad).
bool WantsWindow(const std::vector<std::string>& args);

// Runs a command-line mode and returns the exit code: 0 done, 1 the database cannot be
// read, has no such account, or the file cannot be written (one line on err), 2 wrong
// usage. N is an account number 0 to 15 or an account's name; without it, the account
// the window shows first. FILE "-" is out.
//   --accounts DB                       number<TAB>name of each named account
//   --list [--account N] DB             the account's list lines
//   --export-qif FILE [--account N] DB  the account's transactions as the window exports them
//   --export-csv FILE [--account N] DB
//   --help, --version
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brindle::cashview
