/*
 * Holds list lines with their selection, current line and range anchor, and reports changes to
 * observers and click handlers. A line's text is in one of three states: an own string, a view
 * into shared storage, or a key into a text source. Resolve turns a key into a view when List or
 * Line first reads it, and List further turns a view into an own string. Changes to the lines
 * raise linesRevision_, while selection changes leave it alone. State is updated before
 * NotifyChanged and OnClick run, so handlers see the finished result.
 */
#include <algorithm>

#include "forms/controls.h"
#include "forms/form.h"

namespace brindle::forms {

namespace {
// List returns a reference, so an out-of-range index needs a string that outlives the call.
const std::string kNoLine;
}

ListBox::ListBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::kListBox, std::move(name), index) {}

void ListBox::AddItem(std::string text, int index) {
  // An index past the end appends rather than dropping the line.
  const int count = ListCount();
  const int at = (index < 0 || index > count) ? count : index;
  Item item;
  item.text = std::move(text);
  items_.insert(items_.begin() + at, std::move(item));
  ++linesRevision_;
  if (listIndex_ >= at) ++listIndex_;
  if (anchor_ >= at) ++anchor_;
  newIndex_ = at;
  NotifyChanged();
}

void ListBox::AddItems(std::shared_ptr<const void> owner, const std::vector<SharedLine>& lines) {
  if (lines.empty()) return;
  items_.reserve(items_.size() + lines.size());
  for (const SharedLine& line : lines) {
    Item& item = items_.emplace_back();
    item.shared = line.text;
    item.isShared = true;
    item.data = line.data;
  }
  // The lines hold views, not copies, so the owner is kept here until Clear. Removing single lines
  // does not release it.
  sharedTexts_.push_back(std::move(owner));
  ++linesRevision_;
  newIndex_ = ListCount() - 1;
  NotifyChanged();
}

void ListBox::AddItems(std::shared_ptr<const LineTexts> texts,
                       const std::vector<std::int32_t>& keys) {
  if (keys.empty()) return;
  // The raw pointer is taken before texts is moved from below; sharedTexts_ then keeps the source
  // alive for it.
  sources_.push_back(texts.get());
  // Read after the push, so the number is one-based: the first source is 1, and 0 is left to mean
  // that there is no key to look up.
  const auto source = static_cast<std::uint32_t>(sources_.size());
  items_.reserve(items_.size() + keys.size());
  for (const std::int32_t key : keys) {
    Item& item = items_.emplace_back();
    item.source = source;
    item.key = key;
    item.data = key;
  }
  sharedTexts_.push_back(std::move(texts));
  ++linesRevision_;
  newIndex_ = ListCount() - 1;
  NotifyChanged();
}

// Runs from const readers and changes only how the text is held. Setting source to 0 at the end
// makes later calls return at once, so a key is looked up once.
void ListBox::Resolve(const Item& item) const {
  if (item.source == 0) return;
  item.shared = sources_[item.source - 1]->Text(item.key);
  item.isShared = true;
  item.source = 0;
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  ++linesRevision_;
  auto shift = [index](int& line) {
    if (line == index) {
      line = -1;
    } else if (line > index) {
      --line;
    }
  };
  shift(listIndex_);
  shift(anchor_);
  shift(newIndex_);
  NotifyChanged();
}

void ListBox::Clear() {
  items_.clear();
  sharedTexts_.clear();
  sources_.clear();
  ++linesRevision_;
  listIndex_ = -1;
  anchor_ = -1;
  newIndex_ = -1;
  NotifyChanged();
}

// The first call copies a shared text into the item and later calls reuse it. The reference points
// into items_, so adding or removing lines can invalidate it.
const std::string& ListBox::List(int index) const {
  if (index < 0 || index >= ListCount()) return kNoLine;
  const Item& item = items_[static_cast<size_t>(index)];
  Resolve(item);
  if (item.isShared) {
    item.text.assign(item.shared);
    item.isShared = false;
  }
  return item.text;
}

// Makes no string copy, unlike List. The view lasts no longer than the item's text or the shared
// storage behind it.
std::string_view ListBox::Line(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  const Item& item = items_[static_cast<size_t>(index)];
  Resolve(item);
  return item.isShared ? item.shared : std::string_view(item.text);
}

void ListBox::SetList(int index, std::string text) {
  if (index < 0 || index >= ListCount()) return;
  Item& item = items_[static_cast<size_t>(index)];
  // Line also resolves a pending key, clearing source. Without that, a later read would look the
  // key up and hide the new text.
  if (Line(index) == text) return;
  item.text = std::move(text);
  item.isShared = false;
  ++linesRevision_;
  if (lineObserver_) {
    lineObserver_(index);
  } else {
    NotifyChanged();
  }
}

