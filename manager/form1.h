// Form1: the conduit manager's window as a form model. The left column lists every
// conduit entry of the current user (ListMain) above the global backup settings; the
// right column is the editor of the entry selected in the list.
//
// One class split by capability: form1_layout.cpp builds and wires the controls,
// conduit_list.cpp holds start-up, the list build and the ways of ending, editor.cpp
// loads an entry into the editor and tracks changes, saving.cpp is the Update button,
// global_backup.cpp the global backup controls, install.cpp the Install menu, removal.cpp
// the Remove menu, ordering.cpp the Move buttons and the numbering repair, setup_checks.cpp
// the checks before an install, notifications.cpp the sync notifications, help.cpp the
// Help menu. The registry is read and written through
// common/registry.h; every handler opens and closes the keys it needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "manager/key_renamer.h"

namespace brindle::manager {

struct Preset;

class Form1 : public forms::Form {
 public:
  // The services must outlive the form. Nothing is read until Load().
  explicit Form1(forms::Services& services);
  ~Form1() override;

  // Left column.
  forms::Label Label1;
  forms::ListBox ListMain;
  forms::ControlArray<forms::CommandButton> btnMove;
  forms::Frame Frame1;
  forms::ComboBox comboGBType;
  forms::Label Label3;
  forms::TextBox txtGBDir;
  forms::CommandButton btnDone;
  forms::CommandButton btnUpdate;
  forms::Line Line1;  // divides the two columns

  // The editor: frames 0..5, text fields 0..7, 10, 11, 14, the two sync-direction lists
  // 8 and 9, the Disabled box 13, and a right-aligned label per field with its index.
  forms::ControlArray<forms::Frame> frmData;
  forms::ControlArray<forms::Label> Label2;
  forms::ControlArray<forms::TextBox> txtData;
  forms::ControlArray<forms::ComboBox> comboData;
  forms::ControlArray<forms::OptionButton> optNotify;
  forms::ControlArray<forms::CheckBox> chkData;

  // Menus (owned by the form).
  forms::MenuItem& mnuInstall;
  forms::MenuItem& mnuInstallTV;
  forms::MenuItem& mnuInstallLV;
  forms::MenuItem& mnuInstallMC;
  forms::MenuItem& mnuInstallJolt;
  forms::MenuItem& mnuInstallNew;
  forms::MenuItem& mnuExit;
  forms::MenuItem& mnuRemove;
  forms::MenuItem& mnuRemoveTV;
  forms::MenuItem& mnuRemoveLV;
  forms::MenuItem& mnuRemoveMC;
  forms::MenuItem& mnuRemoveJolt;
  forms::MenuItem& mnuRemoveThis;
  forms::MenuItem& mnuHelpTop;
  forms::MenuItem& mnuAbout;
  forms::MenuItem& mnuHelp;

  // State shared by the handlers.
  std::int16_t nNextAppNumber = 0;  // number a new entry gets
  bool bDataChanged = false;        // editor edited since the entry was loaded
  std::int16_t nLastListIndex = 0;  // line last loaded into the editor; -1 for a new entry
  std::string sCurrentKey;          // key of the entry in the editor
  std::vector<std::string> asListKeys;  // key name of each list line; grows with the list
  bool bGBChanged = false;          // global backup controls changed, not stored yet
  bool bHotSyncV1 = false;          // once set, stays set for the run
  bool bBrindleInUse = false;
  bool bOldManagerFound = false;
  std::string sSavedCaption;
  bool bInListClick = false;
  bool bSyncing = false;            // between "sync start" and "sync finished"

