// The Install menu: the presets as they reach the registry after Update, the
// already-installed test, the save questions before a new entry, and the numbers new
// entries get.
#include <gtest/gtest.h>

#include <algorithm>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

using forms::Answer;
using ::testing::ElementsAre;

const char* const kCheckAndUpdate =
    "Please check the information on the right hand side and click on the Update button";
const char* const kAskSave = "The conduit data has been changed. Do you wish to save it first?";
const char* const kCheckWork = "Please check your work and hit the Update button";

// An entry of the Brindle library is registered already, so installing asks nothing
// about files.
class InstallTest : public ManagerTest {
 protected:
  TestForm1& StartWithBase() {
    PutBrindle("Application0", "Base");
    return Start();
  }
};

struct EachPresetReachesTheRegistryAfterUpdateCase {
  const char* what;  // the preset
  forms::MenuItem& (*item)(TestForm1&);
  std::string closing;
  std::vector<std::string> values;  // of Application1 after Update, sorted
};
const auto common = [](std::vector<std::string> own) {
  for (const char* v : {"Backups=#5", "Conduit=brndl20.dll", "Disabled=#0", "Integrate=#0",
                        "Module=brndl20.dll", "NotifyAppTopic=notify"}) {
    own.push_back(v);
  }
  std::sort(own.begin(), own.end());
  return own;
};
const EachPresetReachesTheRegistryAfterUpdateCase kEachPresetReachesTheRegistryAfterUpdateCases[] =
    {
        {"TrillView", [](TestForm1& f) -> forms::MenuItem& { return f.mnuInstallTV; },
         kCheckAndUpdate,
         common({"Name=TrillView", "Creator=#1953977424", "Remote0=trilldat", "Directory=TrillVw",
                 "File0=trillvw.pdb", "SyncDirection=#0", "NextSyncDirection=#2",
                 "NotifyAppService=TrillVw"})},
        {"LumoView", [](TestForm1& f) -> forms::MenuItem& { return f.mnuInstallLV; },
         kCheckAndUpdate,
         common({"Name=LumoView", "Creator=#1817529679", "Remote0=lumoDB", "Directory=LumoView",
                 "File0=lumovw.pdb", "SyncDirection=#0", "NextSyncDirection=#2",
                 "NotifyAppService=LumoView"})},
        // "(default)" for the next direction: no NextSyncDirection at all.
        {"PilotCash", [](TestForm1& f) -> forms::MenuItem& { return f.mnuInstallMC; },
         "Pilot Cash uses categories. You should not do a 'bothway' sync. Use either 'Pilot to "
         "PC' or 'PC to Pilot'\r\nPlease check the information on the right hand side and click "
         "on the Update button",
         common({"Name=PilotCash", "Creator=#1131374958", "Remote0=CashDB", "Directory=PCash",
                 "File0=pcash.pdb", "SyncDirection=#2", "NotifyAppService=PCashView"})},
        {"Jolt", [](TestForm1& f) -> forms::MenuItem& { return f.mnuInstallJolt; }, kCheckAndUpdate,
         common({"Name=Jolt Pilot Quick Starter", "Creator=#1248808052", "Remote0=JOLTDB",
                 "Directory=jolt", "File0=jolt.pdb", "SyncDirection=#0", "NextSyncDirection=#2",
                 "NotifyAppService=joltView"})},
        {"New", [](TestForm1& f) -> forms::MenuItem& { return f.mnuInstallNew; },
         "Please enter the appropriate information on the right hand side and click on the "
         "Update button",
         common({"Name=", "Creator=#0", "Remote0=", "Directory=", "File0=.pdb", "SyncDirection=#0",
                 "NextSyncDirection=#2", "NotifyAppService=appname"})},
};

using EachPresetReachesTheRegistryAfterUpdate =
    test_support::CasesOf<InstallTest, EachPresetReachesTheRegistryAfterUpdateCase>;

