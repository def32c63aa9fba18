// The library's inside: the steps of one entry's sync, each reported through the host.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "tools/brndl20/brndl20.h"

namespace brindle::brndl20 {

// The host and entry of one call, with the reporting that every step uses.
class EntrySync {
 public:
  EntrySync(const BrndlHost& host, const BrndlEntry& entry) : host_(host), entry_(entry) {}

  bool DryRun() const { return (entry_.nFlags & BRNDL_DRY_RUN) != 0; }
  const BrndlHost& Host() const { return host_; }
  const BrndlEntry& Entry() const { return entry_; }
  void Step(const std::string& action, const std::string& result) const;

 private:
  const BrndlHost& host_;
  const BrndlEntry& entry_;
};

// "sync start" / "sync finished" to the entry's service and topic. False when the
// receiver did not answer for another reason than not running.
bool Notify(const EntrySync& sync, const char* command);

// Execute mode: the command line for one moment, printed, and run with BRNDL_EXEC.
// False when it was run and could not be started or did not exit with 0.
bool RunCommand(const EntrySync& sync, const char* moment, const char* commandLine);

// The data exchange with the handheld's copy; false when a copy failed.
bool Exchange(const EntrySync& sync);

// A command line split into its arguments as the C runtime of Windows splits one:
// blanks and tabs separate, double quotes group (a doubled quote inside them is one),
// 2n backslashes before a quote are n backslashes, 2n+1 are n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace brindle::brndl20
