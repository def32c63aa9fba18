// The Win32 view driven through real window messages: what the user does reaches the
// model as its actions, what the model changes reaches the controls without firing the
// model's events again.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/form.h"
#include "forms/testing/scripted.h"
#include "forms/view.h"
#include "forms/win32/form_window.h"

namespace brindle::forms::win32 {
namespace {

// A small form with one control of each kind that takes input.
class SampleForm : public Form {
 public:
  explicit SampleForm(Services& services) : Form(services) {
    SetCaption("Sample");
    SetClientSize(320, 240);
    txtName.Move(10, 10, 120, 21);
    lblName.Move(140, 12, 60, 17);
    lblName.SetCaption("&Name");
    btnOk.Move(10, 200, 75, 23);
    btnOk.SetCaption("OK");
    chkAll.Move(10, 40, 100, 17);
    chkAll.SetCaption("All");
    lstItems.Move(10, 64, 120, 100);
    fraKind.Move(150, 40, 150, 80);
    fraKind.SetCaption("Kind");
    optKind.Add(0).SetContainer(&fraKind);
    optKind.Add(1).SetContainer(&fraKind);
    optKind[0].Move(10, 20, 100, 17);
    optKind[1].Move(10, 44, 100, 17);
    MenuItem& file = AddMenu("mnuFile", "&File");
    file.AddItem("mnuFileOpen", "&Open");
    file.AddItem("mnuFileExit", "E&xit");
  }

  TextBox txtName{*this, "txtName"};
  Label lblName{*this, "lblName"};
  CommandButton btnOk{*this, "btnOk"};
  CheckBox chkAll{*this, "chkAll"};
  ListBox lstItems{*this, "lstItems"};
  Frame fraKind{*this, "fraKind"};
  ControlArray<OptionButton> optKind{*this, "optKind"};
  Timer tmrPoll{*this, "tmrPoll"};
};

class FormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model holds its five lines, 0 to 4, before the window exists, so the window has to fill
    // its list from them; a line added later gets index 5.
    for (int i = 0; i < 5; ++i) form.lstItems.AddItem("item " + std::to_string(i));
    window = std::make_unique<FormWindow>(form);
    window->Show();
  }

  HWND Of(const Control& control) { return window->WindowFor(control); }
  MenuItem& Item(int menu, int item) { return *form.Menus()[menu]->Items()[item]; }

  // Runs the thread's messages until done() or two seconds have passed.
  static bool PumpUntil(const std::function<bool()>& done) {
    const DWORD until = GetTickCount() + 2000;
    // done() is asked before each round and once more on return, so a condition met in the last
    // round still counts.
    while (!done() && GetTickCount() < until) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(5);
    }
    return done();
  }

  // The order matters: members are destroyed in reverse, so the window goes before the form it
  // refers to, and the form before the services it was given.
  testing::TestDesktop desktop;
  SampleForm form{desktop.services};
  std::unique_ptr<FormWindow> window;
  std::vector<std::string> events;
};

TEST_F(FormWindowTest, ControlsStandAtTheFormsGeometryInsideTheirContainers) {
  RECT rect;
  GetWindowRect(Of(form.txtName), &rect);
  // GetWindowRect answers in screen coordinates. A null source window stands for the screen, and
  // the 2 converts both corners of the rectangle, so that left can be compared with the model's
  // 10.
  MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, window->Px(10));
  EXPECT_EQ(rect.right - rect.left, window->Px(120));
  EXPECT_EQ(GetParent(Of(form.optKind[1])), Of(form.fraKind));
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, window->Px(320));
  EXPECT_EQ(client.bottom, window->Px(240));
  EXPECT_EQ(GetMenuItemCount(GetMenu(window->Handle())), 1);
}

