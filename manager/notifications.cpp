// The manager as a receiver of sync notifications: locked with " (syncing)" in the
// caption from "sync start" to "sync finished", then the list is read again.
#include <string>

#include "common/layout.h"
#include "manager/form1.h"
#include "manager/texts.h"

namespace brindle::manager {

void Form1::Form_LinkExecute(const std::string& command) {
  if (command == layout::kSyncStart) {
    // A second start while syncing would save the caption that already carries the
    // suffix and grow it without end; it changes nothing.
    if (bSyncing) return;
    bSyncing = true;
    sSavedCaption = Caption();
    SetCaption(sSavedCaption + std::string(layout::kSyncingSuffix));
    SetEnabled(false);
  } else if (command == layout::kSyncFinished) {
    const bool wasSyncing = bSyncing;
    bSyncing = false;
    SetEnabled(true);
    // Without a start before, nothing was saved: the caption stays, never empty.
    if (!sSavedCaption.empty()) SetCaption(sSavedCaption);
    // The list is read again after the reply, with whatever the reading or a question
    // shows: the sender waits for no one.
    AfterEvent([this, wasSyncing] {
      // Without a start before it (any program may send one) the window was never
      // locked and the user may be editing: the edits go only when the user agrees.
      if (!wasSyncing && bDataChanged && AskYesNo(std::string(texts::kKeepEditsAfterSync))) {
        return;
      }
      // The sync may have changed any entry: edits in the editor, and a new entry not
      // yet saved, are dropped without a question.
      bDataChanged = false;
      FillConduitList();
    });
  }
}

}  // namespace brindle::manager
