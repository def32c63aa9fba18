// Combo boxes in both styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* item : {"Synchronize", "PC overwrites", "Do nothing"}) combo.AddItem(item);
    combo.OnClick = [this] { events.push_back("click " + std::to_string(combo.ListIndex())); };
    combo.OnChange = [this] { events.push_back("change " + combo.Text()); };
  }
  testing::TestDesktop desktop;
  Form form{desktop.services};
  ComboBox combo{form, "cboAction"};
  std::vector<std::string> events;
};

TEST_F(ComboBoxTest, ChoosingSetsTheTextAndRunsClick) {
  combo.SetListIndex(1);
  combo.SetListIndex(1);
  EXPECT_EQ(combo.Text(), "PC overwrites");
  EXPECT_TRUE(combo.UserChoose(2));
  EXPECT_FALSE(combo.UserChoose(3));
  combo.SetListIndex(-1);
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(events, (std::vector<std::string>{"click 1", "click 2", "click -1"}));
}

TEST_F(ComboBoxTest, DropDownComboTextPicksTheMatchingItemWithoutClick) {
  combo.SetText("Do nothing");
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_TRUE(combo.UserType("Do no"));
  EXPECT_EQ(combo.ListIndex(), -1);
  combo.SetText("Do no");
  EXPECT_EQ(events, (std::vector<std::string>{"change Do nothing", "change Do no"}));
}

TEST_F(ComboBoxTest, DropDownListTakesOnlyItsOwnTexts) {
  combo.SetStyle(ComboStyle::kDropDownList);
  combo.SetText("Do nothing");
  EXPECT_EQ(combo.ListIndex(), 2);
  combo.SetText("something else");
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(combo.Text(), "Do nothing");
  EXPECT_FALSE(combo.UserType("typed")) << "a drop-down list has no edit part";
  EXPECT_EQ(events, std::vector<std::string>{"click 2"});
}

TEST_F(ComboBoxTest, SwitchingToListDropsFreeText) {
  combo.SetText("free text");
  combo.SetStyle(ComboStyle::kDropDownList);
  EXPECT_EQ(combo.Text(), "");
}

TEST_F(ComboBoxTest, AddItemKeepsTheChoiceAndClearEmptiesAll) {
  combo.SetListIndex(1);
  for (int i = 0; i < combo.ListCount(); ++i) combo.SetItemData(i, i * 10);
  combo.AddItem("first", 0);
  EXPECT_EQ(combo.NewIndex(), 0);
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(combo.ItemData(2), 10);
  EXPECT_EQ(combo.List(9), "");
  combo.Clear();
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(events, std::vector<std::string>{"click 1"}) << "Clear runs no handler";
}

TEST_F(ComboBoxTest, DisabledComboRefusesTheUser) {
  combo.SetEnabled(false);
  EXPECT_FALSE(combo.UserChoose(0));
  EXPECT_FALSE(combo.UserType("x"));
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace brindle::forms
