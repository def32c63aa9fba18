// List boxes: single and extended selection, item data, adding and removing lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/list_items.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

// Drives a ListBox through the setters a program calls and through UserClickLine, the user's
// click, then compares the selection, the current line and how often the click handler ran. The
// shared list starts with five lines and its handler counts into clicks, so the counts a test
// expects are running totals since SetUp. The tests built on a table make a new box for each row
// on the same form instead. The last tests cover lines whose texts come from a shared string or
// from a source object, and the revision number that follows the lines.
class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* line : {"a", "b", "c", "d", "e"}) list.AddItem(line);
    // A test that assigns its own OnClick replaces this counter, and clicks then stays 0.
    list.OnClick = [this] { ++clicks; };
  }
  // The selected lines, in order.
  std::vector<int> Selection() const {
    // Asks Selected line by line rather than reading ListIndex, so it serves both selection modes.
    // An empty result means that nothing is selected.
    std::vector<int> out;
    for (int i = 0; i < list.ListCount(); ++i) {
      if (list.Selected(i)) out.push_back(i);
    }
    return out;
  }

  // The order of these members matters: form takes the desktop's services and list takes form, and
  // they are destroyed in reverse.
  testing::TestDesktop desktop;
  Form form{desktop.services};
  ListBox list{form, "ListMain"};
  int clicks = 0;
};

TEST_F(ListBoxTest, ListIndexFromCodeRunsClickOnChangeOnly) {
  list.SetListIndex(2);
  list.SetListIndex(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Selection(), std::vector<int>{2});
  list.SetListIndex(7);  // out of range: nothing selected
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_TRUE(Selection().empty());
  list.SetListIndex(-1);
  // The second run came from 7, which moved the index from 2 to -1. Setting -1 after that changed
  // nothing and ran nothing.
  EXPECT_EQ(clicks, 2);
}

TEST_F(ListBoxTest, HandlerRunsInsideTheSetterWithTheNewIndex) {
  // Neither a line nor the -1 of no selection, so a handler that did not run cannot pass for one
  // that did.
  int seen = -2;
  list.OnClick = [&] { seen = list.ListIndex(); };
  list.SetListIndex(3);
  EXPECT_EQ(seen, 3);
}

// One row of the click table: the clicks are made in order on five lines, and selected and
// listIndex describe the box after the last of them.
struct ClickCase {
  const char* what;
  std::vector<std::pair<int, int>> clicks;  // line, shift mask
  std::vector<int> selected;
  int listIndex;
};

TEST_F(ListBoxTest, ExtendedSelectionByUserClicks) {
  // A shift range runs from the anchor to the clicked line. A plain or ctrl click moves the anchor
  // and a shift click does not: 2, shift 4, shift 0 ends as 0 to 2, because the second range
  // replaces 2 to 4 and still starts at 2. With ctrl held as well the range is added to what is
  // there: 0, ctrl 3, ctrl+shift 4 keeps 0 and gives 0, 3, 4.
  const std::vector<ClickCase> cases = {
      {"plain click", {{1, 0}, {3, 0}}, {3}, 3},
      {"shift range down", {{1, 0}, {3, kShiftMask}}, {1, 2, 3}, 3},
      {"shift range up", {{3, 0}, {0, kShiftMask}}, {0, 1, 2, 3}, 0},
      {"shift keeps the anchor", {{2, 0}, {4, kShiftMask}, {0, kShiftMask}}, {0, 1, 2}, 0},
      {"shift without anchor", {{3, kShiftMask}}, {3}, 3},
      {"ctrl adds", {{0, 0}, {2, kCtrlMask}, {4, kCtrlMask}}, {0, 2, 4}, 4},
      {"ctrl removes", {{0, 0}, {2, kCtrlMask}, {0, kCtrlMask}}, {2}, 0},
      {"ctrl moves the anchor", {{0, 0}, {2, kCtrlMask}, {4, kShiftMask}}, {2, 3, 4}, 4},
      {"ctrl+shift adds a range", {{0, 0}, {3, kCtrlMask}, {4, kShiftMask | kCtrlMask}},
       {0, 3, 4}, 4},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new box for each row, since an anchor left by one row would change the ranges of the next.
    ListBox box(form, "lstMulti");
    box.SetMultiSelect(MultiSelect::kExtended);
    for (const char* line : {"a", "b", "c", "d", "e"}) box.AddItem(line);
    for (auto [line, shift] : c.clicks) EXPECT_TRUE(box.UserClickLine(line, shift));
    std::vector<int> selected;
    for (int i = 0; i < box.ListCount(); ++i) {
      if (box.Selected(i)) selected.push_back(i);
    }
    EXPECT_EQ(selected, c.selected);
    // The current line follows the last click even when ctrl takes that line out of the selection:
    // in "ctrl removes" it is 0 while only 2 is selected.
    EXPECT_EQ(box.ListIndex(), c.listIndex);
    EXPECT_EQ(box.SelCount(), static_cast<int>(c.selected.size()));
  }
}

