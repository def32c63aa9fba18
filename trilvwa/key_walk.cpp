#include "trilvwa/key_walk.h"

#include <cstddef>
#include <deque>
#include <string>

#include "platform/winreg/key_tree.h"

namespace trilvwa {
namespace {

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
  // The partners of the keys on the way to the one visited, one for each depth.
  std::deque<Key> partners;
  return brindle::winreg::WalkKeyTree(
      parent, name, KEY_READ, [&](HKEY key, const std::string& keyName, std::size_t depth) {
        if (partner == Partner::kNone) return visit(key, nullptr);
        while (partners.size() > depth) partners.pop_back();
        const HKEY from = depth == 0 ? partnerParent : partners.back().get();
        Key& mine = partners.emplace_back();
        const LONG code =
            OpenPartner(partner, from, depth == 0 ? partnerName : keyName.c_str(), mine.out());
        if (code == ERROR_FILE_NOT_FOUND && partner == Partner::kExisting) {
          partners.pop_back();
          return brindle::winreg::kSkipSubtree;
        }
        if (code != ERROR_SUCCESS) return code;
        return visit(key, mine.get());
      });
}

}  // namespace trilvwa
