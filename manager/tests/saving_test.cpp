// The Update button: what lands in the hive for Brindle and other entries, new entries,
// the internal-error messages and the input Update refuses.
#include <gtest/gtest.h>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

using ::testing::ElementsAre;

RegValue Text(const char* text) { return std::string(text); }
// Takes 64 bits so that a case can give a value above 0x7FFFFFFF in plain hex. The cast keeps the
// bit pattern: 0xFFFFFFFF becomes -1, which is how the signed registry number compares.
RegValue Number(std::int64_t n) { return static_cast<std::int32_t>(n); }

// The first seven are the basic values stored for any application entry; the rest are written for
// Brindle entries. A value missing from this list would escape the "nothing written" comparisons,
// so a newly stored value belongs here too.
const char* const kAllValues[] = {"Name", "Conduit", "Module", "Creator", "Remote0",
                                  "Directory", "File0", "Backups", "SyncDirection",
                                  "NextSyncDirection", "NotifyAppService", "NotifyAppTopic",
                                  "NotifyExecStart", "NotifyExecEnd", "Disabled", "Integrate"};

// For the tests of refused input: they take a snapshot before editing and compare it after Update,
// which shows that no value was written before the refusal.
class SavingTest : public ManagerTest {
 protected:
  // Every value an entry can hold, in a fixed order.
  std::vector<RegValue> Snapshot(const std::string& key) {
    std::vector<RegValue> out;
    for (const char* name : kAllValues) out.push_back(Get(key, name));
    return out;
  }
};

// What the editor would hold for a new entry made ready for saving under the next number.
void PrepareNewEntry(TestForm1& form, const std::string& name) {
  // The selection and the form's own record of it are cleared together, so that no listed entry
  // counts as the one being edited.
  form.ListMain.SetListIndex(-1);
  form.nLastListIndex = -1;
  form.txtData[kFieldConduit].SetText("brndl20.dll");
  form.txtData[kFieldModule].SetText("brndl20.dll");
  form.txtData[kFieldName].SetText(name);
  // Stored with the first letter in the highest byte: l, U, M, O give 0x6C554D4F.
  form.txtData[kFieldCreator].SetText("lUMO");
  form.txtData[kFieldRemote0].SetText("lumoDB");
  form.txtData[kFieldDirectory].SetText("LumoView");
  form.txtData[kFieldFile0].SetText("lumovw.pdb");
  form.txtData[kFieldBackups].SetText("5");
  form.comboData[kFieldSyncDirection].SetListIndex(0);
  form.comboData[kFieldNextSyncDirection].SetListIndex(2);
  form.txtData[kFieldNotify1].SetText("LumoView");
  form.txtData[kFieldNotify2].SetText("notify");
  form.chkData[kFieldDisabled].SetValue(0);
  // The key takes the number before it is advanced. With one entry listed, nNextAppNumber is 1, so
  // the key is Application1 and the counter goes to 2.
  form.sCurrentKey = "Application" + std::to_string(form.nNextAppNumber);
  ++form.nNextAppNumber;
}

