// The simple controls: text box, label, buttons, frame, line, image, timer. The list
// and combo boxes live in list_box.cpp and combo_box.cpp.
#include "forms/controls.h"

#include <algorithm>
#include <cstdlib>

#include "forms/form.h"

namespace brindle::forms {

// Setters of these controls store a value only when it differs from the current one, then notify
// the observer, and some run a handler last, so a handler already reads the new state. The User*
// methods are the path for input: they check TakesInput, open an EventScope on the owning form and
// then go through the same setters or handlers as code does. While that scope is open, commands
// and timer ticks reaching the form wait in its queue. Their result says whether the input was
// taken, not whether anything changed.
TextBox::TextBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::kTextBox, std::move(name), index) {}

void TextBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  NotifyChanged();
  if (OnChange) OnChange();
}

void TextBox::SetLocked(bool locked) {
  if (locked_ == locked) return;
  locked_ = locked;
  NotifyChanged();
}

void TextBox::SetMultiLine(bool multiLine) {
  if (multiLine_ == multiLine) return;
  multiLine_ = multiLine;
  NotifyChanged();
}

void TextBox::SetAccessibleName(std::string name) {
  if (ownAccessibleName_ == name) return;
  ownAccessibleName_ = std::move(name);
  NotifyChanged();
}

// The lock stops only the user; SetText from code still changes a locked box. Typing the text
// already held returns true without running OnChange.
bool TextBox::UserType(std::string text) {
  if (!TakesInput() || locked_) return false;
  EventScope scope(Owner());
  SetText(std::move(text));
  return true;
}

bool TextBox::UserLeave() {
  if (!TakesInput()) return false;
  EventScope scope(Owner());
  if (HasFocus()) {
    // Moving the focus to nothing runs our LostFocus and no GotFocus.
    Owner().ClearFocus();
  } else if (OnLostFocus) {
    // The form does not count this box as active, so there is no focus to move and the handler is
    // run directly.
    OnLostFocus();
  }
  return true;
}

Label::Label(Form& form, std::string name, int index)
    : Control(form, ControlKind::kLabel, std::move(name), index) {}

void Label::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void Label::SetAlignment(Alignment align) {
  if (align_ == align) return;
  align_ = align;
  NotifyChanged();
}

void Label::SetBuddy(Control* field) {
  if (buddy_ == field) return;
  buddy_ = field;
  NotifyChanged();
}

bool Label::UserMouseDown(int button, int shift) {
  if (!TakesInput()) return false;
  EventScope scope(Owner());
  // Bits outside the three masks are dropped: a shift of 9 reaches the handler as 1.
  if (OnMouseDown) OnMouseDown(button, shift & (kShiftMask | kCtrlMask | kAltMask));
  return true;
}

void Label::SetForeColor(std::int32_t color) {
  // All negative colours fold into -1 before the comparison, so going from one to another notifies
  // no one.
  if (color < 0) color = -1;
  if (foreColor_ == color) return;
  foreColor_ = color;
  NotifyChanged();
}

CommandButton::CommandButton(Form& form, std::string name, int index)
    : Control(form, ControlKind::kCommandButton, std::move(name), index) {}

void CommandButton::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void CommandButton::SetDefault(bool isDefault) {
  if (default_ == isDefault) return;
  default_ = isDefault;
  NotifyChanged();
}

// Opens no EventScope itself; UserClick does that around it.
void CommandButton::Click() {
  if (OnClick) OnClick();
}

bool CommandButton::UserClick() {
  if (!TakesInput()) return false;
  EventScope scope(Owner());
  Click();
  return true;
}

CheckBox::CheckBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::kCheckBox, std::move(name), index) {}

void CheckBox::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void CheckBox::SetValue(int value) {
  // Anything but clear counts as checked, as a Boolean stored into Value would.
  value = value == 0 ? 0 : 1;
  // Compared after the folding to 0 or 1, so storing 5 in a checked box runs nothing.
  if (value == value_) return;
  value_ = value;
  NotifyChanged();
  if (OnClick) OnClick();
}

bool CheckBox::UserClick() {
  if (!TakesInput()) return false;
  EventScope scope(Owner());
  SetValue(value_ == 0 ? 1 : 0);
  return true;
}

OptionButton::OptionButton(Form& form, std::string name, int index)
    : Control(form, ControlKind::kOptionButton, std::move(name), index) {}

void OptionButton::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

void OptionButton::SetValue(bool value) {
  if (value == value_) return;
  value_ = value;
  if (value) {
    // The rest of the group is cleared before OnClick runs, so the handler finds one button set.
    // Writing value_ directly, not through SetValue, keeps the others' OnClick from running, yet
    // each cleared button still notifies its view.
    for (Control* control : Owner().Controls()) {
      if (control == this || control->Kind() != ControlKind::kOptionButton ||
          control->Container() != Container()) {
        continue;
      }
      auto* other = static_cast<OptionButton*>(control);
      if (other->value_) {
        other->value_ = false;
        other->NotifyChanged();
      }
    }
  }
  NotifyChanged();
  if (value && OnClick) OnClick();
}

bool OptionButton::UserClick() {
  if (!TakesInput()) return false;
  EventScope scope(Owner());
  // Clicking a button that is already set changes nothing and runs no OnClick, but counts as
  // taken.
  SetValue(true);
  return true;
}

Frame::Frame(Form& form, std::string name, int index)
    : Control(form, ControlKind::kFrame, std::move(name), index) {}

void Frame::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

// Unlike Label::SetForeColor, this keeps negative values as given.
void Frame::SetBackColor(std::int32_t color) {
  if (color == backColor_) return;
  backColor_ = color;
  NotifyChanged();
}

Line::Line(Form& form, std::string name, int index)
    : Control(form, ControlKind::kLine, std::move(name), index) {}

// The points keep the direction, which the box loses: (10, 50) to (10, 20) gives left 10, top 20,
// width 1, height 30.
void Line::SetPoints(int x1, int y1, int x2, int y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  // The geometry is the bounding box; a horizontal or vertical line still gets one
  // pixel of thickness so that the view has something to draw.
  SetGeometry({std::min(x1, x2), std::min(y1, y2), std::max(1, std::abs(x2 - x1)),
               std::max(1, std::abs(y2 - y1))});
}

Image::Image(Form& form, std::string name, int index)
    : Control(form, ControlKind::kImage, std::move(name), index) {}

void Image::SetPicture(std::string path) {
  // Only the path is compared; setting the same path again notifies no one, even if the file's
  // contents have changed.
  if (path == picture_) return;
  picture_ = std::move(path);
  NotifyChanged();
}

void Image::SetStretch(bool stretch) {
  if (stretch_ == stretch) return;
  stretch_ = stretch;
  NotifyChanged();
}

Timer::Timer(Form& form, std::string name, int index)
    : Control(form, ControlKind::kTimer, std::move(name), index) {}

void Timer::SetInterval(int milliseconds) {
  // A negative interval becomes 0, which stops the timer as Tick then refuses to run.
  milliseconds = std::max(0, milliseconds);
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  NotifyChanged();
}

bool Timer::Tick() {
  // A timer keeps running while its form is disabled; a closed form's timers stop.
  if (!Enabled() || interval_ <= 0 || Owner().Closed() || Owner().Ended()) return false;
  // The queue later calls Tick again, which repeats the checks above, so a timer disabled while
  // its tick waited does not fire.
  if (Owner().InEvent()) {
    Owner().QueueTick(*this);
    return false;
  }
  EventScope scope(Owner());
  if (OnTimer) OnTimer();
  return true;
}

}  // namespace brindle::forms
