// tamsel's window: loaded by main.cpp only when the window is wanted.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "common/layout.h"
#include "forms/view.h"
#include "forms/window_library.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

int BrindleWindowMain(int argc, char** argv) {
  // Before the hive: a window that cannot open leaves nothing touched.
  if (!brindle::forms::CheckDisplay(argv[0], "tamsel", {{"--list", "for the list"}})) {
    return 1;
  }
  if (const std::string error = brindle::hive::Open().message(); !error.empty()) {
    std::fprintf(stderr, "tamsel: %s\n", error.c_str());
    return 1;
  }

  brindle::forms::WindowSystem windows(argc, argv);
  brindle::manager::Form1 form(windows.services());
  const std::string note(brindle::manager::texts::kNotificationsElsewhere);
  const brindle::notify::Serving serving = brindle::notify::StartServer(
      std::string(brindle::manager::texts::kServiceName),
      std::string(brindle::layout::kNotifyTopic),
      [&form](const std::string& c, std::function<void()> reply) {
        form.LinkExecute(c, std::move(reply));
      },
      // The first tamsel has ended and the notifications come here now.
      [&form, &note] {
        std::string caption = form.Caption();
        if (const auto at = caption.find(note); at != std::string::npos) {
          form.SetCaption(caption.erase(at, note.size()));
        }
      });
  if (!serving.notice.ok()) {
    std::fprintf(stderr, "tamsel: %s\n", serving.notice.message().c_str());
  }
  // A user at the desktop never sees standard error.
  if (serving.nameTaken) form.SetCaption(form.Caption() + note);
  return brindle::forms::Run(form);
}
