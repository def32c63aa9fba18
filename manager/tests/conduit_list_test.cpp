// Start-up, the list build, the unsaved-edits guard and the ways of ending.
#include <gtest/gtest.h>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

using forms::Answer;
using ::testing::ElementsAre;

// Starts the form on prepared registry entries and checks what the list build leaves behind: the
// lines, the keys beside them, the next free number and the flags the install checks read. Tests
// store entries first, queue the message boxes they expect, and only then act, since the answer
// has to be ready when the question comes up. Later tests type an edit and try to leave the entry
// or the window; Yes keeps the user on the edit and No drops it. The two texts below are the
// question and the reminder that follows a Yes.
const char* const kAskSave = "The conduit data has been changed. Do you wish to save it first?";
// Yes does not save by itself: it shows this reminder and leaves the Update button to the user.
const char* const kCheckWork = "Please check your work and hit the Update button";

TEST_F(ManagerTest, WindowHasItsCaptionControlsAndMenus) {
  TestForm1& form = Start();
  EXPECT_EQ(form.Caption(), "BrindleConduit Manager 2.3");
  EXPECT_TRUE(form.FixedBorder());
  for (const char* name : {"Label1", "ListMain", "Frame1", "comboGBType", "Label3", "txtGBDir",
                           "btnDone", "btnUpdate"}) {
    EXPECT_NE(form.FindControl(name), nullptr) << name;
  }
  // The arrays share one numbering of fields: 8 and 9 are combo boxes and 13 is the check box, so
  // txtData skips them. Label2 does have 8 and 9, because the combo boxes have labels.
  const std::pair<const char*, std::vector<int>> arrays[] = {
      {"btnMove", {0, 1}},
      {"frmData", {0, 1, 2, 3, 4, 5}},
      {"txtData", {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 14}},
      {"comboData", {8, 9}},
      {"optNotify", {0, 1}},
      {"chkData", {13}},
      {"Label2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14}},
  };
  for (const auto& [name, indices] : arrays) {
    for (int i : indices) EXPECT_NE(form.FindControl(name, i), nullptr) << name << "(" << i << ")";
  }
  // Each menu becomes one line of the form "menu: item=caption item=caption", so a single
  // comparison covers names, captions and order.
  std::vector<std::string> menus;
  for (const auto& menu : form.Menus()) {
    std::string line = menu->Name() + ":";
    for (const auto& item : menu->Items()) line += " " + item->Name() + "=" + item->Caption();
    menus.push_back(line);
  }
  EXPECT_THAT(menus,
              ElementsAre("mnuInstall: mnuInstallTV=Install TrillView Conduit "
                          "mnuInstallLV=Install LumoView Conduit mnuInstallMC=Install Money "
                          "Conduit mnuInstallJolt=Install Jolt Conduit mnuInstallNew=Install "
                          "New Conduit mnuExit=E&xit",
                          "mnuRemove: mnuRemoveTV=Remove TrillView Conduit "
                          "mnuRemoveLV=Remove LumoView Conduit mnuRemoveMC=Remove Money "
                          "Conduit mnuRemoveJolt=Remove Jolt Conduit mnuRemoveThis=Remove "
                          "Selected Conduit",
                          "mnuHelpTop: mnuAbout=&About mnuHelp=&General Help"));
  EXPECT_EQ(form.mnuInstall.Caption(), "&Install");
  EXPECT_EQ(form.mnuRemove.Caption(), "&Remove");
  EXPECT_EQ(form.mnuHelpTop.Caption(), "&Help");
}

// Room is left round every control: a frame's border and caption need a few pixels, so
// a control flush with its frame's edge is drawn over or clipped.
TEST_F(ManagerTest, EveryControlFitsInsideItsFrameAndTheWindow) {
  constexpr int kMargin = 4;
  TestForm1& form = Start();
  for (const forms::Control* control : form.Controls()) {
    // Lines are exempt from the margin.
    if (control->Kind() == forms::ControlKind::kLine) continue;
    const forms::Rect r = control->Geometry();
    const forms::Frame* frame = control->Container();
    // A control inside a frame is measured against that frame's size, one outside against the
    // window's client area.
    const int width = frame ? frame->Geometry().width : form.ClientWidth();
    const int height = frame ? frame->Geometry().height : form.ClientHeight();
    SCOPED_TRACE(control->Name() + "(" + std::to_string(control->Index()) + ")");
    EXPECT_GE(r.left, kMargin);
    EXPECT_GE(r.top, kMargin);
    // With a width of 200, a control at left 10 may be at most 186 wide: 10 + 186 + 4 = 200.
    EXPECT_LE(r.left + r.width + kMargin, width);
    EXPECT_LE(r.top + r.height + kMargin, height);
  }
  // Stops one short of kFrameMisc because each step reads the next frame too. Neighbours may touch
  // but not overlap.
  for (int i = kFrameConduit; i < kFrameMisc; ++i) {
    const forms::Rect upper = form.frmData[i].Geometry();
    EXPECT_LE(upper.top + upper.height, form.frmData[i + 1].Geometry().top) << "frmData " << i;
  }
}

TEST_F(ManagerTest, LoadFillsTheChoiceLists) {
  PutBrindle("Application0", "LumoView");
  TestForm1& form = Start();
  const auto items = [](const forms::ComboBox& combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo.ListCount(); ++i) out.push_back(combo.List(i));
    return out;
  };
  // The list for the next sync has a fifth choice, "(default)" at index 4, which the list for the
  // default direction lacks.
  EXPECT_THAT(items(form.comboData[9]),
              ElementsAre("bothway sync", "bothway sync, full data check", "Pilot overwrites PC",
                          "PC overwrites Pilot", "(default)"));
  EXPECT_THAT(items(form.comboData[8]),
              ElementsAre("bothway sync", "bothway sync, full data check", "Pilot overwrites PC",
                          "PC overwrites Pilot"));
  EXPECT_THAT(items(form.comboGBType),
              ElementsAre("none", "full backup to PC", "simulated backup to PC",
                          "backup data to PC", "backup apps to PC"));
}

