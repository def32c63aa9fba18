// LumoView: the BASIC program editor. GUI without arguments; --list and --extract read
// a database and need no display.
#include <QApplication>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "common/layout.h"
#include "forms/qt/view.h"
#include "lumoview/cli.h"
#include "lumoview/form1.h"
#include "lumoview/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

namespace {

// Added to the caption when another LumoView already takes the sync notifications.
constexpr char kNotificationsElsewhere[] = " - sync notifications go to the first LumoView";

}  // namespace

int main(int argc, char** argv) {
  using namespace brindle;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!lumoview::WantsWindow(args)) {
    return lumoview::RunCommandLine(args, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
  }

  // Before the hive: a window that cannot open leaves nothing touched.
  if (!forms::qtview::CheckDisplay(argv[0], "LumoView",
                                   {{"--list DB", "to list a database's programs"},
                                    {"--extract DIR DB", "to write them to files"}})) {
    return 1;
  }
  codepage::Current();  // its notice comes before a hive error that it may explain
  if (const std::string error = hive::Open(); !error.empty()) {
    std::cerr << "LumoView: " << error << "\n";
    return 1;
  }

  QApplication app(argc, argv);
  forms::qtview::QtDesktop desktop;
  lumoview::Form1 form(desktop.services());
  if (!args.empty()) form.SetStartFile(args[0]);
  std::string warning;
  bool nameTaken = false;
  const auto server = notify::StartServer(
      std::string(lumoview::kServiceName), std::string(layout::kNotifyTopic),
      [&form](const std::string& c, std::function<void()> reply) {
        form.LinkExecute(c, std::move(reply));
      },
      &warning, &nameTaken);
  if (!server) std::cerr << "LumoView: " << warning << "\n";
  // A user at the desktop never sees standard error.
  if (nameTaken) form.SetCaption(form.Caption() + kNotificationsElsewhere);
  return forms::qtview::Run(form);
}
