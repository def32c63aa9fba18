// Loading an entry into the editor: defaults, warnings, field states, change tracking,
// the notification options and unlocking fields with Ctrl+click.
#include <gtest/gtest.h>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "platform/winreg/winreg.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

using ::testing::ElementsAre;

// Loads stored entries into the editor and compares the fields, warnings and control states with
// what the values call for. Most tests store values, queue the expected warnings, load by Start(),
// a click on a line or LoadConduitEntry, and then read the controls. Several tests depend on what
// the editor held before, because some bad values leave the earlier choice in place. Loading must
// not count as an edit, so tests check that Update stays disabled until the user changes
// something.
std::string Remote0Warning(const std::string& key) {
  return "Warning: each conduit entry needs a REMOTE0. The " + key + " conduit does not have one.";
}
std::string CreatorWarning(const std::string& key) {
  return "Warning: each conduit entry needs a CREATOR. The " + key + " conduit does not have one.";
}
const char* const kSyncWarning =
    "Warning: This conduit currently has incorrect information concerning the default "
    "hotsync-direction. If you update this conduit, the hotsync-direction will be changed.";
const char* const kNextWarning =
    "Warning: This conduit currently has incorrect information concerning the next "
    "hotsync-direction. If you update this conduit, the next hotsync-direction will be "
    "changed.";

// Four values are wrong at once: an empty Remote0, both directions out of range and a zero
// Creator. The boxes are queued as Remote0, default direction, next direction, Creator, the order
// in which loading raises them.
TEST_F(ManagerTest, WarningsComeInTheirOrder) {
  PutEntry("Application0", {{"Name", std::string("Odd")},
                            {"Conduit", std::string("brndl20.dll")},
                            {"Remote0", std::string("")},
                            {"SyncDirection", std::int32_t{6}},
                            {"NextSyncDirection", std::int32_t{-2}},
                            {"Creator", std::int32_t{0}}});
  messages().Expect(Remote0Warning("Application0"));
  messages().Expect(kSyncWarning);
  messages().Expect(kNextWarning);
  messages().Expect(CreatorWarning("Application0"));
  TestForm1& form = Start();
  // Loading fills the fields and may correct choices, yet none of that may count as an edit by the
  // user.
  EXPECT_FALSE(form.bDataChanged);
  EXPECT_FALSE(form.btnUpdate.Enabled());
}

TEST_F(ManagerTest, EntryWithOnlyNameAndConduitShowsTheDefaults) {
  PutEntry("Application0", {{"Name", std::string("Bare")}, {"Conduit", std::string("brndl20.dll")}});
  messages().Expect(Remote0Warning("Application0"));
  messages().Expect(CreatorWarning("Application0"));
  TestForm1& form = Start();
  EXPECT_EQ(Field(kFieldModule), "unknown");
  EXPECT_EQ(Field(kFieldConduit), "brndl20.dll");
  EXPECT_EQ(Field(kFieldName), "Bare");
  // Derived from the module, here the fallback "unknown" plus ".dat".
  EXPECT_EQ(Field(kFieldFile0), "unknown.dat");
  // Without a stored directory the entry's name is shown.
  EXPECT_EQ(Field(kFieldDirectory), "Bare");
  EXPECT_EQ(Field(kFieldRemote0), "");
  EXPECT_EQ(Field(kFieldBackups), "5");
  EXPECT_EQ(Field(kFieldCreator), "");
  EXPECT_EQ(Field(kFieldPriority), "");
  EXPECT_EQ(form.comboData[kFieldSyncDirection].Text(), "bothway sync");
  EXPECT_EQ(form.comboData[kFieldNextSyncDirection].Text(), "(default)");
  EXPECT_TRUE(form.optNotify[kOptDde].Value());
  EXPECT_FALSE(form.optNotify[kOptExecute].Value());
  EXPECT_EQ(Field(kFieldNotify1), "");
  EXPECT_EQ(Field(kFieldNotify2), "");
  EXPECT_EQ(form.chkData[kFieldDisabled].Value(), 0);
}

