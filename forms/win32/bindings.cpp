/*
 * Creates the system's window for a model control and fills in the handlers that carry state both
 * ways: push copies the model into the window, command and message turn what the user does into
 * the model's User calls, and paint draws lines and pictures. Bind is the way in. It lets BindKind
 * choose the function that creates the window and sets the kind's own push, then wraps that push
 * with what all windows share. The handlers refer to the control and some to the binding, so both
 * must stay where they are while the window lives.
 */
#include "forms/win32/bindings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "forms/accessible_names.h"

namespace brindle::forms::win32 {

HWND CreateControl(const char* windowClass, DWORD style, DWORD exStyle,
                   const BindContext& context, const Control& control) {
  return CreateWindowExA(exStyle, windowClass, "", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 1, 1,
                         context.parentFor(control),
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(context.id)),
                         GetModuleHandleA(nullptr), nullptr);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(window, message, wParam, lParam);
}

namespace {

// The sides a control takes when the model leaves them to the view.
constexpr SIZE kNaturalButton{75, 23};
constexpr SIZE kNaturalField{100, 21};
constexpr int kComboHeight = 21;

// The old value is cleared before the new one goes in because alignment is a number within the
// masked bits, not a set of flags: SS_RIGHT (2) added to SS_CENTER (1) would give 3, which is
// SS_ICON. Styles outside the mask, such as SS_NOTIFY, stay, and an unchanged style causes no
// repaint.
void SetStyleBits(HWND window, LONG mask, LONG bits) {
  const LONG now = GetWindowLongA(window, GWL_STYLE);
  const LONG want = (now & ~mask) | bits;
  if (want != now) {
    SetWindowLongA(window, GWL_STYLE, want);
    InvalidateRect(window, nullptr, TRUE);
  }
}

void BindTextBox(ControlBinding& b, TextBox& box, const BindContext& context) {
  DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
  if (box.MultiLine()) style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  b.window = CreateControl("EDIT", style, WS_EX_CLIENTEDGE, context, box);
  b.tabLeaves = box.MultiLine();
  HWND edit = b.window;
  // When UserType returns false, the model's text is put back over what was typed. b is captured
  // by reference, so b.push is looked up at that moment and is Bind's full push, not just the one
  // set below.
  b.command = [&box, &b, edit](WORD code) {
    if (code == EN_CHANGE && !box.UserType(WindowText(edit))) b.push();
  };
  // The text is compared first because setting it again would move the caret to the start while
  // the user types.
  b.push = [&box, edit] {
    // The edit control holds PC text as the model does: CR LF ends a line.
    if (WindowText(edit) != box.Text()) SetWindowTextUtf8(edit, box.Text());
    Send(edit, EM_SETREADONLY, box.Locked() ? TRUE : FALSE);
  };
}

void BindLabel(ControlBinding& b, Label& label, const BindContext& context) {
  // SS_NOTIFY: a label that takes mouse presses; SS_NOPREFIX: "&" is no access key here.
  b.window = CreateControl("STATIC", SS_NOTIFY | SS_NOPREFIX, 0, context, label);
  HWND widget = b.window;
  // The second press of a double click arrives as a DBLCLK message in place of a DOWN one, so both
  // count. Returning false lets the system's control see the message too.
  b.message = [&label](UINT message, WPARAM wParam, LPARAM) {
    int button = 0;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) button = kLeftButton;
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) button = kRightButton;
    if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) button = kMiddleButton;
    if (button != 0) label.UserMouseDown(button, ShiftMask(wParam));
    return false;
  };
  b.push = [&label, widget] {
    SetWindowTextUtf8(widget, WithoutAccessKeys(label.Caption()));
    LONG align = SS_LEFT;
    if (label.TextAlign() == Alignment::kRight) align = SS_RIGHT;
    if (label.TextAlign() == Alignment::kCenter) align = SS_CENTER;
    SetStyleBits(widget, SS_TYPEMASK, align);
    InvalidateRect(widget, nullptr, TRUE);  // a new colour
  };
}

