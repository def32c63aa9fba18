// How the hive compares and splits key and value names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::winreg {

// The longest key name component the system accepts, in bytes.
constexpr std::size_t kMaxKeyNameLength = 255;

// Names compare without regard to case by folding the bytes a-z to A-Z and leaving every
// other byte as it is. Letters of the code page beyond ASCII therefore compare by their
// exact bytes. Upper case is what the system folds to, so that names with the bytes
// between 'Z' and 'a' ('[', '_', ...) sort where it sorts them.
std::string Fold(std::string_view name);

// Splits a subkey path at '\'. A null or empty path gives no components (the key itself);
// one trailing '\' is allowed. False for an empty component elsewhere ("a\\b", "\a").
bool SplitPath(const char* path, std::vector<std::string>* components);

}  // namespace brindle::winreg