TEST_F(ManagerTest, DefaultsFollowTheFieldsShownBefore) {
  // A complete entry is shown first, so a field that a later load failed to reset would still hold
  // this entry's text.
  PutBrindle("Application0", "Full");
  TestForm1& form = Start();
  struct Case {
    const char* key;
    Values values;
    const char* module;
    const char* conduit;
    const char* name;
  };
  // The fallbacks form a chain: a missing module becomes "unknown", a missing conduit takes the
  // module, and a missing name takes the conduit. Application6 therefore shows "mod.dll" three
  // times, while Application7 keeps "unknown" as its module and shows "c.dll" for the other two.
  const Case cases[] = {
      {"Application5", {{"Priority", std::int32_t{2}}}, "unknown", "unknown", "unknown"},
      {"Application6", {{"Module", std::string("mod.dll")}}, "mod.dll", "mod.dll", "mod.dll"},
      {"Application7", {{"Conduit", std::string("c.dll")}}, "unknown", "c.dll", "c.dll"},
      {"Application8", {}, "unknown", "unknown", "unknown"},  // key missing altogether
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // An empty set of values stores nothing at all, so Application8 is loaded from a key that does
    // not exist.
    if (!c.values.empty()) PutEntry(c.key, c.values);
    messages().Expect(Remote0Warning(c.key));
    messages().Expect(CreatorWarning(c.key));
    // Called directly because these entries have no Name and so never get a line to click.
    form.LoadConduitEntry(c.key);
    messages().Verify();
    EXPECT_EQ(Field(kFieldModule), c.module);
    EXPECT_EQ(Field(kFieldConduit), c.conduit);
    EXPECT_EQ(Field(kFieldName), c.name);
    // The extension is added to the whole module text: "mod.dll" gives "mod.dll.dat".
    EXPECT_EQ(Field(kFieldFile0), std::string(c.module) + ".dat");
    EXPECT_EQ(Field(kFieldDirectory), c.name);
  }
  // Application5 had shown 2, so the empty field proves that a missing priority clears it.
  EXPECT_EQ(Field(kFieldPriority), "");
  PutEntry("Application9", {{"Priority", std::int32_t{2}}, {"Remote0", std::string("r")},
                            {"Creator", std::int32_t{0x41424344}}});
  form.LoadConduitEntry("Application9");
  EXPECT_EQ(Field(kFieldPriority), "2");
  // The bytes 41 42 43 44 of the number, highest first, are the letters A, B, C and D.
  EXPECT_EQ(Field(kFieldCreator), "ABCD");
}

struct StoredSyncDirectionsAndTheChoiceShownCase {
  const char* what;
  Values values;
  // Empty for values accepted in silence, which includes some that leave the choice as it was.
  std::vector<std::string> warnings;
  // An absent direction resets to 0, while 4, 5 and anything invalid leave the 2 of the entry
  // before. Only 0 to 3 select a line, and only values outside 0 to 5 warn.
  int syncChoice;
  // Absent gives 4, "(default)". Here -1 to 4 are taken as the index, 5 keeps the earlier 3 in
  // silence, and values below -1 or above 5 keep it with a warning.
  int nextChoice;
};
// The entry shown before chose 2 and 3; "keeps" means those stay.
const StoredSyncDirectionsAndTheChoiceShownCase kStoredSyncDirectionsAndTheChoiceShownCases[] = {
    {"in range",
     {{"SyncDirection", std::int32_t{3}}, {"NextSyncDirection", std::int32_t{1}}},
     {},
     3,
     1},
    {"absent", {}, {}, 0, 4},
    {"4 and 5 keep the choice",
     {{"SyncDirection", std::int32_t{4}}, {"NextSyncDirection", std::int32_t{5}}},
     {},
     2,
     3},
    {"5 keeps it too", {{"SyncDirection", std::int32_t{5}}}, {}, 2, 4},
    {"next -1 shows no choice", {{"NextSyncDirection", std::int32_t{-1}}}, {}, 0, -1},
    {"next 4 is (default)", {{"NextSyncDirection", std::int32_t{4}}}, {}, 0, 4},
    {"6 warns", {{"SyncDirection", std::int32_t{6}}}, {kSyncWarning}, 2, 4},
    {"-1 warns", {{"SyncDirection", std::int32_t{-1}}}, {kSyncWarning}, 2, 4},
    {"next -2 warns", {{"NextSyncDirection", std::int32_t{-2}}}, {kNextWarning}, 0, 3},
    {"next 6 warns", {{"NextSyncDirection", std::int32_t{6}}}, {kNextWarning}, 0, 3},
    {"a number stored as text", {{"SyncDirection", std::string("1")}}, {}, 1, 4},
    {"text that is no number warns",
     {{"SyncDirection", std::string("fast")}, {"NextSyncDirection", std::string("x")}},
     {kSyncWarning, kNextWarning},
     2,
     3},
};

