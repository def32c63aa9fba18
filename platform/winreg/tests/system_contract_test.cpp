// The registry contract on the system's own registry (Windows, or Wine in the test run):
// each test starts from an empty test key under HKEY_CURRENT_USER and removes it after.
#include <string>
#include <vector>

#include "platform/winreg/tests/contract_suite.h"

namespace brindle::winreg::testing {
namespace {

// Deletes a key with everything below it; RegDeleteKey takes only keys without subkeys.
void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  // Room for names longer than the documented limit, in case the system took one.
  std::vector<std::string> children;
  char name[4096];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    children.emplace_back(name);
  }
  for (const std::string& child : children) DeleteTree(key, child);
  RegCloseKey(key);
  RegDeleteKeyA(parent, path.c_str());
}

struct SystemRegistry {
  static void SetUp() { DeleteTree(HKEY_CURRENT_USER, kTestRoot); }
  static void TearDown() { DeleteTree(HKEY_CURRENT_USER, kTestRoot); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(System, RegistryContract, SystemRegistry);

}  // namespace brindle::winreg::testing
