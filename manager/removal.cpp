// The Remove menu: deletes an entry's key at once, without asking, then rebuilds the
// list, whose gap check offers to renumber the entries above it. The Pilot Desktop's own
// conduits (Component lines) are never removed.
#include <string>

#include "common/layout.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/presets.h"
#include "manager/texts.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager {

void Form1::mnuRemoveTV_Click() { RemovePreset(kTrillViewPreset.searchWord); }
void Form1::mnuRemoveLV_Click() { RemovePreset(kLumoViewPreset.searchWord); }
void Form1::mnuRemoveMC_Click() { RemovePreset(kPilotCashPreset.searchWord); }
void Form1::mnuRemoveJolt_Click() { RemovePreset(kJoltPreset.searchWord); }

void Form1::RemovePreset(std::string_view word) {
  // Only the first matching entry goes; Component lines are passed over.
  for (int i = 0; i < ListMain.ListCount(); ++i) {
    const std::string& line = ListMain.List(i);
    if (StartsWith(line, layout::kApplicationPrefix) && line.find(word) != std::string::npos) {
      DeleteEntryKey(LineKeyName(line));
      break;
    }
  }
  FillConduitList();
}

void Form1::mnuRemoveThis_Click() {
  const int selected = ListMain.ListIndex();
  if (selected < 0) {
    MsgBox(std::string(texts::kSelectConduitFirst));
    return;
  }
  const std::string line = ListMain.List(selected);
  if (StartsWith(line, layout::kComponentPrefix)) {
    MsgBox(std::string(texts::kCannotRemoveComponent));
    return;
  }
  DeleteEntryKey(LineKeyName(line));
  // The same position is selected again: now the line that followed the removed one.
  FillConduitList();
}

void Form1::DeleteEntryKey(const std::string& keyName) {
  const LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, EntryPath(keyName).c_str());
  // A key that is gone already (another program removed it) needs no word.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    MsgBox(texts::CannotDeleteKey(keyName, status));
  }
}

}  // namespace brindle::manager
