/*
 * Shows one form as a top-level window and carries traffic both ways between it and the model.
 * Model changes come through ViewCore: it posts kFlushMessage, Dispatch calls Flush, and the
 * pushes from MakePushes write into the windows. User input reaches Dispatch as window messages
 * and becomes calls such as FocusMoved, UserClick, Tick and UserClose, with control notifications
 * dropped while a push runs. The constructor builds controls and menus before the first push, and
 * the destructor detaches the core before it destroys the window.
 */
#include "forms/win32/form_window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace brindle::forms::win32 {

namespace {

constexpr char kFormClass[] = "BrindleForm";
// Posted by the core: the pending model changes wait for the message loop.
constexpr UINT kFlushMessage = WM_APP + 1;
// Command ids: the controls' from here, the menu items' after them; IDOK (Enter) and
// IDCANCEL (Escape) stay below both.
constexpr UINT kFirstControlId = 100;
// Ids start at 1 because TimerIdFor answers 0 for a control that has no timer.
constexpr UINT kFirstTimerId = 1;

DWORD WindowStyle(const Form& form) {
  return form.FixedBorder() ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN
                            : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

void RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;  // replaced by the window's own on creation
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kFormClass;
    RegisterClassA(&wc);
    return true;
  }();
  (void)registered;
}

double ScreenScale() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

COLORREF ToColorRef(std::int32_t color) {
  // The model's 0x00BBGGRR is the system's COLORREF.
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

// The codes of different classes overlap, so the kind has to be known first: 4 is LBN_SETFOCUS
// from a list box but CBN_KILLFOCUS from a combo box.
bool IsFocusNotice(ControlKind kind, WORD code) {
  switch (kind) {
    case ControlKind::kTextBox: return code == EN_SETFOCUS;
    case ControlKind::kCommandButton:
    case ControlKind::kCheckBox:
    case ControlKind::kOptionButton: return code == BN_SETFOCUS;
    case ControlKind::kListBox: return code == LBN_SETFOCUS;
    case ControlKind::kComboBox: return code == CBN_SETFOCUS;
    default: return false;
  }
}

}  // namespace

// core_ is built before the window exists; the lambdas it gets hold this and read window_ when
// they run.
FormWindow::FormWindow(Form& form)
    : form_(form),
      core_(form, MakePushes(), [this] { PostMessageA(window_, kFlushMessage, 0, 0); }) {
  RegisterClasses();
  RegisterFormClass();
  scale_ = ScreenScale();
  core_.onFinished = [this] {
    if (onFinished) onFinished();
  };
  // Left and Top both 0 leave the place to the system, while Left 0 with Top 40 is placed at x 0.
  // The 100 by 100 size lasts only until the client size is set below.
  const bool placed = form_.Left() != 0 || form_.Top() != 0;
  window_ = CreateWindowExA(0, kFormClass, "", WindowStyle(form_),
                            placed ? Px(form_.Left()) : CW_USEDEFAULT,
                            placed ? Px(form_.Top()) : CW_USEDEFAULT, 100, 100, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  // Procedure finds the object through this pointer, so it is stored before the window is switched
  // over. Messages sent during CreateWindowExA still go to DefWindowProcA.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::Procedure));
  BuildControls();
  BuildMenus();
  core_.PushAll();
  core_.PushForm();
  SetClientSize();
  // Whatever the build itself changed has been pushed above.
  core_.Flush();
}

FormWindow::~FormWindow() {
  core_.Detach();
  for (const auto& [control, id] : timers_) KillTimer(window_, id);
  // The default procedure takes over first, so that what DestroyWindow sends to the window does
  // not reach Dispatch while the object is being torn down.
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  DestroyMenus();
  // The controls go with the window, before the bindings that their messages reach.
  DestroyWindow(window_);
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  for (const auto& [color, brush] : brushes_) DeleteObject(brush);
  // A flush posted before the window went finds no window now.
  MSG pending;
  while (PeekMessageA(&pending, nullptr, kFlushMessage, kFlushMessage, PM_REMOVE)) {
  }
}

// At 120 dpi the scale is 120 / 96 = 1.25, so Px(75) is 93.75, rounded to 94. Each value is
// rounded by itself: Px(1) + Px(1) is 2, but Px(2) is 3.
int FormWindow::Px(int pixels96) const {
  return static_cast<int>(std::lround(pixels96 * scale_));
}

HWND FormWindow::WindowFor(const Control& control) const {
  auto it = byControl_.find(&control);
  return it == byControl_.end() ? nullptr : it->second->window;
}

UINT_PTR FormWindow::TimerIdFor(const Control& timer) const {
  auto it = timers_.find(&timer);
  return it == timers_.end() ? 0 : it->second;
}

ViewCore::Pushes FormWindow::MakePushes() {
  ViewCore::Pushes pushes;
  pushes.control = [this](Control& control) { PushControl(control); };
  pushes.line = [this](ListBox& list, int line) { byControl_.at(&list)->pushLine(line); };
  pushes.form = [this] {
    PushForm();
    PushFocus();
  };
  pushes.menu = [this](MenuItem& item) { PushMenuItem(item); };
  // The window stays until the view lets it go; the form is done with it.
  pushes.close = [this] { ShowWindow(window_, SW_HIDE); };
  return pushes;
}

// The form's window stands in while the container has no window yet. Bind's push asks again each
// time and moves the control once the answer changes.
HWND FormWindow::ParentFor(const Control& control) const {
  if (control.Container() != nullptr) {
    if (HWND frame = WindowFor(*control.Container())) return frame;
  }
  return window_;
}

HFONT FormWindow::FontFor(const Control& control) {
  // The forms were laid out for an 8-point dialog font.
  const double points = control.FontSize() > 0 ? control.FontSize() : 8.0;
  // Fonts are shared by pitch and by size in tenths of a point, so 8.2 and 8.24 points get the
  // same font, made for whichever was asked for first.
  const std::pair<int, bool> key{static_cast<int>(std::lround(points * 10)), control.FixedFont()};
  HFONT& font = fonts_[key];
  if (font == nullptr) {
    // A negative height asks for the height of the characters rather than of the line cell: 8
    // points at 96 dpi is 8 * 96 / 72 = 10.67, so -11.
    const int height = -static_cast<int>(std::lround(points * 96.0 * scale_ / 72.0));
    font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       (control.FixedFont() ? FIXED_PITCH : VARIABLE_PITCH) | FF_DONTCARE,
                       control.FixedFont() ? "Courier New" : "MS Sans Serif");
  }
  return font;
}