TEST_F(ManagerTest, ListShowsNamedEntriesThenComponentsUpToTheFirstEmpty) {
  PutEntry("Application0", {{"Name", std::string("Memo Pad")}, {"Conduit", std::string("memo.dll")}});
  PutEntry("Application1", {{"Conduit", std::string("noname.dll")}});  // no Name: not listed
  // An empty Name is still a Name: the entry is listed with nothing after the dash, while
  // Application1 without the value is left out.
  PutEntry("Application2", {{"Name", std::string("")}, {"Conduit", std::string("x.dll")}});
  // A Name stored as a number is shown as its digits.
  PutEntry("Application3", {{"Name", std::int32_t{42}}});
  PutEntry("Component0", {{"Conduit", std::string("Address Book")}});
  PutEntry("Component1", {{"Conduit", std::string("Date Book")}});
  // The empty Conduit ends the component scan, so Component3 is not reached although it has a
  // text.
  PutEntry("Component2", {{"Conduit", std::string("")}});
  PutEntry("Component3", {{"Conduit", std::string("After the end")}});
  // Only the entry selected at the start is loaded into the editor, so the warnings name
  // Application0 and no other entry.
  messages().Expect("Warning: each conduit entry needs a REMOTE0. The Application0 conduit does not have one.");
  messages().Expect("Warning: each conduit entry needs a CREATOR. The Application0 conduit does not have one.");
  TestForm1& form = Start();
  EXPECT_THAT(Lines(), ElementsAre("Application0 - Memo Pad", "Application2 - ",
                                   "Application3 - 42", "Component0 - Address Book",
                                   "Component1 - Date Book"));
  // The keys run parallel to the lines. Application1 is missing from both, so a line's index must
  // be looked up here and not taken as the entry's number.
  EXPECT_THAT(form.asListKeys, ElementsAre("Application0", "Application2", "Application3",
                                           "Component0", "Component1"));
  // Application1 is not listed but still occupies its number, so with 0 to 3 taken the next is 4.
  EXPECT_EQ(form.nNextAppNumber, 4);
  EXPECT_EQ(form.ListMain.ListIndex(), 0);
  EXPECT_EQ(form.sCurrentKey, "Application0");
}

