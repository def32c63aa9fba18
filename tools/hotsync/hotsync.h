// brindle-hotsync: walks the conduit entries of the current user as the sync manager does
// and hands every enabled Brindle entry to the conduit library brndl20.dll, which tells
// the entry's program that its sync starts and ends and exchanges its data file with a
// folder that stands for the handheld.
#pragma once

#include <ostream>
#include <string>

#include "common/status.h"

namespace brindle::hotsync {

struct Options {
  std::string user;      // a user name of users.dat or a user's folder; empty: LastUserDir
  std::string handheld;  // folder that stands for the handheld; empty: no data exchange
  bool dryRun = false;   // say what would be done; send, run and write nothing
  bool exec = false;     // run the Execute-mode command lines
};

// The user's folder that --user (or, without it, Preferences LastUserDir) names. Fails
// (one line) when there is none.
Result<std::string> FindUserDirectory(const std::string& user);

// Syncs every entry, one line per step on out ("<entry>: <action>: <result>"), and ends
// with a summary line. 0 when every Brindle entry synced, 1 otherwise (a line on err
// when the sync could not begin). Needs an open hive.
int Sync(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace brindle::hotsync