void FormWindow::BuildControls() {
  UINT id = kFirstControlId;
  UINT_PTR timerId = kFirstTimerId;
  for (Control* control : ViewCore::CreationOrder(form_)) {
    BindContext context;
    context.form = window_;
    context.id = id++;
    context.px = [this](int pixels) { return Px(pixels); };
    context.parentFor = [this](const Control& c) { return ParentFor(c); };
    context.fontFor = [this](const Control& c) { return FontFor(c); };
    auto binding = Bind(*control, context);
    // byControl_ and the handlers keep the binding's address, which stays put as bindings_ grows
    // because the vector holds unique pointers.
    byControl_[control] = binding.get();
    bindings_.push_back(std::move(binding));
    if (control->Kind() == ControlKind::kTimer) timers_[control] = timerId++;
    core_.Attach(*control);
  }
  // Timers use up an id like the other controls. With 12 controls the ids run from 100 to 111, and
  // nextCommand_ is 112 + 1000 = 1112.
  nextCommand_ = id + 1000;
}

void FormWindow::PushControl(Control& control) {
  byControl_.at(&control)->push();
  if (control.Kind() == ControlKind::kTimer) PushTimer(control);
  // A frame's state reaches what it holds: the system does not grey a disabled
  // container's controls itself.
  if (control.Kind() == ControlKind::kFrame) {
    // A control's push works out its enabled state from all the frames around it, so it has to run
    // again here. A frame within this one repeats the step for its own controls.
    for (const auto& binding : bindings_) {
      if (binding->control->Container() == &control) PushControl(*binding->control);
    }
  }
}

void FormWindow::PushTimer(Control& control) {
  const auto& timer = static_cast<const Timer&>(control);
  const UINT_PTR id = timers_.at(&control);
  // SetTimer with an id already in use replaces that timer, so a push of a running timer starts
  // its interval afresh.
  if (timer.Enabled() && timer.Interval() > 0) {
    SetTimer(window_, id, static_cast<UINT>(timer.Interval()), nullptr);
  } else {
    KillTimer(window_, id);
  }
}

