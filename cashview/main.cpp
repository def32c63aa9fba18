// CashView: the money viewer. GUI without arguments; the command-line modes read a
// database and need no display.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cashview/cli.h"
#include "cashview/form1.h"
#include "cashview/texts.h"
#include "common/layout.h"
#include "forms/qt/view.h"
#include "platform/files/files.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

namespace {

// Without a display Qt aborts with a screenful of plugin advice; one line that names the
// ways on serves better. (Kept as tamsel has it until the view offers one check.)
bool HasDisplay() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brindle;
  // Amounts use the user's decimal separator, in the window and on the command line.
  std::setlocale(LC_NUMERIC, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!cashview::WantsWindow(args)) return cashview::RunCommandLine(args, std::cout, std::cerr);

  if (const std::string error = hive::Open(); !error.empty()) {
    std::cerr << "CashView: " << error << "\n";
    return 1;
  }
  if (!HasDisplay()) {
    std::cerr << "CashView: no display ($DISPLAY and $WAYLAND_DISPLAY are unset): run "
                 "'xvfb-run CashView' for the window, or 'CashView --help' for the "
                 "command-line modes\n";
    return 1;
  }

  QApplication app(argc, argv);
  forms::qtview::QtDesktop desktop;
  cashview::Form1 form(desktop.services(), files::JoinPath(files::ProgramDirectory(),
                                                           std::string(cashview::kPictureFile)));
  std::vector<std::unique_ptr<notify::Server>> servers;
  for (std::string_view service : cashview::kServiceNames) {
    std::string warning;
    auto server = notify::StartServer(
        std::string(service), std::string(layout::kNotifyTopic),
        [&form](const std::string& command) { form.LinkExecute(command); }, &warning);
    if (server) {
      servers.push_back(std::move(server));
    } else {
      std::cerr << "CashView: " << warning << "\n";
    }
  }
  return forms::qtview::Run(form);
}