TEST_F(ListBoxTest, SingleModeIgnoresShiftAndCtrl) {
  list.UserClickLine(1);
  list.UserClickLine(3, kShiftMask);
  list.UserClickLine(4, kCtrlMask);
  EXPECT_EQ(Selection(), std::vector<int>{4});
  // Every click landed on another line than the one before, so 1, 3 and 4 make three runs.
  EXPECT_EQ(clicks, 3);
}

TEST_F(ListBoxTest, UserClickRunsClickOnceAndOnlyWhenSomethingChanged) {
  list.SetMultiSelect(MultiSelect::kExtended);
  list.UserClickLine(0);
  // The anchor is 0, so this selects 0 to 4 and is the second run.
  list.UserClickLine(4, kShiftMask);
  EXPECT_EQ(clicks, 2);
  list.UserClickLine(4, kShiftMask);  // the same range again
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(list.UserClickLine(5)) << "a click past the last line is not taken";
  // A disabled box refuses the click and keeps its selection, so 0 to 4 must still stand at the
  // end.
  list.SetEnabled(false);
  EXPECT_FALSE(list.UserClickLine(1));
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ListBoxTest, SetSelectedInEachMode) {
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(Selection(), std::vector<int>{3}) << "single mode: one line";
  list.SetSelected(1, false);  // not the selected one: nothing
  EXPECT_EQ(list.ListIndex(), 3);
  list.SetSelected(3, false);
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(clicks, 3);

  list.SetMultiSelect(MultiSelect::kExtended);
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  list.SetSelected(2, true);
  EXPECT_EQ(Selection(), (std::vector<int>{0, 2}));
  // Two more runs, for 0 and for 2. Setting 2 a second time and the switch of mode ran nothing.
  EXPECT_EQ(clicks, 5);
  // Back to single mode, only the current line stays selected.
  list.SetMultiSelect(MultiSelect::kNone);
  // The last line set, 2, is the current one, so 0 is the line that is dropped.
  EXPECT_EQ(Selection(), std::vector<int>{2});
}

TEST_F(ListBoxTest, ListIndexInExtendedModeSelectsThatLineAlone) {
  list.SetMultiSelect(MultiSelect::kExtended);
  list.UserClickLine(1);
  list.UserClickLine(3, kShiftMask);
  list.SetListIndex(3);  // the same current line, but the selection shrinks
  EXPECT_EQ(Selection(), std::vector<int>{3});
  // Two runs from the clicks and one from SetListIndex. The index was 3 before and after, so it is
  // the selection shrinking from 1, 2, 3 to 3 that counts as the change.
  EXPECT_EQ(clicks, 3);
}

// One row of the edit table: in a single-selection box of a, b and c the line selectedBefore is
// selected, then edit runs. listIndexAfter is where that line ended up, or -1 when it is gone.
struct EditCase {
  const char* what;
  int selectedBefore;
  std::function<void(ListBox&)> edit;
  int listIndexAfter;
  std::vector<std::string> linesAfter;
};