// The model gives the size of the client area, so borders, caption and menu bar are added around
// it. The menu has to be attached before this call, or its bar would take its height from the
// client area.
void FormWindow::SetClientSize() {
  RECT frame{0, 0, Px(form_.ClientWidth()), Px(form_.ClientHeight())};
  const auto style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
  AdjustWindowRectEx(&frame, style, GetMenu(window_) != nullptr, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::PushForm() {
  if (WindowText(window_) != form_.Caption()) SetWindowTextUtf8(window_, form_.Caption());
  // Disabling the window takes the menu bar with it.
  EnableWindow(window_, form_.Enabled() ? TRUE : FALSE);
  RECT client;
  GetClientRect(window_, &client);
  if (client.right != Px(form_.ClientWidth()) || client.bottom != Px(form_.ClientHeight())) {
    SetClientSize();
  }
}

void FormWindow::PushFocus() {
  Control* active = form_.ActiveControl();
  if (active == nullptr) return;
  HWND target = WindowFor(*active);
  if (target == nullptr) return;
  HWND focus = GetFocus();
  // IsChild accepts a focus that is already inside the control, as in the edit field of a combo
  // box, and leaves it there.
  if (focus != target && !IsChild(target, focus)) SetFocus(target);
}

void FormWindow::Show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  // The scope makes OnCommand drop the focus notices that SetFocus causes, so the model is not
  // told of its own focus as if the user had moved it.
  const ViewCore::PushScope scope(core_);
  PushFocus();
}

ControlBinding* FormWindow::BindingOfWindow(HWND window) const {
  ControlBinding* binding = BindingOf(window);
  return binding != nullptr && binding->control != nullptr && byControl_.count(binding->control) != 0
             ? binding
             : nullptr;
}

void FormWindow::OnFocusNotice(ControlBinding& binding, WORD code) {
  Control& control = *binding.control;
  if (IsFocusNotice(control.Kind(), code)) {
    core_.FocusMoved(nullptr, &control);
    return;
  }
  // The field lost the focus to something that is no control of the form (the window
  // itself): the model's focus leaves it. A switch to another window is no focus change
  // inside the form.
  if (control.Kind() == ControlKind::kTextBox && code == EN_KILLFOCUS) {
    HWND now = GetFocus();
    if (now == window_) core_.FocusMoved(&control, nullptr);
  }
}

LRESULT FormWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  // Menu items come with lParam 0. Enter comes as IDOK and may name a window, so an IDOK from a
  // window that is no bound control counts as Enter too.
  if (lParam == 0 || (id == IDOK && BindingOfWindow(reinterpret_cast<HWND>(lParam)) == nullptr)) {
    if (id == IDOK) {
      core_.PressDefaultButton();
    } else if (MenuEntry* entry = EntryOfCommand(id)) {
      entry->item->UserClick();
    }
    return 0;
  }
  ControlBinding* binding = BindingOfWindow(reinterpret_cast<HWND>(lParam));
  if (binding == nullptr || core_.Pushing() || core_.Finishing()) return 0;
  OnFocusNotice(*binding, code);
  if (binding->command) binding->command(code);
  return 0;
}

LRESULT FormWindow::OnColor(HDC dc, HWND window) {
  ControlBinding* binding = BindingOfWindow(window);
  // A frame's group box is no control of its own: it goes by its frame.
  if (binding == nullptr) binding = BindingOfWindow(GetParent(window));
  if (binding == nullptr || binding->control->Kind() == ControlKind::kTextBox) {
    return DefWindowProcA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(window));
  }
  const Control& control = *binding->control;
  if (control.Kind() == ControlKind::kLabel) {
    const std::int32_t fore = static_cast<const Label&>(control).ForeColor();
    SetTextColor(dc, fore >= 0 ? ToColorRef(fore) : GetSysColor(COLOR_WINDOWTEXT));
  }
  const Frame* frame = control.Kind() == ControlKind::kFrame ? static_cast<const Frame*>(&control)
                                                             : control.Container();
  // A frame goes by its own colour, any other control by that of the frame directly around it.
  // With no frame, or a negative colour, the system's button face is used.
  const std::int32_t back = frame != nullptr ? frame->BackColor() : -1;
  const COLORREF color = back >= 0 ? ToColorRef(back) : GetSysColor(COLOR_BTNFACE);
  SetBkColor(dc, color);
  // The system does not free a brush returned from here, so one is kept for each colour until the
  // destructor.
  HBRUSH& brush = brushes_[color];
  if (brush == nullptr) brush = CreateSolidBrush(color);
  return reinterpret_cast<LRESULT>(brush);
}

LRESULT CALLBACK FormWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Dispatch(message, wParam, lParam);
}

LRESULT FormWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kFlushMessage:
      core_.Flush();
      return 0;
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_TIMER:
      for (const auto& [control, id] : timers_) {
        if (id == wParam) static_cast<Timer*>(const_cast<Control*>(control))->Tick();
      }
      return 0;
    case WM_INITMENUPOPUP:
      // A menu's own Click runs as it opens, where programs set up its items.
      if (HIWORD(lParam) == 0) {
        // The window's own system menu has a nonzero high word and does not get here.
        if (MenuEntry* entry = EntryOfPopup(reinterpret_cast<HMENU>(wParam))) entry->item->UserClick();
      }
      return 0;
    case WM_CLOSE:
      // The close box goes through QueryUnload; the window itself stays until the view
      // lets it go.
      if (core_.UserClose()) ShowWindow(window_, SW_HIDE);
      // The message is not passed on to DefWindowProcA, which would destroy the window while the
      // bindings still refer to its controls.
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

}  // namespace brindle::forms::win32
