// The window part of a program, kept in a library of its own beside the program, so that
// the command-line modes run without loading the window toolkit at all.
#pragma once

#include <string>

// What a window library defines: the window program's main, from the display check to
// the end of its event loop. argv is the program's own; returns the exit code.
extern "C" __attribute__((visibility("default"))) int BrindleWindowMain(int argc, char** argv);

namespace brindle::forms {

// Loads library (a file name, "libtamsel_window.so") from the running program's own
// folder, never from a search path, and returns what its BrindleWindowMain returns.
// When the library cannot be loaded or lacks the entry: one line on standard error that
// names program and the library, and 1.
int RunWindowLibrary(const std::string& program, const std::string& library, int argc,
                     char** argv);

}  // namespace brindle::forms
