#include "platform/winreg/names.h"

namespace brindle::winreg {

const codepage::CodePage& NameCodePage() {
  // Our own copy, not the program's Current(): this library links the code page code
  // into itself, and reading it through Current() here would repeat its message.
  static const codepage::CodePage page = codepage::FromEnvironment();
  return page;
}

std::string Fold(std::string_view name) {
  static const codepage::CodePage& page = NameCodePage();
  return page.UpperUtf8(name);
}

bool SplitPath(const char* path, std::vector<std::string>* components) {
  components->clear();
  if (path == nullptr) return true;
  std::string_view rest(path);
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  if (rest.empty()) return path[0] == '\0';
  while (true) {
    std::size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    if (part.empty()) return false;
    components->emplace_back(part);
    if (cut == std::string_view::npos) return true;
    rest.remove_prefix(cut + 1);
  }
}

}  // namespace brindle::winreg