TEST_P(EachPresetReachesTheRegistryAfterUpdate, Case) {
  const EachPresetReachesTheRegistryAfterUpdateCase& c = GetParam();
  TestForm1& form = StartWithBase();
  // With unsaved edits the save question comes twice, the second time as PrepInsert
  // clears the line.
  form.chkData[kFieldDisabled].UserClick();
  messages().Expect(kAskSave, Answer::kNo);
  messages().Expect(kAskSave, Answer::kNo);
  messages().Expect(c.closing);
  ASSERT_TRUE(c.item(form).UserClick());
  EXPECT_EQ(form.ListMain.ListIndex(), -1);
  EXPECT_EQ(form.nLastListIndex, -1);
  EXPECT_EQ(form.sCurrentKey, "Application1");
  EXPECT_EQ(form.nNextAppNumber, 2);
  EXPECT_TRUE(form.btnUpdate.Enabled());
  EXPECT_FALSE(KeyExists("Application1")) << "nothing is written before Update";

  ASSERT_TRUE(form.btnUpdate.UserClick());
  EXPECT_EQ(Dump("Application1"), c.values);
  EXPECT_EQ(form.ListMain.ListIndex(), 0) << "line 0 after saving a new entry";
}
INSTANTIATE_TEST_SUITE_P(InstallTest, EachPresetReachesTheRegistryAfterUpdate,
                         ::testing::ValuesIn(kEachPresetReachesTheRegistryAfterUpdateCases),
                         test_support::CaseNameOfWhat());

struct AlreadyInstalledLooksForTheWordInEveryLineCase {
  const char* what;
  Values entry;      // stored as Application1
  Values component;  // stored as Component0 when not empty
  bool blocked;
};
const AlreadyInstalledLooksForTheWordInEveryLineCase
    kAlreadyInstalledLooksForTheWordInEveryLineCases[] = {
        {"a component line", {}, {{"Conduit", std::string("Jolt sync")}}, true},
        {"inside another application's name", {{"Name", std::string("MyJolter")}}, {}, true},
        {"the word in other letter case", {{"Name", std::string("jolt pad")}}, {}, false},
};

using AlreadyInstalledLooksForTheWordInEveryLine =
    test_support::CasesOf<InstallTest, AlreadyInstalledLooksForTheWordInEveryLineCase>;

TEST_P(AlreadyInstalledLooksForTheWordInEveryLine, Case) {
  const AlreadyInstalledLooksForTheWordInEveryLineCase& c = GetParam();
  if (!c.entry.empty()) PutEntry("Application1", c.entry);
  if (!c.component.empty()) PutEntry("Component0", c.component);
  TestForm1& form = StartWithBase();
  const std::string shown = Field(kFieldName);
  messages().Expect(c.blocked ? "The Jolt conduit is already installed." : kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallJolt.UserClick());
  if (c.blocked) {
    EXPECT_EQ(Field(kFieldName), shown);
    EXPECT_EQ(form.ListMain.ListIndex(), 0);
    EXPECT_EQ(form.nNextAppNumber, c.entry.empty() ? 1 : 2);
    EXPECT_FALSE(form.btnUpdate.Enabled());
  } else {
    EXPECT_EQ(Field(kFieldName), "Jolt Pilot Quick Starter");
  }
}
INSTANTIATE_TEST_SUITE_P(InstallTest, AlreadyInstalledLooksForTheWordInEveryLine,
                         ::testing::ValuesIn(kAlreadyInstalledLooksForTheWordInEveryLineCases),
                         test_support::CaseNameOfWhat());

// The set-up checks come before the already-installed test.
TEST_F(InstallTest, SetupQuestionsComeBeforeAlreadyInstalled) {
  PutBrindle("Application0", "TrillView");
  PutOther("Application1", "Conduit Manager");
  TestForm1& form = Start();
  messages().Expect(
      "Your computer has an installation of the Brindle Conduit Manager 1, which is not "
      "compatible with your HotSync system. Do you want to delete it",
      Answer::kYes);
  messages().Expect("The TrillView conduit is already installed.");
  ASSERT_TRUE(form.mnuInstallTV.UserClick());
}

// Answering Yes to the second question keeps the line selected; the editor still gets the
// new entry.
TEST_F(InstallTest, YesToTheSecondSaveQuestionKeepsTheLine) {
  TestForm1& form = StartWithBase();
  form.txtData[kFieldRemote0].UserType("edited");
  messages().Expect(kAskSave, Answer::kNo);
  messages().Expect(kAskSave, Answer::kYes);
  messages().Expect(kCheckWork);
  messages().Expect(kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallLV.UserClick());
  EXPECT_EQ(form.ListMain.ListIndex(), 0);
  EXPECT_EQ(Field(kFieldName), "LumoView");
  EXPECT_EQ(form.sCurrentKey, "Application1");

  // Yes to the first question: nothing happens.
  messages().Expect(kAskSave, Answer::kYes);
  messages().Expect(kCheckWork);
  ASSERT_TRUE(form.mnuInstallTV.UserClick());
  EXPECT_EQ(Field(kFieldName), "LumoView");
  EXPECT_EQ(form.nNextAppNumber, 2);
}

