/*
 * Runs the modes that need no window and returns the exit status: 0 when done, 1 when the hive or
 * the output fails, 2 for wrong arguments. WantsWindow claims the empty argument list, which
 * RunCommandLine rejects, so a caller has to ask it first. Results go to out and problems to err,
 * so a piped list holds nothing but entries.
 */
#include "manager/cli.h"

#include "brindle_config.h"
#include "manager/entries.h"
#include "platform/winreg/hive.h"

namespace brindle::manager {
namespace {

constexpr const char* kUsage =
    "Usage: tamsel [--list | --help | --version]\n"
    "Manages the conduit entries of the Pilot Desktop set-up in the user's registry hive.\n"
    "  (none)     open the window\n"
    "  --list     print the conduit list, one line per entry, and exit (reads only)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "The hive is $BRINDLE_HIVE, or $XDG_CONFIG_HOME/brindle/hive.sqlite.\n";

int Usage(std::ostream& err, const std::string& problem) {
  err << "tamsel: " << problem << "\n" << kUsage;
  return 2;
}

int Fail(std::ostream& err, const std::string& message) {
  err << "tamsel: " << message << "\n";
  return 1;
}

int List(std::ostream& out, std::ostream& err) {
  if (const Status opened = hive::Open(); !opened.ok()) return Fail(err, opened.message());
  // One snapshot for the whole list, rather than a transaction per registry call.
  ConduitListing listing;
  const Status read = hive::InReadTransaction([&listing] {
    listing = ReadConduitListing();
    return Status();
  });
  // Checked before the first line is printed, so a failed read leaves out empty.
  if (!read.ok()) return Fail(err, read.message());
  for (const std::string& line : listing.lines) out << line << '\n';
  // Buffered output may meet a full disk only when flushed; without this the test below could
  // still return 0.
  out.flush();
  return out ? 0 : Fail(err, "cannot write the list");
}

}  // namespace

bool WantsWindow(const std::vector<std::string>& args) { return args.empty(); }

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no mode given");
  const std::string& mode = args[0];
  // Tested before the mode, so "--help x" prints no help but reports 'x' and returns 2.
  if (args.size() > 1) return Usage(err, "unknown option '" + args[1] + "'");
  if (mode == "--help") {
    out << kUsage;
    return 0;
  }
  if (mode == "--version") {
    out << "tamsel " << BRINDLE_VERSION << "\n";
    return 0;
  }
  if (mode == "--list") return List(out, err);
  return Usage(err, "unknown option '" + mode + "'");
}

}  // namespace brindle::manager
