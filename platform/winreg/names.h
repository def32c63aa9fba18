// How the hive compares and splits key and value names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/codepage.h"

namespace brindle::winreg {

// The longest key name component the system accepts, in bytes.
constexpr std::size_t kMaxKeyNameLength = 255;

// The code page that names are read in: the process's, chosen as codepage::Current()
// chooses it but without a message; a fallback is the program's to report, through
// its own Current().
const codepage::CodePage& NameCodePage();

// Names compare without regard to case through their folded form: the name decoded in
// the process's code page with every letter in capitals, as UTF-8
// (NameCodePage().UpperUtf8). "caf\xE9" and "CAF\xC9" are one name in
// Windows-1252. Capitals are what the system folds to, so that names with the bytes
// between 'Z' and 'a' ('[', '_', ...) sort where it sorts them; UTF-8 orders bytewise as
// Unicode does, so letters beyond ASCII sort by their character, not their byte.
std::string Fold(std::string_view name);

// Splits a subkey path at '\'. A null or empty path gives no components (the key itself);
// one trailing '\' is allowed. False for an empty component elsewhere ("a\\b", "\a").
bool SplitPath(const char* path, std::vector<std::string>* components);

}  // namespace brindle::winreg