TEST_F(ManagerTest, SavingABrindleEntryWritesEveryValue) {
  PutOther("Application0", "Memo");
  PutBrindle("Application1", "LumoView");
  // A value other than 0, so that the 0 found after saving must have been written by Update.
  Put("Application1", "Integrate", std::int32_t{7});
  TestForm1& form = Start();
  form.ListMain.UserClickLine(1);
  form.txtData[kFieldName].UserType("LumoView 2");
  // One letter too many on purpose: the first four are stored as 0x61626364, and the reloaded
  // field shows "abcd".
  form.txtData[kFieldCreator].UserType("abcde");
  form.txtData[kFieldRemote0].UserType("lumoDB2");
  form.txtData[kFieldDirectory].UserType("Lumo2");
  form.txtData[kFieldFile0].UserType("lumo2.pdb");
  form.txtData[kFieldBackups].UserType("7");
  form.comboData[kFieldSyncDirection].UserChoose(3);
  form.comboData[kFieldNextSyncDirection].UserChoose(1);
  form.txtData[kFieldNotify1].UserType("tamsel");
  form.chkData[kFieldDisabled].UserClick();
  ASSERT_TRUE(form.btnUpdate.UserClick());

  EXPECT_EQ(Get("Application1", "Name"), Text("LumoView 2"));
  EXPECT_EQ(Get("Application1", "Conduit"), Text("brndl20.dll"));
  EXPECT_EQ(Get("Application1", "Module"), Text("brndl20.dll"));
  EXPECT_EQ(Get("Application1", "Creator"), Number(0x61626364));
  EXPECT_EQ(Get("Application1", "Remote0"), Text("lumoDB2"));
  EXPECT_EQ(Get("Application1", "Directory"), Text("Lumo2"));
  EXPECT_EQ(Get("Application1", "File0"), Text("lumo2.pdb"));
  EXPECT_EQ(Get("Application1", "Backups"), Number(7));
  EXPECT_EQ(Get("Application1", "SyncDirection"), Number(3));
  EXPECT_EQ(Get("Application1", "NextSyncDirection"), Number(1));
  EXPECT_EQ(Get("Application1", "NotifyAppService"), Text("tamsel"));
  EXPECT_EQ(Get("Application1", "NotifyAppTopic"), Text("notify"));
  EXPECT_EQ(Get("Application1", "Disabled"), Number(1));
  EXPECT_EQ(Get("Application1", "Integrate"), Number(0));

  // Rebuilt and the same line loaded again, clean.
  EXPECT_EQ(form.ListMain.ListIndex(), 1);
  EXPECT_EQ(form.ListMain.List(1), "Application1 - LumoView 2");
  EXPECT_EQ(Field(kFieldCreator), "abcd");
  EXPECT_FALSE(form.bDataChanged);
  EXPECT_FALSE(form.btnUpdate.Enabled());
  EXPECT_EQ(Get("Application0", "Name"), Text("Memo"));
}

TEST_F(ManagerTest, SavingAnotherEntryWritesTheSevenBasicValuesOnly) {
  PutOther("Application0", "Memo");
  // Differs from the 3 chosen below, so a value written by mistake would show.
  Put("Application0", "SyncDirection", std::int32_t{1});
  TestForm1& form = Start();
  ASSERT_TRUE(form.frmData[kFrameHotSync].Visible());
  // The choice counts as a change and enables Update, although the direction is not stored for
  // this kind of entry.
  form.comboData[kFieldSyncDirection].UserChoose(3);
  ASSERT_TRUE(form.btnUpdate.Enabled());
  // A left click on the label with Ctrl held unlocks the field, which is otherwise closed to
  // typing for an entry that is not Brindle's.
  form.Label2[kFieldName].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  form.txtData[kFieldName].UserType("Memo Pad");
  form.Label2[kFieldBackups].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  // A Brindle entry would be refused with this text. Here it must neither raise a message nor be
  // stored.
  form.txtData[kFieldBackups].UserType("not a number");
  form.btnUpdate.UserClick();

  EXPECT_EQ(Get("Application0", "Name"), Text("Memo Pad"));
  EXPECT_EQ(Get("Application0", "Creator"), Number(0x6D656D6F));
  EXPECT_EQ(Get("Application0", "SyncDirection"), Number(1)) << "not stored for other entries";
  for (const char* name : {"Backups", "NextSyncDirection", "NotifyAppService", "NotifyAppTopic",
                           "Disabled", "Integrate"}) {
    EXPECT_FALSE(HasValue("Application0", name)) << name;
  }
}

TEST_F(ManagerTest, ConduitChangedAwayFromBrindleKeepsTheBrindleValues) {
  PutBrindle("Application0", "Was Brindle");
  TestForm1& form = Start();
  // The conduit text at the time of saving decides which values are written. With other.dll in
  // place the entry is saved as a foreign one, so the direction and the Disabled box changed below
  // are dropped and the stored zeros remain.
  form.txtData[kFieldConduit].UserType("other.dll");
  form.comboData[kFieldSyncDirection].UserChoose(2);
  form.chkData[kFieldDisabled].UserClick();
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "Conduit"), Text("other.dll"));
  EXPECT_EQ(Get("Application0", "SyncDirection"), Number(0));
  EXPECT_EQ(Get("Application0", "Disabled"), Number(0));
  EXPECT_FALSE(form.frmData[kFrameNotify].Visible());
}

