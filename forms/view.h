// The view of this build, as a program's window part sees it: whether a window can open,
// the window system with its desktop services, running a form, and a picture of it. One
// view implements it: forms/qt on Linux, forms/win32 on Windows; the program links the
// one its platform has and names neither.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "forms/form.h"
#include "forms/services.h"

namespace brindle::forms {

// One command-line mode of a program, for the hint of CheckDisplay: the arguments as
// typed ("--list DB") and what they give, said after the command ("to list a database").
struct CommandLineMode {
  std::string arguments;
  std::string gives;
};

// For a window program, before its WindowSystem: true when a window can be opened.
// Otherwise prints one line on standard error that names both ways on, the window on a
// display and the command-line modes, each with the path the program was started by
// (argv0), and returns false; the program then exits 1.
bool CheckDisplay(const char* argv0, const std::string& program,
                  const std::vector<CommandLineMode>& modes);

// The window system for the program's life: the toolkit's application state (it may take
// its own options out of argc and argv, which must outlive it) and the desktop services
// (message boxes, file dialogs, opening documents) that forms take. One per program.
class WindowSystem {
 public:
  WindowSystem(int& argc, char** argv);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // Valid while the window system lives.
  Services& services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Loads the form (when not loaded yet), shows it and runs the event loop until the form
// is closed or ended. Needs a WindowSystem. Returns 0; 1 when there is no window system.
// The Win32 view: when $BRINDLE_SCREENSHOT names a file, the window once shown is saved
// there as SaveScreenshot saves it and Run returns at once, 0, or 1 with the reason on
// standard error.
int Run(Form& form);

// Draws the loaded form as it would appear (menus included) into a picture file: PNG from
// the Qt view (which needs no display when QT_QPA_PLATFORM=offscreen), a 24-bit BMP from
// the Win32 view. Needs a WindowSystem.
Status SaveScreenshot(Form& form, const std::string& path);

}  // namespace brindle::forms
