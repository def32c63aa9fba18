// The reg command line: query, add, delete, import and export on HKEY_CURRENT_USER.
// main() only hands its arguments here, so tests run every command in-process on a
// temporary hive.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace brindle::reg {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // one line on err says why
constexpr int kExitUsage = 2;    // one line on err names the mistake

// args: the command line without the program name, UTF-8. Questions ("...(Yes/No)?")
// go to out and their answer is one line of in; an empty or closed in means No.
// Results go to out, failures to err. Opens the hive (hive::Open) before the first
// registry call and returns 1 when that fails.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace brindle::reg
