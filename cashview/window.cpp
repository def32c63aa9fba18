// CashView's window: loaded by main.cpp only when the window is wanted.
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cashview/form1.h"
#include "cashview/texts.h"
#include "common/layout.h"
#include "forms/view.h"
#include "forms/window_library.h"
#include "platform/files/files.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

int BrindleWindowMain(int argc, char** argv) {
  using namespace brindle;
  // The database named on the command line, taken before the window system reads its own options.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Before the hive: a window that cannot open leaves nothing touched.
  if (!forms::CheckDisplay(argv[0], "CashView",
                                   {{"--list DB", "to list an account's transactions"},
                                    {"--export-qif FILE DB", "to export them"}})) {
    return 1;
  }
  if (const std::string error = hive::Open().message(); !error.empty()) {
    std::cerr << "CashView: " << error << "\n";
    return 1;
  }

  forms::WindowSystem windows(argc, argv);
  cashview::Form1 form(windows.services(), files::JoinPath(files::ProgramDirectory(),
                                                           std::string(cashview::kPictureFile)));
  if (!args.empty()) form.OpenAtLoad(args.front());  // CashView DB: shown as if browsed
  std::vector<std::unique_ptr<notify::Server>> servers;
  const std::string note(cashview::kNotificationsElsewhere);
  // Names that another program owns and this one waits for; the note goes once the
  // last of them has come here.
  int namesWaiting = 0;
  const auto takeOver = [&form, &note, &namesWaiting] {
    if (--namesWaiting > 0) return;
    std::string caption = form.Caption();
    if (const auto at = caption.find(note); at != std::string::npos) {
      form.SetCaption(caption.erase(at, note.size()));
    }
  };
  std::string said;  // the same reason for both names (no session bus) is said once
  for (std::string_view service : cashview::kServiceNames) {
    notify::Serving serving = notify::StartServer(
        std::string(service), std::string(layout::kNotifyTopic),
        [&form](const std::string& command, std::function<void()> reply) {
          form.LinkExecute(command, std::move(reply));
        },
        takeOver);
    if (serving.nameTaken) ++namesWaiting;
    const std::string& warning = serving.notice.message();
    if (!warning.empty() && warning != said) std::cerr << "CashView: " << warning << "\n";
    said = warning;
    if (serving.server) servers.push_back(std::move(serving.server));
  }
  // A user at the desktop never sees standard error.
  if (namesWaiting > 0) form.SetCaption(form.Caption() + note);
  return forms::Run(form);
}
