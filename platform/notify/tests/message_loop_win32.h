// A message loop for the DDE tests, standing in for the program's own: runs the
// thread's messages (DDEML delivers through them) until done() holds or the time is up.
#pragma once

#include <windows.h>

#include <functional>

namespace brindle::notify::testing {

// True when done() came to hold within timeoutMs.
inline bool RunMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) return false;
    MSG message;
    while (!done() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
  }
  return true;
}

}  // namespace brindle::notify::testing