TEST_F(ManagerTest, NextDirectionDefaultWritesNothingAndKeepsAnOldOne) {
  PutBrindle("Application0", "Lumo");
  Put("Application0", "NextSyncDirection", std::int32_t{1});
  TestForm1& form = Start();
  // Item 4 is "(default)". It leaves the stored 1 alone instead of deleting it, so the reload
  // shows the text for 1 again.
  form.comboData[kFieldNextSyncDirection].UserChoose(4);
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "NextSyncDirection"), Number(1));
  EXPECT_EQ(form.comboData[kFieldNextSyncDirection].Text(), "bothway sync, full data check");

  // A new entry saved with "(default)" has none at all.
  PrepareNewEntry(form, "Cash");
  // Has to follow PrepareNewEntry, which chooses item 2.
  form.comboData[kFieldNextSyncDirection].SetListIndex(4);
  form.btnUpdate.Click();
  // Without this check the missing value below could simply mean that no key was created.
  EXPECT_TRUE(KeyExists("Application1"));
  EXPECT_FALSE(HasValue("Application1", "NextSyncDirection"));
  EXPECT_EQ(Get("Application1", "SyncDirection"), Number(0));
}

TEST_F(ManagerTest, SwitchingNotifyModeDeletesTheOtherPair) {
  PutBrindle("Application0", "Lumo");
  TestForm1& form = Start();
  // The same two text fields serve both modes; the option decides which pair of values they are
  // saved to. The pair of the other mode must go, so that an entry never keeps both.
  form.optNotify[kOptExecute].UserClick();
  form.txtData[kFieldNotify1].UserType("run-start");
  form.txtData[kFieldNotify2].UserType("run-end");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "NotifyExecStart"), Text("run-start"));
  EXPECT_EQ(Get("Application0", "NotifyExecEnd"), Text("run-end"));
  EXPECT_FALSE(HasValue("Application0", "NotifyAppService"));
  EXPECT_FALSE(HasValue("Application0", "NotifyAppTopic"));
  EXPECT_TRUE(form.optNotify[kOptExecute].Value()) << "reloaded in Execute mode";

  // The way back is tested as well, since each direction deletes a different pair.
  form.optNotify[kOptDde].UserClick();
  form.txtData[kFieldNotify1].UserType("LumoView");
  form.txtData[kFieldNotify2].UserType("notify");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "NotifyAppService"), Text("LumoView"));
  EXPECT_EQ(Get("Application0", "NotifyAppTopic"), Text("notify"));
  EXPECT_FALSE(HasValue("Application0", "NotifyExecStart"));
  EXPECT_FALSE(HasValue("Application0", "NotifyExecEnd"));
}

TEST_F(ManagerTest, ProgramBugTwelveWhenNothingChanged) {
  PutBrindle("Application0", "Lumo");
  TestForm1& form = Start();
  messages().Expect(ProgramBugText(12));
  // Click runs the handler directly. UserClick would not get through, because Update is disabled
  // while nothing has changed.
  form.btnUpdate.Click();
  EXPECT_EQ(Get("Application0", "Integrate"), Number(0));
}

TEST_F(ManagerTest, ProgramBugThirteenOnAComponentWritesNothing) {
  PutEntry("Component0", {{"Conduit", std::string("Address Book")},
                          {"Remote0", std::string("AddressDB")},
                          {"Creator", std::int32_t{0x61646472}}});
  TestForm1& form = Start();
  // Component fields are locked too; the name has to be opened before there is an edit that
  // enables Update.
  form.Label2[kFieldName].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  form.txtData[kFieldName].UserType("Renamed");
  messages().Expect(ProgramBugText(13));
  form.btnUpdate.UserClick();
  EXPECT_FALSE(HasValue("Component0", "Name"));
  // The refused edit stays in the editor, still marked as unsaved.
  EXPECT_EQ(Field(kFieldName), "Renamed");
  EXPECT_TRUE(form.bDataChanged);
  EXPECT_TRUE(form.btnUpdate.Enabled());
}

struct ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase {
  std::string key;
  int bug;
};
// The first key reads Application1\\x once the C++ escapes are resolved, a path with an empty part
// between its backslashes. The second has 11 + 300 = 311 characters, above the registry's limit of
// 255 for a key name, so opening finds nothing and creating fails.
const ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase
    kProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCases[] = {
        {"Application1\\\\x", 14},                    // a path the registry refuses
        {"Application" + std::string(300, '9'), 15},  // absent, and too long to create
};

class ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpened
    : public ManagerTest,
      public ::testing::WithParamInterface<
          ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase> {};

