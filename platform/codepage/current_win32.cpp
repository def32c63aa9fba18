// The process's code page on Windows: the system's ANSI code page, the one that the
// ANSI calls (the registry's among them) use for their bytes.

#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>

#include "platform/codepage/codepage.h"

namespace brindle::codepage {

CodePage FromEnvironment(std::string* error) {
  const UINT number = GetACP();
  if (number == 1252) return CodePage::Windows1252();
  std::string reason;
  if (auto page = CodePage::Load("CP" + std::to_string(number), &reason)) {
    return *std::move(page);
  }
  // A multi-byte system code page: the programs' 8-bit texts assume one byte a character.
  const std::string notice = "system code page: " + reason + "; using WINDOWS-1252";
  static std::atomic<bool> said{false};
  if (error != nullptr) {
    *error = notice;
  } else if (!said.exchange(true)) {
    std::cerr << notice << "\n";  // once per module
  }
  return CodePage::Windows1252();
}

const CodePage& Current() {
  static const CodePage page = FromEnvironment();
  return page;
}

}  // namespace brindle::codepage
