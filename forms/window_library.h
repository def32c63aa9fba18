// The window part of a program, kept in a library of its own beside the program, so that
// the command-line modes run without loading the window toolkit at all.
#pragma once

#include <string>

// The one symbol a window library exports.
#if defined(_WIN32)
#define BRINDLE_WINDOW_EXPORT __declspec(dllexport)
#else
#define BRINDLE_WINDOW_EXPORT __attribute__((visibility("default")))
#endif

// What a window library defines: the window program's main, from the display check to
// the end of its event loop. argv is the program's own; returns the exit code.
extern "C" BRINDLE_WINDOW_EXPORT int BrindleWindowMain(int argc, char** argv);

namespace brindle::forms {

// Loads library (a file name: "libtamsel_window.so", "tamsel_window.dll") from the running
// program's own folder, never from a search path, and returns what its BrindleWindowMain
// returns.
// When the library cannot be loaded or lacks the entry: one line on standard error that
// names program and the library, and 1.
int RunWindowLibrary(const std::string& program, const std::string& library, int argc,
                     char** argv);

}  // namespace brindle::forms
