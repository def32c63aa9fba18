// LumoView's window: loaded by main.cpp only when the window is wanted.
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "common/layout.h"
#include "forms/view.h"
#include "forms/window_library.h"
#include "lumoview/form1.h"
#include "lumoview/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

namespace {

// Added to the caption while another LumoView takes the sync notifications.
constexpr char kNotificationsElsewhere[] = " - sync notifications go to the first LumoView";

}  // namespace

int BrindleWindowMain(int argc, char** argv) {
  using namespace brindle;
  // Before the hive: a window that cannot open leaves nothing touched.
  if (!forms::CheckDisplay(argv[0], "LumoView",
                                   {{"--list DB", "to list a database's programs"},
                                    {"--extract DIR DB", "to write them to files"}})) {
    return 1;
  }
  codepage::Current();  // its notice comes before a hive error that it may explain
  if (const std::string error = hive::Open().message(); !error.empty()) {
    std::cerr << "LumoView: " << error << "\n";
    return 1;
  }

  // The database named on the command line, taken before the window system reads its own options.
  const std::string startFile = argc > 1 ? argv[1] : "";
  forms::WindowSystem windows(argc, argv);
  lumoview::Form1 form(windows.services());
  if (!startFile.empty()) form.SetStartFile(startFile);
  const notify::Serving serving = notify::StartServer(
      std::string(lumoview::kServiceName), std::string(layout::kNotifyTopic),
      [&form](const std::string& c, std::function<void()> reply) {
        form.LinkExecute(c, std::move(reply));
      },
      // The first LumoView has ended and the notifications come here now.
      [&form] {
        std::string caption = form.Caption();
        const std::string note = kNotificationsElsewhere;
        if (const auto at = caption.find(note); at != std::string::npos) {
          form.SetCaption(caption.erase(at, note.size()));
        }
      });
  if (!serving.notice.ok()) std::cerr << "LumoView: " << serving.notice.message() << "\n";
  // A user at the desktop never sees standard error.
  if (serving.nameTaken) form.SetCaption(form.Caption() + kNotificationsElsewhere);
  return forms::Run(form);
}
