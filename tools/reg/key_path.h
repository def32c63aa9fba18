// A key as the user writes it on the command line.
#pragma once

#include <string>
#include <string_view>

namespace brindle::reg {

struct KeyPath {
  std::string display;  // "HKEY_CURRENT_USER\..." in UTF-8, for output and questions
  std::string path;     // below HKEY_CURRENT_USER, code-page bytes; empty for the root
};

// "HKCU\a\b" or "HKEY_CURRENT_USER\a\b" (root in any case, one trailing '\' allowed).
// On failure returns false with *error set to the line to print.
bool ParseKeyPath(std::string_view arg, KeyPath* key, std::string* error);

// A value name given on the command line, as code-page bytes.
bool ParseValueName(std::string_view arg, std::string* name, std::string* error);

}  // namespace brindle::reg
