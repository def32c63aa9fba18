// brindle-demo: creates the demo Pilot Desktop set-up in the user's hive.
#include <cstdio>
#include <string>
#include <vector>

#include "brindle_config.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/hive.h"
#include "tools/demo/demo_setup.h"

namespace {

constexpr const char* kUsage =
    "Usage: brindle-demo [--if-missing] [DIR] | --help | --version\n"
    "Creates a demo Pilot Desktop set-up: the directory DIR (default\n"
    "$XDG_DATA_HOME/brindle/pilot) with a user directory, and its registry entries in the\n"
    "hive ($BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite). An existing set-up is\n"
    "never changed: that is an error, or with --if-missing nothing to do. To try the demo\n"
    "beside an existing set-up, give it a hive of its own:\n"
    "  BRINDLE_HIVE=/tmp/demo/hive.sqlite brindle-demo /tmp/demo/pilot\n";

}  // namespace

int main(int argc, char** argv) {
  bool ifMissing = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("brindle-demo %s\n", BRINDLE_VERSION);
      return 0;
    }
    if (arg == "--if-missing") {
      ifMissing = true;
    } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
      dir = arg;
    } else {
      std::fprintf(stderr, "brindle-demo: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // A notice about the code page comes before a hive error that it may explain.
  brindle::codepage::Current();
  if (const brindle::Status opened = brindle::hive::Open(); !opened.ok()) {
    std::fprintf(stderr, "brindle-demo: %s\n", opened.message().c_str());
    return 1;
  }
  // Windows has no hive file: the set-up goes into the system's registry.
  const std::string hive = brindle::hive::Path();
  const std::string where = hive.empty() ? "the registry" : "the hive " + hive;
  if (brindle::demo::SetupExists()) {
    if (ifMissing) return 0;
    // The set-up lives in the hive, so a DIR alone cannot put a second one beside it.
    std::fprintf(stderr,
                 "brindle-demo: %s holds a Pilot Desktop set-up already and is left as it "
                 "is; to try the demo beside it, give it a hive of its own: "
                 "BRINDLE_HIVE=/tmp/demo/hive.sqlite brindle-demo /tmp/demo/pilot\n",
                 where.c_str());
    return 1;
  }
  if (dir.empty()) dir = brindle::demo::DefaultDirectory();

  std::vector<std::string> report;
  if (const brindle::Status made = brindle::demo::CreateDemoSetup(dir, &report); !made.ok()) {
    std::fprintf(stderr, "brindle-demo: %s\n", made.message().c_str());
    return 1;
  }
  std::printf("brindle-demo: created the demo Pilot Desktop set-up in %s\n", where.c_str());
  for (const std::string& line : report) std::printf("  %s\n", line.c_str());
  return 0;
}
