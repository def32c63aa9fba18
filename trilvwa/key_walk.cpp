#include "trilvwa/key_walk.h"

#include <deque>
#include <string>

namespace trilvwa {
namespace {

// Key names have at most 255 characters.
constexpr DWORD kNameBuffer = 256;

struct Level {
  Key key;
  Key partner;
  DWORD next = 0;  // index of the next subkey to visit
};

struct Doomed {
  Key key;
  std::string name;  // under the level before, or under the parent for the first
};

bool IsEmpty(const char* name) { return name == nullptr || *name == '\0'; }

LONG OpenPartner(Partner partner, HKEY parent, const char* name, HKEY* out) {
  if (partner == Partner::kCreated && !IsEmpty(name)) return RegCreateKeyA(parent, name, out);
  return OpenOwnKey(parent, name, out);
}

}  // namespace

LONG OpenOwnKey(HKEY parent, const char* name, HKEY* out) {
  if (IsEmpty(name)) return RegOpenKeyExA(parent, "", 0, KEY_ALL_ACCESS, out);
  return RegOpenKeyA(parent, name, out);
}

LONG WalkTree(HKEY parent, const char* name, HKEY partnerParent, const char* partnerName,
              Partner partner, const std::function<LONG(HKEY key, HKEY partner)>& visit) {
  std::deque<Level> levels;  // keeps each level where it is while levels come and go
  // Opens a key and its partner as the next level and visits them.
  auto enter = [&](HKEY from, const char* key, HKEY partnerFrom, const char* partnerKey,
                   LONG* code) {
    Level& level = levels.emplace_back();
    *code = OpenOwnKey(from, key, level.key.out());
    if (*code == ERROR_SUCCESS && partner != Partner::kNone) {
      *code = OpenPartner(partner, partnerFrom, partnerKey, level.partner.out());
      if (*code == ERROR_FILE_NOT_FOUND && partner == Partner::kExisting) {
        levels.pop_back();
        *code = ERROR_SUCCESS;
        return;
      }
    }
    if (*code == ERROR_SUCCESS) *code = visit(level.key.get(), level.partner.get());
  };
  LONG code = ERROR_SUCCESS;
  enter(parent, name, partnerParent, partnerName, &code);
  char subkey[kNameBuffer];
  while (code == ERROR_SUCCESS && !levels.empty()) {
    Level& top = levels.back();
    code = RegEnumKeyA(top.key.get(), top.next, subkey, kNameBuffer);
    if (code == ERROR_NO_MORE_ITEMS) {
      levels.pop_back();
      code = ERROR_SUCCESS;
      continue;
    }
    if (code != ERROR_SUCCESS) break;
    ++top.next;
    enter(top.key.get(), subkey, top.partner.get(), subkey, &code);
  }
  return code;
}

LONG DeleteTree(HKEY parent, const char* name) {
  std::deque<Doomed> path;
  Doomed& first = path.emplace_back();
  first.name = name != nullptr ? name : "";
  LONG code = OpenOwnKey(parent, first.name.c_str(), first.key.out());
  char subkey[kNameBuffer];
  while (code == ERROR_SUCCESS && !path.empty()) {
    Doomed& top = path.back();
    // The first subkey, again and again: each one found is gone before the next look.
    code = RegEnumKeyA(top.key.get(), 0, subkey, kNameBuffer);
    if (code == ERROR_SUCCESS) {
      Doomed& child = path.emplace_back();
      child.name = subkey;
      code = RegOpenKeyA(top.key.get(), subkey, child.key.out());
      continue;
    }
    if (code != ERROR_NO_MORE_ITEMS) break;
    const std::string doomed = std::move(top.name);
    path.pop_back();
    code = RegDeleteKeyA(path.empty() ? parent : path.back().key.get(), doomed.c_str());
  }
  return code;
}

}  // namespace trilvwa