// One entry stored as Application1 and the two flags the list build should derive from it.
struct FlagsOfTheListBuildCase {
  const char* what;
  Values entry;
  bool brindleInUse;
  bool oldManager;
};
// The library is recognised by the whole Conduit text with letter case ignored, so a path in front
// of it does not count. The old manager is recognised only in its exact letter case. An entry
// needs no Name to count, since the flags do not depend on being listed.
const FlagsOfTheListBuildCase kFlagsOfTheListBuildCases[] = {
    {"capital letters name the library", {{"Conduit", std::string("BRNDL20.DLL")}}, true, false},
    {"a full path does not", {{"Conduit", std::string("c:\\pilot\\brndl20.dll")}}, false, false},
    {"an unlisted entry counts",
     {{"Module", std::string("m")}, {"Conduit", std::string("Brndl20.dll")}},
     true,
     false},
    {"the old manager by exact name",
     {{"Name", std::string("Conduit Manager")}, {"Conduit", std::string("brindlc.dll")}},
     false,
     true},
    {"other letter case is not the old manager",
     {{"Name", std::string("conduit manager")}},
     false,
     false},
};

using FlagsOfTheListBuild = test_support::CasesOf<ManagerTest, FlagsOfTheListBuildCase>;

TEST_P(FlagsOfTheListBuild, Case) {
  const FlagsOfTheListBuildCase& c = GetParam();
  // A neighbour that sets neither flag, so the result comes from Application1 alone.
  PutOther("Application0", "Memo Pad");
  PutEntry("Application1", c.entry);
  TestForm1& form = Start();
  EXPECT_EQ(form.bBrindleInUse, c.brindleInUse);
  EXPECT_EQ(form.bOldManagerFound, c.oldManager);
  messages().ClearShown();
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, FlagsOfTheListBuild,
                         ::testing::ValuesIn(kFlagsOfTheListBuildCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, HotSyncOneStaysSetForTheRun) {
  PutOther("Application0", "Memo Pad");
  Put("HotSync Manager", "BackupConduit", std::string("BAKCOND.DLL"));
  TestForm1& form = Start();
  EXPECT_FALSE(form.bHotSyncV1) << "the comparison is case-sensitive";
  // Changing the value has no effect by itself; the flag is worked out when the list is built
  // again.
  Put("HotSync Manager", "BackupConduit", std::string("bakcond.dll"));
  form.FillConduitList();
  EXPECT_TRUE(form.bHotSyncV1);
  Put("HotSync Manager", "BackupConduit", std::string("newcond.dll"));
  form.FillConduitList();
  // Once set, the flag survives a rebuild that finds another backup conduit, so CheckCanInstall
  // goes on refusing for the rest of the run.
  EXPECT_TRUE(form.bHotSyncV1);
}

TEST_F(ManagerTest, Application21IsNotListedButTheNextNumberPointsPastIt) {
  // Stores 22 entries, 0 to 21. The list takes numbers up to 20, which gives 21 lines, and the
  // next number comes out as 21.
  for (int n = 0; n <= 21; ++n) PutBrindle("Application" + std::to_string(n), "Entry " + std::to_string(n));
  TestForm1& form = Start();
  ASSERT_EQ(form.ListMain.ListCount(), 21);
  EXPECT_EQ(Lines().back(), "Application20 - Entry 20");
  EXPECT_EQ(form.nNextAppNumber, 21);
}

TEST_F(ManagerTest, MoreLinesThanTheOldTableHoldAreAllListed) {
  for (int n = 0; n <= 20; ++n) PutBrindle("Application" + std::to_string(n), "E" + std::to_string(n));
  for (int n = 0; n <= 10; ++n) {
    PutEntry("Component" + std::to_string(n), {{"Conduit", "C" + std::to_string(n)}});
  }
  TestForm1& form = Start();
  // 21 applications and 11 components make 32 lines, so Component10 stands at index 21 + 10 = 31.
  ASSERT_EQ(form.ListMain.ListCount(), 32);
  ASSERT_EQ(form.asListKeys.size(), 32u);
  EXPECT_EQ(form.asListKeys[31], "Component10");
  // The component was stored with a Conduit only, so loading it by the click raises both warnings.
  messages().Expect("Warning: each conduit entry needs a REMOTE0. The Component10 conduit does not have one.");
  messages().Expect("Warning: each conduit entry needs a CREATOR. The Component10 conduit does not have one.");
  form.ListMain.UserClickLine(31);
  EXPECT_EQ(form.sCurrentKey, "Component10");
  EXPECT_EQ(Field(kFieldConduit), "C10");
}

TEST_F(ManagerTest, EmptyListLeavesTheEditorEmptyAndDisabled) {
  TestForm1& form = Start();
  EXPECT_EQ(form.ListMain.ListCount(), 0);
  // -1 means that no line is selected, so no entry is loaded.
  EXPECT_EQ(form.ListMain.ListIndex(), -1);
  // Goes through the indices that exist, because the numbering of txtData has gaps.
  for (int i : form.txtData.Indices()) {
    EXPECT_EQ(Field(i), "") << i;
    EXPECT_FALSE(form.txtData[i].Enabled()) << i;
  }
  EXPECT_FALSE(form.btnUpdate.Enabled());
  EXPECT_FALSE(form.frmData[kFrameHotSync].Visible());
  EXPECT_FALSE(form.frmData[kFrameNotify].Visible());
  EXPECT_FALSE(form.frmData[kFrameMisc].Visible());
  EXPECT_TRUE(form.frmData[kFrameConduit].Visible());
}

TEST_F(ManagerTest, EntryLoadedAfterAnEmptyListIsUsable) {
  TestForm1& form = Start();
  ASSERT_EQ(form.ListMain.ListCount(), 0);
  // Stored behind the form's back; the form learns of it only through the rebuild on the next
  // line.
  PutBrindle("Application0", "Arrived later");
  form.FillConduitList();
  ASSERT_EQ(form.sCurrentKey, "Application0");
  // The empty list had disabled these fields, so loading an entry has to enable them again.
  // Indices 2 and 14 are left out: they are the module and priority fields, which stay locked even
  // for a Brindle entry.
  for (int i : {0, 1, 3, 4, 5, 6, 7, 10, 11}) EXPECT_TRUE(form.txtData[i].TakesInput()) << i;
  EXPECT_FALSE(form.txtData[kFieldModule].Enabled());
  EXPECT_FALSE(form.txtData[kFieldPriority].Enabled());
  for (int i : {kFieldSyncDirection, kFieldNextSyncDirection}) {
    EXPECT_TRUE(form.comboData[i].TakesInput()) << i;
  }
  EXPECT_TRUE(form.optNotify[kOptExecute].TakesInput());
  EXPECT_TRUE(form.chkData[kFieldDisabled].TakesInput());
}

TEST_F(ManagerTest, GapRepairBuildsTheListAgain) {
  PutBrindle("Application0", "First");
  PutBrindle("Application1", "Second");
  // Built by hand and not through Start(), because gapCheck must be replaced before Load() runs
  // the first check.
  form_ = std::make_unique<TestForm1>(desktop_.services);
  int passes = 0;
  // The first check answers -1, which makes the form build the list again; the second answers 0
  // and ends it. A constant -1 would never let the build finish.
  form_->gapCheck = [&]() -> std::int16_t { return ++passes == 1 ? -1 : 0; };
  form_->Load();
  EXPECT_EQ(form_->gapChecks, 2);
  // Each entry appears once, so the second pass starts from an empty list.
  EXPECT_THAT(Lines(), ElementsAre("Application0 - First", "Application1 - Second"));
}

TEST_F(ManagerTest, SelectingAnotherLineWithEditsAsksFirst) {
  PutBrindle("Application0", "First");
  PutBrindle("Application1", "Second");
  TestForm1& form = Start();
  ASSERT_TRUE(form.txtData[kFieldName].UserType("First, edited"));
  ASSERT_TRUE(form.btnUpdate.Enabled());

  // Yes: stay on the edited entry, edits kept.
  messages().Expect(kAskSave, Answer::kYes);
  // The reminder follows the Yes within the same click, so both boxes are queued before it.
  messages().Expect(kCheckWork);
  form.ListMain.UserClickLine(1);
  EXPECT_EQ(form.ListMain.ListIndex(), 0);
  EXPECT_EQ(form.sCurrentKey, "Application0");
  EXPECT_EQ(Field(kFieldName), "First, edited");
  EXPECT_TRUE(form.bDataChanged);
  // The flag must be down again after a refused click as well, not only after a completed one.
  EXPECT_FALSE(form.bInListClick);

  // No: the other entry is loaded and the edits are gone.
  messages().Expect(kAskSave, Answer::kNo);
  form.ListMain.UserClickLine(1);
  EXPECT_EQ(form.sCurrentKey, "Application1");
  // Moves on only when the change of line is accepted.
  EXPECT_EQ(form.nLastListIndex, 1);
  EXPECT_EQ(Field(kFieldName), "Second");
  EXPECT_FALSE(form.bDataChanged);
  EXPECT_FALSE(form.btnUpdate.Enabled());
  // No discards the typed name without writing it, so the stored one is unchanged.
  EXPECT_EQ(Get("Application0", "Name"), RegValue(std::string("First")));
}

struct ClosingWithEditsCase {
  const char* what;
  // The returned value differs in origin between the two ways, so the test ignores it and asks the
  // form whether it is closed.
  std::function<bool(TestForm1&)> close;
};
const ClosingWithEditsCase kClosingWithEditsCases[] = {
    {"close box", [](TestForm1& f) { return f.UserClose(); }},
    {"Done",
     [](TestForm1& f) {
       f.btnDone.UserClick();
       return f.Closed();
     }},
};

using ClosingWithEdits = test_support::CasesOf<ManagerTest, ClosingWithEditsCase>;

// Tries to close twice with the same edit pending: Yes must keep the window and the text, and the
// second try must ask again, since nothing was saved in between.
TEST_P(ClosingWithEdits, Case) {
  const ClosingWithEditsCase& c = GetParam();
  PutBrindle("Application0", "First");
  TestForm1& form = Start();
  form.txtData[kFieldRemote0].UserType("changed");
  messages().Expect(kAskSave, Answer::kYes);
  messages().Expect(kCheckWork);
  c.close(form);
  EXPECT_FALSE(form.Closed());
  EXPECT_EQ(Field(kFieldRemote0), "changed");

  messages().Expect(kAskSave, Answer::kNo);
  c.close(form);
  EXPECT_TRUE(form.Closed());
  // "lumoDB" is what PutBrindle stored; closing after No has not written the typed text.
  EXPECT_EQ(Get("Application0", "Remote0"), RegValue(std::string("lumoDB")));
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, ClosingWithEdits, ::testing::ValuesIn(kClosingWithEditsCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, ClosingWithoutEditsAsksNothing) {
  PutBrindle("Application0", "First");
  TestForm1& form = Start();
  EXPECT_TRUE(form.UserClose());
  EXPECT_TRUE(form.Closed());
}

TEST_F(ManagerTest, ExitEndsAtOnceUnlessTheUserStays) {
  PutBrindle("Application0", "First");
  TestForm1& form = Start();
  form.txtData[kFieldName].UserType("x");
  messages().Expect(kAskSave, Answer::kYes);
  messages().Expect(kCheckWork);
  // The click is delivered, which is all that true says here; the Yes then stops the program from
  // ending.
  EXPECT_TRUE(form.mnuExit.UserClick());
  EXPECT_FALSE(form.Ended());

  messages().Expect(kAskSave, Answer::kNo);
  form.mnuExit.UserClick();
  EXPECT_TRUE(form.Ended());
  EXPECT_FALSE(form.Closed()) << "Exit skips the query-unload step";
}

}  // namespace
}  // namespace brindle::manager::testing