TEST_F(FormWindowTest, ModelChangesArePushedWithoutFiringTheModelAgain) {
  int changes = 0;
  int clicks = 0;
  form.txtName.OnChange = [&] { ++changes; };
  form.lstItems.OnClick = [&] { ++clicks; };
  form.txtName.SetText("from code");
  form.lstItems.SetListIndex(3);
  form.SetCaption("Renamed");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  // No Flush is called here: the push has to arrive through the thread's messages.
  ASSERT_TRUE(PumpUntil([&] { return WindowText(Of(form.txtName)) == "from code"; }));
  EXPECT_EQ(changes, 1) << "the edit's own EN_CHANGE was taken for typing";
  // LB_GETSELCOUNT gives a count for multiple-selection lists and LB_ERR for others. It works here
  // because the list window is made with LBS_EXTENDEDSEL even while the model selects a single
  // line.
  EXPECT_EQ(SendMessageA(Of(form.lstItems), LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_GT(SendMessageA(Of(form.lstItems), LB_GETSEL, 3, 0), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(WindowText(window->Handle()), "Renamed");

  form.fraKind.SetEnabled(false);
  window->Flush();
  // IsWindowEnabled looks at the window's own state and not at its parent's, so the option's
  // window must itself be disabled, not merely the frame around it.
  EXPECT_FALSE(IsWindowEnabled(Of(form.optKind[0]))) << "a disabled frame greys what it holds";
  form.lstItems.SetList(1, "changed");
  window->Flush();
  char row[32] = {};
  SendMessageA(Of(form.lstItems), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, "changed");
}

TEST_F(FormWindowTest, TypingClicksAndChoicesBecomeTheModelsActions) {
  form.txtName.OnChange = [&] { events.push_back("change " + form.txtName.Text()); };
  form.txtName.OnLostFocus = [&] { events.push_back("lost focus"); };
  form.btnOk.OnClick = [&] { events.push_back("ok"); };
  form.chkAll.OnClick = [&] { events.push_back("all " + std::to_string(form.chkAll.Value())); };
  form.optKind[1].OnClick = [&] { events.push_back("kind 1"); };

  SetFocus(Of(form.txtName));
  SendMessageA(Of(form.txtName), WM_CHAR, 'a', 0);
  SendMessageA(Of(form.txtName), WM_CHAR, 'b', 0);
  SendMessageA(Of(form.btnOk), BM_CLICK, 0, 0);  // the focus goes to the button first
  SendMessageA(Of(form.chkAll), BM_CLICK, 0, 0);
  SendMessageA(Of(form.optKind[1]), BM_CLICK, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"change a", "change ab", "lost focus", "ok", "all 1",
                                              "kind 1"}));
  EXPECT_EQ(SendMessageA(Of(form.chkAll), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(Of(form.optKind[1]), BM_GETCHECK, 0, 0), BST_CHECKED);

  // A locked box takes no typing: the edit shows the model's text again.
  form.txtName.SetLocked(true);
  window->Flush();
  // A single-line edit reports EN_CHANGE for a text set from outside too, so the view takes this
  // for typing. No Flush follows: the model's text must be back by the time the call returns.
  SetWindowTextA(Of(form.txtName), "typed past the lock");
  EXPECT_EQ(form.txtName.Text(), "ab");
  EXPECT_EQ(WindowText(Of(form.txtName)), "ab");
}

TEST_F(FormWindowTest, ListClicksGoToTheModelWithTheirShiftMask) {
  form.lstItems.SetMultiSelect(MultiSelect::kExtended);
  int clicks = 0;
  form.lstItems.OnClick = [&] { ++clicks; };
  HWND list = Of(form.lstItems);
  const auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  // The point lies 4 pixels in and at the middle of the row, counted from an unscrolled top: with
  // rows 13 high, row 3 gives 3 * 13 + 6 = 45.
  const auto rowAt = [height](int row) { return MAKELPARAM(4, row * height + height / 2); };
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, rowAt(1));
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, rowAt(3));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(form.lstItems.ListIndex(), 3);
  EXPECT_TRUE(form.lstItems.Selected(1));
  EXPECT_TRUE(form.lstItems.Selected(3));
  EXPECT_EQ(form.lstItems.SelCount(), 2);
  window->Flush();
  EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2) << "the list shows the model's lines";
  EXPECT_GT(SendMessageA(list, LB_GETSEL, 1, 0), 0);
}

