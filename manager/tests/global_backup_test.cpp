// The global backup settings: shown and stored at start, stored as the user changes them.
#include <gtest/gtest.h>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

RegValue Text(const char* text) { return std::string(text); }
RegValue Number(std::int32_t n) { return n; }

TEST_F(ManagerTest, FirstStartStoresTheDefaults) {
  PutOther("Application0", "Memo");
  ASSERT_FALSE(KeyExists("ApplicationBC"));
  TestForm1& form = Start();
  EXPECT_EQ(form.txtGBDir.Text(), "GBackup");
  EXPECT_EQ(form.comboGBType.Text(), "none");
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("GBackup"));
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpMode"), Number(0));
  EXPECT_FALSE(form.bGBChanged);
}

struct StartShowsAndStoresWhatIsThereCase {
  const char* what;
  RegValue directory;  // nothing: absent
  RegValue mode;
  const char* shown;
  int choice;
  RegValue storedDirectory;
  RegValue storedMode;
};
const StartShowsAndStoresWhatIsThereCase kStartShowsAndStoresWhatIsThereCases[] = {
    {"both stored", Text("D:\\Backups"), Number(3), "D:\\Backups", 3, Text("D:\\Backups"),
     Number(3)},
    {"empty directory shows the default", Text(""), Number(1), "GBackup", 1, Text("GBackup"),
     Number(1)},
    {"mode out of range: nothing stored", Text("Keep"), Number(5), "Keep", -1, Text("Keep"),
     Number(5)},
    {"negative mode: nothing stored", RegValue{}, Number(-1), "GBackup", -1, RegValue{},
     Number(-1)},
};

using StartShowsAndStoresWhatIsThere =
    test_support::CasesOf<ManagerTest, StartShowsAndStoresWhatIsThereCase>;

TEST_P(StartShowsAndStoresWhatIsThere, Case) {
  const StartShowsAndStoresWhatIsThereCase& c = GetParam();
  PutOther("Application0", "Memo");
  CreateKey("ApplicationBC");
  if (!IsNothing(c.directory)) Put("ApplicationBC", "GlobalDumpDirectory", c.directory);
  Put("ApplicationBC", "GlobalDumpMode", c.mode);
  TestForm1& form = Start();
  EXPECT_EQ(form.txtGBDir.Text(), c.shown);
  EXPECT_EQ(form.comboGBType.ListIndex(), c.choice);
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), c.storedDirectory);
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpMode"), c.storedMode);
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, StartShowsAndStoresWhatIsThere,
                         ::testing::ValuesIn(kStartShowsAndStoresWhatIsThereCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, ChoosingAModeStoresBothAtOnce) {
  PutOther("Application0", "Memo");
  TestForm1& form = Start();
  form.txtGBDir.UserType("Typed");  // not stored yet: the field still has the focus
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("GBackup"));
  form.comboGBType.UserChoose(4);
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpMode"), Number(4));
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("Typed"));
  EXPECT_FALSE(form.bGBChanged);
  EXPECT_FALSE(form.bDataChanged) << "not part of the editor's changes";
  EXPECT_FALSE(form.btnUpdate.Enabled());
}

TEST_F(ManagerTest, DirectoryIsStoredWhenTheFieldLosesTheFocus) {
  PutOther("Application0", "Memo");
  TestForm1& form = Start();
  ASSERT_TRUE(form.txtGBDir.UserFocus());
  form.txtGBDir.UserType("");
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("GBackup"));
  form.txtGBDir.UserLeave();
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text(""));

  // Leaving without typing stores nothing.
  Put("ApplicationBC", "GlobalDumpDirectory", Text("Outside"));
  form.txtGBDir.UserFocus();
  form.txtGBDir.UserLeave();
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("Outside"));

  // The next build shows the default for the empty directory.
  Put("ApplicationBC", "GlobalDumpDirectory", Text(""));
  form.FillConduitList();
  EXPECT_EQ(form.txtGBDir.Text(), "GBackup");
}

// Closing the window leaves the field as a click elsewhere does: the typed directory is
// stored, whether the window then closes or stays for unsaved edits.
TEST_F(ManagerTest, ClosingTheWindowStoresATypedDirectory) {
  PutBrindle("Application0", "LumoView");
  TestForm1& form = Start();
  form.txtData[kFieldName].UserType("Edited");
  form.txtGBDir.UserFocus();
  form.txtGBDir.UserType("Typed");
  messages().Expect("The conduit data has been changed. Do you wish to save it first?",
                    forms::Answer::kYes);
  messages().Expect("Please check your work and hit the Update button");
  EXPECT_FALSE(form.UserClose());
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("Typed"));

  form.txtGBDir.UserFocus();
  form.txtGBDir.UserType("Typed again");
  messages().Expect("The conduit data has been changed. Do you wish to save it first?",
                    forms::Answer::kNo);
  EXPECT_TRUE(form.UserClose());
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("Typed again"));
}

TEST_F(ManagerTest, DirectoryEditWithAModeOutOfRangeStoresMinusOne) {
  PutOther("Application0", "Memo");
  Put("ApplicationBC", "GlobalDumpMode", Number(9));
  TestForm1& form = Start();
  form.txtGBDir.UserFocus();
  form.txtGBDir.UserType("Mine");
  form.txtGBDir.UserLeave();
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpDirectory"), Text("Mine"));
  EXPECT_EQ(Get("ApplicationBC", "GlobalDumpMode"), Number(-1));
}

}  // namespace
}  // namespace brindle::manager::testing
