#include "lumoview/form1.h"

#include <algorithm>
#include <exception>

#include "brindle_config.h"
#include "common/conversions.h"
#include "common/layout.h"
#include "lumoview/texts.h"

namespace brindle::lumoview {

using forms::ControlKind;

Form1::Form1(forms::Services& services)
    : Form(services),
      btnOpen(*this, "btnOpen"),
      Label1(*this, "Label1"),
      List1(*this, "List1"),
      btnNew(*this, "btnNew"),
      btnDelete(*this, "btnDelete"),
      Line1(*this, "Line1"),
      Text1(*this, "Text1"),
      lblStatus(*this, "lblStatus"),
      CommonDialog1(services.fileDialog) {
  SetCaption(std::string(kCaption));
  // The window's size is taken as its inner size: with a frame subtracted the status
  // line and the buttons along the bottom would be cut off.
  SetPosition(76, 105);
  SetClientSize(446, 324);

  btnOpen.SetCaption(std::string(kOpenCaption));
  btnOpen.Move(8, 8, 89, 25);
  Label1.SetCaption(std::string(kProgramsCaption));
  Label1.Move(8, 56, 113, 17);
  List1.Move(8, 80, 137, 199);
  btnNew.SetCaption(std::string(kNewCaption));
  btnNew.Move(8, 288, 65, 25);
  btnDelete.SetCaption(std::string(kDeleteCaption));
  btnDelete.Move(80, 288, 65, 25);
  Line1.SetPoints(160, 8, 160, 8 + 304);
  Text1.SetMultiLine(true);
  Text1.SetFixedFont(true);
  Text1.SetAccessibleName(std::string(kProgramTextName));
  Text1.Move(176, 8, 257, 289);
  lblStatus.Move(176, 304, 257, 17);

  OnLoad = [this] { Form_Load(); };
  OnQueryUnload = [this](int& cancel, int unloadMode) { Form_QueryUnload(cancel, unloadMode); };
  OnLinkExecute = [this](const std::string& command) { Form_LinkExecute(command); };
  btnOpen.OnClick = [this] { btnOpen_Click(); };
  btnNew.OnClick = [this] { btnNew_Click(); };
  btnDelete.OnClick = [this] { btnDelete_Click(); };
  List1.OnClick = [this] { List1_Click(); };
  Text1.OnChange = [this] { Text1_Change(); };
}

void Form1::AddCR(std::string& s) { brindle::AddCR(s); }
void Form1::RemoveCR(std::string& s) { brindle::RemoveCR(s); }
std::int16_t Form1::SwapWord(const std::int16_t& w) { return brindle::SwapWord(w); }
std::int32_t Form1::SwapLong(const std::int32_t& d) { return brindle::SwapLong(d); }
std::int32_t Form1::QueryValueEx(HKEY lhKey, const std::string& szValueName, RegValue& vValue) {
  return brindle::QueryValueEx(lhKey, szValueName, vValue);
}

void Form1::Form_Load() {
  btnNew.SetEnabled(false);
  btnDelete.SetEnabled(false);
  Text1.SetEnabled(false);
  List1.SetEnabled(false);
  if (!sStartFile.empty()) {
    OpenDatabase(sStartFile, true);
    return;
  }
  sDbFile = GetDefaultDbFile();
  if (!sDbFile.empty()) LoadRecords();
}

// The save that the close brings happens here rather than in Unload, so that a failed
// save can still keep the window open.
void Form1::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
  if (!bDbModified || bReadOnly) return;
  const Status saved = SaveRecords();
  if (saved.ok()) return;
  // Yes loses the changes: Enter must not give that answer.
  if (!AskYesNo(SaveFailedOnClose(sDbFile, saved.message()), forms::Answer::kNo)) cancel = 1;
}

void Form1::Form_LinkExecute(const std::string& command) {
  if (command == layout::kSyncStart) {
    // A repeated start finds the window locked and its changes saved or the failure
    // told; taking it again would save the locked caption as the one to restore.
    if (bSyncing) return;
    // The file is written before the reply, so that the sender never takes a half-written
    // one. A failure is told when the sync has finished, with the question it brings: a
    // message now would hold up the sync (its "sync finished" would wait for the box),
    // and nobody may be at the desktop.
    sUnsavedAtSync.reset();
    if (bDbModified && !bReadOnly) {
      if (const Status saved = SaveRecords(); !saved.ok()) sUnsavedAtSync = saved.message();
    }
    sSavedCaption = Caption();
    SetCaption(sSavedCaption + std::string(layout::kSyncingSuffix));
    SetEnabled(false);
    bSyncing = true;
  } else if (command == layout::kSyncFinished) {
    // Without a start before it (any program may send one) the file was never written,
    // so every change made here would be lost by reading it again.
    const bool wasSyncing = bSyncing;
    const bool unsaved = wasSyncing ? sUnsavedAtSync.has_value() : bDbModified && !bReadOnly;
    const std::string reason = sUnsavedAtSync.value_or(std::string());
    SetEnabled(true);
    if (wasSyncing) SetCaption(sSavedCaption);
    bSyncing = false;
    sUnsavedAtSync.reset();
    if (!unsaved) {
      LoadRecords();
      return;
    }
    // The question, and the reading that a Yes brings, come after the reply: the sender
    // waits for no one. Kept changes stay modified, so that closing the window saves
    // them or asks.
    AfterEvent([this, question = wasSyncing ? ReloadAfterFailedSave(sDbFile, reason)
                                            : ReloadOverUnsavedChanges(sDbFile)] {
      if (AskYesNo(question, forms::Answer::kNo)) LoadRecords();
    });
  }
}