void BindButton(ControlBinding& b, CommandButton& button, const BindContext& context) {
  // BS_NOTIFY makes the button report BN_SETFOCUS, without which the form window would not hear
  // that the focus has reached it. Check boxes and option buttons carry it for the same reason.
  b.window = CreateControl("BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, context, button);
  HWND widget = b.window;
  b.command = [&button](WORD code) {
    if (code == BN_CLICKED) button.UserClick();
  };
  b.push = [&button, widget] {
    SetWindowTextUtf8(widget, button.Caption());
    Send(widget, BM_SETSTYLE, button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  };
}

void BindCheckBox(ControlBinding& b, CheckBox& box, const BindContext& context) {
  // Not an automatic box: its state is the model's, pushed after the click.
  b.window = CreateControl("BUTTON", WS_TABSTOP | BS_CHECKBOX | BS_NOTIFY, 0, context, box);
  HWND widget = b.window;
  b.command = [&box, &b](WORD code) {
    if (code != BN_CLICKED) return;
    box.UserClick();
    b.push();
  };
  b.push = [&box, widget] {
    SetWindowTextUtf8(widget, box.Caption());
    Send(widget, BM_SETCHECK, box.Value() != 0 ? BST_CHECKED : BST_UNCHECKED);
  };
}

void BindOption(ControlBinding& b, OptionButton& option, const BindContext& context) {
  b.window = CreateControl("BUTTON", WS_TABSTOP | BS_RADIOBUTTON | BS_NOTIFY, 0, context, option);
  HWND widget = b.window;
  // BS_RADIOBUTTON does not clear the other options of its group by itself, and this push covers
  // the clicked one alone; the others change on screen when they are pushed in turn.
  b.command = [&option, &b](WORD code) {
    if (code != BN_CLICKED) return;
    option.UserClick();
    b.push();
  };
  b.push = [&option, widget] {
    SetWindowTextUtf8(widget, option.Caption());
    Send(widget, BM_SETCHECK, option.Value() ? BST_CHECKED : BST_UNCHECKED);
  };
}

// A frame is a container window of the view's own, so that hiding or moving it takes
// its controls along; a group box inside draws the border and the caption.
void BindFrame(ControlBinding& b, Frame& frame, const BindContext& context) {
  // Not WS_CLIPCHILDREN: the group box covers the whole container, which would then
  // paint no background at all.
  b.window = CreateControl(kFrameClass, 0, WS_EX_CONTROLPARENT, context, frame);
  HWND box = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 1, 1,
                             b.window, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND container = b.window;
  SetPropA(container, kFrameBoxProperty, box);
  // Bind's push sends the font to the container, so the group box, a window of its own, is given
  // it here. fontFor is copied because this handler outlives the caller's context.
  b.push = [&frame, container, box, fontFor = context.fontFor] {
    SetWindowTextUtf8(box, frame.Caption());
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(frame)), TRUE);
    // Beneath every control of the frame.
    SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(container, nullptr, TRUE);
  };
}

