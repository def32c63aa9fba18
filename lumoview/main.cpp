// LumoView: the BASIC program editor. GUI without arguments; --list and --extract read
// a database and need no display. The window lives in its own library (window.cpp), so
// that the command-line modes run without loading the window toolkit.
#include <iostream>
#include <string>
#include <vector>

#include "forms/window_library.h"
#include "lumoview/cli.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
  using namespace brindle;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!lumoview::WantsWindow(args)) {
    // The modes write through the streams alone; unsynchronised they buffer their lines
    // instead of handing each piece to the C library (a long listing runs at twice the
    // speed).
    std::ios::sync_with_stdio(false);
    return lumoview::RunCommandLine(args, std::cout, std::cerr, process::StandardOutputIsTerminal());
  }
  return forms::RunWindowLibrary("LumoView", BRINDLE_WINDOW_LIBRARY, argc, argv);
}
