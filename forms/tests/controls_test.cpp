// Text boxes, labels, buttons, check and option boxes, timers and focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

struct SampleForm : Form {
  explicit SampleForm(Services& services) : Form(services) {}
  Frame fraOuter{*this, "fraOuter"};
  Frame fraInner{*this, "fraInner"};
  TextBox txtName{*this, "txtName"};
  TextBox txtOther{*this, "txtOther"};
  Label lblInfo{*this, "lblInfo"};
  CommandButton btnOk{*this, "btnOk"};
  CheckBox chkBackup{*this, "chkBackup"};
  ControlArray<OptionButton> optMode{*this, "optMode"};
  Timer tmrPoll{*this, "tmrPoll"};
};

class ControlsTest : public ::testing::Test {
 protected:
  testing::TestDesktop desktop;
  SampleForm form{desktop.services};
  std::vector<std::string> events;

  void Record(std::function<void()>& handler, std::string name) {
    handler = [this, name] { events.push_back(name); };
  }
};

TEST_F(ControlsTest, SettingTextFromCodeRunsChangeOnlyWhenItDiffers) {
  Record(form.txtName.OnChange, "change");
  form.txtName.SetText("abc");
  form.txtName.SetText("abc");
  form.txtName.SetText("");
  EXPECT_EQ(events, (std::vector<std::string>{"change", "change"}));
  EXPECT_EQ(form.txtName.Text(), "");
}

TEST_F(ControlsTest, ChangeHandlerSeesTheNewTextInsideTheSetter) {
  std::string seen;
  form.txtName.OnChange = [&] { seen = form.txtName.Text(); };
  form.txtName.SetText("new");
  EXPECT_EQ(seen, "new");
}

TEST_F(ControlsTest, ObserverHearsPropertyChangesButNotEqualOnes) {
  int notified = 0;
  form.txtName.SetObserver([&] { ++notified; });
  form.txtName.SetText("x");
  form.txtName.SetText("x");
  form.txtName.SetEnabled(true);  // already enabled
  form.txtName.SetLocked(true);
  form.txtName.SetFontSize(9);
  form.txtName.SetFontSize(9);
  form.txtName.SetFontSize(-2);  // not a size: the form's font
  EXPECT_EQ(form.txtName.FontSize(), 0);
  EXPECT_EQ(notified, 4);
}

