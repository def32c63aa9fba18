// forms/view.h on Windows: the system's window station always has a desktop, the
// message loop runs the form, and a screenshot is the window drawn into a bitmap.
#include "forms/view.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "forms/win32/bmp_file.h"
#include "forms/win32/desktop.h"
#include "forms/win32/form_window.h"

namespace brindle::forms {

namespace {

using win32::FormWindow;

int windowSystems = 0;

bool Finished(const Form& form) { return form.Closed() || form.Ended(); }

// Delivers what is waiting for the thread's windows (pushes, paints), without waiting.
void DrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The window as it stands on the screen, frame and menu bar included, as rows of a DIB.
// The screen's own pixels: under Wine, which draws no child windows into PrintWindow's
// picture, that is the one way to get the controls too. The window is put on top and
// drawn whole first.
Status Capture(HWND window, int* width, int* height, std::vector<std::uint8_t>* rows) {
  RECT bounds;
  GetWindowRect(window, &bounds);
  *width = bounds.right - bounds.left;
  *height = bounds.bottom - bounds.top;
  if (*width <= 0 || *height <= 0) return Status::Error("The window could not be drawn.");
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, *width, *height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, *width, *height, screen, bounds.left, bounds.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = *width;
  info.bmiHeader.biHeight = *height;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  rows->assign(win32::BmpRowBytes(*width) * static_cast<std::size_t>(*height), 0);
  const int got = GetDIBits(memory, bitmap, 0, static_cast<UINT>(*height), rows->data(), &info,
                            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return got == *height ? Status() : Status::Error("The window could not be drawn.");
}

// The shown window, settled and drawn whole, into a BMP file.
Status SavePicture(FormWindow& window, const std::string& path) {
  window.Flush();
  DrainMessages();
  window.Flush();
  SetWindowPos(window.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(window.Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DrainMessages();
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rows;
  if (Status captured = Capture(window.Handle(), &width, &height, &rows); !captured.ok()) {
    return captured;
  }
  return win32::WriteBmp(path, width, height, rows);
}

}  // namespace

bool CheckDisplay(const char*, const std::string&, const std::vector<CommandLineMode>&) {
  return true;
}

struct WindowSystem::Impl {
  win32::SystemDesktop desktop;
};

WindowSystem::WindowSystem(int&, char**) : impl_(std::make_unique<Impl>()) {
  ++windowSystems;
  // Started from the desktop, the program got a console of its own, which the window has
  // no use for; a console that it shares with the command that started it stays.
  DWORD processes[2];
  if (GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}
WindowSystem::~WindowSystem() { --windowSystems; }
Services& WindowSystem::services() { return impl_->desktop.services; }

int Run(Form& form) {
  if (windowSystems == 0) return 1;
  form.Load();
  if (Finished(form)) return 0;
  FormWindow window(form);
  bool done = false;
  window.onFinished = [&done] {
    done = true;
    // Wakes the loop below, which may be waiting for a message.
    PostMessageA(nullptr, WM_NULL, 0, 0);
  };
  window.Show();
  // Start-up timing: the program ends as soon as its window is out.
  if (std::getenv("BRINDLE_QUIT_WHEN_SHOWN") != nullptr) {
    DrainMessages();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // A picture of the program as it starts, for its documentation and its tests: the
  // window is saved once it is up, and the program ends without a change.
  const char* picture = std::getenv("BRINDLE_SCREENSHOT");
  if (picture != nullptr && *picture != '\0') {
    const Status saved = SavePicture(window, picture);
    if (!saved.ok()) std::fprintf(stderr, "%s\n", saved.message().c_str());
    return saved.ok() ? 0 : 1;
  }
  MSG message;
  while (!done && !Finished(form) && GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter and the access keys move between the controls as in a dialog.
    if (IsDialogMessageA(window.Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

Status SaveScreenshot(Form& form, const std::string& path) {
  if (windowSystems == 0) return Status::Error("The form view needs a WindowSystem.");
  form.Load();
  FormWindow window(form);
  window.Show();
  return SavePicture(window, path);
}

}  // namespace brindle::forms
