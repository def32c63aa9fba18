// The process's code page on Windows: the system's ANSI code page, the one that the
// ANSI calls (the registry's among them) use for their bytes.

#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {

Result<CodePage> EnvironmentPage() {
  const UINT number = GetACP();
  if (number == 1252) return CodePage::Windows1252();
  Result<CodePage> page = CodePage::Load("CP" + std::to_string(number));
  if (page.ok()) return page;
  // A multi-byte system code page: the programs' 8-bit texts assume one byte a character.
  return Status::Error("system code page: " + page.message() + "; using WINDOWS-1252");
}

CodePage FromEnvironment() {
  Result<CodePage> page = EnvironmentPage();
  if (page.ok()) return std::move(*page);
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::cerr << page.message() << "\n";  // once per module
  return CodePage::Windows1252();
}

const CodePage& Current() {
  static const CodePage page = FromEnvironment();
  return page;
}

}  // namespace brindle::codepage
