// Start-up, the list build and the ways of ending the program.
#include <string>

#include "common/layout.h"
#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/form1.h"
#include "manager/texts.h"
#include "platform/files/files.h"

namespace brindle::manager {

void Form1::Form_Load() {
  for (std::string_view text : layout::kSyncDirectionTexts) {
    comboData[kFieldNextSyncDirection].AddItem(std::string(text));
  }
  for (int i = 0; i <= kLastShownSyncDirection; ++i) {
    comboData[kFieldSyncDirection].AddItem(std::string(layout::kSyncDirectionTexts[i]));
  }
  for (std::string_view text : layout::kGlobalDumpModeTexts) comboGBType.AddItem(std::string(text));

  // The library copy and the help page are found relative to the program's directory.
  // Where it cannot be made current, both are looked for where the program was started.
  (void)files::SetCurrentDirectory(files::ProgramDirectory());

  FillConduitList();
}

void Form1::FillConduitList() {
  const int restore = ListMain.ListIndex();
  for (;;) {
    ListMain.Clear();
    asListKeys.clear();
    bBrindleInUse = false;
    bOldManagerFound = false;

    const ConduitListing listing = ReadConduitListing();
    if (listing.hotSyncV1) bHotSyncV1 = true;
    bBrindleInUse = listing.brindleInUse;
    bOldManagerFound = listing.oldManagerFound;
    nNextAppNumber = listing.nextAppNumber;
    for (std::size_t i = 0; i < listing.lines.size(); ++i) {
      ListMain.AddItem(listing.lines[i]);
      asListKeys.push_back(listing.keys[i]);
    }

    ShowGlobalBackup();

    if (CheckAndScrubApplicationNumbers() != -1) break;
  }

  bDataChanged = false;
  btnUpdate.SetEnabled(false);
  nLastListIndex = 0;

  if (ListMain.ListCount() == 0) {
    ShowNoEntry();
    return;
  }
  ListMain.SetListIndex(restore >= 0 && restore < ListMain.ListCount() ? restore : 0);
}

bool Form1::QueryExitRecord() {
  if (!bDataChanged) return true;
  if (!AskYesNo(std::string(texts::kAskSaveFirst))) return true;
  MsgBox(std::string(texts::kCheckYourWork));
  return false;
}

void Form1::ListMain_Click() {
  if (!bInListClick) {
    bInListClick = true;
    if (!QueryExitRecord()) {
      ListMain.SetListIndex(nLastListIndex);
    } else {
      const int selected = ListMain.ListIndex();
      if (selected >= 0) {
        sCurrentKey = asListKeys.at(static_cast<std::size_t>(selected));
        LoadConduitEntry(sCurrentKey);
      }
      nLastListIndex = static_cast<std::int16_t>(selected);
    }
  }
  bInListClick = false;
}

void Form1::btnDone_Click() { Close(); }

void Form1::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
  // Closing the window leaves the directory field as a click elsewhere would: a typed
  // directory is stored, as it is when Done takes the focus.
  if (ActiveControl() == &txtGBDir) txtGBDir_LostFocus();
  if (!QueryExitRecord()) cancel = 1;
}

void Form1::mnuExit_Click() {
  if (QueryExitRecord()) End();
}

}  // namespace brindle::manager
