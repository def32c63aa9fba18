// A key as the user writes it on the command line.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace brindle::reg {

struct KeyPath {
  std::string display;  // "HKEY_CURRENT_USER\..." in UTF-8, for output and questions
  std::string path;     // below HKEY_CURRENT_USER, code-page bytes; empty for the root
};

// "HKCU\a\b" or "HKEY_CURRENT_USER\a\b" (root in any case, one trailing '\' allowed).
// A failure's message is the line to print.
Result<KeyPath> ParseKeyPath(std::string_view arg);

// A value name given on the command line, as code-page bytes.
Result<std::string> ParseValueName(std::string_view arg);

}  // namespace brindle::reg
