// The money viewer's part of the demo set-up: the Pilot Desktop's user list with the
// demo user, a money database in the place that the money conduit's entry names, and
// that entry (the PilotCash preset as the manager installs it).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/registry.h"

namespace brindle::demo {

inline constexpr std::string_view kMoneyEntryKey = "Application2";

// The values of the money conduit's entry.
std::vector<std::pair<std::string_view, RegValue>> MoneyEntryValues();
std::string MoneyEntryReport();

// The bytes of the demo money database: three named accounts and a few dozen
// transactions.
std::string DemoMoneyDatabase();

// Writes users.dat into pilotDir and the money database below the user's directory,
// each only where no such file exists yet. One line per file goes to *report.
void WriteDemoMoneyFiles(const std::string& pilotDir, const std::string& userDirName,
                         std::vector<std::string>* report);

}  // namespace brindle::demo
