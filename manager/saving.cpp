// The Update button: writes the editor's fields into the entry's key.
#include <string>

#include "brindle_config.h"
#include "common/layout.h"
#include "common/registry.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/codepage/codepage.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {
namespace {

constexpr std::int32_t kTypeText = REG_SZ;
constexpr std::int32_t kTypeNumber = REG_DWORD;

void WriteText(HKEY key, std::string_view name, const std::string& value) {
  SetValueEx(key, std::string(name), kTypeText, value);
}
void WriteNumber(HKEY key, std::string_view name, std::int32_t value) {
  SetValueEx(key, std::string(name), kTypeNumber, value);
}

// Opens the entry's key, creating it when it does not exist. 0 on success, otherwise
// the number of the internal-error message to show.
int OpenEntryKey(const std::string& path, HKEY* key) {
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, layout::kKeyAccess, key);
  if (opened == ERROR_SUCCESS) return 0;
  if (opened != ERROR_FILE_NOT_FOUND) return 14;
  HKEY created = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      layout::kKeyAccess, nullptr, &created, &disposition) == ERROR_SUCCESS) {
    RegCloseKey(created);
  }
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, layout::kKeyAccess, key) != ERROR_SUCCESS) {
    return 15;
  }
  return 0;
}

// The values only Brindle entries get. Of the two notification pairs the one not chosen
// is deleted, so an entry never carries both.
void WriteBrindleValues(Form1& form, HKEY key, bool backupsWhole, std::int32_t backups) {
  if (backupsWhole) WriteNumber(key, layout::kBackups, backups);
  WriteNumber(key, layout::kSyncDirection, form.comboData[kFieldSyncDirection].ListIndex());
  const int next = form.comboData[kFieldNextSyncDirection].ListIndex();
  if (next != layout::kNextSyncDefault) WriteNumber(key, layout::kNextSyncDirection, next);
  const bool execute = form.optNotify[kOptExecute].Value();
  WriteText(key, execute ? layout::kNotifyExecStart : layout::kNotifyAppService,
            form.txtData[kFieldNotify1].Text());
  WriteText(key, execute ? layout::kNotifyExecEnd : layout::kNotifyAppTopic,
            form.txtData[kFieldNotify2].Text());
  RegDeleteValueA(key, std::string(execute ? layout::kNotifyAppService : layout::kNotifyExecStart).c_str());
  RegDeleteValueA(key, std::string(execute ? layout::kNotifyAppTopic : layout::kNotifyExecEnd).c_str());
  WriteNumber(key, layout::kDisabled, form.chkData[kFieldDisabled].Value() != 0 ? 1 : 0);
  WriteNumber(key, layout::kIntegrate, 0);
}

}  // namespace

void Form1::ProgramBug(int number) {
  MsgBox("Program bug " + std::to_string(number) + std::string(texts::kProgramBugTail) + " " +
         BRINDLE_CONTACT);
}

std::string Form1::CheckBeforeSaving(std::int32_t* creator, std::int32_t* backups,
                                     bool* backupsWhole) const {
  // A text the code page cannot hold would be stored with '?' in place of characters.
  const auto storable = [this](int field) {
    return codepage::CanEncode(txtData[field].Text())
               ? std::string()
               : texts::CannotStore(Label2[field].Caption(), codepage::Name());
  };
  for (int field : {kFieldModule, kFieldConduit, kFieldName, kFieldFile0, kFieldDirectory,
                    kFieldRemote0}) {
    if (std::string refusal = storable(field); !refusal.empty()) return refusal;
  }
  if (!PackCreator(txtData[kFieldCreator].Text(), creator)) {
    return std::string(texts::kCreatorNeedsFour);
  }
  *backupsWhole = WholeNumber(txtData[kFieldBackups].Text(), backups);
  // Brindle values are written when the Conduit text names the library, as it will once
  // it is stored.
  if (!NamesBrindleConduit(txtData[kFieldConduit].Text())) return {};
  if (!*backupsWhole) return std::string(texts::kBackupsNotWhole);
  for (int field : {kFieldNotify1, kFieldNotify2}) {
    if (std::string refusal = storable(field); !refusal.empty()) return refusal;
  }
  return {};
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
  std::int32_t backups = 0;
  bool backupsWhole = false;
  if (const std::string refusal = CheckBeforeSaving(&creator, &backups, &backupsWhole);
      !refusal.empty()) {
    MsgBox(refusal);
    return;
  }

  HKEY key = nullptr;
  if (const int bug = OpenEntryKey(EntryPath(sCurrentKey), &key); bug != 0) {
    ProgramBug(bug);
    return;
  }

  WriteText(key, layout::kModule, txtData[kFieldModule].Text());
  WriteText(key, layout::kConduit, txtData[kFieldConduit].Text());
  WriteText(key, layout::kName, txtData[kFieldName].Text());
  WriteText(key, layout::kFile0, txtData[kFieldFile0].Text());
  WriteText(key, layout::kDirectory, txtData[kFieldDirectory].Text());
  WriteText(key, layout::kRemote0, txtData[kFieldRemote0].Text());
  WriteNumber(key, layout::kCreator, creator);

  // Decided by the Conduit value just written, so a new entry counts once it names the
  // Brindle library.
  if (IsBrindleConduit(sCurrentKey)) WriteBrindleValues(*this, key, backupsWhole, backups);
  RegCloseKey(key);

  FillConduitList();
}

}  // namespace brindle::manager
