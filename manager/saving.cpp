// The Update button: writes the editor's fields into the entry's key.
#include <string>

#include "common/layout.h"
#include "common/registry.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/winreg/winreg.h"

#ifndef BRINDLE_CONTACT
#error "BRINDLE_CONTACT names the address that ends the internal-error messages"
#endif

namespace brindle::manager {
namespace {

constexpr std::int32_t kTypeText = REG_SZ;
constexpr std::int32_t kTypeNumber = REG_DWORD;

}  // namespace

void Form1::ProgramBug(int number) {
  MsgBox("Program bug " + std::to_string(number) + std::string(texts::kProgramBugTail) + " " +
         BRINDLE_CONTACT);
}

void Form1::btnUpdate_Click() {
  if (!bDataChanged) {
    ProgramBug(12);
    return;
  }
  if (sCurrentKey.compare(0, layout::kApplicationPrefix.size(), layout::kApplicationPrefix) != 0) {
    ProgramBug(13);
    return;
  }

  // Everything that could stop the save is checked before the first write, so a save
  // stores all values or none.
  std::int32_t creator = 0;
  if (!PackCreator(txtData[kFieldCreator].Text(), &creator)) {
    MsgBox(std::string(texts::kCreatorNeedsFour));
    return;
  }
  std::int32_t backups = 0;
  const bool backupsWhole = WholeNumber(txtData[kFieldBackups].Text(), &backups);
  if (!backupsWhole && NamesBrindleConduit(txtData[kFieldConduit].Text())) {
    MsgBox(std::string(texts::kBackupsNotWhole));
    return;
  }

  const std::string path = EntryPath(sCurrentKey);
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, layout::kKeyAccess, &key);
  if (opened != ERROR_SUCCESS) {
    if (opened != ERROR_FILE_NOT_FOUND) {
      ProgramBug(14);
      return;
    }
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        layout::kKeyAccess, nullptr, &created, &disposition) == ERROR_SUCCESS) {
      RegCloseKey(created);
    }
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, layout::kKeyAccess, &key) !=
        ERROR_SUCCESS) {
      ProgramBug(15);
      return;
    }
  }

  const auto text = [key](std::string_view name, const std::string& value) {
    SetValueEx(key, std::string(name), kTypeText, value);
  };
  const auto number = [key](std::string_view name, std::int32_t value) {
    SetValueEx(key, std::string(name), kTypeNumber, value);
  };
  text(layout::kModule, txtData[kFieldModule].Text());
  text(layout::kConduit, txtData[kFieldConduit].Text());
  text(layout::kName, txtData[kFieldName].Text());
  text(layout::kFile0, txtData[kFieldFile0].Text());
  text(layout::kDirectory, txtData[kFieldDirectory].Text());
  text(layout::kRemote0, txtData[kFieldRemote0].Text());
  number(layout::kCreator, creator);

  // Decided by the Conduit value just written, so a new entry counts once it names the
  // Brindle library.
  if (IsBrindleConduit(sCurrentKey)) {
    if (backupsWhole) number(layout::kBackups, backups);
    number(layout::kSyncDirection, comboData[kFieldSyncDirection].ListIndex());
    const int next = comboData[kFieldNextSyncDirection].ListIndex();
    if (next != layout::kNextSyncDefault) number(layout::kNextSyncDirection, next);
    const bool execute = optNotify[kOptExecute].Value();
    const std::string_view first = execute ? layout::kNotifyExecStart : layout::kNotifyAppService;
    const std::string_view second = execute ? layout::kNotifyExecEnd : layout::kNotifyAppTopic;
    const std::string_view other1 = execute ? layout::kNotifyAppService : layout::kNotifyExecStart;
    const std::string_view other2 = execute ? layout::kNotifyAppTopic : layout::kNotifyExecEnd;
    text(first, txtData[kFieldNotify1].Text());
    text(second, txtData[kFieldNotify2].Text());
    RegDeleteValueA(key, std::string(other1).c_str());
    RegDeleteValueA(key, std::string(other2).c_str());
    number(layout::kDisabled, chkData[kFieldDisabled].Value() != 0 ? 1 : 0);
    number(layout::kIntegrate, 0);
  }
  RegCloseKey(key);

  FillConduitList();
}

}  // namespace brindle::manager