// Whatever entry the editor showed last, a prepared entry can be completed: its fields
// take input, its sync, notification and Disabled frames show, and its service and topic
// are stored as such, not as the command lines of an entry in Execute mode.
struct PreparedEntryIsEditableWhateverWasShownBeforeCase {
  const char* shownBefore;
  Values entry;  // Application1, selected before the install
};
const PreparedEntryIsEditableWhateverWasShownBeforeCase
    kPreparedEntryIsEditableWhateverWasShownBeforeCases[] = {
        {"another conduit's entry",
         {{"Name", std::string("Memo")},
          {"Conduit", std::string("memo20.dll")},
          {"Creator", std::int32_t{0x6D656D6F}},
          {"Remote0", std::string("MemoDB")}}},
        {"a Brindle entry in Execute mode",
         {{"Name", std::string("Runner")},
          {"Conduit", std::string("brndl20.dll")},
          {"Creator", std::int32_t{0x52756E72}},
          {"Remote0", std::string("RunDB")},
          {"SyncDirection", std::int32_t{0}},
          {"NotifyExecStart", std::string("start.sh")},
          {"NotifyExecEnd", std::string("end.sh")}}},
};

using PreparedEntryIsEditableWhateverWasShownBefore =
    test_support::CasesOf<InstallTest, PreparedEntryIsEditableWhateverWasShownBeforeCase>;

TEST_P(PreparedEntryIsEditableWhateverWasShownBefore, Case) {
  const PreparedEntryIsEditableWhateverWasShownBeforeCase& c = GetParam();
  PutBrindle("Application0", "Base");
  PutEntry("Application1", c.entry);
  TestForm1& form = Start();
  form.ListMain.UserClickLine(1);
  messages().Expect(kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallLV.UserClick());

  for (int field : {kFieldName, kFieldConduit, kFieldFile0, kFieldDirectory, kFieldBackups,
                    kFieldCreator, kFieldRemote0, kFieldNotify1, kFieldNotify2}) {
    EXPECT_TRUE(form.txtData[field].Enabled()) << "field " << field;
  }
  for (int frame : {kFrameHotSync, kFrameNotify, kFrameMisc}) {
    EXPECT_TRUE(form.frmData[frame].Visible()) << "frame " << frame;
  }
  EXPECT_TRUE(form.optNotify[kOptDde].Value());
  EXPECT_EQ(form.Label2[kFieldNotify1].Caption(), "Notify App Service");

  ASSERT_TRUE(form.btnUpdate.UserClick());
  EXPECT_EQ(Get("Application2", "NotifyAppService"), RegValue(std::string("LumoView")));
  EXPECT_EQ(Get("Application2", "NotifyAppTopic"), RegValue(std::string("notify")));
  EXPECT_FALSE(HasValue("Application2", "NotifyExecStart"));
}
INSTANTIATE_TEST_SUITE_P(
    InstallTest, PreparedEntryIsEditableWhateverWasShownBefore,
    ::testing::ValuesIn(kPreparedEntryIsEditableWhateverWasShownBeforeCases),
    [](const ::testing::TestParamInfo<PreparedEntryIsEditableWhateverWasShownBeforeCase>& item) {
      const PreparedEntryIsEditableWhateverWasShownBeforeCase& c = item.param;
      return test_support::CaseNameOf(c.shownBefore);
    });

// A prepared entry that is dropped keeps its number taken until the next rebuild; the
// entry saved after it leaves a gap that the rebuild offers to close.
TEST_F(InstallTest, DroppedEntryLeavesItsNumberTaken) {
  TestForm1& form = StartWithBase();
  messages().Expect(kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallLV.UserClick());
  messages().Expect(kAskSave, Answer::kNo);
  messages().Expect(kCheckAndUpdate);
  ASSERT_TRUE(form.mnuInstallTV.UserClick());
  EXPECT_EQ(form.sCurrentKey, "Application2");
  messages().Expect(
      "There is a gap detected in the numbering system for your conduits. Do you wish to have "
      "this gap repaired?",
      Answer::kYes);
  ASSERT_TRUE(form.btnUpdate.UserClick());
  EXPECT_THAT(Lines(), ElementsAre("Application0 - Base", "Application1 - TrillView"));
  EXPECT_FALSE(KeyExists("Application2"));
  EXPECT_EQ(form.nNextAppNumber, 2);
}

}  // namespace
}  // namespace brindle::manager::testing
