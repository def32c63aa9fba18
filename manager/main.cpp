// tamsel: the conduit manager. GUI by default; --list prints the conduit list and exits.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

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

// Without a display Qt aborts with a screenful of plugin advice; one line that names the
// two ways on serves better.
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
  if (const std::string error = brindle::hive::Open(); !error.empty()) return Fail(error);

  if (mode == "--list") {
    for (const std::string& line : brindle::manager::ReadConduitListing().lines) {
      std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the list");
  }

  if (!HasDisplay()) {
    return Fail("no display ($DISPLAY and $WAYLAND_DISPLAY are unset): run 'xvfb-run tamsel' "
                "for the window, or 'tamsel --list' for the list");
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
        form.LinkExecute(c);
        reply();
      },
      &warning, &nameTaken);
  if (!server) std::fprintf(stderr, "tamsel: %s\n", warning.c_str());
  // A user at the desktop never sees standard error.
  if (nameTaken) {
    form.SetCaption(form.Caption() + std::string(brindle::manager::texts::kNotificationsElsewhere));
  }
  return brindle::forms::qtview::Run(form);
}