TEST_F(FormWindowTest, ALetterTypedInAListChoosesItsLine) {
  form.lstItems.AddItem("zebra");
  window->Flush();
  SetFocus(Of(form.lstItems));
  SendMessageA(Of(form.lstItems), WM_CHAR, 'z', 0);
  EXPECT_EQ(form.lstItems.ListIndex(), 5);
  EXPECT_GT(SendMessageA(Of(form.lstItems), LB_GETSEL, 5, 0), 0);
}

TEST_F(FormWindowTest, CtrlHeldOnALabelsMouseDownIsTheShiftMask) {
  std::vector<std::pair<int, int>> downs;
  form.lblName.OnMouseDown = [&](int button, int shift) { downs.emplace_back(button, shift); };
  // MK_LBUTTON and MK_RBUTTON tell the button and not a shift key, so they must not show up in the
  // mask: the second press expects 0.
  SendMessageA(Of(form.lblName), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0);
  SendMessageA(Of(form.lblName), WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{kLeftButton, kCtrlMask}, {kRightButton, 0}}));
}

TEST_F(FormWindowTest, TheCloseBoxGoesThroughQueryUnload) {
  // The handler holds this by reference: 1 refuses the first close, and the 0 set later lets the
  // second one through.
  int cancel = 1;
  std::vector<int> modes;
  form.OnQueryUnload = [&](int& c, int mode) {
    modes.push_back(mode);
    c = cancel;
  };
  int finished = 0;
  window->onFinished = [&] { ++finished; };
  SendMessageA(window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Closed());
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  cancel = 0;
  SendMessageA(window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(IsWindowVisible(window->Handle()));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(modes, (std::vector<int>{kUnloadFormControlMenu, kUnloadFormControlMenu}));
}

TEST_F(FormWindowTest, EnterClicksTheDefaultButtonAfterTheFieldIsLeft) {
  form.btnOk.SetDefault(true);
  form.txtName.OnLostFocus = [&] { events.push_back("lost focus"); };
  form.btnOk.OnClick = [&] { events.push_back("ok"); };
  window->Flush();
  SetFocus(Of(form.txtName));
  MSG enter = {Of(form.txtName), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(window->Handle(), &enter));
  EXPECT_EQ(events, (std::vector<std::string>{"lost focus", "ok"}));
}

TEST(FormWindowKeys, TabLeavesAMultiLineFieldEnterStaysInIt) {
  testing::TestDesktop d;
  Form notes(d.services);
  TextBox txtNotes(notes, "txtNotes");
  // Set before the view is made, because an edit control can't become multi-line once its window
  // exists.
  txtNotes.SetMultiLine(true);
  txtNotes.Move(10, 10, 200, 80);
  CommandButton btnOk(notes, "btnOk");
  btnOk.Move(10, 100, 75, 23);
  btnOk.SetDefault(true);
  int clicks = 0;
  btnOk.OnClick = [&] { ++clicks; };
  FormWindow view(notes);
  view.Show();
  HWND edit = view.WindowFor(txtNotes);
  SetFocus(edit);
  MSG enter = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  if (!IsDialogMessageA(view.Handle(), &enter)) DispatchMessageA(&enter);
  EXPECT_EQ(clicks, 0) << "Enter in a multi-line field is a new line, not the default button";
  MSG tab = {edit, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  // A multi-line edit normally asks for all keys, Tab included; TRUE means that Tab was taken as a
  // move of the focus instead.
  EXPECT_TRUE(IsDialogMessageA(view.Handle(), &tab));
  EXPECT_EQ(GetFocus(), view.WindowFor(btnOk));
  EXPECT_EQ(notes.ActiveControl(), &btnOk);
}

TEST_F(FormWindowTest, MenusOpenWithTheirClickAndFollowTheItems) {
  int opens = 0;
  form.Menus()[0]->OnClick = [&] {
    ++opens;
    Item(0, 0).SetEnabled(false);  // set up as the menu opens
  };
  Item(0, 1).OnClick = [&] { events.push_back("exit"); };
  HMENU popup = window->PopupFor(*form.Menus()[0]);
  // This is what the system sends as a popup is about to open. The view finds the menu by its
  // handle and runs its Click, and the greyed item must be in the popup by the time the call
  // returns.
  SendMessageA(window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(opens, 1);
  EXPECT_NE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
  SendMessageA(window->Handle(), WM_COMMAND, window->CommandFor(Item(0, 1)), 0);
  SendMessageA(window->Handle(), WM_COMMAND, window->CommandFor(Item(0, 0)), 0);  // greyed
  EXPECT_EQ(events, (std::vector<std::string>{"exit"}));
  Item(0, 0).SetVisible(false);
  // The popup goes from two items to one without a Flush; in the model the hidden item is still
  // Item(0, 0).
  EXPECT_EQ(GetMenuItemCount(popup), 1);
}

TEST_F(FormWindowTest, TimerTicksWaitForARunningHandler) {
  int ticks = 0;
  form.tmrPoll.OnTimer = [&] { ++ticks; };
  form.tmrPoll.SetInterval(10);
  window->Flush();
  ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
  form.tmrPoll.SetEnabled(false);
  window->Flush();
  // Read while the timer is off. The test pumps no messages after this, so a higher count at the
  // end comes from the tick sent by hand below.
  const int stopped = ticks;
  form.tmrPoll.SetEnabled(true);
  window->Flush();
  // A tick inside a click's handler runs once the handler is done.
  form.btnOk.OnClick = [&] {
    const int before = ticks;
    // Sent from inside the handler, so the count must not have moved on return: with 1 tick
    // before, it is 1 here and 2 once BM_CLICK is back.
    SendMessageA(window->Handle(), WM_TIMER, window->TimerIdFor(form.tmrPoll), 0);
    events.push_back(ticks == before ? "tick waited" : "tick ran inside");
  };
  SendMessageA(Of(form.btnOk), BM_CLICK, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"tick waited"}));
  EXPECT_GT(ticks, stopped);
}

// Message boxes of the system's own, answered by a hook on the thread as they open.
struct BoxAnswer {
  static constexpr int kEnter = 0;
  // Static, because a hook procedure is handed no pointer of the caller's. The state therefore
  // outlives a test and has to be set anew before the next hook is used.
  static inline std::vector<std::string> titles;
  static inline std::vector<int> answers;  // pressed in turn; kEnter: the Enter key
  static inline std::function<void()> whileOpen;  // runs once, as the first box opens
  static inline std::string fileName;  // typed into a file dialog's name box first
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
      auto box = reinterpret_cast<HWND>(wParam);
      char name[16] = {};
      GetClassNameA(box, name, sizeof name);
      // The hook sees other windows of the thread as well; the class #32770 picks out the system's
      // dialogs. Once the answers have run out, a box is left alone.
      if (std::string(name) == "#32770" && !answers.empty()) {
        titles.push_back(WindowText(box));
        // Emptied before it runs, so another activation during the call can't start it a second
        // time.
        if (whileOpen) std::exchange(whileOpen, nullptr)();
        // The name box of the explorer-style dialog (cmb13), or of the old one (edt1).
        if (!fileName.empty() && !SetDlgItemTextA(box, 0x47c, fileName.c_str())) {
          SetDlgItemTextA(box, 0x480, fileName.c_str());
        }
        if (answers.front() == kEnter) {
          // Reaches the box's own loop, which takes it as a dialog takes Enter.
          PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
        } else {
          // Posted, not sent: the box is still being activated, and the press waits in the queue
          // until the box's own loop fetches it.
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(answers.front(), BN_CLICKED), 0);
        }
        answers.erase(answers.begin());
      }
    }
    // A nonzero result for HCBT_ACTIVATE would stop the activation, so the next hook's answer is
    // passed on.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};

