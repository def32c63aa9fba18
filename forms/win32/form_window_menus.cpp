// The menu bar of the Win32 view. The system's menus have no hidden items, so a menu is
// filled again from its model items whenever one of them changes: only the visible ones
// go in, each enabled or greyed as its item is.
#include <string>

#include "forms/win32/form_window.h"

namespace brindle::forms::win32 {

void FormWindow::BuildMenus() {
  if (form_.Menus().empty()) return;
  bar_ = CreateMenu();
  for (const auto& top : form_.Menus()) AddMenu(*top, bar_);
  FillMenu(bar_);
  for (const MenuEntry& entry : menus_) {
    if (entry.popup != nullptr) FillMenu(entry.popup);
  }
  SetMenu(window_, bar_);
  core_.AttachMenus();
}

void FormWindow::AddMenu(MenuItem& item, HMENU owner) {
  MenuEntry entry;
  entry.item = &item;
  entry.owner = owner;
  // A menu of the bar opens even while it has no items yet: its Click fills it.
  if (owner == bar_ || !item.Items().empty()) entry.popup = CreatePopupMenu();
  entry.command = nextCommand_++;
  menus_.push_back(entry);
  const HMENU popup = entry.popup;
  for (const auto& child : item.Items()) AddMenu(*child, popup);
}

void FormWindow::FillMenu(HMENU menu) {
  // RemoveMenu leaves the popups of the items alive for the next fill.
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  for (const MenuEntry& entry : menus_) {
    if (entry.owner != menu || !entry.item->Visible()) continue;
    const UINT state = entry.item->Enabled() ? MF_ENABLED : MF_GRAYED;
    const std::string caption = ToAnsi(entry.item->Caption());
    if (caption == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (entry.popup != nullptr) {
      AppendMenuA(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(entry.popup),
                  caption.c_str());
    } else {
      AppendMenuA(menu, MF_STRING | state, entry.command, caption.c_str());
    }
  }
}

void FormWindow::PushMenuItem(MenuItem& item) {
  for (const MenuEntry& entry : menus_) {
    if (entry.item != &item) continue;
    FillMenu(entry.owner);
    if (entry.owner == bar_) DrawMenuBar(window_);
    return;
  }
}

void FormWindow::DestroyMenus() {
  if (bar_ == nullptr) return;
  SetMenu(window_, nullptr);
  // Emptied first, so that destroying one menu never destroys another's popup twice.
  for (auto it = menus_.rbegin(); it != menus_.rend(); ++it) {
    if (it->popup == nullptr) continue;
    while (GetMenuItemCount(it->popup) > 0) RemoveMenu(it->popup, 0, MF_BYPOSITION);
  }
  while (GetMenuItemCount(bar_) > 0) RemoveMenu(bar_, 0, MF_BYPOSITION);
  for (const MenuEntry& entry : menus_) {
    if (entry.popup != nullptr) DestroyMenu(entry.popup);
  }
  DestroyMenu(bar_);
  bar_ = nullptr;
  menus_.clear();
}

UINT FormWindow::CommandFor(const MenuItem& item) const {
  for (const MenuEntry& entry : menus_) {
    if (entry.item == &item) return entry.popup == nullptr ? entry.command : 0;
  }
  return 0;
}

HMENU FormWindow::PopupFor(const MenuItem& item) const {
  for (const MenuEntry& entry : menus_) {
    if (entry.item == &item) return entry.popup;
  }
  return nullptr;
}

FormWindow::MenuEntry* FormWindow::EntryOfCommand(UINT command) {
  for (MenuEntry& entry : menus_) {
    if (entry.popup == nullptr && entry.command == command) return &entry;
  }
  return nullptr;
}

FormWindow::MenuEntry* FormWindow::EntryOfPopup(HMENU popup) {
  for (MenuEntry& entry : menus_) {
    if (entry.popup != nullptr && entry.popup == popup) return &entry;
  }
  return nullptr;
}

}  // namespace brindle::forms::win32
