// Moving a registry key, with its values and its subkeys, to a new name.
#include <string>
#include <vector>

#include "trilvwa/trilvwa.h"

namespace {

// A subkey path as the registry compares it: letters folded, at most one trailing '\'
// dropped, since the registry accepts one.
std::string FoldedPath(const char* name) {
  std::string path = name != nullptr ? name : "";
  if (!path.empty() && path.back() == '\\') path.pop_back();
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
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

// Subkeys go from the highest index down, so that the indices still to come stay valid
// while each moved subkey leaves the source.
LONG MoveSubkeys(HKEY source, HKEY dest, const KeyInfo& info) {
  std::vector<char> name(info.longestSubkey + 1);
  for (DWORD i = info.subkeys; i-- > 0;) {
    LONG code = RegEnumKeyA(source, i, name.data(), static_cast<DWORD>(name.size()));
    if (code == ERROR_NO_MORE_ITEMS) continue;
    if (code != ERROR_SUCCESS) return code;
    code = RegRenameKey(source, name.data(), dest, name.data());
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

}  // namespace

TRILVWA_API LONG TRILVWA_CALL RegRenameKey(HKEY hSrcParent, const char* pszSrcName,
                                           HKEY hDstParent, const char* pszDstName) {
  if (hSrcParent == hDstParent && LiesWithin(pszSrcName, pszDstName)) {
    return ERROR_INVALID_PARAMETER;
  }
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
