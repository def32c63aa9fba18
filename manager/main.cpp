// tamsel: the conduit manager. GUI by default; --list prints the conduit list and exits.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "forms/qt/view.h"
#include "common/layout.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"

namespace {

constexpr const char* kUsage =
    "Usage: tamsel [--list | --help | --version]\n"
    "Manages the conduit entries of the Pilot Desktop set-up in the user's registry hive.\n"
    "  (none)     open the window\n"
    "  --list     print the conduit list, one line per entry, and exit (reads only)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "The hive is $BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "tamsel: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc > 2 || (!mode.empty() && mode != "--list" && mode != "--help" && mode != "--version")) {
    std::fprintf(stderr, "tamsel: unknown option '%s'\n%s", argc > 2 ? argv[2] : argv[1], kUsage);
    return 2;
  }
  if (mode == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (mode == "--version") {
    std::printf("tamsel %s\n", BRINDLE_VERSION);
    return 0;
  }
  // Before the hive: a window that cannot open leaves nothing touched.
  if (mode.empty() &&
      !brindle::forms::qtview::CheckDisplay(argv[0], "tamsel", {{"--list", "for the list"}})) {
    return 1;
  }
  if (const std::string error = brindle::hive::Open(); !error.empty()) return Fail(error);

  if (mode == "--list") {
    for (const std::string& line : brindle::manager::ReadConduitListing().lines) {
      std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the list");
  }

  QApplication app(argc, argv);
  brindle::forms::qtview::QtDesktop desktop;
  brindle::manager::Form1 form(desktop.services());
  std::string warning;
  bool nameTaken = false;
  const auto server = brindle::notify::StartServer(
      std::string(brindle::manager::texts::kServiceName),
      std::string(brindle::layout::kNotifyTopic),
      [&form](const std::string& c, std::function<void()> reply) {
        form.LinkExecute(c, std::move(reply));
      },
      &warning, &nameTaken);
  if (!server) std::fprintf(stderr, "tamsel: %s\n", warning.c_str());
  // A user at the desktop never sees standard error.
  if (nameTaken) {
    form.SetCaption(form.Caption() + std::string(brindle::manager::texts::kNotificationsElsewhere));
  }
  return brindle::forms::qtview::Run(form);
}