// The view's window system as this test program starts it; argc and argv outlive it.
class Win32Desktop : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[sizeof "forms_win32_test"] = "forms_win32_test";
  char* argv_[2] = {name_, nullptr};
  WindowSystem windows{argc_, argv_};
};

TEST_F(Win32Desktop, MessageBoxesCarryTheCaptionAndAnswerAsPressed) {
  Form form(windows.services());
  form.SetCaption("Brindle Sample");
  HHOOK hook = SetWindowsHookExA(WH_CBT, &BoxAnswer::Hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  BoxAnswer::titles.clear();
  BoxAnswer::answers = {IDOK, IDNO, IDYES, BoxAnswer::kEnter, BoxAnswer::kEnter};
  // Commands that arrive while a box is open wait for it.
  std::vector<std::string> order;
  form.OnLinkExecute = [&](const std::string& command) { order.push_back(command); };
  BoxAnswer::whileOpen = [&] {
    form.LinkExecute("sync start");
    order.push_back("sent");
  };
  form.MsgBox("Saved.");
  // Had the command run at once, it would stand before "sent". It comes second, and is already
  // there when MsgBox has returned.
  EXPECT_EQ(order, (std::vector<std::string>{"sent", "sync start"}));
  EXPECT_FALSE(form.AskYesNo("Discard the changes?", Answer::kNo));
  EXPECT_TRUE(form.AskYesNo("Install?"));
  // Enter answers No where Yes would lose something, Yes elsewhere.
  EXPECT_FALSE(form.AskYesNo("Discard the changes?", Answer::kNo));
  EXPECT_TRUE(form.AskYesNo("Install?"));
  // Between setting the hook and removing it stand EXPECTs alone, since a failing ASSERT would
  // return with the hook still in place.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(BoxAnswer::titles, std::vector<std::string>(5, "Brindle Sample"));
  EXPECT_TRUE(BoxAnswer::answers.empty());
}

TEST_F(Win32Desktop, FileDialogsTakeTheFormsTitleFilterAndFlags) {
  CommonDialog dialog(windows.services().fileDialog);
  dialog.DialogTitle = "Export Transactions";
  dialog.Filter = "Text (*.txt)|*.txt|All files (*.*)|*.*";
  dialog.FilterIndex = 2;
  dialog.Flags = kOfnOverwritePrompt | kOfnHideReadOnly;
  HHOOK hook = SetWindowsHookExA(WH_CBT, &BoxAnswer::Hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  BoxAnswer::titles.clear();
  BoxAnswer::fileName = "C:\\brindle-export.qif";
  BoxAnswer::answers = {IDOK, IDCANCEL};
  const bool saved = dialog.ShowSave("Brindle Sample");
  // Otherwise the hook would type the name into the open dialog too.
  BoxAnswer::fileName.clear();
  dialog.CancelError = true;
  EXPECT_THROW(dialog.ShowOpen("Brindle Sample"), DialogCancelled);
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(saved);
  EXPECT_EQ(dialog.FileName, "C:\\brindle-export.qif");
  EXPECT_EQ(dialog.FilterIndex, 2);
  // The title comes from DialogTitle, not from the "Brindle Sample" handed to ShowSave and
  // ShowOpen.
  EXPECT_EQ(BoxAnswer::titles,
            (std::vector<std::string>{"Export Transactions", "Export Transactions"}));
}

TEST_F(Win32Desktop, ScreenshotIsTheWindowAsABitmapFile) {
  SampleForm form(windows.services());
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "forms_win32_test.bmp";
  const Status saved = SaveScreenshot(form, path);
  ASSERT_TRUE(saved.ok()) << saved.message();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Room for the 14 bytes of the file header and the first 12 of the info header: its size, the
  // width at 14 + 4 = 18, and the height.
  char head[26] = {};
  DWORD got = 0;
  ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  // Deleted before the checks on its bytes, so that a failing one leaves no file behind.
  DeleteFileA(path.c_str());
  ASSERT_EQ(got, sizeof head);
  EXPECT_EQ(std::string(head, 2), "BM");
  std::int32_t width = 0;
  std::memcpy(&width, head + 18, 4);
  EXPECT_GE(width, 320) << "the client area and the frame around it";
}

}  // namespace
}  // namespace brindle::forms::win32
