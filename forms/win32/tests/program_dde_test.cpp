// A real program in the Win32 view: LumoView.exe (beside this test) is started, and the
// kit's own DDE client sends it the sync notifications as the conduit library does. The
// window it shows is then looked at from outside, as the user sees it.
// Before <windows.h>, whose COM macro `interface` would rename a member of it.
#include "platform/notify/notify.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "forms/win32/tests/program.h"

namespace brindle::forms::win32 {
namespace {

using testing::BesideMe;
using testing::Caption;
using testing::Program;

// Sends command as the conduit library does; while the program is still starting, its
// service is not there yet and the send is tried again.
Status Send(const std::string& service, const std::string& command) {
  const DWORD until = GetTickCount() + 20000;
  for (;;) {
    bool notRunning = false;
    Status sent = notify::SendExecute(service, "notify", command, &notRunning);
    if (sent.ok() || !notRunning || GetTickCount() > until) return sent;
    Sleep(100);
  }
}

TEST(ProgramByDde, LumoViewLocksItsWindowForTheSyncAndFreesItAfter) {
  Program lumoview(BesideMe(LUMOVIEW_EXE));
  ASSERT_TRUE(lumoview.Started());
  ASSERT_EQ(Send("LumoView", "sync start"), Status());
  HWND window = lumoview.Window();
  ASSERT_NE(window, nullptr);
  const std::string caption = Caption(window);
  EXPECT_NE(caption.find(" (syncing)"), std::string::npos) << caption;
  EXPECT_FALSE(IsWindowEnabled(window));

  // DDE compares service names without regard to case.
  ASSERT_EQ(Send("lUMOvIEW", "sync finished"), Status());
  EXPECT_EQ(Caption(window).find(" (syncing)"), std::string::npos) << Caption(window);
  EXPECT_TRUE(IsWindowEnabled(window));

  // The close box: nothing changed, so the program ends at once.
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(lumoview.WaitForExit(10000), 0);
}

}  // namespace
}  // namespace brindle::forms::win32
