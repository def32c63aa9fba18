// A real program in the Win32 view: LumoView.exe (beside this test) is started, and the
// kit's own DDE client sends it the sync notifications as the conduit library does. The
// window it shows is then looked at from outside, as the user sees it.
// Before <windows.h>, whose COM macro `interface` would rename a member of it.
#include "platform/notify/notify.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace brindle::forms::win32 {
namespace {

std::string BesideMe(const std::string& name) {
  char path[MAX_PATH] = {};
  const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, size);
  return self.substr(0, self.find_last_of("\\/") + 1) + name;
}

class Program {
 public:
  explicit Program(const std::string& exe) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    std::string line = "\"" + exe + "\"";
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
      process_.hProcess = nullptr;
      return;
    }
    CloseHandle(process_.hThread);
  }
  ~Program() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return process_.hProcess != nullptr; }

  // The program's form window, once it has one.
  HWND Window() const {
    Search search{process_.dwProcessId, nullptr};
    EnumWindows(&Program::Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // The exit code once the program has ended within timeoutMs; -1 when it has not.
  int WaitForExit(DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  struct Search {
    DWORD pid;
    HWND found;
  };
  static BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (pid != search->pid || std::string(name) != "BrindleForm") return TRUE;
    search->found = window;
    return FALSE;
  }

  PROCESS_INFORMATION process_{};
};

std::string Caption(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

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
