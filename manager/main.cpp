// tamsel: the conduit manager. GUI by default; --list prints the conduit list and exits.
// The window lives in its own library (window.cpp), so that the command-line modes run
// without loading the window toolkit.
#include <iostream>
#include <string>
#include <vector>

#include "forms/window_library.h"
#include "manager/cli.h"

int main(int argc, char** argv) {
  using namespace brindle;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!manager::WantsWindow(args)) return manager::RunCommandLine(args, std::cout, std::cerr);
  return forms::RunWindowLibrary("tamsel", BRINDLE_WINDOW_LIBRARY, argc, argv);
}
