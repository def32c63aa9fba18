// Whole key trees through the registry calls: walking one and deleting one, without
// recursion. Memory grows with the depth of the tree only, and every key is opened from
// its parent's handle, so that each key costs the same however deep it lies. Built on
// the calls of winreg.h alone, so it works alike over the hive and the system's registry.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/winreg/winreg.h"

#ifndef _WIN32
// Exported from the registry library, whose other symbols stay inside.
#pragma GCC visibility push(default)
#endif

namespace brindle::winreg {

// A key handle closed at the end of its scope.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Close(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* out() { return &handle_; }
  HKEY get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr) RegCloseKey(handle_);
    handle_ = nullptr;
  }

 private:
  HKEY handle_ = nullptr;
};

// Returned by a visit to pass over the subkeys of the key it was given; the walk goes on
// with the key's next sibling. Not a registry error code.
inline constexpr LONG kSkipSubtree = -2;

// One key of a walk: its handle, open for the walk's rights until the walk leaves the
// key's subtree; the name it was opened by (below its parent; for the first key the name
// the walk was given, "" for null); its depth below the first key (0 for that one).
using KeyTreeVisit = std::function<LONG(HKEY key, const std::string& name, std::size_t depth)>;

// Visits parent\name and every key below it in pre-order (a key before its subkeys,
// subkeys in the registry's order), each opened with `access`. visit returns
// ERROR_SUCCESS to go on, kSkipSubtree to leave out the key's subkeys; any other code
// ends the walk and is returned. The tree must not change during the walk, other than
// below a key passed over. Errors of the registry calls are returned as they come.
LONG WalkKeyTree(HKEY parent, const char* name, REGSAM access, const KeyTreeVisit& visit);

// Deletes parent\name with everything below it, deepest keys first. On an error the keys
// deleted so far stay deleted.
LONG DeleteKeyTree(HKEY parent, const char* name);

// The name of key's subkey at index, in the registry's order, however long it is;
// ERROR_NO_MORE_ITEMS past the last one.
LONG SubkeyName(HKEY key, DWORD index, std::string* name);

}  // namespace brindle::winreg

#ifndef _WIN32
#pragma GCC visibility pop
#endif
