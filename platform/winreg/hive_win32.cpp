// On Windows the registry is the system's own: there is no hive file to find or check.
// Tests get a private part of it (UsePrivateForTesting).
#include "platform/winreg/hive.h"

#include <string>
#include <vector>

#include "platform/winreg/winreg.h"

namespace brindle::hive {
namespace {

constexpr char kTestsKey[] = "Software\\Brindle tests";

// The private key that HKEY_CURRENT_USER stands for, below the user's own; empty when
// there is none.
std::string gPrivatePath;
HKEY gPrivateKey = nullptr;

// The key at path below parent and everything under it, deepest keys first.
void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> subkeys;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    subkeys.emplace_back(name, size);
  }
  for (const std::string& subkey : subkeys) DeleteTree(key, subkey);
  RegCloseKey(key);
  RegDeleteKeyA(parent, path.c_str());
}

}  // namespace

std::string Path() { return {}; }

Status Open() { return {}; }

Status InTransaction(const std::function<Status()>& fn) { return fn(); }

bool Transactional() { return false; }

Status InReadTransaction(const std::function<Status()>& fn) { return fn(); }

Status InOneTransaction(const std::function<Status()>& fn) { return fn(); }

void SetWriteCheckForTesting(WriteCheck /*check*/) {}

void Reset() {
  if (gPrivateKey == nullptr) return;
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(gPrivateKey);
  gPrivateKey = nullptr;
  DeleteTree(HKEY_CURRENT_USER, gPrivatePath);
  gPrivatePath.clear();
}

Status UsePrivateForTesting(const std::string& /*dir*/) {
  Reset();
  // One key per process and call: suites that run at once share the user's registry.
  static unsigned serial = 0;
  const std::string path = std::string(kTestsKey) + "\\" +
                           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  DeleteTree(HKEY_CURRENT_USER, path);  // left by an earlier process of the same id
  HKEY key = nullptr;
  DWORD disposition = 0;
  LONG code = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition);
  if (code != ERROR_SUCCESS) {
    return Status::Error("cannot create HKCU\\" + path + ": error " + std::to_string(code));
  }
  code = RegOverridePredefKey(HKEY_CURRENT_USER, key);
  if (code != ERROR_SUCCESS) {
    RegCloseKey(key);
    DeleteTree(HKEY_CURRENT_USER, path);
    return Status::Error("cannot map HKEY_CURRENT_USER to HKCU\\" + path + ": error " +
                         std::to_string(code));
  }
  gPrivateKey = key;
  gPrivatePath = path;
  return {};
}

}  // namespace brindle::hive
