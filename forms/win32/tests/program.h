// A real program of the kit started beside the test and looked at from outside, as the
// user sees it: its form window, the controls in it, the message boxes it shows. Every
// wait has a timeout, so a program that never gets there fails the test instead of
// hanging it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace brindle::forms::win32::testing {

// Path of name in the folder of the running test program.
inline std::string BesideMe(const std::string& name) {
  char path[MAX_PATH] = {};
  const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, size);
  return self.substr(0, self.find_last_of("\\/") + 1) + name;
}

// Waits up to timeoutMs for handle (none: just the time) while answering the messages
// sent to this thread's windows. A test that has used DDE has windows that every DDE
// program's start asks; a thread that only slept would hold that program up.
inline bool WaitPumping(HANDLE handle, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) return false;
    const DWORD woke = MsgWaitForMultipleObjects(handle != nullptr ? 1 : 0, &handle, FALSE,
                                                 timeoutMs - spent, QS_ALLINPUT);
    if (handle != nullptr && woke == WAIT_OBJECT_0) return true;
    if (handle == nullptr && woke == WAIT_TIMEOUT) return false;
  }
}

// True once done() holds, asked every few milliseconds until timeoutMs has passed.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    WaitPumping(nullptr, 20);
  }
}

// The window's own text as the system keeps it (captions, labels, buttons).
inline std::string Caption(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Wide text in the system's ANSI code page, as the programs' own texts are.
inline std::string Narrow(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();
  return text;
}

// The text a control holds now; for an edit field that is what the user typed, which
// only the control itself knows. Empty when the control does not answer in time. Asked
// for wide characters: across processes, Wine answers the ANSI form of some of these
// messages in wide characters all the same.
inline std::string TextOf(HWND control) {
  wchar_t text[1024] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                          SMTO_ABORTIFHUNG, 5000, &got) == 0) {
    return {};
  }
  return Narrow(text);
}

// The lines of a list box of another process, top to bottom.
inline std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<wchar_t> line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1);
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    lines.push_back(Narrow(line.data()));
  }
  return lines;
}

inline BOOL CALLBACK CollectWindow(HWND window, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// Every window below parent (children of children too), in the system's order.
inline std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The first window below parent of windowClass (any case) whose own text is text.
inline HWND FindControl(HWND parent, const std::string& windowClass, const std::string& text) {
  for (HWND window : Descendants(parent)) {
    if (lstrcmpiA(ClassOf(window).c_str(), windowClass.c_str()) == 0 && Caption(window) == text) {
      return window;
    }
  }
  return nullptr;
}

// A press of the left mouse button at (x, y) of the control's client area, as the
// system posts it: the control takes the focus and does what a click does there.
inline void Click(HWND control, int x = 2, int y = 2) {
  PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The characters a user's typing posts to the focused control.
inline void Type(HWND control, const std::string& text) {
  for (char c : text) PostMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 1);
}

class Program {
 public:
  // Starts exe with the arguments after it; Started() tells whether that worked.
  explicit Program(const std::string& exe, const std::string& arguments = {}) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    std::string line = "\"" + exe + "\"";
    if (!arguments.empty()) line += " " + arguments;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
      process_.hProcess = nullptr;
      return;
    }
    CloseHandle(process_.hThread);
  }
  // A program still running is ended, and waited for, so that the next test starts alone.
  ~Program() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }

  // The program's form window, once it has one.
  HWND Window() const { return TopLevel("BrindleForm"); }

  // The message box the program shows, or null.
  HWND MessageBoxWindow() const { return TopLevel("#32770"); }

  // The thread's focused window, as the system keeps it for that thread.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(process_.dwThreadId, &info) ? info.hwndFocus : nullptr;
  }

  // The exit code once the program has ended within timeoutMs; -1 when it has not.
  int WaitForExit(DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0 &&
        !WaitPumping(process_.hProcess, timeoutMs)) {
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  struct Search {
    DWORD pid;
    const char* windowClass;
    HWND found;
  };
  HWND TopLevel(const char* windowClass) const {
    Search search{process_.dwProcessId, windowClass, nullptr};
    EnumWindows(&Program::Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || ClassOf(window) != search->windowClass) return TRUE;
    search->found = window;
    return FALSE;
  }

  PROCESS_INFORMATION process_{};
};

// Runs exe with arguments to its end and returns what it printed on standard output, or
// sets *exitCode to -1 when it did not end within timeoutMs.
inline std::string RunForOutput(const std::string& exe, const std::string& arguments,
                                int* exitCode, DWORD timeoutMs = 20000) {
  *exitCode = -1;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string line = "\"" + exe + "\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // Only the child holds the write end now, so the reads below end with its output.
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    CloseHandle(process.hThread);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      output.append(buffer, got);
    }
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      *exitCode = static_cast<int>(code);
    } else {
      TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return output;
}

}  // namespace brindle::forms::win32::testing
