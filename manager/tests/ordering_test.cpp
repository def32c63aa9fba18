// The Move buttons and the numbering repair: renames through RegRenameKey of the support
// library as the program loads it, and with renames that fail on purpose.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "manager/constants.h"
#include "manager/entries.h"
#include "manager/key_renamer.h"
#include "manager/tests/manager_fixture.h"
#include "platform/dynlib/dynlib.h"
#include "platform/winreg/winreg.h"

namespace brindle::manager::testing {
namespace {

using forms::Answer;

const char* const kGap =
    "There is a gap detected in the numbering system for your conduits. Do you wish to have "
    "this gap repaired?";

std::string App(int n) { return "Application" + std::to_string(n); }

// The real RegRenameKey, except for the calls (counted from 1) listed in failing, which
// return code at once, and in cutShort, which first move the Name value, as a rename
// cut short after its first value would.
class FlakyRenamer : public KeyRenamer {
 public:
  std::set<int> failing;
  std::set<int> cutShort;
  LONG code = ERROR_ACCESS_DENIED;
  int calls = 0;

  LONG Rename(HKEY parent, const std::string& from, const std::string& to) override {
    ++calls;
    if (cutShort.count(calls) != 0) {
      MoveName(parent, from, to);
      return code;
    }
    return failing.count(calls) != 0 ? code : KeyRenamer::Rename(parent, from, to);
  }

 private:
  static void MoveName(HKEY parent, const std::string& from, const std::string& to) {
    HKEY source = nullptr;
    HKEY target = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegOpenKeyExA(parent, from.c_str(), 0, 0x3F, &source), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExA(parent, to.c_str(), 0, nullptr, 0, 0x3F, nullptr, &target,
                              &disposition),
              ERROR_SUCCESS);
    RegValue name;
    ASSERT_EQ(QueryValueEx(source, "Name", name), 0);
    SetValueEx(target, "Name", REG_SZ, name);
    RegDeleteValueA(source, "Name");
    RegCloseKey(source);
    RegCloseKey(target);
  }
};

class OrderingTest : public ManagerTest {
 protected:
  // Brindle entries named A, B, C, ... under the given numbers; remembers their values.
  void PutEntries(const std::vector<int>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      PutBrindle(App(numbers[i]), name);
      before_[name] = Dump(App(numbers[i]));
    }
  }
  // Each key (by name) must hold exactly the values the named entry had, or be missing
  // ("").
  void ExpectKeys(const std::map<std::string, std::string>& expected) {
    for (const auto& [key, entry] : expected) {
      EXPECT_EQ(Dump(key), entry.empty() ? std::vector<std::string>() : before_.at(entry))
          << key << " should hold " << (entry.empty() ? "nothing" : entry);
    }
  }
  FlakyRenamer& UseFlakyRenamer(TestForm1& form) {
    auto renamer = std::make_unique<FlakyRenamer>();
    FlakyRenamer& out = *renamer;
    form.SetKeyRenamer(std::move(renamer));
    return out;
  }

  std::map<std::string, std::vector<std::string>> before_;
};