TEST_F(ListBoxTest, AddAndRemoveKeepTheSelectionOnItsLine) {
  // The selection belongs to the line, not to its index. With b selected at 1, an insert at 0 or
  // at 1 pushes it to 2, while an insert at 2 leaves it at 1. An insert index past the end, 9
  // here, appends; a removal at 3, one past the last line, does nothing.
  const std::vector<EditCase> cases = {
      {"add at end", 1, [](ListBox& l) { l.AddItem("z"); }, 1, {"a", "b", "c", "z"}},
      {"add before", 1, [](ListBox& l) { l.AddItem("z", 0); }, 2, {"z", "a", "b", "c"}},
      {"add at selection", 1, [](ListBox& l) { l.AddItem("z", 1); }, 2, {"a", "z", "b", "c"}},
      {"add after", 1, [](ListBox& l) { l.AddItem("z", 2); }, 1, {"a", "b", "z", "c"}},
      {"add past the end", 1, [](ListBox& l) { l.AddItem("z", 9); }, 1, {"a", "b", "c", "z"}},
      {"remove before", 2, [](ListBox& l) { l.RemoveItem(0); }, 1, {"b", "c"}},
      {"remove selected", 1, [](ListBox& l) { l.RemoveItem(1); }, -1, {"a", "c"}},
      {"remove after", 0, [](ListBox& l) { l.RemoveItem(2); }, 0, {"a", "b"}},
      {"remove out of range", 0, [](ListBox& l) { l.RemoveItem(3); }, 0, {"a", "b", "c"}},
      {"clear", 2, [](ListBox& l) { l.Clear(); }, -1, {}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListBox box(form, "lstEdit");
    for (const char* line : {"a", "b", "c"}) box.AddItem(line);
    box.SetListIndex(c.selectedBefore);
    int runs = 0;
    // Set only after SetListIndex, so that selecting the starting line is not counted.
    box.OnClick = [&] { ++runs; };
    c.edit(box);
    EXPECT_EQ(runs, 0) << "editing the lines runs no handler";
    EXPECT_EQ(box.ListIndex(), c.listIndexAfter);
    EXPECT_EQ(testing::ListItems(box), c.linesAfter);
    EXPECT_EQ(box.SelCount(), c.listIndexAfter >= 0 ? 1 : 0);
  }
}

TEST_F(ListBoxTest, ItemDataAndListTravelWithTheirLine) {
  // The data run from 100 to 104, so each value tells which of the first five lines it came with.
  for (int i = 0; i < list.ListCount(); ++i) list.SetItemData(i, 100 + i);
  list.AddItem("new", 1);
  EXPECT_EQ(list.NewIndex(), 1);
  EXPECT_EQ(list.ItemData(1), 0);
  // The insert pushed b from 1 to 2 and its 101 went along; the new line starts with 0.
  EXPECT_EQ(list.ItemData(2), 101);
  list.RemoveItem(0);
  // With a gone, the new line is at 0 and b is back at 1, still with 101.
  EXPECT_EQ(list.ItemData(0), 0);
  EXPECT_EQ(list.ItemData(1), 101);
  list.SetList(1, "renamed");
  EXPECT_EQ(list.List(1), "renamed");
  EXPECT_EQ(clicks, 0);
  // Out of range reads give the empty defaults; writes change nothing.
  EXPECT_EQ(list.List(-1), "");
  EXPECT_EQ(list.List(list.ListCount()), "");
  EXPECT_EQ(list.ItemData(99), 0);
  list.SetItemData(99, 5);
  list.SetList(99, "x");
  // Five lines, one added and one removed make five, so the writes at 99 added none.
  EXPECT_EQ(list.ListCount(), 5);
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsInsertedAndRemovedLines) {
  list.SetMultiSelect(MultiSelect::kExtended);
  list.UserClickLine(1);
  list.UserClickLine(3, kCtrlMask);
  list.AddItem("new", 0);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 4}));
  // Takes out a selected line above the current one, so the current line moves from 4 to 3 and
  // stays selected.
  list.RemoveItem(2);
  EXPECT_EQ(Selection(), std::vector<int>{3});
  EXPECT_EQ(list.ListIndex(), 3);
}

TEST_F(ListBoxTest, HandlerMayRebuildTheList) {
  // A click handler that clears and refills the list (as a list build does) must not
  // disturb the click that ran it.
  list.SetMultiSelect(MultiSelect::kExtended);
  // The test for five lines lets the rebuild happen only on the full list; after it one line is
  // left.
  list.OnClick = [this] {
    if (list.ListCount() == 5) {
      list.Clear();
      list.AddItem("only");
    }
  };
  EXPECT_TRUE(list.UserClickLine(4, kShiftMask));
  EXPECT_EQ(list.ListCount(), 1);
  EXPECT_EQ(list.ListIndex(), -1);
}

// Lines that view one shared text read, change and go as lines of their own do; the
// list keeps the text alive until it is cleared.
TEST_F(ListBoxTest, SharedLinesBehaveAsOwnLines) {
  auto text = std::make_shared<const std::string>("firstsecondthird");
  // The views point into the shared string: "first" has 5 characters, "second" the 6 from position
  // 5, and "third" the rest from 11.
  const std::string_view all(*text);
  list.AddItems(text, {{all.substr(0, 5), 10}, {all.substr(5, 6), 11}, {all.substr(11), 12}});
  // Watches the text without owning it. After the reset below, the list is what keeps the string
  // and the views into it alive.
  std::weak_ptr<const std::string> held = text;
  text.reset();
  ASSERT_FALSE(held.expired());
  EXPECT_EQ(list.ListCount(), 8);
  EXPECT_EQ(list.NewIndex(), 7);
  // The fixture's own lines fill 0 to 4, so the added ones are 5, 6 and 7.
  EXPECT_EQ(list.Line(5), "first");
  EXPECT_EQ(list.List(6), "second");
  EXPECT_EQ(list.Line(6), "second");
  EXPECT_EQ(list.ItemData(7), 12);
  list.SetList(5, "changed");
  EXPECT_EQ(list.Line(5), "changed");
  EXPECT_EQ(list.List(5), "changed");
  list.RemoveItem(6);
  EXPECT_EQ(list.List(6), "third");
  EXPECT_EQ(list.ItemData(6), 12);
  EXPECT_EQ(list.Line(99), "");
  list.Clear();
  EXPECT_TRUE(held.expired());
}

