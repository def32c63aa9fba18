// The demo Pilot Desktop set-up: a Pilot Desktop directory with one user directory, and
// the registry entries that point at it (Core Path, Preferences LastUserDir, three of
// the Pilot Desktop's own conduits, one conduit of another maker with a sync direction,
// one Brindle entry for LumoView).
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

namespace brindle::demo {

// Where the demo directory goes by default: $XDG_DATA_HOME/brindle/pilot, or
// ~/.local/share/brindle/pilot without XDG_DATA_HOME.
std::string DefaultDirectory();

// The user directory inside the demo directory.
inline constexpr const char* kUserDirectory = "DemoUser";

// True when the hive already holds the Pilot Desktop root key.
bool SetupExists();

// Creates the directory tree under pilotDir and writes the registry entries, all in one
// hive transaction: on failure (one line) nothing of it is stored. Never touches an
// existing set-up (fails when SetupExists()). *report gets one line per thing created,
// for the user.
Status CreateDemoSetup(const std::string& pilotDir, std::vector<std::string>* report);

}  // namespace brindle::demo
