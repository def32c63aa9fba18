// The desktop services of the Win32 view. Internal to forms/win32; a program gets them
// through WindowSystem (forms/view.h).
#pragma once

#include <string>

#include "forms/services.h"

namespace brindle::forms::win32 {

class SystemMessages : public MessageBoxService {
 public:
  Answer Show(const std::string& text, const std::string& title, Buttons buttons) override;
};

class SystemFileDialog : public FileDialogService {
 public:
  FileDialogResult Run(const FileDialogRequest& request) override;
};

class SystemOpener : public DocumentOpener {
 public:
  Status Open(const std::string& path) override;
};

struct SystemDesktop {
  SystemMessages messages;
  SystemFileDialog files;
  SystemOpener opener;
  Services services{messages, files, opener};
};

}  // namespace brindle::forms::win32