TEST_P(ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpened, Case) {
  const ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase& c = GetParam();
  PutBrindle("Application0", "First");
  TestForm1& form = Start();
  PrepareNewEntry(form, "Nowhere");
  // Set after PrepareNewEntry, which would otherwise put Application1 back.
  form.sCurrentKey = c.key;
  messages().Expect(ProgramBugText(c.bug));
  form.btnUpdate.UserClick();
  // Checks here that the message was really shown, before looking at the state it leaves behind.
  messages().Verify();
  EXPECT_TRUE(form.bDataChanged);
  EXPECT_TRUE(form.btnUpdate.Enabled());
  EXPECT_EQ(Field(kFieldName), "Nowhere");
  // Neither the prepared number nor the first part of the refused path may be left behind as an
  // empty key.
  EXPECT_FALSE(KeyExists("Application1"));
}
INSTANTIATE_TEST_SUITE_P(
    ManagerTest, ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpened,
    ::testing::ValuesIn(kProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCases),
    [](const ::testing::TestParamInfo<ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase>&
           item) {
      const ProgramBugsFourteenAndFifteenWhenTheKeyCannotBeOpenedCase& c = item.param;
      // Named by the bug number, because test names allow letters, digits and underscores, and the
      // keys contain backslashes or run to hundreds of characters.
      return test_support::CaseNameOf(c.bug);
    });

TEST_F(ManagerTest, SavingANewEntryCreatesItsKey) {
  PutBrindle("Application0", "First");
  TestForm1& form = Start();
  PrepareNewEntry(form, "LumoView");
  ASSERT_EQ(form.sCurrentKey, "Application1");
  // The key must be absent up to this point, or the save would not prove that Update creates it.
  ASSERT_FALSE(KeyExists("Application1"));
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application1", "Name"), Text("LumoView"));
  EXPECT_EQ(Get("Application1", "Creator"), Number(0x6C554D4F));
  EXPECT_EQ(Get("Application1", "NextSyncDirection"), Number(2));
  EXPECT_EQ(Get("Application1", "Integrate"), Number(0));
  EXPECT_THAT(Lines(), ElementsAre("Application0 - First", "Application1 - LumoView"));
  EXPECT_EQ(form.ListMain.ListIndex(), 0) << "nothing was selected before the build";
  // The rebuild selects the first line when none was selected, and the current key moves with it
  // from the new entry to Application0.
  EXPECT_EQ(form.sCurrentKey, "Application0");
}

TEST_F(ManagerTest, SavingANewEntryIntoAnExistingKeyWithoutName) {
  PutBrindle("Application0", "First");
  // A key without a Name does not count as an entry: its number is still handed out as the next
  // one. Saving then fills the existing key and must leave values it does not know, such as
  // Priority, in place.
  PutEntry("Application1", {{"Priority", std::int32_t{3}}});
  TestForm1& form = Start();
  PrepareNewEntry(form, "Second");
  ASSERT_EQ(form.sCurrentKey, "Application1");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application1", "Name"), Text("Second"));
  EXPECT_EQ(Get("Application1", "Priority"), Number(3));
  EXPECT_EQ(form.nNextAppNumber, 2);
}

TEST_F(ManagerTest, Application21IsCreatedButNotListed) {
  // Numbers 0 to 20 fill the 21 lines that the list reads.
  for (int n = 0; n <= 20; ++n) PutBrindle("Application" + std::to_string(n), "E" + std::to_string(n));
  TestForm1& form = Start();
  PrepareNewEntry(form, "Twenty-one");
  ASSERT_EQ(form.sCurrentKey, "Application21");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application21", "Name"), Text("Twenty-one"));
  EXPECT_EQ(form.ListMain.ListCount(), 21);
  // PrepareNewEntry had advanced the counter to 22. The rebuild counts again from the entries it
  // lists and arrives at 21.
  EXPECT_EQ(form.nNextAppNumber, 21);
}

