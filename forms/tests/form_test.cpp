// The form's life: load, closing with QueryUnload, End, LinkExecute, menus, messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/scripted.h"

namespace brindle::forms {
namespace {

class FormTest : public ::testing::Test {
 protected:
  testing::TestDesktop desktop;
  Form form{desktop.services};
  std::vector<std::string> events;
};

TEST_F(FormTest, LoadRunsOnce) {
  int loads = 0;
  form.OnLoad = [&] {
    ++loads;
    form.Load();  // a handler that loads again
  };
  form.Load();
  form.Load();
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(form.Loaded());
}

struct CloseCase {
  const char* what;
  int queryCancel;
  int unloadCancel;
  bool closed;
  std::vector<std::string> events;
};

TEST_F(FormTest, CloseBoxAsksQueryUnloadThenUnload) {
  const std::vector<CloseCase> cases = {
      {"nobody cancels", 0, 0, true, {"query 0", "unload"}},
      {"query cancels", 1, 0, false, {"query 0"}},
      {"query cancels with any nonzero", -1, 0, false, {"query 0"}},
      {"unload cancels", 0, 1, false, {"query 0", "unload"}},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestDesktop d;
    Form f(d.services);
    std::vector<std::string> seen;
    f.OnQueryUnload = [&](int& cancel, int mode) {
      seen.push_back("query " + std::to_string(mode));
      cancel = c.queryCancel;
    };
    f.OnUnload = [&](int& cancel) {
      seen.push_back("unload");
      cancel = c.unloadCancel;
    };
    EXPECT_EQ(f.UserClose(), c.closed);
    EXPECT_EQ(f.Closed(), c.closed);
    EXPECT_EQ(seen, c.events);
  }
}

TEST_F(FormTest, CloseFromCodePassesItsModeAndClosesOnce) {
  int queries = 0, mode = -1;
  form.OnQueryUnload = [&](int&, int m) { ++queries; mode = m; };
  EXPECT_TRUE(form.Close());
  EXPECT_EQ(mode, kUnloadFormCode);
  EXPECT_TRUE(form.Close(kUnloadAppWindows));
  EXPECT_EQ(queries, 1);
  EXPECT_FALSE(form.UserClose()) << "a closed form has no close box";
}

TEST_F(FormTest, DisabledFormRefusesTheCloseBox) {
  form.OnQueryUnload = [&](int&, int) { events.push_back("query"); };
  form.SetEnabled(false);
  EXPECT_FALSE(form.UserClose());
  EXPECT_FALSE(form.Closed());
  EXPECT_TRUE(events.empty());
}

TEST_F(FormTest, EndSkipsQueryUnloadAndStopsInput) {
  form.OnQueryUnload = [&](int&, int) { events.push_back("query"); };
  CommandButton button(form, "btnGo");
  int observed = 0;
  form.SetObserver([&] { ++observed; });
  form.End();
  EXPECT_TRUE(form.Ended());
  EXPECT_GT(observed, 0);
  EXPECT_FALSE(button.UserClick());
  EXPECT_TRUE(events.empty());
}

TEST_F(FormTest, EndInsideQueryUnloadEndsWithoutUnload) {
  form.OnQueryUnload = [&](int& cancel, int) {
    cancel = 1;
    form.End();
  };
  form.OnUnload = [&](int&) { events.push_back("unload"); };
  EXPECT_TRUE(form.UserClose());
  EXPECT_TRUE(form.Ended());
  EXPECT_TRUE(events.empty());
}

TEST_F(FormTest, LinkExecuteReachesADisabledForm) {
  form.OnLinkExecute = [&](const std::string& command) { events.push_back(command); };
  form.LinkExecute("sync start");
  form.SetEnabled(false);
  form.LinkExecute("sync finished");
  EXPECT_EQ(events, (std::vector<std::string>{"sync start", "sync finished"}));
}

TEST_F(FormTest, LinkExecuteAnswersRightAfterItsHandler) {
  form.OnLinkExecute = [&](const std::string& command) { events.push_back(command); };
  form.LinkExecute("sync start", [&] { events.push_back("replied"); });
  EXPECT_EQ(events, (std::vector<std::string>{"sync start", "replied"})) << "before returning";
  form.Close();
  form.LinkExecute("sync finished", [&] { events.push_back("replied"); });
  EXPECT_EQ(events, (std::vector<std::string>{"sync start", "replied", "replied"}))
      << "a closed form runs no handler but still answers";
}

// What reaches the form while a handler's message box is open waits for the handler to
// end, then arrives in order, each item as an event of its own.
TEST_F(FormTest, CommandsAndTicksWaitForTheRunningHandler) {
  CommandButton button(form, "btnGo");
  Timer timer(form, "tmrPoll");
  timer.SetInterval(10);
  timer.OnTimer = [&] { events.push_back("tick"); };
  form.OnLinkExecute = [&](const std::string& command) {
    events.push_back(command);
    if (command == "first") form.MsgBox("first box");
  };
  auto reply = [&](std::string what) { return [&, what] { events.push_back("replied " + what); }; };
  button.OnClick = [&] {
    events.push_back("click");
    form.AskYesNo("Save it first?");
    events.push_back("click ends");
  };
  desktop.messages.whileOpen = [&](const testing::ShownMessage& shown) {
    events.push_back("box " + shown.text);
    if (shown.text == "Save it first?") {
      form.LinkExecute("first", reply("first"));
      EXPECT_FALSE(timer.Tick()) << "waits";
      EXPECT_FALSE(timer.Tick()) << "and piles up into one tick";
      form.LinkExecute("second", reply("second"));
    } else {
      form.LinkExecute("third", reply("third"));  // inside a box of a queued command
    }
  };
  desktop.messages.Expect("Save it first?", Answer::kNo);
  desktop.messages.Expect("first box");
  EXPECT_TRUE(button.UserClick());
  EXPECT_EQ(events, (std::vector<std::string>{
                        "click", "box Save it first?", "click ends",
                        "first", "box first box", "replied first",
                        "tick", "second", "replied second", "third", "replied third"}));
  EXPECT_FALSE(form.InEvent());
}

// What a command leaves for after its reply runs once the command's event is over, in
// the order asked, before a command that waits in the queue; a form closed by then
// runs none of it.
TEST_F(FormTest, ActionsAfterAnEventRunAfterTheReplyAndBeforeWhatWaits) {
  form.OnLinkExecute = [&](const std::string& command) {
    events.push_back(command);
    if (command == "first") {
      form.AfterEvent([&] { form.MsgBox("after first"); });
      form.AfterEvent([&] { events.push_back("second action"); });
    }
  };
  auto reply = [&](std::string what) { return [&, what] { events.push_back("replied " + what); }; };
  desktop.messages.whileOpen = [&](const testing::ShownMessage& shown) {
    events.push_back("box " + shown.text);
    form.LinkExecute("next", reply("next"));  // arrives while the box is open
  };
  desktop.messages.Expect("after first");
  form.LinkExecute("first", reply("first"));
  desktop.messages.Verify();
  EXPECT_EQ(events, (std::vector<std::string>{"first", "replied first", "box after first",
                                              "second action", "next", "replied next"}));
  EXPECT_FALSE(form.InEvent());

  events.clear();
  form.OnLinkExecute = [&](const std::string&) {
    form.AfterEvent([&] { events.push_back("action"); });
    form.Close();
  };
  form.LinkExecute("last", reply("last"));
  EXPECT_EQ(events, (std::vector<std::string>{"replied last"}));
}

TEST_F(FormTest, WaitingTickOfATimerStoppedMeanwhileIsDropped) {
  Timer timer(form, "tmrPoll");
  timer.SetInterval(10);
  timer.OnTimer = [&] { events.push_back("tick"); };
  form.OnLinkExecute = [&](const std::string&) {
    EXPECT_FALSE(timer.Tick());
    timer.SetEnabled(false);
  };
  form.LinkExecute("sync start");
  EXPECT_TRUE(events.empty());
}

TEST_F(FormTest, MenusRefuseWhenAnythingOnTheWayIsOff) {
  MenuItem& file = form.AddMenu("mnuFile", "&File");
  MenuItem& exit = file.AddItem("mnuExit", "E&xit");
  MenuItem& sep = file.AddItem("mnuSep", "-");
  exit.OnClick = [&] { events.push_back("exit"); };
  sep.OnClick = [&] { events.push_back("sep"); };
  EXPECT_EQ(exit.Parent(), &file);
  EXPECT_EQ(form.Menus().size(), 1u);

  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  const std::vector<Case> cases = {
      {"item disabled", [&] { exit.SetEnabled(false); }, [&] { exit.SetEnabled(true); }},
      {"item hidden", [&] { exit.SetVisible(false); }, [&] { exit.SetVisible(true); }},
      {"menu disabled", [&] { file.SetEnabled(false); }, [&] { file.SetEnabled(true); }},
      {"form disabled", [&] { form.SetEnabled(false); }, [&] { form.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_FALSE(exit.UserClick());
    c.undo();
  }
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(sep.UserClick()) << "a separator is not a choice";
  EXPECT_TRUE(exit.UserClick());
  EXPECT_EQ(events, std::vector<std::string>{"exit"});
}

TEST_F(FormTest, MenuObserverHearsCaptionAndStateChanges) {
  MenuItem& file = form.AddMenu("mnuFile", "&File");
  int notified = 0;
  file.SetObserver([&] { ++notified; });
  file.SetCaption("&Datei");
  file.SetCaption("&Datei");
  file.SetEnabled(false);
  file.AddItem("mnuOpen", "&Open");
  EXPECT_EQ(notified, 3);
}

TEST_F(FormTest, MessagesCarryTheCaptionAsTitle) {
  form.SetCaption("BrindleConduit Manager");
  desktop.messages.Expect("Saved.");
  desktop.messages.Expect("Remove it?", Answer::kYes);
  desktop.messages.Expect("Really?", Answer::kNo);
  form.MsgBox("Saved.");
  EXPECT_TRUE(form.AskYesNo("Remove it?"));
  EXPECT_FALSE(form.AskYesNo("Really?", Answer::kNo));
  ASSERT_EQ(desktop.messages.Shown().size(), 3u);
  for (const auto& shown : desktop.messages.Shown()) {
    EXPECT_EQ(shown.title, "BrindleConduit Manager");
  }
  EXPECT_EQ(desktop.messages.Shown()[0].buttons, Buttons::kOk);
  EXPECT_EQ(desktop.messages.Shown()[1].buttons, Buttons::kYesNo);
  EXPECT_EQ(desktop.messages.Shown()[2].buttons, Buttons::kYesNoDefaultNo) << "No is the default";
}

TEST_F(FormTest, ControlsRegisterInCreationOrder) {
  TextBox first(form, "txtFirst");
  Label second(form, "lblSecond");
  ASSERT_EQ(form.Controls().size(), 2u);
  EXPECT_EQ(form.Controls()[0], &first);
  EXPECT_EQ(form.Controls()[1], &second);
}

TEST_F(FormTest, FocusChangesReachTheFormObserver) {
  TextBox box(form, "txtName");
  int notified = 0;
  form.SetObserver([&] { ++notified; });
  box.SetFocus();
  form.ClearFocus();
  EXPECT_EQ(notified, 2);
}

}  // namespace
}  // namespace brindle::forms
