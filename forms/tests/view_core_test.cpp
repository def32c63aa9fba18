// What every view shares: when model changes are pushed, what a push covers, and the
// close box, Enter and focus changes turned into the model's actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/scripted.h"
#include "forms/view_core.h"

namespace brindle::forms {
namespace {

// A view that only writes down what it is asked to push.
class ViewCoreTest : public ::testing::Test {
 protected:
  // Each push appends one string: a control's name, a list's name with the line, or a word for the
  // form, a menu item or the close. Posts are only counted, so queued changes are pushed when a
  // test calls Flush itself.
  ViewCoreTest() {
    ViewCore::Pushes pushes;
    pushes.control = [this](Control& c) { pushed.push_back(c.Name()); };
    pushes.line = [this](ListBox& l, int line) {
      pushed.push_back(l.Name() + ":" + std::to_string(line));
    };
    pushes.form = [this] { pushed.push_back("form " + form.Caption()); };
    pushes.menu = [this](MenuItem& item) { pushed.push_back("menu " + item.Caption()); };
    pushes.close = [this] { pushed.push_back("close"); };
    core = std::make_unique<ViewCore>(form, std::move(pushes), [this] { ++posts; });
    core->onFinished = [this] { ++finished; };
    // Only the controls are attached here; a test that adds menus calls AttachMenus afterwards.
    for (Control* control : ViewCore::CreationOrder(form)) core->Attach(*control);
  }

  testing::TestDesktop desktop;
  Form form{desktop.services};
  TextBox text{form, "Text1"};
  ListBox list{form, "List1"};
  Frame frame{form, "Frame1"};
  CommandButton ok{form, "btnOK"};
  // Declared after the form and its controls so that it is destroyed before them: its destructor
  // takes its observers off them.
  std::unique_ptr<ViewCore> core;
  std::vector<std::string> pushed;
  int posts = 0;
  int finished = 0;
};

TEST_F(ViewCoreTest, FramesAreMadeFirstThenCreationOrder) {
  std::vector<std::string> names;
  for (Control* control : ViewCore::CreationOrder(form)) names.push_back(control->Name());
  // The frame was made third and still comes first; the others keep their order.
  EXPECT_EQ(names, (std::vector<std::string>{"Frame1", "Text1", "List1", "btnOK"}));
}

TEST_F(ViewCoreTest, ChangesWaitForTheFlushAndArePushedOnceEach) {
  for (int i = 0; i < 100; ++i) list.AddItem("line " + std::to_string(i));
  text.SetText("typed");
  list.SetListIndex(3);
  form.SetCaption("Title");
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(posts, 1);  // one flush asked for, however many changes
  core->Flush();
  // Controls come in the order of their first change, so the list precedes the text box, and the
  // form comes last.
  EXPECT_EQ(pushed, (std::vector<std::string>{"List1", "Text1", "form Title"}));
  pushed.clear();
  core->Flush();
  EXPECT_TRUE(pushed.empty());
  text.SetText("again");
  // The flush made room for a new request, so the next change posts once more.
  EXPECT_EQ(posts, 2);
}

TEST_F(ViewCoreTest, ALineAloneIsPushedAloneUnlessTheWholeListIs) {
  for (int i = 0; i < 3; ++i) list.AddItem("line");
  core->Flush();
  pushed.clear();
  list.SetList(1, "one");
  list.SetList(1, "one more");  // the same line twice before the push: once
  core->Flush();
  EXPECT_EQ(pushed, (std::vector<std::string>{"List1:1"}));
  pushed.clear();
  list.SetList(2, "two");
  list.AddItem("new");
  core->Flush();
  EXPECT_EQ(pushed, (std::vector<std::string>{"List1"}));
}

TEST_F(ViewCoreTest, WhileAPushRunsTheViewsReportsAreNotInput) {
  int focus = 0;
  text.OnGotFocus = [&] { ++focus; };
  {
    const ViewCore::PushScope scope(*core);
    EXPECT_TRUE(core->Pushing());
    // Dropped, not put off: focus is still 0 once the scope has ended.
    core->FocusMoved(nullptr, &text);
  }
  EXPECT_FALSE(core->Pushing());
  EXPECT_EQ(focus, 0);
  core->FocusMoved(nullptr, &text);
  EXPECT_EQ(focus, 1);
}

TEST_F(ViewCoreTest, FocusLeavingForNoControlEndsTheTextBoxsEdit) {
  std::vector<std::string> events;
  text.OnLostFocus = [&] { events.push_back("lost"); };
  text.SetFocus();
  // No control takes the focus, so there is none to pass it to and the text box is told directly
  // that it was left.
  core->FocusMoved(&text, nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"lost"}));
}

