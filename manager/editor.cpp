// Loading an entry into the editor, change tracking, the notification options and the
// Ctrl+click on a label that unlocks its field.
#include <string>

#include "common/layout.h"
#include "common/registry.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {
namespace {

// One open entry key; reads fail as absent values when the key could not be opened.
class EntryReader {
 public:
  explicit EntryReader(const std::string& keyName) {
    if (RegOpenKeyExA(HKEY_CURRENT_USER, EntryPath(keyName).c_str(), 0, layout::kKeyAccess,
                      &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~EntryReader() {
    if (key_) RegCloseKey(key_);
  }
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // The value, or nothing when the read did not succeed.
  RegValue Read(std::string_view name) const {
    RegValue value;
    if (!key_ || QueryValueEx(key_, std::string(name), value) != ERROR_SUCCESS) return {};
    return value;
  }

 private:
  HKEY key_ = nullptr;
};

// Both sync-direction lists; true when the entry has a readable SyncDirection. A stored
// direction that is not a number at all is as wrong as one out of range.
bool ShowSyncDirections(Form1& form, const EntryReader& entry) {
  const RegValue syncValue = entry.Read(layout::kSyncDirection);
  const bool syncRead = !IsNothing(syncValue);
  std::int32_t sync = 0;
  if (syncRead && !ValueNumber(syncValue, &sync)) sync = kMaxSyncDirection + 1;
  if (sync < kMinSyncDirection || sync > kMaxSyncDirection) {
    form.MsgBox(std::string(texts::kBadSyncDirection));
  } else if (sync <= kLastShownSyncDirection) {
    form.comboData[kFieldSyncDirection].SetListIndex(sync);
  }

  const RegValue nextValue = entry.Read(layout::kNextSyncDirection);
  std::int32_t next = layout::kNextSyncDefault;
  if (!IsNothing(nextValue) && !ValueNumber(nextValue, &next)) next = kMaxNextSyncDirection + 1;
  if (next < kMinNextSyncDirection || next > kMaxNextSyncDirection) {
    form.MsgBox(std::string(texts::kBadNextSyncDirection));
  } else if (next <= kLastShownNextSyncDirection) {
    form.comboData[kFieldNextSyncDirection].SetListIndex(next);
  }
  return syncRead;
}

// The notification pair; a stored NotifyExecStart selects Execute mode. Choosing the
// option runs its handler, which sets the labels.
void ShowNotification(Form1& form, const EntryReader& entry) {
  const RegValue execStart = entry.Read(layout::kNotifyExecStart);
  const bool execute = !IsNothing(execStart);
  form.txtData[kFieldNotify1].SetText(
      ValueText(execute ? execStart : entry.Read(layout::kNotifyAppService)));
  form.txtData[kFieldNotify2].SetText(
      ValueText(entry.Read(execute ? layout::kNotifyExecEnd : layout::kNotifyAppTopic)));
  form.optNotify[execute ? kOptExecute : kOptDde].SetValue(true);
}

}  // namespace

void Form1::LoadConduitEntry(const std::string& sKeyName) {
  const bool brindle = IsBrindleConduit(sKeyName);
  const EntryReader entry(sKeyName);

  // Each default that names a field takes what that field shows by then.
  const auto show = [this, &entry](int field, std::string_view name, const std::string& fallback) {
    const RegValue value = entry.Read(name);
    txtData[field].SetText(IsNothing(value) ? fallback : ValueText(value));
  };
  show(kFieldModule, layout::kModule, "unknown");
  show(kFieldConduit, layout::kConduit, txtData[kFieldModule].Text());
  show(kFieldPriority, layout::kPriority, "");
  show(kFieldName, layout::kName, txtData[kFieldConduit].Text());
  show(kFieldFile0, layout::kFile0, txtData[kFieldModule].Text() + std::string(kExtensionDat));
  show(kFieldDirectory, layout::kDirectory, txtData[kFieldName].Text());
  show(kFieldRemote0, layout::kRemote0, "");
  if (txtData[kFieldRemote0].Text().empty()) MsgBox(texts::MissingRemote0(sKeyName));
  show(kFieldBackups, layout::kBackups, std::to_string(layout::kDefaultBackups));

  const bool syncRead = ShowSyncDirections(*this, entry);

  const RegValue creator = entry.Read(layout::kCreator);
  const std::string creatorText = CreatorText(creator);
  if (creatorText.empty()) MsgBox(texts::MissingCreator(sKeyName));
  txtData[kFieldCreator].SetText(creatorText);

  ShowNotification(*this, entry);

  // The box knows two states: anything stored other than 0 shows as ticked.
  std::int32_t disabled = 0;
  ValueNumber(entry.Read(layout::kDisabled), &disabled);
  chkData[kFieldDisabled].SetValue(disabled != 0 ? 1 : 0);

  ShowEditorFor(brindle, syncRead);

  bDataChanged = false;
  btnUpdate.SetEnabled(false);
}

void Form1::ShowEditorFor(bool brindle, bool syncRead) {
  for (int i = kFirstBasicField; i <= kLastBasicField; ++i) txtData[i].SetEnabled(brindle);
  // The notification fields are never locked; they may still be off from an empty list.
  txtData[kFieldNotify1].SetEnabled(true);
  txtData[kFieldNotify2].SetEnabled(true);
  frmData[kFrameHotSync].SetVisible(syncRead || brindle);
  frmData[kFrameNotify].SetVisible(brindle);
  frmData[kFrameMisc].SetVisible(brindle);
  txtData[kFieldModule].SetEnabled(false);
  txtData[kFieldPriority].SetEnabled(false);
}

void Form1::ShowNoEntry() {
  for (int i : txtData.Indices()) {
    txtData[i].SetText("");
    txtData[i].SetEnabled(false);
  }
  frmData[kFrameHotSync].SetVisible(false);
  frmData[kFrameNotify].SetVisible(false);
  frmData[kFrameMisc].SetVisible(false);
  sCurrentKey.clear();
  bDataChanged = false;
  btnUpdate.SetEnabled(false);
}

void Form1::MarkChanged() {
  bDataChanged = true;
  btnUpdate.SetEnabled(true);
}

void Form1::txtData_Change(int /*index*/) { MarkChanged(); }
void Form1::comboData_Click(int /*index*/) { MarkChanged(); }
void Form1::chkData_Click(int /*index*/) { MarkChanged(); }

void Form1::optNotify_Click(int index) {
  const bool dde = index == kOptDde;
  Label2[kFieldNotify1].SetCaption(
      std::string(dde ? texts::kLabelNotifyService : texts::kLabelExecStart));
  Label2[kFieldNotify2].SetCaption(
      std::string(dde ? texts::kLabelNotifyTopic : texts::kLabelExecEnd));
  MarkChanged();
}

void Form1::Label2_MouseDown(int index, int /*button*/, int shift) {
  if (index == kFieldPriority || (shift & forms::kCtrlMask) == 0) return;
  if (txtData.Has(index)) txtData[index].SetEnabled(true);
}

}  // namespace brindle::manager
