// The global backup settings: shown at every list build, stored as the user changes them.
#include <string>

#include "common/layout.h"
#include "common/registry.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {

void Form1::ShowGlobalBackup() {
  const std::string path = EntryPath(layout::kGlobalBackupKey);
  txtGBDir.SetText(ValueText(ReadKeyValue(path, std::string(layout::kGlobalDumpDirectory))));
  if (txtGBDir.Text().empty()) txtGBDir.SetText(std::string(layout::kDefaultGlobalDumpDirectory));

  // A new choice here stores both settings at once, as a user's choice would.
  const RegValue stored = ReadKeyValue(path, std::string(layout::kGlobalDumpMode));
  std::int32_t mode = 0;
  if (IsNothing(stored) || ValueNumber(stored, &mode)) {
    if (mode >= 0 && mode <= kLastGlobalDumpMode) comboGBType.SetListIndex(mode);
  }
}

void Form1::SaveGBData() {
  if (!bGBChanged) return;
  HKEY key = nullptr;
  DWORD disposition = 0;
  const std::string path = EntryPath(layout::kGlobalBackupKey);
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      layout::kKeyAccess, nullptr, &key, &disposition) == ERROR_SUCCESS) {
    SetValueEx(key, std::string(layout::kGlobalDumpDirectory), REG_SZ, txtGBDir.Text());
    SetValueEx(key, std::string(layout::kGlobalDumpMode), REG_DWORD, comboGBType.ListIndex());
    RegCloseKey(key);
  }
  bGBChanged = false;
}

void Form1::txtGBDir_Change() { bGBChanged = true; }
void Form1::txtGBDir_LostFocus() { SaveGBData(); }

void Form1::comboGBType_Click() {
  bGBChanged = true;
  SaveGBData();
}

}  // namespace brindle::manager
