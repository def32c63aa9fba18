// Moving a registry key, with its values and its subkeys, to a new name.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/key_tree.h"
#include "trilvwa/key_walk.h"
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

using trilvwa::Key;

// True when dst under the same parent is the key src or lies inside it. Moving a key
// into itself would never end: each moved subkey would reappear under the source.
bool LiesWithin(const char* src, const char* dst) {
  const std::string source = FoldedPath(src);
  const std::string dest = FoldedPath(dst);
  if (source.empty()) return true;
  return dest == source || dest.rfind(source + "\\", 0) == 0;
}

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

// Values in their order, so that the copy lists them as the source did.
LONG CopyValues(HKEY source, HKEY dest) {
  KeyInfo info;
  LONG code = QueryInfo(source, &info);
  if (code != ERROR_SUCCESS) return code;
  std::vector<char> name(info.longestValueName + 1);
  // One byte more than needed, so that a key whose values are all empty still has a
  // buffer to point at.
  std::vector<BYTE> data(info.longestValueData + 1);
  for (DWORD i = 0; i < info.values; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = info.longestValueData;
    DWORD type = 0;
    code = RegEnumValueA(source, i, name.data(), &nameSize, nullptr, &type, data.data(),
                         &dataSize);
    if (code != ERROR_SUCCESS) return code;
    code = RegSetValueExA(dest, name.data(), 0, type, data.data(), dataSize);
    if (code != ERROR_SUCCESS) return code;
  }
  return ERROR_SUCCESS;
}

bool HoldsValue(HKEY key, const std::string& name) {
  return RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

// A value of a name nobody else uses, set on one key for the length of a check, which
// shows whether another handle or path reaches the same key.
class Probe {
 public:
  explicit Probe(HKEY key) : key_(key) {
    const unsigned long process = brindle::process::CurrentId();
    // Unique among the callers of this moment: their processes and their stacks differ.
    name_ = "TrilVwA move check " + std::to_string(process) + " " +
            std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const BYTE mark = 0;
    status_ = RegSetValueExA(key_, name_.c_str(), 0, REG_BINARY, &mark, 1);
  }
  ~Probe() {
    if (status_ == ERROR_SUCCESS) RegDeleteValueA(key_, name_.c_str());
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  LONG status() const { return status_; }
  const std::string& name() const { return name_; }

 private:
  HKEY key_;
  std::string name_;
  LONG status_;
};

// Whether pszDstName under hDstParent is the open key source or would lie inside it,
// for parent handles that differ and so cannot be compared by name: they may stand for
// the same key, or for one inside the source. The destination lies within the source
// exactly when the deepest of its keys that exists already does, which then holds a
// probe that the source's tree shows.
LONG DestinationWithin(HKEY source, HKEY hDstParent, const char* pszDstName, bool* within) {
  *within = false;
  Key deepest;
  LONG code = trilvwa::OpenOwnKey(hDstParent, nullptr, deepest.out());
  if (code != ERROR_SUCCESS) return code;
  const std::string path = pszDstName != nullptr ? pszDstName : "";
  // One level more each time, each opened from the one before.
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    Key next;
    if (end == start ||
        RegOpenKeyA(deepest.get(), path.substr(start, end - start).c_str(), next.out()) !=
            ERROR_SUCCESS) {
      break;
    }
    std::swap(*deepest.out(), *next.out());
    start = end + 1;
  }
  Probe probe(deepest.get());
  if (probe.status() != ERROR_SUCCESS) return probe.status();
  code = trilvwa::WalkTree(source, nullptr, nullptr, nullptr, trilvwa::Partner::kNone,
                           [&](HKEY key, HKEY) {
                             return HoldsValue(key, probe.name()) ? trilvwa::kWalkStopped
                                                                  : ERROR_SUCCESS;
                           });
  *within = code == trilvwa::kWalkStopped;
  return *within ? ERROR_SUCCESS : code;
}

// Whether the copy of some key of the source tree would be the source key itself, as
// when P\Q with a subkey Q moves onto P: the copy of P\Q\Q would land on P\Q and be
// deleted with it. Only the keys that the destination already has are looked at.
LONG CopyLandsInSource(HKEY source, HKEY hDstParent, const char* pszDstName, bool* lands) {
  *lands = false;
  Probe probe(source);
  if (probe.status() != ERROR_SUCCESS) return probe.status();
  LONG code = trilvwa::WalkTree(source, nullptr, hDstParent, pszDstName,
                                trilvwa::Partner::kExisting, [&](HKEY, HKEY copy) {
                                  return HoldsValue(copy, probe.name()) ? trilvwa::kWalkStopped
                                                                        : ERROR_SUCCESS;
                                });
  *lands = code == trilvwa::kWalkStopped;
  return *lands ? ERROR_SUCCESS : code;
}

LONG MoveKey(HKEY hSrcParent, const char* pszSrcName, HKEY hDstParent,
             const char* pszDstName) {
  if (hSrcParent == hDstParent && LiesWithin(pszSrcName, pszDstName)) {
    return ERROR_INVALID_PARAMETER;
  }
  {
    Key source;
    LONG code = trilvwa::OpenOwnKey(hSrcParent, pszSrcName, source.out());
    if (code != ERROR_SUCCESS) return code;
    bool refused = false;
    if (hSrcParent != hDstParent) {
      code = DestinationWithin(source.get(), hDstParent, pszDstName, &refused);
    }
    if (code == ERROR_SUCCESS && !refused) {
      code = CopyLandsInSource(source.get(), hDstParent, pszDstName, &refused);
    }
    if (code != ERROR_SUCCESS) return code;
    if (refused) return ERROR_INVALID_PARAMETER;
  }
  const LONG code = trilvwa::WalkTree(hSrcParent, pszSrcName, hDstParent, pszDstName,
                                      trilvwa::Partner::kCreated, CopyValues);
  if (code != ERROR_SUCCESS) return code;
  return brindle::winreg::DeleteKeyTree(hSrcParent, pszSrcName);
}

}  // namespace

// The whole tree is copied first and the source deleted only once the copy is complete:
// a failure, or the end of the process, half way leaves the source as it was. Where the
// registry has transactions (the hive) the move is one of them, so that a failure leaves
// nothing of it at all.
TRILVWA_API LONG TRILVWA_CALL RegRenameKey(HKEY hSrcParent, const char* pszSrcName,
                                           HKEY hDstParent, const char* pszDstName) {
  LONG code = ERROR_SUCCESS;
  const brindle::Status done = brindle::hive::InOneTransaction([&] {
    code = MoveKey(hSrcParent, pszSrcName, hDstParent, pszDstName);
    return code == ERROR_SUCCESS ? brindle::Status()
                                 : brindle::Status::Error("the key was not renamed");
  });
  if (!done.ok() && code == ERROR_SUCCESS) return ERROR_REGISTRY_IO_FAILED;  // the commit failed
  return code;
}
