// The Qt view of any form model, and the Qt implementations of the desktop services.
// Needs a QApplication.
#pragma once

#include <memory>
#include <string>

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

// Loads the form (when not loaded yet), shows it and runs the event loop until the
// form is closed or ended. Returns 0.
int Run(Form& form);

// Renders the loaded form as it would appear (menus included) into a PNG file, without
// needing a display when QT_QPA_PLATFORM=offscreen. False with *error on failure.
bool SaveScreenshot(Form& form, const std::string& pngPath, std::string* error = nullptr);

}  // namespace brindle::forms::qtview
