#include "platform/winreg/names.h"

namespace brindle::winreg {

std::string Fold(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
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
