// LumoView: the BASIC program editor. GUI without arguments; --list and --extract read
// a database and need no display.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "common/layout.h"
#include "forms/qt/view.h"
#include "lumoview/cli.h"
#include "lumoview/form1.h"
#include "lumoview/texts.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

int main(int argc, char** argv) {
  using namespace brindle;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!lumoview::WantsWindow(args)) return lumoview::RunCommandLine(args, std::cout, std::cerr);

  // Before the hive: a window that cannot open leaves nothing touched.
  if (!forms::qtview::CheckDisplay(argv[0], "LumoView",
                                   {{"--list DB", "to list a database's programs"},
                                    {"--extract DIR DB", "to write them to files"}})) {
    return 1;
  }
  if (const std::string error = hive::Open(); !error.empty()) {
    std::cerr << "LumoView: " << error << "\n";
    return 1;
  }

  QApplication app(argc, argv);
  forms::qtview::QtDesktop desktop;
  lumoview::Form1 form(desktop.services());
  std::string warning;
  const auto server = notify::StartServer(
      std::string(lumoview::kServiceName), std::string(layout::kNotifyTopic),
      [&form](const std::string& command) { form.LinkExecute(command); }, &warning);
  if (!server) std::cerr << "LumoView: " << warning << "\n";
  return forms::qtview::Run(form);
}
