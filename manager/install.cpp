// The Install menu: each command fills the editor with a preset under the next free
// number; nothing reaches the registry until Update. The handlers of both the Install
// and the Remove menu are wired here.
#include <string>

#include "common/layout.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/presets.h"

namespace brindle::manager {

void Form1::WireInstallAndRemove() {
  mnuInstallTV.OnClick = [this] { mnuInstallTV_Click(); };
  mnuInstallLV.OnClick = [this] { mnuInstallLV_Click(); };
  mnuInstallMC.OnClick = [this] { mnuInstallMC_Click(); };
  mnuInstallJolt.OnClick = [this] { mnuInstallJolt_Click(); };
  mnuInstallNew.OnClick = [this] { mnuInstallNew_Click(); };
  mnuRemoveTV.OnClick = [this] { mnuRemoveTV_Click(); };
  mnuRemoveLV.OnClick = [this] { mnuRemoveLV_Click(); };
  mnuRemoveMC.OnClick = [this] { mnuRemoveMC_Click(); };
  mnuRemoveJolt.OnClick = [this] { mnuRemoveJolt_Click(); };
  mnuRemoveThis.OnClick = [this] { mnuRemoveThis_Click(); };
}

void Form1::mnuInstallTV_Click() { InstallPreset(kTrillViewPreset); }
void Form1::mnuInstallLV_Click() { InstallPreset(kLumoViewPreset); }
void Form1::mnuInstallMC_Click() { InstallPreset(kPilotCashPreset); }
void Form1::mnuInstallJolt_Click() { InstallPreset(kJoltPreset); }
void Form1::mnuInstallNew_Click() { InstallPreset(kNewPreset); }

void Form1::InstallPreset(const Preset& preset) {
  if (!QueryExitRecord()) return;
  // The set-up checks come first, so their questions and the library copy can come
  // before an "already installed" message.
  if (!CheckCanInstall()) return;
  if (!preset.searchWord.empty()) {
    for (int i = 0; i < ListMain.ListCount(); ++i) {
      if (ListMain.List(i).find(preset.searchWord) != std::string::npos) {
        MsgBox(std::string(preset.alreadyInstalled));
        return;
      }
    }
  }

  PrepInsert();
  txtData[kFieldName].SetText(std::string(preset.name));
  txtData[kFieldCreator].SetText(std::string(preset.creator));
  txtData[kFieldRemote0].SetText(std::string(preset.remote0));
  txtData[kFieldDirectory].SetText(std::string(preset.directory));
  txtData[kFieldFile0].SetText(std::string(preset.file0));
  txtData[kFieldBackups].SetText(std::string(preset.backups));
  comboData[kFieldSyncDirection].SetListIndex(preset.syncDirection);
  comboData[kFieldNextSyncDirection].SetListIndex(preset.nextSyncDirection);
  txtData[kFieldNotify1].SetText(std::string(preset.notifyService));
  txtData[kFieldNotify2].SetText(std::string(preset.notifyTopic));
  chkData[kFieldDisabled].SetValue(0);
  // A field that already showed its preset text ran no change handler; the new entry is
  // unsaved all the same.
  MarkChanged();

  sCurrentKey = NumberedKey(layout::kApplicationPrefix, nNextAppNumber);
  ++nNextAppNumber;
  MsgBox(std::string(preset.closing));
}

void Form1::PrepInsert() {
  // With a line selected this runs the selection handler, which asks about pending
  // edits once more; whatever the answer, the new entry goes into the editor.
  ListMain.SetListIndex(-1);
  nLastListIndex = -1;
  txtData[kFieldConduit].SetText(std::string(layout::kBrindleConduitDll));
  txtData[kFieldModule].SetText(std::string(layout::kBrindleConduitDll));
  // The new entry is a Brindle entry: after another conduit's entry (locked fields, no
  // notification frame) or one in Execute mode, the user could neither complete it nor
  // see that its service and topic would be stored as command lines.
  ShowEditorFor(true, true);
  optNotify[kOptDde].SetValue(true);
}

}  // namespace brindle::manager
