/*
 * Maps handle numbers to open keys. HKEY_CURRENT_USER is answered from root_, which is never in
 * the table. Nothing here locks: callers such as RegCloseKey hold the store's mutex.
 */
#include "platform/winreg/handles.h"


namespace brindle::winreg {

Handles& Handles::Instance() {
  static Handles* handles = new Handles();
  return *handles;
}

const OpenKey* Handles::Find(HKEY handle) const {
  return const_cast<Handles*>(this)->FindOpen(handle);
}

OpenKey* Handles::FindOpen(HKEY handle) {
  if (handle == HKEY_CURRENT_USER) return &root_;
  auto found = table_.find(reinterpret_cast<std::uintptr_t>(handle));
  return found != table_.end() ? &found->second : nullptr;
}

HKEY Handles::Add(const OpenKey& key) {
  std::uintptr_t value = next_;
  next_ += 4;
  table_.emplace(value, key);
  return reinterpret_cast<HKEY>(value);
}

bool Handles::Remove(HKEY handle) {
  return table_.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

void Handles::Clear() {
  table_.clear();
  // The root entry outlives a clear with its id and rights; only its read-ahead rows, which came
  // from the old hive, are dropped.
  root_.values = {};
  root_.subkeys = {};
}

void Handles::ForgetKeysAbove(std::int64_t last) {
  for (auto& [handle, key] : table_) {
    if (key.id > last) key.id = 0;  // no row has id 0
  }
}

}  // namespace brindle::winreg