std::int32_t ListBox::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) return 0;
  return items_[static_cast<size_t>(index)].data;
}

void ListBox::SetItemData(int index, std::int32_t data) {
  if (index < 0 || index >= ListCount()) return;
  items_[static_cast<size_t>(index)].data = data;
}

// Any out-of-range index means no current line. In the multi-select modes this also deselects all
// other lines. The anchor follows even when nothing changed and no handler runs.
void ListBox::SetListIndex(int index) {
  if (index < 0 || index >= ListCount()) index = -1;
  bool changed = index != listIndex_;
  auto select = [&](int i) {
    const bool want = i == index;
    auto& item = items_[static_cast<size_t>(i)];
    if (item.selected != want) {
      item.selected = want;
      changed = true;
    }
  };
  if (mode_ == MultiSelect::kNone) {
    // A single-selection list holds at most its current line: only that one and the
    // new one can change, however many lines the list has.
    if (listIndex_ >= 0 && listIndex_ < ListCount()) select(listIndex_);
    if (index >= 0) select(index);
  } else {
    for (int i = 0; i < ListCount(); ++i) select(i);
  }
  listIndex_ = index;
  anchor_ = index;
  if (!changed) return;
  NotifyChanged();
  if (OnClick) OnClick();
}

void ListBox::SetMultiSelect(MultiSelect mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (mode_ == MultiSelect::kNone) {
    // A single-selection list holds at most its current line.
    for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i == listIndex_;
  }
  NotifyChanged();
}

bool ListBox::Selected(int index) const {
  if (index < 0 || index >= ListCount()) return false;
  return items_[static_cast<size_t>(index)].selected;
}

void ListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= ListCount()) return;
  if (mode_ == MultiSelect::kNone) {
    if (selected) {
      // Single selection goes through SetListIndex so that current line and selected line stay
      // together. Deselecting a line that is not current does nothing.
      SetListIndex(index);
    } else if (index == listIndex_) {
      SetListIndex(-1);
    }
    return;
  }
  auto& item = items_[static_cast<size_t>(index)];
  if (item.selected == selected) return;
  item.selected = selected;
  // The line just changed becomes the current one, selected or not.
  listIndex_ = index;
  anchor_ = index;
  NotifyChanged();
  if (OnClick) OnClick();
}

int ListBox::SelCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; }));
}

// Returns true once the click is accepted, even if it changes nothing.
bool ListBox::UserClickLine(int index, int shift) {
  if (!TakesInput() || index < 0 || index >= ListCount()) return false;
  EventScope scope(Owner());
  if (mode_ == MultiSelect::kNone) {
    SetListIndex(index);
    return true;
  }
  // The old selection is kept so that OnClick runs only for a click with an effect.
  std::vector<bool> before;
  before.reserve(items_.size());
  for (const auto& item : items_) before.push_back(item.selected);
  const bool range = (shift & kShiftMask) != 0;
  const bool toggle = (shift & kCtrlMask) != 0;
  const int oldIndex = listIndex_;
  if (range) {
    // With anchor 3, Shift-clicking 6 selects 3 to 6, and Shift-clicking 1 next selects 1 to 3,
    // since the anchor stays. Without an anchor the clicked line becomes it.
    const int from = anchor_ < 0 ? index : anchor_;
    const int lo = std::min(from, index);
    const int hi = std::max(from, index);
    for (int i = 0; i < ListCount(); ++i) {
      auto& item = items_[static_cast<size_t>(i)];
      const bool inRange = i >= lo && i <= hi;
      // Ctrl+Shift adds the range to what is selected; Shift alone replaces it.
      item.selected = inRange || (toggle && item.selected);
    }
    anchor_ = from;
  } else if (toggle) {
    auto& item = items_[static_cast<size_t>(index)];
    item.selected = !item.selected;
    anchor_ = index;
  } else {
    for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i == index;
    anchor_ = index;
  }
  listIndex_ = index;
  // A moved current line counts as a change even when the selection is the same.
  bool changed = oldIndex != listIndex_;
  for (size_t i = 0; i < items_.size(); ++i) changed = changed || before[i] != items_[i].selected;
  if (changed) {
    NotifyChanged();
    if (OnClick) OnClick();
  }
  return true;
}

}  // namespace brindle::forms