struct CreatorKeyAsStoredCase {
  const char* what;
  const char* typed;
  RegValue stored;  // nothing: refused, nothing written
};
// Characters are counted, not UTF-8 bytes, and each becomes one Windows-1252 byte, the first one
// highest: "ab", euro sign, "d" is six bytes as typed and is stored as 61 62 80 64. Some literals
// are split because a hex escape would otherwise swallow a following a to f as further digits.
const CreatorKeyAsStoredCase kCreatorKeyAsStoredCases[] = {
    {"empty: 0", "", Number(0)},
    {"four letters", "abcd", Number(0x61626364)},
    {"a fifth letter is ignored", "abcde", Number(0x61626364)},
    {"e acute is 0xE9 without overflow",
     "\xC3\xA9" "abc",
     Number(0xE9616263)},
    {"four y diaeresis", "\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF", Number(0xFFFFFFFF)},
    {"the euro sign is 0x80 in Windows 1252",
     "ab\xE2\x82\xAC" "d",
     Number(0x61628064)},
    {"past the fourth character nothing counts", "abcd\xE6\xBC\xA2", Number(0x61626364)},
    {"one letter is refused", "a", RegValue{}},
    {"three letters are refused", "abc", RegValue{}},
    {"a character Windows 1252 cannot hold is refused",
     "\xE6\xBC\xA2" "abc",
     RegValue{}},
};

using CreatorKeyAsStored = test_support::CasesOf<SavingTest, CreatorKeyAsStoredCase>;

TEST_P(CreatorKeyAsStored, Case) {
  const CreatorKeyAsStoredCase& c = GetParam();
  PutBrindle("Application0", "Lumo");
  TestForm1& form = Start();
  const std::vector<RegValue> before = Snapshot("Application0");
  // A second, valid edit: when the Creator Key is refused, this name must not reach the hive
  // either, so the checks have to come before the first write.
  form.txtData[kFieldName].UserType("Renamed");
  form.txtData[kFieldCreator].UserType(c.typed);
  if (IsNothing(c.stored)) {
    messages().Expect("The Creator Key must have four characters.");
  } else if (c.stored == Number(0)) {
    messages().Expect(
        "Warning: each conduit entry needs a CREATOR. The Application0 conduit does not have one.");
  }
  form.btnUpdate.UserClick();
  messages().Verify();
  if (IsNothing(c.stored)) {
    EXPECT_EQ(Snapshot("Application0"), before) << "nothing written";
    EXPECT_TRUE(form.bDataChanged);
    EXPECT_TRUE(form.btnUpdate.Enabled());
    EXPECT_EQ(Field(kFieldCreator), c.typed);
  } else {
    EXPECT_EQ(Get("Application0", "Name"), Text("Renamed"));
    EXPECT_EQ(Get("Application0", "Creator"), c.stored);
  }
}
INSTANTIATE_TEST_SUITE_P(SavingTest, CreatorKeyAsStored,
                         ::testing::ValuesIn(kCreatorKeyAsStoredCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, CreatorStoredAsTextIsWrittenBackAsANumber) {
  PutBrindle("Application0", "Lumo");
  // Only the first four characters count, so saving turns this text into the number for lUMO.
  Put("Application0", "Creator", std::string("lUMOextra"));
  TestForm1& form = Start();
  // An edit to an unrelated field, needed to enable Update; the creator itself is not touched.
  form.txtData[kFieldRemote0].UserType("lumoDB2");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "Creator"), Number(0x6C554D4F));
}

TEST_F(ManagerTest, DisabledStoredAsTwoIsWrittenBackAsOne) {
  PutBrindle("Application0", "Lumo");
  Put("Application0", "Disabled", std::int32_t{2});
  TestForm1& form = Start();
  // Any tick is shown as 1, so the stored 2 is lost at load and saving writes 1.
  ASSERT_EQ(form.chkData[kFieldDisabled].Value(), 1);
  form.txtData[kFieldRemote0].UserType("lumoDB2");
  form.btnUpdate.UserClick();
  EXPECT_EQ(Get("Application0", "Disabled"), Number(1));
}

// The message names the field by its label, and the labels of the notify fields depend on the
// mode. That is why a case can ask for Execute mode.
struct TextsTheCodePageCannotHoldAreRefusedCase {
  const char* what;  // the field
  int field;
  bool execute;
  const char* message;
};
const TextsTheCodePageCannotHoldAreRefusedCase kTextsTheCodePageCannotHoldAreRefusedCases[] = {
    {"Conduit Name", kFieldName, false,
     "The Conduit Name holds characters that the code page WINDOWS-1252 cannot store."},
    {"Data Directory", kFieldDirectory, false,
     "The Data Directory holds characters that the code page WINDOWS-1252 cannot store."},
    {"Execute on Sync Start", kFieldNotify1, true,
     "The Execute on Sync Start holds characters that the code page WINDOWS-1252 cannot "
     "store."},
    {"Notify App Topic", kFieldNotify2, false,
     "The Notify App Topic holds characters that the code page WINDOWS-1252 cannot store."},
};

