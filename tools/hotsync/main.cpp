// brindle-hotsync: a HotSync simulator for the Brindle conduit entries.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "brindle_config.h"
#include "platform/notify/notify.h"
#include "platform/winreg/hive.h"
#include "tools/hotsync/hotsync.h"

namespace {

// Goes to stdout for --help and to stderr after a usage error. The entry range is fixed text here,
// while the walk ends at layout::kLastListedApplication, so the two have to change together.
constexpr const char* kUsage =
    "Usage: brindle-hotsync [--user NAME|DIR] [--handheld DIR] [--dry-run] [--exec]\n"
    "Runs a HotSync of the conduit entries Application0 to Application20 of the registry\n"
    "hive, in number order. Every enabled Brindle entry (Conduit brndl20.dll) gets its\n"
    "program told (\"sync start\", the data exchange, \"sync finished\") through brndl20.dll.\n"
    "  --user NAME|DIR  the user: a name of users.dat or the user's folder\n"
    "                   (default: the folder of Preferences\\LastUserDir)\n"
    "  --handheld DIR   a folder that stands for the handheld: each entry's data file is\n"
    "                   exchanged with DIR/<Remote0>.pdb (without it nothing is exchanged)\n"
    "  --dry-run        say what would be done; send, run and write nothing\n"
    "  --exec           run the command lines of entries in Execute mode (otherwise they\n"
    "                   are only printed); they run without a shell\n"
    "  --help, --version\n"
    "Each step prints one line: entry, action, result. Exit code 0 when every Brindle\n"
    "entry synced, 1 otherwise, 2 for wrong usage. Replies are awaited for up to\n"
    "$BRINDLE_NOTIFY_TIMEOUT seconds (default 600).\n";

// Returns the exit code so that main can end with it directly; 2 keeps wrong usage apart from a
// failed sync, which gives 1.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "brindle-hotsync: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

// Arguments are handled in order and before the hive is opened, so --help, --version and usage
// errors need no hive. An unknown option ahead of --help still ends in the usage error.
int main(int argc, char** argv) {
  using namespace brindle;
  hotsync::Options options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("brindle-hotsync %s\n", BRINDLE_VERSION);
      return 0;
    }
    if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (arg == "--exec") {
      options.exec = true;
    } else if (arg == "--user" || arg == "--handheld") {
      // An empty value is refused because an empty string in Options means "not given":
      // LastUserDir for the user, no exchange for the handheld. The value is consumed by advancing
      // i, and a repeated option overrides the earlier one.
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(arg + " needs a value");
      (arg == "--user" ? options.user : options.handheld) = args[++i];
      // Steps name the handheld's files by full path.
      if (arg == "--handheld") {
        // With the error code the call reports a failure instead of throwing; the path then stays
        // as it was typed.
        std::error_code ec;
        const auto full = std::filesystem::absolute(options.handheld, ec);
        if (!ec) options.handheld = full.string();
      }
    } else {
      return Usage("unknown option '" + arg + "'");
    }
  }
  // Sync reads the user's folder and the entries from the registry, so the hive has to be open
  // first.
  if (const Status opened = hive::Open(); !opened.ok()) {
    std::fprintf(stderr, "brindle-hotsync: %s\n", opened.message().c_str());
    return 1;
  }
  // The sync runs inside the sender because Host::SendExecute sends through notify while the
  // library works. Sync yields 0 or 1, never the 2 of wrong usage.
  return notify::WithSender([&] { return hotsync::Sync(options, std::cout, std::cerr); });
}
