// The base of every control of a form model, and control arrays.
//
// Controls are toolkit-free objects with the semantics the programs rely on: setting a
// value from code runs the same handler as the user's action would, synchronously,
// inside the setter; setting an equal value runs nothing. User* methods stand for what
// the user does; they do nothing (and return false) when the control takes no input.
// Texts are UTF-8; a program converts the code page's 8-bit text at its edges.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brindle::forms {

class Form;
class Frame;

// Position and size in pixels at 96 dpi, relative to the container (frame or form). A
// width or height of 0 leaves that side to the view: the control's natural size (a
// label fits its caption, a combo box takes its one fixed height).
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class ControlKind {
  kTextBox,
  kLabel,
  kCommandButton,
  kCheckBox,
  kOptionButton,
  kListBox,
  kComboBox,
  kFrame,
  kLine,
  kImage,
  kTimer,
};

class Control {
 public:
  // Registers the control with its form, in creation order (the view's z-order and tab
  // order). index is its place in a control array, -1 for a control of its own.
  Control(Form& form, ControlKind kind, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  Form& Owner() const { return form_; }

  // The frame that holds the control; null when it sits on the form itself.
  Frame* Container() const { return container_; }
  void SetContainer(Frame* frame);

  const Rect& Geometry() const { return rect_; }
  void SetGeometry(Rect rect);
  void Move(int left, int top, int width, int height) { SetGeometry({left, top, width, height}); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Asks the view for a fixed-pitch font.
  bool FixedFont() const { return fixedFont_; }
  void SetFixedFont(bool fixed);
  // The font's size in points (13.5 for a title); 0, or anything not above 0, is the
  // form's own 8-point dialog font.
  double FontSize() const { return fontSize_; }
  void SetFontSize(double points);

  // True when the user can reach the control: the form, every containing frame and the
  // control itself are enabled and visible.
  bool TakesInput() const;

  // Focus. SetFocus from code moves the focus here: LostFocus runs on the control that
  // had it, then GotFocus here; a control that takes no input leaves the focus where
  // it is. UserFocus is the same and says whether it was taken. No other User* action
  // moves the focus: the view reports focus changes through UserFocus.
  void SetFocus();
  bool UserFocus();
  bool HasFocus() const;
  std::function<void()> OnGotFocus;
  std::function<void()> OnLostFocus;

  // The view's hook: called after any property of the control changed (never for the
  // model's own events). One observer per control.
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 protected:
  void NotifyChanged();

 private:
  Form& form_;
  ControlKind kind_;
  std::string name_;
  int index_;
  Frame* container_ = nullptr;
  Rect rect_;
  bool enabled_ = true;
  bool visible_ = true;
  bool fixedFont_ = false;
  double fontSize_ = 0;
  std::function<void()> observer_;
};

// Controls of one kind that share a handler, indexed by number; gaps are allowed.
template <class T>
class ControlArray {
 public:
  ControlArray(Form& form, std::string name) : form_(form), name_(std::move(name)) {}

  // Creates the element with this index (once).
  T& Add(int index) {
    auto& slot = items_[index];
    if (!slot) slot = std::make_unique<T>(form_, name_, index);
    return *slot;
  }
  T& operator[](int index) { return *items_.at(index); }
  const T& operator[](int index) const { return *items_.at(index); }
  bool Has(int index) const { return items_.count(index) != 0; }
  std::vector<int> Indices() const {
    std::vector<int> out;
    for (const auto& [i, item] : items_) out.push_back(i);
    return out;
  }
  const std::string& Name() const { return name_; }

 private:
  Form& form_;
  std::string name_;
  std::map<int, std::unique_ptr<T>> items_;
};

}  // namespace brindle::forms