using StoredSyncDirectionsAndTheChoiceShown =
    test_support::CasesOf<ManagerTest, StoredSyncDirectionsAndTheChoiceShownCase>;

TEST_P(StoredSyncDirectionsAndTheChoiceShown, Case) {
  const StoredSyncDirectionsAndTheChoiceShownCase& c = GetParam();
  PutBrindle("Application0", "Before");
  // Application0 is selected at the start, so its 2 and 3 are the choices standing when
  // Application1 is loaded. They differ from the results for absent values, 0 and 4, which tells
  // "kept" from "reset".
  Put("Application0", "SyncDirection", std::int32_t{2});
  Put("Application0", "NextSyncDirection", std::int32_t{3});
  PutBrindle("Application1", "Case");
  // Takes out the directions PutBrindle stored, so a case that lists none really has none. A
  // failed removal ends the test instead of giving a misleading result.
  ASSERT_NO_FATAL_FAILURE(Remove("Application1", {"SyncDirection", "NextSyncDirection"}));
  for (const auto& [name, value] : c.values) Put("Application1", name, value);

  TestForm1& form = Start();
  // Queued after Start(), since the warnings belong to the click that loads Application1.
  for (const std::string& w : c.warnings) messages().Expect(w);
  form.ListMain.UserClickLine(1);
  messages().Verify();
  EXPECT_EQ(form.comboData[kFieldSyncDirection].ListIndex(), c.syncChoice);
  EXPECT_EQ(form.comboData[kFieldNextSyncDirection].ListIndex(), c.nextChoice);
  // Even where the shown choice differs from the stored value, Update waits for an edit by the
  // user.
  EXPECT_FALSE(form.btnUpdate.Enabled());
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, StoredSyncDirectionsAndTheChoiceShown,
                         ::testing::ValuesIn(kStoredSyncDirectionsAndTheChoiceShownCases),
                         test_support::CaseNameOfWhat());

struct CreatorAndDisabledAsShownCase {
  const char* what;
  RegValue creator;  // nothing: absent
  const char* shown;
  // Goes with an empty shown text: no creator, zero and empty text all warn.
  bool warns;
  RegValue disabled;
  // A check box value, 1 for ticked and 0 for clear, not the stored number.
  int ticked;
};
// A number is split into four bytes, highest first: 0x61626364 gives "abcd". In 0xE9616263 the top
// byte is a code-page character, which the field holds as two UTF-8 bytes, and the stored number
// is negative. Any number but 0 ticks the box, so 2 and -1 both do, while the text "0" leaves it
// clear.
const CreatorAndDisabledAsShownCase kCreatorAndDisabledAsShownCases[] = {
    {"packed, first character highest", std::int32_t{0x61626364}, "abcd", false, std::int32_t{0},
     0},
    {"zero", std::int32_t{0}, "", true, std::int32_t{1}, 1},
    {"absent", RegValue{}, "", true, RegValue{}, 0},
    {"high codes are code-page characters", static_cast<std::int32_t>(0xE9616263u),
     "\xC3\xA9" "abc",
     false, std::int32_t{2}, 1},
    {"stored as text: its first four characters", std::string("lUMOxy"), "lUMO", false,
     std::int32_t{-1}, 1},
    {"stored as empty text", std::string(""), "", true, std::string("0"), 0},
};

using CreatorAndDisabledAsShown = test_support::CasesOf<ManagerTest, CreatorAndDisabledAsShownCase>;

