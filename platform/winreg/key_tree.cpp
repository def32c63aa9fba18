#include "platform/winreg/key_tree.h"

#include <deque>
#include <utility>

namespace brindle::winreg {
namespace {

// Names are read into a buffer that grows until one fits: key names have at most 255
// bytes in the hive, but the system counts characters, which may take more bytes.
constexpr DWORD kFirstNameBuffer = 256;
constexpr DWORD kMaxNameBuffer = 64u << 20;

LONG OpenChild(HKEY parent, const char* name, REGSAM access, ScopedKey* key) {
  return RegOpenKeyExA(parent, name, 0, access, key->out());
}

}  // namespace

LONG SubkeyName(HKEY key, DWORD index, std::string* name) {
  for (DWORD cap = kFirstNameBuffer;; cap *= 2) {
    name->assign(cap, '\0');
    const LONG status = RegEnumKeyA(key, index, name->data(), cap);
    if (status == ERROR_MORE_DATA && cap < kMaxNameBuffer) continue;
    if (status == ERROR_SUCCESS) {
      if (const std::size_t end = name->find('\0'); end != std::string::npos) name->resize(end);
    }
    return status;
  }
}

LONG WalkKeyTree(HKEY parent, const char* name, REGSAM access, const KeyTreeVisit& visit) {
  struct Level {
    ScopedKey key;
    DWORD next = 0;  // index of the next subkey to visit
  };
  std::deque<Level> levels;  // keeps each level where it is while levels come and go
  std::string current = name != nullptr ? name : "";
  // Opens a key as the next level and visits it; a key whose subkeys the visit passes
  // over is left again at once.
  auto enter = [&](HKEY from) {
    Level& level = levels.emplace_back();
    LONG code = OpenChild(from, current.c_str(), access, &level.key);
    if (code == ERROR_SUCCESS) code = visit(level.key.get(), current, levels.size() - 1);
    if (code != kSkipSubtree) return code;
    levels.pop_back();
    return ERROR_SUCCESS;
  };
  LONG code = enter(parent);
  while (code == ERROR_SUCCESS && !levels.empty()) {
    Level& top = levels.back();
    code = SubkeyName(top.key.get(), top.next, &current);
    if (code == ERROR_NO_MORE_ITEMS) {
      levels.pop_back();
      code = ERROR_SUCCESS;
      continue;
    }
    if (code != ERROR_SUCCESS) break;
    ++top.next;
    code = enter(top.key.get());
  }
  return code;
}

LONG DeleteKeyTree(HKEY parent, const char* name) {
  struct Doomed {
    ScopedKey key;
    std::string name;  // under the level before, or under the parent for the first
  };
  std::deque<Doomed> path;
  Doomed& first = path.emplace_back();
  first.name = name != nullptr ? name : "";
  LONG code = OpenChild(parent, first.name.c_str(), KEY_ALL_ACCESS, &first.key);
  std::string subkey;
  while (code == ERROR_SUCCESS && !path.empty()) {
    Doomed& top = path.back();
    // The first subkey, again and again: each one found is gone before the next look.
    code = SubkeyName(top.key.get(), 0, &subkey);
    if (code == ERROR_SUCCESS) {
      Doomed& child = path.emplace_back();
      child.name = std::move(subkey);
      code = OpenChild(top.key.get(), child.name.c_str(), KEY_ALL_ACCESS, &child.key);
      continue;
    }
    if (code != ERROR_NO_MORE_ITEMS) break;
    const std::string doomed = std::move(top.name);
    path.pop_back();
    code = RegDeleteKeyA(path.empty() ? parent : path.back().key.get(), doomed.c_str());
  }
  return code;
}

}  // namespace brindle::winreg
