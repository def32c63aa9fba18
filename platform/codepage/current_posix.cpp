// The process's code page and the functions that use it.

#include <cctype>
#include <cstdlib>
#include <stdlib.h>
#include <iostream>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {
namespace {

bool IsWindows1252(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "WINDOWS-1252" || upper == "CP1252";
}

// Says why the code page fell back, once per process: every copy of this code in the
// process (a shared library links its own) and every child then finds the page in use
// named in the environment and has nothing to say.
void Announce(const std::string& reason) {
  std::cerr << reason << "\n";
  ::setenv("BRINDLE_CODEPAGE", "WINDOWS-1252", 1);
}

}  // namespace

CodePage FromEnvironment(std::string* error) {
  const char* name = std::getenv("BRINDLE_CODEPAGE");
  // glibc's table for Windows-1252 lacks the five C1 stand-ins; ours is the same
  // otherwise and needs no iconv.
  if (name == nullptr || *name == '\0' || IsWindows1252(name)) return CodePage::Windows1252();
  std::string reason;
  if (auto page = CodePage::Load(name, &reason)) return *std::move(page);
  const std::string notice = "BRINDLE_CODEPAGE: " + reason + "; using WINDOWS-1252";
  if (error != nullptr) {
    *error = notice;
  } else {
    Announce(notice);
  }
  return CodePage::Windows1252();
}

const CodePage& Current() {
  static const CodePage page = [] {
    std::string error;
    CodePage chosen = FromEnvironment(&error);
    if (!error.empty()) Announce(error);
    return chosen;
  }();
  return page;
}

}  // namespace brindle::codepage
