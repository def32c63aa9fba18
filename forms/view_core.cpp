/*
 * Stands between a form's model and the view that shows it. Observers only note what changed and
 * ask for one flush through post; Flush later pushes the noted controls, then single list lines,
 * then the form, while menu changes are pushed at once. The other way, closing, Enter and focus
 * moves become calls on the model, and focus reports that arrive during a push are ignored as the
 * view's own doing. A form may end from code or by the user, and finishing_ keeps whichever comes
 * second from finishing it again.
 */
#include "forms/view_core.h"

#include <algorithm>

namespace brindle::forms {

namespace {

// An item goes in before its children. It appends to out, which lets AttachMenus gather all top
// menus in one vector.
void WalkMenu(MenuItem& item, std::vector<MenuItem*>& out) {
  out.push_back(&item);
  for (const auto& child : item.Items()) WalkMenu(*child, out);
}

}  // namespace

ViewCore::ViewCore(Form& form, Pushes pushes, std::function<void()> post)
    : form_(form), pushes_(std::move(pushes)), post_(std::move(post)) {
  // The form is not in the list of pending controls; formPending_ carries its change, and the null
  // only asks for a flush.
  form_.SetObserver([this] {
    formPending_ = true;
    Schedule(nullptr);
  });
}

ViewCore::~ViewCore() { Detach(); }

std::vector<Control*> ViewCore::CreationOrder(const Form& form) {
  std::vector<Control*> order;
  for (Control* control : form.Controls()) {
    if (control->Kind() == ControlKind::kFrame) order.push_back(control);
  }
  for (Control* control : form.Controls()) {
    if (control->Kind() != ControlKind::kFrame) order.push_back(control);
  }
  return order;
}

void ViewCore::Attach(Control& control) {
  attached_.push_back(&control);
  Control* raw = &control;
  // The observer keeps plain pointers, so the control must stay alive until Detach has run.
  control.SetObserver([this, raw] { Schedule(raw); });
  if (control.Kind() == ControlKind::kListBox) {
    auto* list = static_cast<ListBox*>(raw);
    list->SetLineObserver([this, list](int line) { ScheduleLine(list, line); });
  }
}

void ViewCore::AttachMenus() {
  for (const auto& top : form_.Menus()) WalkMenu(*top, menus_);
  for (MenuItem* item : menus_) {
    item->SetObserver([this, item] {
      // The menu and close pushes may be left empty; the control, line and form pushes are called
      // without a check.
      if (!pushes_.menu) return;
      const PushScope scope(*this);
      pushes_.menu(*item);
    });
  }
}

void ViewCore::Detach() {
  form_.SetObserver(nullptr);
  for (Control* control : attached_) {
    control->SetObserver(nullptr);
    if (control->Kind() == ControlKind::kListBox) {
      static_cast<ListBox*>(control)->SetLineObserver(nullptr);
    }
  }
  for (MenuItem* item : menus_) item->SetObserver(nullptr);
  attached_.clear();
  menus_.clear();
  // A flush posted earlier may still run after this, and must find no controls or lines to push.
  pending_.clear();
  pendingLines_.clear();
}

void ViewCore::PushAll() {
  const PushScope scope(*this);
  for (Control* control : attached_) pushes_.control(*control);
  if (pushes_.menu) {
    for (MenuItem* item : menus_) pushes_.menu(*item);
  }
}

void ViewCore::PushForm() {
  {
    const PushScope scope(*this);
    pushes_.form();
  }
  if ((form_.Closed() || form_.Ended()) && !finishing_) {
    // Set before the view is told to close, so that a window reporting its own close in turn gets
    // true from UserClose at once.
    finishing_ = true;
    if (pushes_.close) pushes_.close();
    Finish();
  }
}

void ViewCore::Schedule(Control* control) {
  if (control != nullptr && std::find(pending_.begin(), pending_.end(), control) == pending_.end()) {
    pending_.push_back(control);
  }
  // Stays set until Flush starts, so a hundred added lines cost one post.
  if (flushQueued_) return;
  flushQueued_ = true;
  post_();
}

void ViewCore::ScheduleLine(ListBox* list, int line) {
  // Typing changes the same line again and again before the next push.
  if (pendingLines_.empty() || pendingLines_.back() != std::make_pair(list, line)) {
    pendingLines_.emplace_back(list, line);
  }
  Schedule(nullptr);
}

void ViewCore::Flush() {
  // Cleared before anything is pushed, and the pending lists are swapped out, so that a change
  // made during a push asks for a flush of its own and does not alter a vector being walked.
  flushQueued_ = false;
  std::vector<Control*> pending;
  pending.swap(pending_);
  std::vector<std::pair<ListBox*, int>> lines;
  lines.swap(pendingLines_);
  {
    const PushScope scope(*this);
    for (Control* control : pending) pushes_.control(*control);
    // A list pushed whole above already shows its lines; its line indices may be stale.
    for (const auto& [list, line] : lines) {
      if (std::find(pending.begin(), pending.end(), list) == pending.end()) {
        pushes_.line(*list, line);
      }
    }
  }
  if (formPending_) {
    formPending_ = false;
    PushForm();
  }
}

bool ViewCore::UserClose() {
  if (finishing_) return true;
  // A refusal by the form leaves everything as it was, and the user can try again later.
  if (!form_.UserClose()) return false;
  finishing_ = true;
  Finish();
  return true;
}

bool ViewCore::PressDefaultButton() {
  for (Control* control : form_.Controls()) {
    if (control->Kind() != ControlKind::kCommandButton) continue;
    auto* button = static_cast<CommandButton*>(control);
    if (!button->Default() || !button->TakesInput()) continue;
    // As with a click of the mouse the focus goes to the button first, so that the
    // field being left does its lost-focus work (storing what was typed) before the
    // click runs.
    EventScope scope(form_);
    button->UserFocus();
    // When the click is not taken, the search goes on to the next default button.
    if (button->UserClick()) return true;
  }
  return false;
}

void ViewCore::FocusMoved(Control* from, Control* to) {
  if (Pushing() || finishing_) return;
  // The control left behind is not told here; taking the focus is the target's call alone.
  if (to != nullptr) {
    to->UserFocus();
    return;
  }
  if (from != nullptr && from->Kind() == ControlKind::kTextBox) {
    static_cast<TextBox*>(from)->UserLeave();
  }
}

void ViewCore::Finish() {
  if (onFinished) onFinished();
}

}  // namespace brindle::forms