TEST_F(OrderingTest, MoveButtonsSwapWithTheNeighbourOrDoNothing) {
  struct Case {
    const char* what;
    int line;  // -1: none selected
    int button;
    std::map<std::string, std::string> keys;
    int selectedAfter;
    std::string message;
  };
  const Case cases[] = {
      {"up swaps with the entry above", 1, kMoveUp,
       {{App(0), "B"}, {App(1), "A"}, {App(2), "C"}, {"Application0x", ""}}, 0, ""},
      {"down swaps with the entry below", 1, kMoveDown,
       {{App(0), "A"}, {App(1), "C"}, {App(2), "B"}, {"Application2x", ""}}, 2, ""},
      {"up on the first line", 0, kMoveUp, {{App(0), "A"}, {App(1), "B"}, {App(2), "C"}}, 0, ""},
      {"down on the highest entry", 2, kMoveDown,
       {{App(0), "A"}, {App(1), "B"}, {App(2), "C"}, {App(3), ""}}, 2, ""},
      {"a component line", 3, kMoveDown, {{App(0), "A"}, {App(1), "B"}, {App(2), "C"}}, 3,
       "Sorry, you cannot change "},
      {"no line selected", -1, kMoveUp, {{App(0), "A"}, {App(1), "B"}, {App(2), "C"}}, -1,
       ProgramBugText(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PutEntries({0, 1, 2});
    PutEntry("Component0", {{"Conduit", std::string("datebook.dll")},
                            {"Remote0", std::string("DatebookDB")},
                            {"Creator", std::int32_t{0x64617465}}});
    TestForm1& form = Start();
    form.ListMain.SetListIndex(c.line);
    if (!c.message.empty()) messages().Expect(c.message);
    ASSERT_TRUE(form.btnMove[c.button].UserClick());
    ExpectKeys(c.keys);
    EXPECT_EQ(form.ListMain.ListIndex(), c.selectedAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(form.sCurrentKey, form.asListKeys[c.selectedAfter]);
    }
  }
}

// Each pass of the repair closes the lowest gap among 0..30 by moving the unbroken run
// above it down; the user is asked once per gap.
TEST_F(OrderingTest, GapRepairAsksOncePerGapAndShiftsTheRunAbove) {
  struct Case {
    const char* what;
    std::vector<int> numbers;  // entries A, B, C, ... in this order
    std::vector<Answer> answers;
    std::vector<int> after;    // the entries' numbers afterwards, same order
  };
  std::vector<int> upTo32 = {0};
  for (int n = 2; n <= 32; ++n) upTo32.push_back(n);
  std::vector<int> closedTo31;
  for (int n = 0; n <= 31; ++n) closedTo31.push_back(n);
  std::vector<int> gapAt31;
  for (int n = 0; n <= 30; ++n) gapAt31.push_back(n);
  gapAt31.push_back(32);
  const Case cases[] = {
      {"two gaps, two questions", {0, 1, 3, 4, 7}, {Answer::kYes, Answer::kYes}, {0, 1, 2, 3, 4}},
      {"a declined gap stays", {0, 1, 3}, {Answer::kNo}, {0, 1, 3}},
      {"Application0 missing", {1, 2, 3}, {Answer::kYes}, {0, 1, 2}},
      {"no gap, no question", {0, 1, 2}, {}, {0, 1, 2}},
      {"a shift carries on past 30", upTo32, {Answer::kYes}, closedTo31},
      {"a gap above 30 is never reported", gapAt31, {}, gapAt31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      PutOther(App(c.numbers[i]), "E" + std::to_string(i));
      before_["E" + std::to_string(i)] = Dump(App(c.numbers[i]));
    }
    for (Answer answer : c.answers) messages().Expect(kGap, answer);
    Start();
    std::map<std::string, std::string> keys;
    for (int n = 0; n <= 33; ++n) keys[App(n)] = "";
    for (std::size_t i = 0; i < c.after.size(); ++i) keys[App(c.after[i])] = "E" + std::to_string(i);
    ExpectKeys(keys);
  }
}

// A move never merges two entries: every rename's result is looked at, and what a rename
// cut short has moved is put back.
TEST_F(OrderingTest, FailedRenamesLeaveEveryEntryWhole) {
  struct Case {
    const char* what;
    // 1: Application0 -> 0x, 2: Application1 -> 0, 3: 0x -> 1
    std::set<int> failing;
    std::set<int> cutShort;
    std::vector<std::pair<std::string, Answer>> messages;
    std::map<std::string, std::string> keys;
    int selectedAfter;  // a move that did not happen leaves the entry selected
  };
  const std::map<std::string, std::string> unchanged = {
      {App(0), "A"}, {App(1), "B"}, {App(2), "C"}, {"Application0x", ""}};
  const Case cases[] = {
      {"the first rename fails", {1}, {},
       {{"The conduit cannot be moved: renaming Application0 to Application0x failed (error "
         "5). Nothing has been changed.", Answer::kOk}},
       unchanged, 1},
      {"the first rename is cut short", {}, {1},
       {{"The conduit cannot be moved: renaming Application0 to Application0x failed (error "
         "5). Nothing has been changed.", Answer::kOk}},
       unchanged, 1},
      {"the second rename is cut short", {}, {2},
       {{"The conduit cannot be moved: renaming Application1 to Application0 failed (error "
         "5). Nothing has been changed.", Answer::kOk}},
       unchanged, 1},
      {"the third rename is cut short", {}, {3},
       {{"The conduit was moved, but renaming Application0x to Application1 failed (error 5). "
         "The key Application0x now holds the values of the other entry.", Answer::kOk},
        {kGap, Answer::kNo},
        {kGap, Answer::kNo}},
       {{App(0), "B"}, {"Application0x", "A"}, {App(1), ""}, {App(2), "C"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PutEntries({0, 1, 2});
    TestForm1& form = Start();
    FlakyRenamer& renamer = UseFlakyRenamer(form);
    renamer.failing = c.failing;
    renamer.cutShort = c.cutShort;
    form.ListMain.UserClickLine(1);
    for (const auto& [text, answer] : c.messages) messages().Expect(text, answer);
    ASSERT_TRUE(form.btnMove[kMoveUp].UserClick());
    ExpectKeys(c.keys);
    EXPECT_EQ(form.ListMain.ListIndex(), c.selectedAfter);
  }
}

TEST_F(OrderingTest, SecondRenameThatCannotBeUndoneMergesNothing) {
  PutEntries({0, 1, 2});
  TestForm1& form = Start();
  FlakyRenamer& renamer = UseFlakyRenamer(form);
  renamer.cutShort = {2};  // the second rename
  renamer.failing = {3};   // putting its part back
  form.ListMain.UserClickLine(1);
  messages().Expect(
      "The conduit cannot be moved: renaming Application1 to Application0 failed (error 5), "
      "and the entries could not be put back. Please check the keys Application1, "
      "Application0 and Application0x.");
  // The rebuild then loads what Application0 holds.
  messages().Expect(
      "Warning: each conduit entry needs a REMOTE0. The Application0 conduit does not have one.");
  messages().Expect(
      "Warning: each conduit entry needs a CREATOR. The Application0 conduit does not have one.");
  ASSERT_TRUE(form.btnMove[kMoveUp].UserClick());
  // The neighbour stays parked whole; its number holds only what came from Application1.
  ExpectKeys({{"Application0x", "A"}, {App(2), "C"}});
  EXPECT_EQ(Dump(App(0)), std::vector<std::string>{"Name=B"});
  std::vector<std::string> rest = before_["B"];
  std::erase(rest, std::string("Name=B"));
  EXPECT_EQ(Dump(App(1)), rest);
}

TEST_F(OrderingTest, LeftOverParkedKeyStopsTheMove) {
  PutEntries({0, 1, 2});
  Put("Application0x", "Name", std::string("stale"));
  TestForm1& form = Start();
  form.ListMain.UserClickLine(1);
  messages().Expect(
      "The conduit cannot be moved: the key Application0x is left over from a move that did "
      "not finish. Nothing has been changed.");
  ASSERT_TRUE(form.btnMove[kMoveUp].UserClick());
  ExpectKeys({{App(0), "A"}, {App(1), "B"}, {App(2), "C"}});
  EXPECT_EQ(Dump("Application0x"), std::vector<std::string>{"Name=stale"});
  EXPECT_EQ(form.ListMain.ListIndex(), 1) << "the entry that did not move stays selected";
}

// Moving down into a number left free by a declined gap: the first rename finds nothing,
// the entry takes the free number, and the gap shows up at its old one.
TEST_F(OrderingTest, MoveDownIntoADeclinedGap) {
  PutEntries({0, 2});
  messages().Expect(kGap, Answer::kNo);
  TestForm1& form = Start();
  messages().Expect(kGap, Answer::kNo);  // the move's own check
  messages().Expect(kGap, Answer::kNo);  // the rebuild's
  ASSERT_TRUE(form.btnMove[kMoveDown].UserClick());
  ExpectKeys({{App(0), ""}, {App(1), "A"}, {App(2), "B"}});
}

// A failed rename in the repair: "Program bug 32", the entry stays whole under its old
// number, and the question comes again.
TEST_F(OrderingTest, FailedRepairRenameAsksAgain) {
  PutEntries({0, 2, 3});
  TestForm1& form = Build();
  auto renamer = std::make_unique<FlakyRenamer>();
  renamer->cutShort = {1};
  form.SetKeyRenamer(std::move(renamer));
  messages().Expect(kGap, Answer::kYes);
  messages().Expect(ProgramBugText(32));
  messages().Expect(kGap, Answer::kNo);  // the check's next pass
  messages().Expect(kGap, Answer::kNo);  // the list is built again after a repair
  form.Load();
  ExpectKeys({{App(0), "A"}, {App(1), ""}, {App(2), "B"}, {App(3), "C"}});
}

TEST_F(OrderingTest, WithoutTheRenameRoutineNothingIsRenumbered) {
  const std::string missingLibrary = dynlib::Load("nosuch.dll").message();
  EXPECT_FALSE(missingLibrary.empty());
  const struct {
    const char* library;
    const char* exportName;
    std::string reason;
  } cases[] = {
      {"nosuch.dll", "_RegRenameKey@16", missingLibrary},
      {"trilvwa.dll", "_NoSuchRoutine@16",
       dynlib::Locate("trilvwa.dll") + " has no export _NoSuchRoutine@16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    TearDown();
    SetUp();
    PutEntries({0, 2});
    const std::string unavailable =
        std::string("The conduits cannot be renumbered: the routine ") + c.exportName +
        " of the library " + c.library + " cannot be used. Nothing has been changed.\n\n" +
        c.reason;
    TestForm1& form = Build();
    form.SetKeyRenamer(std::make_unique<KeyRenamer>(c.library, c.exportName));
    // The repair stops at the message instead of asking again.
    messages().Expect(kGap, Answer::kYes);
    messages().Expect(unavailable);
    form.Load();
    form.ListMain.UserClickLine(1);
    messages().Expect(unavailable);
    ASSERT_TRUE(form.btnMove[kMoveUp].UserClick());
    ExpectKeys({{App(0), "A"}, {App(1), ""}, {App(2), "B"}});
  }
}

}  // namespace
}  // namespace brindle::manager::testing