using TextsTheCodePageCannotHoldAreRefused =
    test_support::CasesOf<SavingTest, TextsTheCodePageCannotHoldAreRefusedCase>;

TEST_P(TextsTheCodePageCannotHoldAreRefused, Case) {
  const TextsTheCodePageCannotHoldAreRefusedCase& c = GetParam();
  PutBrindle("Application0", "Lumo");
  TestForm1& form = Start();
  const std::vector<RegValue> before = Snapshot("Application0");
  // Switched before the typing below, so that the text goes into the field while it already has
  // its Execute meaning.
  if (c.execute) form.optNotify[kOptExecute].UserClick();
  // A storable accent in another field shows that not every non-ASCII character is refused, and it
  // is an edit that must stay unwritten.
  form.txtData[kFieldRemote0].UserType("caf\xC3\xA9");  // é: fine in Windows-1252
  ASSERT_TRUE(form.txtData[c.field].UserType("\xE6\xBC\xA2\xE5\xAD\x97"));
  messages().Expect(c.message);
  form.btnUpdate.UserClick();
  messages().Verify();
  EXPECT_EQ(Snapshot("Application0"), before) << "nothing written";
  EXPECT_TRUE(form.btnUpdate.Enabled());
}
INSTANTIATE_TEST_SUITE_P(SavingTest, TextsTheCodePageCannotHoldAreRefused,
                         ::testing::ValuesIn(kTextsTheCodePageCannotHoldAreRefusedCases),
                         test_support::CaseNameOfWhat());

struct NumberOfBackupsOfABrindleEntryCase {
  const char* what;
  const char* typed;
  RegValue stored;  // nothing: refused, nothing written
};
// Surrounding blanks and a minus sign are accepted, other notations are not: 2.0 and 1e3 are
// refused although their values are whole. 99999999999 is above 2147483647, the largest signed
// 32-bit number. Unlike the Creator Key, an empty field is refused and not stored as 0.
const NumberOfBackupsOfABrindleEntryCase kNumberOfBackupsOfABrindleEntryCases[] = {
    {"twelve", "12", Number(12)},
    {"blanks around", " 3 ", Number(3)},
    {"negative", "-2", Number(-2)},
    {"zero", "0", Number(0)},
    {"empty is refused", "", RegValue{}},
    {"a word is refused", "five", RegValue{}},
    {"a fraction is refused", "5.5", RegValue{}},
    {"a whole number with a point is refused", "2.0", RegValue{}},
    {"too large is refused", "99999999999", RegValue{}},
    {"an exponent is refused", "1e3", RegValue{}},
};

using NumberOfBackupsOfABrindleEntry =
    test_support::CasesOf<SavingTest, NumberOfBackupsOfABrindleEntryCase>;

TEST_P(NumberOfBackupsOfABrindleEntry, Case) {
  const NumberOfBackupsOfABrindleEntryCase& c = GetParam();
  PutBrindle("Application0", "Lumo");
  TestForm1& form = Start();
  const std::vector<RegValue> before = Snapshot("Application0");
  // Valid by itself, so it shows whether a refused number of backups holds back the whole save.
  form.txtData[kFieldName].UserType("Renamed");
  form.txtData[kFieldBackups].UserType(c.typed);
  if (IsNothing(c.stored)) messages().Expect("The Number of Backups must be a whole number.");
  form.btnUpdate.UserClick();
  messages().Verify();
  if (IsNothing(c.stored)) {
    EXPECT_EQ(Snapshot("Application0"), before) << "nothing written";
    EXPECT_TRUE(form.btnUpdate.Enabled());
  } else {
    EXPECT_EQ(Get("Application0", "Name"), Text("Renamed"));
    EXPECT_EQ(Get("Application0", "Backups"), c.stored);
  }
}
INSTANTIATE_TEST_SUITE_P(SavingTest, NumberOfBackupsOfABrindleEntry,
                         ::testing::ValuesIn(kNumberOfBackupsOfABrindleEntryCases),
                         test_support::CaseNameOfWhat());

}  // namespace
}  // namespace brindle::manager::testing
