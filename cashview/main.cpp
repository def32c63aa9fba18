// CashView: the money viewer. GUI without arguments or with a database to show; the
// command-line modes read a database and need no display. The window lives in its own
// library (window.cpp), so that the command-line modes run without loading the window
// toolkit.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "cashview/cli.h"
#include "forms/window_library.h"

int main(int argc, char** argv) {
  using namespace brindle;
  // Amounts use the user's decimal separator, in the window and on the command line.
  std::setlocale(LC_NUMERIC, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!cashview::WantsWindow(args)) return cashview::RunCommandLine(args, std::cout, std::cerr);
  return forms::RunWindowLibrary("CashView", BRINDLE_WINDOW_LIBRARY, argc, argv);
}