// Every way the user can be cut off from a control, and whether input still lands.
TEST_F(ControlsTest, UserInputNeedsEveryLevelEnabledAndVisible) {
  struct Case {
    const char* what;
    std::function<void(SampleForm&)> arrange;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"all enabled", [](SampleForm&) {}, true},
      {"control disabled", [](SampleForm& f) { f.txtName.SetEnabled(false); }, false},
      {"control hidden", [](SampleForm& f) { f.txtName.SetVisible(false); }, false},
      {"frame disabled", [](SampleForm& f) { f.fraInner.SetEnabled(false); }, false},
      {"outer frame hidden", [](SampleForm& f) { f.fraOuter.SetVisible(false); }, false},
      {"form disabled", [](SampleForm& f) { f.SetEnabled(false); }, false},
      {"text box locked", [](SampleForm& f) { f.txtName.SetLocked(true); }, false},
      {"other control disabled", [](SampleForm& f) { f.txtOther.SetEnabled(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestDesktop d;
    SampleForm f(d.services);
    f.fraInner.SetContainer(&f.fraOuter);
    f.txtName.SetContainer(&f.fraInner);
    int changes = 0;
    f.txtName.OnChange = [&] { ++changes; };
    c.arrange(f);
    EXPECT_EQ(f.txtName.UserType("typed"), c.taken);
    EXPECT_EQ(changes, c.taken ? 1 : 0);
    EXPECT_EQ(f.txtName.Text(), c.taken ? "typed" : "");
    // Code still reaches a control the user cannot.
    f.txtName.SetText("from code");
    EXPECT_EQ(changes, c.taken ? 2 : 1);
  }
}

TEST_F(ControlsTest, DisabledControlsRefuseEveryUserAction) {
  int runs = 0;
  form.btnOk.OnClick = [&] { ++runs; };
  form.chkBackup.OnClick = [&] { ++runs; };
  form.lblInfo.OnMouseDown = [&](int, int) { ++runs; };
  form.SetEnabled(false);
  EXPECT_FALSE(form.btnOk.UserClick());
  EXPECT_FALSE(form.chkBackup.UserClick());
  EXPECT_FALSE(form.lblInfo.UserMouseDown(kLeftButton, 0));
  EXPECT_FALSE(form.txtName.UserFocus());
  EXPECT_FALSE(form.txtName.UserLeave());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(form.chkBackup.Value(), 0);
  // Click from code runs whatever the state.
  form.btnOk.Click();
  EXPECT_EQ(runs, 1);
}

TEST_F(ControlsTest, LabelMouseDownPassesButtonAndShiftMask) {
  int button = 0, shift = -1;
  form.lblInfo.OnMouseDown = [&](int b, int s) { button = b; shift = s; };
  EXPECT_TRUE(form.lblInfo.UserMouseDown(kRightButton, kCtrlMask | kShiftMask));
  EXPECT_EQ(button, kRightButton);
  EXPECT_EQ(shift, kCtrlMask | kShiftMask);
}

TEST_F(ControlsTest, LabelForeColor) {
  int changes = 0;
  form.lblInfo.SetObserver([&] { ++changes; });
  EXPECT_EQ(form.lblInfo.ForeColor(), -1);  // the system's text colour
  form.lblInfo.SetForeColor(0xFFFFFF);
  form.lblInfo.SetForeColor(0xFFFFFF);
  EXPECT_EQ(form.lblInfo.ForeColor(), 0xFFFFFF);
  form.lblInfo.SetForeColor(static_cast<std::int32_t>(0x80000008));  // a system colour
  EXPECT_EQ(form.lblInfo.ForeColor(), -1);
  EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, CheckBoxValueAndUserToggle) {
  Record(form.chkBackup.OnClick, "click");
  form.chkBackup.SetValue(1);
  form.chkBackup.SetValue(1);
  EXPECT_TRUE(form.chkBackup.UserClick());
  EXPECT_EQ(form.chkBackup.Value(), 0);
  form.chkBackup.SetValue(0);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ControlsTest, OptionButtonsFormOneGroupPerContainer) {
  for (int i : {0, 1, 2, 3}) form.optMode.Add(i);
  // 0 and 1 on the form, 2 and 3 in a frame.
  form.optMode[2].SetContainer(&form.fraOuter);
  form.optMode[3].SetContainer(&form.fraOuter);
  std::vector<int> clicks;
  for (int i : form.optMode.Indices()) form.optMode[i].OnClick = [&, i] { clicks.push_back(i); };

  form.optMode[0].SetValue(true);
  form.optMode[2].SetValue(true);
  EXPECT_TRUE(form.optMode[0].Value());
  EXPECT_TRUE(form.optMode[2].Value());

  EXPECT_TRUE(form.optMode[1].UserClick());
  EXPECT_FALSE(form.optMode[0].Value()) << "the other button of the group is cleared";
  EXPECT_TRUE(form.optMode[2].Value()) << "another container's group is untouched";
  // Clearing runs no handler; setting an equal value runs nothing.
  form.optMode[1].SetValue(true);
  form.optMode[3].SetValue(false);
  form.optMode[2].SetValue(false);
  EXPECT_EQ(clicks, (std::vector<int>{0, 2, 1}));
  EXPECT_FALSE(form.optMode[2].Value());
}

TEST_F(ControlsTest, ControlArraysAllowGapsAndAreFoundByName) {
  ControlArray<TextBox> txtData(form, "txtData");
  txtData.Add(0);
  txtData.Add(3);
  txtData.Add(3);  // the same element again
  EXPECT_EQ(txtData.Indices(), (std::vector<int>{0, 3}));
  EXPECT_FALSE(txtData.Has(1));
  EXPECT_EQ(form.FindControl("TXTDATA", 3), &txtData[3]);
  EXPECT_EQ(form.FindControl("txtData", 1), nullptr);
  EXPECT_EQ(form.FindControl("txtName"), &form.txtName);
  EXPECT_THROW(txtData[1], std::out_of_range);
}

TEST_F(ControlsTest, FocusMovesWithLostFocusBeforeGotFocus) {
  Record(form.txtName.OnGotFocus, "name got");
  Record(form.txtName.OnLostFocus, "name lost");
  Record(form.txtOther.OnGotFocus, "other got");
  Record(form.txtOther.OnLostFocus, "other lost");
  form.txtName.SetFocus();
  form.txtName.SetFocus();  // already there
  EXPECT_TRUE(form.txtOther.UserFocus());
  EXPECT_TRUE(form.txtOther.HasFocus());
  EXPECT_TRUE(form.txtOther.UserLeave());
  EXPECT_EQ(form.ActiveControl(), nullptr);
  EXPECT_EQ(events,
            (std::vector<std::string>{"name got", "name lost", "other got", "other lost"}));
}

TEST_F(ControlsTest, UserLeaveRunsLostFocusEvenWithoutFocus) {
  Record(form.txtName.OnLostFocus, "lost");
  EXPECT_TRUE(form.txtName.UserLeave());
  EXPECT_EQ(events, std::vector<std::string>{"lost"});
}

TEST_F(ControlsTest, SetFocusOnAnUnreachableControlKeepsTheFocus) {
  form.txtName.SetFocus();
  form.txtOther.SetEnabled(false);
  form.txtOther.SetFocus();
  EXPECT_EQ(form.ActiveControl(), &form.txtName);
}

TEST_F(ControlsTest, DestroyedControlLeavesTheFormAndTheFocus) {
  {
    TextBox temp(form, "txtTemp");
    temp.SetFocus();
    EXPECT_EQ(form.FindControl("txtTemp"), &temp);
  }
  EXPECT_EQ(form.FindControl("txtTemp"), nullptr);
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST_F(ControlsTest, TimerTicksOnlyWhileEnabledWithAnInterval) {
  int ticks = 0;
  form.tmrPoll.OnTimer = [&] { ++ticks; };
  EXPECT_FALSE(form.tmrPoll.Tick()) << "no interval";
  form.tmrPoll.SetInterval(500);
  EXPECT_TRUE(form.tmrPoll.Tick());
  form.SetEnabled(false);
  EXPECT_TRUE(form.tmrPoll.Tick()) << "a disabled form's timer still runs";
  form.tmrPoll.SetEnabled(false);
  EXPECT_FALSE(form.tmrPoll.Tick());
  EXPECT_EQ(ticks, 2);
}

TEST_F(ControlsTest, LineGeometryIsTheBoxOfItsPoints) {
  Line line(form, "linSep");
  line.SetPoints(100, 40, 10, 40);
  EXPECT_EQ(line.Geometry().left, 10);
  EXPECT_EQ(line.Geometry().top, 40);
  EXPECT_EQ(line.Geometry().width, 90);
  EXPECT_EQ(line.Geometry().height, 1);
  EXPECT_EQ(line.X1(), 100);
}

}  // namespace
}  // namespace brindle::forms
