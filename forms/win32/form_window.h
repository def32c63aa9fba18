// The one window class that shows any form model with the system's own controls. Internal
// to forms/win32 (forms/view.h is the public face); tests include it to reach the controls.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "forms/form.h"
#include "forms/view_core.h"
#include "forms/win32/bindings.h"

namespace brindle::forms::win32 {

class FormWindow {
 public:
  // Makes the window (hidden) with a control per model control and the menu bar; the
  // form must outlive the window. Needs the thread that runs the message loop.
  explicit FormWindow(Form& form);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Form& Model() const { return form_; }
  HWND Handle() const { return window_; }
  // The window that shows control, or null (a timer has none).
  HWND WindowFor(const Control& control) const;
  // The command id of a menu item (WM_COMMAND), 0 for none; the popup of a menu that has
  // items, or null.
  UINT CommandFor(const MenuItem& item) const;
  HMENU PopupFor(const MenuItem& item) const;
  // The timer id of a Timer control (WM_TIMER's wParam).
  UINT_PTR TimerIdFor(const Control& timer) const;
  // Pixels on this screen per pixel at 96 dpi.
  int Px(int pixels96) const;

  void Show();
  // Pushes every pending model change into the controls now (ViewCore::Flush).
  void Flush() { core_.Flush(); }

  // Called once when the form is closed or ended.
  std::function<void()> onFinished;

 private:
  struct MenuEntry {
    MenuItem* item = nullptr;
    HMENU owner = nullptr;  // the menu (or bar) the item sits in
    HMENU popup = nullptr;  // its own items, when it has any
    UINT command = 0;
  };

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  ViewCore::Pushes MakePushes();
  void BuildControls();
  void PushControl(Control& control);
  void PushForm();
  void PushFocus();
  void PushTimer(Control& control);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnColor(HDC dc, HWND control);
  void OnFocusNotice(ControlBinding& binding, WORD code);
  HWND ParentFor(const Control& control) const;
  HFONT FontFor(const Control& control);
  ControlBinding* BindingOfWindow(HWND window) const;
  void SetClientSize();

  // Menus (form_window_menus.cpp).
  void BuildMenus();
  void AddMenu(MenuItem& item, HMENU owner);
  void FillMenu(HMENU menu);
  void PushMenuItem(MenuItem& item);
  void DestroyMenus();
  MenuEntry* EntryOfCommand(UINT command);
  MenuEntry* EntryOfPopup(HMENU popup);

  Form& form_;
  HWND window_ = nullptr;
  double scale_ = 1.0;
  std::vector<std::unique_ptr<ControlBinding>> bindings_;
  std::map<const Control*, ControlBinding*> byControl_;
  std::map<std::pair<int, bool>, HFONT> fonts_;  // (tenths of a point, fixed pitch)
  std::map<const Control*, UINT_PTR> timers_;
  HBRUSH background_ = nullptr;
  std::map<COLORREF, HBRUSH> brushes_;
  HMENU bar_ = nullptr;
  std::vector<MenuEntry> menus_;
  UINT nextCommand_ = 0;
  ViewCore core_;
};

}  // namespace brindle::forms::win32