void BindLine(ControlBinding& b, Line& line, const BindContext& context) {
  b.window = CreateControl(kLineClass, 0, 0, context, line);
  // Drawing starts at the window's own corner, so the geometry's left and top come off the ends
  // first: X1 20 in a box whose left is 15 is drawn at px(5).
  b.paint = [&line, px = context.px](HDC dc, const RECT&) {
    const Rect& box = line.Geometry();
    HPEN pen = CreatePen(PS_SOLID, std::max(1, px(1)), GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, px(line.X1() - box.left), px(line.Y1() - box.top), nullptr);
    LineTo(dc, px(line.X2() - box.left), px(line.Y2() - box.top));
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  // Bind's push calls this without a test, and an empty std::function would throw.
  b.push = [] {};
}

// Pictures are BMP files, which the system loads itself.
void BindImage(ControlBinding& b, Image& image, const BindContext& context) {
  b.window = CreateControl(kImageClass, 0, 0, context, image);
  struct Picture {
    std::string path;
    HBITMAP bitmap = nullptr;
    ~Picture() {
      if (bitmap != nullptr) DeleteObject(bitmap);
    }
  };
  // push and paint share one Picture, and the bitmap is deleted when the last handler holding it
  // goes. The shared pointer also keeps both lambdas copyable, which std::function demands.
  auto picture = std::make_shared<Picture>();
  HWND widget = b.window;
  b.push = [&image, picture, widget] {
    // An equal path is not loaded again, even when the earlier load failed. A failed load leaves
    // the bitmap null, and paint then draws nothing.
    if (picture->path == image.Picture()) return;
    if (picture->bitmap != nullptr) DeleteObject(picture->bitmap);
    picture->path = image.Picture();
    picture->bitmap = picture->path.empty()
                          ? nullptr
                          : static_cast<HBITMAP>(LoadImageA(nullptr, ToAnsi(picture->path).c_str(),
                                                            IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    InvalidateRect(widget, nullptr, TRUE);
  };
  b.paint = [&image, picture](HDC dc, const RECT& client) {
    if (picture->bitmap == nullptr) return;
    BITMAP info;
    GetObjectA(picture->bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture->bitmap);
    if (image.Stretch()) {
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight,
                 SRCCOPY);
    } else {
      BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
  };
}

SIZE NaturalSize(const Control& control, HWND window) {
  switch (control.Kind()) {
    case ControlKind::kLabel: {
      HDC dc = GetDC(window);
      // The text is measured in the font the window holds now, which Bind's push has already set.
      // An empty caption measures 0 wide and comes out as 1.
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(Send(window, WM_GETFONT)));
      const std::string text = ToAnsi(WithoutAccessKeys(static_cast<const Label&>(control).Caption()));
      SIZE size{1, 1};
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
      SelectObject(dc, old);
      ReleaseDC(window, dc);
      return {std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy)};
    }
    case ControlKind::kCommandButton:
    case ControlKind::kCheckBox:
    case ControlKind::kOptionButton:
      return kNaturalButton;
    case ControlKind::kComboBox:
      return {kNaturalField.cx, kComboHeight};
    default:
      return kNaturalField;
  }
}

// True when the control and every frame around it are enabled.
bool EnabledWithContainers(const Control& control) {
  for (const Control* c = &control; c != nullptr; c = c->Container()) {
    if (!c->Enabled()) return false;
  }
  return true;
}

// A new kind needs a case here: without one the window stays null and push stays empty, and the
// first push of the control would throw.
void BindKind(ControlBinding& b, Control& control, const BindContext& context) {
  switch (control.Kind()) {
    case ControlKind::kTextBox: BindTextBox(b, static_cast<TextBox&>(control), context); break;
    case ControlKind::kLabel: BindLabel(b, static_cast<Label&>(control), context); break;
    case ControlKind::kCommandButton:
      BindButton(b, static_cast<CommandButton&>(control), context);
      break;
    case ControlKind::kCheckBox: BindCheckBox(b, static_cast<CheckBox&>(control), context); break;
    case ControlKind::kOptionButton:
      BindOption(b, static_cast<OptionButton&>(control), context);
      break;
    case ControlKind::kListBox: BindList(b, static_cast<ListBox&>(control), context); break;
    case ControlKind::kComboBox: BindCombo(b, static_cast<ComboBox&>(control), context); break;
    case ControlKind::kFrame: BindFrame(b, static_cast<Frame&>(control), context); break;
    case ControlKind::kLine: BindLine(b, static_cast<Line&>(control), context); break;
    case ControlKind::kImage: BindImage(b, static_cast<Image&>(control), context); break;
    case ControlKind::kTimer:
      b.push = [] {};
      break;
  }
}

}  // namespace

std::unique_ptr<ControlBinding> Bind(Control& control, const BindContext& context) {
  auto b = std::make_unique<ControlBinding>();
  b->control = &control;
  BindKind(*b, control, context);
  // A timer has no window, so its do-nothing push stays as it is and nothing below applies.
  if (b->window == nullptr) return b;
  HWND window = b->window;
  Attach(window, *b, static_cast<bool>(b->message) || b->tabLeaves);
  // Every window: container and font, its own properties, then place and state.
  std::function<void()> own = std::move(b->push);
  // The order matters: the parent comes first because SetWindowPos places the window relative to
  // it, and the font comes before NaturalSize, which measures a label with it. own holds the
  // kind's push, moved out before this wrapper takes its place.
  b->push = [&control, window, own = std::move(own), context] {
    if (HWND parent = context.parentFor(control); parent != GetParent(window)) {
      SetParent(window, parent);
    }
    const auto font = reinterpret_cast<WPARAM>(context.fontFor(control));
    if (static_cast<WPARAM>(Send(window, WM_GETFONT)) != font) Send(window, WM_SETFONT, font, FALSE);
    own();
    const Rect& r = control.Geometry();
    // A side of 0 or less takes the natural size, each side for itself, and nothing is measured
    // when both are given. A label of width 0 and height 30 is as wide as its text and px(30)
    // high.
    const SIZE natural = r.width > 0 && r.height > 0 ? SIZE{1, 1} : NaturalSize(control, window);
    const int width = r.width > 0 ? std::max(1, context.px(r.width)) : natural.cx;
    int height = r.height > 0 ? std::max(1, context.px(r.height)) : natural.cy;
    // A combo box's window height includes its dropped list: at 96 dpi a field of 21 makes a
    // window of 21 + 160 = 181.
    if (control.Kind() == ControlKind::kComboBox) height += context.px(kComboListHeight);
    SetWindowPos(window, nullptr, context.px(r.left), context.px(r.top), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(window, EnabledWithContainers(control) ? TRUE : FALSE);
    ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
  };
  return b;
}

}  // namespace brindle::forms::win32
