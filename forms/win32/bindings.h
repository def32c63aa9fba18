// One system control per control kind, kept in step with its model control. Internal to
// forms/win32.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "forms/controls.h"

namespace brindle::forms::win32 {

// Model text is UTF-8; the controls take the system's ANSI code page.
std::string ToAnsi(const std::string& utf8);
std::string FromAnsi(const std::string& ansi);
// A window's text, as the model holds it.
std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& utf8);
// The Shift 1 / Ctrl 2 / Alt 4 mask of the model's mouse events, from a mouse message's
// key flags (MK_SHIFT, MK_CONTROL) and the Alt key's state now.
int ShiftMask(WPARAM keyFlags);

struct ControlBinding {
  Control* control = nullptr;
  HWND window = nullptr;  // null for a timer
  // Copies the control's state into the window. Runs inside a push, so that what the
  // control reports meanwhile (EN_CHANGE of a new text) is not taken for the user's.
  std::function<void()> push;
  // Lists only: copies the text of one line into its row, the rest left alone.
  std::function<void(int line)> pushLine;
  // A notification of the control (WM_COMMAND's code), outside pushes only.
  std::function<void(WORD code)> command;
  // A message to the control's own window (mouse and keys), before the system's control
  // sees it; true when taken, so that the system's control does not.
  std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)> message;
  // A multi-line field: Tab moves on to the next control rather than into the text.
  bool tabLeaves = false;
  // The view's own windows (a line, an image): draws the client area.
  std::function<void(HDC dc, const RECT& client)> paint;
};

// The binding whose window this is, or null.
ControlBinding* BindingOf(HWND window);

struct BindContext {
  HWND form = nullptr;                               // the form's window
  UINT id = 0;                                       // the control's command id
  std::function<int(int)> px;                        // 96-dpi pixels to screen pixels
  std::function<HWND(const Control&)> parentFor;     // the container's window now
  std::function<HFONT(const Control&)> fontFor;      // the font the control asks for
};

// Creates the control's window (hidden, placed by its first push). The control must
// outlive the binding; the binding's window goes with its parent.
std::unique_ptr<ControlBinding> Bind(Control& control, const BindContext& context);

// The parts of Bind for one kind, filling in the window and its own push, command and
// message handlers; Bind adds what every control shares (place, font, state).
void BindList(ControlBinding& b, ListBox& list, const BindContext& context);
void BindCombo(ControlBinding& b, ComboBox& combo, const BindContext& context);
// Room for a combo box's drop-down list below its field, in 96-dpi pixels.
inline constexpr int kComboListHeight = 160;

// A child window of class windowClass with the control's id, hidden, in the control's
// container.
HWND CreateControl(const char* windowClass, DWORD style, DWORD exStyle,
                   const BindContext& context, const Control& control);
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The window classes of the view's own windows (frames' containers, lines, images);
// registered once per process.
void RegisterClasses();
// Ties window to binding (BindingOf) and routes the window's messages through
// binding.message first.
void Attach(HWND window, ControlBinding& binding, bool subclass);
inline constexpr char kFrameClass[] = "BrindleFrame";
inline constexpr char kLineClass[] = "BrindleLine";
inline constexpr char kImageClass[] = "BrindleImage";
// The group box that a frame's container keeps at its own size.
inline constexpr char kFrameBoxProperty[] = "BrindleFrameBox";

}  // namespace brindle::forms::win32
