// The Qt view of any form model, and the Qt implementations of the desktop services: what
// forms/view.h declares is defined here for Linux (WindowSystem holds the QApplication),
// and these are the Qt parts of it that the view's own tests reach. Needs a QApplication.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/view.h"

namespace brindle::forms::qt {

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
// parenthesis for a message (CheckDisplay's). getenv reads the environment (the
// process's when empty); tests pass their own.
std::string WhyNoDisplay(const std::function<const char*(const char*)>& getenv = {});

}  // namespace brindle::forms::qt
