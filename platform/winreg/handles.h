// The process's table of open key handles. A handle is a number that names an entry of
// this table, never a pointer: a closed or made-up handle is found missing instead of
// being followed.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/winreg/winreg.h"

namespace brindle::winreg {

struct OpenKey {
  std::int64_t id = 0;  // row of the key in the hive
  REGSAM access = 0;
};

class Handles {
 public:
  static Handles& Instance();

  // HKEY_CURRENT_USER resolves to the root with every right; other predefined keys,
  // null, closed and unknown handles to nothing.
  const OpenKey* Find(HKEY handle) const;
  HKEY Add(const OpenKey& key);
  bool Remove(HKEY handle);
  void Clear();
  // Handles to keys with an id above last now name no key (ERROR_KEY_DELETED): those
  // keys were made in a transaction that was rolled back, and their ids come again.
  void ForgetKeysAbove(std::int64_t last);

 private:
  Handles() = default;
  std::unordered_map<std::uintptr_t, OpenKey> table_;
  // Handles are never reused, so a stale copy of a closed handle stays invalid.
  std::uintptr_t next_ = 0x1000;
};

}  // namespace brindle::winreg
