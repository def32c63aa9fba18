#include "test_support/case_name.h"

namespace brindle::test_support {
namespace {

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string CaseName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A minus sign before a number is a word of its own: "-1" names another case than "1".
    const bool minus = c == '-' && i + 1 < text.size() && text[i + 1] >= '0' &&
                       text[i + 1] <= '9' && (i == 0 || !IsWordCharacter(text[i - 1]));
    if (!minus && !IsWordCharacter(c)) {
      gap = !name.empty();
      continue;
    }
    if (gap || (minus && !name.empty())) name += '_';
    gap = false;
    name += minus ? std::string("minus_") : std::string(1, c);
  }
  return name.empty() ? "unnamed" : name;
}

}  // namespace brindle::test_support
