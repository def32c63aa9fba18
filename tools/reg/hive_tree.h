// Whole keys of HKEY_CURRENT_USER read and written through the ANSI registry calls:
// what query, delete, import and export share. Paths are below HKEY_CURRENT_USER in
// code-page bytes; "" is HKEY_CURRENT_USER itself. Statuses are Win32 error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winreg/winreg.h"
#include "tools/reg/regfile.h"

namespace brindle::reg {

struct Value {
  std::string name;
  DWORD type = 0;
  std::string data;
};

// An open key that closes itself. The root is used as it is and never closed.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey();
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  LONG Open(const std::string& path, REGSAM access);
  LONG Create(const std::string& path);  // with all access, creating missing keys
  // name (one key or a path) below an open key instead of HKEY_CURRENT_USER.
  LONG OpenBelow(HKEY parent, const std::string& name, REGSAM access);
  LONG CreateBelow(HKEY parent, const std::string& name);
  HKEY get() const { return key_; }

 private:
  void Close();
  HKEY key_ = nullptr;
  bool owned_ = false;
};

bool KeyExists(const std::string& path);
// True when two names (code-page bytes) name the same key or value, compared without
// regard to case as the hive compares them.
bool SameName(const std::string& a, const std::string& b);
// ERROR_FILE_NOT_FOUND when there is no such value.
LONG ReadValue(HKEY key, const std::string& name, Value* value);
// A value as ForEachValue shows it; the views are valid during the visit only.
struct ValueView {
  std::string_view name;
  DWORD type = 0;
  std::string_view data;
};
using ValueVisit = std::function<LONG(const ValueView& value)>;
// Calls visit for each value of key in creation order, read into buffers that it keeps
// from one value to the next, so that its memory is that of the largest value. A visit
// that returns other than ERROR_SUCCESS ends it with that status.
LONG ForEachValue(HKEY key, const ValueVisit& visit);
// Values in creation order, each holding only its own bytes.
LONG ReadValues(HKEY key, std::vector<Value>* values);
// Subkey names in the registry's (case-insensitive) order.
LONG ReadSubkeyNames(HKEY key, std::vector<std::string>* names);
// The key and everything below it, deepest keys first.
LONG DeleteTree(const std::string& path);

// Calls visit for the key at path and every key below it, in pre-order (a key before its
// subkeys, subkeys in the registry's order), with the key opened for reading, its path
// (as path spells it, then as the hive stores each name below) and its depth below path
// (0 for the key at path). A visit that returns
// other than ERROR_SUCCESS ends the walk with that status. Memory grows with the depth
// only, and each key is opened from its parent, so every key costs the same however deep
// it lies.
using KeyVisit =
    std::function<LONG(HKEY key, const std::string& path, std::size_t depth)>;
LONG WalkTree(const std::string& path, const KeyVisit& visit);

// The path with each key name spelt as the hive stores it, so that an export keeps the
// case of names that the user typed in another case. A name the hive does not hold as
// typed (up to case) stays as typed.
std::string StoredPath(const std::string& path);

// The key and its subtree as .reg operations: each key's kCreateKey, then its values.
LONG CollectTree(const std::string& path, std::vector<regfile::Operation>* ops);

// Creates keys by path, keeping the keys of the last path open: a path that shares its
// first components with the one before opens only the rest, so that the sections of a
// deep tree, each naming its whole path, cost one key each.
class KeyCursor {
 public:
  // *key stays valid until the next call or Forget.
  LONG Create(const std::string& path, HKEY* key);
  void Forget();

 private:
  struct Level {
    std::string name;
    OpenKey key;
  };
  std::deque<Level> levels_;
  OpenKey whole_;
};

// Carries out parsed operations in order. Deleting what is not there is no fault, as in
// the registry editor. On failure *failed is the operation that the registry refused.
LONG Apply(const std::vector<regfile::Operation>& ops, const regfile::Operation** failed);

}  // namespace brindle::reg