bool Form1::SaveReportingFailure() {
  const Status saved = SaveRecords();
  if (saved.ok()) return true;
  MsgBox(SaveFailed(sDbFile, saved.message()));
  return false;
}

void Form1::btnOpen_Click() {
  // Opening another file would drop the changes without a word.
  if (bDbModified && !bReadOnly && AskYesNo(SaveBeforeOpen(sDbFile))) {
    if (!SaveReportingFailure()) return;
    bDbModified = false;  // the file holds what is shown
  }
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = std::string(kOpenFilter);
  CommonDialog1.FilterIndex = 1;
  CommonDialog1.DialogTitle = std::string(kOpenTitle);
  CommonDialog1.Flags = kOpenFlags;
  // The dialog starts at the database shown, in its folder, rather than wherever the
  // program happened to be started.
  CommonDialog1.FileName = sDbFile;
  try {
    if (!CommonDialog1.ShowOpen(Caption())) return;
  } catch (const std::exception&) {
    return;  // cancelled, or the dialog failed: nothing changes
  }
  OpenDatabase(CommonDialog1.FileName, false);
}

void Form1::OpenDatabase(const std::string& sFile, bool bMustOpen) {
  // A FIFO, a device or a giant file would hang or exhaust the editor; it opens none and
  // keeps what it shows. The dialog only offers files that exist; a name given on the
  // command line may not.
  files::ReadCheck check = files::ReadCheck::kOk;
  const Status readable = files::CheckReadable(sFile, kPdbMaxFileSize, &check);
  if (check == files::ReadCheck::kNotRegularFile || check == files::ReadCheck::kTooLarge ||
      (bMustOpen && check == files::ReadCheck::kCannotOpen)) {
    MsgBox(CannotOpen(readable.message()));
    return;
  }
  sDbFile = sFile;
  LoadRecords();
}

void Form1::btnNew_Click() {
  if (bReadOnly) return;
  if (aProgText.size() >= kPdbMaxRecords) {
    MsgBox(std::string(kDatabaseFull));
    return;
  }
  const auto index = static_cast<std::int32_t>(aProgText.size());
  tHeader.recordCount = static_cast<std::uint16_t>(index + 1);
  aEntries.push_back({0, kPdbDirty});
  aProgText.push_back(std::string(kNewProgramText));
  List1.AddItem(std::string(kNewProgramText));
  List1.SetItemData(List1.NewIndex(), index);
  List1.SetListIndex(List1.NewIndex());
  bDbModified = true;
  Text1.SetFocus();
}

void Form1::btnDelete_Click() {
  if (bReadOnly || aProgText.empty() || List1.ListIndex() < 0) return;
  const int position = List1.ListIndex();
  const std::int32_t record = List1.ItemData(position);
  if (nCurRec != record || record < 0 || static_cast<std::size_t>(record) >= aEntries.size()) {
    MsgBox(std::string(kDeleteProblem) + " " + BRINDLE_CONTACT);
    return;
  }
  aEntries[static_cast<std::size_t>(record)].attributes |= kPdbDeleted;
  List1.RemoveItem(position);
  if (List1.ListCount() == 0) {
    Text1.SetEnabled(false);
    // The deleted program must not stay on show as if it were still there.
    bSettingText = true;
    Text1.SetText({});
    bSettingText = false;
    lblStatus.SetCaption({});
  } else {
    List1.SetListIndex(std::min(position, List1.ListCount() - 1));
    nCurRec = List1.ItemData(List1.ListIndex());
  }
  bDbModified = true;
}

void Form1::List1_Click() {
  const int line = List1.ListIndex();
  if (line < 0) return;
  const std::int32_t record = List1.ItemData(line);
  if (record < 0 || static_cast<std::size_t>(record) >= aProgText.size()) return;
  Text1.SetEnabled(true);
  bSettingText = true;
  nCurRec = record;
  Text1.SetText(std::string(aProgText[static_cast<std::size_t>(record)]));
  bSettingText = false;
  // Setting an equal text raises no Change; the status line must follow the selection.
  ShowStatus();
}

void Form1::Text1_Change() {
  const auto record = static_cast<std::size_t>(nCurRec);
  if (!bSettingText && !bReadOnly && record < aProgText.size()) {
    bDbModified = true;
    aEntries[record].attributes |= kPdbDirty;
    aProgText.Set(record, Text1.Text());
    if (List1.ListIndex() >= 0) List1.SetList(List1.ListIndex(), Text1.Text());
  }
  ShowStatus();
}

}  // namespace brindle::lumoview
