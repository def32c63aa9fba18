#include "forms/control.h"

#include "forms/controls.h"
#include "forms/form.h"

namespace brindle::forms {

Control::Control(Form& form, ControlKind kind, std::string name, int index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {
  form_.Register(this);
}

Control::~Control() { form_.Unregister(this); }

void Control::SetContainer(Frame* frame) {
  if (container_ == frame) return;
  container_ = frame;
  NotifyChanged();
}

void Control::SetGeometry(Rect rect) {
  rect_ = rect;
  NotifyChanged();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  NotifyChanged();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  NotifyChanged();
}

void Control::SetFixedFont(bool fixed) {
  if (fixedFont_ == fixed) return;
  fixedFont_ = fixed;
  NotifyChanged();
}

void Control::SetFontSize(double points) {
  if (!(points > 0)) points = 0;
  if (fontSize_ == points) return;
  fontSize_ = points;
  NotifyChanged();
}

bool Control::TakesInput() const {
  if (!form_.Enabled() || form_.Closed() || form_.Ended()) return false;
  if (!enabled_ || !visible_) return false;
  // Frames may nest; a frame that (wrongly) contains itself must not hang us.
  int depth = 0;
  for (const Frame* frame = container_; frame != nullptr && depth < 64;
       frame = frame->Container(), ++depth) {
    if (!frame->Enabled() || !frame->Visible()) return false;
  }
  return true;
}

void Control::SetFocus() {
  // A control that cannot be reached keeps the focus where it is rather than failing
  // the handler that asked.
  if (!TakesInput()) return;
  form_.MoveFocus(this);
}

bool Control::UserFocus() {
  if (!TakesInput()) return false;
  EventScope scope(form_);
  form_.MoveFocus(this);
  return true;
}

bool Control::HasFocus() const { return form_.ActiveControl() == this; }

void Control::NotifyChanged() {
  if (observer_) observer_();
}

}  // namespace brindle::forms