TEST_F(ViewCoreTest, CloseBoxGoesThroughQueryUnload) {
  // The handler reads this at each attempt: nonzero keeps the form open, 0 lets it close.
  int cancel = 1;
  std::vector<int> modes;
  form.OnQueryUnload = [&](int& c, int mode) {
    modes.push_back(mode);
    c = cancel;
  };
  EXPECT_FALSE(core->UserClose());
  EXPECT_EQ(finished, 0);
  cancel = 0;
  EXPECT_TRUE(core->UserClose());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(core->UserClose());  // the window's own close that follows
  // Three calls but two entries: the last one returned before the form was asked again.
  EXPECT_EQ(modes, (std::vector<int>{kUnloadFormControlMenu, kUnloadFormControlMenu}));
  core->Flush();
  EXPECT_EQ(finished, 1);
  // The user is closing the window already, so the view must not be told to close it too.
  EXPECT_EQ(std::count(pushed.begin(), pushed.end(), "close"), 0);
}

TEST_F(ViewCoreTest, AFormClosedFromCodeClosesTheWindowOnce) {
  form.Close();
  core->Flush();
  // Ending a form that has already closed must neither push a second close nor finish again.
  form.End();
  core->Flush();
  EXPECT_EQ(std::count(pushed.begin(), pushed.end(), "close"), 1);
  EXPECT_EQ(finished, 1);
}

TEST_F(ViewCoreTest, EnterFocusesThenClicksTheDefaultButtonThatTakesInput) {
  std::vector<std::string> events;
  text.OnLostFocus = [&] { events.push_back("lost"); };
  ok.OnClick = [&] { events.push_back("click"); };
  text.SetFocus();
  EXPECT_FALSE(core->PressDefaultButton());  // no default button yet
  ok.SetDefault(true);
  ok.SetEnabled(false);
  EXPECT_FALSE(core->PressDefaultButton());
  ok.SetEnabled(true);
  EXPECT_TRUE(core->PressDefaultButton());
  // The text box loses the focus before the click runs, so the click handler can rely on what the
  // lost-focus handler stored.
  EXPECT_EQ(events, (std::vector<std::string>{"lost", "click"}));
}

TEST_F(ViewCoreTest, MenuChangesArePushedAtOnce) {
  MenuItem& file = form.AddMenu("mnuFile", "&File");
  MenuItem& open = file.AddItem("mnuOpen", "&Open");
  // Has to follow the adding of the menus: it walks the tree as it stands now, and items added
  // later get no observer.
  core->AttachMenus();
  core->PushAll();
  // All controls, then the menus with each parent before its children. The form's own state is not
  // part of PushAll.
  EXPECT_EQ(pushed, (std::vector<std::string>{"Frame1", "Text1", "List1", "btnOK", "menu &File",
                                              "menu &Open"}));
  pushed.clear();
  open.SetEnabled(false);
  // Pushed without a flush.
  EXPECT_EQ(pushed, (std::vector<std::string>{"menu &Open"}));
}

TEST_F(ViewCoreTest, DetachedTheModelNoLongerReachesTheView) {
  core->Detach();
  text.SetText("after");
  form.SetCaption("after");
  // No observer is left to ask for a flush.
  EXPECT_EQ(posts, 0);
}

}  // namespace
}  // namespace brindle::forms