  // Rebuilds the list from the registry and loads the line selected before (line 0 when
  // that one is gone); the editor is clean afterwards.
  void FillConduitList();
  // True when the entry in the editor may be left; false when the user wants to stay
  // and save first (then told to press Update).
  bool QueryExitRecord();
  // Shows the entry sKeyName (Application<n> or Component<n>) in the editor, with the
  // defaults and warnings for missing or odd values; the editor is clean afterwards.
  void LoadConduitEntry(const std::string& sKeyName);
  // Stores both global backup settings when they changed.
  void SaveGBData();
  // The gap check of the numbering, run inside every list build: for each gap among
  // Application0..30 it asks whether to close it and, on Yes, renames the run of keys
  // above the gap downwards. -1 when the user agreed to at least one repair (the list is
  // then built again), 0 otherwise.
  virtual std::int16_t CheckAndScrubApplicationNumbers();
  // Puts the editor into the state for a new entry: no line selected (which runs the
  // list's selection handler, and so the save question once more when edits are
  // pending), nLastListIndex -1, Conduit and Module "brndl20.dll", and the fields and
  // frames of a Brindle entry in DDE mode, whatever entry was shown before.
  void PrepInsert();
  // The HotSync set-up checks before an install; before the first Brindle entry also the
  // copy of brndl20.dll into the Pilot Desktop directory and its load test. True when the
  // install may go on; otherwise the user has been told why or declined a question.
  bool CheckCanInstall();
  // Deletes the version-1 system's keys: the first entry whose Conduit is "brindlc.dll"
  // and ApplicationBC0..10. The list is not rebuilt.
  void UninstallCM1();
  // RegRenameKey, bound at its first use. Tests put in their own.
  void SetKeyRenamer(std::unique_ptr<KeyRenamer> renamer) { renamer_ = std::move(renamer); }

  // Event handlers, named after control and event.
  void Form_Load();
  void Form_QueryUnload(int& cancel, int unloadMode);
  void ListMain_Click();
  void btnDone_Click();
  void btnUpdate_Click();
  void btnMove_Click(int index);
  void mnuExit_Click();
  void txtData_Change(int index);
  void comboData_Click(int index);
  void chkData_Click(int index);
  void optNotify_Click(int index);
  void Label2_MouseDown(int index, int button, int shift);
  void txtGBDir_Change();
  void txtGBDir_LostFocus();
  void comboGBType_Click();
  void mnuInstallTV_Click();
  void mnuInstallLV_Click();
  void mnuInstallMC_Click();
  void mnuInstallJolt_Click();
  void mnuInstallNew_Click();
  void mnuRemoveTV_Click();
  void mnuRemoveLV_Click();
  void mnuRemoveMC_Click();
  void mnuRemoveJolt_Click();
  void mnuRemoveThis_Click();
  // An execute command of the sync notifications ("sync start", "sync finished").
  void Form_LinkExecute(const std::string& command);
  void mnuAbout_Click();
  void mnuHelp_Click();

 private:
  void CreateControls();
  void CreateEditor();
  void CreateEditorFrames();
  // A right-aligned Label2(index) and a txtData(index) on a row of frmData(frame).
  void AddFieldLabel(int index, int frame, std::string_view caption, int left, int row,
                     int width);
  forms::TextBox& AddTextField(int index, int frame, int left, int row, int width);
  void WireHandlers();
  void MarkChanged();
  // The editor with no entry: fields empty and disabled, optional frames hidden.
  void ShowNoEntry();
  // Which fields take input and which frames show: those of a Brindle entry, or the
  // locked fields of another conduit's entry (its sync directions when it has them).
  void ShowEditorFor(bool brindle, bool syncRead);
  void ShowGlobalBackup();
  void ProgramBug(int number);
  // Why Update must not write the editor's fields (a message), or empty; on empty the
  // Creator number and the Backups number (when whole) are set.
  std::string CheckBeforeSaving(std::int32_t* creator, std::int32_t* backups,
                                bool* backupsWhole) const;

  void WireInstallAndRemove();
  // The Install commands: the checks, then the preset in the editor under the next number.
  void InstallPreset(const Preset& preset);
  // Deletes the first Application line's entry that contains word, then rebuilds.
  void RemovePreset(std::string_view word);
  // Deletes Application<n> (keyName); a failure other than its absence is shown.
  void DeleteEntryKey(const std::string& keyName);
  // Binds RegRenameKey; false after showing why it cannot be used.
  bool BindKeyRenamer();
  // The three renames of a move of Application<n> to the neighbour's number k, each
  // result looked at so that two entries are never merged. True when the entry, or part
  // of it that could not be put back, now stands under the number k; false when the move
  // was refused or undone.
  bool SwapEntries(HKEY root, int n, int k);
  // Moves the run of keys that starts at Application<h> down to g (the repair of one gap).
  void ShiftEntriesDown(HKEY root, int g, int h);
  // Copies brndl20.dll into pilotDir and test-loads it there; false after a message.
  bool PlaceConduitLibrary(const std::string& pilotDir);

  std::unique_ptr<KeyRenamer> renamer_ = std::make_unique<KeyRenamer>();
};

}  // namespace brindle::manager
