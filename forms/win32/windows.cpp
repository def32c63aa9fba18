// The view's own window classes (a frame's container, a line, an image), the tie between
// a window and its binding, and the text helpers.
#include <string>
#include <vector>

#include "forms/win32/bindings.h"
#include "platform/codepage/codepage.h"

namespace brindle::forms::win32 {

namespace {

constexpr char kBindingProperty[] = "BrindleBinding";
constexpr char kProcProperty[] = "BrindleProc";

// What a container hears from its children (their notifications, their colours) belongs
// to the form's window, which knows the controls.
bool ForwardedToForm(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
      return true;
    default:
      return false;
  }
}

// Children send their notifications and colour requests to the frame as their parent, so it passes
// them to the root window and returns that answer. The box held in the frame's property is resized
// to fill it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ForwardedToForm(message)) {
    return SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  }
  if (message == WM_SIZE) {
    if (auto box = static_cast<HWND>(GetPropA(window, kFrameBoxProperty)); box != nullptr) {
      MoveWindow(box, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    return 0;
  }
  // A window's properties have to be removed before it is gone, and WM_NCDESTROY is the last
  // message it gets.
  if (message == WM_NCDESTROY) RemovePropA(window, kFrameBoxProperty);
  if (message == WM_ERASEBKGND) {
    // The form's window hands out the frame's colour as it does for its labels.
    RECT client;
    GetClientRect(window, &client);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        GetAncestor(window, GA_ROOT), WM_CTLCOLORSTATIC, wParam, reinterpret_cast<LPARAM>(window)));
    FillRect(reinterpret_cast<HDC>(wParam), &client,
             brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Lets the binding's paint function draw the window. BeginPaint and EndPaint run even without a
// binding, since an update region left invalid would bring WM_PAINT again and again.
LRESULT CALLBACK PaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    ControlBinding* binding = BindingOf(window);
    if (binding != nullptr && binding->paint) binding->paint(dc, client);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_PRINTCLIENT) {
    RECT client;
    GetClientRect(window, &client);
    ControlBinding* binding = BindingOf(window);
    if (binding != nullptr && binding->paint) binding->paint(reinterpret_cast<HDC>(wParam), client);
    return 0;
  }
  // Mouse input passes through to the window of the same thread beneath, so a line or image takes
  // no clicks.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read first, because the WM_NCDESTROY branch removes the property and the last call below still
  // needs the old procedure.
  auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, kProcProperty));
  ControlBinding* binding = BindingOf(window);
  if (binding != nullptr && binding->message && binding->message(message, wParam, lParam)) {
    return 0;
  }
  // The control answers first, then loses its claim on the key if lParam carries a Tab press, so
  // that the dialog keyboard handling can move the focus. A null lParam or another key leaves the
  // answer as it was.
  if (message == WM_GETDLGCODE && binding != nullptr && binding->tabLeaves) {
    LRESULT code = CallWindowProcA(previous, window, message, wParam, lParam);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
      code &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
    }
    return code;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(window, kBindingProperty);
    RemovePropA(window, kProcProperty);
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

void Register(const char* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace

std::string ToAnsi(const std::string& utf8) { return codepage::FromUtf8(utf8); }
std::string FromAnsi(const std::string& ansi) { return codepage::ToUtf8(ansi); }

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // One byte more than the length, for the terminating zero. The result is cut to what was copied,
  // so a failed read gives an empty string.
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  const int got = GetWindowTextA(window, buffer.data(), length + 1);
  return FromAnsi(std::string(buffer.data(), static_cast<size_t>(got > 0 ? got : 0)));
}

void SetWindowTextUtf8(HWND window, const std::string& utf8) {
  SetWindowTextA(window, ToAnsi(utf8).c_str());
}

int ShiftMask(WPARAM keyFlags) {
  int mask = 0;
  if ((keyFlags & MK_SHIFT) != 0) mask |= kShiftMask;
  if ((keyFlags & MK_CONTROL) != 0) mask |= kCtrlMask;
  // The MK_ flags have no bit for Alt, so its state comes from the keyboard, where the high bit
  // means down. MK_CONTROL with Alt held gives kCtrlMask | kAltMask.
  if ((GetKeyState(VK_MENU) & 0x8000) != 0) mask |= kAltMask;
  return mask;
}

ControlBinding* BindingOf(HWND window) {
  return window != nullptr ? static_cast<ControlBinding*>(GetPropA(window, kBindingProperty))
                           : nullptr;
}

// Keeps the binding's address, not a copy, so the binding must outlive its use by the window. The
// old procedure is stored before the switch because SubclassProc needs it from its first message.
// Subclass a window once: a second time would make SubclassProc call itself without end.
void Attach(HWND window, ControlBinding& binding, bool subclass) {
  SetPropA(window, kBindingProperty, &binding);
  if (!subclass) return;
  const auto previous = reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  SetPropA(window, kProcProperty, previous);
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

void RegisterClasses() {
  static const bool registered = [] {
    Register(kFrameClass, &FrameProc, nullptr);
    Register(kLineClass, &PaintedProc, nullptr);
    Register(kImageClass, &PaintedProc, nullptr);
    return true;
  }();
  (void)registered;
}

}  // namespace brindle::forms::win32
