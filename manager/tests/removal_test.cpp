// The Remove menu: which key goes, the gap question that follows, the line selected
// afterwards, and the refusals.
#include <gtest/gtest.h>

#include "manager/constants.h"
#include "manager/tests/manager_fixture.h"
#include "platform/winreg/winreg.h"
#include "test_support/case_name.h"

namespace brindle::manager::testing {
namespace {

using forms::Answer;
using ::testing::ElementsAre;

// Must match the form's question word for word, since every message the form shows has to be
// expected. It comes up when a removal leaves a free number below a remaining entry.
const char* const kGap =
    "There is a gap detected in the numbering system for your conduits. Do you wish to have "
    "this gap repaired?";

// One removal through a preset menu item. The names are stored under consecutive numbers from 0,
// messages lists the questions in the order they must come up, and lines is the whole list after
// the rebuild.
struct PresetRemovalDeletesTheFirstMatchingEntryCase {
  const char* what;
  std::vector<std::string> names;  // Application0, 1, ...
  // A function, not a reference to the item, because the table is built before there is a form to
  // refer to.
  forms::MenuItem& (*item)(TestForm1&);
  std::vector<std::pair<std::string, Answer>> messages;
  std::vector<std::string> lines;
};
// The written return type matters here: without it the lambda would return a copy of the item and
// would not convert to the function pointer in the case struct.
const auto tv = [](TestForm1& f) -> forms::MenuItem& { return f.mnuRemoveTV; };
const auto jolt = [](TestForm1& f) -> forms::MenuItem& { return f.mnuRemoveJolt; };
const auto lv = [](TestForm1& f) -> forms::MenuItem& { return f.mnuRemoveLV; };
// The first match is taken by number, and a name that merely contains the word counts. With Memo,
// Joltage, Jolt the Jolt item deletes Application1 (Joltage); answering yes then moves Jolt from
// number 2 to 1. Answering no leaves Memo at Application1 with number 0 free.
const PresetRemovalDeletesTheFirstMatchingEntryCase
    kPresetRemovalDeletesTheFirstMatchingEntryCases[] = {
        {"only the lower-numbered of two",
         {"TrillView", "Memo", "TrillView 2"},
         tv,
         {{kGap, Answer::kYes}},
         {"Application0 - Memo", "Application1 - TrillView 2", "Component0 - LumoView sync"}},
        {"another application's name holding the word",
         {"Memo", "Joltage", "Jolt"},
         jolt,
         {{kGap, Answer::kYes}},
         {"Application0 - Memo", "Application1 - Jolt", "Component0 - LumoView sync"}},
        {"the gap declined",
         {"TrillView", "Memo"},
         tv,
         {{kGap, Answer::kNo}},
         {"Application1 - Memo", "Component0 - LumoView sync"}},
        {"the highest entry: no gap",
         {"Memo", "TrillView"},
         tv,
         {},
         {"Application0 - Memo", "Component0 - LumoView sync"}},
        {"component lines are passed over",
         {"Memo"},
         lv,
         {},
         {"Application0 - Memo", "Component0 - LumoView sync"}},
};

using PresetRemovalDeletesTheFirstMatchingEntry =
    test_support::CasesOf<ManagerTest, PresetRemovalDeletesTheFirstMatchingEntryCase>;

TEST_P(PresetRemovalDeletesTheFirstMatchingEntry, Case) {
  const PresetRemovalDeletesTheFirstMatchingEntryCase& c = GetParam();
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    PutOther("Application" + std::to_string(i), c.names[i]);
  }
  // Its text contains LumoView, so the LumoView item would hit it if component lines were searched
  // too.
  PutEntry("Component0", {{"Conduit", std::string("LumoView sync")},
                          {"Remote0", std::string("DB")},
                          {"Creator", std::int32_t{0x61626364}}});
  TestForm1& form = Start();
  // Taken after Start, because loading the form already runs the gap check.
  const int builds = form.gapChecks;
  for (const auto& [text, answer] : c.messages) messages().Expect(text, answer);
  ASSERT_TRUE(c.item(form).UserClick());
  EXPECT_EQ(Lines(), c.lines);
  // A rise is enough. The exact number varies, as a repaired gap makes the form build the list
  // once more.
  EXPECT_GT(form.gapChecks, builds) << "the list is rebuilt";
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, PresetRemovalDeletesTheFirstMatchingEntry,
                         ::testing::ValuesIn(kPresetRemovalDeletesTheFirstMatchingEntryCases),
                         test_support::CaseNameOfWhat());

struct RemoveSelectedKeepsThePositionSelectedCase {
  const char* what;
  int line;
  std::vector<std::pair<std::string, Answer>> messages;
  std::vector<std::string> lines;
  int selected;
};
const RemoveSelectedKeepsThePositionSelectedCase kRemoveSelectedKeepsThePositionSelectedCases[] = {
    {"a middle line: its follower takes its place",
     1,
     {{kGap, Answer::kYes}},
     {"Application0 - A", "Application1 - C"},
     1},
    {"the last line: the first is selected", 2, {}, {"Application0 - A", "Application1 - B"}, 0},
};

using RemoveSelectedKeepsThePositionSelected =
    test_support::CasesOf<ManagerTest, RemoveSelectedKeepsThePositionSelectedCase>;

TEST_P(RemoveSelectedKeepsThePositionSelected, Case) {
  const RemoveSelectedKeepsThePositionSelectedCase& c = GetParam();
  PutOther("Application0", "A");
  PutOther("Application1", "B");
  PutOther("Application2", "C");
  TestForm1& form = Start();
  form.ListMain.UserClickLine(c.line);
  // Enabled directly so that the typing counts as an edit; the saving tests unlock such a field
  // with a Ctrl click on its label.
  form.txtData[kFieldName].SetEnabled(true);
  form.txtData[kFieldName].UserType("edits are dropped without a question");
  // Just the gap question is announced, so a question about the unsaved edit would be an
  // unexpected message.
  for (const auto& [text, answer] : c.messages) messages().Expect(text, answer);
  ASSERT_TRUE(form.mnuRemoveThis.UserClick());
  EXPECT_EQ(Lines(), c.lines);
  EXPECT_EQ(form.ListMain.ListIndex(), c.selected);
  // The key the editor works on has to follow the selection, or a later save would go to a
  // different entry than the one shown.
  EXPECT_EQ(form.sCurrentKey, form.asListKeys[c.selected]);
  EXPECT_FALSE(form.bDataChanged);
}
INSTANTIATE_TEST_SUITE_P(ManagerTest, RemoveSelectedKeepsThePositionSelected,
                         ::testing::ValuesIn(kRemoveSelectedKeepsThePositionSelectedCases),
                         test_support::CaseNameOfWhat());

TEST_F(ManagerTest, RemoveSelectedRefusesComponentsAndNoSelection) {
  PutOther("Application0", "A");
  PutEntry("Component0", {{"Conduit", std::string("datebook.dll")},
                          {"Remote0", std::string("DB")},
                          {"Creator", std::int32_t{0x61626364}}});
  TestForm1& form = Start();
  const int builds = form.gapChecks;
  form.ListMain.UserClickLine(1);
  messages().Expect("You cannot remove PilotDesktop conduits");
  ASSERT_TRUE(form.mnuRemoveThis.UserClick());
  form.ListMain.SetListIndex(-1);
  messages().Expect("Please select a conduit in the list first.");
  ASSERT_TRUE(form.mnuRemoveThis.UserClick());
  EXPECT_EQ(form.gapChecks, builds) << "the list is not rebuilt";
  EXPECT_TRUE(KeyExists("Application0"));
  EXPECT_TRUE(KeyExists("Component0"));
}

// A key with a subkey cannot be deleted: the user is told, and the list still shows it.
TEST_F(ManagerTest, KeyThatCannotBeDeletedIsReported) {
  PutOther("Application0", "A");
  PutOther("Application1", "B");
  // RegDeleteKey refuses a key that has subkeys with error 5, access denied, which gives the test
  // a failure without replacing any part of the form.
  CreateKey("Application1\\Extra");
  TestForm1& form = Start();
  form.ListMain.UserClickLine(1);
  messages().Expect("The conduit entry Application1 could not be removed (error 5).");
  ASSERT_TRUE(form.mnuRemoveThis.UserClick());
  EXPECT_THAT(Lines(), ElementsAre("Application0 - A", "Application1 - B"));
}

}  // namespace
}  // namespace brindle::manager::testing
