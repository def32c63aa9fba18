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

Result<CodePage> EnvironmentPage() {
  const char* name = std::getenv("BRINDLE_CODEPAGE");
  // glibc's table for Windows-1252 lacks the five C1 stand-ins; ours is the same
  // otherwise and needs no iconv.
  if (name == nullptr || *name == '\0' || IsWindows1252(name)) return CodePage::Windows1252();
  Result<CodePage> page = CodePage::Load(name);
  if (page.ok()) return page;
  return Status::Error("BRINDLE_CODEPAGE: " + page.message() + "; using WINDOWS-1252");
}

CodePage FromEnvironment() {
  Result<CodePage> page = EnvironmentPage();
  if (page.ok()) return std::move(*page);
  Announce(page.message());
  return CodePage::Windows1252();
}

const CodePage& Current() {
  static const CodePage page = FromEnvironment();
  return page;
}

}  // namespace brindle::codepage
