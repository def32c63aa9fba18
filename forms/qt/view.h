// The Qt view of any form model, and the Qt implementations of the desktop services.
// Needs a QApplication.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"

namespace brindle::forms::qtview {

// Message boxes, file dialogs and opening documents through Qt.
class QtDesktop {
 public:
  QtDesktop();
  ~QtDesktop();
  Services& services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a window can be opened, decided from the environment before the QApplication
// is made (its platform plugin aborts the program where there is no display): the
// platform named by QT_QPA_PLATFORM (one such as offscreen needs no display), else
// DISPLAY or WAYLAND_DISPLAY. Empty when there is a display, otherwise why not, as a
// parenthesis for a message. getenv reads the environment (the process's when empty);
// tests pass their own.
std::string WhyNoDisplay(const std::function<const char*(const char*)>& getenv = {});

// One command-line mode of a program, for the hint of CheckDisplay: the arguments as
// typed ("--list DB") and what they give, said after the command ("to list a database").
struct CommandLineMode {
  std::string arguments;
  std::string gives;
};

// For a window program's main, before its QApplication: true when a window can be
// opened. Otherwise prints one line on standard error that names both ways on, the
// window through xvfb-run and the command-line modes, each with the path the program
// was started by (argv0), and returns false; the program then exits 1.
bool CheckDisplay(const char* argv0, const std::string& program,
                  const std::vector<CommandLineMode>& modes);

// Loads the form (when not loaded yet), shows it and runs the event loop until the
// form is closed or ended. Returns 0.
int Run(Form& form);

// Renders the loaded form as it would appear (menus included) into a PNG file, without
// needing a display when QT_QPA_PLATFORM=offscreen. False with *error on failure.
bool SaveScreenshot(Form& form, const std::string& pngPath, std::string* error = nullptr);

}  // namespace brindle::forms::qtview
