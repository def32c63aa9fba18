// Whole keys of HKEY_CURRENT_USER read and written through the ANSI registry calls:
// what query, delete, import and export share. Paths are below HKEY_CURRENT_USER in
// code-page bytes; "" is HKEY_CURRENT_USER itself. Statuses are Win32 error codes.
#pragma once

#include <cstdint>
#include <string>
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
// Values in creation order.
LONG ReadValues(HKEY key, std::vector<Value>* values);
// Subkey names in the registry's (case-insensitive) order.
LONG ReadSubkeyNames(HKEY key, std::vector<std::string>* names);
// The key and everything below it.
LONG DeleteTree(const std::string& path);

// The path with each key name spelt as the hive stores it, so that an export keeps the
// case of names that the user typed in another case. A name the hive does not hold as
// typed (up to case) stays as typed.
std::string StoredPath(const std::string& path);

// The key and its subtree as .reg operations: each key's kCreateKey, then its values.
LONG CollectTree(const std::string& path, std::vector<regfile::Operation>* ops);

// Carries out parsed operations in order. Deleting what is not there is no fault, as in
// the registry editor. On failure *failed is the operation that the registry refused.
LONG Apply(const std::vector<regfile::Operation>& ops, const regfile::Operation** failed);

}  // namespace brindle::reg
