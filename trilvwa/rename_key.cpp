// Moving a registry key, with its values and its subkeys, to a new name.
#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/codepage/codepage.h"
#include "trilvwa/trilvwa.h"

namespace {

// A subkey path as the registry compares it: letters folded, at most one trailing '\'
// dropped, since the registry accepts one.
std::string FoldedPath(const char* name) {
  std::string path = name != nullptr ? name : "";
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // The hive ignores the case of every letter of the code page, so the same names must
  // meet here as they would there.
  return brindle::codepage::Current().UpperUtf8(path);
}

// True when dst under the same parent is the key src or lies inside it. Moving a key
// into itself would never end: each moved subkey would reappear under the source.
bool LiesWithin(const char* src, const char* dst) {
  const std::string source = FoldedPath(src);
  const std::string dest = FoldedPath(dst);
  if (source.empty()) return true;
  return dest == source || dest.rfind(source + "\\", 0) == 0;
}

class Key {
 public:
  Key() = default;
  ~Key() { Close(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &handle_; }
  HKEY get() const { return handle_; }
  HKEY Release() {
    HKEY handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Close() {
    if (handle_ != nullptr) RegCloseKey(handle_);
    handle_ = nullptr;
  }

 private:
  HKEY handle_ = nullptr;
};

struct KeyInfo {
  DWORD subkeys = 0;
  DWORD longestSubkey = 0;
  DWORD values = 0;
  DWORD longestValueName = 0;
  DWORD longestValueData = 0;
};

LONG QueryInfo(HKEY key, KeyInfo* info) {
  return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &info->subkeys, &info->longestSubkey,
                         nullptr, &info->values, &info->longestValueName,
                         &info->longestValueData, nullptr, nullptr);
}

LONG MoveKey(HKEY hSrcParent, const char* pszSrcName, HKEY hDstParent, const char* pszDstName);

// Subkeys go from the highest index down, so that the indices still to come stay valid
// while each moved subkey leaves the source.
LONG MoveSubkeys(HKEY source, HKEY dest, const KeyInfo& info) {
  std::vector<char> name(info.longestSubkey + 1);
  for (DWORD i = info.subkeys; i-- > 0;) {
    LONG code = RegEnumKeyA(source, i, name.data(), static_cast<DWORD>(name.size()));
    if (code == ERROR_NO_MORE_ITEMS) continue;
    if (code != ERROR_SUCCESS) return code;
    code = MoveKey(source, name.data(), dest, name.data());
    if (code != ERROR_SUCCESS && code != ERROR_NO_MORE_ITEMS) return code;
  }
  return ERROR_SUCCESS;
}

LONG MoveValues(HKEY source, HKEY dest, const KeyInfo& info) {
  std::vector<char> name(info.longestValueName + 1);
  // One byte more than needed, so that a key whose values are all empty still has a
  // buffer to point at.
  std::vector<BYTE> data(info.longestValueData + 1);
  for (DWORD i = info.values; i-- > 0;) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = info.longestValueData;
    DWORD type = 0;
    LONG code = RegEnumValueA(source, i, name.data(), &nameSize, nullptr, &type, data.data(),
                             &dataSize);
    if (code != ERROR_SUCCESS) return code;
    code = RegSetValueExA(dest, name.data(), 0, type, data.data(), dataSize);
    if (code != ERROR_SUCCESS) return code;
    code = RegDeleteValueA(source, name.data());
    if (code != ERROR_SUCCESS) return code;
  }
  return ERROR_SUCCESS;
}

// The move itself. Only the outermost call needs the check that the destination does not
// lie within the source: a subkey's destination lies within its source only when the
// outer destination lies within the outer source.
LONG MoveKey(HKEY hSrcParent, const char* pszSrcName, HKEY hDstParent, const char* pszDstName) {
  LONG code;
  {
    Key source;
    code = RegOpenKeyA(hSrcParent, pszSrcName, source.out());
    if (code != ERROR_SUCCESS) return code;
    Key dest;
    code = RegCreateKeyA(hDstParent, pszDstName, dest.out());
    if (code != ERROR_SUCCESS) return code;

    KeyInfo info;
    code = QueryInfo(source.get(), &info);
    if (code != ERROR_SUCCESS) return code;
    code = MoveSubkeys(source.get(), dest.get(), info);
    if (code == ERROR_SUCCESS) {
      KeyInfo left;
      code = QueryInfo(source.get(), &left);
      if (code == ERROR_SUCCESS && left.subkeys != 0) return ERROR_REGISTRY_CORRUPT;
    }
    if (code == ERROR_SUCCESS) code = MoveValues(source.get(), dest.get(), info);
  }  // both keys closed here
  if (code != ERROR_SUCCESS) return code;
  return RegDeleteKeyA(hSrcParent, pszSrcName);
}

// True in *found when the probe value is in key or in any key below it.
LONG HoldsProbe(HKEY key, const std::string& probe, bool* found) {
  if (RegQueryValueExA(key, probe.c_str(), nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS) {
    *found = true;
    return ERROR_SUCCESS;
  }
  KeyInfo info;
  LONG code = QueryInfo(key, &info);
  std::vector<char> name(info.longestSubkey + 1);
  for (DWORD i = 0; code == ERROR_SUCCESS && !*found && i < info.subkeys; ++i) {
    code = RegEnumKeyA(key, i, name.data(), static_cast<DWORD>(name.size()));
    if (code != ERROR_SUCCESS) break;
    Key sub;
    code = RegOpenKeyExA(key, name.data(), 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
                         sub.out());
    if (code == ERROR_SUCCESS) code = HoldsProbe(sub.get(), probe, found);
  }
  return code == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : code;
}

// Whether pszDstName under hDstParent is the open key source or would lie inside it,
// for parent handles that differ and so cannot be compared by name: they may stand for
// the same key, or for one inside the source. The destination lies within the source
// exactly when the deepest of its keys that exists already does; a value of a name
// nobody else uses, set there for the length of the check, shows whether the source's
// tree holds that key.
LONG DestinationWithin(HKEY source, HKEY hDstParent, const char* pszDstName, bool* within) {
  *within = false;
  Key deepest;
  LONG code = RegOpenKeyExA(hDstParent, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            deepest.out());
  if (code != ERROR_SUCCESS) return code;
  const std::string path = pszDstName != nullptr ? pszDstName : "";
  // Each leading part of the path in turn, one level more each time.
  for (std::size_t end = 0; end < path.size(); ++end) {
    end = path.find('\\', end);
    if (end == std::string::npos) end = path.size();
    Key next;
    if (RegOpenKeyExA(hDstParent, path.substr(0, end).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, next.out()) != ERROR_SUCCESS) {
      break;
    }
    deepest.Close();
    *deepest.out() = next.Release();
  }

#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  // Unique among the callers of this moment: their processes and their stacks differ.
  std::string probe = "TrilVwA move check " + std::to_string(process) + " " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(&process));
  const BYTE mark = 0;
  code = RegSetValueExA(deepest.get(), probe.c_str(), 0, REG_BINARY, &mark, 1);
  if (code != ERROR_SUCCESS) return code;
  code = HoldsProbe(source, probe, within);
  const LONG removed = RegDeleteValueA(deepest.get(), probe.c_str());
  return code != ERROR_SUCCESS ? code : removed;
}

}  // namespace

TRILVWA_API LONG TRILVWA_CALL RegRenameKey(HKEY hSrcParent, const char* pszSrcName,
                                           HKEY hDstParent, const char* pszDstName) {
  if (hSrcParent == hDstParent) {
    if (LiesWithin(pszSrcName, pszDstName)) return ERROR_INVALID_PARAMETER;
  } else {
    Key source;
    LONG code = RegOpenKeyA(hSrcParent, pszSrcName, source.out());
    if (code != ERROR_SUCCESS) return code;
    bool within = false;
    code = DestinationWithin(source.get(), hDstParent, pszDstName, &within);
    if (code != ERROR_SUCCESS) return code;
    if (within) return ERROR_INVALID_PARAMETER;
  }
  return MoveKey(hSrcParent, pszSrcName, hDstParent, pszDstName);
}
