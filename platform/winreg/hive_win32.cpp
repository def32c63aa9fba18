// On Windows the registry is the system's own: there is no hive file to find or check.
// Tests get a private part of it (UsePrivateForTesting).
#include "platform/winreg/hive.h"

#include <string>

#include "platform/winreg/key_tree.h"
#include "platform/winreg/winreg.h"

namespace brindle::hive {
namespace {

constexpr char kTestsKey[] = "Software\\Brindle tests";

// The private key that HKEY_CURRENT_USER stands for, below the user's own; empty when
// there is none.
std::string gPrivatePath;
HKEY gPrivateKey = nullptr;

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
  winreg::DeleteKeyTree(HKEY_CURRENT_USER, gPrivatePath.c_str());
  gPrivatePath.clear();
}

Status UsePrivateForTesting(const std::string& /*dir*/) {
  Reset();
  // One key per process and call: suites that run at once share the user's registry.
  static unsigned serial = 0;
  const std::string path = std::string(kTestsKey) + "\\" +
                           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  // One left by an earlier process of the same id.
  winreg::DeleteKeyTree(HKEY_CURRENT_USER, path.c_str());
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
    winreg::DeleteKeyTree(HKEY_CURRENT_USER, path.c_str());
    return Status::Error("cannot map HKEY_CURRENT_USER to HKCU\\" + path + ": error " +
                         std::to_string(code));
  }
  gPrivateKey = key;
  gPrivatePath = path;
  return {};
}

}  // namespace brindle::hive