TEST_P(CreatorAndDisabledAsShown, Case) {
  const CreatorAndDisabledAsShownCase& c = GetParam();
  PutBrindle("Application0", "Case");
  ASSERT_NO_FATAL_FAILURE(Remove("Application0", {"Creator", "Disabled"}));
  // Nothing means the value stays removed, which differs from storing a zero or an empty text.
  if (!IsNothing(c.creator)) Put("Application0", "Creator", c.creator);
  if (!IsNothing(c.disabled)) Put("Application0", "Disabled", c.disabled);
  if (c.warns) messages().Expect(CreatorWarning("Application0"));
  TestForm1& form = Start();
  messages().Verify();
  EXPECT_EQ(Field(kFieldCreator), c.shown);
  EXPECT_EQ(form.chkData[kFieldDisabled].Value(), c.ticked);
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, CreatorAndDisabledAsShown,
                         ::testing::ValuesIn(kCreatorAndDisabledAsShownCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, ValuesOfAnotherTypeReadAsAbsent) {
  PutBrindle("Application0", "Typed");
  // The bytes would read as a creator if the type were ignored, so the empty field shows that the
  // type decides.
  PutRaw("Application0", "Creator", REG_BINARY, "abcd");
  // The length of 3 keeps the terminating zero in the data; a plain literal would stop before it.
  PutRaw("Application0", "Remote0", REG_EXPAND_SZ, std::string("db\0", 3));
  messages().Expect(Remote0Warning("Application0"));
  messages().Expect(CreatorWarning("Application0"));
  Start();
  EXPECT_EQ(Field(kFieldRemote0), "");
  EXPECT_EQ(Field(kFieldCreator), "");
}

TEST_F(ManagerTest, FieldStatesFollowTheKindOfEntry) {
  PutBrindle("Application0", "Brindle");
  PutOther("Application1", "Other with direction");
  // A stored direction is what makes the HotSync frame appear for an entry of another program;
  // Application2 goes without it.
  Put("Application1", "SyncDirection", std::int32_t{1});
  PutOther("Application2", "Other");
  PutEntry("Component0", {{"Conduit", std::string("Address Book")}});
  TestForm1& form = Start();

  struct Case {
    int line;
    bool editable;
    bool hotSync;
    bool notifyAndMisc;
  };
  const Case cases[] = {{0, true, true, true}, {1, false, true, false}, {2, false, false, false},
                        {3, false, false, false}, {0, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(form.ListMain.List(c.line));
    // Stored with a Conduit only, so each load of this line raises both warnings.
    if (c.line == 3) {
      messages().Expect(Remote0Warning("Component0"));
      messages().Expect(CreatorWarning("Component0"));
    }
    form.ListMain.UserClickLine(c.line);
    messages().Verify();
    for (int i : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(form.txtData[i].Enabled(), c.editable) << i;
    // Locked for every kind of entry, the Brindle one included.
    EXPECT_FALSE(form.txtData[kFieldModule].Enabled());
    EXPECT_FALSE(form.txtData[kFieldPriority].Enabled());
    EXPECT_EQ(form.frmData[kFrameHotSync].Visible(), c.hotSync);
    EXPECT_EQ(form.frmData[kFrameNotify].Visible(), c.notifyAndMisc);
    EXPECT_EQ(form.frmData[kFrameMisc].Visible(), c.notifyAndMisc);
    for (int i : {0, 1, 2}) EXPECT_TRUE(form.frmData[i].Visible()) << i;
    if (c.hotSync) {
      EXPECT_TRUE(form.comboData[kFieldSyncDirection].TakesInput());
    }
    EXPECT_FALSE(form.btnUpdate.Enabled());
  }
}

TEST_F(ManagerTest, CtrlClickOnALabelUnlocksItsField) {
  PutOther("Application0", "Other");
  TestForm1& form = Start();
  struct Case {
    int label;
    int button;
    int shift;
    bool unlocks;
  };
  // Ctrl is what counts: any of the three buttons works, and Shift or Alt may be held as well but
  // do nothing alone. The priority field stays locked even with Ctrl.
  const Case cases[] = {
      {kFieldName, forms::kLeftButton, 0, false},
      {kFieldName, forms::kLeftButton, forms::kShiftMask, false},
      {kFieldName, forms::kLeftButton, forms::kAltMask, false},
      {kFieldName, forms::kLeftButton, forms::kCtrlMask, true},
      {kFieldModule, forms::kRightButton, forms::kCtrlMask | forms::kShiftMask, true},
      {kFieldBackups, forms::kMiddleButton, forms::kCtrlMask | forms::kAltMask, true},
      {kFieldPriority, forms::kLeftButton, forms::kCtrlMask, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Dropping the selection makes the click load the entry again, which locks the field the case
    // before may have unlocked.
    form.ListMain.SetListIndex(-1);
    form.ListMain.UserClickLine(0);
    ASSERT_FALSE(form.txtData[c.label].Enabled());
    form.Label2[c.label].UserMouseDown(c.button, c.shift);
    EXPECT_EQ(form.txtData[c.label].Enabled(), c.unlocks);
    // Unlocking is not an edit yet; only typing is.
    EXPECT_FALSE(form.bDataChanged);
  }
  // The sync-direction labels have no text field of their own.
  form.Label2[kFieldSyncDirection].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  // Label2 has indices 8 and 9 but txtData does not, so the handler has to leave these labels
  // alone and not look up a field.
  form.Label2[kFieldNextSyncDirection].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  EXPECT_FALSE(form.bDataChanged);

  form.Label2[kFieldName].UserMouseDown(forms::kLeftButton, forms::kCtrlMask);
  // Typing is accepted only because the click above unlocked the field.
  ASSERT_TRUE(form.txtData[kFieldName].UserType("Renamed"));
  EXPECT_TRUE(form.btnUpdate.Enabled());
}

TEST_F(ManagerTest, EveryKindOfEditArmsUpdate) {
  PutBrindle("Application0", "Brindle");
  TestForm1& form = Start();
  struct Case {
    const char* what;
    std::function<bool(TestForm1&)> edit;
  };
  // One edit for each kind of control, since each reports its change through its own event.
  const Case cases[] = {
      {"text", [](TestForm1& f) { return f.txtData[kFieldRemote0].UserType("x"); }},
      {"notify text", [](TestForm1& f) { return f.txtData[kFieldNotify2].UserType("y"); }},
      {"default direction", [](TestForm1& f) { return f.comboData[kFieldSyncDirection].UserChoose(3); }},
      {"next direction", [](TestForm1& f) { return f.comboData[kFieldNextSyncDirection].UserChoose(0); }},
      {"disabled", [](TestForm1& f) { return f.chkData[kFieldDisabled].UserClick(); }},
      {"option", [](TestForm1& f) { return f.optNotify[kOptExecute].UserClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loads the entry afresh and drops the edit of the case before without asking. Otherwise
    // Update would already be enabled and the later cases would prove nothing.
    form.FillConduitList();
    ASSERT_FALSE(form.btnUpdate.Enabled());
    // Shows that the control took the input, so a failure below lies in the change tracking.
    ASSERT_TRUE(c.edit(form));
    // Flag and button have to agree: btnUpdate_Click reports program bug 12 when it runs with
    // bDataChanged unset.
    EXPECT_TRUE(form.bDataChanged);
    EXPECT_TRUE(form.btnUpdate.Enabled());
  }
}

TEST_F(ManagerTest, NotifyOptionsSwitchTheLabels) {
  PutBrindle("Application0", "Dde");
  PutBrindle("Application1", "Exec");
  // Added on top of what PutBrindle stored; the execute values decide which option is selected on
  // loading.
  Put("Application1", "NotifyExecStart", std::string("start.sh"));
  Put("Application1", "NotifyExecEnd", std::string("end.sh"));
  TestForm1& form = Start();
  // Reads the captions at each call, so the same helper serves before and after a switch.
  const auto labels = [&form] {
    return std::vector<std::string>{form.Label2[kFieldNotify1].Caption(),
                                    form.Label2[kFieldNotify2].Caption()};
  };
  EXPECT_THAT(labels(), ElementsAre("Notify App Service", "Notify App Topic"));
  EXPECT_EQ(Field(kFieldNotify1), "LumoView");

  form.ListMain.UserClickLine(1);
  EXPECT_TRUE(form.optNotify[kOptExecute].Value());
  EXPECT_THAT(labels(), ElementsAre("Execute on Sync Start", "Execute on Sync End"));
  EXPECT_EQ(Field(kFieldNotify1), "start.sh");
  EXPECT_EQ(Field(kFieldNotify2), "end.sh");
  // Loading selected the other option and changed the captions, but that was not the user's doing.
  EXPECT_FALSE(form.btnUpdate.Enabled());

  form.optNotify[kOptDde].UserClick();
  EXPECT_THAT(labels(), ElementsAre("Notify App Service", "Notify App Topic"));
  // The same switch made by a click is an edit, because saving would now write the other pair of
  // values.
  EXPECT_TRUE(form.btnUpdate.Enabled());
}

}  // namespace
}  // namespace brindle::manager::testing
