#include "forms/controls.h"
#include "forms/form.h"

namespace brindle::forms {

namespace {
const std::string kNoItem;
}

ComboBox::ComboBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::kComboBox, std::move(name), index) {}

void ComboBox::SetStyle(ComboStyle style) {
  if (style == style_) return;
  style_ = style;
  if (style_ == ComboStyle::kDropDownList) {
    // A drop-down list shows nothing but its items.
    text_ = listIndex_ >= 0 ? items_[static_cast<size_t>(listIndex_)].text : std::string();
  }
  NotifyChanged();
}

void ComboBox::AddItem(std::string text, int index) {
  const int count = ListCount();
  const int at = (index < 0 || index > count) ? count : index;
  items_.insert(items_.begin() + at, Item{std::move(text), 0});
  if (listIndex_ >= at) ++listIndex_;
  newIndex_ = at;
  NotifyChanged();
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  newIndex_ = -1;
  text_.clear();
  NotifyChanged();
}

const std::string& ComboBox::List(int index) const {
  if (index < 0 || index >= ListCount()) return kNoItem;
  return items_[static_cast<size_t>(index)].text;
}

std::int32_t ComboBox::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) return 0;
  return items_[static_cast<size_t>(index)].data;
}

void ComboBox::SetItemData(int index, std::int32_t data) {
  if (index < 0 || index >= ListCount()) return;
  items_[static_cast<size_t>(index)].data = data;
}

void ComboBox::SetListIndex(int index) {
  if (index < 0 || index >= ListCount()) index = -1;
  if (index == listIndex_) return;
  listIndex_ = index;
  text_ = index >= 0 ? items_[static_cast<size_t>(index)].text : std::string();
  NotifyChanged();
  if (OnClick) OnClick();
}

void ComboBox::SetText(std::string text) {
  if (style_ == ComboStyle::kDropDownList) {
    for (int i = 0; i < ListCount(); ++i) {
      if (items_[static_cast<size_t>(i)].text == text) {
        SetListIndex(i);
        return;
      }
    }
    return;
  }
  if (text == text_) return;
  text_ = std::move(text);
  listIndex_ = -1;
  for (int i = 0; i < ListCount(); ++i) {
    if (items_[static_cast<size_t>(i)].text == text_) {
      listIndex_ = i;
      break;
    }
  }
  NotifyChanged();
  if (OnChange) OnChange();
}

bool ComboBox::UserChoose(int index) {
  if (!TakesInput() || index < 0 || index >= ListCount()) return false;
  EventScope scope(Owner());
  SetListIndex(index);
  return true;
}

bool ComboBox::UserType(std::string text) {
  if (!TakesInput() || style_ != ComboStyle::kDropDownCombo) return false;
  EventScope scope(Owner());
  SetText(std::move(text));
  return true;
}

}  // namespace brindle::forms