// Lines of a LineTexts source ask for their texts only when read, once each, and then
// read, change and go as lines of their own do; the list keeps the source until cleared.
TEST_F(ListBoxTest, LinesFromASourceAreMadeWhenFirstRead) {
  // Writes down each key it is asked for, which shows when and how often a text was fetched. The
  // views it returns point into texts and so last only as long as the source does; at throws for a
  // key without a text.
  struct Source : ListBox::LineTexts {
    std::string_view Text(std::int32_t key) const override {
      asked.push_back(key);
      return texts.at(static_cast<std::size_t>(key));
    }
    std::vector<std::string> texts = {"zero", "one", "two", "three"};
    mutable std::vector<std::int32_t> asked;
  };
  auto source = std::make_shared<Source>();
  list.AddItems(source, std::vector<std::int32_t>{3, 1, 2});
  const std::weak_ptr<Source> held = source;
  // A plain reference reads asked without keeping the source alive, so it may be used only until
  // the list is cleared.
  const Source& texts = *source;
  source.reset();
  ASSERT_FALSE(held.expired());
  EXPECT_TRUE(texts.asked.empty());
  EXPECT_EQ(list.ListCount(), 8);
  EXPECT_EQ(list.NewIndex(), 7);
  EXPECT_EQ(list.ItemData(5), 3);
  list.SetItemData(5, 42);  // the text still comes by the key it was added with
  EXPECT_EQ(list.Line(5), "three");
  EXPECT_EQ(list.List(5), "three");
  EXPECT_EQ(list.Line(5), "three");
  EXPECT_EQ(texts.asked, std::vector<std::int32_t>{3});
  list.SetList(6, "changed");
  EXPECT_EQ(list.Line(6), "changed");
  list.SetList(7, "two");  // the same text: no change
  list.RemoveItem(5);
  EXPECT_EQ(list.List(4), "e");
  EXPECT_EQ(list.Line(5), "changed");
  EXPECT_EQ(list.Line(6), "two");
  // Keys 1 and 2 were asked for as well, since SetList must know the old text to tell whether the
  // new one is a change.
  EXPECT_EQ(texts.asked, (std::vector<std::int32_t>{3, 1, 2}));
  // A batch without keys is allowed and adds nothing: eight lines less the removed one stay seven.
  list.AddItems(std::make_shared<Source>(), std::vector<std::int32_t>{});
  EXPECT_EQ(list.ListCount(), 7);
  list.Clear();
  EXPECT_TRUE(held.expired());
}

// The lines' revision moves with every change of the lines, and only with those.
TEST_F(ListBoxTest, LinesRevisionFollowsChangesOfLinesAlone) {
  // These run in order on one list, so each starts from the lines the one before it left, and
  // Clear comes last because it leaves nothing to change.
  const std::vector<std::function<void()>> lineChanges = {
      [this] { list.AddItem("f"); },
      [this] { list.AddItems(std::make_shared<const std::string>(), {{"", 1}}); },
      [this] { list.SetList(0, "changed"); },
      [this] { list.RemoveItem(1); },
      [this] { list.Clear(); },
  };
  for (const auto& change : lineChanges) {
    const std::uint64_t before = list.LinesRevision();
    change();
    // Only a difference is asked for, not a step of a given size, so the number can be compared
    // but not used to count changes.
    EXPECT_NE(list.LinesRevision(), before);
  }
  list.AddItem("a");
  list.AddItem("b");
  // Read after the two adds, which move the revision themselves.
  const std::uint64_t before = list.LinesRevision();
  list.SetList(0, "a");  // the same text
  list.SetListIndex(1);
  list.SetItemData(0, 7);
  list.SetEnabled(false);
  EXPECT_EQ(list.LinesRevision(), before);
}

}  // namespace
}  // namespace brindle::forms
