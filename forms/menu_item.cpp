/*
 * Keeps a tree of menu items that own their children, tell their own observer when a property
 * changes or a child is added, and pass user clicks to OnClick.
 */
#include "forms/form.h"

namespace brindle::forms {

MenuItem::MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption)
    : form_(form), parent_(parent), name_(std::move(name)), caption_(std::move(caption)) {}

void MenuItem::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void MenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyChanged();
}

void MenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  NotifyChanged();
}

MenuItem& MenuItem::AddItem(std::string name, std::string caption) {
  // Children are held by pointer, so the returned reference stays good when items_ grows.
  items_.push_back(std::make_unique<MenuItem>(form_, this, std::move(name), std::move(caption)));
  NotifyChanged();
  return *items_.back();
}

bool MenuItem::UserClick() {
  if (!form_.Enabled() || form_.Closed() || form_.Ended() || caption_ == "-") return false;
  // Starts at the item itself, so a disabled or hidden ancestor blocks the click too.
  for (const MenuItem* item = this; item != nullptr; item = item->parent_) {
    if (!item->enabled_ || !item->visible_) return false;
  }
  EventScope scope(form_);
  if (OnClick) OnClick();
  return true;
}

void MenuItem::NotifyChanged() {
  if (observer_) observer_();
}

}  // namespace brindle::forms
